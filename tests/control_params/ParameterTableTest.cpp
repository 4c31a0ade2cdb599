// The Parameter Map of a page made from its page document.
#include "ParamsFixture.h"

#include "platform/msxml/MsXml.h"

namespace {

// A page document as page preparation leaves it, with every rule of the table in one place.
constexpr const wchar_t* kTablePage =
    L"<MENU ID=\"10\" parentQualifier=\"%ls\"><TR><TD>"
    L"<ITEM><VALUE value_object=\"1\" validity=\"true\"><VARIABLE ID=\"1\" name=\"level\" displayId=\"500000\" "
    L"class=\"CONTAINED|DYNAMIC\" PRE_EDIT_ACTIONS=\"true\"/></VALUE></ITEM>"
    L"<ITEM><VALUE value_object=\"2\"><VARIABLE ID=\"2\" displayId=\"500001\"/></VALUE></ITEM>"
    L"<ITEM qualifier=\"READ_ONLY\"><VALUE value_object=\"3\" validity=\"true\"><VARIABLE ID=\"3\" name=\"ro\" "
    L"displayId=\"500002\" REFRESH_ACTIONS=\"true\" POST_EDIT_ACTIONS=\"true\"/></VALUE></ITEM>"
    L"<ITEM><GUI_ELEMENT ID=\"20\" guitype=\"BarVal\"><ITEM><VALUE value_object=\"14\" validity=\"true\">"
    L"<VARIABLE ID=\"4\" name=\"bar\" displayId=\"500003\"/></VALUE></ITEM></GUI_ELEMENT></ITEM>"
    L"<ITEM><GUI_ELEMENT ID=\"21\" guitype=\"Val\"><ITEM><VALUE value_object=\"5\" validity=\"true\">"
    L"<VARIABLE ID=\"5\" name=\"val\" displayId=\"500004\"/></VALUE></ITEM></GUI_ELEMENT></ITEM>"
    L"<ITEM><CHART ID=\"30\" cycle_time=\"700\"><MEMBER><SOURCE ID=\"31\" REFRESH_ACTIONS=\"true\"><MEMBER>"
    L"<VALUE value_object=\"6\" validity=\"true\"><VARIABLE ID=\"6\" name=\"c\" displayId=\"500005\" class=\"DYNAMIC\"/>"
    L"</VALUE></MEMBER></SOURCE></MEMBER></CHART></ITEM>"
    L"<ITEM><CHART ID=\"32\" cycle_time=\"700\"><MEMBER><SOURCE ID=\"33\"><MEMBER><VALUE value_object=\"7\" "
    L"validity=\"true\"><VARIABLE ID=\"7\" name=\"c2\" displayId=\"500006\"/></VALUE></MEMBER></SOURCE></MEMBER>"
    L"</CHART></ITEM>"
    L"<ITEM><GRID ID=\"40\"><VECTOR><VALUE value_object=\"8\" validity=\"true\"><VARIABLE ID=\"8\" name=\"g\" "
    L"displayId=\"500007\" class=\"CONTAINED|DYNAMIC\"/></VALUE></VECTOR></GRID></ITEM>"
    L"<ITEM><MENU ID=\"50\"><VALUE value_object=\"9\"><VARIABLE ID=\"9\"/></VALUE></MENU></ITEM>"
    L"<ITEM><GUI_ELEMENT ID=\"60\" guitype=\"Group\"><TR><TD><ITEM><VALUE value_object=\"10\" validity=\"true\">"
    L"<VARIABLE ID=\"10\" name=\"grouped\" displayId=\"500008\"/></VALUE></ITEM></TD></TR></GUI_ELEMENT></ITEM>"
    L"</TD></TR></MENU>";

// Feeds kTablePage straight to InitParMapFromNode, without showing a page, and reads the rules of
// the table off its entries. Entries 0 to 5 are reserved, so the page's items start at index 6.
// The parameter id comes from value_object and not from the variable's ID: the bar's variable has
// ID 4 and value_object 14, and its entry has the id 1014.
class ParameterTableTest : public ParamsTest {
protected:
    void SetUp() override
    {
        ParamsTest::SetUp();
        DeviceModel device;
        // These are the ids the page's entries are expected to have. 1009 is left out because it
        // belongs to the sub-menu, whose variable gets no entry.
        for (ULONG id : {1001u, 1002u, 1003u, 1014u, 1005u, 1006u, 1007u, 1008u, 1010u})
            device.parameters.push_back(Parameter(id, VT_R4, CComVariant(1.0f)));
        // Kept as a member because Connect takes its device by value; a test can connect again and
        // again from the same model.
        deviceModel = device;
    }

    // The page document of kTablePage with the page's qualifier, in XSL Patterns as the loader makes it.
    CComPtr<IXMLDOMNode> Page(const wchar_t* parentQualifier)
    {
        // The qualifier is the only argument of the format, so any percent sign added to the page
        // text has to be doubled. The finished text must fit into this buffer, as swprintf does
        // not grow it.
        wchar_t text[8192];
        std::swprintf(text, std::size(text), kTablePage, parentQualifier);
        CComPtr<IXMLDOMDocument2> document;
        EXPECT_EQ(S_OK, CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_INPROC_SERVER, &document));
        VARIANT_BOOL loaded = VARIANT_FALSE;
        EXPECT_EQ(S_OK, document->loadXML(CComBSTR(text), &loaded));
        CComPtr<IXMLDOMNode> root;
        document->selectSingleNode(CComBSTR(L"/MENU"), &root);
        return root;
    }

    struct Expected {
        ULONG id;
        INT display;
        bool editable;
        bool invalid;
    };

    DeviceModel deviceModel;
};

TEST_F(ParameterTableTest, PageEntriesFollowTheReservedOnesInListOrder)
{
    Connect(deviceModel, VQFDT_DLG_ONLINE);
    ASSERT_EQ(S_OK, control->InitParMapFromNode(Page(L"TOP")));
    // Six reserved entries, eight of the page's own items, one of the group; the sub-menu's gets none.
    ASSERT_EQ(15u, control->GetParamCount());
    EXPECT_EQ(996u, control->Entry(3).ulParamId);
    // One entry past the count closes the table, and its null name is the mark of the end.
    EXPECT_EQ(nullptr, control->Entry(15).pszName);
    // The display id is the variable's own displayId for plain items, for the Val element and
    // inside the group. The BarVal, the charts and the grid put their own ID there instead, so
    // 1014 is shown through 20 and 1006 through 30. 1002 is invalid because its VALUE has no
    // validity attribute.
    const Expected expected[] = {
        {1001, 500000, true, false}, {1002, 500001, true, true},  {1003, 500002, false, false},
        {1014, 20, true, false},     {1005, 500004, true, false}, {1006, 30, true, false},
        {1007, 32, true, false},     {1008, 40, true, false},     {1010, 500008, true, false},
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        const SParamEntry& entry = control->Entry(static_cast<ULONG>(6 + i));
        EXPECT_EQ(expected[i].id, entry.ulParamId) << i;
        EXPECT_EQ(expected[i].display, entry.nControlId) << i;
        EXPECT_EQ(expected[i].editable, (entry.ulStatus & VQFDT_PS_EDITABLE) != 0) << i;
        EXPECT_EQ(expected[i].invalid, (entry.ulStatus & VQFDT_PS_INVALID) != 0) << i;
        ASSERT_NE(nullptr, entry.pszName) << i;
        EXPECT_NE(0, entry.nNameResourceId) << i;
        // The charts ask for 700 ms and still the entry holds 0: building the table only parks the
        // cycles, apart from the entries.
        EXPECT_EQ(0u, entry.ulCycleTime) << i;
    }
    // A variable without a name carries an empty one, which does not end the table.
    EXPECT_EQ(std::wstring(), control->Entry(7).pszName);
    EXPECT_EQ(std::wstring(L"level"), control->Entry(6).pszName);
    // Action lists: the bit in the word, out of the mask.
    EXPECT_TRUE(control->Entry(6).ulStatus & VQFDT_PS_PRE_EDIT);
    EXPECT_FALSE(control->Entry(6).ulStatusMask & VQFDT_PS_PRE_EDIT);
    EXPECT_TRUE(control->Entry(8).ulStatus & VQFDT_PS_REFRESH);
    EXPECT_TRUE(control->Entry(8).ulStatus & VQFDT_PS_POST_EDIT);
    EXPECT_FALSE(control->Entry(8).ulStatusMask & (VQFDT_PS_REFRESH | VQFDT_PS_POST_EDIT | VQFDT_PS_EDITABLE));
    // Lookups by id go through the index and answer what a scan answers.
    EXPECT_EQ(9, control->FindParamIndex(1014));
    EXPECT_EQ(control->GetParamIndex(1010), control->FindParamIndex(1010));
    EXPECT_EQ(-1, control->FindParamIndex(1009));
}

TEST_F(ParameterTableTest, ClassFlagsAndParkedCyclesByDialogType)
{
    // The parked map goes from table index to milliseconds. Both charts ask for 700, but chart 30,
    // whose source has refresh actions, parks 0 at index 11, while chart 32 parks 700 at index 12.
    // Online, the DYNAMIC variables at 6, 11 and 13 get 5000.
    const struct {
        LONG dialogType;
        std::map<ULONG, ULONG> parked;
        bool dynamicClass;
        ULONG statusMask;
    } cases[] = {
        // Online: DYNAMIC variables park 5000 ms first; the chart's 0 for the same entry does not replace it.
        {VQFDT_DLG_ONLINE, {{6, 5000}, {11, 5000}, {12, 700}, {13, 5000}}, true, 0xFFFFFFFF},
        // Offline: no DYNAMIC class or cycle, the charts park all the same; NOT_READ is out of the mask.
        {VQFDT_DLG_OFFLINE, {{11, 0}, {12, 700}}, false, 0xFFFFFBFF},
    };
    for (const auto& c : cases) {
        // Each case gets a new control, so no cycle parked under the other dialog type can leak
        // into the comparison.
        Connect(deviceModel, c.dialogType);
        ASSERT_EQ(S_OK, control->InitParMapFromNode(Page(L"TOP")));
        EXPECT_EQ(c.parked, control->ParkedCycles()) << c.dialogType;
        EXPECT_EQ(c.dynamicClass, (control->Entry(6).ulClass & VQFDT_PC_DYNAMIC) == VQFDT_PC_DYNAMIC);
        // 0x201 is the handling the fixture gives a parameter by default; the entry takes it over
        // from the device. DYNAMIC is masked out so that the check looks at the handling alone.
        EXPECT_EQ(0x201u, control->Entry(10).ulClass & ~VQFDT_PC_DYNAMIC) << "the DTM's handling";
        EXPECT_EQ(c.statusMask, control->Entry(10).ulStatusMask) << c.dialogType;
        if (c.dialogType == VQFDT_DLG_OFFLINE) {
            EXPECT_EQ(0u, control->Entry(10).ulStatus & VQFDT_PS_NOT_READ);
        }
    }
}

TEST_F(ParameterTableTest, AnEditWaitingInTheCacheKeepsAPeriodicVariableOutOfTheCycle)
{
    Connect(deviceModel, VQFDT_DLG_ONLINE);
    for (ULONG flags : {VQFDT_PS_CHANGED, VQFDT_PS_DIFFERS}) {
        // The edit has to be cached before the table is built, since the build decides what gets
        // parked. Either flag alone is enough, and the second pass replaces the first entry under
        // the same id. The class stays DYNAMIC; only the parked cycle is missing.
        control->ChangeCache().SetParamToCache(VQFDT_DLG_ONLINE, 1001, CComVariant(2.0f), flags, LUMIVEX_CACHE_STAMP_CHECK);
        ASSERT_EQ(S_OK, control->InitParMapFromNode(Page(L"TOP")));
        EXPECT_EQ(0u, control->ParkedCycles().count(6)) << flags;
        EXPECT_EQ(VQFDT_PC_DYNAMIC, control->Entry(6).ulClass & VQFDT_PC_DYNAMIC);
    }
}

TEST_F(ParameterTableTest, ReviewOnThePageLocksEveryEntryReadOnlyOnlyItsOwn)
{
    const struct {
        const wchar_t* parentQualifier;
        bool firstEditable;
    } cases[] = {{L"REVIEW", false}, {L"X|READ_ONLY", true}, {L"", true}};
    for (const auto& c : cases) {
        Connect(deviceModel, VQFDT_DLG_ONLINE);
        ASSERT_EQ(S_OK, control->InitParMapFromNode(Page(c.parentQualifier)));
        EXPECT_EQ(c.firstEditable, (control->Entry(6).ulStatus & VQFDT_PS_EDITABLE) != 0) << c.parentQualifier;
        // The review lock takes the bit out of the mask as well as out of the status. READ_ONLY on
        // the page does neither to this entry, while entry 8 is locked in every case by the
        // qualifier of its own item.
        EXPECT_EQ(c.firstEditable, (control->Entry(6).ulStatusMask & VQFDT_PS_EDITABLE) != 0) << c.parentQualifier;
        EXPECT_FALSE(control->Entry(8).ulStatus & VQFDT_PS_EDITABLE) << c.parentQualifier;
    }
}

TEST_F(ParameterTableTest, PageWithoutVariablesAndNoPage)
{
    Connect(deviceModel, VQFDT_DLG_ONLINE);
    // Fills the table with the nine entries of the full page first, so the 6 expected after the
    // second build shows that the old entries and their parked cycles were dropped.
    ASSERT_EQ(S_OK, control->InitParMapFromNode(Page(L"TOP")));
    CComPtr<IXMLDOMDocument2> empty;
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_INPROC_SERVER, &empty));
    VARIANT_BOOL loaded = VARIANT_FALSE;
    ASSERT_EQ(S_OK, empty->loadXML(CComBSTR(L"<MENU ID=\"1\"><TR><TD><ITEM/></TD></TR></MENU>"), &loaded));
    CComPtr<IXMLDOMNode> root;
    empty->selectSingleNode(CComBSTR(L"/MENU"), &root);
    ASSERT_EQ(S_OK, control->InitParMapFromNode(root));
    EXPECT_EQ(6u, control->GetParamCount());
    EXPECT_TRUE(control->ParkedCycles().empty());
    EXPECT_EQ(E_INVALIDARG, control->InitParMapFromNode(nullptr));
    // The refused call leaves the table as the previous build made it.
    EXPECT_EQ(6u, control->GetParamCount());
}

TEST_F(ParameterTableTest, QualifiersOfTheAncestorsOutermostFirst)
{
    CComPtr<IXMLDOMDocument2> document;
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_INPROC_SERVER, &document));
    VARIANT_BOOL loaded = VARIANT_FALSE;
    ASSERT_EQ(S_OK, document->loadXML(CComBSTR(L"<A qualifier=\"TOP\"><B><C qualifier=\"\"><D qualifier=\"IN\">"
                                               L"<VARIABLE/></D></C></B></A>"),
                                      &loaded));
    CComPtr<IXMLDOMNode> variable;
    document->selectSingleNode(CComBSTR(L"//VARIABLE"), &variable);
    Connect(deviceModel, VQFDT_DLG_ONLINE);
    // The four ancestors are joined by three bars. B has no qualifier and C an empty one, and both
    // still take a place, so TOP, nothing, nothing and IN become TOP|||IN.
    EXPECT_EQ(std::wstring(L"TOP|||IN"), control->RetrieveParentQualifiers(variable).Str());
}

}  // namespace
