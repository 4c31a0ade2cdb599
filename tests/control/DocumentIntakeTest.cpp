#include "FDT_Toolkit/values/XMLDocumentText.h"
#include "PageTestControl.h"
#include "resources/LumivexResources.h"

namespace {

// Root, the two branches, a menu outside them; the offline branch holds copies with small and large ids.
const wchar_t kBranches[] =
    L"<MENU ID=\"0\" name=\"Root\" label=\"Root\">"
    L"<ITEM><MENU ID=\"100000\" name=\"Online\" label=\"Online\">"
    L"<ITEM><MENU ID=\"28\" name=\"process\" label=\"Process\" access=\"online\"/></ITEM></MENU></ITEM>"
    L"<ITEM><MENU ID=\"200000\" name=\"Offline\" label=\"Offline\">"
    L"<ITEM><MENU ID=\"28\" name=\"process\" label=\"Process\">"
    L"<ITEM><MENU ID=\"29\" name=\"inner\" label=\"Inner\" access=\"online\"/></ITEM></MENU></ITEM>"
    L"<ITEM><MENU ID=\"100028\" name=\"kept\" label=\"Kept\"/></ITEM>"
    L"<ITEM><GUI_ELEMENT guitype=\"Group\" ID=\"40\" name=\"g\" label=\"G\"><ITEM><MENU ID=\"41\" name=\"deep\" label=\"Deep\"/></ITEM></GUI_ELEMENT></ITEM>"
    L"</MENU></ITEM>"
    L"<ITEM><MENU ID=\"5\" name=\"outside\" label=\"Outside\"/></ITEM>"
    L"</MENU>";

// The pressure value stands twice, on the VALUE element and on the VARIABLE inside it, so a text
// that differs in values only has to change both.
const wchar_t kValuePage[] =
    L"<MENU ID=\"0\" name=\"Root\" label=\"Root\">"
    L"<ITEM><MENU ID=\"100000\" name=\"Online\" label=\"Online\">"
    L"<ITEM><MENU ID=\"100\" name=\"process\" label=\"Process\">"
    L"<ITEM><VALUE value=\"1.5\" value_object=\"28\" validity=\"true\">"
    L"<VARIABLE ID=\"28\" name=\"pressure\" label=\"Pressure\" type=\"FLOAT\" value=\"1.5\"/></VALUE></ITEM>"
    L"</MENU></ITEM></MENU></ITEM></MENU>";
const wchar_t kShownPath[] = L"/MENU[@ID = 0]/ITEM/MENU[@ID = 100000]/ITEM/MENU[@ID = 100]";

// Changes the first occurrence only. The pattern has to be there: otherwise find returns npos and
// replace throws out_of_range, so an outdated pattern fails the test instead of comparing equal
// texts.
std::wstring Replace(std::wstring text, const std::wstring& from, const std::wstring& to)
{
    text.replace(text.find(from), from.size(), to);
    return text;
}

}  // namespace

// Small ids in the offline branch are expected to move up by 200000, so 29 becomes 200029, with
// access set to offline even where the text said online, as for "inner". The menu with id 100028
// keeps its id and gets no access attribute, like the menu outside the branches.
TEST_F(ControlTest, OfflineCopiesAreRenumberedAndMarkedOffline)
{
    ASSERT_EQ(Hold(kBranches), S_OK);
    struct Case {
        const wchar_t* name;
        const wchar_t* id;
        const wchar_t* access;
    } cases[] = {
        {L"process", L"28", L"online"},  // the online original
        {L"inner", L"200029", L"offline"},
        {L"kept", L"100028", L"<none>"},
        {L"deep", L"200041", L"offline"},  // below a group of the branch too
        {L"outside", L"5", L"<none>"},
    };
    for (const Case& c : cases) {
        // [last()] counts among the children of one parent, so it does not choose between the two
        // process menus, which have different parents. The table expects the online one; the copy
        // is looked up through its branch below.
        const std::wstring query = std::wstring(L"//MENU[@name='") + c.name + L"'][last()]";
        CComPtr<IXMLDOMNode> menu = HeldNode(query.c_str());
        ASSERT_TRUE(menu) << std::string(c.name, c.name + wcslen(c.name));
        EXPECT_EQ(Text(menu, L"@ID"), c.id);
        EXPECT_EQ(Text(menu, L"@access"), c.access);
    }
    CComPtr<IXMLDOMNode> copy = HeldNode(L"//MENU[@ID = 200000]/ITEM/MENU[@name='process']");
    EXPECT_EQ(Text(copy, L"@ID"), L"200028");
    EXPECT_EQ(Text(copy, L"@access"), L"offline");
    // The held text is read back after the renumbering.
    EXPECT_NE(std::wstring(control->MenuDocumentText()).find(L"ID=\"200028\""), std::wstring::npos);
}

// Without a menu 200000 there is nothing to mark, and a direct call of MarkOfflineMenus reports
// that as success.
TEST_F(ControlTest, DocumentWithoutOfflineBranchIsNotRenumbered)
{
    ASSERT_EQ(Hold(L"<MENU ID=\"0\" name=\"R\" label=\"R\"><ITEM><MENU ID=\"28\" name=\"m\" label=\"M\"/></ITEM></MENU>"), S_OK);
    EXPECT_EQ(Text(HeldNode(L"//MENU[@name='m']"), L"@ID"), L"28");
    EXPECT_EQ(control->MarkOfflineMenus(), S_OK);
}

// The menus are handled in document order: 1 becomes 200001, the menu without an ID fails, and 3
// behind it stays as it was. Hold still reports S_OK; the direct call hands the failure out.
TEST_F(ControlTest, OfflineMenuWithoutIdStopsTheRenumberingButTheDocumentIsHeld)
{
    ASSERT_EQ(Hold(L"<MENU ID=\"0\"><ITEM><MENU ID=\"200000\"><ITEM><MENU ID=\"1\"/></ITEM><ITEM><MENU name=\"x\"/></ITEM>"
                   L"<ITEM><MENU ID=\"3\"/></ITEM></MENU></ITEM></MENU>"),
              S_OK);
    EXPECT_EQ(Text(HeldNode(L"//MENU[@name='x']/../../ITEM[1]/MENU"), L"@ID"), L"200001");
    EXPECT_EQ(Text(HeldNode(L"//MENU[@ID = 3]"), L"@ID"), L"3");
    EXPECT_TRUE(FAILED(control->MarkOfflineMenus()));
}

TEST_F(ControlTest, TextThatDoesNotLoadIsRefusedAndNoDocumentIsKept)
{
    // A good document is loaded first, so the checks below show that a refused text also removes
    // what was held before.
    ASSERT_EQ(Hold(kValuePage), S_OK);
    ASSERT_TRUE(control->MenuDocument());

    for (const wchar_t* bad : {L"<MENU ID=\"0\">", L"not xml at all", L"<MENU/><MENU/>"}) {
        EXPECT_EQ(Hold(bad), E_FAIL);
        EXPECT_FALSE(control->MenuDocument());
        // SysStringLen gives 0 for a null string as well as for an empty one, so either is
        // accepted here.
        EXPECT_EQ(SysStringLen(control->MenuDocumentText()), 0u);
        EXPECT_EQ(control->TreeRootItem(), nullptr);
    }
    EXPECT_EQ(control->SetDisplay(nullptr), E_INVALIDARG);

    // Every later operation answers cleanly without a document.
    control->calls.clear();
    EXPECT_EQ(control->MarkOfflineMenus(), S_OK);
    EXPECT_TRUE(control->ValueRangesUnchanged());
    control->BuildTree(nullptr);
    EXPECT_TRUE(control->calls.empty());
    EXPECT_EQ(control->SetNewDocument(CComBSTR(L"<broken")), E_FAIL);
    EXPECT_FALSE(control->MenuDocument());
    EXPECT_EQ(control->PrepareMenuNodeForDisplay(nullptr, nullptr), E_INVALIDARG);

    // And a good text is taken again.
    EXPECT_EQ(Hold(kValuePage), S_OK);
    EXPECT_TRUE(control->MenuDocument());
}

// Documents at a limit are taken; one step beyond, they are refused with a message that names the limit,
// by both ways in, and the held document stays as it was for a new text.
TEST_F(ControlTest, DocumentsBeyondTheLimitsAreRefusedWithTheLimitNamed)
{
    // depth elements, each inside the one before: MENU, ITEM, MENU, ...
    const auto nested = [](UINT depth) {
        std::wstring open;
        std::wstring close;
        for (UINT level = 0; level < depth; ++level) {
            const std::wstring name = level % 2 == 0 ? L"MENU" : L"ITEM";
            open += L"<" + name + (level % 2 == 0 ? L" ID=\"" + std::to_wstring(level) + L"\">" : L">");
            close = L"</" + name + L">" + close;
        }
        return open + close;
    };
    const auto labelled = [](size_t characters) {
        return L"<MENU ID=\"0\" label=\"" + std::wstring(characters, L'x') + L"\"/>";
    };
    // A document of exactly so many characters.
    const auto padded = [](size_t characters) {
        const std::wstring head = L"<MENU ID=\"0\">";
        const std::wstring tail = L"</MENU>";
        return head + std::wstring(characters - head.size() - tail.size(), L' ') + tail;
    };
    struct Case {
        const char* name;
        std::wstring text;
        const wchar_t* says;  // empty: taken
    } cases[] = {
        {"deepest nesting", nested(LUMIVEX_MAX_MENU_DEPTH), L""},
        {"one level deeper", nested(LUMIVEX_MAX_MENU_DEPTH + 1), L"nests deeper than the 128 elements"},
        {"longest text", labelled(LUMIVEX_MAX_MENU_TEXT_CHARACTERS), L""},
        {"one character longer", labelled(LUMIVEX_MAX_MENU_TEXT_CHARACTERS + 1), L"longer than the 65536 characters"},
        // (The largest document itself is the benchmarks' 80,000 variables, too heavy for a test.)
        {"one character larger", padded(LUMIVEX_MAX_MENU_DOCUMENT_CHARACTERS + 1), L"the control takes at most 33554432"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        control->outputs.clear();
        const bool refused = *c.says != L'\0';
        EXPECT_EQ(Hold(c.text), refused ? E_INVALIDARG : S_OK) << (control->outputs.empty() ? std::string() : WideToUtf8(control->outputs.back()));
        EXPECT_EQ(static_cast<bool>(control->MenuDocument()), !refused);
        if (refused) {
            ASSERT_EQ(control->outputs.size(), 1u);
            EXPECT_NE(control->outputs[0].find(c.says), std::wstring::npos) << WideToUtf8(control->outputs[0]);
            ASSERT_EQ(Hold(kValuePage), S_OK);
            const CComBSTR held(control->MenuDocumentText());
            EXPECT_EQ(control->SetNewDocument(CComBSTR(c.text.c_str())), E_INVALIDARG);
            EXPECT_EQ(VarBstrCmp(control->MenuDocumentText(), held, LOCALE_USER_DEFAULT, 0), VARCMP_EQ);
        }
    }
}

// Differs from a refused Hold: the parsed document goes, but the last good text stays.
TEST_F(ControlTest, NewDocumentThatDoesNotLoadKeepsTheHeldText)
{
    ASSERT_EQ(Hold(kValuePage), S_OK);
    const std::wstring held(control->MenuDocumentText());
    EXPECT_EQ(control->SetNewDocument(CComBSTR(L"<MENU")), E_FAIL);
    EXPECT_FALSE(control->MenuDocument());
    EXPECT_EQ(std::wstring(control->MenuDocumentText()), held);
}

// The control comes straight from Make, without the InitializeSchemaCache call used in
// ChangeTestLeavesValuesOut, and refuses even a text that loads elsewhere.
TEST(ControlWithoutSchemaFolder, LoaderRefusesEveryText)
{
    CComPtr<PageTestControl> control = PageTestControl::Make();
    EXPECT_TRUE(FAILED(control->SetDisplay(CComBSTR(kValuePage))));
    EXPECT_FALSE(control->MenuDocument());
}

TEST_F(ControlTest, SetDisplayHoldsTheDocumentAndBuildsNoTree)
{
    ASSERT_EQ(Hold(kValuePage), S_OK);
    EXPECT_TRUE(control->calls.empty());

    // With this application id and a browser attached, holding the document shows the page at
    // once. The text is the same as before, so Hold does not skip a repeated text the way
    // SetNewDocument does.
    control->SetApplicationIdForTest(LUMIVEX_FUNCTION_MENU_DISPLAY);
    control->browserAttached = true;
    ASSERT_EQ(Hold(kValuePage), S_OK);
    EXPECT_EQ(control->calls, (std::vector<std::wstring>{L"ShowPageOnly", L"DisplayOptions", L"OnTreeTab"}));
}

TEST_F(ControlTest, SameTextTwiceIsIgnored)
{
    ASSERT_EQ(control->SetNewDocument(CComBSTR(kValuePage)), S_OK);
    // No page shown yet: the tree is merged and its root selected.
    EXPECT_EQ(control->calls, std::vector<std::wstring>{L"InitTreeFromDocument"});
    control->calls.clear();

    EXPECT_EQ(control->SetNewDocument(CComBSTR(kValuePage)), S_FALSE);
    EXPECT_TRUE(control->calls.empty());
    EXPECT_TRUE(control->MenuDocument());

    control->SetForceRedisplay(true);
    EXPECT_EQ(control->SetNewDocument(CComBSTR(kValuePage)), S_OK);
}

TEST_F(ControlTest, DocumentThatKeepsTheTreeReplacesTextsOnly)
{
    ASSERT_EQ(control->SetNewDocument(CComBSTR(kValuePage)), S_OK);
    control->calls.clear();
    control->SetKeepTree(true);
    const std::wstring changed = Replace(kValuePage, L"label=\"Process\"", L"label=\"Process values\"");
    EXPECT_EQ(control->SetNewDocument(CComBSTR(changed.c_str())), S_OK);
    EXPECT_TRUE(control->calls.empty());
    EXPECT_EQ(std::wstring(control->MenuDocumentText()), changed);
    EXPECT_EQ(std::wstring(control->PreviousDocumentText()), std::wstring(kValuePage));
}

TEST_F(ControlTest, ChangeTestLeavesValuesOut)
{
    // The inner Replace changes the VALUE element, where value_object follows the value; the outer
    // one changes the VARIABLE, where the value is the last attribute.
    const std::wstring valuesOnly = Replace(Replace(kValuePage, L"value=\"1.5\" value_object", L"value=\"2.5\" value_object"),
                                            L"value=\"1.5\"/>", L"value=\"2.5\"/>");
    const std::wstring relabelled = Replace(kValuePage, L"label=\"Pressure\"", L"label=\"Pressure PV\"");
    // Online, a change of values alone refreshes the shown group in place, while a changed label
    // stops the group and displays it again. Offline, a change of values alone also leads to a new
    // display.
    struct Case {
        const wchar_t* name;
        std::wstring text;
        LONG dialogType;
        std::vector<std::wstring> calls;
    } cases[] = {
        {L"values only, online", valuesOnly, VQFDT_DLG_ONLINE,
         {L"InitTreeFromDocument", L"OnTreeTab", L"DisplayDocumentValues 100 prepare", L"RegisterDynamicVariables"}},
        {L"label changed, online", relabelled, VQFDT_DLG_ONLINE,
         {L"InitTreeFromDocument", L"OnTreeTab", L"StopDisplayGroup 100", L"DisplayNewGroup 100"}},
        {L"values only, offline", valuesOnly, VQFDT_DLG_OFFLINE,
         {L"InitTreeFromDocument", L"OnTreeTab", L"StopDisplayGroup 100", L"DisplayNewGroup 100"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name, c.name + wcslen(c.name)));
        control = PageTestControl::Make();
        control->SetInvokeId(L"ui-1");
        control->InitializeSchemaCache(CComBSTR(Wide(SourcePath("peers/frame/schemas")).c_str()));
        control->Toolkit::SetDialogType(c.dialogType);
        ASSERT_EQ(control->SetNewDocument(CComBSTR(kValuePage)), S_OK);
        // The path is set and the calls are cleared after the first document, so the list holds
        // just what the second one caused.
        control->SetShownNodePath(kShownPath);
        control->calls.clear();
        EXPECT_EQ(control->SetNewDocument(CComBSTR(c.text.c_str())), S_OK);
        EXPECT_EQ(control->calls, c.calls);
    }
}

TEST_F(ControlTest, NodeIsDifferentComparesWithTheShownNodeOfThePreviousText)
{
    ASSERT_EQ(control->SetNewDocument(CComBSTR(kValuePage)), S_OK);
    control->SetShownNodePath(kShownPath);
    const std::wstring relabelled = Replace(kValuePage, L"label=\"Pressure\"", L"label=\"Level\"");
    control->SetKeepTree(true);
    ASSERT_EQ(control->SetNewDocument(CComBSTR(relabelled.c_str())), S_OK);
    EXPECT_TRUE(control->NodeIsDifferent(HeldNode(L"//MENU[@ID = 100]")));
    // A path the old text lacks counts as no change.
    control->SetShownNodePath(L"/MENU[@ID = 0]/ITEM/MENU[@ID = 4711]");
    EXPECT_FALSE(control->NodeIsDifferent(HeldNode(L"//MENU[@ID = 100]")));
    EXPECT_FALSE(control->NodeIsDifferent(nullptr));
}

TEST_F(ControlTest, ShownNodeGoneLeavesThePage)
{
    ASSERT_EQ(control->SetNewDocument(CComBSTR(kValuePage)), S_OK);
    // Neither text has a menu 777, so after the tree is set up no tab or display call follows.
    control->SetShownNodePath(L"/MENU[@ID = 0]/ITEM/MENU[@ID = 777]");
    control->calls.clear();
    const std::wstring relabelled = Replace(kValuePage, L"label=\"Pressure\"", L"label=\"Level\"");
    EXPECT_EQ(control->SetNewDocument(CComBSTR(relabelled.c_str())), S_OK);
    EXPECT_EQ(control->calls, std::vector<std::wstring>{L"InitTreeFromDocument"});
}

TEST_F(ControlTest, TreeHandlerThatShowsAGroupEndsTheBuild)
{
    ASSERT_EQ(control->SetNewDocument(CComBSTR(kValuePage)), S_OK);
    control->SetShownNodePath(kShownPath);
    control->treeHandlerShowsGroup = true;
    control->SetValuesShownPosted(true);
    control->calls.clear();
    const std::wstring relabelled = Replace(kValuePage, L"label=\"Pressure\"", L"label=\"Level\"");
    EXPECT_EQ(control->SetNewDocument(CComBSTR(relabelled.c_str())), S_OK);
    EXPECT_EQ(control->calls, (std::vector<std::wstring>{L"InitTreeFromDocument", L"OnTreeTab"}));
    EXPECT_TRUE(control->ValuesShownPosted());
}

TEST_F(ControlTest, RebuildTakesTheValuesShownFlag)
{
    struct Case {
        bool valuesShownPosted;
        bool readDevice;
    } cases[] = {{false, true}, {true, false}};
    ASSERT_EQ(control->SetNewDocument(CComBSTR(kValuePage)), S_OK);
    control->SetShownNodePath(kShownPath);
    for (const Case& c : cases) {
        control->SetValuesShownPosted(c.valuesShownPosted);
        control->SetReadDevice(!c.readDevice);
        control->SetPreEditDone(true);
        control->SetForceRedisplay(true);
        ASSERT_EQ(control->SetNewDocument(CComBSTR(kValuePage)), S_OK);
        EXPECT_EQ(control->ReadsDevice(), c.readDevice);
        EXPECT_FALSE(control->PreEditDone());
        EXPECT_FALSE(control->ForcesRedisplay());
        EXPECT_FALSE(control->ValuesShownPosted());
    }
}

TEST_F(ControlTest, OfflineDialogTellsChangedRangesFromTheDtm)
{
    DeviceModel device;
    SimParameter pressure;
    pressure.id = 1028;
    pressure.name = L"Pressure";
    pressure.type = VT_R4;
    pressure.dataSetValue = CComVariant(1.5f);
    pressure.minimum = CComVariant(0.0f);
    pressure.maximum = CComVariant(100.0f);
    device.parameters.push_back(pressure);
    ConnectDevice(std::move(device));
    control->Toolkit::SetDialogType(VQFDT_DLG_OFFLINE);

    ASSERT_EQ(control->SetNewDocument(CComBSTR(kValuePage)), S_OK);
    // Preparing the page is what records its value range; without a recorded range there would be
    // nothing to compare with the device later.
    CComPtr<IXMLDOMNode> page = Prepare(L"//MENU[@ID = 100]");
    ASSERT_EQ(control->ValueRanges().size(), 1u);
    EXPECT_EQ(control->SetNewDocument(CComBSTR(kValuePage)), S_FALSE);

    simulator->Device().parameters[0].maximum = CComVariant(200.0f);
    EXPECT_FALSE(control->ValueRangesUnchanged());
    EXPECT_EQ(control->SetNewDocument(CComBSTR(kValuePage)), S_OK);

    // Online the ranges are not asked.
    control->Toolkit::SetDialogType(VQFDT_DLG_ONLINE);
    simulator->ClearCalls();
    EXPECT_TRUE(control->ValueRangesUnchanged());
    EXPECT_EQ(CountDtmCalls("IvqFdtEddServices::GetValueRange"), 0u);
}

// Equal numbers of different types differ: the integer 5 is not the double 5.0, and an empty value
// is not 0. Two nulls count as equal, and texts are compared with regard to case.
TEST(ValueRangeValues, EqualOnlyWithTheSameTypeOrBothNull)
{
    CComVariant null;
    null.vt = VT_NULL;
    struct Case {
        CComVariant left;
        CComVariant right;
        bool equal;
    } cases[] = {
        {null, null, true},
        {CComVariant(), CComVariant(), true},
        {CComVariant(5), CComVariant(5), true},
        {CComVariant(5), CComVariant(6), false},
        {CComVariant(5), CComVariant(5.0), false},
        {CComVariant(), CComVariant(0), false},
        {CComVariant(L"a"), CComVariant(L"a"), true},
        {CComVariant(L"a"), CComVariant(L"A"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ValueRangeValuesEqual(c.left, c.right), c.equal);
}

// The first stylesheet drops the value attributes but keeps value_object. The second turns MENU
// into GUI_ELEMENT and adds guitype "Group" just where the menu has none, so menu 2 keeps
// "Window".
TEST(SmallStylesheets, ValueFreeCopyAndMenuToGroup)
{
    struct Case {
        WORD resource;
        const wchar_t* input;
        const wchar_t* output;
    } cases[] = {
        {LUMIVEX_RESOURCE_VALUE_FREE_COPY,
         L"<MENU ID=\"1\" value=\"x\"><ITEM><VALUE value=\"1.5\" value_object=\"2\"><VARIABLE ID=\"2\" value=\"3\">"
         L"<ENUMERATOR value=\"1\" description=\"One\"/></VARIABLE></VALUE></ITEM></MENU>",
         L"<MENU ID=\"1\"><ITEM><VALUE value_object=\"2\"><VARIABLE ID=\"2\"><ENUMERATOR description=\"One\"/>"
         L"</VARIABLE></VALUE></ITEM></MENU>"},
        {LUMIVEX_RESOURCE_MENU_TO_GROUP,
         L"<MENU ID=\"1\" label=\"A\"><ITEM><MENU ID=\"2\" guitype=\"Window\"><ITEM><VALUE value=\"1\"/></ITEM></MENU></ITEM></MENU>",
         L"<GUI_ELEMENT guitype=\"Group\" ID=\"1\" label=\"A\"><ITEM><GUI_ELEMENT guitype=\"Window\" ID=\"2\">"
         L"<ITEM><VALUE value=\"1\"/></ITEM></GUI_ELEMENT></ITEM></GUI_ELEMENT>"},
    };
    for (const Case& c : cases) {
        CComBSTR stylesheet;
        ASSERT_EQ(GetHTMLResourceText(c.resource, &stylesheet, LumivexResourceModule()), S_OK);
        CComBSTR result;
        ASSERT_EQ(TransformXMLText(CComBSTR(c.input), stylesheet, &result), S_OK);
        ASSERT_TRUE(result);
        std::wstring text(result.View());
        while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r'))
            text.pop_back();
        EXPECT_EQ(text, c.output);
    }
}
