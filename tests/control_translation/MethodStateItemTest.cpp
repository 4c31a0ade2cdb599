// Status item 1024: its states added to the dialog's status bar, translated through the DTM after the start
// and after a change of language, and nothing without a status bar.
#include "TranslationFixture.h"

#include "FDT_Toolkit/interfaces/DtmMessageIds.h"
#include "control/translation/MethodStateItem.h"
#include "peers/controls/PeerControlClasses.h"
#include "peers/controls/StatusBarControl.h"
#include "platform/atl/AxWindow.h"
#include "platform/win/WinUser.h"
#include "platform/win/WindowStyles.h"

using namespace translation_test;

namespace {

// Checks one extra item of the dialog's status bar through two logs: the calls the status bar gets
// and the text queries the simulated DTM gets. Adding the item puts in built-in texts first, then
// asks the DTM's translation service for the states' names and tooltips, re-texts the states that
// have both, and finally shows the idle state. The fixture creates a real dialog, gives the
// simulator a German document that lacks some of the texts, and clears both logs last, so a test
// sees only its own calls.
const std::string kGermanStates = R"(<localization><ActiveXList><StatusBar><eStatusMethod>
  <eStatusMethodIdle><Name>Bereit</Name><ToolTip>Keine Methode aktiv</ToolTip></eStatusMethodIdle>
  <eStatusMethodMethod><Name>Methode laeuft</Name></eStatusMethodMethod>
  <eStatusMethodAction><ToolTip>Aktion wird ausgefuehrt</ToolTip></eStatusMethodAction>
  <eStatusMethodUpDownload><Name>Up- oder Download</Name><ToolTip>Keine Aenderungen</ToolTip></eStatusMethodUpDownload>
</eStatusMethod></StatusBar></ActiveXList></localization>)";

class MethodStateItemTest : public ::testing::Test {
protected:
    // The window classes, the URL factory, the dialog template and the module's resources have to
    // be registered before Create, which builds the dialog with its hosted status bar. The DTM is
    // attached only after that, and without ActiveX_Initialize, so the tests start the translation
    // themselves.
    void SetUp() override
    {
        RegisterPeerControlClasses();
        RegisterWebBrowserClass();
        AtlAxSetUrlControlFactory([](LPCOLESTR url, IUnknown** made) { return CreateWebBrowser(url, made); });
        RegisterLumivexDialogResources(AtlGetResourceInstance());
        control = TranslationControl::Make();
        RegisterBrowserModule(control->ModuleFilePath(), LumivexResourceModule());
        parent = ::CreateWindowEx(0, L"Static", L"host", WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(nullptr, control->Create(parent));
        CComPtr<IUnknown> hosted;
        ASSERT_EQ(S_OK, control->GetDlgControl(IDC_FDTSTATUSBARCTRL1, IID_IUnknown, reinterpret_cast<void**>(&hosted)));
        statusBar = StatusBarControl::FromUnknown(hosted);
        ASSERT_TRUE(statusBar);
        simulator.Attach(MakeComObject<DtmSimulator>().Detach());
        ASSERT_EQ(S_OK, simulator->LoadDeviceFile(SourcePath("examples/pressure-transmitter/device.xml")));
        // Has to follow LoadDeviceFile, because UseGerman copies the loaded device model, swaps in
        // the document and loads the result again.
        UseGerman(simulator, kGermanStates);
        control->UseDtm(static_cast<IvqFdtDataSet*>(simulator.p));
        statusBar->Recorder().ClearCalls();
        simulator->ClearCalls();
    }
    void TearDown() override
    {
        statusBar.Release();
        if (control && control->m_hWnd)
            control->DestroyWindow();
        ::DestroyWindow(parent);
        while (Apartment::Current()->PumpPending() > 0) {
        }
        // The path is read through the control, so the control is released only after this; the
        // pumping before it lets queued work finish first.
        RevokeBrowserModule(control->ModuleFilePath());
        control.Release();
        simulator.Release();
    }

    // Gives null both when the item is missing and when it lacks the state, so the tests assert on
    // it before reading texts. The pointer leads into the item's own map and shouldn't be kept
    // across changes to the item.
    const StatusBarControl::ItemState* State(LONG state) const
    {
        const StatusBarControl::Item* item = statusBar->FindItem(MethodStates::kItem);
        if (!item)
            return nullptr;
        const auto found = item->states.find(state);
        return found == item->states.end() ? nullptr : &found->second;
    }

    HWND parent = nullptr;
    CComPtr<TranslationControl> control;
    CComPtr<StatusBarControl> statusBar;
    CComPtr<DtmSimulator> simulator;
};

TEST_F(MethodStateItemTest, TheItemIsAddedWithItsStatesThenTranslatedThenIdle)
{
    ASSERT_EQ(S_OK, control->InitAdditionalStatusbarItems());
    std::vector<std::wstring> calls;
    // Each recorded call becomes one line: the method, then its arguments, each after a space. An
    // empty argument leaves just its space, which is why the idle state's line has two in a row:
    // its name is empty and only the tooltip follows.
    for (const RecordedCall& call : statusBar->Recorder().Calls()) {
        std::wstring text = call.method;
        for (const CComVariant& argument : call.arguments) {
            CComVariant shown;
            shown.ChangeType(VT_BSTR, &argument);
            text += L" " + CComBSTR(shown.bstrVal).Str();
        }
        calls.push_back(text);
    }
    const std::vector<std::wstring> expected = {
        L"AddItem 1024 7",
        L"SetItemWidth 1024 2 250 0",
        L"AddItemState 1024 0 0 0  No Method running",
        L"AddItemState 1024 20000 0 0 Method execution running Method is currently executed",
        L"AddItemState 1024 20001 0 0 Action execution running Action is currently executed",
        L"AddItemState 1024 20002 0 0 Up- or download running. No changes possible! An Up- or Download is currently "
        L"running. During this process no changes to dataset or device must be applied!",
        L"AddItemState 1024 20003 0 0 Time Based Storage currently running. Control specific function starts "
        L"automatically and invokes a storage of control specific values. Change of displayed Menu aborts this "
        L"operation!",
        // Only the states whose name and tooltip both exist are re-texted.
        L"SetItemStateText 1024 0 Bereit Keine Methode aktiv",
        L"SetItemStateText 1024 20002 Up- oder Download Keine Aenderungen",
        L"SetPaneValue 1024 0",
    };
    EXPECT_EQ(expected, calls);
    // The idle value goes through the control's virtual SetStatusbarFlag, which the test class
    // records; it matches the SetPaneValue that ends the status bar's log.
    EXPECT_EQ((std::vector<std::wstring>{L"SetStatusbarFlag 1024 0"}), control->calls);

    // A state with a name and no tooltip, or a tooltip and no name, keeps both built-in texts.
    ASSERT_TRUE(State(20000));
    EXPECT_EQ(L"Method execution running", State(20000)->text);
    EXPECT_EQ(L"Method is currently executed", State(20000)->tooltip);
    ASSERT_TRUE(State(20001));
    EXPECT_EQ(L"Action execution running", State(20001)->text);
    ASSERT_TRUE(statusBar->ShownState(MethodStates::kItem));
    EXPECT_EQ(L"Bereit", statusBar->ShownState(MethodStates::kItem)->text);
}

TEST_F(MethodStateItemTest, StatesAreAskedForByPathsEndingInASlash)
{
    ASSERT_EQ(S_OK, control->TranslateAdditionalStatusbarItems());
    std::vector<std::wstring> paths;
    for (const DtmCall& call : simulator->CallsTo("IvqFdtTranslationService::GetText"))
        paths.push_back(call.ArgumentText(0));
    // Five states with two texts could mean ten queries, but eight are made. The Action state and
    // the last one have no name, so their tooltips aren't asked for; the Method state has a name,
    // so its missing tooltip is found only by asking.
    const std::wstring start = L"localization/ActiveXList/StatusBar/eStatusMethod/";
    // A missing name ends a state before its tooltip is asked for.
    const std::vector<std::wstring> expected = {
        start + L"eStatusMethodIdle/Name/",       start + L"eStatusMethodIdle/ToolTip/",
        start + L"eStatusMethodMethod/Name/",     start + L"eStatusMethodMethod/ToolTip/",
        start + L"eStatusMethodAction/Name/",     start + L"eStatusMethodUpDownload/Name/",
        start + L"eStatusMethodUpDownload/ToolTip/", start + L"eStatusUserControlFunctionRunning/Name/",
    };
    EXPECT_EQ(expected, paths);
}

TEST_F(MethodStateItemTest, OneStateIsRetextedOnlyWithBothTexts)
{
    ASSERT_EQ(S_OK, control->InitAdditionalStatusbarItems());
    const std::wstring start = L"localization/ActiveXList/StatusBar/eStatusMethod/";
    // S_OK means the texts were replaced; S_FALSE means one was missing and the state was left
    // alone. The four rows cover both texts, name only, tooltip only and neither.
    const struct {
        const wchar_t* key;
        LONG state;
        HRESULT expected;
    } cases[] = {{L"eStatusMethodIdle", 0, S_OK},
                 {L"eStatusMethodMethod", 20000, S_FALSE},
                 {L"eStatusMethodAction", 20001, S_FALSE},
                 {L"eStatusUserControlFunctionRunning", 20003, S_FALSE}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::wstring(c.key));
        EXPECT_EQ(c.expected, control->TranslateStatusbarItemState(MethodStates::kItem, c.state,
                                                                   CComBSTR((start + c.key + L"/").c_str()), statusBar));
    }
    // A query the service cannot read is its failure.
    EXPECT_EQ(E_INVALIDARG, control->TranslateStatusbarItemState(MethodStates::kItem, 0, CComBSTR(L"[["), statusBar));
    // Without a translation service nothing changes.
    control->UseDtm(nullptr);
    // The S_OK row above has already logged a SetItemStateText, so the log has to be emptied
    // before checking that nothing is written.
    statusBar->Recorder().ClearCalls();
    EXPECT_EQ(S_OK, control->TranslateStatusbarItemState(MethodStates::kItem, 0,
                                                          CComBSTR((start + L"eStatusMethodIdle/").c_str()), statusBar));
    EXPECT_EQ(S_OK, control->TranslateAdditionalStatusbarItems());
    EXPECT_TRUE(statusBar->Recorder().Calls().empty());
}

TEST_F(MethodStateItemTest, TheLanguageMessageRetextsTheStatesAfterTheChain)
{
    ASSERT_EQ(S_OK, control->InitAdditionalStatusbarItems());
    // Only state 20000 has both texts in this document, so the re-texting that ends the log is
    // that state's.
    UseGerman(simulator, R"(<localization><ActiveXList><StatusBar><eStatusMethod>
      <eStatusMethodMethod><Name>Methode</Name><ToolTip>Methode wird ausgefuehrt</ToolTip></eStatusMethodMethod>
      </eStatusMethod></StatusBar></ActiveXList></localization>)");
    statusBar->Recorder().ClearCalls();
    control->ActiveXMessage(VQFDT_MSG_LANGUAGE, CComVariant(static_cast<int>(kGerman)));
    const std::vector<std::wstring> names = statusBar->Recorder().MethodNames();
    ASSERT_FALSE(names.empty());
    // The toolkit's chain hands the bar the service first; the states are re-texted after it.
    EXPECT_EQ(L"SetTranslationService", names.front());
    EXPECT_EQ(L"SetItemStateText", names.back());
    ASSERT_TRUE(State(20000));
    EXPECT_EQ(L"Methode", State(20000)->text);
    EXPECT_EQ(L"Methode wird ausgefuehrt", State(20000)->tooltip);
}

// Create is never called, so the control has a DTM but no status bar. The empty query log shows
// that a missing bar also keeps the translation service from being asked, and the empty list of
// control calls shows that the idle value isn't set either.
TEST(MethodStateItemWithoutStatusBar, NothingIsAddedAndNothingFails)
{
    CComPtr<TranslationControl> control = TranslationControl::Make();
    CComPtr<DtmSimulator> simulator = MakeComObject<DtmSimulator>();
    ASSERT_EQ(S_OK, simulator->LoadDeviceFile(SourcePath("examples/pressure-transmitter/device.xml")));
    control->UseDtm(static_cast<IvqFdtDataSet*>(simulator.p));
    EXPECT_EQ(S_OK, control->InitAdditionalStatusbarItems());
    EXPECT_EQ(S_OK, control->TranslateAdditionalStatusbarItems());
    EXPECT_TRUE(control->calls.empty());
    EXPECT_TRUE(simulator->CallsTo("IvqFdtTranslationService::GetText").empty());
}

}  // namespace
