/*
 * Runs node queries in two selection languages: XSL Patterns, which a new document starts with,
 * and XPath. Some tests check single rules, such as names with prefixes, the nearest ancestor,
 * refused queries and the translation of a pattern into XPath. Two tables then list queries with a
 * document, a start node, the expected count and the expected first node, and RunSystemQueries
 * works through each table in its language. MenuVocabularyTest ties the tables to kMenuVocabulary,
 * so an entry there needs a case here for each language it names.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <iterator>
#include <regex>
#include <string>

#include "XmlTestSupport.h"
#include "control/MenuVocabulary.h"
#include "platform/msxml/XslPatterns.h"

namespace {

// An FDT function-call document: a default namespace and the func: and ops: prefixes.
constexpr const wchar_t* kFunctionCall =
    L"<?xml version=\"1.0\"?><FDT xmlns=\"urn:call\" xmlns:func=\"urn:functions\" xmlns:ops=\"urn:phases\">"
    L"<FDTFunctionCall func:functionId=\"17\" ops:operationPhase=\"engineering\"/></FDT>";

// Unprefixed elements are in the default namespace, while ApplicationId and the name attributes
// have prefixes, so one document serves both ways of writing a name. functionId has no prefix and
// thus no namespace.
constexpr const wchar_t* kFunctions =
    L"<FDT xmlns=\"urn:functions\" xmlns:appId=\"urn:ids\" xmlns:fdt=\"urn:types\">"
    L"<Functions><StandardFunction functionId=\"3\" fdt:name=\"Observe\">"
    L"<Inner><appId:ApplicationId applicationId=\"fdtObserve\"/></Inner></StandardFunction>"
    L"<Function functionId=\"4\" fdt:name=\"MainOperation\"/></Functions></FDT>";

TEST(XslPatternTest, PrefixedAndDefaultNamespaceNamesMatchAsWritten)
{
    CComPtr<IXMLDOMDocument2> call = LoadDocument(kFunctionCall);
    // Names in the query are compared with the names as written in the document, prefix included.
    // FDT therefore matches although it is in the default namespace urn:call, and func: needs no
    // declaration made known to the query. In plain XPath 1.0 an unprefixed name would match no
    // element that has a namespace.
    CComPtr<IXMLDOMNode> id = SelectOne(call, L"FDT/FDTFunctionCall/@func:functionId");
    ASSERT_TRUE(id);
    EXPECT_EQ(L"17", TextOf(id));
    // The star stands for the root whatever its name; the rest is matched as before.
    CComPtr<IXMLDOMNode> phase = SelectOne(call, L"*/FDTFunctionCall/@ops:operationPhase");
    ASSERT_TRUE(phase);
    EXPECT_EQ(L"engineering", TextOf(phase));

    CComPtr<IXMLDOMDocument2> functions = LoadDocument(kFunctions);
    // The 3 has no quotes, so the attribute's text is compared as a number.
    CComPtr<IXMLDOMNode> standard = SelectOne(functions, L"//StandardFunction[@functionId=3]");
    ASSERT_TRUE(standard);
    EXPECT_EQ(L"Observe", TextOf(SelectOne(standard, L"@fdt:name")));
    // Queries started from a node are relative to it: Inner is a child of this StandardFunction.
    EXPECT_EQ(L"fdtObserve", TextOf(SelectOne(standard, L"Inner/appId:ApplicationId/@applicationId")));
    EXPECT_TRUE(SelectOne(functions, L"//*[@functionId=4]"));
    // No function has id 5. A valid query without a match answers S_FALSE, unlike a bad query,
    // which fails.
    SelectOne(functions, L"//Function[@functionId=5]", S_FALSE);
}

TEST(XslPatternTest, AncestorIsTheNearestMatchingOne)
{
    CComPtr<IXMLDOMDocument2> page = LoadDocument(
        L"<MENU><CHART ID=\"1\"><ITEM><CHART ID=\"2\"><SOURCE ID=\"3\"><MEMBER><VARIABLE ID=\"9\"/></MEMBER>"
        L"</SOURCE></CHART></ITEM></CHART>"
        L"<GUI_ELEMENT guitype=\"Val\" ID=\"10\"><GUI_ELEMENT guitype=\"Image\" ID=\"11\"><GUI_ELEMENT "
        L"guitype=\"Group\" ID=\"12\"><VARIABLE ID=\"20\"/></GUI_ELEMENT></GUI_ELEMENT></GUI_ELEMENT></MENU>");
    CComPtr<IXMLDOMNode> variable = SelectOne(page, L"//VARIABLE[@ID=9]");
    ASSERT_TRUE(variable);
    // Variable 9 is inside chart 2, which is inside chart 1. The pattern ancestor(CHART) gives the
    // inner one, where the XPath axis would select both, with chart 1 first in document order.
    EXPECT_EQ(L"2", TextOf(SelectOne(variable, L"ancestor(CHART)/@ID")));
    // An ancestor found this way works as the start of the next query as well.
    EXPECT_EQ(L"3", TextOf(SelectOne(SelectOne(variable, L"ancestor(SOURCE)"), L"@ID")));
    SelectOne(variable, L"ancestor(GRAPH)", S_FALSE);

    CComPtr<IXMLDOMNode> grouped = SelectOne(page, L"//VARIABLE[@ID=20]");
    // The condition is applied before the nearest is chosen. From variable 20 upwards come 12
    // (Group), 11 (Image) and 10 (Val); 12 fails the condition, so 11 is the answer rather than
    // nothing. The missing blank in and@guitype is part of what must be accepted.
    CComPtr<IXMLDOMNode> display =
        SelectOne(grouped, L"ancestor(GUI_ELEMENT[@guitype!='Val' and@guitype!='Group'])");
    ASSERT_TRUE(display);
    EXPECT_EQ(L"11", TextOf(SelectOne(display, L"@ID")));
}

TEST(XslPatternTest, PageQueriesOfTheSystemRunUnchanged)
{
    CComPtr<IXMLDOMDocument2> page = LoadDocument(
        L"<MENU parentQualifier=\"\"><TR><TD Column=\"1\" Row=\"1\">"
        L"<ITEM><VARIABLE ID=\"1\" class=\"DYNAMIC\"/></ITEM>"
        L"<ITEM><MENU><VARIABLE ID=\"2\"/></MENU></ITEM>"
        L"<ITEM><GUI_ELEMENT guitype=\"Group\"><TR><TD><ITEM><VALUE><VARIABLE ID=\"3\"/></VALUE></ITEM></TD></TR>"
        L"</GUI_ELEMENT></ITEM>"
        L"<ITEM><EDIT_DISPLAY><VARIABLE ID=\"4\"/></EDIT_DISPLAY></ITEM>"
        L"</TD></TR></MENU>");
    CComPtr<IXMLDOMNode> root = SelectOne(page, L"/MENU");
    ASSERT_TRUE(root);
    // Of the four variables, 1 stands in a plain item, 2 below a MENU, 3 in a Group and 4 in an
    // EDIT_DISPLAY. This query keeps 1 only, the next finds 3 through the group's own grid, and
    // the one after finds 4.
    EXPECT_EQ(1, CountOf(root, L"./TR/TD/ITEM[not(MENU) and not(EDIT_DISPLAY) and not(GUI_ELEMENT[@guitype=\"Group\"])]//VARIABLE"));
    EXPECT_EQ(1, CountOf(root, L"./TR/TD/ITEM/GUI_ELEMENT[@guitype=\"Group\"]/TR/TD/ITEM[not(MENU) and not(EDIT_DISPLAY) and not(GUI_ELEMENT[@guitype=\"Group\"])]//VARIABLE"));
    EXPECT_EQ(1, CountOf(root, L"./TR/TD/ITEM/EDIT_DISPLAY//VARIABLE"));
    // Without the Group condition the item around the Group counts again, and // reaches down
    // through it: variables 1 and 3.
    EXPECT_EQ(2, CountOf(root, L"./TR/TD/ITEM[not(MENU) and not(EDIT_DISPLAY)]//VARIABLE"));
    // These are the same items as before, but only variable 3 is wrapped in a VALUE.
    EXPECT_EQ(1, CountOf(root, L"./TR/TD/ITEM[not(MENU) and not(EDIT_DISPLAY)]//VALUE"));
    // With quotes the attribute is compared as text, so a Column written as 01 would not match.
    EXPECT_TRUE(SelectOne(root, L"TR/TD[@Column='1' and @Row='1']"));
    EXPECT_TRUE(SelectOne(root, L".//VARIABLE[contains(@class,'DYNAMIC')]"));
    EXPECT_TRUE(SelectOne(page, L"//@guitype"));
    EXPECT_EQ(L"3", TextOf(SelectOne(page, L"//VALUE/VARIABLE/@ID")));
}

TEST(XslPatternTest, FirstInDocumentOrderAndFailuresForBadQueries)
{
    CComPtr<IXMLDOMDocument2> document = LoadDocument(L"<R><a n=\"1\"><a n=\"2\"/></a><a n=\"3\"/></R>");
    // Document order puts an element before its children, so the order is 1, 2, 3, and the nested
    // a counts as well.
    EXPECT_EQ(L"1", TextOf(SelectOne(document, L"//a/@n")));
    EXPECT_EQ(3, CountOf(document, L"//a"));
    CComPtr<IXMLDOMNode> none;
    // Each of these must fail rather than find nothing: an unclosed bracket, the $eq$ operator, an
    // @ without a name, no text at all, and an expression whose value is a number and not a set of
    // nodes.
    for (const wchar_t* bad : {L"//a[", L"a $eq$ 1", L"@", L"", L"count(//a)"}) {
        none = nullptr;
        EXPECT_TRUE(FAILED(document->selectSingleNode(CComBSTR(bad), &none))) << WideToUtf8(std::wstring_view(bad));
        EXPECT_EQ(nullptr, none.p);
    }
}

TEST(XslPatternTest, TranslationTable)
{
    // A pattern and the XPath it becomes. Names turn into comparisons with name(), which gives the
    // name as written with its prefix, so no namespace needs declaring. ancestor(CHART) gets [1],
    // and since the ancestor axis counts outwards from the node, that is the nearest match. p:*
    // turns into a test on the start of the name, while dots, text() and numbers stay as they are.
    struct Case {
        const char* pattern;
        const char* xpath;
    } cases[] = {
        {"ITEM/MENU", "*[name()='ITEM']/*[name()='MENU']"},
        {"@func:functionId", "@*[name()='func:functionId']"},
        {"ancestor(CHART)", "ancestor::*[name()='CHART'][1]"},
        {"a[@x!='1' and@y='2']", "*[name()='a'][@*[name()='x']!='1' and @*[name()='y']='2']"},
        {"p:*", "*[starts-with(name(),'p:')]"},
        {"./MEMBER//VARIABLE", "./*[name()='MEMBER']//*[name()='VARIABLE']"},
        {"//MENU[@ID=12]/..", "//*[name()='MENU'][@*[name()='ID']=12]/.."},
        {"*[not(text())]", "*[not(text())]"},
    };
    for (const Case& c : cases) {
        std::string xpath;
        ASSERT_TRUE(msxml::TranslateXslPattern(c.pattern, &xpath)) << c.pattern;
        // The XPath is compared letter by letter, so a translation that differs only in its blanks
        // fails too. One such blank is added after the "and" of the fourth row.
        EXPECT_EQ(c.xpath, xpath) << c.pattern;
    }
    // The path a/b inside ancestor() is refused. The output must keep its old value on refusal, so
    // it is filled beforehand to make a change visible.
    std::string unchanged = "kept";
    EXPECT_FALSE(msxml::TranslateXslPattern("ancestor(a/b)", &unchanged));
    EXPECT_EQ("kept", unchanged);
}

// The held menu document as the DTM sends it, before and after document intake switches it to XPath.
constexpr const wchar_t* kHeldMenu =
    L"<MENU ID=\"0\" name=\"Root\" label=\"Device\" options=\"Start;Stop\">"
    L"<ITEM qualifier=\"TOP\"><MENU ID=\"100000\" name=\"Online\" label=\"Online\" access=\"online\">"
    L"<ITEM><MENU ID=\"10\" name=\"Menu_Device\" label=\"Device\" access=\"custom\" validity=\"true\">"
    L"<ITEM><EDIT_DISPLAY ID=\"11\" label=\"Edit\"><VALUE validity=\"true\"><VARIABLE ID=\"5\" class=\"DYNAMIC\"/>"
    L"</VALUE></EDIT_DISPLAY></ITEM>"
    L"<ITEM qualifier=\"\"><GUI_ELEMENT ID=\"12\" guitype=\"Group\"><ITEM><VALUE validity=\"true\">"
    L"<VARIABLE ID=\"6\" class=\"CONTAINED|DYNAMIC\"/></VALUE></ITEM></GUI_ELEMENT></ITEM>"
    L"<ITEM><GRAPH ID=\"13\"><MEMBER><WAVEFORM ID=\"14\" EXIT_ACTIONS=\"true\"/></MEMBER></GRAPH></ITEM>"
    L"<ITEM><CHART ID=\"15\"><MEMBER><SOURCE ID=\"16\" EXIT_ACTIONS=\"true\"/></MEMBER></CHART></ITEM>"
    L"<ITEM qualifier=\"HIDDEN\"><VALUE validity=\"false\"><VARIABLE ID=\"7\" class=\"LOCAL\"/></VALUE></ITEM>"
    L"<ITEM><MENU ID=\"17\" name=\"Menu_View\" label=\"View\"/></ITEM>"
    L"</MENU></ITEM></MENU></ITEM>"
    L"<ITEM><MENU ID=\"200000\" name=\"Offline\" label=\"Offline\"><ITEM><MENU ID=\"20\" name=\"OfflineWindow_A\">"
    L"<ITEM><MENU ID=\"21\" access=\"online\"/></ITEM></MENU></ITEM></MENU></ITEM>"
    L"<ITEM><MENU ID=\"10001\" name=\"Bus\"/></ITEM>"
    L"<ITEM><MENU ID=\"30\" name=\"__enh__diagnosis__\"/></ITEM><ITEM><MENU ID=\"31\" name=\"Menu_Q_Options\"/></ITEM>"
    L"<ITEM><MENU ID=\"32\" name=\"Menu_Options\"/></ITEM><ITEM><MENU ID=\"33\" name=\"__enh__process_values__\"/></ITEM>"
    L"<ITEM><MENU ID=\"34\" name=\"Menu_Q_View\"/></ITEM><ITEM><MENU ID=\"35\" name=\"__enh__device__\"/></ITEM>"
    L"<ITEM><MENU ID=\"36\" name=\"Menu_Q_Device\"/></ITEM>"
    L"</MENU>";

// A page document as page preparation leaves it: the grid, a group in a group, an edit display, display
// objects with their members, a picture and a layout marker.
constexpr const wchar_t* kPage =
    L"<MENU ID=\"10\" parentQualifier=\"TOP\" access=\"online\">"
    L"<TR Column=\"0\" Row=\"1\" Span=\"0\"><TD Column=\"1\" Row=\"1\" Span=\"1\">"
    L"<ITEM qualifier=\"READ_ONLY\"><VALUE value_object=\"7\" validity=\"true\" value=\"1.5\">"
    L"<VARIABLE ID=\"7\" displayId=\"500000\" name=\"v7\" class=\"DYNAMIC\" PRE_EDIT_ACTIONS=\"true\">"
    L"<ENUMERATOR value=\"1\" description=\"One\" help=\"First\"/></VARIABLE></VALUE></ITEM>"
    L"<ITEM><MENU ID=\"30\"><VARIABLE ID=\"31\"/></MENU></ITEM>"
    L"<ITEM><EDIT_DISPLAY ID=\"11\"><VALUE value_object=\"5\"><VARIABLE ID=\"5\"/></VALUE></EDIT_DISPLAY></ITEM>"
    L"</TD><TD Column=\"2\" Row=\"1\" Span=\"1\">"
    L"<ITEM><GUI_ELEMENT ID=\"12\" guitype=\"Group\"><TR Column=\"0\" Row=\"1\" Span=\"0\"><TD Column=\"1\" Row=\"1\" Span=\"1\">"
    L"<ITEM><VALUE value_object=\"6\"><VARIABLE ID=\"6\"/></VALUE></ITEM>"
    L"<ITEM><GUI_ELEMENT ID=\"40\" guitype=\"Group\"><TR><TD><ITEM><VALUE value_object=\"41\"><VARIABLE ID=\"41\"/>"
    L"</VALUE></ITEM></TD></TR></GUI_ELEMENT></ITEM>"
    L"</TD></TR></GUI_ELEMENT></ITEM>"
    L"</TD></TR>"
    L"<TR Column=\"0\" Row=\"2\" Span=\"0\"><TD Column=\"1\" Row=\"2\" Span=\"1\">"
    L"<ITEM><GRAPH ID=\"13\" name=\"g13\" cycle_time=\"500\" x_axis=\"ax\"><AXIS ID=\"1\" name=\"ax\" min=\"-10.5\""
    L" max=\"abc\" unit=\"mm\" help=\"Position\" scaling=\"LINEAR\"/><MEMBER>"
    L"<WAVEFORM ID=\"14\" name=\"w14\" type=\"yt\" REFRESH_ACTIONS=\"true\" emphasis=\"true\" line_type=\"DATA1\""
    L" line_color=\"0x00FF00\" y_axis=\"ax\"><NUMBER_OF_POINTS value=\"2\"/>"
    L"<KEY_POINTS><POINT/><POINT/></KEY_POINTS>"
    L"<YT><X_INITIAL value=\"0\"/><X_INCREMENT value=\"1\"/><Y_VALUES><VALUE value_object=\"8\">"
    L"<VARIABLE ID=\"8\" unit=\"mA\"/></VALUE><DATA/></Y_VALUES></YT>"
    L"<XY><X_VALUES><DATA/><DATA/></X_VALUES><Y_VALUES><VALUE value_object=\"9\"><VARIABLE ID=\"9\"/></VALUE>"
    L"</Y_VALUES></XY>"
    L"<HORIZONTAL><Y_VALUES><DATA/></Y_VALUES></HORIZONTAL>"
    L"<VERTICAL><X_VALUES><VALUE value_object=\"10\"><VARIABLE ID=\"10\"/></VALUE></X_VALUES></VERTICAL>"
    L"</WAVEFORM></MEMBER></GRAPH></ITEM>"
    L"</TD><TD Column=\"2\" Row=\"2\" Span=\"1\">"
    L"<ITEM><CHART ID=\"15\" name=\"c15\" length=\"60\" display_height=\"SMALL\"><MEMBER><SOURCE ID=\"16\" name=\"s16\"><AXIS ID=\"2\" constant_unit=\"bar\"/>"
    L"<MEMBER><VALUE value_object=\"17\"><VARIABLE ID=\"17\" unit=\"bar\"/></VALUE></MEMBER></SOURCE></MEMBER>"
    L"</CHART></ITEM>"
    L"<ITEM><GRID ID=\"18\" name=\"grid\" handling=\"Read\" orientation=\"VERTICAL\"><VECTOR label=\"Speed\"><DATA value_object=\"19\"/>"
    L"<VALUE value_object=\"20\"><VARIABLE ID=\"20\"/></VALUE></VECTOR></GRID></ITEM>"
    L"<ITEM><GUI_ELEMENT ID=\"21\" guitype=\"BarVal\"><ITEM><VALUE value_object=\"22\"><VARIABLE ID=\"22\"/></VALUE>"
    L"</ITEM></GUI_ELEMENT></ITEM>"
    L"<ITEM qualifier=\"INLINE\"><IMAGE ID=\"23\" path=\"\" name=\"logo\"/></ITEM><COLUMNBREAK/>"
    L"</TD></TR></MENU>";

// A Group element made into a document of its own (page preparation of a group).
constexpr const wchar_t* kGroup = L"<GUI_ELEMENT ID=\"12\" guitype=\"Group\"><ITEM><VARIABLE ID=\"6\"/></ITEM></GUI_ELEMENT>";

// The FDT documents of Init, with the namespaces of the published schemas.
constexpr const wchar_t* kFdtFunctionCall =
    L"<FDT xmlns=\"x-schema:DTMFunctionCallSchema.xml\" xmlns:func=\"x-schema:DTMFunctionsSchema.xml\" "
    L"xmlns:ops=\"x-schema:FDTOperationPhaseSchema.xml\"><FDTFunctionCall func:functionId=\"4\" "
    L"ops:operationPhase=\"engineering\"/></FDT>";
// Function 4 has no ApplicationId of its own; the id hangs on the FunctionGroup around it, while
// StandardFunction 3 has one inside. The table has rows for both places, one query starting at the
// function and one at its parent.
constexpr const wchar_t* kFdtFunctions =
    L"<FDT xmlns=\"x-schema:DTMFunctionsSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\" "
    L"xmlns:appId=\"x-schema:FDTApplicationIdSchema.xml\"><Functions>"
    L"<StandardFunction functionId=\"3\" fdt:name=\"Observe\"><appId:ApplicationId applicationId=\"fdtObserve\"/>"
    L"</StandardFunction><FunctionGroup><appId:ApplicationId applicationId=\"fdtConfiguration\"/>"
    L"<Function functionId=\"4\" fdt:name=\"Setup\"/></FunctionGroup></Functions></FDT>";

// An element as its name and its first attribute's value; any other node as its text.
std::wstring Describe(IXMLDOMNode* node)
{
    // If the type cannot be read, this value remains and the node is described by its text, like
    // any node that is not an element.
    DOMNodeType type = NODE_INVALID;
    node->get_nodeType(&type);
    if (type != NODE_ELEMENT)
        return TextOf(node);
    std::wstring text = NameOf(node);
    CComPtr<IXMLDOMNamedNodeMap> attributes;
    CComPtr<IXMLDOMNode> first;
    // An element without attributes gives its bare name, such as ITEM, while one whose first
    // attribute is empty ends in a colon: an ITEM with an empty qualifier becomes "ITEM:". Only
    // the first attribute counts, so putting a new one in front of it in a document changes the
    // texts the tables expect.
    if (node->get_attributes(&attributes) == S_OK && attributes->get_item(0, &first) == S_OK)
        text += L":" + TextOf(first);
    return text;
}

// One row of the tables. RunSystemQueries uses all of its columns, while HasCase looks only at the
// query.
struct SystemQuery {
    const wchar_t* document;
    const wchar_t* start;  // selects the context node from the document; empty: the document itself
    const wchar_t* query;  // exactly as the system writes it, numbers filled in
    LONG count;
    const wchar_t* first;  // Describe of the first node in document order; unused when count is 0
};

// Runs each case twice over, once for the whole list and once for a single node, and checks that
// the two agree. The document is loaded anew for every case, so the selection language and any
// state left by one query cannot reach the next. A failing ASSERT leaves the function, so the
// cases after it do not run, while a failing EXPECT lets them go on.
void RunSystemQueries(const SystemQuery* cases, size_t count, bool xpath)
{
    for (size_t i = 0; i < count; ++i) {
        const SystemQuery& c = cases[i];
        // The start is part of the label because the same query appears in several rows with
        // different starts.
        std::string label = WideToUtf8(std::wstring_view(c.query)) + " from '" + WideToUtf8(std::wstring_view(c.start)) + "'";
        CComPtr<IXMLDOMDocument2> document = NewDocument();
        // This is set ahead of loadXML, since it applies to the loading. The namespaces of the FDT
        // documents have the form of references to schema files.
        ASSERT_EQ(S_OK, document->put_resolveExternals(VARIANT_FALSE));
        VARIANT_BOOL loaded = VARIANT_FALSE;
        ASSERT_EQ(S_OK, document->loadXML(CComBSTR(c.document), &loaded)) << label;
        if (xpath) {
            // The switch comes before the start node is selected, so a start such as //MENU[@ID =
            // 200000] is read as XPath too.
            ASSERT_EQ(S_OK, document->setProperty(CComBSTR(L"SelectionLanguage"), CComVariant(L"XPath")));
        }
        CComPtr<IXMLDOMNode> context(document);
        // An empty start keeps the document itself as the context, so that a leading name such as
        // FDT means the root element. Where a start matches several nodes, the first is used:
        // /MENU/TR/TD on kPage is column 1 of row 1.
        if (*c.start) {
            CComPtr<IXMLDOMNode> start;
            ASSERT_EQ(S_OK, document->selectSingleNode(CComBSTR(c.start), &start)) << label;
            context = start;
        }
        CComPtr<IXMLDOMNodeList> nodes;
        // A query that is refused ends the run here; one that finds nothing still answers S_OK,
        // with an empty list.
        ASSERT_EQ(S_OK, context->selectNodes(CComBSTR(c.query), &nodes)) << label;
        // Not 0, because a call that leaves it untouched would then pass in the cases that expect
        // no nodes.
        LONG length = -1;
        nodes->get_length(&length);
        EXPECT_EQ(c.count, length) << label;
        CComPtr<IXMLDOMNode> single;
        HRESULT hr = context->selectSingleNode(CComBSTR(c.query), &single);
        if (c.count == 0) {
            // For a single node, no match is S_FALSE with a null pointer and not a failure.
            EXPECT_EQ(S_FALSE, hr) << label;
            EXPECT_EQ(nullptr, single.p) << label;
            continue;
        }
        ASSERT_EQ(S_OK, hr) << label;
        EXPECT_EQ(c.first, Describe(single)) << label;
        CComPtr<IXMLDOMNode> firstOfList;
        ASSERT_EQ(S_OK, nodes->get_item(0, &firstOfList)) << label;
        // The single node has to be the very object at the head of the list, not just one with the
        // same description.
        EXPECT_TRUE(firstOfList.IsEqualObject(single)) << label;
    }
}

// Every query that the system asks of a document the loader made, in MSXML's default language.
const SystemQuery kXslPatternQueries[] = {
        // FDT Init: function id, application id (found downwards and upwards), name, operation phase.
        {kFdtFunctionCall, L"", L"FDT/FDTFunctionCall/@func:functionId", 1, L"4"},
        {kFdtFunctionCall, L"", L"*/FDTFunctionCall/@ops:operationPhase", 1, L"engineering"},
        {kFdtFunctions, L"", L"//StandardFunction[@functionId=3]", 1, L"StandardFunction:3"},
        {kFdtFunctions, L"//StandardFunction[@functionId=3]", L"appId:ApplicationId/@applicationId", 1, L"fdtObserve"},
        {kFdtFunctions, L"", L"//StandardFunction[@functionId=4]", 0, L""},
        {kFdtFunctions, L"", L"//Function[@functionId=4]", 1, L"Function:4"},
        {kFdtFunctions, L"//Function[@functionId=4]", L"appId:ApplicationId/@applicationId", 0, L""},
        {kFdtFunctions, L"//Function[@functionId=4]/..", L"appId:ApplicationId/@applicationId", 1, L"fdtConfiguration"},
        {kFdtFunctions, L"", L"//*[@functionId=4]", 1, L"Function:4"},
        {kFdtFunctions, L"//*[@functionId=4]", L"@fdt:name", 1, L"Setup"},
        // The offline menus in their abbreviated form, which reads the same in either language.
        {kHeldMenu, L"", L"//MENU[@ID = 200000]", 1, L"MENU:200000"},
        {kHeldMenu, L"//MENU[@ID = 200000]", L"ITEM//MENU", 2, L"MENU:20"},
        {kHeldMenu, L"//MENU[@ID = 200000]/ITEM/MENU", L"@ID", 1, L"20"},
        {kHeldMenu, L"//MENU[@ID = 21]", L"@access", 1, L"online"},
        // Page preparation.
        {kPage, L"", L"/MENU", 1, L"MENU:10"},
        {kPage, L"", L"/EDIT_DISPLAY", 0, L""},
        {kPage, L"", L"/GUI_ELEMENT[@guitype='Group']", 0, L""},
        {kGroup, L"", L"/GUI_ELEMENT[@guitype='Group']", 1, L"GUI_ELEMENT:12"},
        {kGroup, L"", L"/GUI_ELEMENT", 1, L"GUI_ELEMENT:12"},
        {kPage, L"", L"//VARIABLE", 11, L"VARIABLE:7"},
        {kPage, L"/MENU", L"./ITEM/MENU", 0, L""},
        {kPage, L"/MENU/TR/TD/ITEM", L"./MENU", 0, L""},
        {kPage, L"", L"//IMAGE[@path=\"\"]", 1, L"IMAGE:23"},
        // Page grid.
        {kPage, L"/MENU", L"//COLUMNBREAK", 1, L"COLUMNBREAK"},
        {kPage, L"/MENU", L"//IMAGE", 1, L"IMAGE:23"},
        {kPage, L"//IMAGE", L"..", 1, L"ITEM:INLINE"},
        {kPage, L"/MENU/TR", L"TD[@Column='2' and @Row='1']", 1, L"TD:2"},
        {kPage, L"/MENU/TR", L"TD[@Column='3' and @Row='1']", 0, L""},
        {kPage, L"/MENU/TR/TD", L"@Column", 1, L"1"},
        {kPage, L"/MENU/TR/TD", L"@Row", 1, L"1"},
        {kPage, L"/MENU/TR", L"@Span", 1, L"0"},
        {kPage, L"//IMAGE/..", L"@qualifier", 1, L"INLINE"},
        {kPage, L"//GUI_ELEMENT[@ID=12]", L"@guitype", 1, L"Group"},
        {kPage, L"//GUI_ELEMENT[@ID=12]", L"@display_width", 0, L""},
        // Page preparation: a variable's type, a picture's path.
        {kPage, L"//VARIABLE[@ID=7]", L"@type", 0, L""},
        {kPage, L"//IMAGE", L"@path", 1, L""},
        // Leaving a page: the node search in the previous text, which the loader made.
        {kHeldMenu, L"//MENU[@ID=10]", L"./@ID", 1, L"10"},
        // Parameter table: the four variable lists, the display objects and the attributes read.
        {kPage, L"/MENU",
         L"./TR/TD/ITEM[not(MENU) and not(EDIT_DISPLAY) and not(GUI_ELEMENT[@guitype=\"Group\"])]//VARIABLE", 7,
         L"VARIABLE:7"},
        {kPage, L"/MENU",
         L"./TR/TD/ITEM/GUI_ELEMENT[@guitype=\"Group\"]/TR/TD/ITEM[not(MENU) and not(EDIT_DISPLAY) and "
         L"not(GUI_ELEMENT[@guitype=\"Group\"])]//VARIABLE",
         1, L"VARIABLE:6"},
        {kPage, L"/MENU",
         L"./TR/TD/ITEM/GUI_ELEMENT[@guitype=\"Group\"]/TR/TD/ITEM/GUI_ELEMENT[@guitype=\"Group\"]/TR/TD/ITEM[not(MENU) "
         L"and not(EDIT_DISPLAY) and not(GUI_ELEMENT[@guitype=\"Group\"])]//VARIABLE",
         1, L"VARIABLE:41"},
        {kPage, L"/MENU", L"./TR/TD/ITEM/EDIT_DISPLAY//VARIABLE", 1, L"VARIABLE:5"},
        // The same four lists as the items the table runs ".//VARIABLE" from, one item at a time.
        {kPage, L"/MENU", L"./TR/TD/ITEM[not(MENU) and not(EDIT_DISPLAY) and not(GUI_ELEMENT[@guitype=\"Group\"])]", 6,
         L"ITEM:READ_ONLY"},
        {kPage, L"/MENU",
         L"./TR/TD/ITEM/GUI_ELEMENT[@guitype=\"Group\"]/TR/TD/ITEM[not(MENU) and not(EDIT_DISPLAY) and "
         L"not(GUI_ELEMENT[@guitype=\"Group\"])]",
         1, L"ITEM"},
        {kPage, L"/MENU",
         L"./TR/TD/ITEM/GUI_ELEMENT[@guitype=\"Group\"]/TR/TD/ITEM/GUI_ELEMENT[@guitype=\"Group\"]/TR/TD/ITEM[not(MENU) "
         L"and not(EDIT_DISPLAY) and not(GUI_ELEMENT[@guitype=\"Group\"])]",
         1, L"ITEM"},
        {kPage, L"/MENU", L"./TR/TD/ITEM/EDIT_DISPLAY", 1, L"EDIT_DISPLAY:11"},
        {kPage, L"/MENU/TR/TD/ITEM", L".//VARIABLE", 1, L"VARIABLE:7"},
        {kPage, L"/MENU", L"@parentQualifier", 1, L"TOP"},
        {kPage, L"//VARIABLE[@ID=22]", L"ancestor(GUI_ELEMENT[@guitype!='Val' and@guitype!='Group'])", 1,
         L"GUI_ELEMENT:21"},
        {kPage, L"//VARIABLE[@ID=6]", L"ancestor(GUI_ELEMENT[@guitype!='Val' and@guitype!='Group'])", 0, L""},
        {kPage, L"//VARIABLE[@ID=17]", L"ancestor(CHART)", 1, L"CHART:15"},
        {kPage, L"//VARIABLE[@ID=17]", L"ancestor(SOURCE)", 1, L"SOURCE:16"},
        {kPage, L"//VARIABLE[@ID=20]", L"ancestor(GRID)", 1, L"GRID:18"},
        {kPage, L"//VARIABLE[@ID=8]", L"ancestor(GRAPH)", 1, L"GRAPH:13"},
        {kPage, L"//VARIABLE[@ID=8]", L"ancestor(WAVEFORM)", 1, L"WAVEFORM:14"},
        {kPage, L"//VARIABLE[@ID=8]", L"ancestor(CHART)", 0, L""},
        {kPage, L"//VARIABLE[@ID=7]", L"@name", 1, L"v7"},
        {kPage, L"//VARIABLE[@ID=7]", L"@ID", 1, L"7"},
        {kPage, L"//VARIABLE[@ID=7]", L"@displayId", 1, L"500000"},
        {kPage, L"//VARIABLE[@ID=7]", L"@class", 1, L"DYNAMIC"},
        {kPage, L"//VARIABLE[@ID=7]/..", L"@value_object", 1, L"7"},
        {kPage, L"//VARIABLE[@ID=7]/..", L"@validity", 1, L"true"},
        {kPage, L"//GRAPH", L"@cycle_time", 1, L"500"},
        // Actions of an item.
        {kPage, L"//VARIABLE[@ID=7]", L"@PRE_EDIT_ACTIONS", 1, L"true"},
        {kPage, L"//VARIABLE[@ID=7]", L"@POST_EDIT_ACTIONS", 0, L""},
        {kPage, L"//WAVEFORM", L"@REFRESH_ACTIONS", 1, L"true"},
        {kPage, L"//WAVEFORM", L"@INIT_ACTIONS", 0, L""},
        {kPage, L"//WAVEFORM", L"@EXIT_ACTIONS", 0, L""},
        {kPage, L"/MENU", L"@PRE_READ_ACTIONS", 0, L""},
        {kPage, L"/MENU", L"@PRE_WRITE_ACTIONS", 0, L""},
        {kPage, L"/MENU", L"@POST_WRITE_ACTIONS", 0, L""},
        {kPage, L"/MENU", L"@POST_READ_ACTIONS", 0, L""},
        // Reading values.
        {kPage, L"/MENU", L"./TR/TD/ITEM[not(MENU) and not(EDIT_DISPLAY)]//VALUE", 9, L"VALUE:7"},
        {kPage, L"/MENU", L"./TR/TD/ITEM[not(MENU) and not(EDIT_DISPLAY)]", 7, L"ITEM:READ_ONLY"},
        // Display-object lists.
        {kPage, L"//GRAPH", L"AXIS/@ID", 1, L"1"},
        // The page's own graphs, charts and grids, which its OBJECTs' ids are looked up in.
        {kPage, L"", L"//GRAPH", 1, L"GRAPH:13"},
        {kPage, L"", L"//CHART", 1, L"CHART:15"},
        {kPage, L"", L"//GRID", 1, L"GRID:18"},
        {kPage, L"//GRAPH", L"AXIS/@name", 1, L"ax"},
        {kPage, L"//GRAPH", L"AXIS/@min", 1, L"-10.5"},
        {kPage, L"//GRAPH", L"AXIS/@label", 0, L""},
        {kPage, L"//GRAPH", L"./MEMBER/WAVEFORM", 1, L"WAVEFORM:14"},
        {kPage, L"//WAVEFORM", L".//NUMBER_OF_POINTS/@value", 1, L"2"},
        {kPage, L"//WAVEFORM", L"./KEY_POINTS/POINT", 2, L"POINT"},
        {kPage, L"//WAVEFORM", L"YT/X_INITIAL/@value", 1, L"0"},
        {kPage, L"//WAVEFORM", L"YT/X_INCREMENT/@value", 1, L"1"},
        {kPage, L"//WAVEFORM", L"./YT/Y_VALUES//VALUE", 1, L"VALUE:8"},
        {kPage, L"//WAVEFORM", L"./YT/Y_VALUES//DATA", 1, L"DATA"},
        {kPage, L"//WAVEFORM", L"./XY/X_VALUES//VALUE", 0, L""},
        {kPage, L"//WAVEFORM", L"./XY/X_VALUES//DATA", 2, L"DATA"},
        {kPage, L"//WAVEFORM", L"./XY/Y_VALUES//VALUE", 1, L"VALUE:9"},
        {kPage, L"//WAVEFORM", L"./XY/Y_VALUES//DATA", 0, L""},
        {kPage, L"//WAVEFORM", L"./HORIZONTAL/Y_VALUES//VALUE", 0, L""},
        {kPage, L"//WAVEFORM", L"./HORIZONTAL/Y_VALUES//DATA", 1, L"DATA"},
        {kPage, L"//WAVEFORM", L"./VERTICAL/X_VALUES//VALUE", 1, L"VALUE:10"},
        {kPage, L"//WAVEFORM", L"./VERTICAL/X_VALUES//DATA", 0, L""},
        {kPage, L"//YT/Y_VALUES/VALUE", L"@value_object", 1, L"8"},
        {kPage, L"//YT/Y_VALUES/VALUE", L"VARIABLE/@ID", 1, L"8"},
        {kPage, L"//YT/Y_VALUES/VALUE", L"VARIABLE/@unit", 1, L"mA"},
        {kPage, L"//YT/Y_VALUES/DATA", L"VARIABLE/@ID", 0, L""},
        {kPage, L"//CHART", L"./MEMBER/SOURCE", 1, L"SOURCE:16"},
        {kPage, L"//SOURCE", L"./MEMBER//VARIABLE", 1, L"VARIABLE:17"},
        {kPage, L"//SOURCE", L"AXIS/@ID", 1, L"2"},
        {kPage, L"//SOURCE", L"AXIS/@constant_unit", 1, L"bar"},
        {kPage, L"//GRID", L"./VECTOR", 1, L"VECTOR:Speed"},
        {kPage, L"//VECTOR", L"./DATA", 1, L"DATA:19"},
        {kPage, L"//VECTOR", L".//VALUE", 1, L"VALUE:20"},
        {kPage, L"//VECTOR", L"@label", 1, L"Speed"},
        {kPage, L"//GRID", L"@handling", 1, L"Read"},
        {kPage, L"//GRID", L"@orientation", 1, L"VERTICAL"},
        {kPage, L"//GRAPH", L"@x_axis", 1, L"ax"},
        {kPage, L"//GRAPH", L"AXIS/@max", 1, L"abc"},
        {kPage, L"//GRAPH", L"AXIS/@unit", 1, L"mm"},
        {kPage, L"//GRAPH", L"AXIS/@help", 1, L"Position"},
        {kPage, L"//GRAPH", L"AXIS/@scaling", 1, L"LINEAR"},
        {kPage, L"//CHART", L"@length", 1, L"60"},
        {kPage, L"//CHART", L"@display_height", 1, L"SMALL"},
        {kPage, L"//WAVEFORM", L"@emphasis", 1, L"true"},
        {kPage, L"//WAVEFORM", L"@line_type", 1, L"DATA1"},
        {kPage, L"//WAVEFORM", L"@line_color", 1, L"0x00FF00"},
        {kPage, L"//WAVEFORM", L"@y_axis", 1, L"ax"},
        {kPage, L"//WAVEFORM", L"KEY_POINTS", 1, L"KEY_POINTS"},
        {kPage, L"//SOURCE//VARIABLE", L"@unit", 1, L"bar"},
        // Embedded controls of the page.
        {kPage, L"/MENU", L"//GRID[@ID=18]", 1, L"GRID:18"},
        {kPage, L"/MENU", L"//GRAPH[@ID=13]", 1, L"GRAPH:13"},
        {kPage, L"/MENU", L"//CHART[@ID=15]", 1, L"CHART:15"},
        {kPage, L"/MENU", L"//GRID[@ID=13]", 0, L""},
        {kPage, L"//GRAPH[@ID=13]", L"@name", 1, L"g13"},
        {kPage, L"//GRAPH[@ID=13]", L".//VALUE", 3, L"VALUE:8"},
        {kPage, L"//GRAPH[@ID=13]//VALUE", L"@value", 0, L""},
        {kPage, L"/MENU", L".//VARIABLE", 11, L"VARIABLE:7"},
        {kPage, L"//VARIABLE[@ID=7]", L".//ENUMERATOR", 1, L"ENUMERATOR:1"},
        {kPage, L"//VARIABLE[@ID=7]", L".//BITENUMERATOR", 0, L""},
        {kPage, L"//ENUMERATOR", L"@description", 1, L"One"},
        {kPage, L"//ENUMERATOR", L"@help", 1, L"First"},
        {kPage, L"//ENUMERATOR", L"@value", 1, L"1"},
        // Node paths select their node in either language.
        {kHeldMenu, L"", L"/MENU[@ID = 0]/ITEM/MENU[@ID = 200000]", 1, L"MENU:200000"},
        {kHeldMenu, L"", L"/MENU[@ID = 0]/ITEM/MENU[@ID = 100000]", 1, L"MENU:100000"},
        {kHeldMenu, L"", L"/MENU[@ID = 0]/ITEM/MENU[@ID = 10001]", 1, L"MENU:10001"},
};

// Start and query of each row are read as XSL Patterns, where ancestor(...) gives the nearest
// match and so at most one node: variable 17 leads to SOURCE 16 and CHART 15.
TEST(XslPatternTest, EveryQueryOfTheSystemRunsUnchanged)
{
    // The counts follow from the documents. On kPage //VARIABLE finds 11: 7, 31, 5, 6, 41, 8, 9,
    // 10, 17, 20 and 22. The first of the four variable lists leaves out 31 (MENU), 5
    // (EDIT_DISPLAY) and 6 and 41 (Group), which makes 7. A node added to a document therefore
    // changes the counts of the queries that reach it.
    RunSystemQueries(kXslPatternQueries, std::size(kXslPatternQueries), false);
}

// Every query that the system asks of the held menu document once it is switched to XPath.
const SystemQuery kXPathQueries[] = {
        // Document intake: the document is switched to XPath, then the offline copies are marked.
        {kHeldMenu, L"", L"//MENU[@ID = 200000]", 1, L"MENU:200000"},
        {kHeldMenu, L"//MENU[@ID = 200000]", L"ITEM/descendant::MENU", 2, L"MENU:20"},
        {kHeldMenu, L"//MENU[@ID = 200000]", L"ITEM//MENU", 2, L"MENU:20"},
        {kHeldMenu, L"//MENU[@ID = 200000]/ITEM/MENU", L"@ID", 1, L"20"},
        {kHeldMenu, L"//MENU[@ID = 21]", L"@access", 1, L"online"},
        // The root menu by application id, tried in order.
        {kHeldMenu, L"", L"/MENU", 1, L"MENU:0"},
        {kHeldMenu, L"", L"/MENU/ITEM/MENU[1]", 10, L"MENU:100000"},
        {kHeldMenu, L"", L"//MENU[@name='__enh__diagnosis__']", 1, L"MENU:30"},
        {kHeldMenu, L"", L"//MENU[@name='Menu_Q_Options']", 1, L"MENU:31"},
        {kHeldMenu, L"", L"//MENU[@name='Menu_Options']", 1, L"MENU:32"},
        {kHeldMenu, L"", L"//MENU[@name='__enh__process_values__']", 1, L"MENU:33"},
        {kHeldMenu, L"", L"//MENU[@name='Menu_Q_View']", 1, L"MENU:34"},
        {kHeldMenu, L"", L"//MENU[@name='Menu_View']", 1, L"MENU:17"},
        {kHeldMenu, L"", L"/MENU/ITEM/MENU[@name='Offline']", 1, L"MENU:200000"},
        {kHeldMenu, L"", L"//MENU[@name='__enh__device__']", 1, L"MENU:35"},
        {kHeldMenu, L"", L"//MENU[@name='Menu_Q_Device']", 1, L"MENU:36"},
        {kHeldMenu, L"", L"//MENU[@name='Menu_Device']", 1, L"MENU:10"},
        {kHeldMenu, L"", L"/MENU/ITEM/MENU[@name='Online']", 1, L"MENU:100000"},
        // Tree walk, node search and item removal.
        {kHeldMenu, L"//MENU[@ID=10]", L"ITEM/MENU", 1, L"MENU:17"},
        {kHeldMenu, L"//MENU[@ID=10]", L"ITEM/EDIT_DISPLAY", 1, L"EDIT_DISPLAY:11"},
        {kHeldMenu, L"//MENU[@ID=10]", L"ITEM/GUI_ELEMENT[@guitype='Group']", 1, L"GUI_ELEMENT:12"},
        {kHeldMenu, L"//MENU[@ID=10]", L"./@ID", 1, L"10"},
        {kHeldMenu, L"//MENU[@ID=10]", L"@validity", 1, L"true"},
        {kHeldMenu, L"//MENU[@ID=10]", L"@label", 1, L"Device"},
        {kHeldMenu, L"//MENU[@ID=10]", L"@name", 1, L"Menu_Device"},
        {kHeldMenu, L"//MENU[@ID=10]", L"@guitype", 0, L""},
        {kHeldMenu, L"/MENU/ITEM[1]", L"@qualifier", 1, L"TOP"},
        // MenuDisplay: the first guitype of the document.
        {kHeldMenu, L"", L"//@guitype", 1, L"Group"},
        {kHeldMenu, L"/MENU", L"//MENU[@ID=10]", 1, L"MENU:10"},
        {kHeldMenu, L"/MENU", L"//EDIT_DISPLAY[@ID=11]", 1, L"EDIT_DISPLAY:11"},
        {kHeldMenu, L"/MENU", L"//GUI_ELEMENT[@ID=12]", 1, L"GUI_ELEMENT:12"},
        {kHeldMenu, L"/MENU", L"//MENU[@ID=11]", 0, L""},
        // Group display pipeline.
        {kHeldMenu, L"", L"/EDIT_DISPLAY", 0, L""},
        {kHeldMenu, L"/MENU", L"//GRAPH[@ID=13]", 1, L"GRAPH:13"},
        {kHeldMenu, L"//GRAPH[@ID=13]", L"./MEMBER/WAVEFORM", 1, L"WAVEFORM:14"},
        {kHeldMenu, L"/MENU", L"//CHART[@ID=15]", 1, L"CHART:15"},
        {kHeldMenu, L"", L"//GRAPH", 1, L"GRAPH:13"},
        {kHeldMenu, L"", L"//CHART", 1, L"CHART:15"},
        {kHeldMenu, L"//CHART[@ID=15]", L"./MEMBER/SOURCE", 1, L"SOURCE:16"},
        {kHeldMenu, L"//CHART[@ID=15]/MEMBER/SOURCE", L"@EXIT_ACTIONS", 1, L"true"},
        // Actions read from nodes of the held document: a refresh request's waveform, a page's menu.
        {kHeldMenu, L"//WAVEFORM[@ID=14]", L"@REFRESH_ACTIONS", 0, L""},
        {kHeldMenu, L"//WAVEFORM[@ID=14]", L"@INIT_ACTIONS", 0, L""},
        {kHeldMenu, L"//MENU[@ID=10]", L"@PRE_EDIT_ACTIONS", 0, L""},
        // Page preparation asks the held document for the inherited access and qualifiers.
        {kHeldMenu, L"//MENU[@ID=17]", L"@access", 0, L""},
        {kHeldMenu, L"//MENU[@ID=17]", L"ancestor::MENU[@access]", 2, L"MENU:100000"},
        {kHeldMenu, L"//MENU[@ID=17]", L"ancestor::ITEM[@qualifier!=\"\"]", 1, L"ITEM:TOP"},
        // Tree status and invalid values.
        {kHeldMenu, L"/MENU", L"//MENU[@ID=10]", 1, L"MENU:10"},
        {kHeldMenu, L"//MENU[@ID=10]", L"./ITEM[not(MENU)]", 5, L"ITEM"},
        {kHeldMenu, L"//MENU[@ID=10]", L"./ITEM[not(MENU) and not(EDIT_DISPLAY)]", 4, L"ITEM:"},
        {kHeldMenu, L"//MENU[@ID=10]/ITEM[5]", L".//VARIABLE", 1, L"VARIABLE:7"},
        {kHeldMenu, L"//MENU[@ID=10]", L".//VARIABLE", 3, L"VARIABLE:5"},
        {kHeldMenu, L"", L"//MENU", 15, L"MENU:0"},
        {kHeldMenu, L"", L"//EDIT_DISPLAY", 1, L"EDIT_DISPLAY:11"},
        {kHeldMenu, L"//MENU[@ID=10]/ITEM[1]", L"EDIT_DISPLAY", 1, L"EDIT_DISPLAY:11"},
        {kHeldMenu, L"//MENU[@ID=10]/ITEM[2]", L"EDIT_DISPLAY", 0, L""},
        // Options, cyclic update, events, DTM messages.
        {kHeldMenu, L"", L"/MENU/@options", 1, L"Start;Stop"},
        // Apply: the write actions of the shown page's node.
        {kHeldMenu, L"//MENU[@ID=10]", L"@POST_EDIT_ACTIONS", 0, L""},
        {kHeldMenu, L"//MENU[@ID=10]", L"@PRE_WRITE_ACTIONS", 0, L""},
        {kHeldMenu, L"//MENU[@ID=10]", L"@POST_WRITE_ACTIONS", 0, L""},
        {kHeldMenu, L"//MENU[@ID=10]", L".//VARIABLE[contains(@class,'DYNAMIC')]", 2, L"VARIABLE:5"},
        {kHeldMenu, L"/MENU", L"//WAVEFORM[@ID=14]", 1, L"WAVEFORM:14"},
        {kHeldMenu, L"/MENU", L"//SOURCE[@ID=14]", 0, L""},
        {kHeldMenu, L"/MENU", L"//SOURCE[@ID=16]", 1, L"SOURCE:16"},
        {kHeldMenu, L"", L"//VARIABLE[@ID=\"6\"]", 1, L"VARIABLE:6"},
        {kHeldMenu, L"", L"//VARIABLE[@ID=\"8\"]", 0, L""},
        {kHeldMenu, L"", L"//VARIABLE", 3, L"VARIABLE:5"},
        // Node paths of the HTML view's special menus.
        {kHeldMenu, L"", L"/MENU[@ID = 0]/ITEM/MENU[@ID = 200000]", 1, L"MENU:200000"},
        {kHeldMenu, L"", L"/MENU[@ID = 0]/ITEM/MENU[@ID = 100000]", 1, L"MENU:100000"},
        {kHeldMenu, L"", L"/MENU[@ID = 0]/ITEM/MENU[@ID = 10001]", 1, L"MENU:10001"},
};

// Start and query of each row are read as XPath. Some rows stand in both tables with the same
// result, as the node paths do, because their text reads the same in either language.
TEST(XPathTest, EveryQueryOfTheSystemRunsUnchanged)
{
    // On kHeldMenu //MENU finds 15, while /MENU/ITEM/MENU[1] finds 10 and not one, because [1]
    // counts within each ITEM. Menu 17 has two ancestors with an access attribute, 10 and 100000,
    // and the first in document order is the outer 100000. Code that wants the nearest has to take
    // the last of that list.
    RunSystemQueries(kXPathQueries, std::size(kXPathQueries), true);
}

// A query of the table as the cases write it: a format's numbers filled in.
bool WrittenAs(const MenuQuery& entry, const wchar_t* written)
{
    // Turns the entry into a regular expression in which only the format's numbers are open.
    // //MENU[@ID=%u] becomes //MENU\[@ID=-?[0-9]+\], which accepts //MENU[@ID=10] but not
    // //MENU[@ID = 10], since blanks count.
    std::wstring pattern;
    for (const wchar_t* c = entry.text; *c; ++c) {
        // At the last character c[1] is the closing null, so looking one ahead stays inside the
        // text. Only %u and %d are known as formats; any other percent sign is taken as itself.
        if (c[0] == L'%' && (c[1] == L'u' || c[1] == L'd')) {
            pattern += L"-?[0-9]+";
            // This moves on to the format letter, and the loop's own step then goes past it.
            ++c;
        } else if (std::wcschr(L"\\^$.|?*+()[]{}", *c)) {
            // Brackets, dots and stars have a meaning in regular expressions and occur in queries,
            // so they are escaped to stand for themselves. Left bare, the bracket of [@ID would
            // open a character class.
            pattern += L'\\';
            pattern += *c;
        } else {
            pattern += *c;
        }
    }
    // The whole text has to match, so a case for a longer query does not count for a shorter entry
    // that it contains.
    return std::regex_match(written, std::wregex(pattern));
}

// Only the query text is looked at: a row counts whatever its document, start or expected count.
// WrittenAs builds its expression anew for each row until one matches.
bool HasCase(const SystemQuery* cases, size_t count, const MenuQuery& entry)
{
    return std::any_of(cases, cases + count, [&](const SystemQuery& c) { return WrittenAs(entry, c.query); });
}

// The control's queries and attribute names come from one table; each runs above in every language the
// table names for it, so a changed text fails here until its cases follow.
TEST(MenuVocabularyTest, EveryEntryRunsInTheLanguagesItNames)
{
    // An entry is looked up in each table unless it names the other language alone, so one that
    // names both needs a row in both. After a change to kMenuVocabulary, the new text needs a row
    // written with the same blanks and quotes, and any whole number where the format has one.
    for (const MenuQuery* entry : kMenuVocabulary) {
        const std::string label = WideToUtf8(std::wstring_view(entry->text));
        if (entry->language != MenuQueryLanguage::XPath) {
            EXPECT_TRUE(HasCase(kXslPatternQueries, std::size(kXslPatternQueries), *entry))
                << label << " (XSL Patterns)";
        }
        if (entry->language != MenuQueryLanguage::XslPatterns) {
            EXPECT_TRUE(HasCase(kXPathQueries, std::size(kXPathQueries), *entry)) << label << " (XPath)";
        }
    }
}

// The renumbering runs the descendant axis for speed; it must select exactly what the abbreviated form
// selects, in the same order, from every menu of a nested branch.
TEST(MenuVocabularyTest, DescendantAxisSelectsWhatTheAbbreviatedFormSelects)
{
    // The held menu, a branch that nests menus in several ways, and a menu with nothing to find.
    // In the second, ITEM/descendant::MENU from the outer menu gives 1, 2, 3, 4, 6 and 7; menu 5
    // stands directly in the outer menu, not below an ITEM. Menus 2, 3 and 4 can be reached
    // through more than one MENU, where a repeated or reordered node would show.
    const wchar_t* documents[] = {
        kHeldMenu,
        L"<MENU ID=\"200000\"><ITEM><MENU ID=\"1\"><ITEM><MENU ID=\"2\"/><VALUE/><MENU ID=\"3\"><ITEM>"
        L"<MENU ID=\"4\"/></ITEM></MENU></ITEM></MENU></ITEM><MENU ID=\"5\"/><ITEM/><ITEM><GUI_ELEMENT>"
        L"<ITEM><MENU ID=\"6\"/></ITEM></GUI_ELEMENT><MENU ID=\"7\"/></ITEM></MENU>",
        L"<MENU ID=\"200000\"><VALUE/></MENU>",
    };
    for (const wchar_t* text : documents) {
        CComPtr<IXMLDOMDocument2> document = LoadDocument(text);
        // The descendant axis is XPath notation, so the language is switched before any query
        // runs.
        ASSERT_EQ(S_OK, document->setProperty(CComBSTR(L"SelectionLanguage"), CComVariant(L"XPath")));
        CComPtr<IXMLDOMNodeList> menus;
        ASSERT_EQ(S_OK, document->selectNodes(CComBSTR(L"//MENU"), &menus));
        LONG menuCount = 0;
        menus->get_length(&menuCount);
        // Every menu serves as a start in turn, also those with no menu below them, where both
        // lists are empty.
        for (LONG m = 0; m < menuCount; ++m) {
            CComPtr<IXMLDOMNode> start;
            ASSERT_EQ(S_OK, menus->get_item(m, &start));
            CComPtr<IXMLDOMNodeList> fast;
            CComPtr<IXMLDOMNodeList> plain;
            ASSERT_EQ(S_OK, start->selectNodes(CComBSTR(MenuVocabulary::kMenusBelowItems), &fast));
            ASSERT_EQ(S_OK, start->selectNodes(CComBSTR(MenuVocabulary::kMenusBelowItemsAbbreviated), &plain));
            // The two start apart, so lengths that were never filled in cannot compare as equal.
            LONG fastCount = -1;
            LONG plainCount = -2;
            fast->get_length(&fastCount);
            plain->get_length(&plainCount);
            // Equal lengths are needed before the pairwise check, which uses one index for both
            // lists.
            ASSERT_EQ(plainCount, fastCount) << "menu " << m;
            for (LONG i = 0; i < fastCount; ++i) {
                CComPtr<IXMLDOMNode> left;
                CComPtr<IXMLDOMNode> right;
                fast->get_item(i, &left);
                plain->get_item(i, &right);
                // Objects at the same index are compared, so a difference in order fails as well
                // as a difference in content.
                EXPECT_TRUE(left.IsEqualObject(right)) << "menu " << m << " node " << i;
            }
        }
    }
}

TEST(XPathTest, SelectionLanguageSwitchesToXPath)
{
    CComPtr<IXMLDOMDocument2> document =
        LoadDocument(L"<MENU ID=\"0\"><ITEM qualifier=\"A\"><MENU ID=\"200000\"><ITEM qualifier=\"\"><MENU ID=\"5\"/>"
                     L"</ITEM></MENU></ITEM></MENU>");
    CComVariant language;
    ASSERT_EQ(S_OK, document->getProperty(CComBSTR(L"SelectionLanguage"), &language));
    // A new document starts in the older language, which is why the pattern tests above set
    // nothing.
    EXPECT_EQ(CComBSTR(L"XSLPattern"), CComBSTR(language.bstrVal));
    ASSERT_EQ(S_OK, document->setProperty(CComBSTR(L"SelectionLanguage"), CComVariant(L"XPath")));
    // The number tests accept blanks around the equals sign, the form that the node paths in the
    // tables have.
    CComPtr<IXMLDOMNode> inner = SelectOne(document, L"/MENU[@ID = 0]/ITEM/MENU[@ID = 200000]/ITEM/MENU");
    ASSERT_TRUE(inner);
    // Menu 5 has two ITEM ancestors. The nearer one has an empty qualifier and is left out; the
    // outer one has A and is counted.
    EXPECT_EQ(1, CountOf(inner, L"ancestor::ITEM[@qualifier!=\"\"]"));
    // Menus 200000 and 0 are both ancestors. The single node is the first in document order and so
    // the outermost, whereas ancestor(MENU) in the older language gives the nearest. A query moved
    // from one language to the other can therefore change its answer.
    EXPECT_EQ(L"0", TextOf(SelectOne(inner, L"ancestor::MENU/@ID")));
    // The old language's ancestor form is no XPath.
    CComPtr<IXMLDOMNode> none;
    // Read as XPath this is a call of an unknown function, hence a failure and not just an empty
    // result.
    EXPECT_TRUE(FAILED(inner->selectSingleNode(CComBSTR(L"ancestor(MENU)"), &none)));
    EXPECT_EQ(E_FAIL, document->setProperty(CComBSTR(L"SelectionLanguage"), CComVariant(L"Other")));
}

}  // namespace
