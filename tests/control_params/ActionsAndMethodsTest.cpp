// Action lists, methods and menus that the control asks the DTM to run, and the busy state meanwhile.
#include "WorkersFixture.h"

#include "FDT_Toolkit/interfaces/DtmMessageIds.h"
#include "FDT_Toolkit/values/ProgressEvent.h"
#include "platform/com/ComCreate.h"
#include "platform/msxml/MsXml.h"

namespace {

class ActionsAndMethodsTest : public WorkersTest {
protected:
    CComPtr<IXMLDOMNode> Node(const wchar_t* xml)
    {
        CComPtr<IXMLDOMDocument2> document;
        EXPECT_EQ(S_OK, CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_INPROC_SERVER, &document));
        VARIANT_BOOL loaded = VARIANT_FALSE;
        EXPECT_EQ(S_OK, document->loadXML(CComBSTR(xml), &loaded));
        CComPtr<IXMLDOMElement> root;
        document->get_documentElement(&root);
        return CComQIPtr<IXMLDOMNode>(root);
    }
    std::vector<std::wstring> ActionCalls() const
    {
        std::vector<std::wstring> calls;
        for (const DtmCall& call : simulator->CallsTo("IvqFdtEddServices::ExecuteActions"))
            calls.push_back(call.Describe());
        return calls;
    }
    static std::wstring ExpectedActionCall(ULONG item, ULONG code, HRESULT result = S_OK)
    {
        wchar_t text[160];
        std::swprintf(text, 160, L"IvqFdtEddServices::ExecuteActions(VT_BSTR \"ui-1\", VT_UI4 %u, VT_I4 %u) -> 0x%08X",
                      static_cast<unsigned>(item), static_cast<unsigned>(code), static_cast<unsigned>(result));
        return text;
    }
    // The progress records sent as message 18, as (text, value, flag).
    std::vector<std::tuple<std::wstring, LONG, bool>> Progress() const
    {
        std::vector<std::tuple<std::wstring, LONG, bool>> records;
        for (const DtmCall& call : MessagesToDtm(VQFDT_DTMMSG_PROGRESS)) {
            SProgressEvent record;
            EXPECT_TRUE(record.FromVariant(call.arguments[1]));
            records.emplace_back(record.m_bstrText.Str(), record.m_nValue, record.m_bFlag);
        }
        return records;
    }
    // The request pair of a message to the DTM, as "invoke id/item id".
    static std::wstring RequestOf(const DtmCall& call)
    {
        const VARIANT& pair = call.arguments[1];
        if (pair.vt != (VT_ARRAY | VT_VARIANT))
            return L"(no pair)";
        CComVariant first;
        CComVariant second;
        LONG index = 0;
        SafeArrayGetElement(pair.parray, &index, &first);
        index = 1;
        SafeArrayGetElement(pair.parray, &index, &second);
        if (first.vt != VT_BSTR || second.vt != VT_UI4)
            return L"(wrong types)";
        return std::wstring(first.bstrVal) + L"/" + std::to_wstring(second.ulVal);
    }
    static WORD ShownCursor() { return GetCursorResourceId(::GetCursor()); }
};

constexpr WORD kArrow = 32512;
constexpr WORD kWait = 32514;

TEST_F(ActionsAndMethodsTest, OnlyTheValueTrueNamesAnActionList)
{
    const struct {
        const wchar_t* xml;
        bool has;
    } cases[] = {
        {L"<MENU ID=\"1\" EXIT_ACTIONS=\"true\"/>", true},
        {L"<MENU ID=\"1\" EXIT_ACTIONS=\"false\"/>", false},
        {L"<MENU ID=\"1\" EXIT_ACTIONS=\"\"/>", false},
        {L"<MENU ID=\"1\" EXIT_ACTIONS=\"sometimes\"/>", false},
        {L"<MENU ID=\"1\"/>", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(control->NodeHasAction(Node(c.xml), CComBSTR(L"@EXIT_ACTIONS")), c.has) << c.xml;
    EXPECT_FALSE(control->NodeHasAction(nullptr, CComBSTR(L"@EXIT_ACTIONS")));
}

TEST_F(ActionsAndMethodsTest, ANodesActionListRunsThroughTheDtmWithinTheCall)
{
    const struct {
        const wchar_t* xml;
        ULONG code;
        bool showingPage;
        HRESULT result;
        std::vector<std::wstring> calls;
    } cases[] = {
        {L"<WAVEFORM ID=\"30\" REFRESH_ACTIONS=\"true\"/>", LUMIVEX_ACTION_REFRESH, false, S_OK,
         {ExpectedActionCall(30, LUMIVEX_ACTION_REFRESH)}},
        {L"<MENU ID=\"31\" PRE_EDIT_ACTIONS=\"true\"/>", LUMIVEX_ACTION_PRE_EDIT, false, S_OK,
         {ExpectedActionCall(31, LUMIVEX_ACTION_PRE_EDIT)}},
        {L"<SOURCE ID=\"32\" EXIT_ACTIONS=\"true\"/>", LUMIVEX_ACTION_EXIT, false, S_OK,
         {ExpectedActionCall(32, LUMIVEX_ACTION_EXIT)}},
        // INIT belongs to the page being shown; otherwise nothing is asked.
        {L"<SOURCE ID=\"33\" INIT_ACTIONS=\"true\"/>", LUMIVEX_ACTION_INIT, false, S_OK, {}},
        {L"<SOURCE ID=\"33\" INIT_ACTIONS=\"true\"/>", LUMIVEX_ACTION_INIT, true, S_OK,
         {ExpectedActionCall(33, LUMIVEX_ACTION_INIT)}},
        {L"<SOURCE ID=\"34\" EXIT_ACTIONS=\"false\"/>", LUMIVEX_ACTION_EXIT, false, S_OK, {}},
        {L"<SOURCE ID=\"35\"/>", LUMIVEX_ACTION_REFRESH, false, S_OK, {}},
        {L"<SOURCE ID=\"x\" EXIT_ACTIONS=\"true\"/>", LUMIVEX_ACTION_EXIT, false, S_OK, {}},
        {L"<MENU ID=\"36\" PRE_READ_ACTIONS=\"true\"/>", LUMIVEX_ACTION_PRE_READ, false, E_NOTIMPL, {}},
        {L"<MENU ID=\"36\" POST_EDIT_ACTIONS=\"true\"/>", LUMIVEX_ACTION_POST_EDIT, false, E_NOTIMPL, {}},
    };
    for (const auto& c : cases) {
        simulator->ClearCalls();
        control->SetShowingPage(c.showingPage);
        EXPECT_EQ(control->PerformAction(Node(c.xml), c.code), c.result) << c.xml;
        EXPECT_EQ(ActionCalls(), c.calls) << c.xml;
    }
}

TEST_F(ActionsAndMethodsTest, AnActionListThatTheDtmRefusesIsAnsweredWithItsFailure)
{
    DeviceModel device;
    device.runs.push_back(SimRun{40, LUMIVEX_ACTION_REFRESH, 0, true, {}});
    ASSERT_EQ(simulator->LoadDevice(device), S_OK);
    EXPECT_EQ(control->PerformAction(Node(L"<SOURCE ID=\"40\" REFRESH_ACTIONS=\"true\"/>"), LUMIVEX_ACTION_REFRESH),
              E_FAIL);
    EXPECT_EQ(control->PerformAction(40, LUMIVEX_ACTION_REFRESH, true), E_FAIL);
    // A refused run posts no values-shown notification.
    EXPECT_FALSE(control->ValuesShownPosted());
    EXPECT_EQ(control->LiveWorkerCount(), 0);
}

TEST_F(ActionsAndMethodsTest, WithoutEddServicesNoActionListRunsAndNothingFails)
{
    simulator->WithholdInterface(__uuidof(IvqFdtEddServices));
    EXPECT_EQ(control->PerformAction(Node(L"<SOURCE ID=\"41\" EXIT_ACTIONS=\"true\"/>"), LUMIVEX_ACTION_EXIT), S_OK);
    EXPECT_EQ(control->PerformAction(41, LUMIVEX_ACTION_PRE_EDIT, true), S_OK);
    EXPECT_FALSE(control->ValuesShownPosted());
}

TEST_F(ActionsAndMethodsTest, AnItemsActionListWithTheNotificationPostsTheValuesShownMessage)
{
    ASSERT_EQ(control->PerformAction(42, LUMIVEX_ACTION_POST_EDIT, true), S_OK);
    EXPECT_EQ(ActionCalls(), std::vector<std::wstring>{ExpectedActionCall(42, LUMIVEX_ACTION_POST_EDIT)});
    EXPECT_TRUE(control->ValuesShownPosted());
    // The control is idle: the worker's first call carries the notification out.
    ASSERT_TRUE(PumpWorkersUntil([&] { return !MessagesToDtm(LUMIVEX_DTMMSG_VALUES_SHOWN).empty(); }));
    EXPECT_EQ(MessagesToDtm(LUMIVEX_DTMMSG_VALUES_SHOWN)[0].ArgumentText(1), kInvokeId);
    ASSERT_TRUE(PumpWorkersUntil([&] { return control->LiveWorkerCount() == 0; }));
}

TEST_F(ActionsAndMethodsTest, AnActionRequestEntersTheBusyStateWithItsProgressText)
{
    ASSERT_EQ(control->ExecuteAction(43, LUMIVEX_ACTION_EXIT), S_OK);
    const auto sent = MessagesToDtm(LUMIVEX_ACTION_EXIT);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].arguments[0].vt, VT_UI4);
    EXPECT_EQ(RequestOf(sent[0]), L"ui-1/43");
    EXPECT_EQ(control->methodStates, std::vector<LONG>{20001});
    EXPECT_EQ(Progress(), (std::vector<std::tuple<std::wstring, LONG, bool>>{{L"Action execution running", 50, true}}));
    EXPECT_EQ(ShownCursor(), kWait);
    // An action is no method.
    EXPECT_FALSE(control->IsMethodRunning());
}

TEST_F(ActionsAndMethodsTest, MethodAndMenuRequestsSetTheMethodStateAndOnlyAMethodStopsTheCyclicUpdate)
{
    const struct {
        ULONG request;
        std::vector<ULONG> cyclesAfter;
        size_t cycleMessages;
    } cases[] = {
        {LUMIVEX_DTMMSG_RUN_METHOD, {0, 0}, 1},
        {LUMIVEX_DTMMSG_SHOW_MENU, {5000, 1000}, 0},
    };
    for (const auto& c : cases) {
        simulator->ClearCalls();
        control->methodStates.clear();
        control->SetMethodRunning(false);
        control->UseEntries({{1100, 5000}, {1101, 1000}});
        ASSERT_EQ(control->ExecuteMethod(44, c.request), S_OK);
        const auto sent = MessagesToDtm(c.request);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(RequestOf(sent[0]), L"ui-1/44");
        EXPECT_EQ(control->CycleTimes(), c.cyclesAfter);
        EXPECT_EQ(MessagesToDtm(VQFDT_DTMMSG_CYCLE_CHANGED).size(), c.cycleMessages);
        EXPECT_EQ(control->methodStates, std::vector<LONG>{20000});
        EXPECT_TRUE(control->IsMethodRunning());
        EXPECT_EQ(Progress(), (std::vector<std::tuple<std::wstring, LONG, bool>>{{L"Method execution running", 50, true}}));
    }
}

TEST_F(ActionsAndMethodsTest, ARequestThatCannotBeSentChangesNothing)
{
    simulator->WithholdInterface(__uuidof(IvqFdtDtmMessage));
    control->UseEntries({{1100, 5000}});
    EXPECT_EQ(control->ExecuteAction(45, LUMIVEX_ACTION_INIT), E_POINTER);
    EXPECT_EQ(control->ExecuteMethod(45, LUMIVEX_DTMMSG_RUN_METHOD), E_POINTER);
    EXPECT_TRUE(control->methodStates.empty());
    EXPECT_FALSE(control->IsMethodRunning());
    EXPECT_EQ(control->CycleTimes(), std::vector<ULONG>{5000});
    EXPECT_EQ(ShownCursor(), kArrow);
}

TEST_F(ActionsAndMethodsTest, AMethodTheDtmRefusesLeavesTheControlIdleAndRestartsTheCyclicUpdate)
{
    DeviceModel device;
    device.runs.push_back(SimRun{46, LUMIVEX_DTMMSG_RUN_METHOD, 0, true, {}});
    ASSERT_EQ(simulator->LoadDevice(device), S_OK);
    control->UseEntries({{1100, 5000}, {1101, 0}});
    EXPECT_EQ(control->ExecuteMethod(46, LUMIVEX_DTMMSG_RUN_METHOD), E_FAIL);
    EXPECT_FALSE(control->IsMethodRunning());
    EXPECT_TRUE(control->methodStates.empty());
    EXPECT_EQ(ShownCursor(), kArrow);
    EXPECT_EQ(control->CycleTimes(), (std::vector<ULONG>{0, 0}));
    // The reading that the method stopped comes back once the control is idle.
    ASSERT_TRUE(PumpWorkersUntil([&] { return control->cyclicStarts == 1; }));
    EXPECT_EQ(control->CycleTimes(), (std::vector<ULONG>{5000, 0}));
}

TEST_F(ActionsAndMethodsTest, ARefusedActionRequestLeavesTheControlIdle)
{
    simulator->Fail("IvqFdtDtmMessage::Message", E_ACCESSDENIED);
    EXPECT_EQ(control->ExecuteAction(47, LUMIVEX_ACTION_REFRESH), E_ACCESSDENIED);
    EXPECT_TRUE(control->methodStates.empty());
    EXPECT_EQ(ShownCursor(), kArrow);
}

TEST_F(ActionsAndMethodsTest, TheBusyStateEndsOnlyWhenNothingRunsAndThenRestoresTheArrow)
{
    // Two runs start one after the other: the second finds the wait cursor and does not keep it.
    control->SetStatusbarFlag(LUMIVEX_STATUS_ITEM_METHOD, 20001);
    EXPECT_EQ(ShownCursor(), kWait);
    control->SetStatusbarFlag(LUMIVEX_STATUS_ITEM_METHOD, 20000);
    control->SetMethodRunning(true);
    // An end while the method still runs keeps the dialog busy.
    control->SetStatusbarFlag(LUMIVEX_STATUS_ITEM_METHOD, 0);
    EXPECT_EQ(ShownCursor(), kWait);
    control->SetMethodRunning(false);
    control->SetOperationState(4);
    control->SetStatusbarFlag(LUMIVEX_STATUS_ITEM_METHOD, 0);
    EXPECT_EQ(ShownCursor(), kWait);
    control->SetOperationState(0);
    control->SetShowingPage(true);
    control->SetStatusbarFlag(LUMIVEX_STATUS_ITEM_METHOD, 0);
    EXPECT_EQ(ShownCursor(), kArrow);
    EXPECT_FALSE(control->IsShowingPage());
    EXPECT_EQ(control->methodStates, (std::vector<LONG>{20001, 20000, 20000, 20002, 0}));
}

TEST_F(ActionsAndMethodsTest, TheCursorShownBeforeTheRunComesBack)
{
    ::SetCursor(::LoadCursor(nullptr, IDC_HAND));
    control->SetStatusbarFlag(LUMIVEX_STATUS_ITEM_METHOD, 20001);
    control->SetStatusbarFlag(LUMIVEX_STATUS_ITEM_METHOD, 20001);
    control->SetStatusbarFlag(LUMIVEX_STATUS_ITEM_METHOD, 0);
    EXPECT_EQ(ShownCursor(), 32649);
}

TEST_F(ActionsAndMethodsTest, OtherStatusItemsPassTheirValueWithoutTheBusyState)
{
    control->SetStatusbarFlag(7, 3);
    EXPECT_TRUE(control->methodStates.empty());
    EXPECT_EQ(ShownCursor(), kArrow);
}

TEST_F(ActionsAndMethodsTest, TheEndOfARunSendsTheEmptyProgressRecord)
{
    ASSERT_EQ(control->SendProgressEvent(CComBSTR(L""), 100, false), S_OK);
    EXPECT_EQ(Progress(), (std::vector<std::tuple<std::wstring, LONG, bool>>{{L"", 100, false}}));
    simulator->Fail("IvqFdtDtmMessage::Message", E_FAIL);
    EXPECT_EQ(control->SendProgressEvent(CComBSTR(L"x"), 50, true), E_FAIL);
}

}  // namespace
