// The page's event calls and the display controls' reports, against the DTM simulator.
#include "WorkersFixture.h"

#include "FDT_Toolkit/interfaces/DtmMessageIds.h"
#include "platform/com/ComCreate.h"
#include "platform/com/SafeArray.h"
#include "platform/msxml/MsXml.h"
#include "platform/win/WinUser.h"
#include "platform/win/WindowStyles.h"

namespace {

// Tests begin online and connected, and one that needs another state sets it itself. The window is
// created on demand, as only the timed method test needs one.
class PageEventsTest : public WorkersTest {
protected:
    void SetUp() override
    {
        // The base setup comes first, because the two lines after it already use the control it
        // provides.
        WorkersTest::SetUp();
        control->UseDialogType(VQFDT_DLG_ONLINE);
        control->UseDtmState(LUMIVEX_DTM_STATE_CONNECTED);
    }
    void TearDown() override
    {
        // Order matters: the timed call ends while its window still exists, the control then drops
        // the handle, and only after that is the window destroyed. The base teardown runs last
        // because these steps still need the control.
        if (window) {
            control->EndTimedMethodCall(window);
            control->UseWindow(nullptr);
            ::DestroyWindow(window);
        }
        WorkersTest::TearDown();
    }
    // The temporary BSTR lives until the call returns, so the handler may use the name only during
    // the call.
    HRESULT Event(LONG id, const wchar_t* name) { return control->CallEventHandler(id, CComBSTR(name)); }
    // Counts add up until simulator->ClearCalls(), so a test either clears first or expects the
    // running total.
    size_t Requests(ULONG code) const { return MessagesToDtm(code).size(); }
    static CComVariant TimedRequest(std::vector<CComVariant> elements)
    {
        SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(elements.size()));
        // SafeArrayPutElement copies each VARIANT, so the array doesn't depend on the vector,
        // which is gone when this function returns.
        for (LONG i = 0; i < static_cast<LONG>(elements.size()); ++i)
            SafeArrayPutElement(array, &i, &elements[static_cast<size_t>(i)]);
        CComVariant request;
        // Setting vt and parray by hand passes ownership of the array to the variant, whose
        // destructor destroys it. A SafeArrayDestroy here would free it twice.
        request.vt = VT_ARRAY | VT_VARIANT;
        request.parray = array;
        return request;
    }
    void UseWindow()
    {
        // "Static" is a window class that Windows predefines, so nothing has to be registered
        // first.
        window = ::CreateWindowEx(0, L"Static", L"dialog", WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                                  nullptr);
        control->UseWindow(window);
    }
    void Tick()
    {
        // The handler is called directly with the id of the control's current timer, so the test
        // decides when a tick happens and never waits for a real WM_TIMER.
        BOOL handled = FALSE;
        control->OnTimer(WM_TIMER, control->TimedMethodTimer(), 0, handled);
    }

    // Null means no window was made, and TearDown then skips its cleanup.
    HWND window = nullptr;
};

TEST_F(PageEventsTest, EachEventNameAsksTheDtmForItsRequestUnderItsGuard)
{
    // Method and menu requests go out even when the DTM isn't connected, but not with the displays
    // disabled. The action rows show that a missing connection or disabled displays stop those
    // requests. Mixed spellings show that letter case doesn't matter.
    const struct {
        const wchar_t* name;
        ULONG request;
        bool displaysEnabled;
        bool onlineReady;
        size_t sent;
    } cases[] = {
        {L"MethodCall", LUMIVEX_DTMMSG_RUN_METHOD, true, false, 1},
        {L"methodcall", LUMIVEX_DTMMSG_RUN_METHOD, true, true, 1},
        {L"MethodCall", LUMIVEX_DTMMSG_RUN_METHOD, false, true, 0},
        {L"ShowMenu", LUMIVEX_DTMMSG_SHOW_MENU, true, false, 1},
        {L"SHOWMENU", LUMIVEX_DTMMSG_SHOW_MENU, false, true, 0},
        {L"InitActionCall", LUMIVEX_ACTION_INIT, true, true, 1},
        {L"InitActionCall", LUMIVEX_ACTION_INIT, true, false, 0},
        {L"RefreshActionCall", LUMIVEX_ACTION_REFRESH, true, true, 1},
        {L"RefreshActionCall", LUMIVEX_ACTION_REFRESH, false, true, 0},
        {L"ExitActionCall", LUMIVEX_ACTION_EXIT, true, true, 1},
        {L"exitactioncall", LUMIVEX_ACTION_EXIT, true, false, 0},
        // The stylesheets send this one too; it asks for nothing.
        {L"ChangedLostFocus", LUMIVEX_DTMMSG_RUN_METHOD, true, true, 0},
    };
    for (const auto& c : cases) {
        simulator->ClearCalls();
        // A row that asks for a method can leave the control marked as running one, so the mark is
        // reset to keep rows independent.
        control->SetMethodRunning(false);
        control->UseDisplaysEnabled(c.displaysEnabled);
        control->UseDtmState(c.onlineReady ? LUMIVEX_DTM_STATE_CONNECTED : 9);
        // A blocked event also returns S_OK, so only the number of requests tells whether the
        // guard let it through.
        EXPECT_EQ(Event(44, c.name), S_OK);
        EXPECT_EQ(Requests(c.request), c.sent) << std::wstring(c.name);
        EXPECT_EQ(control->EventElementId(), -1);
    }
}

TEST_F(PageEventsTest, AChangeInAnyLetterCaseStopsThePeriodicReadAndIsValidatedAgainThroughTheWorker)
{
    for (const wchar_t* name : {L"onchange", L"OnChange", L"ONCHANGE"}) {
        simulator->ClearCalls();
        control->messages.clear();
        // The previous round left the cycle time at 0, so the entry is set up anew with 5000;
        // otherwise the check for 0 would prove nothing.
        control->UseEntries({{1005, 5000}}, VQFDT_PC_DYNAMIC);
        EXPECT_EQ(Event(5, name), S_OK);
        EXPECT_EQ(control->CycleTimes(), std::vector<ULONG>{0});
        EXPECT_EQ(MessagesToDtm(VQFDT_DTMMSG_CYCLE_CHANGED).size(), 1u);
        // Validation runs on a worker, so its message can be counted only once no worker is alive.
        // The stop of the periodic read is checked before this wait because it happens within the
        // event itself.
        ASSERT_TRUE(PumpWorkersUntil([&] { return control->LiveWorkerCount() == 0; }));
        EXPECT_EQ(control->MessagesOf(VQFDT_MSG_PARAM_EDITED), 1u);
    }
}

TEST_F(PageEventsTest, ANestedEventOfTheSameElementIsIgnoredAndAnotherElementsIsHandled)
{
    std::vector<std::pair<LONG, HRESULT>> nested;
    // The nested events send messages that come back through this same callback; the flag lets
    // them pass without starting further events.
    bool inside = false;
    InjectedAnswer answer;
    // The predicate is used for its side effect: it runs in the middle of the control's call to
    // the DTM, which is where a nested event has to arrive. It returns false on every path, so the
    // injected answer is never chosen.
    answer.when = [&](const DtmCall& call) {
        if (inside || call.arguments.empty())
            return false;
        CComVariant id;
        // Converting to VT_UI4 first makes ulVal the valid member, whatever integer type the
        // message id arrived in.
        id.ChangeType(VT_UI4, &call.arguments[0]);
        if (id.ulVal != LUMIVEX_DTMMSG_RUN_METHOD)
            return false;
        inside = true;
        // While element 5's method is asked for, the page delivers more events.
        nested.emplace_back(5, Event(5, L"ShowMenu"));
        nested.emplace_back(6, Event(6, L"ShowMenu"));
        inside = false;
        return false;
    };
    simulator->Inject("IvqFdtDtmMessage::Message", answer);
    EXPECT_EQ(Event(5, L"MethodCall"), S_OK);
    // Only element 6's menu was asked for inside.
    EXPECT_EQ(Requests(LUMIVEX_DTMMSG_SHOW_MENU), 1u);
    EXPECT_EQ(Requests(LUMIVEX_DTMMSG_RUN_METHOD), 1u);
    // Back at -1, so neither the nested event of element 6 nor the outer one left its id behind.
    EXPECT_EQ(control->EventElementId(), -1);
    // Afterwards element 5 is handled normally again.
    EXPECT_EQ(Event(5, L"ShowMenu"), S_OK);
    EXPECT_EQ(Requests(LUMIVEX_DTMMSG_SHOW_MENU), 2u);
    // The answer refers to this test's locals; the run ends that the DTM sends later must not reach it.
    simulator->ClearInjections();
}

TEST_F(PageEventsTest, AnInnerEventOfAnotherElementLeavesTheOuterOneGuarded)
{
    size_t innerOuter = 0;
    InjectedAnswer answer;
    answer.when = [&](const DtmCall& call) {
        CComVariant id;
        id.ChangeType(VT_UI4, &call.arguments[0]);
        // The chain is 5 MethodCall, then 6 ShowMenu, then 5 MethodCall again. A guard that
        // compared only with the innermost element would see 6 here and let 5 through.
        if (id.ulVal == LUMIVEX_DTMMSG_SHOW_MENU) {
            // Inside element 6's handling, which runs inside element 5's: 5 is still guarded.
            const size_t before = Requests(LUMIVEX_DTMMSG_RUN_METHOD);
            Event(5, L"MethodCall");
            // The difference is taken because the outer event's own method request may already be
            // in the count.
            innerOuter = Requests(LUMIVEX_DTMMSG_RUN_METHOD) - before;
        } else if (id.ulVal == LUMIVEX_DTMMSG_RUN_METHOD && control->EventElementId() == 5) {
            Event(6, L"ShowMenu");
        }
        return false;
    };
    simulator->Inject("IvqFdtDtmMessage::Message", answer);
    Event(5, L"MethodCall");
    EXPECT_EQ(innerOuter, 0u);
    EXPECT_EQ(Requests(LUMIVEX_DTMMSG_SHOW_MENU), 1u);
    simulator->ClearInjections();
}

TEST_F(PageEventsTest, FocusStopsAndTheEditsEndResumesThePeriodicReadOfADynamicEntry)
{
    control->UseEntries({{1005, 5000}}, VQFDT_PC_DYNAMIC);
    EXPECT_EQ(Event(5, L"OnReceivedFocus"), S_OK);
    EXPECT_EQ(control->CycleTimes(), std::vector<ULONG>{0});
    EXPECT_EQ(MessagesToDtm(VQFDT_DTMMSG_CYCLE_CHANGED).size(), 1u);
    // The status starts without the changed, invalid and differs bits, so any of them found below
    // was set by ending the edit.
    control->GetParamMap()[6].ulStatus = VQFDT_PS_EDITABLE | VQFDT_PS_READABLE;
    EXPECT_EQ(control->FinishParameterEdit(5, true), S_OK);
    const ULONG status = control->GetParamMap()[6].ulStatus;
    // The read is expected to resume only if the edit ended with none of these bits set. The
    // second cycle message is then the resume, after the one for the stop.
    if ((status & (VQFDT_PS_CHANGED | VQFDT_PS_INVALID | VQFDT_PS_DIFFERS)) == 0) {
        EXPECT_EQ(control->CycleTimes(), std::vector<ULONG>{5000});
        EXPECT_EQ(MessagesToDtm(VQFDT_DTMMSG_CYCLE_CHANGED).size(), 2u);
    }
    // Offline, or not connected, the focus changes nothing.
    control->UseDtmState(9);
    // The cycle time is put back to 5000 so that a focus event that still acted would show up as
    // 0.
    control->UseEntries({{1005, 5000}}, VQFDT_PC_DYNAMIC);
    Event(5, L"OnReceivedFocus");
    EXPECT_EQ(control->CycleTimes(), std::vector<ULONG>{5000});
    EXPECT_EQ(control->FinishParameterEdit(77, true), E_UNEXPECTED);
}

TEST_F(PageEventsTest, ATimedMethodRunsOnceAtOnceAndThenOnTheTicksThatFindNoCallRunning)
{
    UseWindow();
    DeviceModel device;
    // 77 appears nowhere in the requests, so MethodItemId() can return it only by asking the
    // device.
    device.itemInfo[3] = CComVariant(77u);
    ASSERT_EQ(simulator->LoadDevice(device), S_OK);
    simulator->Register(CComBSTR(kInvokeId), static_cast<IvqFdtActiveX2*>(control.p));

    // One call: it runs at once and no timer starts.
    ASSERT_EQ(control->OnDisplayEvent(3, 7, TimedRequest({CComVariant(50), CComVariant(1), CComVariant(L"d")})), S_OK);
    EXPECT_EQ(Requests(LUMIVEX_DTMMSG_RUN_METHOD), 1u);
    EXPECT_EQ(control->TimedMethodTimer(), 0u);
    EXPECT_EQ(control->MethodItemId(), 77u);

    // Three calls: at once and on the next two ticks; a tick while the last call runs starts none and
    // uses none up; the tick after the last call ends the series.
    simulator->ClearCalls();
    // The method asked for above still counts as running until the test says it ended.
    control->SetMethodRunning(false);
    ASSERT_EQ(control->OnDisplayEvent(3, 7, TimedRequest({CComVariant(5), CComVariant(3), CComVariant(L"d")})), S_OK);
    EXPECT_EQ(Requests(LUMIVEX_DTMMSG_RUN_METHOD), 1u);
    ASSERT_NE(control->TimedMethodTimer(), 0u);
    // Of three calls, one has run at once, so two are left for the ticks.
    EXPECT_EQ(control->MethodRepeats(), 2u);
    Tick();
    EXPECT_EQ(Requests(LUMIVEX_DTMMSG_RUN_METHOD), 1u);
    EXPECT_EQ(control->MethodRepeats(), 2u);
    // With the call ended, each tick starts one more: repeats go from 2 to 1 to 0, and requests
    // from 1 to 3.
    control->SetMethodRunning(false);
    Tick();
    control->SetMethodRunning(false);
    Tick();
    EXPECT_EQ(Requests(LUMIVEX_DTMMSG_RUN_METHOD), 3u);
    EXPECT_EQ(control->MethodRepeats(), 0u);
    control->SetMethodRunning(false);
    control->methodStates.clear();
    // No repeats are left, yet the timer lives on until this tick finds the last call ended; it
    // then stops the timer and reports state 0.
    Tick();
    EXPECT_EQ(control->TimedMethodTimer(), 0u);
    EXPECT_EQ(control->methodStates, std::vector<LONG>{0});

    // Count 0 stops a running series.
    ASSERT_EQ(control->OnDisplayEvent(3, 7, TimedRequest({CComVariant(5), CComVariant(3), CComVariant(L"d")})), S_OK);
    control->SetMethodRunning(false);
    // Cleared so that the single 0 expected below can come only from the stop request.
    control->methodStates.clear();
    ASSERT_EQ(control->OnDisplayEvent(3, 7, TimedRequest({CComVariant(5), CComVariant(0), CComVariant(L"d")})), S_OK);
    EXPECT_EQ(control->TimedMethodTimer(), 0u);
    EXPECT_EQ(control->MethodItemId(), 0u);
    EXPECT_EQ(control->methodStates, std::vector<LONG>{0});
}

TEST_F(PageEventsTest, ATimedMethodRequestMustHoldExactlyThreeElements)
{
    // Too few elements, too many, and a value that is no array all give the same error, and no
    // method is asked for.
    EXPECT_EQ(control->OnDisplayEvent(3, 7, TimedRequest({CComVariant(5), CComVariant(3)})), E_POINTER);
    EXPECT_EQ(control->OnDisplayEvent(3, 7, TimedRequest({CComVariant(5), CComVariant(3), CComVariant(1), CComVariant(2)})),
              E_POINTER);
    EXPECT_EQ(control->OnDisplayEvent(3, 7, CComVariant(5)), E_POINTER);
    EXPECT_EQ(Requests(LUMIVEX_DTMMSG_RUN_METHOD), 0u);
}

TEST_F(PageEventsTest, ARefreshRequestNamesAWaveformOrSourceByNumberOnly)
{
    CComPtr<IXMLDOMDocument2> document;
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_INPROC_SERVER, &document));
    // Older MSXML documents don't use XPath for selection by default, so it is set explicitly.
    document->setProperty(CComBSTR(L"SelectionLanguage"), CComVariant(L"XPath"));
    VARIANT_BOOL loaded = VARIANT_FALSE;
    ASSERT_EQ(S_OK, document->loadXML(CComBSTR(L"<MENU ID=\"0\"><ITEM><GRAPH ID=\"1\"><MEMBER>"
                                               L"<WAVEFORM ID=\"30\" REFRESH_ACTIONS=\"true\"/></MEMBER></GRAPH></ITEM>"
                                               L"<ITEM><CHART ID=\"2\"><MEMBER><SOURCE ID=\"31\"/></MEMBER></CHART></ITEM>"
                                               L"</MENU>"),
                                      &loaded));
    CComPtr<IXMLDOMElement> root;
    document->get_documentElement(&root);
    control->UseRoot(CComQIPtr<IXMLDOMNode>(root));
    // 30 has refresh actions and 31 has none, so both are found but only 30 executes any. 2 exists
    // but is a chart, hence S_FALSE. "30 or 1=1" would match every node if pasted into an XPath
    // condition, so text that isn't a plain number must find nothing.
    const struct {
        CComVariant id;
        HRESULT result;
        size_t actions;
    } cases[] = {
        {CComVariant(30), S_OK, 1},
        {CComVariant(L"30"), S_OK, 1},
        {CComVariant(31), S_OK, 0},
        {CComVariant(2), S_FALSE, 0},
        {CComVariant(L"30 or 1=1"), S_FALSE, 0},
        {CComVariant(L"x"), S_FALSE, 0},
        {CComVariant(-1), S_FALSE, 0},
    };
    for (const auto& c : cases) {
        simulator->ClearCalls();
        EXPECT_EQ(control->OnDisplayEvent(9, 5, c.id), c.result);
        EXPECT_EQ(simulator->CallsTo("IvqFdtEddServices::ExecuteActions").size(), c.actions);
    }
    CComPtr<IXMLDOMNode> node;
    EXPECT_EQ(control->GetSourceWaveformNodeFromId(CComVariant(31), &node), S_OK);
    EXPECT_TRUE(node);
    EXPECT_EQ(control->GetSourceWaveformNodeFromId(CComVariant(31), nullptr), E_INVALIDARG);
}

TEST_F(PageEventsTest, AReleasingControlIgnoresPageEvents)
{
    control->SetReleasing(true);
    // The event is dropped without an error: the page gets S_OK and the DTM gets no request.
    EXPECT_EQ(Event(44, L"MethodCall"), S_OK);
    EXPECT_EQ(Requests(LUMIVEX_DTMMSG_RUN_METHOD), 0u);
    // Reset so that the shared teardown meets a control in its normal state.
    control->SetReleasing(false);
}

}  // namespace
