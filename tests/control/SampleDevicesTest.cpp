/*
 * Checks that the example devices load, that their menus together exercise the menu vocabulary,
 * and that the control turns those menus into correctly laid out pages. The vocabulary test reads
 * the menu files directly and needs neither control nor simulator; the others take the menu text
 * from a simulator that has loaded the device and give it to the control. The page tests then
 * compare the ids, value objects, image paths, ranges and group layout of the prepared document.
 * Many expectations name ids from the example files, so both have to be changed together.
 */
#include <libxml/parser.h>
#include <libxml/xpath.h>

#include "PageTestControl.h"

namespace {

// Used by the vocabulary check and the loading test. The preparation test keeps a table of its
// own, so a new sample must be entered there as well.
const char* const kSampleDevices[] = {
    "examples/pressure-transmitter/device.xml",
    "examples/flow-meter/device.xml",
    "examples/valve-positioner/device.xml",
};

// Meant for trace and failure messages, where a readable id is enough: characters from 0x80
// upwards become '?'.
std::string Narrow(const std::wstring& text)
{
    std::string narrow;
    for (wchar_t c : text)
        narrow += c < 0x80 ? static_cast<char>(c) : '?';
    return narrow;
}

// Counts what an XPath query selects in the menu documents of all sample devices together (libxml2
// directly, so that the vocabulary check does not depend on the control).
class SampleMenus {
public:
    // The menu is expected beside the device file: ".../flow-meter/device.xml" is cut at its last
    // slash and "/menu.xml" appended. An unreadable file is reported and left out, so the
    // remaining samples are still counted. EXPECT is used because gtest's ASSERT macros return
    // from the function, which a constructor does not permit.
    SampleMenus()
    {
        for (const char* device : kSampleDevices) {
            std::string folder = SourcePath(device);
            folder.erase(folder.rfind('/'));
            // XML_PARSE_NONET keeps the parser from fetching anything over the network, so the
            // result depends on local files alone.
            xmlDoc* document = xmlReadFile((folder + "/menu.xml").c_str(), nullptr, XML_PARSE_NONET);
            EXPECT_NE(document, nullptr) << folder;
            if (document != nullptr)
                m_documents.push_back(document);
        }
    }
    ~SampleMenus()
    {
        for (xmlDoc* document : m_documents)
            xmlFreeDoc(document);
    }
    // The object owns the parsed documents; a copy would free the same ones a second time.
    SampleMenus(const SampleMenus&) = delete;
    SampleMenus& operator=(const SampleMenus&) = delete;

    // Adds up over the documents: a node set contributes its size, a true boolean one per
    // document. Matches of 2, 0 and 3 give 5. An invalid expression yields a null result and adds
    // nothing, so a mistyped query shows up as a count of 0.
    int Count(const char* query) const
    {
        int count = 0;
        for (xmlDoc* document : m_documents) {
            // An evaluation context is bound to one document, so each document gets its own.
            // Freeing accepts a null result, which spares a separate path for failed expressions.
            xmlXPathContext* context = xmlXPathNewContext(document);
            xmlXPathObject* result = xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(query), context);
            if (result != nullptr && result->type == XPATH_NODESET && result->nodesetval != nullptr)
                count += result->nodesetval->nodeNr;
            else if (result != nullptr && result->type == XPATH_BOOLEAN && result->boolval)
                ++count;
            xmlXPathFreeObject(result);
            xmlXPathFreeContext(context);
        }
        return count;
    }

private:
    std::vector<xmlDoc*> m_documents;
};

}  // namespace

// One control takes the menus in turn, so the test also covers replacing a text that is already
// held. The simulators here are never connected to the control: holding a menu needs the schema
// folder from SetUp but no DTM.
TEST_F(ControlTest, SampleDevicesLoadInTheSimulatorAndTheirMenusInTheControl)
{
    for (const char* device : kSampleDevices) {
        SCOPED_TRACE(device);
        CComPtr<DtmSimulator> sample;
        sample.Attach(MakeComObject<DtmSimulator>().Detach());
        ASSERT_EQ(sample->LoadDeviceFile(SourcePath(device)), S_OK) << sample->LoadError();
        // The three checks catch a device file that loads without error but leaves a part of the
        // device empty.
        EXPECT_FALSE(sample->Device().menuDocument.empty());
        EXPECT_FALSE(sample->Device().parameters.empty());
        EXPECT_FALSE(sample->Device().functions.empty());
        EXPECT_EQ(Hold(sample->Device().menuDocument), S_OK);
    }
}

TEST_F(ControlTest, FlowMeterOpensAsAnOnlineDialog)
{
    ConnectDevice("examples/flow-meter/device.xml");
    ASSERT_EQ(Hold(simulator->Device().menuDocument), S_OK);
    // The parentheses make [1] pick the first guitype of the whole document. Without them it would
    // apply to each element separately and select the attribute of every one.
    EXPECT_EQ(Text(HeldNode(L"/"), L"(//@guitype)[1]"), L"OnlineDialog");
}

// Guards the samples as a set: whoever removes an element from one menu learns here whether it was
// the last example of its kind.
TEST(SampleMenuVocabulary, TogetherTheSamplesUseTheWholeMenuVocabulary)
{
    SampleMenus menus;
    // A query passes when it matches in at least one sample. Comparisons with < or >= turn the
    // attribute into a number, so ids are not compared as text. A != between node sets is true as
    // soon as one pair differs and false when one side is empty; "//VALUE[@value_object !=
    // VARIABLE/@ID]" therefore needs a VARIABLE child that has an ID.
    const char* const queries[] = {
        // Menus, their kinds and the ids and names with a meaning of their own.
        "/MENU[@ID='0'][@options]",
        "//MENU[@guitype='Page']", "//MENU[@guitype='Window']", "//MENU[@guitype='Dialog']",
        "//MENU[@guitype='Menu']", "//MENU[@guitype='OnlineWindow']", "//MENU[@guitype='OfflineWindow']",
        "//MENU[@guitype='OnlineDialog']",
        "/MENU/ITEM/MENU[@ID='100000'][@name='Online']", "/MENU/ITEM/MENU[@ID='200000'][@name='Offline']",
        "/MENU/ITEM/MENU[@ID='10001']",
        "//MENU[@ID='200000']//MENU[@ID < 100000]", "//MENU[@ID='200000']//MENU[@ID >= 100000]",
        "//MENU[@name='Menu_File']", "//MENU[@name='Menu_Help']", "//MENU[@name='Menu_Options']",
        "//MENU[@name='OnlineDialog_Device_NodeAddress']", "//MENU[@name='Menu_Device']", "//MENU[@name='Menu_View']",
        "//MENU[starts-with(@name, 'Menu_Q_')]", "//MENU[starts-with(@name, '__enh__')]",
        "//MENU[starts-with(@name, 'OfflineWindow_')]", "//MENU[starts-with(@name, 'OfflineDialog_')]",
        "//MENU[@validity='false']", "//MENU[@help]", "//MENU[@description]", "//MENU[contains(@label, '&')]",
        "//MENU[@access='online']",
        // Containers and entries.
        "//EDIT_DISPLAY[@ID][@label][@help][@validity]",
        "//GUI_ELEMENT[@guitype='Group'][@display_width]", "//GUI_ELEMENT[@guitype='Val']",
        "//GUI_ELEMENT[@guitype='BarVal']", "//GUI_ELEMENT[@guitype='VertBar']",
        "//GUI_ELEMENT[@guitype='YT_Diagram']", "//GUI_ELEMENT[@guitype='BUS_CONFIG']",
        "//GUI_ELEMENT[@display_height]", "//GUI_ELEMENT[@uniqueDisplayId]",
        "//COLLECTION[@label]", "//DISPLAY_ITEM", "//EDIT_ITEM", "//SEPARATOR", "//COLUMNBREAK", "//ROWBREAK",
        // Values and their value objects.
        "//VALUE[@value_object != VARIABLE/@ID]", "//STRUCT[@value_object != VARIABLE/@ID]",
        "//ARRAY[@value_object != .//VARIABLE/@ID]", "//BIT_VALUE[@value_object != VARIABLE/@ID]",
        "//BITVALUE[@value]", "//VALUE[@validity='false']", "//VALUE[@value_object >= 400000]",
        "//ITEM/VARIABLE[@type]",
        // Variables of every kind.
        "//VARIABLE[@type='ENUMERATED'][ENUMERATOR/@help]", "//VARIABLE[@type='ENUMERATED'][not(ENUMERATOR)][@value]",
        "//VARIABLE[@type='INDEX']", "//VARIABLE[@type='BITENUMERATED'][not(parent::BITVALUE)]",
        "//BITVALUE/VARIABLE[@type='BITENUMERATED']", "//VARIABLE[@type='ASCII'][contains(../@value, '\n')]",
        "//VARIABLE[starts-with(@style, 'MULTILINE')]", "//VARIABLE[@type='PACKED_ASCII']",
        "//VARIABLE[@type='PASSWORD']", "//VARIABLE[@type='VISIBLE']", "//VARIABLE[@type='FLOAT'][ENUMERATOR]",
        "//VARIABLE[@type='INTEGER'][@unit]", "//VARIABLE[contains(@class, 'DYNAMIC')]",
        "//VARIABLE[@handling='ReadWrite']", "//VARIABLE[@handling='Read']", "//ENUMERATOR[@description='']",
        "//BITENUMERATOR[@help]", "//VARIABLE[@uniqueDisplayId]",
        // Methods, pictures, texts.
        "//METHOD[@ID][@label][@help]", "//METHOD[starts-with(@name, 'std_')]",
        "//IMAGE[@intern='TRUE']", "//IMAGE[@path!='']", "//IMAGE[@path='']", "//IMAGE[METHOD]", "//IMAGE[MENU]",
        "//STRING[@value][@help]", "//RuntimeError[@value]",
        // Charts, graphs and grids.
        "//CHART[@type='STRIP']", "//CHART[@type='GAUGE']", "//CHART[@type='HORIZONTAL_BAR']",
        "//CHART[@type='VERTICAL_BAR']", "//CHART[@type='SCOPE']", "//CHART[@type='SWEEP']",
        "//CHART[@cycle_time][@length]", "//CHART/MEMBER[@description][@help]/SOURCE[@emphasis][@line_type][@line_color][@y_axis]",
        "//SOURCE/AXIS[@ID][@name][@label][@help][@unit][@constant_unit][@min][@max][@scaling]",
        "//SOURCE/MEMBER//VARIABLE",
        "//GRAPH[@x_axis][@cycle_time]/AXIS", "//WAVEFORM[@type='YT']/YT[X_INITIAL/@value][X_INCREMENT/@value]/Y_VALUES/VALUE",
        "//WAVEFORM[@type='XY']/XY[X_VALUES/DATA][Y_VALUES/DATA]", "//WAVEFORM[@type='HORIZONTAL']/HORIZONTAL/Y_VALUES",
        "//WAVEFORM[@type='VERTICAL']/VERTICAL/X_VALUES", "//WAVEFORM/KEY_POINTS/POINT",
        "//WAVEFORM/NUMBER_OF_POINTS[@value]", "//WAVEFORM/AXIS", "//WAVEFORM[@handling]",
        "//GRID[@handling][@orientation]/VECTOR[@label][DATA]", "//GRID/VECTOR[VALUE]",
        "//*[self::CHART or self::GRAPH or self::GRID][@display_width='X_SMALL']",
        "//*[self::CHART or self::GRAPH or self::GRID][@display_width='XX_SMALL']",
        "//*[self::CHART or self::GRAPH or self::GRID][@display_width='SMALL']",
        "//*[self::CHART or self::GRAPH or self::GRID][@display_width='MEDIUM']",
        "//*[self::CHART or self::GRAPH or self::GRID][@display_width='LARGE']",
        "//*[self::CHART or self::GRAPH or self::GRID][@display_width='X_LARGE']",
        "//*[@display_height='XX_LARGE']",
        // Qualifiers and action lists.
        "//ITEM[@qualifier='HIDDEN']", "//ITEM[@qualifier='NO_LABEL']", "//ITEM[@qualifier='NO_UNIT']",
        "//ITEM[@qualifier='INLINE']/IMAGE", "//ITEM[@qualifier='READ_ONLY']", "//ITEM[@qualifier='REVIEW']",
        "//*[@PRE_EDIT_ACTIONS='true']", "//*[@POST_EDIT_ACTIONS='true']", "//*[@PRE_READ_ACTIONS='true']",
        "//*[@POST_READ_ACTIONS='true']", "//*[@PRE_WRITE_ACTIONS='true']", "//*[@POST_WRITE_ACTIONS='true']",
        "//*[@INIT_ACTIONS='true']", "//*[@REFRESH_ACTIONS='true']", "//*[@EXIT_ACTIONS='true']",
        "//*[@POST_READ_ACTIONS='false']",
        "//SOURCE[@INIT_ACTIONS='true']", "//WAVEFORM[@EXIT_ACTIONS='true']",
    };
    // EXPECT instead of ASSERT, so that one run lists all the queries without a match.
    for (const char* query : queries)
        EXPECT_GT(menus.Count(query), 0) << query;
}

// Prepares every selected container of a sample as a page of its own, checks rules that hold for
// any page, and collects value objects and image paths along the way. The collected values are
// compared after the last page, because a variable or image need not appear on each of them.
TEST_F(ControlTest, EverySampleMenuPreparesAgainstTheSimulator)
{
    // Lists the pairs worth pinning, not everything on the pages; an empty list means no such
    // check for that device. An image without an ID stands under the empty text, as pt100.png
    // does.
    struct Expectation {
        const char* device;
        std::vector<std::pair<std::wstring, std::wstring>> valueObjects;  // variable ID, parent's value_object
        std::vector<std::pair<std::wstring, std::wstring>> imagePaths;    // image ID, path
    } expectations[] = {
        {"examples/pressure-transmitter/device.xml", {}, {{L"", L"pictures/pt100.png"}}},
        {"examples/flow-meter/device.xml", {{L"141", L"140"}}, {}},
        {"examples/valve-positioner/device.xml",
         {{L"221", L"220"}, {L"223", L"222"}, {L"225", L"224"}, {L"227", L"227"}},
         {{L"710", L"pictures/valve.png"}, {L"712", L"pictures/wiring.png"}, {L"711", L"pictures/actuator.png"}}},
    };
    for (const Expectation& expected : expectations) {
        SCOPED_TRACE(expected.device);
        // SetUp prepared the first control alone, so each replacement needs its invoke id and
        // schema folder again before it can hold a text. ConnectDevice then supplies a new
        // simulator and new windows.
        control = PageTestControl::Make();
        control->SetInvokeId(L"ui-1");
        ASSERT_EQ(control->InitializeSchemaCache(CComBSTR(Wide(SourcePath("peers/frame/schemas")).c_str())), S_OK);
        ConnectDevice(expected.device);
        ASSERT_EQ(Hold(simulator->Device().menuDocument), S_OK);

        CComPtr<IXMLDOMNodeList> menus;
        // The containers come from the held document, not from a page. The union returns them in
        // document order and each of them once, nested ones included.
        control->MenuDocument()->selectNodes(
            CComBSTR(L"//MENU[@ID] | //EDIT_DISPLAY[@ID] | //GUI_ELEMENT[@guitype='Group'][@ID]"), &menus);
        LONG count = 0;
        menus->get_length(&count);
        // Keeps the loop below from passing merely because hardly anything was selected.
        ASSERT_GT(count, 3);
        // Both maps live for the whole device, so an id that occurs on several pages keeps the
        // value from the last one.
        std::map<std::wstring, std::wstring> valueObjects;
        std::map<std::wstring, std::wstring> imagePaths;
        for (LONG i = 0; i < count; ++i) {
            CComPtr<IXMLDOMNode> menu;
            menus->get_item(i, &menu);
            const std::wstring id = Text(menu, L"@ID");
            SCOPED_TRACE(Narrow(id));
            CComPtr<IXMLDOMNode> page;
            ASSERT_EQ(control->PrepareMenuNodeForDisplay(menu, &page), S_OK);
            ASSERT_TRUE(page);
            // These pages do not come through Prepare, so the switch to XPath has to be made here
            // before the first query.
            UseXPath(page);

            // Display ids count the page's variables from 500000 in document order.
            CComPtr<IXMLDOMNodeList> variables;
            page->selectNodes(CComBSTR(L"//VARIABLE"), &variables);
            LONG variableCount = 0;
            variables->get_length(&variableCount);
            for (LONG n = 0; n < variableCount; ++n) {
                CComPtr<IXMLDOMNode> variable;
                variables->get_item(n, &variable);
                // The numbering starts anew on each page: its first variable has 500000, its third
                // 500002. The query begins at the document root, so variables deep inside groups
                // are counted too.
                EXPECT_EQ(Text(variable, L"@displayId"), std::to_wstring(LUMIVEX_DISPLAY_ID_BASE + n));
                // The value object is read from the parent element, so variable 141 of the flow
                // meter is stored with 140.
                valueObjects[Text(variable, L"@ID")] = Text(variable, L"../@value_object");
            }
            // A Page shows its sub-menus as groups; every container is laid out.
            if (Text(page, L"@guitype") == L"Page") {
                EXPECT_EQ(Count(page, L"./TR/TD/ITEM/MENU"), 0);
            }
            // An ITEM directly below the page would be one that was not moved into a TR/TD cell.
            EXPECT_EQ(Count(page, L"./ITEM"), 0);
            // The vocabulary test requires a sample image with an empty path, so this checks
            // something real: after preparation no such image may be left.
            EXPECT_EQ(Count(page, L"//IMAGE[@path='']"), 0);
            CComPtr<IXMLDOMNodeList> images;
            page->selectNodes(CComBSTR(L"//IMAGE[@path]"), &images);
            LONG imageCount = 0;
            images->get_length(&imageCount);
            for (LONG n = 0; n < imageCount; ++n) {
                CComPtr<IXMLDOMNode> image;
                images->get_item(n, &image);
                // Images without an ID share the empty key, where the last one read stays.
                imagePaths[Text(image, L"@ID") == L"<none>" ? L"" : Text(image, L"@ID")] = Text(image, L"@path");
            }
        }
        // Looking up an id that was never collected inserts an empty text, so a variable missing
        // from the pages fails here as a mismatch.
        for (const auto& [variable, valueObject] : expected.valueObjects)
            EXPECT_EQ(valueObjects[variable], valueObject) << Narrow(variable);
        for (const auto& [image, path] : expected.imagePaths)
            EXPECT_EQ(imagePaths[image], path) << Narrow(image);
        // Value objects that differ from the variable were asked of the DTM, ranges and defaults for all.
        EXPECT_GT(CountDtmCalls("IvqFdtEddServices::GetValueRange"), 0u);
    }
}

// Page 52 is prepared once and then read at several depths: "./TR/TD" stays in the page's own
// grid, while "//" also reaches the grids of nested groups.
TEST_F(ControlTest, SamplePageSubMenusBecomeGroups)
{
    ConnectDevice("examples/valve-positioner/device.xml");
    ASSERT_EQ(Hold(simulator->Device().menuDocument), S_OK);
    CComPtr<IXMLDOMNode> page = Prepare(L"//MENU[@ID = 52]");
    ASSERT_TRUE(page);
    // The sub-menu "limits" became a group of its own grid; its window sub-menu a group as well.
    EXPECT_EQ(Text(page, L"./TR/TD/ITEM/GUI_ELEMENT[@ID='54']/@guitype"), L"Group");
    // Counts entries in the group's own cells; what lies deeper, inside the nested window 55, is
    // not included.
    EXPECT_EQ(Count(page, L"//GUI_ELEMENT[@ID='54']/TR/TD/ITEM"), 3);
    // The element is now a GUI_ELEMENT although its kind still reads Window, so code that handles
    // groups has to look at guitype as well.
    EXPECT_EQ(Text(page, L"//GUI_ELEMENT[@ID='55']/@guitype"), L"Window");
    // The travel group spans three columns of the multi-column page (it holds a column break).
    EXPECT_EQ(Text(page, L"./TR/TD[ITEM/GUI_ELEMENT/@ID='53']/@Span"), L"3");
    // Range and default stand on the variable itself after preparation. They are compared as text,
    // so "100.0" would not pass for "100".
    EXPECT_EQ(Text(page, L"//VARIABLE[@name='setpoint']/@minimum"), L"0");
    EXPECT_EQ(Text(page, L"//VARIABLE[@name='setpoint']/@maximum"), L"100");
    EXPECT_EQ(Text(page, L"//VARIABLE[@name='setpoint']/@default"), L"0");
}

// Follows the questions that preparing one page puts to the DTM and the attributes and choices
// that the answers leave behind.
TEST_F(ControlTest, SampleCharacteristicPageAsksTheDtmAndAddsDefaultChoices)
{
    ConnectDevice("examples/valve-positioner/device.xml");
    ASSERT_EQ(Hold(simulator->Device().menuDocument), S_OK);
    // Calls are counted from the connection on, and this is the one page prepared, so the three
    // questions belong to it. They fit the pairs 221 with 220, 223 with 222 and 225 with 224
    // listed in the preparation test.
    CComPtr<IXMLDOMNode> page = Prepare(L"//MENU[@ID = 60]");
    ASSERT_TRUE(page);
    // Structure, array and value whose value objects differ from their variables: one question each.
    EXPECT_EQ(CountDtmCalls("IvqFdtEddServices::GetValueObject"), 3u);
    // Text returns the first match, so this pins the first choice of variable 225: its description
    // is the same "1" as its value.
    EXPECT_EQ(Text(page, L"//VARIABLE[@ID='225']/ENUMERATOR/@value"), L"1");
    EXPECT_EQ(Text(page, L"//VARIABLE[@ID='225']/ENUMERATOR/@description"), L"1");
    EXPECT_EQ(Count(page, L"//VARIABLE[@ID='221']/ENUMERATOR"), 3);
    // Ranges and defaults come from the value objects the DTM named.
    EXPECT_EQ(Text(page, L"//VARIABLE[@ID='223']/@minimum"), L"0");
    // Variable 223 is known to the DTM under value object 222, so a range asked for with the
    // variable's own id would miss these limits.
    EXPECT_EQ(Text(page, L"//VARIABLE[@ID='223']/@maximum"), L"100");
    EXPECT_EQ(Text(page, L"//VARIABLE[@ID='221']/@default"), L"0");
    // The bare variable got its own value object, the local variable keeps its own.
    EXPECT_EQ(Text(page, L"//VARIABLE[@ID='227']/../@value_object"), L"227");
    // Here value object and variable have the same id, so no question is needed; that is why
    // neither 227 nor 400010 adds to the count of three.
    EXPECT_EQ(Text(page, L"//VARIABLE[@ID='400010']/../@value_object"), L"400010");
}
