// The group display pipeline and the HTML view against the DTM simulator and the browser stand-in.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "FDT_Toolkit/interfaces/DtmMessageIds.h"
#include "FDT_Toolkit/values/XMLNodeValues.h"
#include "control/LumivexCtrl.h"
#include "control/MenuVocabulary.h"
#include "FDT_Toolkit/interfaces/IvqFDTDisplayObject.h"
#include "peers/controls/DisplayObjectControl.h"
#include "peers/controls/ParamGroupDisplayControl.h"
#include "peers/controls/PeerControlClasses.h"
#include "peers/dtm/DtmSimulator.h"
#include "platform/apartment/Apartment.h"
#include "platform/browser/BrowserStandIn.h"
#include "platform/com/ComVariant.h"
#include "resources/LumivexResources.h"

namespace {

constexpr const wchar_t* kModulePath = L"/opt/lumivex/pipeline-test.so";

// The environment variable wins over the compiled-in directory. getenv gives null when the
// variable is unset, and that null must not reach std::string, hence the choice before the
// concatenation. With a root of "/src", "peers/frame/schemas" becomes "/src/peers/frame/schemas".
std::string SourcePath(const std::string& relative)
{
    const char* root = std::getenv("LUMIVEX_SOURCE_DIR");
    return std::string(root ? root : LUMIVEX_TEST_SOURCE_DIR) + "/" + relative;
}

// A control whose page steps are replaced by entries in a log, while DisplayNewGroup and
// StopDisplayGroup stay those of the base class. Tests drive the real sequence and compare the log
// with the steps they expect. An override that merely records answers S_OK, so the sequence
// carries on past it.
class PipelineControl : public CLumivexCtrl {
public:
    static CComPtr<PipelineControl> Make() { return CComPtr<PipelineControl>(new PipelineControl()); }

    HRESULT InitParMapFromNode(IXMLDOMNode*) override { return Record(L"InitParMapFromNode"); }
    // The step is logged in both modes, so the expected order does not depend on the flag. The
    // base class ties the embedded controls only when tieDisplayControls is set; its result is
    // then passed on in place of S_OK.
    HRESULT InitializeGroupControls(IXMLDOMNode* page) override
    {
        Record(L"InitializeGroupControls");
        return tieDisplayControls ? CLumivexCtrl::InitializeGroupControls(page) : S_OK;
    }
    // No action reaches the base class. The log keeps both numbers, as in "ExecuteAction 410 n",
    // and the answer is the one a test chose, so a failing exit action can be played through.
    HRESULT ExecuteAction(ULONG id, ULONG action) override
    {
        Record(L"ExecuteAction " + std::to_wstring(id) + L" " + std::to_wstring(action));
        return actionAnswer;
    }
    // Writes to the log directly because the result is updateAnswer and not the S_OK that Record
    // gives. The suffix " start" appears only when the flag is true, which lets the order test
    // check the flag as well as the call.
    HRESULT UpdateDisplayParameter(IXMLDOMNode*, bool start) override
    {
        calls.push_back(L"UpdateDisplayParameter" + std::wstring(start ? L" start" : L""));
        return updateAnswer;
    }
    HRESULT DisplayDocumentValues(IXMLDOMNode*, ULONG id, bool) override
    {
        return Record(L"DisplayDocumentValues " + std::to_wstring(id));
    }
    HRESULT RemarkCachedEdits() override { return Record(L"RemarkCachedEdits"); }
    HRESULT CallDeviceTextsOnBrowserControls() override { return Record(L"CallDeviceTexts"); }
    HRESULT StopDynamicUpdate() override { return Record(L"StopDynamicUpdate"); }
    // Only the type goes into the log. The page order test filters these entries out by their
    // prefix, and the online test looks for the one with the offline type, so the wording is
    // shared with both.
    HRESULT RemoveOutdatedCachedChanges(LONG type, ULONG) override
    {
        return Record(L"RemoveOutdated " + std::to_wstring(type));
    }

    void SetApplication(LONG id) { m_lApplicationId = id; }
    // CountOnlineSwitch is given a difference, so the wanted count is turned into the distance
    // from the present one: asking for 0 while 1 is counted passes -1.
    void SetOnlineSwitches(LONG count) { CountOnlineSwitch(count - OnlineSwitches()); }
    void Attach(IWebBrowser2* browser) { UseWebBrowser(browser); }
    HRESULT LoadText(BSTR text, IXMLDOMDocument2** document) { return LoadDocumentText(text, document); }
    void SetRoot(IXMLDOMNode* root) { SetTreeRootNode(root); }

    // Shared by all overrides and read by the tests. It grows until someone clears it, so a test
    // clears it just before the step it wants to look at.
    std::vector<std::wstring> calls;
    HRESULT updateAnswer = S_OK;
    // Returned by each ExecuteAction until changed; a new control starts again with S_OK.
    HRESULT actionAnswer = S_OK;
    // The page's embedded controls are tied to the DTM as in the running control.
    bool tieDisplayControls = false;

private:
    // Returning S_OK here lets an override log and report success in one statement.
    HRESULT Record(std::wstring call)
    {
        calls.push_back(std::move(call));
        return S_OK;
    }
};

// Holds one browser per test and a control with its simulator that NewControl may replace several
// times within a test. Successive controls therefore show their pages in the same browser.
class PipelineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must come before the browser is created, since the address it opens names this module.
        RegisterBrowserModule(kModulePath, LumivexResourceModule());
        CComPtr<IUnknown> made;
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // browser without checking it.
        ASSERT_EQ(S_OK, CreateWebBrowser((std::wstring(L"res://") + kModulePath + L"/209").c_str(), &made));
        browser = CComQIPtr<IWebBrowser2>(made);
        // One round of pending work may leave more behind, so the queue is pumped until a round
        // reports nothing.
        while (Apartment::Current()->PumpPending() > 0) {
        }
        NewControl(13);
    }
    // The control goes first because ActiveX_Initialize gave it the simulator's interface. The
    // browser is released only with the fixture itself, after the module has been revoked.
    void TearDown() override
    {
        control.Release();
        simulator.Release();
        RevokeBrowserModule(kModulePath);
    }

    // Builds a control that is ready for DisplayNewGroup: schemas, device, menu document, tree
    // root and browser, in that order. It returns void because the ASSERT macros need that. Flags
    // and answers set on an earlier control are lost, so tests set them after this call.
    void NewControl(LONG application, const std::string& device = "examples/pressure-transmitter/device.xml")
    {
        control = PipelineControl::Make();
        ASSERT_EQ(S_OK, control->InitializeSchemaCache(CComBSTR(SourcePath("peers/frame/schemas").c_str())));
        // Detach gives up the new object's reference without releasing it and Attach takes it over
        // without adding one, so the count stays balanced. The previous simulator is let go by the
        // same Attach.
        simulator.Attach(MakeComObject<DtmSimulator>().Detach());
        ASSERT_EQ(S_OK, simulator->LoadDeviceFile(SourcePath(device))) << simulator->LoadError();
        VARIANT_BOOL ok = VARIANT_FALSE;
        control->ActiveX_Initialize(static_cast<IvqFdtDataSet*>(simulator.p), &ok);
        // Set after initialization and before the menu document is handed over, so the document is
        // taken in under the wanted application.
        control->SetApplication(application);
        ASSERT_EQ(S_OK, control->SetDisplay(CComBSTR(simulator->Device().menuDocument.c_str())));
        CComPtr<IXMLDOMNode> root;
        control->MenuDocument()->selectSingleNode(CComBSTR(L"/MENU"), &root);
        // The tree root is a node of the held document here. One test later replaces it by a node
        // of a second document, which is why the two are set separately.
        control->SetRoot(root);
        control->Attach(browser);
        // Drops whatever the preparation logged, so a test sees just its own calls.
        control->calls.clear();
    }

    // Fetches the document anew on each call, so it follows page changes. It reads through the
    // fixture's browser and not the control's, which keeps it usable after the control has been
    // detached from its browser.
    std::wstring Body()
    {
        CComPtr<IDispatch> dispatch;
        browser->get_Document(&dispatch);
        CComQIPtr<IHTMLDocument2> document(dispatch);
        CComPtr<IHTMLElement> body;
        document->get_body(&body);
        CComBSTR html;
        body->get_innerHTML(&html);
        return html.Str();
    }

    // The groups a tree selection can show: the root menu and what the tree walks below it.
    std::vector<ULONG> MenuIds()
    {
        std::vector<ULONG> ids;
        CComPtr<IXMLDOMNode> root;
        control->MenuDocument()->selectSingleNode(CComBSTR(L"/MENU"), &root);
        CollectGroups(root, &ids);
        return ids;
    }
    // Walks depth first and adds a node before its children, so front() is the root menu when that
    // has an ID. Below a node the three patterns run one after another: menus come before edit
    // displays and those before groups, whatever their order in the document.
    static void CollectGroups(IXMLDOMNode* node, std::vector<ULONG>* ids)
    {
        // Reached when the document has no /MENU node; the list then stays empty.
        if (!node)
            return;
        ULONG id = 0;
        // A node without a readable ID is left out of the list, but its children are still
        // visited.
        if (SUCCEEDED(GetXMLNodeULong(&id, node, CComBSTR(L"@ID"))))
            ids->push_back(id);
        for (const wchar_t* pattern : {L"ITEM/MENU", L"ITEM/EDIT_DISPLAY", L"ITEM/GUI_ELEMENT[@guitype='Group']"}) {
            CComPtr<IXMLDOMNodeList> children;
            node->selectNodes(CComBSTR(pattern), &children);
            CComPtr<IXMLDOMNode> child;
            while (children && children->nextNode(&child) == S_OK && child) {
                CollectGroups(child, ids);
                // The pointer has to be empty before its address is passed to nextNode again, or
                // the reference it holds would be overwritten and leak.
                child = nullptr;
            }
        }
    }

    CComPtr<IWebBrowser2> browser;
    CComPtr<PipelineControl> control;
    CComPtr<DtmSimulator> simulator;
};

TEST_F(PipelineTest, EveryMenuOfEverySampleDeviceBecomesAPage)
{
    const char* devices[] = {"examples/pressure-transmitter/device.xml", "examples/flow-meter/device.xml",
                             "examples/valve-positioner/device.xml"};
    for (const char* device : devices) {
        // Each device is loaded afresh for each application, and each of its groups is shown and
        // left again before the next one.
        for (LONG application : {1, 12, 13}) {
            SCOPED_TRACE(testing::Message() << device << " application " << application);
            NewControl(application, device);
            const std::vector<ULONG> ids = MenuIds();
            ASSERT_FALSE(ids.empty());
            for (ULONG id : ids) {
                SCOPED_TRACE(id);
                // Raised by hand as if a selection were under way; DisplayNewGroup has to lower it
                // on success.
                control->SetShowingPage(true);
                ASSERT_EQ(S_OK, control->DisplayNewGroup(id));
                EXPECT_FALSE(control->IsShowingPage());
                EXPECT_NE(-1, control->ShownGroupId());
                EXPECT_FALSE(CComBSTR(control->ShownNodePath()).IsEmpty());
                const std::wstring body = Body();
                EXPECT_FALSE(body.empty());
                // The page contract: page events go to window.external, no script of its own runs; a
                // page with variables shows its first value element under its display id.
                EXPECT_EQ(std::wstring::npos, body.find(L"<script"));
                const std::wstring pageText(CComBSTR(control->PageText()).View());
                bool nestedMenus = false;  // or other containers whose variables are no value fields
                // The search starts at index 1, so the element that opens the page text does not
                // count as a container. A text starting with "<MENU" is nested only if another
                // "<MENU" or one of the other names follows later.
                for (const wchar_t* container : {L"<MENU", L"<GRAPH", L"<CHART", L"<GRID", L"<GUI_ELEMENT"})
                    nestedMenus = nestedMenus || pageText.find(container, 1) != std::wstring::npos;
                // The value element is demanded only where the text leaves no doubt: it names
                // display id 500000, holds no inner container and does not contain "hidden"
                // anywhere. Other pages pass without this check.
                if (pageText.find(L"displayId=\"500000\"") != std::wstring::npos && !nestedMenus &&
                    pageText.find(L"hidden") == std::wstring::npos) {
                    EXPECT_NE(std::wstring::npos, body.find(L"id=\"500000\""));
                }
                EXPECT_EQ(S_OK, control->StopDisplayGroup(id));
            }
        }
    }
}

TEST_F(PipelineTest, PageStepsRunInOrder)
{
    const ULONG id = MenuIds().front();
    ASSERT_EQ(S_OK, control->DisplayNewGroup(id));
    const std::vector<std::wstring> expected = {L"InitParMapFromNode", L"InitializeGroupControls",
                                                L"UpdateDisplayParameter start", L"DisplayDocumentValues " + std::to_wstring(id),
                                                L"RemarkCachedEdits", L"CallDeviceTexts"};
    std::vector<std::wstring> pageSteps;
    for (const std::wstring& call : control->calls) {
        // rfind with position 0 matches only at the beginning, so this is a prefix test. Removing
        // outdated changes is not part of the order compared here.
        if (call.rfind(L"RemoveOutdated", 0) != 0)
            pageSteps.push_back(call);
    }
    EXPECT_EQ(expected, pageSteps);
    control->calls.clear();
    EXPECT_EQ(S_OK, control->StopDisplayGroup(id));
    // The page's exit adds a single entry: no exit action is run for this group.
    EXPECT_EQ(std::vector<std::wstring>{L"StopDynamicUpdate"}, control->calls);
}

TEST_F(PipelineTest, EarlyReturnsLetTheNextSelectionThrough)
{
    control->SetShowingPage(true);
    // An id the tree does not have is answered with S_FALSE, not an error, and the showing flag
    // must still be lowered or the next selection would be held back.
    EXPECT_EQ(S_FALSE, control->DisplayNewGroup(987654));
    EXPECT_FALSE(control->IsShowingPage());

    // This control has no menu document, tree or browser, so the call ends earlier than for an
    // unknown id and with a real error code. The flag is lowered all the same.
    CComPtr<PipelineControl> empty = PipelineControl::Make();
    empty->SetShowingPage(true);
    EXPECT_EQ(E_NOINTERFACE, empty->DisplayNewGroup(0));
    EXPECT_FALSE(empty->IsShowingPage());

    // A failing value update is a hold of its own: the flag stays until the busy state ends.
    control->updateAnswer = E_FAIL;
    control->SetShowingPage(true);
    EXPECT_EQ(E_FAIL, control->DisplayNewGroup(MenuIds().front()));
    EXPECT_TRUE(control->IsShowingPage());
}

TEST_F(PipelineTest, PageThatCannotBeShownLeavesTheOldBody)
{
    const std::vector<ULONG> ids = MenuIds();
    // A first page is shown properly, so that there is a body to keep and a shown group to forget.
    ASSERT_EQ(S_OK, control->DisplayNewGroup(ids.front()));
    const std::wstring shown = Body();
    control->calls.clear();
    control->Attach(nullptr);  // no browser: the transform has nowhere to go
    control->SetShowingPage(true);
    EXPECT_EQ(S_FALSE, control->DisplayNewGroup(ids.back()));
    // The failed attempt also clears the record of the earlier page: the group id falls back to -1
    // and the path is empty, although the old body is still in the browser.
    EXPECT_EQ(-1, control->ShownGroupId());
    EXPECT_TRUE(CComBSTR(control->ShownNodePath()).IsEmpty());
    EXPECT_FALSE(control->IsShowingPage());
    // None of the logged steps may run for a page that never reached the browser, not even the
    // parameter map.
    EXPECT_TRUE(control->calls.empty());
    EXPECT_EQ(shown, Body());
}

TEST_F(PipelineTest, LeavingAPageRunsItsChartMembersExitActionsAndStopsTheControls)
{
    // The classes have to be registered before the page is shown, so that its display elements can
    // be backed by the peer controls this test asks for.
    RegisterPeerControlClasses();
    NewControl(13, "examples/flow-meter/device.xml");
    ASSERT_EQ(S_OK, control->DisplayNewGroup(21));
    CComPtr<IDispatch> dispatch;
    browser->get_Document(&dispatch);
    CComQIPtr<IHTMLDocument3> document(dispatch);
    CComPtr<IHTMLElement> chart;
    document->getElementById(CComBSTR(L"400"), &chart);
    ASSERT_TRUE(chart);
    CComQIPtr<IvqFDTDisplayObject> display(chart);
    ASSERT_TRUE(display);
    // Held across the page's exit, so its state can still be read afterwards.
    CComPtr<DisplayObjectControl> peer = DisplayObjectControl::FromUnknown(display);
    ASSERT_TRUE(peer);
    EXPECT_FALSE(peer->Stopped());

    control->calls.clear();
    ASSERT_EQ(S_OK, control->StopDisplayGroup(21));
    // The exit action of chart member 410 comes before the cyclic update is stopped; the
    // comparison fixes the order as well as the content.
    const std::vector<std::wstring> expected = {L"ExecuteAction 410 " + std::to_wstring(LUMIVEX_ACTION_EXIT),
                                                L"StopDynamicUpdate"};
    EXPECT_EQ(expected, control->calls);
    EXPECT_TRUE(peer->Stopped());
    RevokePeerControlClasses();
}

// The tree's root may be a node of another document than the held one: leaving the page looks its
// objects' owners up in that document as "//GRAPH[@ID=n]" and "//CHART[@ID=n]" find them there (graphs
// first, the first in document order, an id written otherwise read as the query reads it).
TEST_F(PipelineTest, LeavingAPageFindsTheOwnersTheQueryFindsInTheTreesDocument)
{
    RegisterPeerControlClasses();
    // The text in "before" is inserted ahead of chart 400 in the second document, and exitMember
    // is the member whose exit action must then run.
    const struct {
        const char* what;
        const wchar_t* before;
        ULONG exitMember;
    } cases[] = {
        {"nothing before the chart", L"", 410},
        {"a repeated chart id and one that is no number",
         L"<CHART ID=\"x400\" name=\"t\"><MEMBER><SOURCE ID=\"701\" EXIT_ACTIONS=\"true\"/></MEMBER></CHART>"
         L"<CHART ID=\"400\" name=\"r\"><MEMBER><SOURCE ID=\"702\" EXIT_ACTIONS=\"true\"/></MEMBER></CHART>",
         702},
        {"a graph of the id written with spaces and zeros",
         L"<GRAPH ID=\" 0400.0 \" name=\"g\"><MEMBER><WAVEFORM ID=\"703\" EXIT_ACTIONS=\"true\"/></MEMBER></GRAPH>",
         703},
        {"a graph of another id", L"<GRAPH ID=\"4000\" name=\"g\"><MEMBER><WAVEFORM ID=\"704\" EXIT_ACTIONS=\"true\"/>"
                                   L"</MEMBER></GRAPH>",
         410},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NewControl(13, "examples/flow-meter/device.xml");
        CComPtr<IXMLDOMNode> member;
        control->MenuDocument()->selectSingleNode(CComBSTR(L"//CHART[@ID=400]/MEMBER/SOURCE[@ID=410]"), &member);
        ASSERT_TRUE(member);
        // Set before the document is serialized below, so that the copy carries the attribute too
        // and the cases that fall back to the chart find member 410.
        CComQIPtr<IXMLDOMElement>(member)->setAttribute(CComBSTR(L"EXIT_ACTIONS"), CComVariant(L"true"));
        ASSERT_EQ(S_OK, control->DisplayNewGroup(21));

        CComBSTR held;
        ASSERT_EQ(S_OK, control->MenuDocument()->get_xml(&held));
        std::wstring text(held.m_str, held.Length());
        // The text search relies on ID being written as the chart's first attribute; the assertion
        // below catches a text where it is not.
        const size_t chart = text.find(L"<CHART ID=\"400\"");
        ASSERT_NE(chart, std::wstring::npos);
        text.insert(chart, c.before);
        CComPtr<IXMLDOMDocument2> other;
        ASSERT_EQ(S_OK, control->LoadText(CComBSTR(text.c_str()), &other));
        CComPtr<IXMLDOMNode> root;
        ASSERT_EQ(S_OK, other->selectSingleNode(CComBSTR(MenuVocabulary::kTopMenu), &root));
        // From here on the tree belongs to the second document while the control still holds the
        // first. The page itself was shown from the first.
        control->SetRoot(root);

        // What the queries find is what the index must find.
        CComPtr<IXMLDOMNode> owner;
        // selectSingleNode answers S_FALSE when nothing matches, so the chart is asked for only if
        // no graph has the id. A path starting with "//" searches the whole document, not just
        // below this root.
        if (root->selectSingleNode(CComBSTR(L"//GRAPH[@ID=400]"), &owner) != S_OK)
            root->selectSingleNode(CComBSTR(L"//CHART[@ID=400]"), &owner);
        ASSERT_TRUE(owner);
        CComPtr<IXMLDOMNode> queriedMember;
        owner->selectSingleNode(CComBSTR(L"MEMBER/*[@EXIT_ACTIONS='true']/@ID"), &queriedMember);
        ASSERT_TRUE(queriedMember);
        CComBSTR queriedId;
        queriedMember->get_text(&queriedId);
        // Checks the table against the real queries first, so a wrong expectation shows up here
        // and not as a failure of the control.
        EXPECT_EQ(std::to_wstring(c.exitMember), std::wstring(queriedId.m_str, queriedId.Length()));

        control->calls.clear();
        ASSERT_EQ(S_OK, control->StopDisplayGroup(21));
        EXPECT_EQ((std::vector<std::wstring>{L"ExecuteAction " + std::to_wstring(c.exitMember) + L" " +
                                                 std::to_wstring(LUMIVEX_ACTION_EXIT),
                                             L"StopDynamicUpdate"}),
                  control->calls);
    }
    RevokePeerControlClasses();
}

TEST_F(PipelineTest, LeavingAPageStopsItsControlsWhateverTheExitActionsAnswer)
{
    RegisterPeerControlClasses();
    // A failing exit action must come back as the result, yet the display control has to be
    // stopped in each case. The count tells whether the action was tried at all.
    const struct {
        const wchar_t* exitActions;
        HRESULT answer;
        HRESULT result;
        size_t exitCalls;
    } cases[] = {
        {L"true", E_ACCESSDENIED, E_ACCESSDENIED, 1},
        // Only the value true names an action list.
        {L"false", S_OK, S_OK, 0},
        {L"", S_OK, S_OK, 0},
    };
    for (const auto& c : cases) {
        // Gives each case a fresh menu document, so the attribute set for one case does not reach
        // the next.
        NewControl(13, "examples/flow-meter/device.xml");
        CComPtr<IXMLDOMNode> member;
        control->MenuDocument()->selectSingleNode(CComBSTR(L"//CHART[@ID=400]/MEMBER/SOURCE[@ID=410]"), &member);
        ASSERT_TRUE(member);
        CComQIPtr<IXMLDOMElement>(member)->setAttribute(CComBSTR(L"EXIT_ACTIONS"), CComVariant(c.exitActions));
        ASSERT_EQ(S_OK, control->DisplayNewGroup(21));
        CComPtr<IDispatch> dispatch;
        browser->get_Document(&dispatch);
        CComQIPtr<IHTMLDocument3> document(dispatch);
        CComPtr<IHTMLElement> chart;
        document->getElementById(CComBSTR(L"400"), &chart);
        ASSERT_TRUE(chart);
        CComPtr<DisplayObjectControl> peer = DisplayObjectControl::FromUnknown(CComQIPtr<IvqFDTDisplayObject>(chart));
        ASSERT_TRUE(peer);

        control->calls.clear();
        control->actionAnswer = c.answer;
        CComPtr<IXMLDOMNode> group;
        // StopDisplayGroupObject works on one element and its group node, so the node is looked up
        // here instead of by StopDisplayGroup.
        control->FindNodeByID(control->TreeRootNode(), 21, &group);
        EXPECT_EQ(c.result, control->StopDisplayGroupObject(chart, group));
        // The whole log is counted, so this also shows that stopping a single object does not stop
        // the cyclic update.
        EXPECT_EQ(c.exitCalls, control->calls.size());
        EXPECT_TRUE(peer->Stopped());
    }
    RevokePeerControlClasses();
}

TEST_F(PipelineTest, ShownPagesTieTheirDisplayControlsToTheDtm)
{
    RegisterPeerControlClasses();
    NewControl(13, "examples/flow-meter/device.xml");
    // Must follow NewControl, which makes a control with this flag off.
    control->tieDisplayControls = true;
    CComPtr<IDispatch> dispatch;
    // Looks the element up in the present document each time and gives null when it is missing.
    // The shared dispatch pointer is emptied first because its address is passed out again.
    const auto element = [&](const wchar_t* id) {
        dispatch.Release();
        browser->get_Document(&dispatch);
        CComQIPtr<IHTMLDocument3> document(dispatch);
        CComPtr<IHTMLElement> found;
        document->getElementById(CComBSTR(id), &found);
        return found;
    };
    // Tells three states apart in the failure text: the name a control is bound to, a control
    // without a name, and an element that is no display object or does not exist.
    const auto bound = [&](const wchar_t* id) {
        CComPtr<DisplayObjectControl> peer =
            DisplayObjectControl::FromUnknown(CComQIPtr<IvqFDTDisplayObject>(element(id)));
        return peer ? std::wstring(peer->BoundName().vt == VT_BSTR ? peer->BoundName().bstrVal : L"(not bound)")
                    : std::wstring(L"(no display object)");
    };
    // A list holding 0 stands for "no such control", so it cannot be mistaken for the empty list
    // of a bar chart without parameters, as expected of 405.
    const auto barParameters = [&](const wchar_t* id) {
        CComPtr<ParamGroupDisplayControl> peer =
            ParamGroupDisplayControl::FromUnknown(CComQIPtr<IvqFDTParamGroupDisplay>(element(id)));
        return peer ? peer->ParameterOrder() : std::vector<ULONG>{0};
    };

    ASSERT_EQ(S_OK, control->DisplayNewGroup(21));
    // Strip, scope, sweep and gauge charts are bound to their lists; a chart without sources has nothing to
    // draw and leaves the page.
    EXPECT_EQ(bound(L"400"), L"flow_trend");
    EXPECT_EQ(bound(L"401"), L"flow_gauge");
    // Null here means that the element has been taken out of the page.
    EXPECT_FALSE(element(L"403"));
    EXPECT_FALSE(element(L"404"));
    for (const wchar_t* list : {L"flow_trend", L"volume_source", L"mass_source", L"flow_gauge", L"gauge_source"})
        EXPECT_NE(simulator->DisplayList(list), nullptr) << std::string(list, list + wcslen(list));
    // Bar charts are bars with the parameters of their first source.
    EXPECT_EQ(barParameters(L"402"), std::vector<ULONG>{1103});
    EXPECT_EQ(barParameters(L"405"), std::vector<ULONG>{});
    // The language goes to every control of the page; the answer is the last one's.
    DisplayObjectControl::FromUnknown(CComQIPtr<IvqFDTDisplayObject>(element(L"400")))
        ->Recorder()
        .FailCall(L"OnLanguageChanged", E_ACCESSDENIED);
    // Chart 400 fails, but a control asked after it succeeds, so the overall answer is S_OK. Once
    // 405 fails as well, the answer turns into its error, which shows that 405 is asked last.
    EXPECT_EQ(control->TranslateBrowserControls(), S_OK);
    ParamGroupDisplayControl::FromUnknown(CComQIPtr<IvqFDTParamGroupDisplay>(element(L"405")))
        ->Recorder()
        .FailCall(L"OnLanguageChanged", E_ACCESSDENIED);
    EXPECT_EQ(control->TranslateBrowserControls(), E_ACCESSDENIED);

    ASSERT_EQ(S_OK, control->StopDisplayGroup(21));
    ASSERT_EQ(S_OK, control->DisplayNewGroup(25));
    EXPECT_EQ(bound(L"500"), L"profile_graph");
    EXPECT_EQ(bound(L"600"), L"calibration_grid");
    for (const wchar_t* list : {L"profile_yt", L"YT_Y_profile_yt", L"XY_X_reference_xy", L"0_Flow", L"1_Correction"})
        EXPECT_NE(simulator->DisplayList(list), nullptr) << std::string(list, list + wcslen(list));
    // Leaving the page lets the controls go of the control they report to.
    ASSERT_EQ(S_OK, control->StopDisplayGroup(25));
    RevokePeerControlClasses();
}

TEST_F(PipelineTest, PageWithoutObjectsOnlyStopsTheCyclicUpdate)
{
    const ULONG id = MenuIds().back();
    ASSERT_EQ(S_OK, control->DisplayNewGroup(id));
    control->calls.clear();
    EXPECT_EQ(S_OK, control->StopDisplayGroup(id));
    EXPECT_EQ(std::vector<std::wstring>{L"StopDynamicUpdate"}, control->calls);
    // A group that neither the tree nor the previous text knows is an error, and nothing is stopped.
    control->calls.clear();
    // The id is rejected before any step is logged, so the cyclic update of a page still shown is
    // left running.
    EXPECT_TRUE(FAILED(control->StopDisplayGroup(987654)));
    EXPECT_TRUE(control->calls.empty());
}

TEST_F(PipelineTest, GoingOnlineWithUnappliedChangesAsksTheUser)
{
    CComPtr<IXMLDOMNode> online;
    // Takes the first menu with an ID one level below branch 100000; showing it is what moves the
    // dialog to online mode.
    control->MenuDocument()->selectSingleNode(CComBSTR(L"/MENU/ITEM/MENU[@ID = 100000]/ITEM/MENU[@ID]"), &online);
    ASSERT_TRUE(online);
    ULONG id = 0;
    ASSERT_EQ(S_OK, GetXMLNodeULong(&id, online, CComBSTR(L"@ID")));
    struct Case {
        LONG answer;
        bool discarded;
    };
    // Answer 7 drops the unapplied changes and clears the dirty state; answer 6 keeps both. The
    // switch to online mode takes place either way.
    for (const Case c : {Case{7, true}, Case{6, false}}) {
        SCOPED_TRACE(c.answer);
        NewControl(13);
        control->SetDialogType(VQFDT_DLG_OFFLINE);
        control->SetOnlineSwitches(0);
        control->SetDirty(TRUE);
        // Queued before the page is shown, since the question is asked and answered inside
        // DisplayNewGroup.
        simulator->QueueMessageBoxAnswer(c.answer);
        simulator->ClearCalls();
        ASSERT_EQ(S_OK, control->DisplayNewGroup(id));
        const auto asked = simulator->CallsTo("IvqFdtActiveXRegistration::MessageBox");
        ASSERT_EQ(1u, asked.size());
        // Position 0 means that the message begins with this sentence; the rest of its wording is
        // left open.
        EXPECT_EQ(0u, asked[0].ArgumentText(0).find(L"The dialog switches to Online Mode"));
        EXPECT_EQ(L"Apply Changes?", asked[0].ArgumentText(1));
        const bool discarded = std::find(control->calls.begin(), control->calls.end(),
                                         L"RemoveOutdated " + std::to_wstring(VQFDT_DLG_OFFLINE)) != control->calls.end();
        EXPECT_EQ(c.discarded, discarded);
        EXPECT_EQ(!c.discarded, control->IsDirty());
        EXPECT_EQ(VQFDT_DLG_ONLINE, control->GetDialogType());
        EXPECT_EQ(1, control->OnlineSwitches());
        // 0x10005 carries no data.
        int entered = 0;
        // Other messages may be sent as well, so only those with the enter code are counted, and
        // exactly one is allowed.
        for (const DtmCall& call : simulator->CallsTo("IvqFdtDtmMessage::Message")) {
            if (call.ArgumentText(0) == std::to_wstring(LUMIVEX_DTMMSG_ENTER_ONLINE)) {
                ++entered;
                EXPECT_EQ(VT_EMPTY, call.ArgumentType(1));
            }
        }
        EXPECT_EQ(1, entered);
    }
    // Clean, with the switch already told: no question, no second message.
    NewControl(13);
    control->SetDialogType(VQFDT_DLG_OFFLINE);
    control->SetOnlineSwitches(1);
    simulator->ClearCalls();
    ASSERT_EQ(S_OK, control->DisplayNewGroup(id));
    EXPECT_TRUE(simulator->CallsTo("IvqFdtActiveXRegistration::MessageBox").empty());
    // With a switch already counted, the dialog type also stays as it was set, even though the
    // page is from the online branch.
    EXPECT_EQ(VQFDT_DLG_OFFLINE, control->GetDialogType());
}

// The offline table (application 10 uses it for every page).
TEST_F(PipelineTest, OfflineTableLosesItsHeadingsOnlyWithoutAnyValue)
{
    NewControl(10, "examples/valve-positioner/device.xml");
    std::wstring withValues;
    std::wstring withoutValues;
    // Picks two sample pages by what they show: the first with both value elements in the body,
    // and the first whose text has no display id. Groups that cannot be shown are passed over.
    for (ULONG id : MenuIds()) {
        if (control->DisplayNewGroup(id) != S_OK)
            continue;
        const std::wstring page(CComBSTR(control->PageText()).View());
        const bool valued = Body().find(L"id=\"500000\"") != std::wstring::npos &&
                            Body().find(L"id=\"500001\"") != std::wstring::npos;
        if (valued && withValues.empty())
            withValues = page;
        if (page.find(L"displayId=") == std::wstring::npos && withoutValues.empty())
            withoutValues = page;
    }
    ASSERT_FALSE(withValues.empty());
    // Renders a page text directly, without looking up a group, so the altered text below can go
    // the same way.
    ASSERT_EQ(S_OK, control->DisplayNodeDocument(CComBSTR(withValues.c_str())));
    EXPECT_NE(std::wstring::npos, Body().find(L"<th"));

    // The first variable is not shown, a later one is: the headings stay.
    std::wstring firstMissing = withValues;
    const std::wstring first = L"displayId=\"500000\"";
    // The replacement does not contain the searched text, so each round removes one match and the
    // loop ends.
    for (size_t at = firstMissing.find(first); at != std::wstring::npos; at = firstMissing.find(first))
        firstMissing.replace(at, first.size(), L"displayId=\"509999\"");
    ASSERT_EQ(S_OK, control->DisplayNodeDocument(CComBSTR(firstMissing.c_str())));
    EXPECT_EQ(std::wstring::npos, Body().find(L"id=\"500000\""));
    EXPECT_NE(std::wstring::npos, Body().find(L"<th"));

    // The sample need not contain a page without values; the check is made only if one was found.
    if (!withoutValues.empty()) {
        ASSERT_EQ(S_OK, control->DisplayNodeDocument(CComBSTR(withoutValues.c_str())));
        EXPECT_EQ(std::wstring::npos, Body().find(L"<th"));
    }
}

TEST_F(PipelineTest, MainOperationSwitchesModeWithTheOfflineBranch)
{
    // Online with one switch told to the DTM; an offline page makes the dialog offline and says so.
    control->SetDialogType(VQFDT_DLG_ONLINE);
    control->SetOnlineSwitches(1);
    CComPtr<IXMLDOMNode> offline;
    // Prefers a menu at any depth below branch 200000, then the branch itself, and skips the test
    // when neither exists.
    control->MenuDocument()->selectSingleNode(CComBSTR(L"/MENU/ITEM/MENU[@ID = 200000]//MENU[@ID]"), &offline);
    if (!offline)
        control->MenuDocument()->selectSingleNode(CComBSTR(L"/MENU/ITEM/MENU[@ID = 200000]"), &offline);
    if (!offline)
        GTEST_SKIP() << "the sample has no offline branch";
    ULONG id = 0;
    ASSERT_EQ(S_OK, GetXMLNodeULong(&id, offline, CComBSTR(L"@ID")));
    simulator->ClearCalls();
    ASSERT_EQ(S_OK, control->DisplayNewGroup(id));
    EXPECT_EQ(VQFDT_DLG_OFFLINE, control->GetDialogType());
    // 0x10006 carries no data.
    int left = 0;
    // Filters by the leave code, so other messages do not disturb the count; the single switch
    // must be taken back exactly once.
    for (const DtmCall& call : simulator->CallsTo("IvqFdtDtmMessage::Message")) {
        if (call.ArgumentText(0) == std::to_wstring(LUMIVEX_DTMMSG_LEAVE_ONLINE)) {
            ++left;
            EXPECT_EQ(VT_EMPTY, call.ArgumentType(1));
        }
    }
    EXPECT_EQ(1, left);
}

}  // namespace
