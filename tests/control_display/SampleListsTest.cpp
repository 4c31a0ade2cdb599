// The flow meter's pages describe every chart, graph and grid to the store, each with its members.
#include <algorithm>
#include <fstream>
#include <sstream>

#include "DisplayListsFixture.h"

namespace {

std::string SourcePath(const std::string& relative)
{
    const char* root = std::getenv("LUMIVEX_SOURCE_DIR");
    return std::string(root != nullptr ? root : LUMIVEX_TEST_SOURCE_DIR) + "/" + relative;
}

std::string FileText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

}  // namespace

class SampleListsTest : public DisplayListsTest {
public:
    void SetUp() override
    {
        DisplayListsTest::SetUp();
        ASSERT_EQ(simulator->LoadDeviceFile(SourcePath("examples/flow-meter/device.xml")), S_OK)
            << simulator->LoadError();
        ASSERT_EQ(control->InitializeSchemaCache(CComBSTR(Wide(SourcePath("peers/frame/schemas")).c_str())), S_OK);
        ASSERT_EQ(control->SetDisplay(CComBSTR(FileText(SourcePath("examples/flow-meter/menu.xml")).c_str())), S_OK);
    }

    // The page document of one menu, as a page display prepares it.
    CComPtr<IXMLDOMNode> Page(ULONG menuId)
    {
        CComPtr<IXMLDOMNode> menu;
        const std::wstring query = L"//MENU[@ID = " + std::to_wstring(menuId) + L"]";
        control->MenuDocument()->selectSingleNode(CComBSTR(query.c_str()), &menu);
        EXPECT_TRUE(menu);
        CComPtr<IXMLDOMNode> page;
        EXPECT_EQ(control->PrepareMenuNodeForDisplay(menu, &page), S_OK);
        return page;
    }

    // Each object of the page and each of its members, in the order the page's walk takes them.
    void DescribeObjects(IXMLDOMNode* page)
    {
        struct Kind {
            const wchar_t* objects;
            const wchar_t* members;
        } kinds[] = {{L"//GRID", L"./VECTOR"}, {L"//GRAPH", L"./MEMBER/WAVEFORM"}, {L"//CHART", L"./MEMBER/SOURCE"}};
        for (size_t kind = 0; kind < 3; ++kind) {
            CComPtr<IXMLDOMNodeList> objects;
            ASSERT_EQ(S_OK, page->selectNodes(CComBSTR(kinds[kind].objects), &objects));
            CComPtr<IXMLDOMNode> object;
            while (objects->nextNode(&object) == S_OK && object) {
                CComBSTR name;
                ASSERT_EQ(S_OK, GetXMLNodeBSTR(&name, object, CComBSTR(L"@name")));
                SCOPED_TRACE(Narrow(std::wstring(name.View())));
                const HRESULT described = kind == 0   ? control->PrepareGridList(object, name)
                                          : kind == 1 ? control->PrepareGraphList(object, name)
                                                      : control->PrepareChartList(object, name);
                EXPECT_EQ(described, S_OK);
                CComPtr<IXMLDOMNodeList> members;
                ASSERT_EQ(S_OK, object->selectNodes(CComBSTR(kinds[kind].members), &members));
                LONG count = 0;
                members->get_length(&count);
                for (LONG j = 0; j < count; ++j) {
                    CComPtr<IXMLDOMNode> member;
                    ASSERT_EQ(S_OK, members->get_item(j, &member));
                    CComBSTR memberName;
                    GetXMLNodeBSTR(&memberName, member, CComBSTR(kind == 0 ? L"@label" : L"@name"));
                    const HRESULT prepared =
                        kind == 0   ? control->PrepareVectorParamList(member, CComVariant(name), memberName, name, j)
                        : kind == 1 ? control->PrepareWaveformParamList(member, CComVariant(name), memberName, name, j)
                                    : control->PrepareSourceParamList(nullptr, member, CComVariant(name), memberName);
                    EXPECT_EQ(prepared, S_OK) << Narrow(std::wstring(memberName.View()));
                }
                object = nullptr;
            }
        }
    }
};

TEST_F(SampleListsTest, EveryChartGraphAndGridOfTheFlowMeterRegistersItsLists)
{
    CComPtr<IXMLDOMNode> process = Page(21);
    CComPtr<IXMLDOMNode> profile = Page(25);
    ASSERT_TRUE(process && profile);
    DescribeObjects(process);
    DescribeObjects(profile);

    struct Expected {
        const wchar_t* name;
        const wchar_t* parent;
        const wchar_t* entry;
        Texts references;
    } expected[] = {
        // Every chart type of the page: strip, gauge, horizontal bar, scope, sweep, vertical bar.
        {L"flow_trend", L"(empty)", L"chart_type=STRIP", {}},
        {L"flow_gauge", L"(empty)", L"chart_type=GAUGE", {}},
        {L"temperature_bar", L"(empty)", L"chart_type=HORIZONTAL_BAR", {}},
        {L"flow_scope", L"(empty)", L"chart_type=SCOPE", {}},
        {L"flow_sweep", L"(empty)", L"chart_type=SWEEP", {}},
        {L"level_bar", L"(empty)", L"chart_type=VERTICAL_BAR", {}},
        {L"volume_source", L"flow_trend", L"type=source", {L"UI4 1101"}},
        {L"mass_source", L"flow_trend", L"type=source", {L"UI4 1102"}},
        {L"gauge_source", L"flow_gauge", L"type=source", {L"UI4 1101"}},
        {L"temperature_source", L"temperature_bar", L"type=source", {L"UI4 1103"}},
        {L"profile_graph", L"(empty)", L"type=graph", {}},
        {L"profile_yt", L"profile_graph", L"list_type=waveform", {}},
        {L"profile_yt\\keypoints", L"profile_yt", L"list_type=keypoints", {L"profile_yt\\keypoints\\0"}},
        {L"YT_Y_profile_yt", L"profile_yt", L"list_type=YT", {L"UI4 1120", L"UI4 1121", L"UI4 1122"}},
        {L"reference_xy", L"profile_graph", L"list_type=waveform", {}},
        {L"XY_X_reference_xy", L"reference_xy", L"list_type=XY",
         {L"reference_xy\\valuesXY\\0", L"reference_xy\\valuesXY\\1", L"reference_xy\\valuesXY\\2"}},
        {L"XY_Y_reference_xy", L"reference_xy", L"list_type=XY",
         {L"reference_xy\\valuesXY\\0", L"reference_xy\\valuesXY\\1", L"reference_xy\\valuesXY\\2"}},
        {L"limit_line", L"profile_graph", L"list_type=waveform", {}},
        {L"HORIZONTAL_Y_limit_line", L"limit_line", L"list_type=HORIZONTAL", {L"UI4 1123"}},
        {L"pipe_center", L"profile_graph", L"list_type=waveform", {}},
        {L"VERTICAL_X_pipe_center", L"pipe_center", L"list_type=VERTICAL", {L"pipe_center\\valuesVER\\0"}},
        {L"calibration_grid", L"(empty)", L"type=grid", {}},
        {L"0_Flow", L"calibration_grid", L"label=Flow",
         {L"calibration_grid\\0\\0", L"calibration_grid\\0\\1", L"calibration_grid\\0\\2"}},
        {L"1_Correction", L"calibration_grid", L"label=Correction", {L"UI4 1130", L"UI4 1131", L"UI4 1132"}},
    };
    Texts names;
    for (const Expected& list : expected) {
        SCOPED_TRACE(Narrow(list.name));
        names.push_back(list.name);
        ASSERT_TRUE(Stored(list.name));
        EXPECT_EQ(Parent(list.name), list.parent);
        const Texts entries = Entries(list.name);
        EXPECT_NE(std::find(entries.begin(), entries.end(), list.entry), entries.end());
        EXPECT_EQ(References(list.name), list.references);
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(StoredNames(), names);
}
