// The navigation tree: the root menu by application id, the walk with its level rules, the removal pass,
// the selection that shows a page, and the sample devices.
#include "TreeTestControl.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <utility>

#include "FDT_Toolkit/values/XMLNodeValues.h"
#include "control/MenuVocabulary.h"
#include "platform/com/ComCreate.h"

namespace {

// One document with a case for each rule of the walk: ampersands in labels, a reserved menu name
// (10), a menu nested one level deeper (21), validity false (30) and absent (40), a group with
// children (50 to 53), two siblings with the same label (60 and 61) and a label with a backslash
// (70).
const wchar_t* const kMenuDocument = LR"(<MENU ID="0" name="Root" label="Dev&amp;ice" validity="true">
  <ITEM><MENU ID="100000" name="Online" label="Online" validity="true">
    <ITEM><MENU ID="10" name="Menu_File" label="File" validity="true">
      <ITEM><MENU ID="11" name="underFile" label="Under file" validity="true"/></ITEM></MENU></ITEM>
    <ITEM><MENU ID="20" name="setup" label="&amp;Setup" validity="true" guitype="Page">
      <ITEM><MENU ID="21" name="sub" label="Sub" validity="true">
        <ITEM><MENU ID="22" name="deep" label="Deep" validity="true"/></ITEM></MENU></ITEM></MENU></ITEM>
    <ITEM><MENU ID="30" name="gone" label="Gone" validity="false">
      <ITEM><MENU ID="31" name="belowGone" label="Below gone" validity="true"/></ITEM></MENU></ITEM>
    <ITEM><MENU ID="40" name="novalid" label="No validity"/></ITEM>
    <ITEM><MENU ID="50" name="diag" label="Diagnosis" validity="true">
      <ITEM><GUI_ELEMENT ID="51" name="g" label="Group" guitype="Group" validity="true">
        <ITEM><MENU ID="52" name="m" label="In group" validity="true"/></ITEM>
        <ITEM><GUI_ELEMENT ID="53" name="g2" label="Inner group" guitype="Group" validity="true"/></ITEM>
      </GUI_ELEMENT></ITEM>
      <ITEM><EDIT_DISPLAY ID="54" name="ed" label="Edit display" validity="true"/></ITEM></MENU></ITEM>
    <ITEM><MENU ID="60" name="twin1" label="Twin" validity="true"/></ITEM>
    <ITEM><MENU ID="61" name="twin2" label="Twin" validity="true"/></ITEM>
    <ITEM><MENU ID="70" name="slash" label="A\B" validity="true"/></ITEM>
  </MENU></ITEM>
</MENU>)";

// Each line is an item's text and its data, indented two spaces per level. Menu 21 has no item of
// its own and its child 22 moves up below Setup; in the same way the children of group 51 hang
// directly below Diagnosis. The twins share one item, which ends with the later id 61. Menus 10,
// 30 and 40 are missing with what is below them, and so is 70, whose label contains the separator
// of item paths.
const wchar_t* const kOnlineTree = L"Online 100000\n"
                                   L"  Setup 20\n"
                                   L"    Deep 22\n"
                                   L"  Diagnosis 50\n"
                                   L"    Inner group 53\n"
                                   L"    In group 52\n"
                                   L"    Edit display 54\n"
                                   L"  Twin 61\n";

class NavigationTreeTest : public TreeTest {};

TEST_F(NavigationTreeTest, TheWalkFollowsTheLevelAndValidityRules)
{
    ASSERT_EQ(Hold(kMenuDocument), S_OK);
    // Application id 12 prefers the menu named Menu_Device. This document has none, so the tree
    // starts at Online.
    EXPECT_EQ(Build(12), S_OK);
    EXPECT_EQ(Dump(), kOnlineTree);
    CComBSTR rootName;
    ASSERT_TRUE(m_control->TreeRootNode());
    GetXMLNodeBSTR(&rootName, m_control->TreeRootNode(), CComBSTR(L"@name"));
    EXPECT_EQ(std::wstring(rootName), L"Online");
}

TEST_F(NavigationTreeTest, TheWholeDocumentHangsBelowTheRootMenusItem)
{
    ASSERT_EQ(Hold(kMenuDocument), S_OK);
    EXPECT_EQ(Build(0), S_OK);
    std::wistringstream online(kOnlineTree);
    std::wstring expected = L"Device 0\n";
    // Application id 0 starts at the document's own root, so the expected tree is the online tree
    // moved one level down: "Online 100000" becomes "  Online 100000" below "Device 0". The root's
    // label loses its ampersand on the way.
    for (std::wstring line; std::getline(online, line);)
        expected += L"  " + line + L"\n";
    EXPECT_EQ(Dump(), expected);
}

TEST_F(NavigationTreeTest, ASecondBuildMergesIntoTheItems)
{
    ASSERT_EQ(Hold(kMenuDocument), S_OK);
    ASSERT_EQ(Build(12), S_OK);
    HTREEITEM setup = ItemOf(20);
    ASSERT_EQ(Build(12), S_OK);
    EXPECT_EQ(Dump(), kOnlineTree);
    // The same handle shows that the second build found the existing item and did not delete it
    // and insert a new one.
    EXPECT_EQ(ItemOf(20), setup);
}

// The removal pass finds the root menu for id 0 and gives the item its label.
TEST_F(NavigationTreeTest, ASiblingAfterAnIdZeroMenuGoesFirst)
{
    ASSERT_EQ(Hold(LR"(<MENU ID="0" name="Root" label="Root" validity="true">
      <ITEM><MENU ID="1" name="a" label="First" validity="true"/></ITEM>
      <ITEM><MENU ID="0" name="b" label="Zero" validity="true"/></ITEM>
      <ITEM><MENU ID="3" name="c" label="Third" validity="true"/></ITEM></MENU>)"),
              S_OK);
    ASSERT_EQ(Build(0), S_OK);
    // Third follows the menu with id 0 in the document, yet it stands before First. The item of
    // that menu was inserted as "Zero" and reads "Root" after the removal pass.
    EXPECT_EQ(Dump(), L"Root 0\n  Third 3\n  First 1\n  Root 0\n");
}

// Where an id repeats, the previous sibling's position is the first item with that id in depth-first
// order, even one in another branch (which puts the sibling last); the removal pass then names the item
// after the first node with the id.
TEST_F(NavigationTreeTest, ARepeatedIdPlacesTheNextSiblingAsTheFullSearchWould)
{
    ASSERT_EQ(Hold(LR"(<MENU ID="0" name="Root" label="Root" validity="true">
      <ITEM><MENU ID="5" name="early" label="Early" validity="true"/></ITEM>
      <ITEM><MENU ID="9" name="p" label="Parent" validity="true">
        <ITEM><MENU ID="7" name="m" label="Menu" validity="true"/></ITEM>
        <ITEM><EDIT_DISPLAY ID="5" name="e1" label="Edit one" validity="true"/></ITEM>
        <ITEM><EDIT_DISPLAY ID="6" name="e2" label="Edit two" validity="true"/></ITEM>
      </MENU></ITEM></MENU>)"),
              S_OK);
    ASSERT_EQ(Build(0), S_OK);
    // Edit one has id 5 and is renamed to "Early", the label of the first node with that id. When
    // Edit two is placed, the search for its previous sibling, id 5, finds the item directly below
    // Root. That is another branch, so Edit two goes to the end, after Menu.
    EXPECT_EQ(Dump(), L"Root 0\n  Early 5\n  Parent 9\n    Early 5\n    Menu 7\n    Edit two 6\n");
}

TEST_F(NavigationTreeTest, AMissingAttributeEndsTheWalkWithoutTheRemovalPass)
{
    ASSERT_EQ(Hold(LR"(<MENU ID="0" name="Root" label="Root" validity="true">
      <ITEM><MENU ID="1" name="a" label="Kept"/></ITEM>
      <ITEM><MENU ID="2" name="b"/></ITEM></MENU>)"),
              S_OK);
    // The second menu has no label, which stops the walk with an error. The test fixes just that
    // it fails, not the code.
    EXPECT_TRUE(FAILED(Build(0)));
    // Items inserted before stay, also one that the removal pass would have deleted.
    EXPECT_EQ(Dump(), L"Root 0\n  Kept 1\n");
    // The root node is not set either, so a failed build does not leave a half-valid root behind.
    EXPECT_FALSE(m_control->TreeRootNode());
}

TEST_F(NavigationTreeTest, TheRemovalPassTakesManySiblingsInOnePass)
{
    ASSERT_EQ(Hold(LR"(<MENU ID="0" name="Root" label="Root" validity="true"/>)"), S_OK);
    // Large enough to show that deleting items while going through their siblings loses none of
    // them.
    constexpr int kSiblings = 3000;
    for (int i = 0; i < kSiblings; ++i) {
        const std::wstring label = L"Gone " + std::to_wstring(i);
        // The items are put straight into the tree, without the walk. Their ids from 500000 on
        // have no node in the document, so the removal pass has to delete each one.
        CvqFDT_TreeItems::InsertChild(Tree(), nullptr, label, 500000 + i, TVI_LAST);
    }
    // This item's id 0 does exist in the document. It has to survive and take the label "Root" in
    // place of its old text.
    CvqFDT_TreeItems::InsertTreeItem(Tree(), nullptr, L"Old root text", 0, nullptr);
    EXPECT_EQ(m_control->RemoveAllInvalidTreeNodes(m_control->MenuDocument()), S_OK);
    EXPECT_EQ(Dump(), L"Root 0\n");
}

TEST_F(NavigationTreeTest, RootMenuByApplicationId)
{
    ASSERT_EQ(Hold(LR"(<MENU ID="0" name="Root" label="Root">
      <ITEM><MENU ID="1" name="First" label="First"/></ITEM>
      <ITEM><MENU ID="2" name="Online" label="Online"/></ITEM>
      <ITEM><MENU ID="3" name="Offline" label="Offline"/></ITEM>
      <ITEM><MENU ID="4" name="Menu_Q_Options" label="Q options"/></ITEM>
      <ITEM><MENU ID="5" name="Menu_Options" label="Options"/></ITEM>
      <ITEM><MENU ID="6" name="__enh__process_values__" label="Values"/></ITEM>
      <ITEM><MENU ID="7" name="Menu_Device" label="Device"/></ITEM></MENU>)"),
              S_OK);
    // Each pair is an application id and the ID of the menu it should select. 0 and 13 take the
    // document root, and 5, 8, 10 and 12 each take a menu by its name. 7 and 99 have no menu of
    // their own and get Online. Menu_Options (5) is not chosen here, because the menus preferred
    // to it are present.
    const std::pair<LONG, ULONG> cases[] = {{0, 0}, {13, 0}, {1, 1}, {5, 4}, {8, 6}, {10, 3}, {12, 7}, {7, 2}, {99, 2}};
    for (const auto& [applicationId, rootId] : cases) {
        m_control->SetApplicationIdForTest(applicationId);
        CComPtr<IXMLDOMNode> root;
        ASSERT_EQ(m_control->SelectRootMenu(m_control->MenuDocument(), &root), S_OK) << applicationId;
        // No menu has this id, so a read that fails cannot be mistaken for a match.
        ULONG id = 99999;
        GetXMLNodeULong(&id, root, CComBSTR(L"@ID"));
        EXPECT_EQ(id, rootId) << "application id " << applicationId;
    }
}

TEST_F(NavigationTreeTest, OfflineParameterizeMakesTheDialogOfflineAndFallsBack)
{
    ASSERT_EQ(Hold(LR"(<MENU ID="0" name="Root" label="Root">
      <ITEM><MENU ID="2" name="Online" label="Online"/></ITEM>
      <ITEM><MENU ID="5" name="Menu_Options" label="Options"/></ITEM>
      <ITEM><MENU ID="6" name="Menu_Options" label="Options again"/></ITEM></MENU>)"),
              S_OK);
    m_control->SetApplicationIdForTest(10);
    // Starts from the opposite type, so the check below proves that choosing the root for
    // application id 10 changed it.
    m_control->Toolkit::SetDialogType(VQFDT_DLG_ONLINE);
    CComPtr<IXMLDOMNode> root;
    ASSERT_EQ(m_control->SelectRootMenu(m_control->MenuDocument(), &root), S_OK);
    EXPECT_EQ(m_control->GetDialogType(), VQFDT_DLG_OFFLINE);
    ULONG id = 0;
    GetXMLNodeULong(&id, root, CComBSTR(L"@ID"));
    // There is no menu named Offline, so the choice falls back to Menu_Options and not to Online.
    // Of the two menus with that name the first in the document wins, 5 and not 6.
    EXPECT_EQ(id, 5u);
}

TEST_F(NavigationTreeTest, NoRootMenu)
{
    ASSERT_EQ(Hold(LR"(<MENU ID="0" name="Root" label="Root"><ITEM><MENU ID="1" name="x" label="X"/></ITEM></MENU>)"),
              S_OK);
    m_control->SetApplicationIdForTest(7);
    CComPtr<IXMLDOMNode> root;
    // Application id 7 needs the Online menu, which is missing here. The failure is E_POINTER,
    // while a null document counts as a success with no root, and a null output pointer as an
    // invalid argument.
    EXPECT_EQ(m_control->SelectRootMenu(m_control->MenuDocument(), &root), E_POINTER);
    EXPECT_EQ(m_control->SelectRootMenu(nullptr, &root), S_OK);
    EXPECT_FALSE(root);
    EXPECT_EQ(m_control->SelectRootMenu(m_control->MenuDocument(), nullptr), E_INVALIDARG);
    // The build passes on the error of the root choice and leaves the tree empty.
    EXPECT_EQ(m_control->InitTreeFromDocument(m_control->MenuDocument()), E_POINTER);
    EXPECT_EQ(Dump(), L"");
}

TEST_F(NavigationTreeTest, FindNodeByIdSearchesTheWalkPatterns)
{
    ASSERT_EQ(Hold(kMenuDocument), S_OK);
    CComPtr<IXMLDOMNode> root;
    m_control->MenuDocument()->selectSingleNode(CComBSTR(L"/MENU"), &root);
    // The search covers the start node itself (0), nested menus (22), a group inside a group (53)
    // and edit displays (54). It does not look at validity: 31 lies below an invalid menu and is
    // found all the same, although the tree has no item for it.
    for (ULONG id : {0u, 22u, 53u, 54u, 31u}) {
        CComPtr<IXMLDOMNode> found;
        ASSERT_EQ(m_control->FindNodeByID(root, id, &found), S_OK) << id;
        ULONG foundId = 0;
        GetXMLNodeULong(&foundId, found, CComBSTR(L"@ID"));
        EXPECT_EQ(foundId, id);
    }
    CComPtr<IXMLDOMNode> none;
    EXPECT_EQ(m_control->FindNodeByID(root, 12345, &none), E_FAIL);
    EXPECT_EQ(m_control->FindNodeByID(nullptr, 1, &none), E_INVALIDARG);
}

// Repeated ids, a node whose ID is no number (it hides what is below it), elements the walk does not
// reach, and the pattern order (every child menu's branch before the edit displays, then the groups).
const wchar_t* const kSearchDocument = LR"(<MENU ID="0" name="root">
  <ITEM><MENU ID="1" name="first">
    <ITEM><MENU ID="2" name="deepTwin"><ITEM><MENU ID="7" name="deepSeven"/></ITEM></MENU></ITEM>
    <ITEM><MENU ID="x1" name="notANumber"><ITEM><MENU ID="9" name="hidden"/></ITEM></MENU></ITEM>
    <ITEM><MENU name="noId"><ITEM><MENU ID="10" name="belowNoId"/></ITEM></MENU></ITEM></MENU></ITEM>
  <ITEM><EDIT_DISPLAY ID="7" name="editSeven"/></ITEM>
  <ITEM><MENU ID="2" name="shallowTwin"><ITEM><VARIABLE ID="11" name="variable"/></ITEM>
    <ITEM><GUI_ELEMENT ID="12" guitype="Window" name="window"><ITEM><MENU ID="13" name="inWindow"/></ITEM></GUI_ELEMENT></ITEM>
    <ITEM><GUI_ELEMENT ID="14" guitype="Group" name="group"><ITEM><MENU ID="2" name="inGroup"/></ITEM></GUI_ELEMENT></ITEM>
  </MENU></ITEM>
  <ITEM><MENU ID=" 15 " name="spaced"/></ITEM>
  <ITEM><EDIT_DISPLAY ID="16" name="edit"><ITEM><MENU ID="17" name="belowEdit"/></ITEM></EDIT_DISPLAY></ITEM>
</MENU>)";

// Turns a search result into text for comparison and failure messages; a null node gives "(none)",
// so a search that finds nothing can stand in the same table.
std::wstring NameOrNothing(IXMLDOMNode* node)
{
    CComBSTR name;
    if (node)
        GetXMLNodeBSTR(&name, node, CComBSTR(L"@name"));
    return node ? name.Str() : L"(none)";
}

TEST_F(NavigationTreeTest, TheNodeSearchOfTheHeldDocumentGivesTheNodeTheWalkGives)
{
    struct Case {
        const wchar_t* start;
        ULONG id;
        const wchar_t* found;
    };
    // Id 2 from the root gives deepTwin, because the branch of the first menu is searched to its
    // end before its sibling shallowTwin. Id 7 gives deepSeven for a like reason: menus come
    // before edit displays. 9 and 10 are cut off by a parent without a numeric ID, 11 is a
    // variable, and 13 lies in a window instead of a group. " 15 " is read despite its spaces. A
    // search that starts at shallowTwin finds that node itself for id 2.
    const Case cases[] = {
        {L"/MENU", 0, L"root"},          {L"/MENU", 2, L"deepTwin"},     {L"/MENU", 7, L"deepSeven"},
        {L"/MENU", 9, L"(none)"},        {L"/MENU", 10, L"(none)"},      {L"/MENU", 11, L"(none)"},
        {L"/MENU", 13, L"(none)"},       {L"/MENU", 14, L"group"},       {L"/MENU", 15, L"spaced"},
        {L"/MENU", 17, L"belowEdit"},    {L"/MENU", 99, L"(none)"},      {L"//MENU[@name='shallowTwin']", 2, L"shallowTwin"},
        {L"//MENU[@name='shallowTwin']", 7, L"(none)"},                  {L"//GUI_ELEMENT[@ID=14]", 2, L"inGroup"},
    };
    // Compares the indexed search with the plain walk for every case: same result code, same node,
    // and the node named in the table. The last check matters because the first two would also
    // pass if both searches were wrong in the same way.
    auto check = [&](const std::wstring& document) {
        ASSERT_EQ(Hold(document), S_OK);
        for (const Case& c : cases) {
            SCOPED_TRACE(WideToUtf8(std::wstring(c.start)) + " " + std::to_string(c.id));
            CComPtr<IXMLDOMNode> start;
            ASSERT_EQ(m_control->MenuDocument()->selectSingleNode(CComBSTR(c.start), &start), S_OK);
            // Twice: the first answer makes the index, the second comes from it.
            for (int round = 0; round < 2; ++round) {
                CComPtr<IXMLDOMNode> indexed;
                CComPtr<IXMLDOMNode> walked;
                const HRESULT indexedResult = m_control->FindNodeByID(start, c.id, &indexed);
                const HRESULT walkedResult = m_control->WalkForNodeByID(start, c.id, &walked);
                EXPECT_EQ(indexedResult, walkedResult);
                // Compares the pointers themselves, so another node with an equal name does not
                // pass; both are null when nothing is found.
                EXPECT_EQ(indexed.p, walked.p);
                EXPECT_EQ(NameOrNothing(indexed), c.found);
            }
        }
    };
    check(kSearchDocument);
    // A document taken later is searched, not the index of the one before: the names move.
    std::wstring moved = kSearchDocument;
    for (const auto& [from, to] : {std::pair<std::wstring, std::wstring>{L"deepTwin", L"renamedTwin"}}) {
        // Just the name changes and the ids stay, so an index kept from the earlier document would
        // still answer, but with the old node.
        moved.replace(moved.find(from), from.size(), to);
    }
    ASSERT_EQ(Hold(moved), S_OK);
    CComPtr<IXMLDOMNode> root;
    m_control->MenuDocument()->selectSingleNode(CComBSTR(L"/MENU"), &root);
    CComPtr<IXMLDOMNode> twin;
    ASSERT_EQ(m_control->FindNodeByID(root, 2, &twin), S_OK);
    EXPECT_EQ(NameOrNothing(twin), L"renamedTwin");
    // A start whose own ID is no number answers as the walk does.
    CComPtr<IXMLDOMNode> notANumber;
    m_control->MenuDocument()->selectSingleNode(CComBSTR(L"//MENU[@name='notANumber']"), &notANumber);
    CComPtr<IXMLDOMNode> none;
    CComPtr<IXMLDOMNode> walkedNone;
    EXPECT_EQ(m_control->FindNodeByID(notANumber, 9, &none), m_control->WalkForNodeByID(notANumber, 9, &walkedNone));
    // Equal result codes would also hold for two successes, so the failure is checked separately.
    EXPECT_TRUE(FAILED(m_control->FindNodeByID(notANumber, 9, &none)));
}

// The first graph or chart of an id in document order, as "//GRAPH[@ID=n]" finds it, however the id is
// written; an id only the query can read (an exponent) leaves the lookups to the query.
TEST_F(NavigationTreeTest, TheGraphAndChartLookupsGiveWhatTheQueryGives)
{
    // In the first set " 013 " stands before "13" and has the same numeric value, so it is the
    // answer for id 13, while "13.5" is not equal to it. "-0" counts as 0 and "7." as 7, and
    // 4294967295 is the largest value a ULONG holds. The chart with id 13 must not be mixed up
    // with the graphs.
    const std::wstring graphs[] = {
        L"<GRAPH ID=\"13.5\" name=\"fraction\"/><GRAPH ID=\" 013 \" name=\"padded\"/><GRAPH ID=\"13\" name=\"plain\"/>"
        L"<GRAPH ID=\"x13\" name=\"text\"/><GRAPH name=\"noId\"/><GRAPH ID=\"-0\" name=\"minusZero\"/>"
        L"<GRAPH ID=\"4294967295\" name=\"largest\"/><GRAPH ID=\"7.\" name=\"point\"/><CHART ID=\"13\" name=\"chart\"/>",
        L"<GRAPH ID=\"1.3e1\" name=\"exponent\"/><GRAPH ID=\"13\" name=\"plain\"/><GRAPH ID=\"+5\" name=\"plus\"/>",
    };
    for (const std::wstring& inner : graphs) {
        SCOPED_TRACE(WideToUtf8(inner));
        ASSERT_EQ(Hold(L"<MENU ID=\"0\" name=\"root\"><ITEM>" + inner + L"</ITEM></MENU>"), S_OK);
        IXMLDOMDocument2* document = m_control->MenuDocument();
        // Id 1 is in neither set, and id 5 is missing from the first, so lookups that find nothing
        // are compared too.
        for (ULONG id : {13u, 0u, 7u, 5u, 4294967295u, 1u}) {
            for (const auto& [byId, all] : {std::pair{L"//GRAPH[@ID=%u]", L"//GRAPH"},
                                            std::pair{L"//CHART[@ID=%u]", L"//CHART"}}) {
                SCOPED_TRACE(WideToUtf8(std::wstring(byId)) + " " + std::to_string(id));
                CComPtr<IXMLDOMNode> indexed;
                // A lookup without a match has to succeed as well; both pointers are then null and
                // compare equal.
                ASSERT_TRUE(SUCCEEDED(
                    m_control->MenuDocumentIndex().FindFirstElementById(document, byId, all, id, &indexed)));
                // Cuts the element name out of the format string: both names have five letters
                // after the two slashes, so "//GRAPH[@ID=%u]" with id 13 becomes
                // "//GRAPH[@ID=13]".
                const std::wstring query = L"//" + std::wstring(byId).substr(2, 5) + L"[@ID=" + std::to_wstring(id) + L"]";
                CComPtr<IXMLDOMNode> queried;
                document->selectSingleNode(CComBSTR(query.c_str()), &queried);
                EXPECT_EQ(indexed.p, queried.p) << NameOrNothing(indexed) << " / " << NameOrNothing(queried);
            }
        }
    }
}

// A second display document replaces the first: a tree root there was is the new document's root menu,
// never a node of the released one; without a tree there is none until it is built.
TEST_F(NavigationTreeTest, TheTreeRootBelongsToTheDocumentHeldLast)
{
    std::wstring second = kMenuDocument;
    // The 12 replaced characters are name="twin2" with both quotation marks. The ids stay the
    // same, so the two documents differ in a single name.
    second.replace(second.find(L"name=\"twin2\""), 12, L"name=\"other\"");
    // The fresh control first: it has no tree root yet.
    for (bool built : {false, true}) {
        SCOPED_TRACE(built);
        ASSERT_EQ(Hold(kMenuDocument), S_OK);
        if (built) {
            ASSERT_EQ(Build(12), S_OK);
        }
        // Holding the second document releases the first one. If a tree was built before, the root
        // has to be chosen again at this point, without another build.
        ASSERT_EQ(Hold(second), S_OK);
        EXPECT_EQ(m_control->TreeRootNode() != nullptr, built);
        if (m_control->TreeRootNode()) {
            // Having a root is not enough: it has to be a node of the document held now.
            EXPECT_TRUE(CMenuDocumentIndex::IsNodeOf(m_control->TreeRootNode(), m_control->MenuDocument()));
        }
    }
}

// Item by item, the page's variable and value lists hold the nodes the whole path selects, in its order,
// in either language.
TEST_F(NavigationTreeTest, ItemByItemSelectionGivesTheWholePathsNodes)
{
    // Holds variables and values in nested groups, in table cells, in edit displays and below an
    // element the patterns do not name, plus an empty item, so that each pattern has both
    // something to select and something to leave out.
    const wchar_t page[] =
        L"<MENU ID=\"1\"><TR><TD>"
        L"<ITEM><VALUE value_object=\"1\"><VARIABLE ID=\"1\"/></VALUE></ITEM>"
        L"<ITEM><VARIABLE ID=\"2\"/><BOX><VALUE><VARIABLE ID=\"3\"/></VALUE></BOX></ITEM></TD>"
        L"<TD><ITEM><MENU ID=\"9\"><VARIABLE ID=\"90\"/></MENU></ITEM>"
        L"<ITEM><EDIT_DISPLAY ID=\"8\"><VARIABLE ID=\"80\"/><ITEM><VARIABLE ID=\"81\"/></ITEM></EDIT_DISPLAY>"
        L"<EDIT_DISPLAY ID=\"7\"><VALUE><VARIABLE ID=\"70\"/></VALUE></EDIT_DISPLAY></ITEM>"
        L"<ITEM><GUI_ELEMENT guitype=\"Group\"><TR><TD>"
        L"<ITEM><VALUE><VARIABLE ID=\"4\"/></VALUE></ITEM>"
        L"<ITEM><GUI_ELEMENT guitype=\"Group\"><TR><TD><ITEM><VARIABLE ID=\"5\"/><VARIABLE ID=\"6\"/></ITEM>"
        L"<ITEM/></TD></TR></GUI_ELEMENT></ITEM></TD></TR></GUI_ELEMENT></ITEM></TD></TR>"
        L"<TR><TD><ITEM><VALUE><VARIABLE ID=\"10\"/></VALUE></ITEM></TD></TR></MENU>";
    // Each entry gives the same selection in two forms: the items pattern joined with the path
    // makes one query, and the items pattern with the pattern below it is run item by item.
    const struct {
        const wchar_t* items;
        const wchar_t* below;
        const wchar_t* path;
    } lists[] = {
        {MenuVocabulary::kPageVariableItems, MenuVocabulary::kVariablesBelow, L"//VARIABLE"},
        {MenuVocabulary::kGroupVariableItems, MenuVocabulary::kVariablesBelow, L"//VARIABLE"},
        {MenuVocabulary::kInnerGroupVariableItems, MenuVocabulary::kVariablesBelow, L"//VARIABLE"},
        {MenuVocabulary::kPageEditDisplays, MenuVocabulary::kVariablesBelow, L"//VARIABLE"},
        {MenuVocabulary::kPageValueItems, MenuVocabulary::kValuesBelow, L"//VALUE"},
    };
    // The first round keeps the selection language a new document starts with; the second switches
    // the document to XPath before any query runs.
    for (bool xpath : {false, true}) {
        CComPtr<IXMLDOMDocument2> document;
        ASSERT_EQ(S_OK, CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_INPROC_SERVER, &document));
        VARIANT_BOOL loaded = VARIANT_FALSE;
        ASSERT_EQ(document->loadXML(CComBSTR(page), &loaded), S_OK);
        if (xpath) {
            ASSERT_EQ(document->setProperty(CComBSTR(L"SelectionLanguage"), CComVariant(L"XPath")), S_OK);
        }
        CComPtr<IXMLDOMNode> root;
        ASSERT_EQ(document->selectSingleNode(CComBSTR(L"/MENU"), &root), S_OK);
        for (const auto& list : lists) {
            SCOPED_TRACE(WideToUtf8(std::wstring(list.items) + list.path) + (xpath ? " (XPath)" : ""));
            CComPtr<IXMLDOMNodeList> whole;
            ASSERT_EQ(root->selectNodes(CComBSTR((std::wstring(list.items) + list.path).c_str()), &whole), S_OK);
            std::vector<CComPtr<IXMLDOMNode>> expected;
            // The pointer is released after each step because nextNode writes a new reference into
            // it; the loop ends when nextNode no longer returns S_OK.
            for (CComPtr<IXMLDOMNode> node; whole->nextNode(&node) == S_OK && node; node.Release())
                expected.push_back(node);
            std::vector<CComPtr<IXMLDOMNodeList>> parts;
            // Gives one node list for each item. Read one after another, the lists must have the
            // same nodes in the same order as the single query.
            ASSERT_EQ(CMenuDocumentIndex::SelectBelowEach(root, list.items, list.below, &parts), S_OK);
            std::vector<CComPtr<IXMLDOMNode>> found;
            for (const CComPtr<IXMLDOMNodeList>& part : parts) {
                for (CComPtr<IXMLDOMNode> node; part->nextNode(&node) == S_OK && node; node.Release())
                    found.push_back(node);
            }
            // Stops the test on different lengths, since the loop below uses one index for both
            // vectors.
            ASSERT_EQ(found.size(), expected.size());
            // Without this a pattern that selects nothing would pass, as two empty lists are
            // equal.
            EXPECT_FALSE(expected.empty());
            // IsEqualObject compares COM identity, so two interface pointers to the same node
            // count as equal.
            for (size_t i = 0; i < found.size(); ++i)
                EXPECT_TRUE(found[i].IsEqualObject(expected[i])) << i;
        }
    }
}

// ---- Selection ----------------------------------------------------------------------------------------------

class TreeSelectionTest : public TreeTest {
protected:
    // A selection shows its page just when the view is ready, so the base class first makes the
    // control and then the view is marked as ready.
    void SetUp() override
    {
        TreeTest::SetUp();
        m_control->SetViewReady(true);
    }
    // A backslash in the path separates levels: "Folder\Child" makes the item Folder with Child
    // below it, and the data and the returned handle belong to Child.
    HTREEITEM Insert(const wchar_t* path, LPARAM data)
    {
        return CvqFDT_TreeItems::InsertTreeItem(Tree(), nullptr, path, data, nullptr);
    }
    // A click on an item, with whatever the click posted.
    void Click(HTREEITEM item)
    {
        // Selecting can post the work that shows the page. Pumping afterwards completes it, so the
        // calls can be checked as soon as Click returns.
        Select(item);
        m_apartment->PumpPending();
    }
    std::vector<std::wstring>& Calls() { return m_control->calls; }
};

TEST_F(TreeSelectionTest, AClickShowsThePageAndTheNextClickIsHandledToo)
{
    HTREEITEM seven = Insert(L"Seven", 7);
    HTREEITEM eight = Insert(L"Eight", 8);
    Click(seven);
    Click(eight);
    // The second click leaves group 7 before it shows group 8. The flag checked next has to be
    // down again, because a selection that arrives while it is up is not acted on.
    EXPECT_EQ(Calls(), (std::vector<std::wstring>{L"DisplayNewGroup 7", L"StopDisplayGroup 7", L"DisplayNewGroup 8"}));
    EXPECT_FALSE(m_control->IsShowingPage());
    EXPECT_FALSE(m_control->PreEditDone());
    EXPECT_TRUE(m_control->ReadsDevice());
}

TEST_F(TreeSelectionTest, TheShownGroupSelectedAgainStillLetsTheNextClickThrough)
{
    HTREEITEM seven = Insert(L"Seven", 7);
    HTREEITEM alias = Insert(L"Alias", 7);
    HTREEITEM eight = Insert(L"Eight", 8);
    Click(seven);
    // Alias is another item with the same group 7. Nothing is called for it, as that group is
    // already shown, but the flag still has to be cleared or the click on Eight would be lost.
    Click(alias);
    EXPECT_FALSE(m_control->IsShowingPage());
    Click(eight);
    EXPECT_EQ(Calls(), (std::vector<std::wstring>{L"DisplayNewGroup 7", L"StopDisplayGroup 7", L"DisplayNewGroup 8"}));
}

TEST_F(TreeSelectionTest, AnIntermediateItemShowsItsFirstChildAndTheNextClickIsHandled)
{
    HTREEITEM child = Insert(L"Folder\\Child", 7);
    Insert(L"Folder\\Other", 9);
    HTREEITEM eight = Insert(L"Eight", 8);
    // Insert returned the handle of the child, so the folder it created on the way is reached as
    // the child's parent.
    Click(reinterpret_cast<HTREEITEM>(::SendMessage(Tree(), TVM_GETNEXTITEM, TVGN_PARENT,
                                                    reinterpret_cast<LPARAM>(child))));
    EXPECT_EQ(Selected(), child);
    // The selection changes twice, to the folder and then to its child, but the page is shown
    // once.
    EXPECT_EQ(Calls(), std::vector<std::wstring>{L"DisplayNewGroup 7"});
    EXPECT_FALSE(m_control->IsShowingPage());
    Click(eight);
    EXPECT_EQ(Calls().back(), L"DisplayNewGroup 8");
}

TEST_F(TreeSelectionTest, AChainWithoutAGroupShowsNothingAndTheNextClickIsHandled)
{
    // Data of -1 means that the item has no group. Here the whole chain from A to B has none, so
    // there is nothing to show, and the flag has to be cleared on this path too.
    HTREEITEM leaf = Insert(L"A\\B", -1);
    HTREEITEM eight = Insert(L"Eight", 8);
    Click(reinterpret_cast<HTREEITEM>(::SendMessage(Tree(), TVM_GETNEXTITEM, TVGN_PARENT,
                                                    reinterpret_cast<LPARAM>(leaf))));
    EXPECT_TRUE(Calls().empty());
    EXPECT_FALSE(m_control->IsShowingPage());
    Click(eight);
    EXPECT_EQ(Calls(), std::vector<std::wstring>{L"DisplayNewGroup 8"});
}

TEST_F(TreeSelectionTest, ASelectionBeforeTheViewIsReadyWaitsForIt)
{
    m_control->SetViewReady(false);
    HTREEITEM seven = Insert(L"Seven", 7);
    HTREEITEM eight = Insert(L"Eight", 8);
    Click(seven);
    // The flag stays up while the selection waits for the view.
    EXPECT_TRUE(m_control->IsShowingPage());
    Click(eight);
    EXPECT_TRUE(Calls().empty());
    m_control->SetViewReady(true);
    // The handler reads the selection that is current when it runs: Eight is shown, and Seven,
    // selected earlier, is skipped.
    EXPECT_TRUE(m_control->RunTreeSelectionHandler());
    EXPECT_EQ(Calls(), std::vector<std::wstring>{L"DisplayNewGroup 8"});
    EXPECT_FALSE(m_control->IsShowingPage());
}

TEST_F(TreeSelectionTest, APendingOperationKeepsTheFlagUntilTheBusyStateEnds)
{
    HTREEITEM seven = Insert(L"Seven", 7);
    HTREEITEM alias = Insert(L"Alias", 7);
    HTREEITEM eight = Insert(L"Eight", 8);
    Click(seven);
    m_control->operationPending = true;
    Click(alias);
    // While an operation is pending, selecting the group already shown does not clear the flag,
    // unlike in the test of the same case without one.
    EXPECT_TRUE(m_control->IsShowingPage());
    Click(eight);
    // The click on Eight met the raised flag and was ignored, so the first display is still the
    // sole call.
    EXPECT_EQ(Calls(), std::vector<std::wstring>{L"DisplayNewGroup 7"});
    // The end of the busy state.
    m_control->operationPending = false;
    m_control->SetShowingPage(false);
    Click(seven);
    // The click on Eight was dropped and not kept for later: the last recorded call is for group
    // 7.
    EXPECT_EQ(Calls().back(), L"DisplayNewGroup 7");
}

TEST_F(TreeSelectionTest, TheControlsHandlerMarksTheNotificationHandled)
{
    HTREEITEM seven = Insert(L"Seven", 7);
    Select(seven);
    // A notification built by hand, as the tree would send it to its parent when the selection
    // changes. 1200 is passed both in the header and as the id argument.
    NMHDR header{Tree(), 1200, TVN_SELCHANGEDW};
    BOOL handled = FALSE;
    m_control->OnTreeTab(1200, &header, handled);
    EXPECT_TRUE(handled);
    m_control->SetShowingPage(true);
    // Reset so that the second check proves the handler set it again, this time with a page
    // already being shown.
    handled = FALSE;
    m_control->OnTreeTab(1200, &header, handled);
    EXPECT_TRUE(handled);
}

TEST_F(TreeSelectionTest, NavigateToSelectsTheItemOfAGroup)
{
    ASSERT_EQ(Hold(kMenuDocument), S_OK);
    ASSERT_EQ(Build(12), S_OK);
    m_control->NavigateTo(22);
    EXPECT_EQ(Selected(), ItemOf(22));
    // The test pumps no messages here, so the page has been shown by the time NavigateTo returns.
    EXPECT_EQ(Calls(), std::vector<std::wstring>{L"DisplayNewGroup 22"});
    m_control->NavigateTo(100000);
    EXPECT_EQ(Selected(), ItemOf(100000));
    m_control->NavigateTo(4242);
    // No item has the id 4242, so the selection stays where it was.
    EXPECT_EQ(Selected(), ItemOf(100000));
}

// ---- Sample devices ---------------------------------------------------------------------------------------

std::vector<std::filesystem::path> SampleMenus()
{
    std::vector<std::filesystem::path> menus;
    for (const auto& entry : std::filesystem::directory_iterator(TreeSourcePath("examples"))) {
        if (entry.is_directory() && std::filesystem::exists(entry.path() / "menu.xml"))
            menus.push_back(entry.path() / "menu.xml");
    }
    // The order in which a directory is listed is not specified; sorting makes the test run
    // through the devices in the same order every time.
    std::sort(menus.begin(), menus.end());
    return menus;
}

std::wstring ReadText(const std::filesystem::path& file)
{
    // Binary mode keeps the bytes as they are, without any conversion of line ends.
    std::ifstream in(file, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string bytes = buffer.str();
    std::wstring text;
    // The samples are UTF-8; what the tests look at is ASCII.
    for (size_t i = 0; i < bytes.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            text += static_cast<wchar_t>(c);
        } else if ((c & 0xE0) == 0xC0 && i + 1 < bytes.size()) {
            text += static_cast<wchar_t>(((c & 0x1F) << 6) | (bytes[i + 1] & 0x3F));
            ++i;
        } else if ((c & 0xF0) == 0xE0 && i + 2 < bytes.size()) {
            text += static_cast<wchar_t>(((c & 0x0F) << 12) | ((bytes[i + 1] & 0x3F) << 6) | (bytes[i + 2] & 0x3F));
            i += 2;
        }
    }
    return text;
}

class SampleTreeTest : public TreeTest {
protected:
    // Every item: its text has no "&", its data names a valid node with that label, no reserved menu (nor
    // anything below one) has an item, and no two siblings share a text.
    void CheckItems(HTREEITEM first, const std::string& where)
    {
        // A new set for each call, so equal texts are rejected among siblings but allowed on
        // different levels.
        std::set<std::wstring> texts;
        // A null first item, from an empty tree or an item without children, makes the loop do
        // nothing, which is also how the recursion ends.
        for (HTREEITEM item = first; item;
             item = reinterpret_cast<HTREEITEM>(::SendMessage(Tree(), TVM_GETNEXTITEM, TVGN_NEXT,
                                                              reinterpret_cast<LPARAM>(item)))) {
            wchar_t text[512] = {};
            TVITEM described{};
            described.mask = TVIF_HANDLE | TVIF_TEXT | TVIF_PARAM;
            described.hItem = item;
            described.pszText = text;
            described.cchTextMax = 512;
            ::SendMessage(Tree(), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&described));
            const std::wstring shown(text);
            EXPECT_EQ(shown.find(L'&'), std::wstring::npos) << where;
            // The second member of the result is false when the text was already in the set.
            EXPECT_TRUE(texts.insert(shown).second) << where << ": two siblings show the same text";
            // An item that still has -1 would belong to no menu.
            EXPECT_NE(described.lParam, -1) << where;
            CComBSTR query;
            // For item data 22 the query becomes
            // (//MENU|//EDIT_DISPLAY|//GUI_ELEMENT)[@ID=22][@validity!='false']. A node without
            // the attribute does not match either, because comparing an absent attribute is false,
            // so a missing validity counts as invalid, as it does in the tree.
            FormatFdtBSTR(&query, L"(//MENU|//EDIT_DISPLAY|//GUI_ELEMENT)[@ID=%d][@validity!='false']",
                          static_cast<int>(described.lParam));
            CComPtr<IXMLDOMNode> node;
            m_control->MenuDocument()->selectSingleNode(query, &node);
            EXPECT_TRUE(node) << where << ": no valid node for item data " << described.lParam;
            CComBSTR reservedQuery;
            // Looks at the node itself and at everything above it, so an item for something below
            // a reserved menu is found as well.
            FormatFdtBSTR(&reservedQuery,
                          L"//*[@ID=%d][ancestor-or-self::MENU[@name='Menu_File' or @name='Menu_Options' or "
                          L"@name='Menu_Help' or @name='OnlineDialog_Device_NodeAddress']]",
                          static_cast<int>(described.lParam));
            CComPtr<IXMLDOMNode> reserved;
            m_control->MenuDocument()->selectSingleNode(reservedQuery, &reserved);
            CComPtr<IXMLDOMNode> root = m_control->TreeRootNode();
            // The chosen root itself may be a reserved menu (Menu_Options for some functions).
            if (reserved && root) {
                CComBSTR rootName;
                GetXMLNodeBSTR(&rootName, root, CComBSTR(L"@name"));
                const std::wstring name(rootName ? rootName : L"");
                const bool rootIsReserved = name == L"Menu_Options" || name == L"Menu_File" || name == L"Menu_Help";
                EXPECT_TRUE(rootIsReserved) << where << ": an item for a reserved menu, data " << described.lParam;
            }
            // Goes down to the children before moving to the next sibling; each level gets its own
            // set of texts.
            CheckItems(reinterpret_cast<HTREEITEM>(::SendMessage(Tree(), TVM_GETNEXTITEM, TVGN_CHILD,
                                                                 reinterpret_cast<LPARAM>(item))),
                       where);
        }
    }
};

TEST_F(SampleTreeTest, EverySampleDeviceBuildsItsTreeForEveryFunction)
{
    const auto menus = SampleMenus();
    // If no sample were found, the loops below would check nothing and the test would pass.
    ASSERT_FALSE(menus.empty());
    for (const auto& menu : menus) {
        for (LONG applicationId : {0, 1, 5, 8, 10, 12, 13}) {
            const std::string where = menu.parent_path().filename().string() + " application id " +
                                      std::to_string(applicationId);
            ::SendMessage(Tree(), TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
            // The tree was emptied just before, because a build merges into the items that are
            // there and would mix in those of the last device or function.
            ASSERT_EQ(Hold(ReadText(menu)), S_OK) << where;
            m_control->SetApplicationIdForTest(applicationId);
            CComPtr<IXMLDOMNode> root;
            // The root is chosen separately first, so that the test knows which node the build
            // should start from.
            const HRESULT chosen = m_control->SelectRootMenu(m_control->MenuDocument(), &root);
            const HRESULT built = m_control->InitTreeFromDocument(m_control->MenuDocument());
            // A device may have no menu for a function. That is accepted as long as the build
            // reports the same error as the choice of the root.
            if (FAILED(chosen)) {
                EXPECT_EQ(built, chosen) << where;
                continue;
            }
            ASSERT_EQ(built, S_OK) << where;
            HTREEITEM top = reinterpret_cast<HTREEITEM>(::SendMessage(Tree(), TVM_GETNEXTITEM, TVGN_ROOT, 0));
            CComBSTR validity;
            bool hasValidity = false;
            GetOptionalXMLNodeBSTR(&validity, &hasValidity, root, CComBSTR(L"@validity"));
            CComBSTR rootName;
            GetXMLNodeBSTR(&rootName, root, CComBSTR(L"@name"));
            const std::wstring name(rootName ? rootName : L"");
            // A root with a never-shown name (Menu_Options, the fallback of some functions) shows nothing.
            const bool neverShown = name == L"Menu_File" || name == L"Menu_Options" || name == L"Menu_Help" ||
                                    name == L"OnlineDialog_Device_NodeAddress";
            if (neverShown) {
                EXPECT_EQ(top, nullptr) << where;
            }
            // A root without validity, or with the value false, is removed like any other item, so
            // a top item is required just for a valid root whose name may be shown.
            if (hasValidity && validity != L"false" && !neverShown) {
                ASSERT_NE(top, nullptr) << where;
                ULONG rootId = 0;
                GetXMLNodeULong(&rootId, root, CComBSTR(L"@ID"));
                TVITEM described{};
                described.mask = TVIF_HANDLE | TVIF_PARAM;
                described.hItem = top;
                ::SendMessage(Tree(), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&described));
                // The tree has to start at the chosen root itself and not at one of its children.
                EXPECT_EQ(described.lParam, static_cast<LPARAM>(rootId)) << where;
            }
            // Also runs when the tree is empty; the top item is then null and there is nothing to
            // check.
            CheckItems(top, where);
        }
    }
}

}  // namespace
