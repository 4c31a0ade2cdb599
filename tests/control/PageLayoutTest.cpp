/*
 * Checks how the control arranges the children of a page or group in rows and cells, by comparing
 * a short text form of the resulting XML with an expected string. Item and Group build the input,
 * Layout wraps it in a MENU, loads it and calls LayoutGroupIntoTable, and Grid walks the changed
 * tree back into text, naming the contents of cells through Entry. Two tests load a document of
 * their own to control the root's attributes or the starting column count. The last test passes
 * plain integers to StartNewLayoutRow and needs no document.
 */
#include "PageTestControl.h"

namespace {

std::wstring NameOf(IXMLDOMNode* node)
{
    CComBSTR name;
    node->get_nodeName(&name);
    return std::wstring(name.View());
}

// Gives an empty string for a node that is no element, for a missing attribute and for a value
// that is not a string, so callers cannot tell these from an attribute set to nothing. MSXML
// answers a missing attribute with S_FALSE, which a SUCCEEDED test would accept; hence the
// comparison with S_OK.
std::wstring Attribute(IXMLDOMNode* node, const wchar_t* name)
{
    CComQIPtr<IXMLDOMElement> element(node);
    CComVariant value;
    if (!element || element->getAttribute(CComBSTR(name), &value) != S_OK || value.vt != VT_BSTR)
        return {};
    return value.bstrVal;
}

// The next sibling is read after visit returns, so visit must leave the child in its place: a
// child taken out of the tree would have no next sibling and the walk would end early.
template <class Visit>
void ForEachChild(IXMLDOMNode* node, Visit visit)
{
    CComPtr<IXMLDOMNode> child;
    node->get_firstChild(&child);
    while (child) {
        visit(child.p);
        // A separate pointer takes the result because child must stay alive during the call, and
        // CComPtr expects to be empty when its address is taken.
        CComPtr<IXMLDOMNode> next;
        child->get_nextSibling(&next);
        child = next;
    }
}

// "A" for an ITEM whose entry is named A, else the element's name.
std::wstring Entry(IXMLDOMNode* child)
{
    // Breaks and loose elements stand for themselves: an IMAGE outside an ITEM prints as IMAGE
    // even if it has a name.
    if (NameOf(child) != L"ITEM")
        return NameOf(child);
    CComPtr<IXMLDOMNode> first;
    child->get_firstChild(&first);
    if (!first)
        return L"ITEM";
    std::wstring name = Attribute(first, L"name");
    // For an ITEM with a VALUE around a VARIABLE named A, the VALUE has no name, so the answer A
    // comes from one level deeper. An ITEM around a GRAPH named graph is already settled by the
    // line above.
    if (name.empty() && NameOf(first) == L"VALUE") {
        CComPtr<IXMLDOMNode> variable;
        first->get_firstChild(&variable);
        if (variable)
            name = Attribute(variable, L"name");
    }
    return name.empty() ? NameOf(first) : name;
}

// The grid of a container: "[column/row/span:entries ...]" per row, rows separated by blanks; children
// left outside the rows are listed first.
std::wstring Grid(IXMLDOMNode* container)
{
    std::wstring grid;
    ForEachChild(container, [&](IXMLDOMNode* row) {
        if (!grid.empty())
            grid += L" ";
        // A child that is no TR prints in angle brackets at its place among the rows, so an ITEM
        // that was not laid out stands out in the result.
        if (NameOf(row) != L"TR") {
            grid += L"<" + Entry(row) + L">";
            return;
        }
        grid += L"[";
        bool firstCell = true;
        ForEachChild(row, [&](IXMLDOMNode* cell) {
            if (!firstCell)
                grid += L" ";
            firstCell = false;
            // A cell in column 2, row 1 with span 1 and the entries C and D prints as 2/1/1:C,D. A
            // missing attribute leaves its place empty, and a cell without entries ends at the
            // colon.
            grid += Attribute(cell, L"Column") + L"/" + Attribute(cell, L"Row") + L"/" + Attribute(cell, L"Span") + L":";
            bool firstEntry = true;
            ForEachChild(cell, [&](IXMLDOMNode* entry) {
                if (!firstEntry)
                    grid += L",";
                firstEntry = false;
                grid += Entry(entry);
            });
        });
        grid += L"]";
    });
    return grid;
}

std::wstring Item(const std::wstring& name)
{
    // The name goes into the XML unescaped, so it must not contain quotes, ampersands or less-than
    // signs.
    return L"<ITEM><VALUE validity=\"true\"><VARIABLE name=\"" + name + L"\"/></VALUE></ITEM>";
}

std::wstring Group(const std::wstring& name, const std::wstring& attributes, const std::wstring& content)
{
    // The attributes are pasted into the start tag as raw text and must be well-formed there; an
    // empty string leaves just a blank, which XML allows.
    return L"<ITEM><GUI_ELEMENT guitype=\"Group\" validity=\"true\" name=\"" + name + L"\" " + attributes + L">" +
           content + L"</GUI_ELEMENT></ITEM>";
}

// These strings are constructed from top to bottom, so the breaks must stay above kTwoColumns,
// which is joined from kColumnBreak.
const std::wstring kColumnBreak = L"<COLUMNBREAK/>";
const std::wstring kRowBreak = L"<ROWBREAK/>";
// A group whose own grid has two columns.
const std::wstring kTwoColumns = Item(L"g1") + kColumnBreak + Item(L"g2");

}  // namespace

class PageLayoutTest : public ControlTest {
protected:
    // Lays out the root of a page document made from the text; the grid of the root, or of the element
    // that `inner` selects (XPath) afterwards.
    std::wstring Layout(const std::wstring& content, int* columns = nullptr, const wchar_t* inner = nullptr)
    {
        CComPtr<IXMLDOMDocument2> document;
        VARIANT_BOOL loaded = VARIANT_FALSE;
        const std::wstring text = L"<MENU ID=\"1\" name=\"page\">" + content + L"</MENU>";
        EXPECT_EQ(control->LoadXMLDocument(CComBSTR(text.c_str()), &document, &loaded, true), S_OK);
        // The marker matches no expected grid, so the caller's comparison fails too and shows the
        // cause. The caller's column count stays untouched.
        if (!loaded)
            return L"<not loaded>";
        CComPtr<IXMLDOMElement> root;
        document->get_documentElement(&root);
        // One is the count that a container without children keeps, as the layout then does not
        // write it.
        int count = 1;
        EXPECT_EQ(control->LayoutGroupIntoTable(root, &count), S_OK);
        if (columns != nullptr)
            *columns = count;
        if (inner == nullptr)
            return Grid(root);
        // The queries are XPath, while older MSXML documents read them as XSL patterns until this
        // property is set. The query runs after the layout, so it has to match the rearranged
        // tree.
        document->setProperty(CComBSTR(L"SelectionLanguage"), CComVariant(L"XPath"));
        CComPtr<IXMLDOMNode> node;
        document->selectSingleNode(CComBSTR(inner), &node);
        return node ? Grid(node) : L"<no node>";
    }
};

TEST_F(PageLayoutTest, GridExamples)
{
    // In the chart case A, B and C fill columns 1 to 3, so the chart's turn comes in column 4.
    // MEDIUM spans 3 columns and would end in column 6, past the fifth, so the chart goes to
    // column 1 of row 2. In the width case x_small and a missing width span 1, SMALL spans 2, and
    // the unknown word HUGE spans 5.
    struct Case {
        const char* name;
        std::wstring content;
        std::wstring grid;
        int columns;
    } cases[] = {
        {"breaks and a two-column group",
         Item(L"A") + Item(L"B") + kColumnBreak + Item(L"C") + Item(L"D") + kRowBreak + Group(L"G", L"", kTwoColumns),
         L"[1/1/1:A,B,COLUMNBREAK 2/1/1:C,D,ROWBREAK] [1/2/2:G]", 2},
        {"column break first", kColumnBreak + Item(L"X"), L"[1/1/0:COLUMNBREAK 1/1/1: 2/1/1:X]", 2},
        {"column break in column five starts a new row",
         Item(L"A") + kColumnBreak + Item(L"B") + kColumnBreak + Item(L"C") + kColumnBreak + Item(L"D") + kColumnBreak +
             Item(L"E") + kColumnBreak + Item(L"F"),
         L"[1/1/1:A,COLUMNBREAK 2/1/1:B,COLUMNBREAK 3/1/1:C,COLUMNBREAK 4/1/1:D,COLUMNBREAK 5/1/1:E,COLUMNBREAK] "
         L"[1/2/1:F 2/2/1: 3/2/1: 4/2/1: 5/2/1:]",
         5},
        {"medium chart in column four moves to a new row",
         Item(L"A") + kColumnBreak + Item(L"B") + kColumnBreak + Item(L"C") + kColumnBreak +
             L"<ITEM><CHART name=\"chart\" validity=\"true\" display_width=\"MEDIUM\"/></ITEM>",
         L"[1/1/1:A,COLUMNBREAK 2/1/1:B,COLUMNBREAK 3/1/1:C,COLUMNBREAK] [1/2/3:chart]", 3},
        {"inline picture takes one column, another picture five",
         L"<ITEM qualifier=\"INLINE\"><IMAGE name=\"small\" validity=\"true\"/></ITEM>"
         L"<ITEM><IMAGE name=\"wide\" validity=\"true\"/></ITEM>",
         L"[1/1/1:small 2/1/1: 3/1/1: 4/1/1: 5/1/1:] [1/2/5:wide]", 5},
        {"without multi-column everything stacks in column one",
         Item(L"A") + L"<ITEM><GRAPH name=\"graph\" validity=\"true\" display_width=\"LARGE\"/></ITEM>" +
             L"<ITEM><IMAGE name=\"picture\" validity=\"true\"/></ITEM>" + Item(L"B"),
         L"[1/1/1:A,graph,picture,B]", 1},
        {"charts, graphs and grids by their width",
         kColumnBreak + L"<ITEM><GRID name=\"xs\" validity=\"true\" display_width=\"x_small\"/></ITEM>" +
             L"<ITEM><GRAPH name=\"small\" validity=\"true\" display_width=\"SMALL\"/></ITEM>" +
             L"<ITEM><CHART name=\"none\" validity=\"true\"/></ITEM>" +
             L"<ITEM><CHART name=\"odd\" validity=\"true\" display_width=\"HUGE\"/></ITEM>",
         L"[1/1/0:COLUMNBREAK 1/1/1: 2/1/1:xs 3/1/1: 4/1/1: 5/1/1:] [1/2/1: 2/2/2:small 4/2/1: 5/2/1:] "
         L"[1/3/1: 2/3/1:none 3/3/1: 4/3/1: 5/3/1:] [1/4/5:odd]",
         5},
        {"entry without validity is ordinary",
         kColumnBreak + L"<ITEM><VALUE><VARIABLE name=\"v\"/></VALUE></ITEM><ITEM><IMAGE name=\"p\"/></ITEM>",
         L"[1/1/0:COLUMNBREAK 1/1/1: 2/1/1:v,p]", 2},
        {"invalid group is not laid out",
         L"<ITEM><GUI_ELEMENT guitype=\"Group\" name=\"G\" validity=\"false\">" + Item(L"inner") + L"</GUI_ELEMENT></ITEM>" +
             Item(L"A"),
         L"[1/1/1:G,A]", 1},
        {"other GUI elements are ordinary",
         L"<ITEM><GUI_ELEMENT guitype=\"Val\" name=\"V\" validity=\"true\"/></ITEM>" + Item(L"A"), L"[1/1/1:V,A]", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No case expects zero, so a document that fails to load fails the column check as well.
        int columns = 0;
        EXPECT_EQ(Layout(c.content, &columns), c.grid);
        EXPECT_EQ(columns, c.columns);
    }
}

TEST_F(PageLayoutTest, GroupsAreLaidOutInsideThePage)
{
    const std::wstring content = Item(L"A") + Group(L"G", L"", kTwoColumns);
    // A group has a grid of its own: its cells count from column 1, row 1, although A comes before
    // it in the page.
    EXPECT_EQ(Layout(content, nullptr, L"//GUI_ELEMENT[@name='G']"), L"[1/1/1:g1,COLUMNBREAK 2/1/1:g2]");
    // The invalid group keeps its items.
    EXPECT_EQ(Layout(L"<ITEM><GUI_ELEMENT guitype=\"group\" name=\"G\" validity=\"false\">" + Item(L"x") +
                         L"</GUI_ELEMENT></ITEM>",
                     nullptr, L"//GUI_ELEMENT"),
              L"<x>");
}

TEST_F(PageLayoutTest, GroupWidths)
{
    // The group has two columns of its own, which is what unusable widths fall back to; 3 widens
    // it and 9 is cut to 5.
    struct Case {
        const char* name;
        std::wstring width;
        std::wstring groupCell;
    } cases[] = {
        {"a number spans that many columns", L"display_width=\"3\"", L"1/1/3"},
        {"at most five", L"display_width=\"9\"", L"1/1/5"},
        {"a word keeps the own column count", L"display_width=\"MEDIUM\"", L"1/1/2"},
        {"none keeps the own column count", L"", L"1/1/2"},
        {"zero keeps the own column count", L"display_width=\"0\"", L"1/1/2"},
        {"negative keeps the own column count", L"display_width=\"-2\"", L"1/1/2"},
        {"empty keeps the own column count", L"display_width=\"\"", L"1/1/2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring grid = Layout(Group(L"G", c.width, kTwoColumns));
        // Comparing the text before the first colon checks position and span of the first cell and
        // ignores what follows.
        EXPECT_EQ(grid.substr(0, grid.find(L':')), L"[" + c.groupCell);
    }
}

TEST_F(PageLayoutTest, ContainerWithoutChildrenIsLeftAlone)
{
    CComPtr<IXMLDOMDocument2> document;
    VARIANT_BOOL loaded = VARIANT_FALSE;
    ASSERT_EQ(control->LoadXMLDocument(CComBSTR(L"<MENU ID=\"1\"/>"), &document, &loaded, true), S_OK);
    CComPtr<IXMLDOMElement> root;
    document->get_documentElement(&root);
    // Seven is more than the five columns a row can have, so finding it again shows that the count
    // was not written.
    int columns = 7;
    EXPECT_EQ(control->LayoutGroupIntoTable(root, &columns), S_OK);
    EXPECT_EQ(columns, 7);
    EXPECT_EQ(Grid(root), L"");
}

TEST_F(PageLayoutTest, MultiColumnAnswerFollowsPicturesThatMove)
{
    // The picture that makes the page multi-column stands in the page itself, which is marked INLINE:
    // once it is moved into a cell, the group laid out after it no longer sees a multi-column page.
    const std::wstring content = L"<IMAGE name=\"loose\" validity=\"true\"/>" +
                                 Group(L"G", L"", L"<ITEM><IMAGE name=\"inner\" validity=\"true\"/></ITEM>");
    CComPtr<IXMLDOMDocument2> document;
    VARIANT_BOOL loaded = VARIANT_FALSE;
    const std::wstring text = L"<MENU ID=\"1\" qualifier=\"INLINE\">" + content + L"</MENU>";
    ASSERT_EQ(control->LoadXMLDocument(CComBSTR(text.c_str()), &document, &loaded, true), S_OK);
    CComPtr<IXMLDOMElement> root;
    document->get_documentElement(&root);
    EXPECT_TRUE(control->NeedsMultiColumnLayout(root));
    int columns = 1;
    EXPECT_EQ(control->LayoutGroupIntoTable(root, &columns), S_OK);
    // The picture prints as IMAGE and not as loose because it stands in no ITEM.
    EXPECT_EQ(Grid(root), L"[1/1/1:IMAGE] [1/2/1:G]");
    // The answer depends on the tree at the time of the call, so one answer kept for the whole
    // layout would change the result.
    EXPECT_FALSE(control->NeedsMultiColumnLayout(root));
}

TEST_F(PageLayoutTest, StartNewLayoutRowTakesTheLowestFilledRow)
{
    int row = 2;
    int column = 4;
    // Lowest means furthest down the page: the largest of 1, 5, 3, 0 and 2 is 5, so the new row is
    // 5 although row came in as 2. Every column is then set to 5, so that the next cells start
    // level.
    int columnRows[LUMIVEX_LAYOUT_COLUMNS] = {1, 5, 3, 0, 2};
    CLumivexCtrl::StartNewLayoutRow(&row, &column, columnRows);
    EXPECT_EQ(row, 5);
    EXPECT_EQ(column, 1);
    for (int value : columnRows)
        EXPECT_EQ(value, 5);
}
