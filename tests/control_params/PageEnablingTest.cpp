// What the page, its embedded display controls and the Reconnect button show when the displays are
// enabled or disabled and when the DTM state changes; and the page's edits on a shown page: against the
// browser stand-in, the maker's stand-in controls and the DTM simulator.
#include "WorkersFixture.h"

#include <algorithm>

#include "FDT_Toolkit/interfaces/ControlClassIds.h"
#include "FDT_Toolkit/interfaces/DtmMessageIds.h"
#include "peers/controls/ParamGroupDisplayControl.h"
#include "peers/controls/PeerControlClasses.h"
#include "platform/browser/BrowserStandIn.h"
#include "platform/browser/MsHtml.h"
#include "platform/win/WinUser.h"
#include "platform/win/WindowStyles.h"

namespace {

using Texts = std::vector<std::wstring>;

const wchar_t* const kControls[] = {L"701", L"702", L"703", L"704", L"705"};

class ShownPageTest : public WorkersTest {
protected:
    void SetUp() override
    {
        WorkersTest::SetUp();
        RegisterPeerControlClasses();
        CComPtr<IUnknown> made;
        ASSERT_EQ(S_OK, CreateWebBrowser(nullptr, &made));
        browser = CComQIPtr<IWebBrowser2>(made);
        ASSERT_TRUE(browser);
        ASSERT_EQ(S_OK, browser->Navigate(CComBSTR(L"about:blank"), nullptr, nullptr, nullptr, nullptr));
        while (apartment->PumpPending() > 0) {
        }
        CComPtr<IDispatch> dispatch;
        ASSERT_EQ(S_OK, browser->get_Document(&dispatch));
        document = CComQIPtr<IHTMLDocument3>(dispatch);
        CComQIPtr<IHTMLDocument2> document2(dispatch);
        ASSERT_TRUE(document && document2);
        CComPtr<IHTMLElement> body;
        ASSERT_EQ(S_OK, document2->get_body(&body));
        std::wstring html = L"<div id='d1'>one</div><div id='d2'>two</div><select id='5'></select>"
                            L"<input id='6' value='2.5'>";
        for (const wchar_t* id : kControls)
            html += std::wstring(L"<object id='") + id + L"' classid='clsid:" + CLSID_TEXT_vqBarControl + L"'></object>";
        ASSERT_EQ(S_OK, body->put_innerHTML(CComBSTR(html.c_str())));
        control->UseWebBrowser(browser);

        dialog = ::CreateWindowEx(0, L"Static", L"dialog", WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr, nullptr,
                                  nullptr);
        reconnect = ::CreateWindowEx(0, L"Static", L"Reconnect", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, dialog,
                                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_BTN_RECONNECT)), nullptr,
                                     nullptr);
        control->UseWindow(dialog);

        control->UseEntries({{1100, 0}, {1101, 0}, {1102, 0}}, 0x1);
        control->GetParamMap()[8].ulClass = 0;
        for (ULONG i = 6; i < 9; ++i)
            control->GetParamMap()[i].ulStatus = 0;
        Unlock();
    }
    void TearDown() override
    {
        control->UseWindow(nullptr);
        ::DestroyWindow(dialog);
        control->UseWebBrowser(nullptr);
        document.Release();
        browser.Release();
        WorkersTest::TearDown();
        RevokePeerControlClasses();
    }

    // The DTM lets the displays be enabled (they start locked).
    void Unlock() { ASSERT_EQ(control->ActiveXMessage(VQFDT_MSG_ACCESS_STATE, CComVariant(0)), S_OK); }
    void Lock() { ASSERT_EQ(control->ActiveXMessage(VQFDT_MSG_ACCESS_STATE, CComVariant(1)), S_OK); }

    CComPtr<ParamGroupDisplayControl> Display(const wchar_t* id)
    {
        CComPtr<IHTMLElement> element;
        document->getElementById(CComBSTR(id), &element);
        return ParamGroupDisplayControl::FromUnknown(CComQIPtr<IvqFDTParamGroupDisplay>(element));
    }
    void ClearDisplayCalls()
    {
        for (const wchar_t* id : kControls)
            Display(id)->Recorder().ClearCalls();
    }
    // The properties a control was told, in order, as "code=0|1".
    Texts Properties(const wchar_t* id)
    {
        Texts told;
        for (const RecordedCall& call : Display(id)->Recorder().Calls()) {
            if (call.method != L"SetProperty" || call.arguments.size() != 2)
                continue;
            CComVariant code;
            CComVariant value;
            code.ChangeType(VT_I4, &call.arguments[0]);
            value.ChangeType(VT_BOOL, &call.arguments[1]);
            told.push_back(std::to_wstring(code.lVal) + (value.boolVal != VARIANT_FALSE ? L"=1" : L"=0"));
        }
        return told;
    }
    static Texts Three(bool enabled, bool online, bool dtmOnline)
    {
        return {std::wstring(L"4=") + (enabled ? L"1" : L"0"), std::wstring(L"3=") + (online ? L"1" : L"0"),
                std::wstring(L"5=") + (dtmOnline ? L"1" : L"0")};
    }
    std::vector<bool> DivsDisabled()
    {
        std::vector<bool> disabled;
        for (const wchar_t* id : {L"d1", L"d2"}) {
            CComPtr<IHTMLElement> element;
            document->getElementById(CComBSTR(id), &element);
            CComVariant value;
            if (!element || FAILED(element->getAttribute(CComBSTR(L"disabled"), 0, &value)) ||
                FAILED(value.ChangeType(VT_BOOL))) {
                disabled.push_back(false);
                continue;
            }
            disabled.push_back(value.boolVal != VARIANT_FALSE);
        }
        return disabled;
    }
    bool ReconnectEnabled() const { return ::IsWindowEnabled(reconnect) != FALSE; }
    bool StatusShownFor(ULONG id) const
    {
        return std::find(control->statusShown.begin(), control->statusShown.end(), id) != control->statusShown.end();
    }

    CComPtr<IWebBrowser2> browser;
    CComPtr<IHTMLDocument3> document;
    HWND dialog = nullptr;
    HWND reconnect = nullptr;
};

class PageEnablingTest : public ShownPageTest {};

// The page's events and the display controls' reports on a page with a SELECT (element 5) and an input
// (element 6).
class PageEditEventsTest : public ShownPageTest {
protected:
    void SetUp() override
    {
        ShownPageTest::SetUp();
        control->UseDialogType(VQFDT_DLG_ONLINE);
        control->UseDtmState(LUMIVEX_DTM_STATE_CONNECTED);
        control->UseDisplaysEnabled(true);
        control->UseEntries({{1005, 0}, {1006, 0}});
        control->GetParamMap()[6].nControlId = 5;
        control->GetParamMap()[7].nControlId = 6;
        DeviceModel model;
        for (ULONG id : {1005u, 1006u}) {
            SimParameter parameter;
            parameter.id = id;
            parameter.dataSetValue = CComVariant(L"offline");
            parameter.onlineValue = CComVariant(L"online");
            model.parameters.push_back(parameter);
        }
        ASSERT_EQ(simulator->LoadDevice(model), S_OK);
        simulator->ClearCalls();
    }
    void ClearSeen()
    {
        control->validated.clear();
        control->dirtyCalls.clear();
        control->shown.clear();
        control->messages.clear();
        simulator->ClearCalls();
    }
    size_t DtmCalls(const char* method) const { return simulator->CallsTo(method).size(); }
};

TEST_F(PageEnablingTest, TheDivsAndEveryEmbeddedControlFollowTheDialogTheDtmStateAndTheEnableArgument)
{
    const struct {
        LONG dialogType;
        LONG dtmState;
        BOOL enable;
        bool divsDisabled;
        bool online;
        bool dtmOnline;
    } cases[] = {
        {VQFDT_DLG_OFFLINE, 0, TRUE, false, false, false},
        {VQFDT_DLG_OFFLINE, 9, TRUE, false, false, false},
        {VQFDT_DLG_OFFLINE, 0, FALSE, true, false, false},
        {VQFDT_DLG_ONLINE, LUMIVEX_DTM_STATE_CONNECTED, TRUE, false, true, true},
        {VQFDT_DLG_ONLINE, 9, TRUE, true, true, false},
        {VQFDT_DLG_ONLINE, LUMIVEX_DTM_STATE_CONNECTED, FALSE, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "dialog " << c.dialogType << " state " << c.dtmState << " enable "
                                        << c.enable);
        control->UseDialogType(c.dialogType);
        control->UseDtmState(c.dtmState);
        ClearDisplayCalls();
        control->statusShown.clear();
        EXPECT_EQ(control->EnableParamDisplays(c.enable), S_OK);
        EXPECT_EQ(DivsDisabled(), (std::vector<bool>{c.divsDisabled, c.divsDisabled}));
        for (const wchar_t* id : kControls)
            EXPECT_EQ(Properties(id), Three(!c.divsDisabled, c.online, c.dtmOnline)) << std::wstring(id);
        EXPECT_EQ(control->AreDisplaysEnabled(), c.enable != FALSE);
        for (ULONG id : {1100u, 1101u, 1102u})
            EXPECT_TRUE(StatusShownFor(id)) << id;
    }
}

TEST_F(PageEnablingTest, LockedDisplaysEnableTheDivsButLeaveEveryValueElementDisabled)
{
    const struct {
        LONG dialogType;
        LONG dtmState;
        bool locked;
        bool divsDisabled;
        bool displaysEnabled;
    } cases[] = {
        {VQFDT_DLG_OFFLINE, 0, true, false, false},
        {VQFDT_DLG_OFFLINE, 0, false, false, true},
        {VQFDT_DLG_ONLINE, LUMIVEX_DTM_STATE_CONNECTED, true, false, false},
        {VQFDT_DLG_ONLINE, LUMIVEX_DTM_STATE_CONNECTED, false, false, true},
        // Without the connection the page stays disabled, locked or not; the flag follows the lock alone.
        {VQFDT_DLG_ONLINE, 9, true, true, false},
        {VQFDT_DLG_ONLINE, 9, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "dialog " << c.dialogType << " state " << c.dtmState
                                        << (c.locked ? " locked" : " unlocked"));
        control->UseDialogType(c.dialogType);
        control->UseDtmState(c.dtmState);
        Unlock();
        for (ULONG i = 6; i < 9; ++i)
            control->GetParamMap()[i].ulStatus = VQFDT_PS_EDITABLE;
        ASSERT_EQ(control->EnableParamDisplays(FALSE), S_OK);
        for (ULONG i = 6; i < 9; ++i)
            EXPECT_NE(control->GetParamMap()[i].ulStatus & VQFDT_PS_DISPLAYS_DISABLED, 0u) << i;
        if (c.locked)
            Lock();
        else
            Unlock();
        ClearDisplayCalls();
        EXPECT_EQ(control->EnableParamDisplays(TRUE), S_OK);
        EXPECT_EQ(DivsDisabled(), (std::vector<bool>{c.divsDisabled, c.divsDisabled}));
        EXPECT_EQ(Properties(L"701"), Three(!c.divsDisabled, c.dialogType == VQFDT_DLG_ONLINE,
                                            c.dtmState == LUMIVEX_DTM_STATE_CONNECTED));
        EXPECT_EQ(control->AreDisplaysEnabled(), c.displaysEnabled);
        for (ULONG i = 6; i < 9; ++i)
            EXPECT_EQ((control->GetParamMap()[i].ulStatus & VQFDT_PS_EDITABLE) != 0, c.displaysEnabled) << i;
    }
}

TEST_F(PageEnablingTest, AControlThatRefusesAPropertyKeepsNeitherTheLaterControlsNorTheStatusRefreshFromRunning)
{
    control->UseDialogType(VQFDT_DLG_ONLINE);
    control->UseDtmState(LUMIVEX_DTM_STATE_CONNECTED);
    constexpr LONG kEveryProperty = 0;
    const struct {
        // Which controls refuse which property (or every one), with which answer.
        struct Refusal {
            const wchar_t* id;
            LONG property;
            HRESULT hr;
        };
        std::vector<Refusal> refusals;
        HRESULT result;
    } cases[] = {
        {{{L"702", kEveryProperty, E_FAIL}}, E_FAIL},
        // The first refusal is the answer.
        {{{L"702", kEveryProperty, E_ACCESSDENIED}, {L"704", kEveryProperty, E_FAIL}}, E_ACCESSDENIED},
        {{{L"701", kEveryProperty, E_NOTIMPL}, {L"705", kEveryProperty, E_FAIL}}, E_NOTIMPL},
        // A success code is no refusal.
        {{{L"703", kEveryProperty, S_FALSE}}, S_OK},
        // Refusing only to be enabled is a refusal as well, and the first one in the walk's order wins.
        {{{L"702", VQFDT_PGD_ENABLE, E_FAIL}}, E_FAIL},
        {{{L"701", VQFDT_PGD_ENABLE, E_ACCESSDENIED}, {L"701", VQFDT_PGD_DTM_ONLINE, E_FAIL}}, E_ACCESSDENIED},
        {{{L"703", VQFDT_PGD_DTM_ONLINE, E_NOTIMPL}, {L"704", VQFDT_PGD_ENABLE, E_FAIL}}, E_NOTIMPL},
        {{{L"705", VQFDT_PGD_ENABLE, S_FALSE}}, S_OK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "first refusal " << std::wstring(c.refusals.front().id) << " property "
                                        << c.refusals.front().property);
        ClearDisplayCalls();
        control->statusShown.clear();
        for (const auto& refusal : c.refusals) {
            if (refusal.property == kEveryProperty)
                Display(refusal.id)->Recorder().FailCall(L"SetProperty", refusal.hr);
            else
                Display(refusal.id)->Recorder().FailCall(L"SetProperty", CComVariant(static_cast<int>(refusal.property)),
                                                         refusal.hr);
        }
        EXPECT_EQ(control->EnableParamDisplays(TRUE), c.result);
        for (const auto& refusal : c.refusals)
            Display(refusal.id)->Recorder().AnswerNormally(L"SetProperty");
        for (const wchar_t* id : kControls)
            EXPECT_EQ(Properties(id), Three(true, true, true)) << std::wstring(id);
        for (ULONG id : {1100u, 1101u, 1102u})
            EXPECT_TRUE(StatusShownFor(id)) << id;
    }
}

TEST_F(PageEnablingTest, ReconnectCanBePressedOnlyInTheOnlineDialogWithEnabledDisplaysAndADisconnectedDtm)
{
    const struct {
        LONG dialogType;
        bool displaysEnabled;
        LONG state;
        bool releasing;
        bool enabledBefore;
        bool enabledAfter;
    } cases[] = {
        {VQFDT_DLG_ONLINE, true, 9, false, false, true},
        {VQFDT_DLG_ONLINE, true, LUMIVEX_DTM_STATE_CONNECTED, false, true, false},
        {VQFDT_DLG_ONLINE, true, 3, false, true, false},
        {VQFDT_DLG_ONLINE, false, 9, false, true, false},
        {VQFDT_DLG_OFFLINE, true, 9, false, true, false},
        // While release is being prepared the button is left as it is.
        {VQFDT_DLG_ONLINE, true, 9, true, false, false},
        {VQFDT_DLG_ONLINE, true, LUMIVEX_DTM_STATE_CONNECTED, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "dialog " << c.dialogType << " enabled " << c.displaysEnabled
                                        << " state " << c.state << " releasing " << c.releasing);
        control->UseDialogType(c.dialogType);
        control->UseDtmState(0);
        control->UseDisplaysEnabled(c.displaysEnabled);
        ::EnableWindow(reconnect, c.enabledBefore ? TRUE : FALSE);
        control->SetReleasing(c.releasing);
        control->SetDTMState(c.state);
        control->SetReleasing(false);
        EXPECT_EQ(control->GetDTMState(), c.state);
        EXPECT_EQ(ReconnectEnabled(), c.enabledAfter);
        ASSERT_TRUE(PumpWorkersUntil([&] { return control->LiveWorkerCount() == 0; }));
    }
}

TEST_F(PageEnablingTest, DisconnectedThenConnectedThenConnectedAgain)
{
    control->UseDialogType(VQFDT_DLG_ONLINE);
    control->UseDtmState(0);
    control->UseDisplaysEnabled(true);
    const struct {
        LONG state;
        bool reconnect;
        bool pageEnabled;
        std::vector<bool> notRead;
        int delayedStarts;
    } steps[] = {
        {9, true, false, {true, true, false}, 0},
        {LUMIVEX_DTM_STATE_CONNECTED, false, true, {false, false, false}, 1},
        {LUMIVEX_DTM_STATE_CONNECTED, false, true, {true, true, false}, 0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(testing::Message() << "state " << step.state);
        ClearDisplayCalls();
        for (ULONG i = 6; i < 9; ++i)
            control->GetParamMap()[i].ulStatus &= ~VQFDT_PS_NOT_READ;
        ASSERT_EQ(control->SetDTMState(step.state), S_OK);
        EXPECT_EQ(ReconnectEnabled(), step.reconnect);
        EXPECT_EQ(DivsDisabled(), (std::vector<bool>{!step.pageEnabled, !step.pageEnabled}));
        for (const wchar_t* id : kControls)
            EXPECT_EQ(Properties(id), Three(step.pageEnabled, true, step.state == LUMIVEX_DTM_STATE_CONNECTED))
                << std::wstring(id);
        std::vector<bool> notRead;
        for (ULONG i = 6; i < 9; ++i)
            notRead.push_back((control->GetParamMap()[i].ulStatus & VQFDT_PS_NOT_READ) != 0);
        EXPECT_EQ(notRead, step.notRead);
        EXPECT_EQ(control->LiveWorkerCount(), step.delayedStarts);
        ASSERT_TRUE(PumpWorkersUntil([&] { return control->LiveWorkerCount() == 0; }));
    }
}

TEST_F(PageEditEventsTest, ASelectIsValidatedAtOnceAndAgainWhenItsEditComesBackFromTheWorker)
{
    const struct {
        LONG element;
        ULONG id;
        size_t atOnce;
    } cases[] = {
        {5, 1005, 1},
        // Another element waits for the worker's message.
        {6, 1006, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "element " << c.element);
        ClearSeen();
        ASSERT_EQ(control->CallEventHandler(c.element, CComBSTR(L"onchange")), S_OK);
        EXPECT_EQ(control->validated, std::vector<ULONG>(c.atOnce, c.id));
        ASSERT_TRUE(PumpWorkersUntil([&] { return control->LiveWorkerCount() == 0; }));
        EXPECT_EQ(control->MessagesOf(VQFDT_MSG_PARAM_EDITED), 1u);
        EXPECT_EQ(control->validated, std::vector<ULONG>(c.atOnce + 1, c.id));
    }
}

TEST_F(PageEditEventsTest, AValueChangedInAControlMarksTheDataSetDirtyAndIsShownOnlyWhenItIsAChange)
{
    const struct {
        const char* what;
        CComVariant data;
        HRESULT validation;
        ULONG status;
        std::vector<ULONG> validated;
        bool dirty;
    } cases[] = {
        {"changed", CComVariant(1006u), S_OK, VQFDT_PS_CHANGED, {1006}, true},
        {"differs", CComVariant(static_cast<LONG>(1006)), S_OK, VQFDT_PS_DIFFERS, {1006}, true},
        {"unchanged", CComVariant(1006u), S_OK, 0, {1006}, false},
        {"refused", CComVariant(1006u), E_FAIL, VQFDT_PS_CHANGED, {1006}, false},
        {"no entry", CComVariant(1099u), S_OK, VQFDT_PS_CHANGED, {1099}, false},
        {"no number", CComVariant(L"x"), S_OK, VQFDT_PS_CHANGED, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClearSeen();
        control->validate = [&](ULONG, VARIANT_BOOL* valid) {
            *valid = SUCCEEDED(c.validation) ? VARIANT_TRUE : VARIANT_FALSE;
            control->GetParamMap()[7].ulStatus = c.status;
            return c.validation;
        };
        EXPECT_EQ(control->OnDisplayEvent(9, 3, c.data), S_OK);
        control->validate = nullptr;
        EXPECT_EQ(control->validated, c.validated);
        EXPECT_EQ(control->dirtyCalls, c.dirty ? std::vector<BOOL>{TRUE} : std::vector<BOOL>{});
        // The control's value (the input shows 2.5) is shown on every display of the parameter.
        EXPECT_EQ(control->shown.size(), c.dirty ? 1u : 0u);
        if (c.dirty && !control->shown.empty()) {
            EXPECT_EQ(control->shown.front().substr(0, 5), L"1006:");
        }
    }
}

TEST_F(PageEditEventsTest, AValueRequestReadsTheDataSetOrTheOnlineValueAndShowsIt)
{
    const struct {
        const char* what;
        LONG dialogType;
        ULONG cycleTime;
        CComVariant data;
        HRESULT dtmFailure;
        const char* asked;
        HRESULT result;
        std::vector<std::wstring> shown;
    } cases[] = {
        {"offline", VQFDT_DLG_OFFLINE, 5000, CComVariant(1005u), S_OK, "IvqFdtEddServices::GetValue", S_OK,
         {L"1005:offline"}},
        {"online, read periodically", VQFDT_DLG_ONLINE, 5000, CComVariant(1005u), S_OK,
         "IvqFdtEddServices::GetOnlineValue", S_OK, {L"1005:online"}},
        {"online, not read periodically", VQFDT_DLG_ONLINE, 0, CComVariant(1005u), S_OK,
         "IvqFdtEddServices::GetValue", S_OK, {L"1005:offline"}},
        {"a signed id", VQFDT_DLG_OFFLINE, 0, CComVariant(static_cast<LONG>(1005)), S_OK,
         "IvqFdtEddServices::GetValue", S_OK, {L"1005:offline"}},
        {"the DTM fails", VQFDT_DLG_ONLINE, 5000, CComVariant(1005u), E_ACCESSDENIED,
         "IvqFdtEddServices::GetOnlineValue", E_ACCESSDENIED, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClearSeen();
        simulator->ClearInjections();
        control->UseDialogType(c.dialogType);
        control->GetParamMap()[6].ulCycleTime = c.cycleTime;
        if (FAILED(c.dtmFailure))
            simulator->Fail(c.asked, c.dtmFailure);
        EXPECT_EQ(control->OnDisplayEvent(9, 6, c.data), c.result);
        EXPECT_EQ(DtmCalls(c.asked), 1u);
        EXPECT_EQ(DtmCalls("IvqFdtEddServices::GetValue") + DtmCalls("IvqFdtEddServices::GetOnlineValue"), 1u);
        EXPECT_EQ(control->shown, c.shown);
    }
    simulator->ClearInjections();
}

TEST_F(PageEditEventsTest, ARefusedPostEditGivesTheEditUpForTheDtmsValueAndValidatesAgain)
{
    const struct {
        const char* what;
        LONG dialogType;
        HRESULT action;
        HRESULT dtmFailure;
        HRESULT result;
        std::vector<std::wstring> shown;
        size_t revalidations;
    } cases[] = {
        {"accepted", VQFDT_DLG_ONLINE, S_OK, S_OK, S_OK, {}, 0},
        {"refused online", VQFDT_DLG_ONLINE, S_FALSE, S_OK, S_OK, {L"1006:online"}, 1},
        {"failed offline", VQFDT_DLG_OFFLINE, E_FAIL, S_OK, S_OK, {L"1006:offline"}, 1},
        {"refused, the DTM's value unreadable", VQFDT_DLG_ONLINE, E_FAIL, E_ACCESSDENIED, E_ACCESSDENIED, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClearSeen();
        simulator->ClearInjections();
        control->UseDialogType(c.dialogType);
        control->GetParamMap()[7].ulStatus = VQFDT_PS_POST_EDIT;
        std::vector<std::pair<ULONG, ULONG>> actions;
        control->performAction = [&](ULONG item, ULONG code) {
            actions.emplace_back(item, code);
            return c.action;
        };
        if (FAILED(c.dtmFailure)) {
            simulator->Fail("IvqFdtEddServices::GetValue", c.dtmFailure);
            simulator->Fail("IvqFdtEddServices::GetOnlineValue", c.dtmFailure);
        }
        EXPECT_EQ(control->FinishParameterEdit(6, c.dialogType == VQFDT_DLG_ONLINE), c.result);
        control->performAction = nullptr;
        EXPECT_EQ(actions, (std::vector<std::pair<ULONG, ULONG>>{{6, LUMIVEX_ACTION_POST_EDIT}}));
        EXPECT_EQ(control->shown, c.shown);
        ASSERT_TRUE(PumpWorkersUntil([&] { return control->LiveWorkerCount() == 0; }));
        EXPECT_EQ(control->MessagesOf(VQFDT_MSG_PARAM_EDITED), c.revalidations);
    }
    simulator->ClearInjections();
}

}  // namespace
