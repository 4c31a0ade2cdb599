/*
 * Checks what the control adds when it takes one menu out of the held document and prepares it as
 * a page: display ids, ranges, value objects, default choices, picture paths and the table layout.
 * Tests that need a device connect RangeDevice first, then hold a document such as kPage and call
 * Prepare with an XPath query for the page root. They read the returned tree with Text and Count,
 * and the collected ranges from the control's ValueRanges. Others leave the device out or make
 * single calls to it fail, and the last two call GetValueObject and AddDefaultEnumerator directly
 * on nodes of the held document.
 */
#include "PageTestControl.h"

namespace {

// A bound or default that is not passed stays an empty variant, which is how RangeDevice describes
// a parameter without a range or without a default. The name follows from the id, so 1021 becomes
// p1021.
SimParameter Parameter(ULONG id, CComVariant minimum = CComVariant(), CComVariant maximum = CComVariant(),
                       CComVariant defaultValue = CComVariant(), ULONG valueObject = 0)
{
    SimParameter parameter;
    parameter.id = id;
    parameter.name = L"p" + std::to_wstring(id);
    parameter.type = VT_R4;
    parameter.dataSetValue = CComVariant(1.0f);
    parameter.minimum = minimum;
    parameter.maximum = maximum;
    parameter.defaultValue = defaultValue;
    parameter.valueObject = valueObject;
    return parameter;
}

// Ids as the cases below use them: 21 a range without default, 22 an empty range, 23 a default only,
// 24 shares the value object 21, 25 a bare variable in an ITEM.
DeviceModel RangeDevice()
{
    // Device ids are the document's ids plus 1000, so VARIABLE 21 belongs to parameter 1021. The
    // value object of 1024 is given in the document's numbering, as 21, and leads to the range of
    // 1021.
    DeviceModel device;
    device.parameters.push_back(Parameter(1021, CComVariant(0.0f), CComVariant(100.0f)));
    device.parameters.push_back(Parameter(1022, CComVariant(5.0f), CComVariant(5.0f)));
    device.parameters.push_back(Parameter(1023, CComVariant(), CComVariant(), CComVariant(7.0f)));
    device.parameters.push_back(Parameter(1024, CComVariant(), CComVariant(), CComVariant(), 21));
    device.parameters.push_back(Parameter(1025));
    // The keys are the name attributes of the IMAGE elements, not their IDs.
    device.images[L"device"] = L"pictures/device.png";
    device.images[L"second"] = L"pictures/second.png";
    return device;
}

// The ten variables below the page take the display ids 500000 to 500009 in document order, so
// inserting one shifts the expected ids of those after it. The menus above the page carry the
// access values, and the ITEMs around them the qualifiers, that the prepared page root takes over.
// The number of ITEMs is checked as well, so a new entry also changes the expected cell counts.
const wchar_t kPage[] =
    L"<MENU ID=\"0\" name=\"Root\" label=\"Root\">"
    L"<ITEM qualifier=\"REVIEW\"><MENU ID=\"100000\" name=\"Online\" label=\"Online\" access=\"online\">"
    L"<ITEM qualifier=\"\"><MENU ID=\"50\" name=\"outer\" label=\"Outer\" access=\"offline\">"
    L"<ITEM qualifier=\"READ_ONLY\"><MENU ID=\"100\" name=\"page\" label=\"Page\" guitype=\"page\">"
    L"<ITEM><VALUE value_object=\"21\" validity=\"true\"><VARIABLE ID=\"21\" name=\"ranged\" type=\"FLOAT\"/></VALUE></ITEM>"
    L"<ITEM><VALUE value_object=\"22\" validity=\"true\"><VARIABLE ID=\"22\" name=\"flat\" type=\"FLOAT\"/></VALUE></ITEM>"
    L"<ITEM><VALUE value_object=\"23\" validity=\"true\"><VARIABLE ID=\"23\" name=\"defaulted\" type=\"FLOAT\"/></VALUE></ITEM>"
    L"<ITEM><VALUE value_object=\"99\" validity=\"true\"><VARIABLE ID=\"24\" name=\"shared\" type=\"FLOAT\"/></VALUE></ITEM>"
    L"<ITEM><VARIABLE ID=\"25\" name=\"bare\" type=\"FLOAT\"/></ITEM>"
    L"<ITEM><VALUE validity=\"true\"><VARIABLE ID=\"26\" name=\"untyped\"/></VALUE></ITEM>"
    L"<ITEM><VALUE value_object=\"27\" validity=\"true\"><VARIABLE ID=\"27\" name=\"choice\" type=\"ENUMERATED\" value=\"3\"/></VALUE></ITEM>"
    L"<ITEM><VALUE value_object=\"28\" validity=\"true\"><VARIABLE ID=\"28\" name=\"index\" type=\"INDEX\"/></VALUE></ITEM>"
    L"<ITEM><VALUE value_object=\"29\" validity=\"true\"><VARIABLE ID=\"29\" name=\"listed\" type=\"ENUMERATED\" value=\"1\">"
    L"<ENUMERATOR value=\"1\" description=\"One\"/></VARIABLE></VALUE></ITEM>"
    L"<ITEM><MENU ID=\"110\" name=\"sub\" label=\"Sub\" guitype=\"Window\" validity=\"true\">"
    L"<ITEM><VALUE value_object=\"21\" validity=\"true\"><VARIABLE ID=\"21\" name=\"again\" type=\"FLOAT\"/></VALUE></ITEM>"
    L"<ITEM><MENU ID=\"111\" name=\"nested\" label=\"Nested\"/></ITEM>"
    L"</MENU></ITEM>"
    L"<ITEM><IMAGE ID=\"70\" name=\"device\" path=\"\" validity=\"true\"/></ITEM>"
    L"<ITEM><IMAGE ID=\"71\" name=\"second\" path=\"\" validity=\"true\"/></ITEM>"
    L"<ITEM><IMAGE ID=\"72\" name=\"kept\" path=\"own.png\" validity=\"true\"/></ITEM>"
    L"</MENU></ITEM></MENU></ITEM></MENU></ITEM></MENU>";

}  // namespace

TEST_F(ControlTest, PreparedPageCarriesTheDtmsAnswers)
{
    ConnectDevice(RangeDevice());
    ASSERT_EQ(Hold(kPage), S_OK);
    CComPtr<IXMLDOMNode> page = Prepare(L"//MENU[@ID = 100]");
    ASSERT_TRUE(page);

    EXPECT_EQ(Text(page, L"@access"), L"online");  // the outermost menu with an access wins
    // The qualifiers of the enclosing ITEMs are joined from the outside in. The middle ITEM has an
    // empty one, which adds neither text nor a separator.
    EXPECT_EQ(Text(page, L"@parentQualifier"), L"REVIEW|READ_ONLY");

    struct Case {
        const wchar_t* name;
        const wchar_t* displayId;
        const wchar_t* parentValueObject;
        const wchar_t* minimum;
        const wchar_t* maximum;
        const wchar_t* defaultValue;
    } cases[] = {
        {L"ranged", L"500000", L"21", L"0", L"100", L"<none>"},
        {L"flat", L"500001", L"22", L"<none>", L"<none>", L"<none>"},
        {L"defaulted", L"500002", L"23", L"<none>", L"<none>", L"7"},
        {L"shared", L"500003", L"21", L"0", L"100", L"<none>"},  // the DTM names the value object
        {L"bare", L"500004", L"25", L"<none>", L"<none>", L"<none>"},  // the ITEM gets one
        {L"untyped", L"500005", L"<none>", L"<none>", L"<none>", L"<none>"},
        {L"again", L"500009", L"21", L"0", L"100", L"<none>"},  // inside the sub-menu, now a group
    };
    for (const Case& c : cases) {
        // The name is narrowed character by character for the trace, which works as long as the
        // names are plain ASCII.
        SCOPED_TRACE(std::string(c.name, c.name + wcslen(c.name)));
        const std::wstring query = std::wstring(L"//VARIABLE[@name='") + c.name + L"']";
        CComPtr<IXMLDOMNode> variable;
        page->selectSingleNode(CComBSTR(query.c_str()), &variable);
        ASSERT_TRUE(variable);
        EXPECT_EQ(Text(variable, L"@displayId"), c.displayId);
        // The value object sits on the parent element, which is the ITEM itself for bare and a
        // VALUE for the other rows.
        EXPECT_EQ(Text(variable, L"../@value_object"), c.parentValueObject);
        EXPECT_EQ(Text(variable, L"@minimum"), c.minimum);
        EXPECT_EQ(Text(variable, L"@maximum"), c.maximum);
        EXPECT_EQ(Text(variable, L"@default"), c.defaultValue);
    }

    // The DTM is asked for a value object only where the document's differs from the variable.
    EXPECT_EQ(CountDtmCalls("IvqFdtEddServices::GetValueObject"), 1u);
    // Range table: ranged, defaulted, shared (21 again), again (21 again); the flat range has no entry.
    std::vector<ULONG> keys;
    // The table is a sequence in document order in which ids may repeat: three variables use the
    // range of 1021 and each has its own entry. A map keyed by id would lose two of them.
    // Parameter 1023 is listed for its default alone, while 1025 has neither bounds nor default
    // and is left out.
    for (const auto& [id, range] : control->ValueRanges())
        keys.push_back(id);
    EXPECT_EQ(keys, (std::vector<ULONG>{1021, 1023, 1021, 1021}));
    // The first entry belongs to ranged, which has bounds but no default. The empty variant keeps
    // that apart from a default of 0.
    EXPECT_EQ(control->ValueRanges()[0].second.defaultValue.vt, VT_EMPTY);

    // Default choices for enumerations without ENUMERATOR children.
    EXPECT_EQ(Count(page, L"//VARIABLE[@name='choice']/ENUMERATOR[@value='3' and @description='3']"), 1);
    // The index variable has no value from which a choice could be made, and listed already has a
    // choice of its own, so neither gets a new one.
    EXPECT_EQ(Count(page, L"//VARIABLE[@name='index']/ENUMERATOR"), 0);
    EXPECT_EQ(Count(page, L"//VARIABLE[@name='listed']/ENUMERATOR"), 1);

    // Pictures whose file the DTM names.
    EXPECT_EQ(Text(page, L"//IMAGE[@ID='70']/@path"), L"pictures/device.png");
    EXPECT_EQ(Text(page, L"//IMAGE[@ID='71']/@path"), L"pictures/second.png");
    EXPECT_EQ(Text(page, L"//IMAGE[@ID='72']/@path"), L"own.png");

    // A lower-case "page" turns its sub-menus into groups; deeper menus become groups too.
    CComPtr<IXMLDOMNode> group;
    // The sub-menu came in with guitype Window and the nested one with none; both end up as Group,
    // and the ID and label are kept.
    page->selectSingleNode(CComBSTR(L"//GUI_ELEMENT[@ID='110']"), &group);
    ASSERT_TRUE(group);
    EXPECT_EQ(Text(group, L"@guitype"), L"Group");
    EXPECT_EQ(Text(group, L"@label"), L"Sub");
    EXPECT_EQ(Count(page, L"//MENU"), 1);  // only the root
    EXPECT_EQ(Text(page, L"//GUI_ELEMENT[@ID='111']/@guitype"), L"Group");
    // Every container is laid out.
    EXPECT_EQ(Count(page, L"./ITEM"), 0);
    // Nine variables, the sub-menu and three pictures make 13. The path stops at the page's own
    // cells, so the two entries inside the group are not included and are counted separately on
    // the next line.
    EXPECT_EQ(Count(page, L"./TR/TD/ITEM"), 13);
    EXPECT_EQ(Count(group, L"./TR/TD/ITEM"), 2);

    // The held document is not changed.
    EXPECT_EQ(Count(HeldNode(L"/"), L"//@displayId"), 0);
    EXPECT_EQ(Count(HeldNode(L"/"), L"//MENU[@ID = 110]"), 1);
}

TEST_F(ControlTest, PreparingAgainDoesNotGrowTheRangeTable)
{
    ConnectDevice(RangeDevice());
    ASSERT_EQ(Hold(kPage), S_OK);
    Prepare(L"//MENU[@ID = 100]");
    // The first run leaves four entries, as the key list in the test above shows; a second run
    // that appended to them would end with eight.
    const size_t first = control->ValueRanges().size();
    Prepare(L"//MENU[@ID = 100]");
    EXPECT_EQ(control->ValueRanges().size(), first);
}

TEST_F(ControlTest, PageWithoutDtmGetsDisplayIdsOnly)
{
    // Value object 99 differs from variable 21, which would lead to a question to the DTM if one
    // were connected; here 99 stays as written. The picture has to have a path, because an empty
    // one cannot be filled without the DTM.
    const wchar_t page[] =
        L"<MENU ID=\"0\" name=\"R\" label=\"R\"><ITEM><MENU ID=\"100\" name=\"p\" label=\"P\">"
        L"<ITEM><VALUE value_object=\"99\" validity=\"true\"><VARIABLE ID=\"21\" type=\"ENUMERATED\" value=\"2\"/></VALUE></ITEM>"
        L"<ITEM><IMAGE ID=\"70\" name=\"device\" path=\"own.png\" validity=\"true\"/></ITEM>"
        L"</MENU></ITEM></MENU>";
    ASSERT_EQ(Hold(page), S_OK);
    CComPtr<IXMLDOMNode> prepared = Prepare(L"//MENU[@ID = 100]");
    ASSERT_TRUE(prepared);
    EXPECT_EQ(Text(prepared, L"//VARIABLE/@displayId"), L"500000");
    EXPECT_EQ(Text(prepared, L"//VALUE/@value_object"), L"99");
    // No menu in this document has an access attribute, so online is the value used when none is
    // found.
    EXPECT_EQ(Text(prepared, L"@access"), L"online");
    EXPECT_EQ(Text(prepared, L"@parentQualifier"), L"<none>");
    // The default choice is made from the variable's own value 2 and therefore needs no DTM.
    EXPECT_EQ(Count(prepared, L"//ENUMERATOR"), 1);
    EXPECT_TRUE(control->ValueRanges().empty());
}

TEST_F(ControlTest, PictureThatNeedsTheDtmFailsWithoutIt)
{
    // The empty path is what makes the DTM necessary, and one such picture ends the whole
    // preparation, not just its own entry.
    const wchar_t page[] =
        L"<MENU ID=\"0\"><ITEM><MENU ID=\"100\"><ITEM><IMAGE ID=\"70\" name=\"device\" path=\"\"/></ITEM></MENU></ITEM></MENU>";
    ASSERT_EQ(Hold(page), S_OK);
    CComPtr<IXMLDOMNode> prepared = Prepare(L"//MENU[@ID = 100]", E_UNEXPECTED);
    EXPECT_FALSE(prepared);
}

TEST_F(ControlTest, DtmRefusalsEndThePreparation)
{
    ConnectDevice(RangeDevice());
    ASSERT_EQ(Hold(kPage), S_OK);
    // The variable shared is what triggers this call, as its VALUE names 99 while its ID is 24.
    // Without such a variable in kPage the injected failure would not be reached.
    simulator->Fail("IvqFdtEddServices::GetValueObject", E_ACCESSDENIED);
    EXPECT_FALSE(Prepare(L"//MENU[@ID = 100]", E_ACCESSDENIED));
    // Both injected failures use the same code, so with the first still in place the second check
    // could pass without GetImagePath being called.
    simulator->ClearInjections();
    simulator->Fail("IvqFdtEddServices::GetImagePath", E_ACCESSDENIED);
    EXPECT_FALSE(Prepare(L"//MENU[@ID = 100]", E_ACCESSDENIED));
    simulator->ClearInjections();
    // A failed range query leaves the variable without range attributes and table entries.
    simulator->Fail("IvqFdtEddServices::GetValueRange", E_FAIL);
    CComPtr<IXMLDOMNode> page = Prepare(L"//MENU[@ID = 100]");
    EXPECT_EQ(Count(page, L"//@minimum | //@maximum | //@default"), 0);
    EXPECT_TRUE(control->ValueRanges().empty());
}

TEST_F(ControlTest, RootsOfPageDocuments)
{
    // Four candidates for a page root: an edit display, a group with content, a group without
    // content and a GUI element of another guitype.
    const wchar_t document[] =
        L"<MENU ID=\"0\"><ITEM><EDIT_DISPLAY ID=\"30\" label=\"Edit\"><ITEM><VALUE validity=\"true\"><VARIABLE ID=\"1\"/></VALUE></ITEM></EDIT_DISPLAY></ITEM>"
        L"<ITEM><GUI_ELEMENT guitype=\"Group\" ID=\"31\" label=\"G\"><ITEM><VALUE validity=\"true\"><VARIABLE ID=\"2\"/></VALUE></ITEM></GUI_ELEMENT></ITEM>"
        L"<ITEM><GUI_ELEMENT guitype=\"Group\" ID=\"32\" label=\"Empty\"/></ITEM>"
        L"<ITEM><GUI_ELEMENT guitype=\"Val\" ID=\"33\" label=\"V\"><ITEM/></GUI_ELEMENT></ITEM></MENU>";
    ASSERT_EQ(Hold(document), S_OK);
    CComPtr<IXMLDOMNode> edit = Prepare(L"//EDIT_DISPLAY");
    CComBSTR name;
    ASSERT_TRUE(edit);
    edit->get_nodeName(&name);
    EXPECT_EQ(std::wstring(name.View()), L"EDIT_DISPLAY");

    CComPtr<IXMLDOMNode> group = Prepare(L"//GUI_ELEMENT[@ID = 31]");
    ASSERT_TRUE(group);
    // Frees the first name before the variable is used again; get_nodeName overwrites the stored
    // pointer without releasing it.
    name.Empty();
    group->get_nodeName(&name);
    EXPECT_EQ(std::wstring(name.View()), L"MENU");
    // The group's element becomes a MENU, but its guitype and ID are carried over, so the page can
    // still be recognised as a group.
    EXPECT_EQ(Text(group, L"@guitype"), L"Group");
    EXPECT_EQ(Text(group, L"@ID"), L"31");
    // Numbering begins at 500000 for each prepared page: the edit display prepared before had a
    // variable too, yet this one does not continue from it.
    EXPECT_EQ(Text(group, L"./TR/TD/ITEM/VALUE/VARIABLE/@displayId"), L"500000");

    // A group written as one empty tag cannot be re-wrapped; another guitype is no page root.
    EXPECT_FALSE(Prepare(L"//GUI_ELEMENT[@ID = 32]", E_FAIL));
    EXPECT_FALSE(Prepare(L"//GUI_ELEMENT[@ID = 33]", E_POINTER));
}

TEST_F(ControlTest, ValueObjectIsSearchedWithinTheEnclosingItemOnly)
{
    // Variable 1 finds 8 on the STRUCT, passing the unknown element X on the way up. Variable 3
    // has no value object inside its ITEM; the 5 on the VALUE outside must not be taken, so the
    // search fails. The text bad and an empty value fail as well for variables 2 and 4, and
    // variable 5 shows that the lower-case element name value is accepted.
    const wchar_t document[] =
        L"<MENU ID=\"0\"><VALUE value_object=\"5\"><ITEM><MENU ID=\"1\"><ITEM><STRUCT value_object=\"8\"><X><VARIABLE ID=\"1\"/></X></STRUCT></ITEM>"
        L"<ITEM><BIT_VALUE value_object=\"bad\"><VARIABLE ID=\"2\"/></BIT_VALUE></ITEM>"
        L"<ITEM><GUI_ELEMENT><VARIABLE ID=\"3\"/></GUI_ELEMENT></ITEM>"
        L"<ITEM><ARRAY value_object=\"\"><WAVEFORM><VARIABLE ID=\"4\"/></WAVEFORM></ARRAY></ITEM>"
        L"<ITEM><value value_object=\"9\"><VARIABLE ID=\"5\"/></value></ITEM>"
        L"</MENU></ITEM></VALUE></MENU>";
    ASSERT_EQ(Hold(document), S_OK);
    struct Case {
        const wchar_t* id;
        HRESULT hr;
        ULONG valueObject;
    } cases[] = {{L"1", S_OK, 8}, {L"2", E_FAIL, 0}, {L"3", E_FAIL, 0}, {L"4", E_FAIL, 0}, {L"5", S_OK, 9}};
    for (const Case& c : cases) {
        const std::wstring query = std::wstring(L"//VARIABLE[@ID = ") + c.id + L"]";
        // Reset for each case, so that a number found for one variable cannot pass for the result
        // of the next; the failing cases expect it to be 0 still.
        ULONG valueObject = 0;
        // The ids have a single digit, so the first character is enough to name the case in a
        // failure message.
        EXPECT_EQ(control->GetValueObject(HeldNode(query.c_str()), &valueObject), c.hr) << static_cast<char>(c.id[0]);
        EXPECT_EQ(valueObject, c.valueObject);
    }
    ULONG unused = 0;
    EXPECT_EQ(control->GetValueObject(nullptr, &unused), E_INVALIDARG);
}

TEST_F(ControlTest, DefaultEnumeratorNeedsAValueAndAHeldDocument)
{
    // The two variables differ in their value: the first has none, so there is nothing to build a
    // choice from, while the second has x, which also serves as the description.
    ASSERT_EQ(Hold(L"<MENU ID=\"0\"><ITEM><VARIABLE ID=\"1\" type=\"INDEX\"/></ITEM><ITEM><VARIABLE ID=\"2\" type=\"INDEX\" value=\"x\"/></ITEM></MENU>"),
              S_OK);
    EXPECT_EQ(control->AddDefaultEnumerator(HeldNode(L"//VARIABLE[@ID = 1]")), E_FAIL);
    CComPtr<IXMLDOMNode> second = HeldNode(L"//VARIABLE[@ID = 2]");
    EXPECT_EQ(control->AddDefaultEnumerator(second), S_OK);
    // The second call finds the ENUMERATOR left by the first and succeeds without adding another,
    // so the count below stays at 1.
    EXPECT_EQ(control->AddDefaultEnumerator(second), S_OK);
    EXPECT_EQ(Count(second, L"ENUMERATOR"), 1);
    EXPECT_EQ(Text(second, L"ENUMERATOR/@description"), L"x");
}
