// The lists of a chart's sources (with the chart control's texts) and of a grid's vectors.
#include <algorithm>
#include <functional>

#include "DisplayListsFixture.h"
#include "peers/controls/DisplayObjectControl.h"

namespace {

std::wstring Chart(const std::wstring& sourceAttributes, const std::wstring& body,
                   const std::wstring& memberAttributes = L"")
{
    return L"<CHART ID=\"400\" name=\"chart\" type=\"STRIP\"><MEMBER " + memberAttributes + L"><SOURCE " +
           sourceAttributes + L">" + body + L"</SOURCE></MEMBER></CHART>";
}

// A variable below one of the source's members, as the menu document nests it.
std::wstring Variable(const std::wstring& memberAttributes, const std::wstring& variableAttributes)
{
    return L"<MEMBER " + memberAttributes + L"><VALUE value=\"1\"><VARIABLE " + variableAttributes +
           L"/></VALUE></MEMBER>";
}

}  // namespace

class SourceListsTest : public DisplayListsTest {
public:
    HRESULT PrepareSource(const std::wstring& xml, IUnknown* chartControl = nullptr)
    {
        CComPtr<IXMLDOMNode> source = Node(xml, L"//SOURCE");
        if (!source)
            return E_UNEXPECTED;
        return control->PrepareSourceParamList(chartControl, source, CComVariant(L"chart"), CComBSTR(L"s"));
    }
    // What the chart control was told, one "id key=value" text per call.
    static Texts PropertiesTold(DisplayObjectControl& chart)
    {
        Texts told;
        for (const RecordedCall& call : chart.Recorder().Calls()) {
            if (call.method == L"SetParamProperty" && call.arguments.size() == 3)
                told.push_back(Shown(call.arguments[0]) + L" " + Shown(call.arguments[1]) + L"=" +
                               Shown(call.arguments[2]));
        }
        return told;
    }
};

TEST_F(SourceListsTest, EntriesOfASource)
{
    UseCommaLocale();
    const std::wstring full = L"ID=\"410\" name=\"s\" label=\"Own\" help=\"oh\" emphasis=\"true\" line_type=\"DATA1\""
                              L" line_color=\"0xFF0000\" y_axis=\"flow\"";
    const std::wstring variables =
        Variable(L"", L"ID=\"101\" unit=\"m3/h\"") + Variable(L"", L"ID=\"102\" unit=\"kg/h\"");
    struct Case {
        const char* what;
        std::wstring xml;
        HRESULT result;
        Texts entries;
    } cases[] = {
        {"axis with a constant unit",
         Chart(full,
               L"<AXIS ID=\"430\" name=\"flow\" label=\"Flow\" help=\"ah\" scaling=\"LINEAR\" unit=\"x\""
               L" constant_unit=\"m3/h\" min=\"-10.5\" max=\"fifty\"/>" + variables,
               L"description=\"Volume flow\" help=\"Member help\""),
         S_OK,
         {L"ID=410", L"name=s", L"type=source", L"label=Volume flow", L"help=Member help", L"emphasis=BOOL true",
          L"line_type=DATA1", L"line_color=0xFF0000", L"y_axis=flow", L"AXIS_ID=430", L"AXIS_name=flow",
          L"AXIS_label=Flow", L"AXIS_help=ah", L"AXIS_scaling=LINEAR", L"unit=m3/h", L"min=R8 -10.5",
          L"max=fifty"}},
        {"unit of the first variable", Chart(L"ID=\"1\" name=\"s\"", L"<AXIS ID=\"2\" name=\"a\"/>" + variables),
         S_OK, {L"ID=1", L"name=s", L"type=source", L"AXIS_ID=2", L"AXIS_name=a", L"unit=m3/h"}},
        {"first variable without unit",
         Chart(L"ID=\"1\" name=\"s\"",
               L"<AXIS ID=\"2\" name=\"a\" scaling=\"LOG\" min=\"1\"/>" + Variable(L"", L"ID=\"5\"") + variables),
         S_OK, {L"ID=1", L"name=s", L"type=source", L"AXIS_ID=2", L"AXIS_name=a", L"AXIS_scaling=LOG", L"min=R8 1"}},
        {"no axis", Chart(L"ID=\"1\" name=\"s\" emphasis=\"false\"", variables), S_OK,
         {L"ID=1", L"name=s", L"type=source", L"emphasis=BOOL false"}},
        {"empty member texts", Chart(L"ID=\"1\" name=\"s\" label=\"Own\"", L"", L"description=\"\" help=\"\""), S_OK,
         {L"ID=1", L"name=s", L"type=source", L"label=Own"}},
        {"axis without name", Chart(L"ID=\"1\" name=\"s\"", L"<AXIS ID=\"2\"/>"), E_FAIL, {L"(none)"}},
        {"no ID", Chart(L"name=\"s\"", L""), E_FAIL, {L"(none)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearStore();
        EXPECT_EQ(PrepareSource(c.xml), c.result);
        EXPECT_EQ(Entries(L"s"), c.entries);
        if (c.result == S_OK) {
            EXPECT_EQ(Parent(L"s"), L"chart");
        }
    }
}

TEST_F(SourceListsTest, VariablesBecomeReferencesAndTheChartLearnsTheirTexts)
{
    CComPtr<DisplayObjectControl> chart(new DisplayObjectControl(PeerControlKind::Chart));
    const std::wstring xml =
        Chart(L"ID=\"1\" name=\"s\"",
              Variable(L"description=\"Volume\" help=\"Volume help\"", L"ID=\"101\" help=\"own\"") +
                  Variable(L"", L"ID=\"102\" help=\"own help\"") + Variable(L"description=\"Bare\"", L"ID=\"103\""));
    ASSERT_EQ(PrepareSource(xml, static_cast<IvqFDTDisplayObject*>(chart.p)), S_OK);
    EXPECT_EQ(References(L"s"), (Texts{L"UI4 1101", L"UI4 1102", L"UI4 1103"}));
    EXPECT_EQ(PropertiesTold(*chart), (Texts{L"UI4 1101 description=Volume", L"UI4 1101 help=Volume help",
                                             L"UI4 1102 help=own help", L"UI4 1103 description=Bare"}));
}

TEST_F(SourceListsTest, ReferencesAndTextsNeedWhatTheyAreMadeOf)
{
    struct Case {
        const char* what;
        std::wstring xml;
        std::function<void(SourceListsTest&)> arrange;
        HRESULT result;
        Texts references;
        size_t setParameters;
    } cases[] = {
        {"no variables", Chart(L"ID=\"1\" name=\"s\"", L"<MEMBER/>"), [](SourceListsTest&) {}, S_OK, {}, 0},
        {"register answers ok FALSE", Chart(L"ID=\"1\" name=\"s\"", Variable(L"", L"ID=\"1\"")),
         [](SourceListsTest& t) { t.AnswerFalse("Register"); }, S_OK, {L"(none)"}, 0},
        {"register fails", Chart(L"ID=\"1\" name=\"s\"", Variable(L"", L"ID=\"1\"")),
         [](SourceListsTest& t) { t.FailStore("Register", E_ACCESSDENIED); }, S_OK, {L"(none)"}, 0},
        {"variable without ID", Chart(L"ID=\"1\" name=\"s\"", Variable(L"", L"name=\"v\"")),
         [](SourceListsTest&) {}, E_FAIL, {}, 0},
        {"references refused", Chart(L"ID=\"1\" name=\"s\"", Variable(L"", L"ID=\"1\"")),
         [](SourceListsTest& t) { t.AnswerFalse("SetParameters"); }, E_FAIL, {}, 1},
        {"references fail", Chart(L"ID=\"1\" name=\"s\"", Variable(L"", L"ID=\"1\"")),
         [](SourceListsTest& t) { t.FailStore("SetParameters", E_ACCESSDENIED); }, E_ACCESSDENIED, {}, 1},
        {"exists answers ok FALSE", Chart(L"ID=\"1\" name=\"s\"", Variable(L"", L"ID=\"1\"")),
         [](SourceListsTest& t) { t.AnswerFalse("Exists"); }, S_FALSE, {L"(none)"}, 0},
        {"remove answers ok FALSE", Chart(L"ID=\"1\" name=\"s\"", L""),
         [](SourceListsTest& t) {
             t.StoreEarlierList(L"s");
             t.AnswerFalse("Remove");
         },
         E_FAIL, {}, 0},
        {"no store", Chart(L"ID=\"1\" name=\"s\"", L""), [](SourceListsTest& t) { t.control->UseDtm(nullptr); },
         E_NOINTERFACE, {L"(none)"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        simulator->ClearInjections();
        control->UseDtm(simulator);
        ClearStore();
        CComPtr<DisplayObjectControl> chart(new DisplayObjectControl(PeerControlKind::Chart));
        c.arrange(*this);
        EXPECT_EQ(PrepareSource(c.xml, static_cast<IvqFDTDisplayObject*>(chart.p)), c.result);
        EXPECT_EQ(References(L"s"), c.references);
        EXPECT_EQ(NamesGiven("SetParameters").size(), c.setParameters);
        if (c.result != S_OK || !Stored(L"s") || c.references.empty()) {
            EXPECT_EQ(PropertiesTold(*chart), Texts{});
        }
    }
}

class VectorListsTest : public DisplayListsTest {
public:
    HRESULT PrepareVector(const std::wstring& xml, ULONG index, const wchar_t* label)
    {
        CComPtr<IXMLDOMNode> vector = Node(xml, L"//VECTOR");
        if (!vector)
            return E_UNEXPECTED;
        return control->PrepareVectorParamList(vector, CComVariant(L"grid"), CComBSTR(label), CComBSTR(L"grid"),
                                               index);
    }
};

TEST_F(VectorListsTest, VectorsAreNamedByPositionAndLabel)
{
    struct Case {
        const char* what;
        const wchar_t* xml;
        ULONG index;
        const wchar_t* label;
        const wchar_t* name;
        Texts references;
        size_t setParameters;
    } cases[] = {
        {"data with and without value objects",
         L"<GRID><VECTOR label=\"Flow\"><DATA value_object=\"10\"/><DATA/><DATA value_object=\"12\"/></VECTOR></GRID>",
         2, L"Flow", L"2_Flow", {L"UI4 1010", L"grid\\2\\1", L"UI4 1012"}, 1},
        {"values at any depth when there is no data",
         L"<GRID><VECTOR label=\"Correction\"><VALUE value_object=\"130\"/><ITEM><VALUE/></ITEM></VECTOR></GRID>", 1,
         L"Correction", L"1_Correction", {L"UI4 1130", L"grid\\1\\1"}, 1},
        {"data before values",
         L"<GRID><VECTOR label=\"Speed\"><VALUE value_object=\"5\"/><DATA/></VECTOR></GRID>", 0, L"Speed",
         L"0_Speed", {L"grid\\0\\0"}, 1},
        {"neither", L"<GRID><VECTOR label=\"Empty\"><ITEM/></VECTOR></GRID>", 0, L"Empty", L"0_Empty", {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearStore();
        EXPECT_EQ(PrepareVector(c.xml, c.index, c.label), S_OK);
        EXPECT_EQ(StoredNames(), Texts{c.name});
        EXPECT_EQ(Entries(c.name), Texts{std::wstring(L"label=") + c.label});
        EXPECT_EQ(Parent(c.name), L"grid");
        EXPECT_EQ(References(c.name), c.references);
        EXPECT_EQ(NamesGiven("SetParameters").size(), c.setParameters);
    }
}

TEST_F(VectorListsTest, FailuresOfAVector)
{
    struct Case {
        const char* what;
        const wchar_t* xml;
        std::function<void(VectorListsTest&)> arrange;
        HRESULT result;
        Texts stored;
    } cases[] = {
        {"no label, earlier list removed", L"<GRID><VECTOR><DATA/></VECTOR></GRID>",
         [](VectorListsTest& t) { t.StoreEarlierList(L"0_Speed"); }, E_FAIL, {}},
        {"value object that is no number", L"<GRID><VECTOR label=\"Speed\"><DATA value_object=\"x\"/></VECTOR></GRID>",
         [](VectorListsTest&) {}, DISP_E_TYPEMISMATCH, {L"0_Speed"}},
        {"register answers ok FALSE", L"<GRID><VECTOR label=\"Speed\"><DATA/></VECTOR></GRID>",
         [](VectorListsTest& t) { t.AnswerFalse("Register"); }, S_OK, {}},
        {"exists answers ok FALSE", L"<GRID><VECTOR label=\"Speed\"><DATA/></VECTOR></GRID>",
         [](VectorListsTest& t) { t.AnswerFalse("Exists"); }, S_FALSE, {}},
        {"references refused", L"<GRID><VECTOR label=\"Speed\"><DATA/></VECTOR></GRID>",
         [](VectorListsTest& t) { t.AnswerFalse("SetParameters"); }, E_FAIL, {L"0_Speed"}},
        {"no store", L"<GRID><VECTOR label=\"Speed\"/></GRID>", [](VectorListsTest& t) { t.control->UseDtm(nullptr); },
         E_NOINTERFACE, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        simulator->ClearInjections();
        control->UseDtm(simulator);
        ClearStore();
        c.arrange(*this);
        EXPECT_EQ(PrepareVector(c.xml, 0, L"Speed"), c.result);
        EXPECT_EQ(StoredNames(), c.stored);
    }
}
