// The object lists of grids, graphs and charts, and the small arrays the member lists are made of.
#include "DisplayListsFixture.h"

#include <functional>

#include "platform/com/SafeArray.h"

namespace {

enum class Kind { Grid, Graph, Chart };

std::vector<std::wstring> ArrayTexts(const VARIANT& array)
{
    std::vector<std::wstring> texts;
    if (array.vt != (VT_ARRAY | VT_VARIANT))
        return {L"(no array)"};
    LONG lower = 0;
    LONG upper = -1;
    SafeArrayGetLBound(array.parray, 1, &lower);
    SafeArrayGetUBound(array.parray, 1, &upper);
    EXPECT_EQ(lower, 0);
    for (LONG i = lower; i <= upper; ++i) {
        CComVariant element;
        SafeArrayGetElement(array.parray, &i, &element);
        texts.push_back(Shown(element));
    }
    return texts;
}

}  // namespace

class ObjectListsTest : public DisplayListsTest {
public:
    HRESULT Prepare(Kind kind, IXMLDOMNode* node, const wchar_t* name)
    {
        CComBSTR owned(name);
        switch (kind) {
        case Kind::Grid: return control->PrepareGridList(node, owned);
        case Kind::Graph: return control->PrepareGraphList(node, owned);
        case Kind::Chart: return control->PrepareChartList(node, owned);
        }
        return E_UNEXPECTED;
    }
};

TEST_F(ObjectListsTest, EntriesFollowTheObjectsAttributesInTheirFixedOrder)
{
    // Limits are read with '.' as decimal point even where the user writes a comma.
    UseCommaLocale();
    struct Case {
        const char* what;
        Kind kind;
        const wchar_t* xml;
        HRESULT result;
        Texts entries;  // {"(none)"}: nothing registered
    } cases[] = {
        {"grid with only name and ID", Kind::Grid, L"<GRID name=\"g\" ID=\"600\"/>", S_OK,
         {L"name=registered", L"ID=600", L"type=grid"}},
        {"grid with every attribute", Kind::Grid,
         L"<GRID ID=\"600\" name=\"g\" label=\"Calibration\" help=\"Per flow\" handling=\"ReadWrite\""
         L" orientation=\"VERTICAL\" display_width=\"MEDIUM\"/>",
         S_OK,
         {L"name=registered", L"ID=600", L"type=grid", L"label=Calibration", L"help=Per flow", L"handling=ReadWrite",
          L"orientation=VERTICAL"}},
        {"grid without ID", Kind::Grid, L"<GRID name=\"g\" label=\"x\"/>", E_FAIL, {L"(none)"}},
        {"graph without cycle time", Kind::Graph, L"<GRAPH ID=\"500\" name=\"g\" label=\"Profile\"/>", S_OK,
         {L"name=registered", L"ID=500", L"type=graph", L"label=Profile", L"cycle_time=0"}},
        {"graph with its axis", Kind::Graph,
         L"<GRAPH ID=\"500\" name=\"g\" label=\"Profile\" help=\"h\" cycle_time=\"2000\" x_axis=\"pos\">"
         L"<AXIS ID=\"530\" name=\"pos\" label=\"Position\" unit=\"mm\" min=\"-10.5\" max=\"abc\" help=\"ah\""
         L" scaling=\"LINEAR\"/></GRAPH>",
         S_OK,
         {L"name=registered", L"ID=500", L"type=graph", L"label=Profile", L"help=h", L"cycle_time=2000", L"x_axis=pos",
          L"XAxis_ID=530", L"XAxis_name=pos", L"Axis_label=Position", L"Axis_unit=mm", L"XAxis_min=R8 -10.5",
          L"XAxis_max=abc", L"XAxis_help=ah", L"XAxis_scaling=LINEAR"}},
        {"graph whose axis has no ID", Kind::Graph,
         L"<GRAPH ID=\"500\" name=\"g\" cycle_time=\"0\"><AXIS name=\"pos\" label=\"Position\" min=\"1\"/></GRAPH>",
         S_OK, {L"name=registered", L"ID=500", L"type=graph", L"cycle_time=0"}},
        {"graph whose axis has no name", Kind::Graph,
         L"<GRAPH ID=\"500\" name=\"g\"><AXIS ID=\"530\" label=\"Position\"/></GRAPH>", E_FAIL, {L"(none)"}},
        {"axis with only ID and name", Kind::Graph,
         L"<GRAPH ID=\"500\" name=\"g\"><AXIS ID=\"530\" name=\"pos\"/></GRAPH>", S_OK,
         {L"name=registered", L"ID=500", L"type=graph", L"cycle_time=0", L"XAxis_ID=530", L"XAxis_name=pos"}},
        {"chart without cycle time", Kind::Chart, L"<CHART ID=\"400\" name=\"c\" type=\"GAUGE\"/>", S_OK,
         {L"name=registered", L"ID=400", L"type=chart", L"chart_type=GAUGE"}},
        {"chart with every attribute", Kind::Chart,
         L"<CHART ID=\"400\" name=\"c\" type=\"STRIP\" label=\"Trend\" help=\"h\" cycle_time=\"1000\" length=\"600\""
         L" display_height=\"MEDIUM\" display_width=\"LARGE\"/>",
         S_OK,
         {L"name=registered", L"ID=400", L"type=chart", L"chart_type=STRIP", L"label=Trend", L"help=h",
          L"cycle_time=1000",
          L"length=600", L"display_height=MEDIUM", L"display_width=LARGE"}},
        {"chart without type", Kind::Chart, L"<CHART ID=\"400\" name=\"c\" label=\"x\"/>", E_FAIL, {L"(none)"}},
        {"empty attributes stay entries", Kind::Chart, L"<CHART ID=\"\" name=\"c\" type=\"\" label=\"\"/>", S_OK,
         {L"name=registered", L"ID=", L"type=chart", L"chart_type=", L"label="}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CComPtr<IXMLDOMNode> node = Node(c.xml, L"*");
        ASSERT_TRUE(node);
        // The list carries the name it is registered under, as the caller hands it.
        EXPECT_EQ(Prepare(c.kind, node, L"registered"), c.result);
        EXPECT_EQ(Entries(L"registered"), c.entries);
        if (Stored(L"registered")) {
            EXPECT_EQ(Parent(L"registered"), L"(empty)");
        }
        VARIANT_BOOL removed = VARIANT_FALSE;
        simulator->Remove(CComVariant(L"registered"), &removed);
    }
}

TEST_F(ObjectListsTest, StoreAnswersReachTheCallerOnlyAsFailures)
{
    struct Case {
        const char* what;
        std::function<void(ObjectListsTest&)> arrange;
        HRESULT result;
    } cases[] = {
        {"register answers ok FALSE", [](ObjectListsTest& t) { t.AnswerFalse("Register"); }, S_OK},
        {"register fails", [](ObjectListsTest& t) { t.FailStore("Register", E_ACCESSDENIED); }, E_ACCESSDENIED},
        {"no store", [](ObjectListsTest& t) { t.control->UseDtm(nullptr); }, E_NOINTERFACE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        simulator->ClearInjections();
        control->UseDtm(simulator);
        c.arrange(*this);
        for (Kind kind : {Kind::Grid, Kind::Graph, Kind::Chart}) {
            CComPtr<IXMLDOMNode> node = Node(L"<X ID=\"1\" name=\"n\" type=\"GAUGE\"/>", L"X");
            EXPECT_EQ(Prepare(kind, node, L"n"), c.result);
        }
        EXPECT_FALSE(Stored(L"n"));
    }
}

TEST_F(ObjectListsTest, ObjectListsAreNotClearedByTheirBuilders)
{
    // The walk over the page clears an earlier list first; the builders themselves only register.
    CComPtr<IXMLDOMNode> node = Node(L"<GRID ID=\"1\" name=\"g\"/>", L"GRID");
    EXPECT_EQ(control->PrepareGridList(node, CComBSTR(L"g")), S_OK);
    EXPECT_EQ(NamesGiven("Exists"), Texts{});
    EXPECT_EQ(NamesGiven("Remove"), Texts{});
    EXPECT_EQ(NamesGiven("Register"), Texts{L"g"});
}

TEST_F(ObjectListsTest, NumberedFormatArrayCopiesItsPrefixUnchanged)
{
    struct Case {
        ULONG count;
        const wchar_t* prefix;
        Texts texts;
    } cases[] = {
        {3, L"P", {L"P0", L"P1", L"P2"}},
        {2, L"w%s\\keypoints\\%d", {L"w%s\\keypoints\\%d0", L"w%s\\keypoints\\%d1"}},
        {0, L"P", {}},
        {11, L"", {L"0", L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8", L"9", L"10"}},
    };
    for (const Case& c : cases) {
        CComVariant out(L"earlier content");
        ASSERT_TRUE(CLumivexCtrl::CreateNumberedFormatArray(c.count, c.prefix, &out));
        EXPECT_EQ(ArrayTexts(out), c.texts);
    }
    EXPECT_FALSE(CLumivexCtrl::CreateNumberedFormatArray(1, L"P", nullptr));
}

TEST_F(ObjectListsTest, SingleValueArrayHoldsOneText)
{
    CComVariant out;
    ASSERT_TRUE(CLumivexCtrl::MakeSingleValueArray(&out, L"list_type"));
    EXPECT_EQ(ArrayTexts(out), Texts{L"list_type"});
    CComVariant empty;
    ASSERT_TRUE(CLumivexCtrl::MakeSingleValueArray(&empty, L""));
    EXPECT_EQ(ArrayTexts(empty), Texts{L""});
    EXPECT_FALSE(CLumivexCtrl::MakeSingleValueArray(nullptr, L"x"));
}
