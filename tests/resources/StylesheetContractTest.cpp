// The page stylesheet (HTML 205) against the contract the control relies on: ids, names, value
// keys, status pictures, tooltips, display controls and every call back into the control.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/resources/HtmlQuery.h"
#include "tests/resources/StylesheetRunner.h"

namespace {

const std::string kPageStylesheet = "resources/html/205.xsl";

// Renders a fixture with the page stylesheet. The check is an EXPECT because ASSERT needs a void
// function, so after a failure the caller still gets the output and its own checks fail as well.
std::string Render(const std::string& fixture)
{
    const StylesheetResult result = ApplyStylesheetFile(SourcePath(kPageStylesheet), SourcePath("tests/fixtures/pages/" + fixture));
    EXPECT_TRUE(result.ok) << result.output;
    return result.output;
}

// Takes the page as XML text, so that a test can build small variants in place and run them
// through either stylesheet.
std::string RenderText(const std::string& page, const std::string& stylesheet = kPageStylesheet)
{
    const StylesheetResult result = ApplyStylesheetText(SourcePath(stylesheet), page);
    EXPECT_TRUE(result.ok) << result.output;
    return result.output;
}

// Both stylesheets share the helpers that write ids and tooltip keys into scripts.
const char* const kBothStylesheets[] = {"resources/html/205.xsl", "resources/html/228.xsl"};

// Builds the script text expected in an event attribute. The id goes in without quotes: "30" and
// "OnChange" give window.external.CallEventHandler(30, 'OnChange'). That is why the stylesheet may
// write nothing but a number there.
std::string Call(const std::string& id, const std::string& event)
{
    return "window.external.CallEventHandler(" + id + ", '" + event + "')";
}

// Selects an element of any tag by its id. The id lands in a quoted XPath string, so it must not
// contain an apostrophe.
std::string ById(const std::string& id)
{
    return "//*[@id='" + id + "']";
}

// The page is rendered once for the whole suite and kept as text; a test parses that text again
// into its own HtmlQuery. Tests read s_html and must not change it, as they share it.
class DevicePage : public testing::Test {
protected:
    static void SetUpTestSuite() { s_html = new std::string(Render("device_page.xml")); }
    static void TearDownTestSuite()
    {
        delete s_html;
        s_html = nullptr;
    }
    // Dereferences s_html, which relies on SetUpTestSuite having run before the first test object
    // is made.
    DevicePage() : page(*s_html) {}

    static std::string* s_html;
    HtmlQuery page;
};
std::string* DevicePage::s_html = nullptr;

TEST_F(DevicePage, PageIsAFormInsideTheTopDiv)
{
    ASSERT_TRUE(page.Parsed());
    EXPECT_EQ(page.Count("/html/body/div[@class='top'][@uniquedisplayid='']/form"), 1);
    // Returning false from the handler keeps the browser from sending the form and leaving the
    // page.
    EXPECT_EQ(page.Text("//form/@onsubmit"), "return false;");
    EXPECT_EQ(page.Count("//script"), 0);
}

TEST_F(DevicePage, NoButtonSubmitsTheForm)
{
    // Without this check the next one would pass on a page that has no buttons at all.
    EXPECT_GT(page.Count("//button"), 0);
    // In HTML a button without a type attribute submits its form, so the type has to be written
    // out.
    EXPECT_EQ(page.Count("//button[not(@type='button')]"), 0);
    EXPECT_EQ(page.Count("//input[@type='submit' or @type='image']"), 0);
    // Equal counts mean that no button input lacks a handler.
    EXPECT_EQ(page.Count("//input[@type='button']"), page.Count("//input[@type='button'][@onclick]"));
}

TEST_F(DevicePage, ValueElementsCarryIdNameAndKey)
{
    struct Case {
        const char* displayId;
        const char* tag;
        const char* name;
        const char* key;
        const char* type;  // "" when the element has none
    };
    // The display id finds the element, while parid holds the key under which the control knows
    // the variable. For 500001 the key is 30. The key comes from the value object and falls back
    // to the variable's ID, then to -1.
    const Case cases[] = {
        {"500001", "input", "PV", "30", ""},
        {"500002", "input", "Revision", "31", ""},
        {"500003", "select", "Unit_Select", "32", ""},
        {"500004", "select", "Mode", "33", ""},  // VALUE without value_object: the variable's ID
        {"500005", "object", "Alarm_Bits", "34", ""},
        {"500006", "input", "Status_Bits", "35", "checkbox"},
        {"500007", "input", "Password", "36", "password"},
        {"500008", "pre", "Notes", "37", "MULTILINE"},
        {"500009", "pre", "Memo", "38", "MULTILINE"},
        {"500010", "input", "PHYS_TAG_DESC", "39", ""},
        {"500011", "input", "phys_message", "40", ""},
        {"500012", "input", "Damping", "41", ""},
        {"500015", "input", "Odd_Object", "44", ""},  // a value object that is no number: the ID
        {"500016", "input", "Broken_Id", "-1", ""},   // an ID that is no number: -1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.displayId);
        const std::string element = ById(c.displayId);
        EXPECT_EQ(page.Count(element), 1);
        // name() gives the tag of the selected element, which shows whether the variable became an
        // input, a select, an object or a pre.
        EXPECT_EQ(page.Text("name(" + element + ")"), c.tag);
        EXPECT_EQ(page.Text(element + "/@name"), c.name);
        EXPECT_EQ(page.Text(element + "/@parid"), c.key);
        EXPECT_EQ(page.Text(element + "/@type"), c.type);
    }
}

TEST_F(DevicePage, VariablesThatAreNotShownLeaveNoElement)
{
    // In a sub-menu of a Window page, HIDDEN within a longer qualifier, VALUE not valid, nested edit display.
    for (const char* id : {"500000", "500013", "500014", "500017"}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(page.Count(ById(id)), 0);
        // A label is looked for as well, because one could stay behind without its field.
        EXPECT_EQ(page.Count(std::string("//label[@for='") + id + "']"), 0);
    }
}

TEST_F(DevicePage, StatusPictureIsInTheLabelOfTheFirstSpanBesideTheValue)
{
    // 500012 is left out on purpose: its item has NO_LABEL, and without the label there is no
    // place for the picture.
    const std::vector<std::string> ids = {"500001", "500002", "500003", "500004", "500005", "500006", "500007",
                                          "500008", "500009", "500010", "500011", "500015", "500016"};
    for (const std::string& id : ids) {
        SCOPED_TRACE(id);
        // Goes from the value up to its parent, then to the first span, its label and the image in
        // it. The picture has no id, so this position is what identifies it; another span put in
        // front would break the path.
        const std::string picture = ById(id) + "/../span[1][@class='label_span']/label/img";
        EXPECT_EQ(page.Count(picture), 1);
        EXPECT_EQ(page.Text(picture + "/@src"), "res:/CUS/#220");
        EXPECT_EQ(page.Count(picture + "/@id"), 0);
        // The label points back to the value by its display id, not by its key.
        EXPECT_EQ(page.Text(ById(id) + "/../span[1]/label/@for"), id);
    }
}

TEST_F(DevicePage, LabelsAndUnitsFollowTheQualifiers)
{
    EXPECT_EQ(page.Text(ById("500001") + "/../span[@class='label_span']/label/b"), "Primary value");
    // The markup in the help text has to come through as plain characters of the attribute.
    EXPECT_EQ(page.Text(ById("500001") + "/../span[@class='label_span']/label/@title"), "Measured <i>value</i>");
    EXPECT_EQ(page.Text(ById("500001") + "/following-sibling::span[@class='unit']"), "mA");
    // NO_LABEL and NO_UNIT on the item: neither label nor unit.
    EXPECT_EQ(page.Count(ById("500012") + "/../span"), 0);
    // Inside a BITVALUE the label holds the picture only.
    EXPECT_EQ(page.Count(ById("500006") + "/../span/label/b"), 0);
    // The string of the parent joins all text inside it, so this also shows that the label of the
    // bit adds no text of its own.
    EXPECT_EQ(page.Text(ById("500006") + "/.."), "Sensor fault");
}

TEST_F(DevicePage, FieldsCallTheControlWithTheirKey)
{
    struct Case {
        const char* element;
        const char* attribute;
        std::string expected;
    };
    // The first argument of the calls is the key from parid, not the display id: 500001 calls with
    // 30. A text field reports a change on a key press, a select on change and a checkbox on
    // click. Picture 71 calls method 60, the same call as the button with id 60, and picture 72
    // opens menu 1300.
    const Case cases[] = {
        {"500001", "onfocus", Call("30", "OnReceivedFocus")},
        {"500001", "onblur", Call("30", "OnLostFocus")},
        {"500001", "onkeypress", Call("30", "OnChange")},
        {"500007", "onkeypress", Call("36", "OnChange")},
        {"500003", "onchange", Call("32", "OnChange")},
        {"500004", "onchange", Call("33", "OnChange")},
        {"500006", "onclick", Call("35", "OnChange")},
        {"500006", "onfocus", Call("35", "OnReceivedFocus")},
        {"500016", "onfocus", Call("-1", "OnReceivedFocus")},
        {"60", "onclick", Call("60", "MethodCall")},
        {"71", "onclick", Call("60", "MethodCall")},
        {"72", "onclick", Call("1300", "ShowMenu")},
        {"71", "onload", "ResizeImage(71)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.element) + " " + c.attribute);
        EXPECT_EQ(page.Text(ById(c.element) + "/@" + c.attribute), c.expected);
    }
}

TEST_F(DevicePage, InputsFollowTheirTypeAndName)
{
    EXPECT_EQ(page.Text(ById("500001") + "/@value"), "12.5");
    EXPECT_EQ(page.Text(ById("500001") + "/@size"), "15");
    EXPECT_EQ(page.Text(ById("500001") + "/@style"), "text-align:right");
    EXPECT_EQ(page.Count(ById("500001") + "/@disabled"), 0);
    EXPECT_EQ(page.Count(ById("500002") + "/@disabled"), 1);
    // The two fields with known names get widths of their own, 20 and 30 instead of 15, and are
    // not aligned to the right as the field 500001 is.
    EXPECT_EQ(page.Text(ById("500010") + "/@size"), "20");
    EXPECT_EQ(page.Count(ById("500010") + "/@style"), 0);
    EXPECT_EQ(page.Text(ById("500011") + "/@size"), "30");  // the name compares upper-cased
    EXPECT_EQ(page.Count(ById("500011") + "/@style"), 0);
    EXPECT_EQ(page.Count(ById("500007") + "/@style"), 0);
    // Both multi-line texts are pre elements, and the read-only one is told apart by the readonly
    // attribute, where an input has disabled.
    EXPECT_EQ(page.Count(ById("500009") + "/@readonly"), 1);
    EXPECT_EQ(page.Count(ById("500008") + "/@readonly"), 0);
    // Line breaks survive inside the pre element, and "<two>" is text there and not an element.
    EXPECT_EQ(page.Text(ById("500008")), "line one\nline <two>\n");
    // The checkbox has the key of the whole variable in parid, 35, and its own bit in bitid.
    EXPECT_EQ(page.Text(ById("500006") + "/@bitid"), "4");
    EXPECT_EQ(page.Text(ById("500006") + "/@title"), "The sensor reports a fault");
}

TEST_F(DevicePage, PasswordNeverReachesThePage)
{
    EXPECT_EQ(page.Count(ById("500007") + "/@value"), 0);
    // The check above covers the field alone. Searching the raw page also finds the password in
    // any other attribute, text or script.
    EXPECT_EQ(s_html->find("s3cr3t"), std::string::npos);
}

TEST_F(DevicePage, SelectOffersEveryEnumeratorAndItsTooltips)
{
    const std::string select = ById("500003");
    EXPECT_EQ(page.Count(select + "/option"), 3);
    EXPECT_EQ(page.Text(select + "/option[1]/@value"), "1");
    EXPECT_EQ(page.Text(select + "/option[1]"), "Milliampere");
    EXPECT_EQ(page.Text(select + "/option[2]"), "2");  // empty description: the value
    // A tooltip id is TT_, the display id and the enumerator's value, joined by underscores. The
    // call and the element have to build the same id, or the tooltip is not found.
    EXPECT_EQ(page.Text(select + "/@onmouseover"), "doTooltip(event,'TT_500003_1')");
    EXPECT_EQ(page.Text(select + "/@onmouseout"), "hideTip()");
    // The control renews the call by finding this exact text in the element's markup.
    EXPECT_NE(s_html->find("onmouseover=\"doTooltip(event,'TT_500003_1')\""), std::string::npos);
    EXPECT_EQ(page.Text(ById("TT_500003_1") + "/@class"), "tooltip");
    EXPECT_EQ(page.Text(ById("TT_500003_1")), "Current in mA");
    EXPECT_EQ(page.Text(ById("TT_500003_2")), "Second <b>help</b> & 'quoted'");
    // No child elements means that the "<b>" of the help text stayed text.
    EXPECT_EQ(page.Count(ById("TT_500003_2") + "/*"), 0);
    EXPECT_EQ(page.Count(ById("TT_500003_3")), 0);  // no help, no tooltip
}

TEST_F(DevicePage, OddEnumeratorValueGivesTheSameEscapedIdInCallAndTooltip)
{
    // The value is a'b"c<d>\e_f g. Letters stay, and the other characters become an underscore and
    // two hex digits: the apostrophe _27, the quote _22, the space _20. The underscore itself
    // becomes _5F, so an escape cannot be confused with text of the value.
    const std::string key = "TT_500004_a_27b_22c_3Cd_3E_5Ce_5Ff_20g";
    EXPECT_EQ(page.Text(ById("500004") + "/@onmouseover"), "doTooltip(event,'" + key + "')");
    EXPECT_EQ(page.Text(ById(key)), "Help of an odd value");
    // The option keeps the value as it is; the escaping belongs to ids and script strings.
    EXPECT_EQ(page.Text(ById("500004") + "/option[1]/@value"), "a'b\"c<d>\\e_f g");
}

TEST_F(DevicePage, MenuTitleAndSubMenuButtons)
{
    EXPECT_EQ(page.Text("//button[@class='title']/@id"), "1200");
    EXPECT_EQ(page.Text("//button[@class='title']/@name"), "Menu_Device");
    EXPECT_EQ(page.Text("//button[@class='title']/b"), "Device settings");
    EXPECT_EQ(page.Text("//button[@class='title']/img/@src"), "res:/CUS/#235");
    // The title stands for the menu that is already shown, so it has no call to navigate.
    EXPECT_EQ(page.Count("//button[@class='title']/@onclick"), 0);
    EXPECT_EQ(page.Text("//button[@name='Menu_Process']/@onclick"), Call("1300", "NavigateTo"));
    EXPECT_EQ(page.Text("//button[@name='Menu_Process']/img/@src"), "res:/CUS/#234");
    // On the preceding-sibling axis position 1 is the nearest one, so this is the image directly
    // before the button and not the first in the paragraph.
    EXPECT_EQ(page.Text("//button[@name='Menu_Process']/preceding-sibling::img[1]/@src"), "res:/CUS/#220");
    EXPECT_EQ(page.Text("//button[@name='Menu_Service']/b"), "Service");
    // The help text with markup becomes a tooltip in the title attribute, again as plain text.
    EXPECT_EQ(page.Text("//button[@name='Menu_Service']/@title"), "Service <b>functions</b>");
    EXPECT_EQ(page.Count("//button[@name='Menu_Help']"), 0);
    EXPECT_EQ(page.Count("//button[@name='Menu_Hidden']"), 0);
}

TEST_F(DevicePage, MethodsPicturesAndTexts)
{
    EXPECT_EQ(page.Text(ById("60") + "/@value"), "Reset");
    EXPECT_EQ(page.Text(ById("60") + "/@name"), "method_reset");
    EXPECT_EQ(page.Count("//input[@name='std_Exit']"), 0);
    EXPECT_EQ(page.Count("//input[@name='method_off']"), 0);
    EXPECT_EQ(page.Count("//img[@src='res:/CUS/#239']"), 1);
    EXPECT_EQ(page.Text(ById("71") + "/@src"), "images/device.gif");
    // The title joins the picture's help and a hint on a new line. The hint differs by what a
    // click does: calling a method here, opening a menu for picture 72.
    EXPECT_EQ(page.Text(ById("71") + "/@title"), "The device\nClick on image to call referenced method");
    EXPECT_EQ(page.Text(ById("72") + "/@title"), "Opens a menu\nClick on image to open referenced menu");
    EXPECT_EQ(page.Count(ById("73")), 0);
    const std::string text = "//p[@title='A text']";
    // The string of an element skips the br, so both lines run together here; the count below
    // shows that the break exists.
    EXPECT_EQ(page.Text(text), "First lineSecond <b>bold</b> & more");
    EXPECT_EQ(page.Count(text + "/br"), 1);
    EXPECT_EQ(page.Count(text + "/b"), 0);
    EXPECT_EQ(page.Count("//p[@title='No value']"), 0);
}

TEST_F(DevicePage, GridCells)
{
    // The path has no tbody because the libxml parser does not add one, unlike a browser.
    EXPECT_EQ(page.Count("//form/table[@width='100%']/tr"), 3);
    EXPECT_EQ(page.Count("//form/table/tr[2]/td"), 2);  // the span-0 cell writes nothing
    EXPECT_EQ(page.Text("//form/table/tr[3]/td/@colspan"), "2");
    EXPECT_EQ(page.Text("//form/table/tr[3]/td/@width"), "40%");
    EXPECT_EQ(page.Text("//form/table/tr[1]/td[1]/@valign"), "top");
    EXPECT_EQ(page.Count("//form/table/tr[1]/td[1]/@colspan"), 0);
}

TEST_F(DevicePage, BitEnumerationEditor)
{
    const std::string editor = ById("500005");
    EXPECT_EQ(page.Text(editor + "/@classid"), "clsid:40146165-7460-4EB1-BA0C-9A8FC29B3D9A");
    EXPECT_EQ(page.Text(editor + "/@width"), "200");  // 20 columns x 9 + 20
    EXPECT_EQ(page.Text(editor + "/@height"), "59");  // 3 lines x 17 + 8
    EXPECT_EQ(page.Count(editor + "/param"), 1);
    // The editor object learns its variable from a param child whose id is the key 34, the same
    // value that parid holds.
    EXPECT_EQ(page.Text(editor + "/param/@id"), "34");
    EXPECT_EQ(page.Text(editor + "/param/@name"), "Alarm_Bits");
    EXPECT_EQ(page.Text(editor + "/param/@label"), "Alarms");
}

// Works as DevicePage does with another fixture. The text is a static of its own, because the
// setup and teardown of a suite belong to that suite.
class GroupsPage : public testing::Test {
protected:
    static void SetUpTestSuite() { s_html = new std::string(Render("groups_page.xml")); }
    static void TearDownTestSuite()
    {
        delete s_html;
        s_html = nullptr;
    }
    GroupsPage() : page(*s_html) {}

    static std::string* s_html;
    HtmlQuery page;
};
std::string* GroupsPage::s_html = nullptr;

TEST_F(GroupsPage, PageShowsGroupsAsFramesWithoutSubMenuButtons)
{
    // The groups are drawn in place as frames, so there is no row of buttons that lead to them.
    EXPECT_EQ(page.Count("//p[@class='submenus']"), 0);
    EXPECT_EQ(page.Count("//fieldset/legend[.='Process']"), 1);
    EXPECT_EQ(page.Count("//fieldset/legend[.='Inner']"), 1);  // a group in a group of the page
    EXPECT_EQ(page.Count("//fieldset/legend[.='Collection']"), 1);
    EXPECT_EQ(page.Count("//legend[.='Invalid group']"), 0);
    EXPECT_EQ(page.Count(ById("500000")), 1);
    EXPECT_EQ(page.Count(ById("500001")), 1);
}

TEST_F(GroupsPage, GroupThreeLevelsDownBecomesANavigationButton)
{
    // In place of a third nested frame there is a button that opens the group as a page by its ID,
    // 2111.
    EXPECT_EQ(page.Text("//button[@name='Innermost']/@onclick"), Call("2111", "NavigateTo"));
    EXPECT_EQ(page.Text("//button[@name='Innermost']/b"), "Innermost");
    EXPECT_EQ(page.Count(ById("500002")), 0);
}

TEST_F(GroupsPage, NestedMenusByTheirContainers)
{
    // Container a group inside a group: a navigation button, and a window menu also a button input.
    EXPECT_EQ(page.Text("//button[@name='Details']/@onclick"), Call("2112", "NavigateTo"));
    EXPECT_EQ(page.Text("//input[@value='Details']/@onclick"), Call("2112", "NavigateTo"));
    // Container a group of the page: a dialog menu is a button input, any other a frame.
    EXPECT_EQ(page.Text("//input[@value='Setup']/@onclick"), Call("2120", "NavigateTo"));
    // Together with the next line this shows that a dialog menu comes out in one form, with
    // neither a navigation button nor a frame beside the button input.
    EXPECT_EQ(page.Count("//button[@name='Setup']"), 0);
    EXPECT_EQ(page.Count("//legend[.='Setup']"), 0);
    // The field is searched inside the frame with this legend, so a field elsewhere on the page
    // would not do.
    EXPECT_EQ(page.Count("//fieldset[legend='Framed menu']//*[@id='500003']"), 1);
}

TEST_F(GroupsPage, ValElementShowsItsFirstValue)
{
    EXPECT_EQ(page.Count("//fieldset[legend='Main value']//*[@id='500004']"), 1);
    EXPECT_EQ(page.Text(ById("500004") + "/../span/label/@style"), "font-size:10pt");
    // The second value of the element is left out and not just hidden.
    EXPECT_EQ(page.Count(ById("500005")), 0);
}

TEST_F(GroupsPage, DisplayControls)
{
    const std::string bar = "clsid:88BA09E1-0E6C-4479-B306-F7455600088A";
    const std::string chart = "clsid:8CC341E2-1A0A-4F3E-8BA7-CE7477274C9E";
    struct Case {
        const char* id;
        std::string classId;
        const char* height;  // "" for none
        const char* width;
        const char* title;
        const char* displayMode;
        bool centred;
        const char* params;  // ids of the PARAM children, R marks a range
    };
    // Bars and charts differ in their class and in the display mode, which is set for some of the
    // charts. Width and height are compared as written, so a missing attribute has to be missing
    // in the page too.
    const Case cases[] = {
        {"2200", bar, "", "100%", "", "", false, "110 111"},
        {"2201", bar, "160", "100%", "", "", false, "112 113R 114R"},
        {"2202", bar, "200", "", "", "", true, "115"},
        {"2203", bar, "120", "100%", "Trend of the level", "", false, "100 116R 117R"},
        {"2300", chart, "280", "100%", "Strip chart", "0", false, "100"},
        {"2301", chart, "200", "100%", "", "1", false, ""},
        {"2302", chart, "200", "100%", "", "2", false, ""},
        {"2303", chart, "400", "100%", "", "", true, ""},
        // Bar charts are bars with the variables of their first source, as the menu format nests them.
        {"2304", bar, "200", "100%", "", "", false, "118"},
        {"2305", bar, "200", "100%", "", "", true, ""},
        {"2400", "clsid:4C48935C-6BAE-460A-BC3B-9727BDE871A3", "400", "100%", "Graph help", "", true, ""},
        {"2500", "clsid:68A8C0EF-4D14-4869-8516-5142559ED40B", "120", "100%", "", "", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const std::string object = "//object[@id='" + std::string(c.id) + "']";
        // An ASSERT, since the checks after it would all fail on an object that is missing or
        // doubled.
        ASSERT_EQ(page.Count(object), 1);
        EXPECT_EQ(page.Text(object + "/@classid"), c.classId);
        EXPECT_EQ(page.Text(object + "/@height"), c.height);
        EXPECT_EQ(page.Text(object + "/@width"), c.width);
        EXPECT_EQ(page.Text(object + "/@title"), c.title);
        EXPECT_EQ(page.Text(object + "/@displaymode"), c.displayMode);
        // Compares two truth values, so an object that is centred without being listed as such
        // fails too.
        EXPECT_EQ(page.Text(object + "/../@style") == "text-align:center", c.centred);
        std::string params;
        const int count = page.Count(object + "/param");
        for (int i = 1; i <= count; ++i) {
            const std::string param = object + "/param[" + std::to_string(i) + "]";
            // Writes the children as one line in page order, with R behind a range: 2201 has
            // variable 112 and the ranges 113 and 114 and gives "112 113R 114R". A wrong order or
            // an extra child therefore fails as well.
            params += (params.empty() ? "" : " ") + page.Text(param + "/@id") + (page.Text(param + "/@type") == "RANGE" ? "R" : "");
        }
        EXPECT_EQ(params, c.params);
    }
    // The first param is the variable, so the two range values follow at positions 2 and 3.
    EXPECT_EQ(page.Text("//object[@id='2201']/param[2]/@value"), "0");
    EXPECT_EQ(page.Text("//object[@id='2201']/param[3]/@value"), "100");
    EXPECT_EQ(page.Text("//object[@id='2201']/@uniquedisplayid"), "bar-1");
    EXPECT_EQ(page.Text("//object[@id='2500']/@name"), "grid1");
    EXPECT_EQ(page.Text("//object[@id='2300']/param/@label"), "Level");
    EXPECT_EQ(page.Count("//object[@id='2306' or @id='2307']"), 0);  // unknown type, not valid
}

TEST(PageStylesheet, EditDisplayIsAPageAndNestedOnesShowNothing)
{
    HtmlQuery page(Render("edit_display.xml"));
    EXPECT_EQ(page.Text("//form/p/@title"), "Edit the range");
    EXPECT_EQ(page.Text("//form/p/b"), "Edit display");
    EXPECT_EQ(page.Count(ById("500000")), 1);
    // The edit display at the root is shown as a page, but one nested in it adds no field.
    EXPECT_EQ(page.Count(ById("500001")), 0);
}

TEST(PageStylesheet, RootMenuThatIsNotValidShowsNothing)
{
    HtmlQuery page(Render("invalid_menu.xml"));
    // The form itself stays although the menu is not valid, so the page keeps its frame with
    // nothing inside.
    EXPECT_EQ(page.Count("//form"), 1);
    EXPECT_EQ(page.Count("//form/*"), 0);
}

TEST(PageStylesheet, RuntimeErrorHeadingAndTextAsText)
{
    HtmlQuery page(Render("runtime_error.xml"));
    EXPECT_EQ(page.Text("//h3[@identification='RuntimeError']"), "Runtime error: Menu can not be shown");
    // The tags are part of the string, which is so only if they were escaped; as an element they
    // would be missing from it.
    EXPECT_EQ(page.Text("//h3/following-sibling::p[1]"), "The menu <script>failed</script>");
    EXPECT_EQ(page.Count("//script"), 0);
}

// One enumerated variable whose single enumerator has the given value.
std::string SelectPage(const std::string& value)
{
    // The value is pasted into a double-quoted attribute without escaping, so a caller has to
    // write it as XML, a quote as &quot; for example. The select has display id 500000 and its
    // help is "h".
    return "<MENU ID='1' name='M' label='M' validity='true' guitype='Window'><TR Column='0' Row='1' Span='0'>"
           "<TD Column='1' Row='1' Span='1'><ITEM><VALUE value='1' value_object='9' validity='true'>"
           "<VARIABLE ID='9' name='E' label='E' type='ENUMERATED' displayId='500000'>"
           "<ENUMERATOR value=\"" + value + "\" description='d' help='h'/></VARIABLE></VALUE></ITEM></TD></TR></MENU>";
}

TEST(PageStylesheet, TooltipIdsKeepEveryValueInsideTheScriptString)
{
    struct Case {
        const char* value;  // as written in the XML attribute
        const char* key;
    };
    // Letters, digits, the dot and the minus sign stay, other ASCII characters become an
    // underscore and two hex digits. The separators U+2028 and U+2029 need four digits and are
    // marked with a u, because older script engines take them for the end of a line inside a
    // string. Other characters beyond ASCII stay as they are, as the two UTF-8 bytes C3 A4 show.
    const Case cases[] = {
        {"12", "12"},
        {"-1.5", "-1.5"},
        {"a b", "a_20b"},
        {"&apos;", "_27"},
        {"\\", "_5C"},
        {"_", "_5F"},
        {"&quot;", "_22"},
        {"&#10;&#13;&#9;", "_0A_0D_09"},
        {"&lt;/script&gt;", "_3C_2Fscript_3E"},
        {"x&#8232;y&#8233;", "x_u2028y_u2029"},
        {"\xC3\xA4", "\xC3\xA4"},
        {"", ""},
    };
    for (const char* stylesheet : kBothStylesheets)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(stylesheet) + " " + c.value);
            HtmlQuery page(RenderText(SelectPage(c.value), stylesheet));
            const std::string id = std::string("TT_500000_") + c.key;
            // The VALUE holds 1, which matches none of the enumerators in the table, and the call
            // still names the tooltip of the single option.
            EXPECT_EQ(page.Text(ById("500000") + "/@onmouseover"), "doTooltip(event,'" + id + "')");
            // Finding the help under the id from the call proves that both places escape alike.
            EXPECT_EQ(page.Text(ById(id)), "h");
        }
}

TEST(PageStylesheet, LongEnumeratorValueStillEscapes)
{
    // XSLT 1.0 has no loop over characters, so such escaping is done by recursion. One level for
    // each of 5000 characters could exceed the depth a processor allows.
    const std::string value(5000, '\\');
    std::string key;
    for (size_t i = 0; i < value.size(); ++i)
        key += "_5C";
    // The expected key has three characters for each backslash, 15000 in all.
    HtmlQuery page(RenderText(SelectPage(value)));
    EXPECT_EQ(page.Text(ById("500000") + "/@onmouseover"), "doTooltip(event,'TT_500000_" + key + "')");
}

TEST(PageStylesheet, IdsInCallsAreNumbersOrMinusOne)
{
    struct Case {
        const char* id;
        const char* written;
    };
    // An id passes if it has at most ten characters, all digits, and fits a signed 32-bit number.
    // 2147483647 is the largest; one more gives -1. Ten digits with leading zeros still give 12,
    // eleven give -1. Leading zeros are dropped, since a script could read them as octal. The last
    // case would end the call early and add another one if it were written as it stands.
    const Case cases[] = {
        {"12", "12"},
        {"007", "7"},
        {"2147483647", "2147483647"},
        {"2147483648", "-1"},
        {"0000000012", "12"},
        {"00000000012", "-1"},
        {"0", "0"},
        {"", "-1"},
        {"abc", "-1"},
        {"1e3", "-1"},
        {"-5", "-1"},
        {" 5", "-1"},
        {"5);alert(1", "-1"},
    };
    for (const char* stylesheet : kBothStylesheets)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(stylesheet) + " " + c.id);
            // The ID under test sits on a method, whose button writes it into the call without
            // quotes.
            const std::string menu = "<MENU ID='1' name='M' label='M' validity='true' guitype='Window'><TR Column='0' Row='1' Span='0'>"
                                     "<TD Column='1' Row='1' Span='1'><ITEM><METHOD ID='" + std::string(c.id) +
                                     "' name='m' label='Run' validity='true'/></ITEM></TD></TR></MENU>";
            HtmlQuery page(RenderText(menu, stylesheet));
            EXPECT_EQ(page.Text("//input[@name='m']/@onclick"), Call(c.written, "MethodCall"));
        }
}

// A Window page whose one cell holds the given entries.
std::string PageOf(const std::string& entries)
{
    // The entries go in unescaped, so they have to be well-formed XML, usually one or more ITEM
    // elements.
    return "<MENU ID='1' name='M' label='M' validity='true' guitype='Window'><TR Column='0' Row='1' Span='0'>"
           "<TD Column='1' Row='1' Span='1'>" + entries + "</TD></TR></MENU>";
}

TEST(PageStylesheet, ReservedMenuNamesNeverBecomeSubMenuButtons)
{
    struct Case {
        const char* name;
        int buttons;
    };
    // Names are compared whole and with their case: Menu_Filed only begins like a reserved name
    // and menu_help differs in its capital, so both still get a button.
    const Case cases[] = {
        {"Menu_File", 0}, {"Menu_Help", 0}, {"Menu_Options", 0}, {"OnlineDialog_Device_NodeAddress", 0},
        {"Menu_Filed", 1}, {"menu_help", 1}, {"Menu_Process", 1},
    };
    for (const char* stylesheet : kBothStylesheets)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(stylesheet) + " " + c.name);
            HtmlQuery page(RenderText(PageOf(std::string("<ITEM><MENU ID='7' name='") + c.name +
                                             "' label='Sub' validity='true' guitype='Window'/></ITEM>"), stylesheet));
            EXPECT_EQ(page.Count("//p[@class='submenus']/button[@name='" + std::string(c.name) + "']"), c.buttons);
        }
}

TEST(PageStylesheet, StandardMethodsShowNothing)
{
    const char* standard[] = {
        "std_CommWay", "std_NodeAddress", "std_LoadinDevice", "std_LoadinPC", "std_Einstellungen", "std_Untereintraege",
        "std_Save", "std_Eigenschaften", "std_Comparison", "std_Print", "std_PrintPreview", "std_PrintSetup",
        "std_PageSetup", "std_Schriftfelder", "std_Exit", "std_Hilfethemen", "std_HilfeKontext", "std_HilfeGeraet",
        "methodOpenDeviceManual", "methodOpenDeviceDatasheet", "std_HilfeEinfuehrung", "std_HilfeErsteSchritte",
        "std_Hilfebenutzen", "std_Info", "std_Funktionsleiste", "std_Statuszeile", "std_Update", "std_DetectDevice",
        "std_CheckDeviceIdentification", "std_CheckDeviceIdentificationUpload", "std_CheckDeviceIdentificationDownload",
        "std_CheckWriteProtection", "method_set",
    };
    std::string entries;
    for (const char* name : standard)
        entries += std::string("<ITEM><METHOD ID='5' name='") + name + "' label='L' validity='true'/></ITEM>";
    // Two neighbours of the reserved names join them on the page. They show that the filter goes
    // neither by the std_ prefix nor by a comparison without case.
    entries += "<ITEM><METHOD ID='6' name='std_Other' label='Other' validity='true'/></ITEM>"
               "<ITEM><METHOD ID='8' name='STD_EXIT' label='Upper' validity='true'/></ITEM>";
    for (const char* stylesheet : kBothStylesheets) {
        SCOPED_TRACE(stylesheet);
        const StylesheetResult result = ApplyStylesheetText(SourcePath(stylesheet), PageOf(entries));
        // Stops here with the processor's message instead of parsing a page that was not made.
        ASSERT_TRUE(result.ok) << result.output;
        HtmlQuery page(result.output);
        // The page has all reserved methods and two others, so a count of 2 proves that none of
        // the reserved ones got a button.
        EXPECT_EQ(page.Count("//input[@type='button']"), 2);
        EXPECT_EQ(page.Count("//input[@name='std_Other'][@value='Other']"), 1);
        EXPECT_EQ(page.Count("//input[@name='STD_EXIT']"), 1);  // names compare exactly
    }
}

TEST(PageStylesheet, LabelAndUnitFollowEachQualifierOnItsOwn)
{
    struct Case {
        const char* qualifier;
        int labels;
        int units;
    };
    // A qualifier may hold several words divided by bars, and NO_UNIT has to be found between two
    // others. REVIEW changes neither the label nor the unit.
    const Case cases[] = {
        {"", 1, 1},
        {"NO_LABEL", 0, 1},
        {"NO_UNIT", 1, 0},
        {"READ_ONLY|NO_UNIT|INLINE", 1, 0},
        {"REVIEW", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.qualifier);
        HtmlQuery page(RenderText(PageOf(std::string("<ITEM qualifier='") + c.qualifier +
                                         "'><VALUE value='1' value_object='9' validity='true'><VARIABLE ID='9' name='V' "
                                         "label='Level' type='FLOAT' handling='ReadWrite' unit='m' displayId='500000'/>"
                                         "</VALUE></ITEM>")));
        EXPECT_EQ(page.Count(ById("500000")), 1);
        // Counts the picture inside the label with this text, so NO_LABEL has to remove the text
        // and the picture together.
        EXPECT_EQ(page.Count(ById("500000") + "/../span[@class='label_span']/label[b='Level']/img"), c.labels);
        EXPECT_EQ(page.Count(ById("500000") + "/../span[@class='unit'][.='m']"), c.units);
    }
}

TEST(PageStylesheet, FieldsByTypeAndHandling)
{
    struct Case {
        const char* variable;  // attributes of the VARIABLE besides ID, name and displayId
        const char* parent;    // the VALUE or BITVALUE element, opened
        const char* parentEnd;
        const char* tag;
        const char* type;
        bool disabled;
        bool value;
    };
    // A password field has no value attribute, whether it can be written or not. Handling "Read"
    // disables inputs in either spelling, but a select stays enabled. A checkbox has no value
    // attribute either.
    const Case cases[] = {
        {"type='password' handling='ReadWrite'", "<VALUE value='secret' value_object='9' validity='true'>", "</VALUE>", "input", "password", false, false},
        {"type='Password' handling='Read'", "<VALUE value='secret' value_object='9' validity='true'>", "</VALUE>", "input", "password", true, false},
        {"type='FLOAT' handling='read'", "<VALUE value='1' value_object='9' validity='true'>", "</VALUE>", "input", "", true, true},
        {"type='BITENUMERATED' handling='Read'><BITENUMERATOR value='2' description='Two'/></VARIABLE",
         "<VALUE value='2' value_object='9' validity='true'><BITVALUE value='2' validity='true'>", "</BITVALUE></VALUE>",
         "input", "checkbox", true, false},
        {"type='BITENUMERATED' handling='ReadWrite'><BITENUMERATOR value='2' description='Two'/></VARIABLE",
         "<VALUE value='2' value_object='9' validity='true'><BITVALUE value='2' validity='true'>", "</BITVALUE></VALUE>",
         "input", "checkbox", false, false},
        {"type='ENUMERATED' handling='Read'><ENUMERATOR value='1' description='One'/></VARIABLE",
         "<VALUE value='1' value_object='9' validity='true'>", "</VALUE>", "select", "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variable);
        const std::string variable = std::string("<VARIABLE ID='9' name='V' label='L' displayId='500000' ") + c.variable;
        // Entries with a child element already end in "</VARIABLE" and lack just the bracket, so
        // ">" completes them. The others are still inside the opening tag, and "/>" closes them.
        const bool closed = std::string(c.variable).find("</VARIABLE") != std::string::npos;
        HtmlQuery page(RenderText(PageOf(std::string("<ITEM>") + c.parent + variable + (closed ? ">" : "/>") +
                                         c.parentEnd + "</ITEM>")));
        EXPECT_EQ(page.Text("name(" + ById("500000") + ")"), c.tag);
        EXPECT_EQ(page.Text(ById("500000") + "/@type"), c.type);
        EXPECT_EQ(page.Count(ById("500000") + "/@disabled"), c.disabled ? 1 : 0);
        EXPECT_EQ(page.Count(ById("500000") + "/@value"), c.value ? 1 : 0);
    }
}

TEST(PageStylesheet, UniqueDisplayIdIsCopiedOntoWhatTheElementMakes)
{
    const std::string page = "<MENU ID='1' name='M' label='M' validity='true' guitype='Page'><TR Column='0' Row='1' Span='0'>"
        "<TD Column='1' Row='1' Span='1'>"
        "<ITEM><VALUE value='1' value_object='9' validity='true'><VARIABLE ID='9' name='V' label='L' type='FLOAT' "
        "handling='ReadWrite' displayId='500000' uniqueDisplayId='u-var'/></VALUE></ITEM>"
        "<ITEM><IMAGE ID='20' name='i' label='I' path='a.gif' validity='true' uniqueDisplayId='u-image'/></ITEM>"
        "<ITEM><IMAGE ID='21' name='l' label='Logo' intern='TRUE' validity='true' uniqueDisplayId='u-logo'/></ITEM>"
        "<ITEM><GRAPH ID='22' name='g' label='G' validity='true' uniqueDisplayId='u-graph'/></ITEM>"
        "<ITEM><GUI_ELEMENT guitype='Val' ID='23' name='v' label='Val' validity='true' uniqueDisplayId='u-val'>"
        "<ITEM><VALUE value='1' value_object='10' validity='true'><VARIABLE ID='10' name='W' label='W' type='FLOAT' "
        "displayId='500001'/></VALUE></ITEM></GUI_ELEMENT></ITEM>"
        "<ITEM><GUI_ELEMENT guitype='Group' ID='24' name='grp' label='Group' validity='true' uniqueDisplayId='u-group'>"
        "</GUI_ELEMENT></ITEM>"
        "</TD></TR></MENU>";
    // The page writes uniqueDisplayId with capitals, but the queries use lower case because the
    // HTML parser lowers attribute names.
    HtmlQuery html(RenderText(page));
    EXPECT_EQ(html.Text(ById("500000") + "/@uniquedisplayid"), "u-var");
    EXPECT_EQ(html.Text(ById("20") + "/@uniquedisplayid"), "u-image");
    // The built-in logo is looked up by its resource address, the others by their id or legend.
    EXPECT_EQ(html.Text("//img[@src='res:/CUS/#239']/@uniquedisplayid"), "u-logo");
    EXPECT_EQ(html.Text("//object[@id='22']/@uniquedisplayid"), "u-graph");
    // For a framed element the id goes on the div around the fieldset, not on the fieldset itself.
    EXPECT_EQ(html.Text("//div[fieldset/legend='Val']/@uniquedisplayid"), "u-val");
    EXPECT_EQ(html.Text("//div[fieldset/legend='Group']/@uniquedisplayid"), "u-group");
    // This variable lies inside the element with "u-val", so the check also shows that an id is
    // not handed down to the contents.
    EXPECT_EQ(html.Count(ById("500001") + "/@uniquedisplayid"), 0);  // only where the source has one
}

TEST(PageStylesheet, BitEnumerationEditorTakesItsHeightFromTheDisplayHeight)
{
    struct Case {
        const char* attributes;
        const char* width;
        const char* height;
    };
    // With a readable style the size follows from columns and lines: 10 x 9 + 20 = 110 wide and 2
    // x 17 + 8 = 42 high. If the numbers cannot be read, the height comes from display_height, 280
    // for LARGE, and no width is written.
    const Case cases[] = {
        {"style='MULTILINE 10 2'", "110", "42"},
        {"display_height='SMALL'", "", "160"},
        {"display_height='XX_LARGE'", "", "400"},
        {"style='MULTILINE x y' display_height='LARGE'", "", "280"},
        {"", "", "200"},
    };
    for (const char* stylesheet : kBothStylesheets)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(stylesheet) + " " + c.attributes);
            const StylesheetResult result = ApplyStylesheetText(
                SourcePath(stylesheet),
                PageOf(std::string("<ITEM><VALUE value='1' value_object='9' validity='true'><VARIABLE ID='9' name='B' label='Bits' "
                                   "type='BITENUMERATED' handling='ReadWrite' displayId='500000' ") +
                       c.attributes + "><BITENUMERATOR value='1' description='One'/></VARIABLE></VALUE></ITEM>"));
            ASSERT_TRUE(result.ok) << result.output;
            HtmlQuery page(result.output);
            // Makes sure that the variable became the editor object before its size is compared.
            EXPECT_EQ(page.Text("name(" + ById("500000") + ")"), "object");
            EXPECT_EQ(page.Text(ById("500000") + "/@width"), c.width);
            EXPECT_EQ(page.Text(ById("500000") + "/@height"), c.height);
        }
}

TEST(PageStylesheet, PicturesWithAScriptAddressGetNoSource)
{
    struct Case {
        const char* path;  // as written in the XML attribute
        bool source;
    };
    // The scheme has to be recognised whatever its case and with blanks or a tab before or inside
    // it, as browsers may skip those. A colon alone is no reason to refuse: a drive letter and a
    // file address keep their source.
    const Case cases[] = {
        {"images/device.gif", true},
        {"C:\\pictures\\device.gif", true},
        {"file:///pictures/device.gif", true},
        {"javascript:alert(1)", false},
        {"JavaScript:alert(1)", false},
        {" java&#9;script :alert(1)", false},
        {"vbscript:msgbox(1)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        HtmlQuery page(RenderText(PageOf(std::string("<ITEM><IMAGE ID='71' name='p' label='Picture' help='h' path=\"") + c.path +
                                         "\" validity='true'><METHOD ID='60'/></IMAGE></ITEM>")));
        // A refused address costs the picture its src and nothing else; the element, its pointer
        // and its call to method 60 remain.
        EXPECT_EQ(page.Count(ById("71")), 1);
        EXPECT_EQ(page.Count(ById("71") + "/@src"), c.source ? 1 : 0);
        EXPECT_EQ(page.Text(ById("71") + "/@style"), "cursor:pointer");
        EXPECT_EQ(page.Text(ById("71") + "/@onclick"), Call("60", "MethodCall"));
    }
}

TEST(PageStylesheet, TextOfManyLinesBreaksEveryLine)
{
    std::string value;
    const int lines = 5000;
    // The breaks are written as &#10; because an XML parser turns a raw line break inside an
    // attribute into a space, and the text would arrive as one line.
    for (int i = 0; i < lines; ++i)
        value += (i ? "&#10;" : "") + std::string("line ") + std::to_string(i);
    for (const char* stylesheet : kBothStylesheets) {
        SCOPED_TRACE(stylesheet);
        const StylesheetResult result =
            ApplyStylesheetText(SourcePath(stylesheet), PageOf("<ITEM><STRING value='" + value + "' help='Long'/></ITEM>"));
        // The output can be a page of 5000 lines, so the failure message is cut to 200 characters.
        ASSERT_TRUE(result.ok) << result.output.substr(0, 200);
        HtmlQuery page(result.output);
        // Breaks stand between lines, so 5000 lines need 4999 of them.
        EXPECT_EQ(page.Count("//p[@title='Long']/br"), lines - 1);
        // Looking at the text beside the first and the last break shows that neither end was lost.
        // The lines count from 0, so the last is 4999.
        EXPECT_EQ(page.Text("//p[@title='Long']/br[1]/preceding-sibling::text()[1]"), "line 0");
        EXPECT_EQ(page.Text("//p[@title='Long']/br[last()]/following-sibling::text()[1]"), "line 4999");
    }
}

}  // namespace

namespace {

// Device texts in the fixtures hold markup ("<b>bold</b>", "<i>value</i>", "<script>..."); none of it
// may come out as elements, with either stylesheet.
TEST(PageStylesheets, NoDeviceTextBecomesMarkup)
{
    const char* stylesheets[] = {"resources/html/205.xsl", "resources/html/228.xsl"};
    // The fixtures run with both stylesheets, and a new fixture that contains markup should be
    // added here.
    const char* fixtures[] = {"device_page.xml", "groups_page.xml", "offline_page.xml", "runtime_error.xml", "edit_display.xml"};
    for (const char* stylesheet : stylesheets)
        for (const char* fixture : fixtures) {
            SCOPED_TRACE(std::string(stylesheet) + " " + fixture);
            const StylesheetResult result =
                ApplyStylesheetFile(SourcePath(stylesheet), SourcePath(std::string("tests/fixtures/pages/") + fixture));
            ASSERT_TRUE(result.ok) << result.output;
            HtmlQuery page(result.output);
            // The stylesheets make b elements for their own labels, so just those whose text
            // stands in markup in the fixtures are counted. The element "two" would come from the
            // text "line <two>".
            EXPECT_EQ(page.Count("//script | //i | //b[.='bold' or .='help' or .='0' or .='functions'] | //two"), 0);
            // Cuts TT_ and the display id off a tooltip id and deletes the allowed characters from
            // the rest; whatever is left was not escaped. TT_500004_a_27b becomes a_27b and then
            // nothing, so it passes, while a quote or a bracket would remain and be counted.
            EXPECT_EQ(page.Count("//*[starts-with(@id, 'TT_')][translate(substring-after(substring-after(@id, 'TT_'), '_'),"
                                 " 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._', '') != '']"),
                      0);
        }
}

}  // namespace
