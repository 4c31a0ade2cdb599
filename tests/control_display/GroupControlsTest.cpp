// The walk over a shown page's embedded display controls, against the stand-in browser, the maker's
// stand-in controls and the simulator's store.
#include "FDT_Toolkit/interfaces/DtmMessageIds.h"
#include "PageControlsFixture.h"

namespace {

// A graph with two waveforms, a chart with one source, a grid with one vector, and a variable with
// enumerators, as a prepared page holds them.
const wchar_t kPage[] =
    L"<MENU ID=\"25\" name=\"page\">"
    L"<ITEM><GRAPH ID=\"500\" name=\"profile\">"
    L"<MEMBER><WAVEFORM ID=\"510\" name=\"yt\" type=\"HORIZONTAL\"><HORIZONTAL><Y_VALUES>"
    L"<VALUE value=\"4\" value_object=\"123\"><VARIABLE ID=\"123\"/></VALUE></Y_VALUES></HORIZONTAL></WAVEFORM>"
    L"</MEMBER>"
    L"<MEMBER><WAVEFORM ID=\"511\" name=\"line\" type=\"VERTICAL\"/></MEMBER>"
    L"</GRAPH></ITEM>"
    L"<ITEM><CHART ID=\"400\" name=\"trend\" type=\"STRIP\"><MEMBER><SOURCE ID=\"410\" name=\"volume\">"
    L"<MEMBER><VALUE value=\"1\" value_object=\"101\"><VARIABLE ID=\"101\"/></VALUE></MEMBER></SOURCE></MEMBER>"
    L"</CHART></ITEM>"
    L"<ITEM><GRID ID=\"600\" name=\"grid\"><VECTOR label=\"Flow\"><DATA/></VECTOR></GRID></ITEM>"
    L"<ITEM><GRAPH ID=\"3000000000\" name=\"high\"><MEMBER><WAVEFORM ID=\"1\" name=\"h\" type=\"none\"/></MEMBER>"
    L"</GRAPH></ITEM>"
    L"<ITEM><VALUE value=\"1\" value_object=\"27\"><VARIABLE ID=\"27\" type=\"ENUMERATED\">"
    L"<ENUMERATOR value=\"1\" description=\"One\" help=\"The first\"/><ENUMERATOR value=\"2\" description=\"Two\"/>"
    L"<ENUMERATOR value=\"3\" description=\"Three\" help=\"The third\"/></VARIABLE></VALUE></ITEM>"
    L"<ITEM><VALUE value=\"1\" value_object=\"28\"><VARIABLE ID=\"28\" type=\"BITENUMERATED\">"
    L"<BITENUMERATOR value=\"1\" help=\"Bit one\"/><BITENUMERATOR value=\"2\"/></VARIABLE></VALUE></ITEM>"
    L"<ITEM><VALUE value=\"1\" value_object=\"29\"><VARIABLE ID=\"29\" type=\"ENUMERATED\">"
    L"<ENUMERATOR value=\"1\" help=\"no description\"/><ENUMERATOR value=\"2\" description=\"Two\" help=\"lost\"/>"
    L"<BITENUMERATOR value=\"4\" help=\"lost too\"/></VARIABLE></VALUE></ITEM>"
    L"</MENU>";

}  // namespace

// `page` starts out as kPage's MENU. Tests that need other objects pass their own node to
// InitializeGroupControls or replace `page`.
class GroupControlsTest : public PageControlsTest {
public:
    std::wstring PageDocumentText() const override { return kPage; }
};

TEST_F(GroupControlsTest, PageWithoutObjectsOnlyAsksForTheDisplayFlag)
{
    ShowPage(L"<div id='500000'>no controls</div>");
    EXPECT_EQ(control->InitializeGroupControls(page), S_OK);
    Texts methods;
    for (const DtmCall& call : simulator->Calls())
        methods.push_back(std::wstring(call.method.begin(), call.method.end()));
    // The whole call log is compared, so any further DTM call during the walk fails the test, not
    // just a store call.
    EXPECT_EQ(methods, Texts{L"IvqFdtEddServices::GetDisplayFlag"});
}

TEST_F(GroupControlsTest, GraphChartAndGridAreDescribedAndBound)
{
    ShowPage(Object(L"500", CLSID_TEXT_vqGraphControl) + Object(L"400", CLSID_TEXT_vqChartControl) +
             Object(L"600", CLSID_TEXT_vqGridControl) + Object(L"3000000000", CLSID_TEXT_vqGraphControl));
    EXPECT_EQ(control->InitializeGroupControls(page), S_OK);

    // `bound` is the name the control must end up with, and `lists` the store entries behind it. A
    // waveform with axes brings a list for itself and one for its axis, as yt does with
    // HORIZONTAL_Y_yt; the grid's first vector, labelled Flow, is stored as 0_Flow.
    struct Case {
        const wchar_t* id;
        const wchar_t* bound;
        Texts lists;
    } cases[] = {
        {L"500", L"profile", {L"profile", L"yt", L"HORIZONTAL_Y_yt", L"line", L"VERTICAL_X_line"}},
        {L"400", L"trend", {L"trend", L"volume"}},
        {L"600", L"grid", {L"grid", L"0_Flow"}},
        // An item id above 2^31 still finds its graph.
        {L"3000000000", L"high", {L"high", L"h"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.id));
        CComPtr<DisplayObjectControl> display = DisplayObject(c.id);
        ASSERT_TRUE(display);
        const Texts told = Told(display->Recorder());
        // Guards the two index accesses below.
        ASSERT_GE(told.size(), 2u);
        // rfind from position 0 checks only how the text starts, so the arguments of Init are left
        // open. Init has to be the first call and SetItem the second.
        EXPECT_EQ(told[0].rfind(L"Init(", 0), 0u);
        // The id must arrive unsigned: read as a signed 32-bit number, 3000000000 would be
        // -1294967296 and the text would not match.
        EXPECT_EQ(told[1].rfind(std::wstring(L"SetItem(UI4 ") + c.id, 0), 0u);
        EXPECT_EQ(Shown(display->BoundName()), c.bound);
        EXPECT_EQ(display->Language(), static_cast<LONG>(control->GetLanguage()));
        for (const std::wstring& list : c.lists)
            EXPECT_TRUE(Stored(list)) << Narrow(list);
    }
    // Graphs, charts and grids take no parameter-group properties.
    EXPECT_EQ(simulator->CountCalls("IvqFdtEddServices::GetItemInfo"), 0u);
}

TEST_F(GroupControlsTest, GraphWithoutPreparedMembersLeavesThePage)
{
    // Every member's INIT actions are refused: the DTM is told to draw them later.
    control->performAction = [](IXMLDOMNode*, ULONG code) { return code == LUMIVEX_ACTION_INIT ? S_FALSE : S_OK; };
    ShowPage(Object(L"500", CLSID_TEXT_vqGraphControl) + Object(L"7", CLSID_TEXT_vqBarControl, Param(L"ID='21'")));
    // Both controls are fetched before the walk. Afterwards the graph's OBJECT is gone from the
    // page and could no longer be found by its id.
    CComPtr<DisplayObjectControl> graph = DisplayObject(L"500");
    CComPtr<ParamGroupDisplayControl> bar = ParamGroup(L"7");
    ASSERT_TRUE(graph && bar);

    EXPECT_EQ(control->InitializeGroupControls(page), S_OK);
    EXPECT_FALSE(Element(L"500"));
    EXPECT_EQ(graph->BoundName().vt, VT_EMPTY);
    // The control had already been initialized when its members turned out to be refused; only the
    // binding to a name is left out.
    EXPECT_EQ(Only(Told(graph->Recorder()), L"Init(").size(), 1u);
    // The graph's own list is registered all the same, while the refused waveform gets none.
    EXPECT_TRUE(Stored(L"profile"));
    EXPECT_FALSE(Stored(L"yt"));
    EXPECT_EQ(simulator->DeferredMembers(),
              (std::vector<std::pair<std::wstring, std::wstring>>{{L"profile", L"yt"}, {L"profile", L"line"}}));
    // The OBJECT after the removed one is still initialised.
    EXPECT_EQ(Only(Told(bar->Recorder()), L"Init(").size(), 1u);
    // The control receives parameter ids 1000 higher than the PARAM's ID, so 21 arrives as 1021.
    EXPECT_EQ(bar->ParameterOrder(), std::vector<ULONG>{1021});
}

TEST_F(GroupControlsTest, RefusedInitEndsTheWalk)
{
    // Both refusals end the walk but differ in the result: `ok` FALSE still gives S_OK, while a
    // failed HRESULT is passed on to the caller.
    struct Case {
        const char* what;
        bool fail;
        HRESULT result;
    } cases[] = {{"answers FALSE", false, S_OK}, {"fails", true, E_ACCESSDENIED}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Shown again for each case, and the controls are looked up anew, so that the answer
        // arranged for one case is not used in the next.
        ShowPage(Object(L"500", CLSID_TEXT_vqGraphControl) + Object(L"7", CLSID_TEXT_vqBarControl));
        CComPtr<DisplayObjectControl> graph = DisplayObject(L"500");
        CComPtr<ParamGroupDisplayControl> bar = ParamGroup(L"7");
        ASSERT_TRUE(graph && bar);
        if (c.fail)
            graph->Recorder().FailCall(L"Init", E_ACCESSDENIED);
        else
            graph->Recorder().AnswerFalse(L"Init");
        EXPECT_EQ(control->InitializeGroupControls(page), c.result);
        // Nothing follows a refused Init: the graph gets no item and no language, and the bar
        // after it on the page is not even initialized.
        EXPECT_EQ(Only(Told(graph->Recorder()), L"SetItem("), Texts{});
        EXPECT_EQ(Told(bar->Recorder()), Texts{});
        EXPECT_EQ(graph->Language(), 0);
    }
}

TEST_F(GroupControlsTest, ParamChildrenGiveParametersAndRanges)
{
    // With the decimal comma in force, the range texts "2.5" and "1,5" below must both come out as
    // numbers.
    UseCommaLocale();
    ShowPage(Object(L"7", CLSID_TEXT_vqBarControl,
                    Param(L"ID='21' label='Flow'") + Param(L"ID='21' type='RANGE' value='0'") +
                        Param(L"ID='21' type='RANGE' value='100'") + Param(L"ID='22' label='Level'") +
                        Param(L"ID='22' type='RANGE' value='2.5'") + Param(L"ID='22' type='RANGE' value='1,5'") +
                        Param(L"ID='23'") + Param(L"ID='23' type='RANGE' value='5'") + Param(L"ID='24' type='range'") +
                        Param(L"type='RANGE' value='1'") + Param(L"type='RANGE' value='2'")));
    CComPtr<ParamGroupDisplayControl> bar = ParamGroup(L"7");
    ASSERT_TRUE(bar);
    EXPECT_EQ(control->InitializeGroupControls(page), S_OK);

    const Texts told = Told(bar->Recorder());
    // The entry with type='range' in lower case counts as a parameter, not as a range, which is
    // why 1024 is added.
    EXPECT_EQ(Only(told, L"AddParameter("),
              (Texts{L"AddParameter(UI4 1021, Flow, )", L"AddParameter(UI4 1022, Level, )",
                     L"AddParameter(UI4 1023, , )",
                     L"AddParameter(UI4 1024, , )"}));
    // A lone range value before the next parameter sends nothing; the ranges after 24 belong to it.
    EXPECT_EQ(Only(told, L"SetProperty(I4 6,"),
              (Texts{L"SetProperty(I4 6, [UI4 1021, R4 0, R4 100])", L"SetProperty(I4 6, [UI4 1022, R4 2.5, R4 1.5])",
                     L"SetProperty(I4 6, [UI4 1024, R4 1, R4 2])"}));
    // The display flag is the last thing the control is told, after all its parameters and ranges.
    EXPECT_EQ(told.back(), L"SetProperty(I4 8, I2 0)");
    EXPECT_EQ(bar->Language(), static_cast<LONG>(control->GetLanguage()));
}

TEST_F(GroupControlsTest, RangeTextsReadInEveryLocale)
{
    // In German the dot groups thousands, so "2.5" must not turn into 25, yet "1.000,5" must still
    // give 1000.5. Expected values with an R4 prefix were converted; those without, such as "abc",
    // stay texts.
    struct Case {
        LCID locale;
        const wchar_t* text;
        const wchar_t* value;
    } cases[] = {
        {LCID_GERMAN, L"2.5", L"R4 2.5"},   {LCID_GERMAN, L"1,5", L"R4 1.5"},  {LCID_ENGLISH_US, L"2.5", L"R4 2.5"},
        {LCID_ENGLISH_US, L"-10", L"R4 -10"}, {LCID_GERMAN, L"0", L"R4 0"},   {LCID_ENGLISH_US, L"abc", L"abc"},
        {LCID_GERMAN, L" 7.25 ", L"R4 7.25"}, {LCID_GERMAN, L"1.000,5", L"R4 1000.5"},
        // Neither conversion reads the whole text: it goes as it stands, not as the number in front.
        {LCID_ENGLISH_US, L"5 mA", L"5 mA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.text));
        // Only the user locale changes here. The last one set stays in force until TearDown resets
        // it.
        SetUserDefaultLCID(c.locale);
        EXPECT_EQ(Shown(ReadRangeValue(CComVariant(c.text))), c.value);
    }
}

TEST_F(GroupControlsTest, ClosingStepsGiveItemInformationAndTheDisplayFlag)
{
    simulator->Device().displayFlag = true;
    // Item 7 has an entry and item 8 has none, so the two bars below show both outcomes.
    simulator->Device().itemInfo[7] = CComVariant(ULONG{5});
    ShowPage(Object(L"7", CLSID_TEXT_vqBarControl) + Object(L"8", CLSID_TEXT_vqBarControl) +
             Object(L"999", CLSID_TEXT_vqGraphControl));
    EXPECT_EQ(control->InitializeGroupControls(page), S_OK);
    // Item 7, whose entry is 5, is sent I4 11 under property 13, and item 8 without an entry is
    // sent I4 3. The item information goes before the flag, and a set flag is sent as -1, the
    // value of VARIANT_TRUE.
    EXPECT_EQ(Only(Told(ParamGroup(L"7")->Recorder()), L"SetProperty("),
              (Texts{L"SetProperty(I4 13, I4 11)", L"SetProperty(I4 8, I2 -1)"}));
    EXPECT_EQ(Only(Told(ParamGroup(L"8")->Recorder()), L"SetProperty("),
              (Texts{L"SetProperty(I4 13, I4 3)", L"SetProperty(I4 8, I2 -1)"}));
    // A graph control whose id names no object of the page is left alone.
    CComPtr<DisplayObjectControl> stray = DisplayObject(L"999");
    ASSERT_TRUE(stray);
    EXPECT_EQ(Told(stray->Recorder()), Texts{});
    EXPECT_EQ(stray->Language(), 0);
    // The flag is read once for the whole walk, although two controls receive it.
    EXPECT_EQ(simulator->CountCalls("IvqFdtEddServices::GetDisplayFlag"), 1u);
}

TEST_F(GroupControlsTest, EnumeratorHelpTextsGoToTheControl)
{
    ShowPage(Object(L"7", CLSID_TEXT_vqBarControl, Param(L"ID='27'") + Param(L"ID='28'") + Param(L"ID='29'")));
    EXPECT_EQ(control->InitializeGroupControls(page), S_OK);
    CComPtr<ParamGroupDisplayControl> bar = ParamGroup(L"7");
    // Enumerators without help give nothing; one without a description ends that variable's texts.
    EXPECT_EQ(Only(Told(bar->Recorder()), L"SetParamProperty("),
              (Texts{L"SetParamProperty(UI4 1027, help_One, The first)",
                     L"SetParamProperty(UI4 1027, help_Three, The third)",
                     L"SetParamProperty(UI4 1028, help_1, Bit one)"}));
}

TEST_F(GroupControlsTest, BoundObjectShowsItsValuesAndFailsWithoutThem)
{
    ShowPage(Object(L"500", CLSID_TEXT_vqGraphControl) + Object(L"7", CLSID_TEXT_vqBarControl));
    CComPtr<IXMLDOMNode> broken =
        Node(L"<MENU><GRAPH ID=\"500\" name=\"g\"><MEMBER><WAVEFORM ID=\"1\" name=\"w\" type=\"none\"/></MEMBER>"
             L"<VALUE value=\"1\"/></GRAPH></MENU>",
             L"MENU");
    // The VALUE directly below the GRAPH has no value_object and no VARIABLE, unlike those in
    // kPage. Showing the values therefore fails, and the walk returns that failure.
    EXPECT_EQ(control->InitializeGroupControls(broken), E_FAIL);
    // The name was bound before the values were shown, and the failure does not take it back. The
    // bar after the graph is never reached.
    EXPECT_EQ(Shown(DisplayObject(L"500")->BoundName()), L"g");
    EXPECT_EQ(Told(ParamGroup(L"7")->Recorder()), Texts{});
}

TEST_F(GroupControlsTest, StoreThatCannotClearTheObjectEndsTheWalk)
{
    // Each case arranges its own trouble through the fixture: an injected store answer, an earlier
    // list, or another page document.
    struct Case {
        const char* what;
        std::function<void(GroupControlsTest&)> arrange;
        HRESULT result;
    } cases[] = {
        {"exists answers ok FALSE", [](GroupControlsTest& t) { t.AnswerFalse("Exists", L"profile"); }, E_UNEXPECTED},
        {"remove answers ok FALSE",
         [](GroupControlsTest& t) {
             // The earlier list has to be there first: Remove matters only when the store already
             // holds a list of that name.
             t.StoreEarlierList(L"profile");
             t.AnswerFalse("Remove", L"profile");
         },
         E_UNEXPECTED},
        {"object without name",
         [](GroupControlsTest& t) {
             // Replaces the fixture's `page`, so the loop has to load kPage again for every case.
             t.page = t.Node(L"<MENU><GRAPH ID=\"500\"><MEMBER><WAVEFORM ID=\"1\" name=\"w\"/></MEMBER></GRAPH></MENU>",
                             L"MENU");
         },
         E_FAIL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Injections are cleared before ClearStore, which calls Remove itself and could otherwise
        // meet the FALSE answer left by an earlier case.
        simulator->ClearInjections();
        ClearStore();
        page = Node(kPage, L"MENU");
        ShowPage(Object(L"500", CLSID_TEXT_vqGraphControl) + Object(L"7", CLSID_TEXT_vqBarControl));
        // Has to come after the resets above, which would otherwise wipe the earlier list, the
        // injected answer or the replaced page.
        c.arrange(*this);
        // An `ok` FALSE from the store becomes E_UNEXPECTED, while a graph without a name gives
        // E_FAIL. In each case the graph stays unbound and the bar after it is told nothing.
        EXPECT_EQ(control->InitializeGroupControls(page), c.result);
        EXPECT_EQ(DisplayObject(L"500")->BoundName().vt, VT_EMPTY);
        EXPECT_EQ(Told(ParamGroup(L"7")->Recorder()), Texts{});
    }
}

TEST_F(GroupControlsTest, WalkNeedsABrowser)
{
    control->UseWebBrowser(nullptr);
    EXPECT_EQ(control->InitializeGroupControls(page), E_UNEXPECTED);
    // The missing browser is noticed before the DTM is asked anything; a page without objects, by
    // contrast, still asks for the display flag.
    EXPECT_EQ(simulator->Calls().size(), 0u);
}

TEST_F(GroupControlsTest, LeavingThePageFindsTheObjectTheWalkFound)
{
    // The walk and the page's end look an item id up alike, also above 2^31.
    CComPtr<IXMLDOMNode> high = Node(
        L"<MENU><GRAPH ID=\"3000000000\" name=\"g\"><MEMBER><WAVEFORM ID=\"31\" name=\"w\" type=\"none\""
        L" EXIT_ACTIONS=\"true\"/></MEMBER></GRAPH></MENU>",
        L"MENU");
    ShowPage(Object(L"3000000000", CLSID_TEXT_vqGraphControl));
    // The walk and the stop below get the same document, because each looks the graph up in it by
    // the OBJECT's id.
    ASSERT_EQ(control->InitializeGroupControls(high), S_OK);
    CComPtr<DisplayObjectControl> graph = DisplayObject(L"3000000000");
    ASSERT_TRUE(graph);
    EXPECT_EQ(Shown(graph->BoundName()), L"g");
    EXPECT_EQ(control->StopDisplayGroupObject(Element(L"3000000000"), high), S_OK);
    // The exit action runs for the waveform, which carries EXIT_ACTIONS, and not for the graph
    // around it. Its id 31 is passed on unchanged, without the 1000 that parameter ids gain.
    EXPECT_EQ(control->executedActions, (std::vector<std::pair<ULONG, ULONG>>{{31, LUMIVEX_ACTION_EXIT}}));
    EXPECT_TRUE(graph->Stopped());
}

TEST_F(GroupControlsTest, AnObjectsIdFindsTheGraphTheQueryFinds)
{
    // The walk looks ids up in the page's index: the first graph in document order whose ID reads as the
    // number, however it is written; an ID only the query can read leaves the answer to the query.
    CComPtr<IXMLDOMNode> graphs = Node(
        L"<MENU><ITEM><GRAPH ID=\"13.5\" name=\"fraction\"><MEMBER><WAVEFORM ID=\"1\" name=\"a\" type=\"none\"/>"
        L"</MEMBER></GRAPH></ITEM><ITEM><GRAPH ID=\" 013 \" name=\"padded\"><MEMBER><WAVEFORM ID=\"2\" name=\"b\""
        L" type=\"none\"/></MEMBER></GRAPH></ITEM><ITEM><GRAPH ID=\"13\" name=\"later\"><MEMBER><WAVEFORM ID=\"3\""
        L" name=\"c\" type=\"none\"/></MEMBER></GRAPH></ITEM><ITEM><GRAPH ID=\"x14\" name=\"text\"><MEMBER>"
        L"<WAVEFORM ID=\"4\" name=\"d\" type=\"none\"/></MEMBER></GRAPH></ITEM><ITEM><GRAPH ID=\"-0\" name=\"zero\">"
        L"<MEMBER><WAVEFORM ID=\"5\" name=\"e\" type=\"none\"/></MEMBER></GRAPH></ITEM></MENU>",
        L"MENU");
    // For 13 the graph "fraction" is skipped, as 13.5 is another number, and " 013 " reads as 13
    // and comes before the plain "13", so "padded" is bound. For 14 there is only "x14", which is
    // no number, so that control stays unbound. For 0 the ID "-0" is equal and "zero" is bound.
    const wchar_t* ids[] = {L"13", L"14", L"0"};
    std::wstring objects;
    for (const wchar_t* id : ids)
        objects += Object(id, CLSID_TEXT_vqGraphControl);
    ShowPage(objects);
    ASSERT_EQ(control->InitializeGroupControls(graphs), S_OK);
    for (const wchar_t* id : ids) {
        SCOPED_TRACE(Narrow(id));
        CComPtr<IXMLDOMNode> queried;
        // The id stands without quotes, so the comparison is by number and not by text. Taking the
        // expected name from the query rather than from a fixed list makes the test check that the
        // index and the query agree.
        graphs->selectSingleNode(CComBSTR((std::wstring(L"//GRAPH[@ID=") + id + L"]").c_str()), &queried);
        CComBSTR name;
        if (queried)
            GetXMLNodeBSTR(&name, queried, CComBSTR(L"@name"));
        CComPtr<DisplayObjectControl> display = DisplayObject(id);
        ASSERT_TRUE(display);
        if (queried)
            EXPECT_EQ(Shown(display->BoundName()), std::wstring(name));
        else
            EXPECT_EQ(display->BoundName().vt, VT_EMPTY);
    }
}
