// The lists of a graph's waveforms: waveform list, key points, value lists by type, point references.
#include <algorithm>
#include <functional>

#include "DisplayListsFixture.h"

namespace {

// A graph with one waveform below its MEMBER; body goes inside the WAVEFORM.
std::wstring Graph(const std::wstring& waveformAttributes, const std::wstring& body,
                   const std::wstring& memberAttributes = L"")
{
    return L"<GRAPH ID=\"500\" name=\"graph\"><MEMBER " + memberAttributes + L"><WAVEFORM " + waveformAttributes +
           L">" + body + L"</WAVEFORM></MEMBER></GRAPH>";
}

}  // namespace

class WaveformListsTest : public DisplayListsTest {
public:
    HRESULT PrepareWaveform(const std::wstring& xml, const wchar_t* name = L"w")
    {
        CComPtr<IXMLDOMNode> waveform = Node(xml, L"//WAVEFORM");
        if (!waveform)
            return E_UNEXPECTED;
        return control->PrepareWaveformParamList(waveform, CComVariant(L"graph"), CComBSTR(name),
                                                 CComBSTR(L"graph"), 0);
    }
};

TEST_F(WaveformListsTest, YtWaveformRegistersItsListKeyPointsAndValueList)
{
    UseCommaLocale();
    const std::wstring xml = Graph(
        L"ID=\"510\" name=\"w\" label=\"Own\" help=\"Own help\" type=\"YT\" handling=\"Read\" emphasis=\"true\""
        L" line_type=\"DATA1\" line_color=\"0x008000\" y_axis=\"v\"",
        L"<AXIS ID=\"531\" name=\"v\" label=\"Velocity\" help=\"ah\" scaling=\"LINEAR\" unit=\"m/s\" min=\"-0.5\""
        L" max=\"abc\"/>"
        L"<NUMBER_OF_POINTS value=\"3\"/>"
        L"<YT><X_INITIAL value=\"-50\"/><X_INCREMENT value=\"50\"/><Y_VALUES>"
        L"<VALUE value_object=\"25\"><VARIABLE ID=\"99\" unit=\"m/s\"/></VALUE>"
        L"<VALUE><VARIABLE ID=\"121\" unit=\"km/h\"/></VALUE>"
        L"<VALUE/>"
        L"</Y_VALUES></YT>"
        L"<KEY_POINTS><POINT x=\"0\" y=\"1\"/><POINT x=\"1\" y=\"2\"/></KEY_POINTS>",
        L"description=\"Measured\" help=\"Member help\"");
    ASSERT_EQ(PrepareWaveform(xml), S_OK);

    EXPECT_EQ(Entries(L"w"),
              (Texts{L"ID=510", L"name=w", L"list_type=waveform", L"label=Measured", L"help=Member help",
                     L"handling=Read", L"emphasis=true", L"line_type=DATA1", L"line_color=0x008000", L"y_axis=v",
                     L"NUMBER_OF_POINTS=3", L"AXIS_ID=531", L"Axis_name=v", L"Axis_label=Velocity", L"Axis_help=ah",
                     L"Axis_scaling=LINEAR", L"Axis_unit=m/s", L"Axis_min=R8 -0.5", L"Axis_max=abc"}));
    EXPECT_EQ(Parent(L"w"), L"graph");
    EXPECT_EQ(References(L"w"), Texts{});

    EXPECT_EQ(Entries(L"w\\keypoints"), Texts{L"list_type=keypoints"});
    EXPECT_EQ(Parent(L"w\\keypoints"), L"w");
    EXPECT_EQ(References(L"w\\keypoints"), (Texts{L"w\\keypoints\\0", L"w\\keypoints\\1"}));

    EXPECT_EQ(Entries(L"YT_Y_w"), (Texts{L"list_type=YT", L"X_INITIAL=-50", L"X_INCREMENT=50"}));
    EXPECT_EQ(Parent(L"YT_Y_w"), L"w");
    // A value object wins over the variable's ID; a point with neither is named.
    EXPECT_EQ(References(L"YT_Y_w"), (Texts{L"UI4 1025", L"UI4 1121", L"w\\valuesYT\\2"}));
    // Only the first point's unit goes to the DTM, for that point's reference.
    EXPECT_EQ(ArgumentsOf("IvqFdtParamInfo::SetInfo"), (std::vector<Texts>{{L"UI4 1025", L"I4 262144", L"m/s"}}));

    EXPECT_EQ(NamesGiven("Register"), (Texts{L"w", L"w\\keypoints", L"YT_Y_w"}));
    // Key points are registered again without a look-up.
    EXPECT_EQ(NamesGiven("Exists"), (Texts{L"w", L"YT_Y_w"}));
}

TEST_F(WaveformListsTest, LabelAndHelpComeFromTheMemberOrTheWaveform)
{
    struct Case {
        const char* what;
        const wchar_t* member;
        const wchar_t* waveform;
        Texts entries;
    } cases[] = {
        {"empty member description", L"description=\"\" help=\"mh\"", L"label=\"Own\" help=\"oh\"",
         {L"ID=1", L"name=w", L"list_type=waveform", L"label=Own", L"help=mh"}},
        {"neither label", L"help=\"\"", L"help=\"oh\"", {L"ID=1", L"name=w", L"list_type=waveform", L"help=oh"}},
        {"neither text", L"", L"", {L"ID=1", L"name=w", L"list_type=waveform"}},
        {"own empty label", L"", L"label=\"\"", {L"ID=1", L"name=w", L"list_type=waveform", L"label="}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearStore();
        const std::wstring attributes = std::wstring(L"ID=\"1\" name=\"w\" type=\"none\" ") + c.waveform;
        EXPECT_EQ(PrepareWaveform(Graph(attributes, L"", c.member)), S_OK);
        EXPECT_EQ(Entries(L"w"), c.entries);
    }
    // A waveform at the top of its document has no member to take texts from.
    ClearStore();
    CComPtr<IXMLDOMNode> alone = Node(L"<WAVEFORM ID=\"1\" name=\"w\" type=\"none\" label=\"Own\"/>", L"WAVEFORM");
    EXPECT_EQ(control->PrepareWaveformParamList(alone, CComVariant(L"graph"), CComBSTR(L"w"), CComBSTR(L"graph"), 0),
              S_OK);
    EXPECT_EQ(Entries(L"w"), (Texts{L"ID=1", L"name=w", L"list_type=waveform", L"label=Own"}));
}

TEST_F(WaveformListsTest, AxisEntriesNeedAnAxisId)
{
    struct Case {
        const char* what;
        const wchar_t* axis;
        HRESULT result;
        Texts entries;
    } cases[] = {
        {"axis without ID", L"<AXIS name=\"v\" label=\"Velocity\" min=\"0\"/>", S_OK,
         {L"ID=1", L"name=w", L"list_type=waveform"}},
        {"axis with ID only and name", L"<AXIS ID=\"5\" name=\"v\"/>", S_OK,
         {L"ID=1", L"name=w", L"list_type=waveform", L"AXIS_ID=5", L"Axis_name=v"}},
        {"axis without name", L"<AXIS ID=\"5\" label=\"Velocity\"/>", E_FAIL, {L"(none)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearStore();
        EXPECT_EQ(PrepareWaveform(Graph(L"ID=\"1\" name=\"w\" type=\"none\"", c.axis)), c.result);
        EXPECT_EQ(Entries(L"w"), c.entries);
    }
}

TEST_F(WaveformListsTest, ValueListsFollowTheWaveformsType)
{
    struct List {
        const wchar_t* name;
        const wchar_t* type;
        Texts references;
    };
    struct Case {
        const char* what;
        const wchar_t* type;
        const wchar_t* body;
        std::vector<List> lists;  // besides the waveform list
    } cases[] = {
        {"XY, values before data", L"XY",
         L"<XY><X_VALUES><DATA/><DATA value_object=\"4\"/></X_VALUES>"
         L"<Y_VALUES><VALUE value_object=\"7\"/><DATA/><VALUE value_object=\"8\"/></Y_VALUES></XY>",
         {{L"XY_X_w", L"XY", {L"w\\valuesXY\\0", L"UI4 1004"}}, {L"XY_Y_w", L"XY", {L"UI4 1007", L"UI4 1008"}}}},
        {"xy in lower case", L"xy",
         L"<XY><X_VALUES><DATA/></X_VALUES><Y_VALUES><DATA/></Y_VALUES></XY>",
         {{L"XY_X_w", L"XY", {L"w\\valuesXY\\0"}}, {L"XY_Y_w", L"XY", {L"w\\valuesXY\\0"}}}},
        {"horizontal, third point without parameter", L"HORIZONTAL",
         L"<HORIZONTAL><Y_VALUES><DATA value_object=\"1\"/><DATA><VARIABLE ID=\"2\"/></DATA><DATA/></Y_VALUES>"
         L"</HORIZONTAL>",
         {{L"HORIZONTAL_Y_w", L"HORIZONTAL", {L"UI4 1001", L"UI4 1002", L"w\\valuesHOR\\2"}}}},
        {"horizontal without points", L"Horizontal", L"<HORIZONTAL/>", {{L"HORIZONTAL_Y_w", L"HORIZONTAL", {}}}},
        {"vertical, values at any depth", L"VERTICAL",
         L"<VERTICAL><X_VALUES><ITEM><VALUE value_object=\"3\"/></ITEM></X_VALUES></VERTICAL>",
         {{L"VERTICAL_X_w", L"VERTICAL", {L"UI4 1003"}}}},
        {"value object that is no number", L"VERTICAL",
         L"<VERTICAL><X_VALUES><DATA value_object=\"abc\"><VARIABLE ID=\"9\"/></DATA><DATA value_object=\"x\"/>"
         L"</X_VALUES></VERTICAL>",
         {{L"VERTICAL_X_w", L"VERTICAL", {L"UI4 1009", L"w\\valuesVER\\1"}}}},
        {"other type", L"SPLINE", L"<SPLINE><Y_VALUES><DATA/></Y_VALUES></SPLINE>", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearStore();
        const std::wstring attributes = std::wstring(L"ID=\"1\" name=\"w\" type=\"") + c.type + L"\"";
        EXPECT_EQ(PrepareWaveform(Graph(attributes, c.body)), S_OK);
        Texts expectedNames{L"w"};
        for (const List& list : c.lists) {
            expectedNames.push_back(list.name);
            EXPECT_EQ(Entries(list.name), Texts{std::wstring(L"list_type=") + list.type}) << Narrow(list.name);
            EXPECT_EQ(Parent(list.name), L"w");
            EXPECT_EQ(References(list.name), list.references) << Narrow(list.name);
        }
        std::sort(expectedNames.begin(), expectedNames.end());
        EXPECT_EQ(StoredNames(), expectedNames);
        EXPECT_EQ(ArgumentsOf("IvqFdtParamInfo::SetInfo"), std::vector<Texts>{});
    }
}

TEST_F(WaveformListsTest, UnequalXyPointsRegisterNoValueList)
{
    const std::wstring xml =
        Graph(L"ID=\"1\" name=\"w\" type=\"XY\"",
              L"<XY><X_VALUES><DATA/><DATA/><DATA/></X_VALUES><Y_VALUES><DATA/><DATA/></Y_VALUES></XY>"
              L"<KEY_POINTS/>");
    EXPECT_EQ(PrepareWaveform(xml), E_UNEXPECTED);
    EXPECT_EQ(StoredNames(), (Texts{L"w", L"w\\keypoints"}));
    EXPECT_EQ(References(L"w\\keypoints"), Texts{});
}

TEST_F(WaveformListsTest, YtWithoutIncrementKeepsWhatWasStored)
{
    const std::wstring xml = Graph(L"ID=\"1\" name=\"w\" type=\"YT\"",
                                   L"<YT><X_INITIAL value=\"0\"/><Y_VALUES><DATA/></Y_VALUES></YT>");
    EXPECT_EQ(PrepareWaveform(xml), E_FAIL);
    EXPECT_EQ(Entries(L"YT_Y_w"), (Texts{L"list_type=YT", L"X_INITIAL=0"}));
    EXPECT_EQ(References(L"YT_Y_w"), Texts{L"w\\valuesYT\\0"});

    ClearStore();
    EXPECT_EQ(PrepareWaveform(Graph(L"ID=\"1\" name=\"w\" type=\"YT\"", L"<YT><X_INCREMENT value=\"1\"/></YT>")),
              E_FAIL);
    EXPECT_EQ(Entries(L"YT_Y_w"), Texts{L"list_type=YT"});
}

TEST_F(WaveformListsTest, StoreAnswersAndMissingAttributes)
{
    const std::wstring horizontal =
        Graph(L"ID=\"1\" name=\"w\" type=\"HORIZONTAL\"",
              L"<HORIZONTAL><Y_VALUES><DATA/></Y_VALUES></HORIZONTAL><KEY_POINTS><POINT/></KEY_POINTS>");
    struct Case {
        const char* what;
        std::wstring xml;
        std::function<void(WaveformListsTest&)> arrange;
        HRESULT result;
        Texts stored;
    } cases[] = {
        {"exists answers ok FALSE", horizontal, [](WaveformListsTest& t) { t.AnswerFalse("Exists"); }, S_FALSE,
         {}},
        {"exists of a value list answers ok FALSE", horizontal,
         [](WaveformListsTest& t) { t.AnswerFalse("Exists", L"HORIZONTAL_Y_w"); }, S_OK,
         {L"w", L"w\\keypoints"}},
        {"remove answers ok FALSE", horizontal,
         [](WaveformListsTest& t) {
             t.StoreEarlierList(L"w");
             t.AnswerFalse("Remove");
         },
         E_FAIL, {L"w"}},
        {"remove fails", horizontal,
         [](WaveformListsTest& t) {
             t.StoreEarlierList(L"w");
             t.FailStore("Remove", E_ACCESSDENIED);
         },
         E_ACCESSDENIED, {L"w"}},
        {"register fails", horizontal, [](WaveformListsTest& t) { t.FailStore("Register", E_ACCESSDENIED); },
         E_ACCESSDENIED, {}},
        {"register answers ok FALSE", horizontal, [](WaveformListsTest& t) { t.AnswerFalse("Register", L"w"); },
         E_UNEXPECTED, {}},
        {"value list refused", horizontal,
         [](WaveformListsTest& t) { t.AnswerFalse("Register", L"HORIZONTAL_Y_w"); }, E_UNEXPECTED,
         {L"w", L"w\\keypoints"}},
        {"key-point list refused", horizontal,
         [](WaveformListsTest& t) { t.AnswerFalse("Register", L"w\\keypoints"); }, S_OK,
         {L"HORIZONTAL_Y_w", L"w"}},
        {"references refused", horizontal, [](WaveformListsTest& t) { t.AnswerFalse("SetParameters"); }, E_FAIL,
         {L"HORIZONTAL_Y_w", L"w", L"w\\keypoints"}},
        {"references fail", horizontal,
         [](WaveformListsTest& t) { t.FailStore("SetParameters", E_ACCESSDENIED); }, E_ACCESSDENIED,
         {L"HORIZONTAL_Y_w", L"w", L"w\\keypoints"}},
        {"no store", horizontal, [](WaveformListsTest& t) { t.control->UseDtm(nullptr); }, E_NOINTERFACE, {}},
        {"no ID, earlier list removed", Graph(L"name=\"w\" type=\"XY\"", L""),
         [](WaveformListsTest& t) { t.StoreEarlierList(L"w"); }, E_FAIL, {}},
        {"no type", Graph(L"ID=\"1\" name=\"w\"", L""), [](WaveformListsTest&) {}, E_FAIL, {L"w"}},
        {"variable ID that is no number",
         Graph(L"ID=\"1\" name=\"w\" type=\"VERTICAL\"",
               L"<VERTICAL><X_VALUES><DATA><VARIABLE ID=\"abc\"/></DATA></X_VALUES></VERTICAL>"),
         [](WaveformListsTest&) {}, DISP_E_TYPEMISMATCH, {L"VERTICAL_X_w", L"w"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        simulator->ClearInjections();
        control->UseDtm(simulator);
        ClearStore();
        c.arrange(*this);
        EXPECT_EQ(PrepareWaveform(c.xml), c.result);
        EXPECT_EQ(StoredNames(), c.stored);
        // Nothing is registered for a waveform the store cannot look up.
        if (c.result == S_FALSE) {
            EXPECT_EQ(NamesGiven("Register"), Texts{});
        }
    }
}
