// The tree's marks from the change cache, the start-up marks of the DTM's invalid values, and the search
// for an invalid value before an apply.
#include "ParamsFixture.h"

#include "FDT_Toolkit/interfaces/IvqFdtEddServices.h"
#include "platform/win/WindowStyles.h"

namespace {

// Menus: 0 > 100000 (online) > 10 > 11, and 0 > 200000 (offline) > 20 (200020 once held).
const wchar_t* const kTreeDocument =
    L"<MENU ID=\"0\" name=\"MenuDisplay\" label=\"Device\" validity=\"true\">"
    L"<ITEM><MENU ID=\"100000\" name=\"Online\" label=\"Online\" validity=\"true\">"
    L"<ITEM><MENU ID=\"10\" name=\"a\" label=\"A\" validity=\"true\">"
    L"<ITEM><VALUE value=\"1\" value_object=\"1\" validity=\"true\"><VARIABLE ID=\"1\" name=\"v1\" label=\"V1\" type=\"INTEGER\"/></VALUE></ITEM>"
    L"<ITEM><MENU ID=\"11\" name=\"b\" label=\"B\" validity=\"true\">"
    L"<ITEM><VALUE value=\"2\" value_object=\"2\" validity=\"true\"><VARIABLE ID=\"2\" name=\"v2\" label=\"V2\" type=\"INTEGER\"/></VALUE></ITEM>"
    L"<ITEM><VALUE value=\"3\" value_object=\"400005\" validity=\"true\"><VARIABLE ID=\"3\" name=\"v3\" label=\"V3\" type=\"INTEGER\"/></VALUE></ITEM>"
    L"<ITEM><VALUE value=\"4\" value_object=\"9\" validity=\"true\"><VARIABLE ID=\"4\" name=\"v4\" label=\"V4\" type=\"INTEGER\"/></VALUE></ITEM>"
    L"<ITEM><VALUE value=\"5\" value_object=\"5\" validity=\"false\"><VARIABLE ID=\"5\" name=\"v5\" label=\"V5\" type=\"INTEGER\"/></VALUE></ITEM>"
    L"</MENU></ITEM>"
    L"<ITEM qualifier=\"HIDDEN\"><VALUE value=\"6\" value_object=\"6\" validity=\"true\"><VARIABLE ID=\"6\" name=\"v6\" label=\"V6\" type=\"INTEGER\"/></VALUE></ITEM>"
    L"</MENU></ITEM></MENU></ITEM>"
    L"<ITEM><MENU ID=\"200000\" name=\"Offline\" label=\"Offline\" validity=\"true\">"
    L"<ITEM><MENU ID=\"20\" name=\"c\" label=\"C\" validity=\"true\">"
    L"<ITEM><VALUE value=\"7\" value_object=\"7\" validity=\"true\"><VARIABLE ID=\"7\" name=\"v7\" label=\"V7\" type=\"INTEGER\"/></VALUE></ITEM>"
    L"</MENU></ITEM></MENU></ITEM></MENU>";

// A holds variable 1, the hidden variable 6 and menu B; B holds variables 2 to 5; C holds variable
// 7. A mark on a value in B therefore also shows on A and the root.
constexpr ULONG kMenuA = 10;
constexpr ULONG kMenuB = 11;
constexpr ULONG kMenuC = 200020;

DeviceModel TreeDevice()
{
    DeviceModel device;
    device.name = L"Tree device";
    // Ids are 1000 plus the value_object, so 400005 becomes 401005. The tests reach rows by
    // position, 0 for 1001, 2 for 1004 and 4 for 1006, so the order matters.
    for (ULONG id : {1001UL, 1002UL, 1004UL, 1005UL, 1006UL, 1007UL, 401005UL})
        device.parameters.push_back(Parameter(id, VT_I4, CComVariant(1)));
    // Variable 4's value object is not the one its VALUE names.
    device.parameters[2].valueObject = 30;
    // Value object 30 needs its own parameter, 1030. It is added at the end to keep the positions
    // above. The 9 that the document names for variable 4 has no parameter here.
    device.parameters.push_back(Parameter(1030, VT_I4, CComVariant(1)));
    device.menuDocument = kTreeDocument;
    return device;
}

// The tree sends its notifications to its parent; the default handling leaves them without effect.
LRESULT PlainProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::DefWindowProc(hwnd, message, wParam, lParam);
}

// Each test builds a real tree control from the menu document, puts statuses into the change cache
// and reads back the pictures or the selection of the tree items. ConnectTree may run several
// times in one test and starts over with a new window and tree each time.
class TreeStatusTest : public ParamsTest {
protected:
    // The parent window goes first and takes the tree, its child, with it; the base class tears
    // down its part afterwards.
    void TearDown() override
    {
        if (m_parent != nullptr)
            ::DestroyWindow(m_parent);
        ParamsTest::TearDown();
    }

    // The order counts: the device is connected first, then the control gets its tree window, and
    // only then can the document fill that tree.
    void ConnectTree(LONG dialogType, DeviceModel device = TreeDevice())
    {
        Connect(std::move(device), dialogType);
        // From the second call on the class name is already registered and registering fails. The
        // result is not looked at, because the class of the first call serves all later windows.
        WNDCLASSEX windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = PlainProcedure;
        windowClass.lpszClassName = L"LumivexTreeStatusParent";
        ::RegisterClassEx(&windowClass);
        // Also removes the tree of the call before, so no old pictures remain.
        if (m_parent != nullptr)
            ::DestroyWindow(m_parent);
        m_parent = ::CreateWindowEx(0, L"LumivexTreeStatusParent", L"", WS_VISIBLE, 0, 0, 300, 300, nullptr, nullptr,
                                    nullptr, nullptr);
        control->SetTreeWindow(::CreateWindowEx(0, WC_TREEVIEW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 300, m_parent,
                                                nullptr, nullptr, nullptr));
        // Uses the document the control holds and not the text above, so the items carry the
        // renumbered ids and C is found as 200020.
        ASSERT_EQ(S_OK, control->InitTreeFromDocument(control->MenuDocument()));
    }
    HWND Tree() { return control->TreeWindow(); }
    HTREEITEM ItemOf(ULONG id)
    {
        return control->FindTreeItemForGroup(
            Tree(), reinterpret_cast<HTREEITEM>(::SendMessage(Tree(), TVM_GETNEXTITEM, TVGN_ROOT, 0)), id);
    }
    // Returns -1 when there is no such item, which matches no expected picture and so fails the
    // comparison.
    int Picture(ULONG id)
    {
        // Id 0 is the root, which is taken directly without a search.
        HTREEITEM item = id == 0 ? reinterpret_cast<HTREEITEM>(::SendMessage(Tree(), TVM_GETNEXTITEM, TVGN_ROOT, 0))
                                 : ItemOf(id);
        TVITEM described{};
        described.mask = TVIF_HANDLE | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
        described.hItem = item;
        if (item == nullptr || !::SendMessage(Tree(), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&described)))
            return -1;
        // Both pictures must be the same, or an item's mark would change as soon as it is
        // selected.
        EXPECT_EQ(described.iImage, described.iSelectedImage);
        return described.iImage;
    }
    // 0 is no mark, 1 changed or differing, 2 invalid. {2, 2, 0, 0} thus means an invalid value in
    // A itself, shown on A and the root but not on B or C.
    std::vector<int> Pictures() { return {Picture(0), Picture(kMenuA), Picture(kMenuB), Picture(kMenuC)}; }
    // Only the status matters here, the value is 1 throughout. Status 0 takes a parameter's mark
    // away again.
    void Cache(ULONG id, ULONG status)
    {
        control->ChangeCache().SetParamToCache(control->GetDialogType(), id, CComVariant(1), status,
                                               LUMIVEX_CACHE_STAMP_CHECK);
    }
    // The data of a tree item is its menu id, so the result can be compared with the constants
    // above; -1 means that nothing is selected.
    LPARAM SelectedData()
    {
        HTREEITEM item = reinterpret_cast<HTREEITEM>(::SendMessage(Tree(), TVM_GETNEXTITEM, TVGN_CARET, 0));
        TVITEM described{};
        described.mask = TVIF_HANDLE | TVIF_PARAM;
        described.hItem = item;
        if (item == nullptr || !::SendMessage(Tree(), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&described)))
            return -1;
        return described.lParam;
    }
    // Picks the calls with this message id out of the simulator's record and returns their texts
    // in order.
    std::vector<std::wstring> MessagesToDtm(ULONG messageId)
    {
        std::vector<std::wstring> texts;
        for (const auto& call : simulator->CallsTo("IvqFdtDtmMessage::Message")) {
            CComVariant id;
            // The id is converted first, since it may arrive in another integer type. A call with
            // fewer than two arguments is passed over.
            if (call.arguments.size() < 2 || FAILED(VariantChangeType(&id, &call.arguments[0], 0, VT_UI4)) ||
                id.ulVal != messageId)
                continue;
            // An argument of another type is kept as a placeholder text, so it still counts as a
            // message and fails a comparison.
            texts.push_back(call.arguments[1].vt == VT_BSTR ? call.arguments[1].bstrVal : L"<not text>");
        }
        return texts;
    }

    // Owned by the fixture. The tree is its child and is never destroyed on its own.
    HWND m_parent = nullptr;
};

// The branch a value's menu stands in decides which status marks it, not the dialog type, which is
// offline in all rows. Invalid marks in both branches.
TEST_F(TreeStatusTest, ParameterStateFollowsTheMenusAccess)
{
    const struct {
        ULONG id;
        ULONG status;
        std::vector<int> pictures;  // root, A, B, C
    } cases[] = {
        {1007, VQFDT_PS_CHANGED, {1, 0, 0, 1}},                       // offline menu: changed marks
        {1007, VQFDT_PS_DIFFERS, {0, 0, 0, 0}},                       // offline menu: differs does not
        {1002, VQFDT_PS_CHANGED, {0, 0, 0, 0}},                       // online menu: changed does not
        {1002, VQFDT_PS_CHANGED | VQFDT_PS_DIFFERS, {1, 1, 1, 0}},   // online menu: differs marks
        {1002, VQFDT_PS_INVALID, {2, 2, 2, 0}},                       // a sub-menu marks every menu above
        {1001, VQFDT_PS_DIFFERS, {1, 1, 0, 0}},
        {1005, VQFDT_PS_INVALID, {0, 0, 0, 0}},                       // validity false never marks
        {1006, VQFDT_PS_INVALID, {2, 2, 0, 0}},                       // hidden items still mark
        {401005, VQFDT_PS_INVALID, {2, 2, 2, 0}},                     // a local variable, as it stands
        {1030, VQFDT_PS_INVALID, {2, 2, 2, 0}},                       // the value object the DTM named
        {1004, VQFDT_PS_INVALID, {0, 0, 0, 0}},                       // not the one the document named
    };
    for (const auto& c : cases) {
        // Connects anew for each row, as a status left from the row before would add its own
        // marks.
        ConnectTree(VQFDT_DLG_OFFLINE);
        Cache(c.id, c.status);
        const unsigned highest = control->UpdateTreeStatus(Tree());
        EXPECT_EQ(c.pictures, Pictures()) << c.id << " " << c.status;
        // The update returns the highest picture in the tree, so {2, 2, 0, 0} has to give 2.
        EXPECT_EQ(static_cast<unsigned>(*std::max_element(c.pictures.begin(), c.pictures.end())), highest);
    }
    // Without a tree window the result is 1, although the last row marked nothing.
    EXPECT_EQ(1u, control->UpdateTreeStatus(nullptr));
}

// The DTM's answer is written back into the document, which is why three updates need only one
// question. Variable 4 is the one that needs it: its VALUE names 9, while variable 3 is local and
// the others have a value_object equal to their ID.
TEST_F(TreeStatusTest, ValueObjectsAreAskedOncePerDocumentAndKeptInIt)
{
    ConnectTree(VQFDT_DLG_OFFLINE);
    control->UpdateTreeStatus(Tree());
    control->UpdateTreeStatus(Tree());
    Cache(1030, VQFDT_PS_INVALID);
    control->UpdateTreeStatusForParameter(Tree(), 1030);
    // Variable 4 only: the local variable and the matching value objects need no question.
    EXPECT_EQ(1u, simulator->CountCalls("IvqFdtEddServices::GetValueObject"));
    CComPtr<IXMLDOMNode> value;
    // Finds the variable by its ID and goes up to the VALUE around it, where the number stands.
    control->MenuDocument()->selectSingleNode(CComBSTR(L"//VARIABLE[@ID=4]/.."), &value);
    ASSERT_TRUE(value);
    ULONG written = 0;
    ASSERT_EQ(S_OK, GetXMLNodeULong(&written, value, CComBSTR(L"@value_object")));
    // The document said 9 before the first update.
    EXPECT_EQ(30u, written);
    // The mark set for 1030 reaches B only through the corrected number, 30 + 1000.
    EXPECT_EQ(2, Picture(kMenuB));
}

TEST_F(TreeStatusTest, UnresolvedValueObjectKeepsThePicturesOfThatLevel)
{
    ConnectTree(VQFDT_DLG_OFFLINE);
    Cache(1007, VQFDT_PS_CHANGED);
    Cache(1001, VQFDT_PS_DIFFERS);
    // Has to be in place before the first update, because a value object once resolved is not
    // asked for again.
    simulator->Fail("IvqFdtEddServices::GetValueObject", E_FAIL);
    control->UpdateTreeStatus(Tree());
    // B stops at variable 4 and keeps its picture; A above it and the offline branch go on.
    EXPECT_EQ((std::vector<int>{1, 1, 0, 1}), Pictures());
    simulator->ClearInjections();
    // The failed question was not remembered as an answer: the next update asks again, gets 30 and
    // can mark B, A and the root.
    Cache(1030, VQFDT_PS_INVALID);
    control->UpdateTreeStatusForParameter(Tree(), 1030);
    EXPECT_EQ((std::vector<int>{2, 2, 2, 1}), Pictures());
}

// The update for one parameter is a shortcut, so after each edit it must leave the same pictures
// and the same result as the full update.
TEST_F(TreeStatusTest, MarksAlongTheEditedMenusPathMatchAFullComputation)
{
    ConnectTree(VQFDT_DLG_OFFLINE);
    control->UpdateTreeStatus(Tree());
    // The cached states add up from step to step. Once 1002 is cleared, B loses its mark, but A
    // and the root stay at 2 for 1001. Once that is cleared too, the root falls to 1 for 1007. A
    // shortcut that looked only at the edited value would get these steps wrong.
    const struct {
        ULONG id;
        ULONG status;
    } edits[] = {{1002, VQFDT_PS_DIFFERS}, {1007, VQFDT_PS_CHANGED}, {1002, VQFDT_PS_INVALID}, {1001, VQFDT_PS_INVALID},
                 {1002, 0},        {1001, 0},        {1007, 0}};
    for (const auto& e : edits) {
        Cache(e.id, e.status);
        // The pictures of the shortcut are read before the full update runs, since that one sets
        // them again.
        const unsigned along = control->UpdateTreeStatusForParameter(Tree(), e.id);
        const std::vector<int> fast = Pictures();
        const unsigned full = control->UpdateTreeStatus(Tree());
        EXPECT_EQ(Pictures(), fast) << e.id << " " << e.status;
        EXPECT_EQ(full, along) << e.id << " " << e.status;
    }
}

TEST_F(TreeStatusTest, StartUpCachesTheDtmsInvalidValuesUnderTheirValueObjects)
{
    DeviceModel device = TreeDevice();
    // One invalid value for each menu: 1001 for A, 1030 for B and 1007 for C. 1004 is invalid as
    // well, but no value in the document leads to it.
    for (SimParameter& parameter : device.parameters) {
        if (parameter.id == 1001 || parameter.id == 1030 || parameter.id == 1007 || parameter.id == 1004)
            parameter.status = VQFDT_PS_READABLE | VQFDT_PS_EDITABLE | VQFDT_PS_INVALID;
    }
    ConnectTree(VQFDT_DLG_OFFLINE, std::move(device));
    // The pictures are read right after this call, so it has to set the marks itself and not only
    // fill the cache. The full update that follows must agree with them.
    EXPECT_EQ(S_OK, control->InitializeStatus());
    EXPECT_EQ((std::vector<int>{2, 2, 2, 2}), Pictures());
    EXPECT_EQ(2u, control->UpdateTreeStatus(Tree()));
    ULONG flags = 0;
    CComVariant value;
    // Variable 4 is its value object's parameter, the one its pages and the Parameter Map know.
    EXPECT_EQ(S_OK, control->ChangeCache().GetParamFromCache(VQFDT_DLG_OFFLINE, 1030, &value, &flags));
    EXPECT_NE(0u, flags & VQFDT_PS_INVALID);
    // E_POINTER is what the cache returns for a parameter it does not hold.
    EXPECT_EQ(E_POINTER, control->ChangeCache().GetParamFromCache(VQFDT_DLG_OFFLINE, 1004, &value, &flags));
}

TEST_F(TreeStatusTest, InvalidValueOnAnotherPageSelectsItsMenuChildrenFirst)
{
    ConnectTree(VQFDT_DLG_OFFLINE);
    // The editable bit is needed: an invalid value without it counts as read-only and does not
    // stop an apply.
    const ULONG editable = VQFDT_PS_INVALID | VQFDT_PS_EDITABLE | VQFDT_PS_READABLE;
    Cache(1001, editable);
    Cache(1002, editable);
    // E_FAIL means that an invalid value was found. Both A and B hold one, so the selected menu
    // shows the order of the search.
    EXPECT_EQ(E_FAIL, control->SelectInvalidParam());
    // B, the child of A, is searched before A itself.
    EXPECT_EQ(static_cast<LPARAM>(kMenuB), SelectedData());
    // Selecting the menu is enough here; the DTM is told only when no menu can be selected for the
    // value.
    EXPECT_TRUE(MessagesToDtm(VQFDT_DTMMSG_INVALID_VALUE).empty());
}

TEST_F(TreeStatusTest, InvalidValueOnlyInAHiddenItemIsToldToTheDtm)
{
    DeviceModel device = TreeDevice();
    // Position 4 is parameter 1006, the variable in A's hidden item. These two texts make up the
    // name and the bracket of the message.
    device.parameters[4].invalidName = L"Hidden one";
    device.parameters[4].invalidDetail = L"v6 %d";
    ConnectTree(VQFDT_DLG_OFFLINE, std::move(device));
    Cache(1006, VQFDT_PS_INVALID | VQFDT_PS_EDITABLE | VQFDT_PS_READABLE);
    const LPARAM before = SelectedData();
    EXPECT_EQ(E_FAIL, control->SelectInvalidParam());
    EXPECT_EQ(before, SelectedData());
    // Exactly one message, and the %d in the detail arrives as written, so the text is not used as
    // a format.
    EXPECT_EQ((std::vector<std::wstring>{L"Variable: Hidden one(v6 %d) has an invalid value! No Apply possible!"}),
              MessagesToDtm(VQFDT_DTMMSG_INVALID_VALUE));
}

// Each row differs in one point from a value that would block the apply, and each must give S_OK,
// with no message to the DTM.
TEST_F(TreeStatusTest, CachedValuesThatCannotBlockAnApply)
{
    const struct {
        const char* label;
        ULONG status;
        LONG enumKind;
    } cases[] = {
        {"valid", VQFDT_PS_CHANGED | VQFDT_PS_EDITABLE, 0},
        {"hidden", VQFDT_PS_INVALID | VQFDT_PS_HIDDEN | VQFDT_PS_EDITABLE, 0},
        {"read-only", VQFDT_PS_INVALID, 0},
        {"enumeration without list", VQFDT_PS_INVALID | VQFDT_PS_EDITABLE, 1},
    };
    for (const auto& c : cases) {
        DeviceModel device = TreeDevice();
        // Only the last row sets a kind other than 0. The entries stay empty, which makes it an
        // enumeration without a list.
        device.parameters[0].enumKind = c.enumKind;
        ConnectTree(VQFDT_DLG_OFFLINE, std::move(device));
        Cache(1001, c.status);
        EXPECT_EQ(S_OK, control->SelectInvalidParam()) << c.label;
        EXPECT_TRUE(MessagesToDtm(VQFDT_DTMMSG_INVALID_VALUE).empty()) << c.label;
    }
}

TEST_F(TreeStatusTest, TreeRootIsTheNewDocumentsWhenTheTreeIsKept)
{
    ConnectTree(VQFDT_DLG_OFFLINE);
    for (bool keep : {true, false}) {
        control->SetKeepTree(keep);
        // The same text again, and a changed one.
        for (const std::wstring& text : {std::wstring(kTreeDocument), std::wstring(kTreeDocument) + L" "}) {
            // The added space changes the text but not the menus, so the same text and a different
            // one are both tried, with the tree kept and not kept.
            control->SetNewDocument(CComBSTR(text.c_str()));
            CComPtr<IXMLDOMDocument> owner;
            ASSERT_TRUE(control->TreeRootNode());
            // A node keeps its own document alive, so a root left from the old document would
            // still work. Only its owner shows which document it belongs to.
            ASSERT_EQ(S_OK, control->TreeRootNode()->get_ownerDocument(&owner));
            CComQIPtr<IXMLDOMDocument> held(control->MenuDocument());
            EXPECT_EQ(held.p, owner.p) << keep;
        }
    }
    control->SetKeepTree(false);
}

}  // namespace
