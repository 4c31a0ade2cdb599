// A page's values from the data set and from the device, against the DTM simulator.
#include "SampleMenus.h"

#include <algorithm>

namespace {

constexpr ULONG kDeviceRead[] = {1001, 1002, 1003, 1004, 1005, 1006, 1008, 1009};

class ValueReadingTest : public ParamsTest {
protected:
    void ConnectOnline()
    {
        Connect(ValueDevice(), VQFDT_DLG_ONLINE);
        control->SetDTMState(LUMIVEX_DTM_STATE_CONNECTED);
        // The connection starts the cyclic update by a delayed action of its own; the page's come after it.
        EXPECT_EQ(std::vector<ULONG>{1}, control->delayedActions);
        control->delayedActions.clear();
    }
};

TEST_F(ValueReadingTest, OfflinePageShowsTheDataSetAndAsksTheDeviceNothing)
{
    Connect(ValueDevice(), VQFDT_DLG_OFFLINE);
    ASSERT_EQ(S_OK, Show(kOfflinePage));
    EXPECT_EQ(L"1.5", Attribute(Named(L"level"), L"value"));
    EXPECT_EQ(L"1", Attribute(Named(L"direction"), L"value"));
    EXPECT_EQ(L"true", Attribute(Named(L"alarms"), L"checked"));
    EXPECT_EQ(kPasswordPlaceholder, Attribute(Named(L"code"), L"value"));
    EXPECT_EQ(L"line one\nline two", InnerText(Named(L"notes")));
    EXPECT_TRUE(TransferRequests().empty());
    EXPECT_TRUE(control->delayedActions.empty());
    EXPECT_EQ(0u, control->OperationState());
}

TEST_F(ValueReadingTest, OnlinePageShowsTheDataSetThenReadsTheDeviceInOneRequest)
{
    ConnectOnline();
    ASSERT_EQ(S_OK, Show(kOnlinePage));
    const auto requests = TransferRequests();
    ASSERT_EQ(1u, requests.size());
    // Periodic parameters are parked at page show and read once with the rest; a local variable is not read.
    EXPECT_EQ(std::vector<ULONG>(std::begin(kDeviceRead), std::end(kDeviceRead)), requests[0].first);
    EXPECT_TRUE(requests[0].second);
    // The device's answers arrived and ended the operation.
    EXPECT_EQ(L"2.5", Attribute(Named(L"level"), L"value"));
    EXPECT_EQ(L"0", Attribute(Named(L"direction"), L"value"));
    EXPECT_EQ(L"false", Attribute(Named(L"alarms"), L"checked"));
    EXPECT_EQ(L"device\nnotes", InnerText(Named(L"notes")));
    EXPECT_EQ(L"7", Attribute(Named(L"local"), L"value"));
    EXPECT_EQ(0u, control->OperationState());
    EXPECT_FALSE(control->IsOperationPending());
    EXPECT_FALSE(control->IsShowingPage());
    EXPECT_EQ(std::vector<ULONG>{1}, control->delayedActions);
}

TEST_F(ValueReadingTest, RequestHasTheInvokeIdTheIdsAndTheReadFlag)
{
    ConnectOnline();
    CComVariant request;
    ASSERT_EQ(S_OK, control->MakeDeviceTransferRequest({1001, 1005}, true, &request));
    ASSERT_EQ(VT_ARRAY | VT_VARIANT, request.vt);
    EXPECT_EQ(1u, SafeArrayGetDim(request.parray));
    LONG lower = -1;
    LONG upper = -1;
    SafeArrayGetLBound(request.parray, 1, &lower);
    SafeArrayGetUBound(request.parray, 1, &upper);
    EXPECT_EQ(0, lower);
    EXPECT_EQ(2, upper);
    CComVariant parts[3];
    for (LONG i = 0; i < 3; ++i)
        ASSERT_EQ(S_OK, SafeArrayGetElement(request.parray, &i, &parts[i]));
    ASSERT_EQ(VT_BSTR, parts[0].vt);
    EXPECT_EQ(std::wstring(kInvokeId), parts[0].bstrVal);
    ASSERT_EQ(VT_ARRAY | VT_UI4, parts[1].vt);
    SafeArrayGetLBound(parts[1].parray, 1, &lower);
    EXPECT_EQ(0, lower);
    EXPECT_EQ(VT_BOOL, parts[2].vt);
    EXPECT_EQ(VARIANT_TRUE, parts[2].boolVal);
    CComVariant write;
    ASSERT_EQ(S_OK, control->MakeDeviceTransferRequest({1001}, false, &write));
    EXPECT_FALSE(ReadRequest(write).second);
    EXPECT_EQ(std::vector<ULONG>{1001}, ReadRequest(write).first);
}

TEST_F(ValueReadingTest, CachedEditsAreShownInBothPathsAndNeverRequested)
{
    for (LONG dialogType : {VQFDT_DLG_OFFLINE, VQFDT_DLG_ONLINE}) {
        Connect(ValueDevice(), dialogType);
        control->SetDTMState(LUMIVEX_DTM_STATE_CONNECTED);
        const ULONG edited = VQFDT_PS_CHANGED | VQFDT_PS_EDITABLE | VQFDT_PS_READABLE;
        ASSERT_EQ(S_OK, control->ChangeCache().SetParamToCache(dialogType, 1001, CComVariant(9.25), edited,
                                                               LUMIVEX_CACHE_STAMP_CHECK));
        ASSERT_EQ(S_OK, Show(dialogType == VQFDT_DLG_ONLINE ? kOnlinePage : kOfflinePage));
        EXPECT_EQ(L"9.25", Attribute(Named(L"level"), L"value")) << dialogType;
        EXPECT_EQ(edited, control->Entry(static_cast<ULONG>(IndexOf(1001))).ulStatus & 0xFF) << dialogType;
        for (const auto& request : TransferRequests())
            EXPECT_EQ(request.first.end(), std::find(request.first.begin(), request.first.end(), 1001u));
        simulator->ClearCalls();
    }
}

TEST_F(ValueReadingTest, DtmStateLeavingConnectedEndsTheWalk)
{
    ConnectOnline();
    ASSERT_EQ(S_OK, Show(kOnlinePage));
    simulator->ClearCalls();
    control->SetShowingPage(false);
    // The entry of parameter 1003 runs a PRE_EDIT action, during which the DTM disconnects.
    control->Entry(static_cast<ULONG>(IndexOf(1003))).ulStatus |= VQFDT_PS_PRE_EDIT;
    control->onAction = [this](ULONG item, ULONG) {
        if (item == 3)
            control->SetDTMState(0);
    };
    ASSERT_EQ(S_OK, control->GetAllParamsFromDevice());
    Pump();
    const auto requests = TransferRequests();
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ((std::vector<ULONG>{1001, 1002, 1003}), requests[0].first);
}

TEST_F(ValueReadingTest, AllPeriodicOnceTheCyclicUpdateRunsSendsNoRequest)
{
    ConnectOnline();
    ASSERT_EQ(S_OK, Show(kOnlinePage));
    simulator->ClearCalls();
    control->SetShowingPage(false);
    // The cyclic update gave every page entry its cycle time.
    for (ULONG i = 6; i < control->GetParamCount(); ++i)
        control->Entry(i).ulCycleTime = 1000;
    ASSERT_EQ(S_OK, control->GetAllParamsFromDevice());
    EXPECT_TRUE(TransferRequests().empty());
    EXPECT_EQ(0u, control->OperationState());
}

TEST_F(ValueReadingTest, RefusedRequestEndsTheBusyStateAndTellsTheUser)
{
    ConnectOnline();
    simulator->Fail("IvqFdtDtmMessage::Message", E_FAIL);
    ASSERT_EQ(S_OK, Show(kOnlinePage));
    EXPECT_EQ(1u, TransferRequests().size());
    EXPECT_EQ(0u, control->OperationState());
    EXPECT_FALSE(control->IsOperationPending());
    EXPECT_FALSE(control->IsShowingPage());
    EXPECT_EQ(1u, simulator->CountCalls("IvqFdtActiveXRegistration::MessageBox"));
    // The page keeps the data set's values.
    EXPECT_EQ(L"1.5", Attribute(Named(L"level"), L"value"));
}

TEST_F(ValueReadingTest, OnlinePageWhileDisconnectedReadsTheDataSetOnly)
{
    Connect(ValueDevice(), VQFDT_DLG_ONLINE);
    ASSERT_EQ(S_OK, Show(kOnlinePage));
    EXPECT_TRUE(TransferRequests().empty());
    EXPECT_EQ(L"1.5", Attribute(Named(L"level"), L"value"));
    EXPECT_TRUE(control->delayedActions.empty());
}

TEST_F(ValueReadingTest, RefreshActionsRunForItemIdsBelowTheDisplayIds)
{
    ConnectOnline();
    ASSERT_EQ(S_OK, Show(kOnlinePage));
    control->actions.clear();
    const struct {
        ULONG id;
        bool runs;
    } cases[] = {{999, false}, {1000, true}, {401000, true}, {499999, true}, {500000, false}};
    for (const auto& c : cases) {
        control->Entry(6).ulParamId = c.id;
        control->Entry(6).ulStatus |= VQFDT_PS_REFRESH;
        control->actions.clear();
        control->UpdateDisplayParameter(nullptr, false);
        const bool ran = std::count(control->actions.begin(), control->actions.end(),
                                    std::make_pair(c.id - 1000, LUMIVEX_ACTION_REFRESH)) == 1;
        EXPECT_EQ(c.runs, ran) << c.id;
    }
}

TEST_F(ValueReadingTest, DeviceValueOfAnotherRequesterIsIgnored)
{
    ConnectOnline();
    ASSERT_EQ(S_OK, Show(kOnlinePage));
    CComVariant elements[] = {CComVariant(1001u), CComVariant(4.75f), CComVariant(L"someone-else")};
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, 3);
    for (LONG i = 0; i < 3; ++i)
        SafeArrayPutElement(array, &i, &elements[i]);
    CComVariant message;
    message.vt = VT_ARRAY | VT_VARIANT;
    message.parray = array;
    EXPECT_EQ(S_OK, control->ActiveXMessage(LUMIVEX_MSG_DEVICE_VALUE, message));
    EXPECT_EQ(L"2.5", Attribute(Named(L"level"), L"value"));
    EXPECT_EQ(E_FAIL, control->ActiveXMessage(LUMIVEX_MSG_DEVICE_VALUE, CComVariant(1)));
}

TEST_F(ValueReadingTest, TreeClickDuringAReadIsHeldAndTheOneAfterItIsNot)
{
    ConnectOnline();
    simulator->SetDeviceDelay(50);
    ASSERT_EQ(S_OK, Show(kOnlinePage));
    EXPECT_TRUE(control->IsOperationPending());
    EXPECT_TRUE(control->IsShowingPage());
    EXPECT_EQ(S_OK, control->ActiveXMessage(LUMIVEX_MSG_OPERATION_STATE, CComVariant(0u)));
    EXPECT_FALSE(control->IsOperationPending());
    EXPECT_FALSE(control->IsShowingPage());
}

TEST_F(ValueReadingTest, DelayedActionsWaitForTheReadThenRunOnceUntilTheirGuardIsCleared)
{
    ConnectOnline();
    simulator->SetDeviceDelay(60000);
    ASSERT_EQ(S_OK, Show(kOnlinePage));
    ASSERT_TRUE(control->IsOperationPending());
    const auto valuesShown = [this] {
        size_t sent = 0;
        for (const auto& call : simulator->CallsTo("IvqFdtDtmMessage::Message")) {
            CComVariant id;
            sent += SUCCEEDED(VariantChangeType(&id, &call.arguments[0], 0, VT_UI4)) &&
                    id.ulVal == LUMIVEX_DTMMSG_VALUES_SHOWN;
        }
        return sent;
    };
    const auto delayed = [this](int action) {
        return control->ActiveXMessage(LUMIVEX_MSG_DELAYED_ACTION, CComVariant(action));
    };
    const auto endRead = [this] {
        ASSERT_EQ(S_OK, control->ActiveXMessage(LUMIVEX_MSG_OPERATION_STATE, CComVariant(0u)));
        ASSERT_FALSE(control->IsOperationPending());
    };
    simulator->ClearCalls();
    // While the device is read the worker is told to ask again, whichever action it carries.
    EXPECT_EQ(S_FALSE, delayed(1));
    EXPECT_EQ(S_FALSE, delayed(2));
    EXPECT_EQ(0, control->cyclicStarts);
    EXPECT_EQ(0u, valuesShown());

    endRead();
    EXPECT_EQ(S_OK, delayed(1));
    EXPECT_EQ(S_OK, delayed(2));
    EXPECT_EQ(1, control->cyclicStarts);
    EXPECT_EQ(1u, valuesShown());
    // Further tries do nothing while the guards stand.
    EXPECT_EQ(S_OK, delayed(1));
    EXPECT_EQ(S_OK, delayed(2));
    EXPECT_EQ(1, control->cyclicStarts);
    EXPECT_EQ(1u, valuesShown());

    // The DTM enabling the displays reads the device again and clears the start's guard: the next start
    // waits for that read too.
    ASSERT_EQ(S_OK, control->ActiveXMessage(VQFDT_MSG_ENABLE_DISPLAYS, CComVariant(true)));
    ASSERT_TRUE(control->IsOperationPending());
    EXPECT_EQ(S_FALSE, delayed(1));
    EXPECT_EQ(1, control->cyclicStarts);
    endRead();
    EXPECT_EQ(S_OK, delayed(1));
    EXPECT_EQ(2, control->cyclicStarts);
    // Stopping the cyclic update clears it as well.
    control->StopDynamicUpdate();
    EXPECT_EQ(S_OK, delayed(1));
    EXPECT_EQ(3, control->cyclicStarts);
    // A value other than 1 or 2 is no action.
    EXPECT_EQ(S_OK, delayed(7));
    EXPECT_EQ(3, control->cyclicStarts);
    EXPECT_EQ(1u, valuesShown());
}

TEST_F(ValueReadingTest, EnumeratedDocumentValueNamesItsEnumerator)
{
    const struct {
        const wchar_t* text;
        const wchar_t* selected;
    } cases[] = {{L"Falling", L"1"}, {L"1", L"1"}, {L"Rising", L"0"}, {L"Sideways", L"0"}, {L"7", L"0"}};
    for (const auto& c : cases) {
        Connect(ValueDevice(), VQFDT_DLG_OFFLINE);
        CComPtr<IXMLDOMNode> value;
        control->MenuDocument()->selectSingleNode(CComBSTR(L"//MENU[@ID=200060]//VALUE[@value_object=2]"), &value);
        CComQIPtr<IXMLDOMElement> element(value);
        ASSERT_TRUE(element);
        element->setAttribute(CComBSTR(L"value"), CComVariant(c.text));
        ASSERT_EQ(S_OK, Show(kOfflinePage));
        EXPECT_EQ(c.selected, Attribute(Named(L"direction"), L"value")) << WideToUtf8(std::wstring_view(c.text));
    }
}

}  // namespace
