// The offline table stylesheet (HTML 228): seven columns of values, status pictures by id, the
// parameter table's key in every call, and range texts that stay text.
#include <gtest/gtest.h>

#include <string>

#include "tests/resources/HtmlQuery.h"
#include "tests/resources/StylesheetRunner.h"

namespace {

// Runs the stylesheet over one fixture page. A failure is reported with EXPECT because gtest's
// ASSERT needs a function that returns void; the caller therefore goes on with whatever output
// there is.
std::string Render(const std::string& fixture)
{
    const StylesheetResult result =
        ApplyStylesheetFile(SourcePath("resources/html/228.xsl"), SourcePath("tests/fixtures/pages/" + fixture));
    EXPECT_TRUE(result.ok) << result.output;
    return result.output;
}

// Builds the handler text exactly as the page must contain it, since the tests compare it
// literally. Call("201", "OnSelectChange") gives window.external.CallEventHandler(201,
// 'OnSelectChange'), with the key unquoted.
std::string Call(const std::string& id, const std::string& event)
{
    return "window.external.CallEventHandler(" + id + ", '" + event + "')";
}

// The id is placed between single quotes, so it must not contain one.
std::string ById(const std::string& id)
{
    return "//*[@id='" + id + "']";
}

// The table row that holds a value element.
std::string RowOf(const std::string& id)
{
    // The ancestor axis counts outwards, so [1] is the innermost row even when a frame's table
    // sits inside a cell of another table.
    return ById(id) + "/ancestor::tr[1]";
}

// Transforms the page once for the whole suite, then parses the shared text afresh for each test.
// gtest calls SetUpTestSuite before it constructs the first fixture, which the constructor relies
// on when it dereferences s_html.
class OfflinePage : public testing::Test {
protected:
    static void SetUpTestSuite() { s_html = new std::string(Render("offline_page.xml")); }
    static void TearDownTestSuite()
    {
        delete s_html;
        s_html = nullptr;
    }
    OfflinePage() : page(*s_html) {}

    static std::string* s_html;
    HtmlQuery page;
};
std::string* OfflinePage::s_html = nullptr;

TEST_F(OfflinePage, TableStartsWithSevenHeadings)
{
    // Stops here if there is no document, as the queries below would only report zeros and empty
    // texts.
    ASSERT_TRUE(page.Parsed());
    EXPECT_EQ(page.Count("//form/table[@width='500']"), 1);
    const char* headings[] = {"Name", "State", "Value", "Unit", "Minimum", "Default", "Maximum"};
    const char* widths[] = {"150", "20", "150", "30", "50", "50", "50"};
    for (int i = 0; i < 7; ++i) {
        // XPath positions start at 1, hence i + 1. libxml2 adds no tbody element, so the rows are
        // direct children of the table.
        const std::string heading = "//form/table/tr[1]/th[" + std::to_string(i + 1) + "]";
        EXPECT_EQ(page.Text(heading), headings[i]);
        EXPECT_EQ(page.Text(heading + "/@width"), widths[i]);
    }
    // Counts over the whole page, so a nested table with headings of its own would fail here.
    EXPECT_EQ(page.Count("//th"), 7);
}

TEST_F(OfflinePage, VariableRowHasItsSevenCells)
{
    const std::string row = RowOf("500000");
    EXPECT_EQ(page.Count(row + "/td"), 7);
    EXPECT_EQ(page.Text(row + "/td[1]"), "Filter");
    EXPECT_EQ(page.Text(row + "/td[1]/@align"), "right");
    EXPECT_EQ(page.Text(row + "/td[2]/img/@id"), "500000_Status");
    EXPECT_EQ(page.Text(row + "/td[2]/img/@src"), "res:/CUS/#220");
    EXPECT_EQ(page.Text(row + "/td[4]"), "s");
}

TEST_F(OfflinePage, RangeTextsStayText)
{
    const std::string row = RowOf("500000");
    // Shows that the markup was escaped: had it been written out raw, the parser would have built
    // a b element and the text would be just "0". The counts below check the same from the other
    // side.
    EXPECT_EQ(page.Text(row + "/td[5]"), "<b>0</b>");
    EXPECT_EQ(page.Text(row + "/td[6]"), "5 & 6");
    EXPECT_EQ(page.Text(row + "/td[7]"), "<script>x()</script>");
    EXPECT_EQ(page.Count(row + "//b"), 0);
    EXPECT_EQ(page.Count("//script"), 0);
}

TEST_F(OfflinePage, ValueElementsByTypeAndKey)
{
    struct Case {
        const char* id;
        const char* tag;
        const char* key;
    };
    const Case cases[] = {
        {"500000", "object", "200"},  // a FLOAT with predefined values
        {"500001", "select", "201"},  // another type with enumerators
        {"500002", "select", "202"},
        {"500003", "input", "203"},   // VALUE without value_object: the ID
        {"500004", "input", "204"},
        {"500006", "input", "206"},
        {"500007", "input", "207"},   // chart values are rows
        {"500008", "input", "208"},   // so are the values of display elements
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // name() gives the element's tag, so one lookup checks both that the id exists and which
        // kind of control was chosen for it. The key in parid differs from the id: 500000 has 200.
        EXPECT_EQ(page.Text("name(" + ById(c.id) + ")"), c.tag);
        EXPECT_EQ(page.Text(ById(c.id) + "/@parid"), c.key);
    }
    EXPECT_EQ(page.Text(ById("500000") + "/@classid"), "clsid:90D8F4B3-B0C0-4D33-8C95-F77EADD61F30");
    EXPECT_EQ(page.Text(ById("500000") + "/param/@id"), "200");
    // Counts the attribute because Text answers an empty string both for a missing and for an
    // empty one.
    EXPECT_EQ(page.Count(ById("500003") + "/@value"), 0);
}

TEST_F(OfflinePage, CallsCarryTheKey)
{
    // The handler gets the key 201, not the element's id 500001. Leaving the list reports the same
    // event as changing it.
    EXPECT_EQ(page.Text(ById("500001") + "/@onchange"), Call("201", "OnSelectChange"));
    EXPECT_EQ(page.Text(ById("500001") + "/@onblur"), Call("201", "OnSelectChange"));
    EXPECT_EQ(page.Text(ById("500001") + "/@onmouseover"), "doTooltip(event,'TT_500001_A')");
    EXPECT_EQ(page.Text(ById("TT_500001_A")), "The first letter");
    EXPECT_EQ(page.Text(ById("500003") + "/@onfocus"), Call("203", "OnReceivedFocus"));
    EXPECT_EQ(page.Text(ById("500003") + "/@onblur"), Call("203", "OnLostFocus"));
    EXPECT_EQ(page.Text(ById("500003") + "/@onkeypress"), Call("203", "OnChange"));
    // A method's button passes its own id as the key.
    EXPECT_EQ(page.Text(ById("260") + "/@onclick"), Call("260", "MethodCall"));
}

TEST_F(OfflinePage, ParentQualifiersDropLabelAndUnit)
{
    const std::string row = RowOf("500003");
    // The label and unit cells, which hold "Filter" and "s" in the row of 500000.
    EXPECT_EQ(page.Text(row + "/td[1]"), "");
    EXPECT_EQ(page.Text(row + "/td[4]"), "");
}

TEST_F(OfflinePage, GroupsMenusAndMethods)
{
    // Text takes the first match; the count after it makes sure there is no second.
    EXPECT_EQ(page.Text("//td[@colspan='7'][contains(@style,'aqua')][1]"), "Limits");
    EXPECT_EQ(page.Count("//td[contains(@style,'aqua')]"), 1);  // only the group that sits in no group
    // A group inside a group is a frame; a group inside that one a navigation button.
    EXPECT_EQ(page.Count("//td[@colspan='7']/div/fieldset[legend='Inner']/table//button[@name='Deep']"), 1);
    EXPECT_EQ(page.Text("//button[@name='Deep']/@onclick"), Call("202111", "NavigateTo"));
    EXPECT_EQ(page.Count(ById("500005")), 0);
    EXPECT_EQ(page.Count("//fieldset[legend='Details']//*[@id='500006']"), 1);  // a window menu as a frame
    EXPECT_EQ(page.Text(ById("260") + "/ancestor::td[1]/@colspan"), "7");
    EXPECT_EQ(page.Count("//p[@class='submenus']"), 0);
}

TEST_F(OfflinePage, PicturesGraphsAndGridsShowNothing)
{
    EXPECT_EQ(page.Count(ById("270")), 0);
    EXPECT_EQ(page.Count(ById("280")), 0);
    EXPECT_EQ(page.Count(ById("290")), 0);
    // The one object is the value element of 500000, so none of the left-out items brought
    // another.
    EXPECT_EQ(page.Count("//object"), 1);
}

// Renders the page anew for each test and keeps the raw text beside the parsed one. Members are
// initialised in the order they are declared, so html must stay above page, which is parsed from
// it.
class OfflineDevicePage : public testing::Test {
protected:
    OfflineDevicePage() : html(Render("device_page.xml")), page(html) {}
    std::string html;
    HtmlQuery page;
};

TEST_F(OfflineDevicePage, BitCheckBoxRowAndPassword)
{
    const std::string row = RowOf("500006");
    // Two cells still fill the seven columns: one for the first cell and 6 spanned by the second.
    EXPECT_EQ(page.Count(row + "/td"), 2);
    EXPECT_EQ(page.Text(row + "/td[2]/@colspan"), "6");
    EXPECT_EQ(page.Text(row + "/td[2]"), "Sensor fault");
    EXPECT_EQ(page.Text(ById("500006") + "/@bitid"), "4");
    // The call carries the variable's key 35; the bit is told only by the bitid attribute.
    EXPECT_EQ(page.Text(ById("500006") + "/@onclick"), Call("35", "OnChange"));
    EXPECT_EQ(page.Count(ById("500007") + "/@value"), 0);
    // Searches the raw output, because a password could also leak into a place the query for
    // @value doesn't look at, such as a comment or another attribute.
    EXPECT_EQ(html.find("s3cr3t"), std::string::npos);
}

TEST_F(OfflineDevicePage, KeysFollowTheParameterTable)
{
    EXPECT_EQ(page.Text(ById("500001") + "/@parid"), "30");
    EXPECT_EQ(page.Text(ById("500004") + "/@parid"), "33");
    EXPECT_EQ(page.Text(ById("500015") + "/@parid"), "44");
    // With -1 as the key the handler call is still written.
    EXPECT_EQ(page.Text(ById("500016") + "/@onfocus"), Call("-1", "OnReceivedFocus"));
    // Cells 5 to 7 are minimum, default and maximum, in the order of the headings.
    EXPECT_EQ(page.Text(RowOf("500001") + "/td[5]"), "-10");
    EXPECT_EQ(page.Text(RowOf("500001") + "/td[6]"), "0");
    EXPECT_EQ(page.Text(RowOf("500001") + "/td[7]"), "100");
}

TEST_F(OfflineDevicePage, EveryShownVariableHasItsStatusPictureById)
{
    // The list leaves out 500006, whose check box row has only two cells. Looking inside the
    // variable's own row also proves that the picture sits beside the right value.
    for (const char* id : {"500001", "500002", "500003", "500004", "500005", "500007", "500008", "500009", "500010",
                           "500011", "500012", "500015", "500016"}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(page.Count(RowOf(id) + "//img[@id='" + std::string(id) + "_Status']"), 1);
    }
    // One query for three ids: the count is 0 only if none of them has a picture.
    EXPECT_EQ(page.Count("//img[@id='500013_Status' or @id='500014_Status' or @id='500000_Status']"), 0);
}

TEST(OfflineTable, ValElementShowsItsFirstValueWithALargerLabel)
{
    HtmlQuery page(Render("groups_page.xml"));
    const std::string row = RowOf("500004");
    EXPECT_EQ(page.Count("//fieldset[legend='Main value']/table/tr//*[@id='500004']"), 1);
    EXPECT_EQ(page.Text(row + "/td[1]"), "Main");
    // find answers npos when the text is absent, so this line wants the larger font present and
    // the next wants an ordinary row without any font size.
    EXPECT_NE(page.Text(row + "/td[1]/@style").find("font-size:10pt"), std::string::npos);
    EXPECT_EQ(page.Text(RowOf("500000") + "/td[1]/@style").find("font-size"), std::string::npos);
    EXPECT_EQ(page.Count(ById("500005")), 0);
}

TEST(OfflineTable, EmptyPageShowsOnlyTheHeadings)
{
    HtmlQuery page(Render("invalid_menu.xml"));
    // The invalid menu gives not even a heading row, while the edit display gives all seven
    // headings but no element for 500001.
    EXPECT_EQ(page.Count("//th"), 0);
    HtmlQuery edit(Render("edit_display.xml"));
    EXPECT_EQ(edit.Count("//th"), 7);
    EXPECT_EQ(edit.Count(ById("500001")), 0);
}

}  // namespace
