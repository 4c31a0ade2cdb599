// Values shown in and read back from the page's elements.
#include "SampleMenus.h"

#include "peers/controls/ParamGroupDisplayControl.h"
#include "platform/com/Locale.h"

namespace {

// Moves values both ways between the parameter table and the elements of a page: a test displays a
// value by parameter id, looks at the element's attributes, and reads the element back as a typed
// variant. Display and ReadBack turn the id into a table index first, so a test that uses them has
// to connect a device and show a page before. What a read returns can come from the element, the
// change cache or the stored data set, and the tests fix which of them wins.
class PageValuesTest : public ParamsTest {
protected:
    // Adds parameters 2001 to 2005, one for each value type the text conversion tests need. They
    // have to be in place before Connect, which takes over the device and loads it into the
    // simulator.
    void ShowOffline()
    {
        DeviceModel device = ValueDevice();
        device.parameters.push_back(Parameter(2001, VT_R4, CComVariant(0.0f)));
        device.parameters.push_back(Parameter(2002, VT_R8, CComVariant(0.0)));
        device.parameters.push_back(Parameter(2003, VT_ARRAY | VT_UI1, CComVariant()));
        device.parameters.push_back(Parameter(2004, VT_I4, CComVariant(0)));
        device.parameters.push_back(Parameter(2005, VT_BSTR, CComVariant(L"")));
        Connect(std::move(device), VQFDT_DLG_OFFLINE);
        ASSERT_EQ(S_OK, Show(kOfflinePage));
    }
    void TearDown() override
    {
        // The locale lives outside the fixture, so a test that switched it to 0x407 would affect
        // the tests after it. Doing this here also covers a test that an ASSERT ended early.
        SetSystemDefaultLCID(0x409);
        SetUserDefaultLCID(0x409);
        ParamsTest::TearDown();
    }

    HRESULT Display(ULONG id, CComVariant value)
    {
        // An id that is not in the table gives -1, which the cast turns into a huge index. The
        // control answers S_OK for indexes past the end, so S_OK alone does not prove that
        // anything was shown.
        return control->DisplayParameterByIndex(static_cast<ULONG>(IndexOf(id)), value);
    }
    CComVariant ReadBack(ULONG id, HRESULT expected = S_OK)
    {
        CComVariant value;
        EXPECT_EQ(expected, control->ReadParameterDisplayByIndex(static_cast<ULONG>(IndexOf(id)), &value)) << id;
        return value;
    }
    static std::wstring Text(const VARIANT& value)
    {
        // The conversion goes into a second variant, so the caller's keeps its type for later
        // checks.
        CComVariant text;
        if (FAILED(VariantChangeType(&text, &value, 0, VT_BSTR)))
            return L"<no text>";
        return std::wstring(text.bstrVal, SysStringLen(text.bstrVal));
    }
};

TEST_F(PageValuesTest, ReadBackTextBecomesTheParameterType)
{
    ShowOffline();
    // Comma and point both count as decimal separator, and a bare exponent has the mantissa 1, so
    // E3 is 1000. Integers allow leading blanks but no trailing text. Empty text succeeds, as 0
    // for the integer and as VT_EMPTY for the byte array.
    const struct {
        ULONG id;
        const wchar_t* text;
        HRESULT result;
        VARTYPE type;
        const wchar_t* value;
    } cases[] = {
        {2001, L"2,5", S_OK, VT_R4, L"2.5"},
        {2001, L"E3", S_OK, VT_R4, L"1000"},
        {2001, L"abc", E_FAIL, VT_EMPTY, L""},
        {2002, L"1,5", S_OK, VT_R8, L"1.5"},
        {2002, L"1.25", S_OK, VT_R8, L"1.25"},
        {2003, L"0a 1b:2", S_OK, VT_ARRAY | VT_UI1, L""},
        {2003, L"", S_OK, VT_EMPTY, L""},
        {2004, L"12abc", E_FAIL, VT_EMPTY, L""},
        {2004, L"1.5", E_FAIL, VT_EMPTY, L""},
        {2004, L"  -7", S_OK, VT_I4, L"-7"},
        {2004, L"", S_OK, VT_I4, L"0"},
        {2005, L"12abc", S_OK, VT_BSTR, L"12abc"},
    };
    for (const auto& c : cases) {
        CComVariant value;
        const std::string label = std::to_string(c.id) + " " + WideToUtf8(std::wstring_view(c.text));
        EXPECT_EQ(c.result, control->ConvertTextToParameterType(c.id, CComBSTR(c.text), L"", &value)) << label;
        EXPECT_EQ(c.type, value.vt) << label;
        if (c.type != VT_EMPTY && c.type != (VT_ARRAY | VT_UI1)) {
            EXPECT_EQ(c.value, Text(value)) << label;
        }
    }
    CComVariant bytes;
    ASSERT_EQ(S_OK, control->ConvertTextToParameterType(2003, CComBSTR(L"0a 1b:2"), L"", &bytes));
    ASSERT_EQ(VT_ARRAY | VT_UI1, bytes.vt);
    BYTE* data = nullptr;
    SafeArrayAccessData(bytes.parray, reinterpret_cast<void**>(&data));
    EXPECT_EQ(0x0A, data[0]);
    EXPECT_EQ(0x1B, data[1]);
    // Blank and colon only separate. A last digit without a partner becomes the high half of its
    // byte, so 2 gives 0x20 and not 0x02.
    EXPECT_EQ(0x20, data[2]);
    // The access locks the array, and a locked array cannot be destroyed, so this has to come
    // before bytes goes out of scope.
    SafeArrayUnaccessData(bytes.parray);
}

TEST_F(PageValuesTest, DecimalCommaOfTheSystemLocale)
{
    ShowOffline();
    // Under this locale the point groups thousands, yet 1.5 must not become 15: both separators
    // have to give the same number.
    SetSystemDefaultLCID(0x407);
    SetUserDefaultLCID(0x407);
    const struct {
        ULONG id;
        const wchar_t* text;
        double value;
    } cases[] = {{2002, L"1.5", 1.5}, {2002, L"1,5", 1.5}, {2001, L"3,50", 3.5}, {2001, L"2.5", 2.5}};
    for (const auto& c : cases) {
        CComVariant value;
        ASSERT_EQ(S_OK, control->ConvertTextToParameterType(c.id, CComBSTR(c.text), L"", &value)) << c.text;
        CComVariant number;
        ASSERT_EQ(S_OK, VariantChangeType(&number, &value, 0, VT_R8));
        EXPECT_DOUBLE_EQ(c.value, number.dblVal) << WideToUtf8(std::wstring_view(c.text));
    }
}

TEST_F(PageValuesTest, CheckBoxOfOneBit)
{
    ShowOffline();
    // The box stands for the value 2. The match is on text, not on number: 2 and L"2" check it,
    // while L"02" leaves it clear and reads back as 0.
    const struct {
        CComVariant value;
        bool checked;
    } cases[] = {{CComVariant(2), true}, {CComVariant(L"2"), true}, {CComVariant(0), false}, {CComVariant(L"02"), false}};
    for (const auto& c : cases) {
        ASSERT_EQ(S_OK, Display(1003, c.value));
        EXPECT_EQ(c.checked ? L"true" : L"false", Attribute(Named(L"alarms"), L"checked")) << Text(c.value);
        const CComVariant read = ReadBack(1003);
        EXPECT_EQ(VT_UI1, read.vt);
        EXPECT_EQ(c.checked ? L"2" : L"0", Text(read));
    }
}

// A read looks at the element first: text other than the placeholder is what the user typed and
// wins. With the placeholder in it, the edit in the cache comes next and the stored value last.
TEST_F(PageValuesTest, PasswordShowsThePlaceholderAndNeverReadsItBack)
{
    ShowOffline();
    for (CComVariant value : {CComVariant(L"secret"), CComVariant(L""), CComVariant(42)}) {
        ASSERT_EQ(S_OK, Display(1004, value));
        EXPECT_EQ(kPasswordPlaceholder, Attribute(Named(L"code"), L"value"));
    }
    // Still the placeholder: the stored value, or the edit waiting in the cache.
    EXPECT_EQ(L"secret", Text(ReadBack(1004)));
    control->ChangeCache().SetParamToCache(VQFDT_DLG_OFFLINE, 1004, CComVariant(L"edited"), VQFDT_PS_CHANGED,
                                           LUMIVEX_CACHE_STAMP_CHECK);
    EXPECT_EQ(L"edited", Text(ReadBack(1004)));
    // What the user typed is read as typed.
    Named(L"code")->setAttribute(CComBSTR(L"value"), CComVariant(L"typed"), 1);
    EXPECT_EQ(L"typed", Text(ReadBack(1004)));
}

TEST_F(PageValuesTest, MultiLineTextReadsBackWhatWasShown)
{
    ShowOffline();
    // As the page shows it after the data set's value.
    EXPECT_EQ(L"line one\nline two", Text(ReadBack(1005)));
    for (const wchar_t* text : {L"one\ntwo\n", L"", L"single", L"<b>not markup</b>"}) {
        ASSERT_EQ(S_OK, Display(1005, CComVariant(text)));
        EXPECT_EQ(text, Text(ReadBack(1005)));
    }
}

TEST_F(PageValuesTest, SpecialFloatTexts)
{
    // Case and a leading plus do not matter. Another spelling such as 1.#INF stays as it is, and
    // the number 5, which is not text, keeps its type.
    const struct {
        CComVariant value;
        const wchar_t* shown;
        VARTYPE type;
    } cases[] = {
        {CComVariant(L"INF"), L">>>", VT_BSTR},   {CComVariant(L"+inf"), L">>>", VT_BSTR},
        {CComVariant(L"-Inf"), L"<<<", VT_BSTR},  {CComVariant(L"NaN"), L"NaN", VT_BSTR},
        {CComVariant(L"nan"), L"NaN", VT_BSTR},   {CComVariant(L"1.#INF"), L"1.#INF", VT_BSTR},
        {CComVariant(5), L"5", VT_I4},
    };
    for (const auto& c : cases) {
        CComVariant value(c.value);
        ASSERT_EQ(S_OK, ConvertSpecialFloatText(&value));
        EXPECT_EQ(c.type, value.vt);
        EXPECT_EQ(c.shown, Text(value));
    }
    EXPECT_EQ(E_UNEXPECTED, ConvertSpecialFloatText(nullptr));
}

TEST_F(PageValuesTest, StatusWhileDisplaysAreDisabled)
{
    ShowOffline();
    ULONG status = 0;
    control->SetDisplaysEnabledForTest(true);
    ASSERT_EQ(S_OK, control->GetParamStatus(1001, &status));
    // Bit 0x10 is in both answers; disabling the displays trades 0x01 for 0x80. Only the switch
    // changes between the two calls, so the status is worked out from it at each call.
    EXPECT_EQ(0x11u, status);
    control->SetDisplaysEnabledForTest(false);
    ASSERT_EQ(S_OK, control->GetParamStatus(1001, &status));
    EXPECT_EQ(0x90u, status);
    EXPECT_EQ(E_INVALIDARG, control->GetParamStatus(1001, nullptr));
}

TEST_F(PageValuesTest, EnumeratorValueWithQuotesAndMarkupStaysInert)
{
    ShowOffline();
    CComPtr<IHTMLElement> select = Named(L"mode");
    ASSERT_TRUE(select);
    CComBSTR id;
    select->get_id(&id);
    // The data set holds the odd value: the select shows it and its tooltip names its key.
    const std::wstring key = L"TT_" + std::wstring(id.View()) + L"_x_27y_22_3Cb_3Ez";
    EXPECT_EQ(L"x'y\"<b>z", Attribute(select, L"value"));
    EXPECT_EQ(L"doTooltip(event,'" + key + L"')", Attribute(select, L"onmouseover"));
    EXPECT_TRUE(Element(key.c_str())) << "the stylesheet's tooltip of that enumerator";
    // Back to the plain value: the same element, renewed in place.
    ASSERT_EQ(S_OK, Display(1008, CComVariant(L"plain")));
    CComBSTR stillThere;
    EXPECT_EQ(S_OK, select->get_id(&stillThere));
    EXPECT_EQ(L"doTooltip(event,'TT_" + std::wstring(id.View()) + L"_plain')", Attribute(select, L"onmouseover"));
    // No element came from the value's markup.
    CComPtr<IDispatch> dispatch;
    browser->get_Document(&dispatch);
    CComQIPtr<IHTMLDocument3> document(dispatch);
    CComPtr<IHTMLElementCollection> bold;
    document->getElementsByTagName(CComBSTR(L"b"), &bold);
    // Compared with a later count and not with zero, as the page may have bold elements of its
    // own.
    LONG before = 0;
    bold->get_length(&before);
    ASSERT_EQ(S_OK, Display(1008, CComVariant(L"x'y\"<b>z")));
    CComPtr<IHTMLElementCollection> boldAfter;
    document->getElementsByTagName(CComBSTR(L"b"), &boldAfter);
    LONG after = 0;
    boldAfter->get_length(&after);
    EXPECT_EQ(before, after);
}

TEST_F(PageValuesTest, TooltipFollowsOnlyAChangedSelection)
{
    ShowOffline();
    CComPtr<IHTMLElement> select = Named(L"direction");
    CComBSTR id;
    select->get_id(&id);
    // The call ends in the selected value, so the checks below differ only in the last digit: 1 is
    // shown first, 0 is the changed value, and 9 is a marker that no display here writes.
    const std::wstring prefix = L"doTooltip(event,'TT_" + std::wstring(id.View()) + L"_";
    EXPECT_EQ(prefix + L"1')", Attribute(select, L"onmouseover"));
    // A hand-written call is left alone while the value does not change.
    select->setAttribute(CComBSTR(L"onmouseover"), CComVariant((prefix + L"9')").c_str()), 1);
    ASSERT_EQ(S_OK, Display(1002, CComVariant(1)));
    EXPECT_EQ(prefix + L"9')", Attribute(select, L"onmouseover"));
    ASSERT_EQ(S_OK, Display(1002, CComVariant(0)));
    EXPECT_EQ(prefix + L"0')", Attribute(select, L"onmouseover"));
    // Every select with a ParId at once.
    select->setAttribute(CComBSTR(L"onmouseover"), CComVariant((prefix + L"9')").c_str()), 1);
    // The selection is still 0, so unlike a display this call rewrites the tooltip without a
    // change of value.
    control->VerifyEnumerationTooltip(-1);
    EXPECT_EQ(prefix + L"0')", Attribute(select, L"onmouseover"));
}

TEST_F(PageValuesTest, IndexesOutsideThePageAndTheReservedEntries)
{
    ShowOffline();
    const ULONG count = control->GetParamCount();
    // The count is itself the first index past the end. Showing there is quietly accepted, while
    // reading answers S_FALSE, a success code that FAILED does not catch.
    EXPECT_EQ(S_OK, control->DisplayParameterByIndex(count, CComVariant(1)));
    EXPECT_EQ(S_OK, control->DisplayParameterByIndex(count + 100, CComVariant(1)));
    CComVariant value;
    EXPECT_EQ(S_FALSE, control->ReadParameterDisplayByIndex(count, &value));
    EXPECT_EQ(E_POINTER, control->ReadParameterDisplayByIndex(6, nullptr));
    // A page entry whose element is gone is skipped when shown but fails when read.
    control->Entry(6).nControlId = 599999;
    EXPECT_EQ(S_OK, control->DisplayParameterByIndex(6, CComVariant(1)));
    EXPECT_EQ(E_FAIL, control->ReadParameterDisplayByIndex(6, &value));
    CComPtr<IHTMLElement> element;
    EXPECT_EQ(E_FAIL, control->GetHtmlElement(599999, &element));
    EXPECT_EQ(E_INVALIDARG, control->GetHtmlElement(1, nullptr));
}

TEST_F(PageValuesTest, DisplayControlGetsNumbersAsNumbersAndReadsBackInTheParameterType)
{
    // The page stylesheet embeds the bar; the DTM is not connected, so the data set's values are shown.
    Connect(ValueDevice(), VQFDT_DLG_ONLINE);
    ASSERT_EQ(S_OK, Show(kOnlinePage));
    CComPtr<IHTMLElement> object = Element(L"70");
    ASSERT_TRUE(object);
    CComPtr<ParamGroupDisplayControl> bar = ParamGroupDisplayControl::FromUnknown(object);
    ASSERT_TRUE(bar) << "the page's bar control";
    ASSERT_GE(IndexOf(1009), 0);
    ASSERT_EQ(70, control->Entry(static_cast<ULONG>(IndexOf(1009))).nControlId);
    ASSERT_EQ(S_OK, Display(1009, CComVariant(L"12.5")));
    ASSERT_TRUE(bar->Parameter(1009));
    // Text that reads as a number reaches the bar as VT_R8, other text as VT_BSTR. On the way back
    // the value takes the parameter's own type, so 3,5 comes out as VT_R4.
    EXPECT_EQ(VT_R8, bar->Parameter(1009)->value.vt);
    EXPECT_DOUBLE_EQ(12.5, bar->Parameter(1009)->value.dblVal);
    ASSERT_EQ(S_OK, Display(1009, CComVariant(L"abc")));
    EXPECT_EQ(VT_BSTR, bar->Parameter(1009)->value.vt);
    bar->EnterValue(1009, CComVariant(L"3,5"));
    const CComVariant read = ReadBack(1009);
    EXPECT_EQ(VT_R4, read.vt);
    EXPECT_FLOAT_EQ(3.5f, read.fltVal);
    // Text that is no number is handed back as shown, for validation to judge.
    bar->EnterValue(1009, CComVariant(L"many"));
    EXPECT_EQ(L"many", Text(ReadBack(1009)));
    ASSERT_EQ(S_OK, control->ApplyParamGroupControl(1009));
    EXPECT_TRUE(bar->Property(VQFDT_PGD_APPLY));
    EXPECT_EQ(E_INVALIDARG, control->ApplyParamGroupControl(4242));
}

TEST_F(PageValuesTest, EditWaitingInTheCacheWinsOverTheDocumentUnderItsValueObject)
{
    // The bar's variable 19 shows value object 9: the edit is cached under 1009, as the table keys it.
    Connect(ValueDevice(), VQFDT_DLG_ONLINE);
    // Has to come after Connect, which makes a new control, and before Show, which picks the
    // values for the page. The dialog type must match the connection's, since offline and online
    // edits are kept apart.
    control->ChangeCache().SetParamToCache(VQFDT_DLG_ONLINE, 1009, CComVariant(7.5f), VQFDT_PS_CHANGED,
                                           LUMIVEX_CACHE_STAMP_CHECK);
    ASSERT_EQ(S_OK, Show(kOnlinePage));
    CComPtr<ParamGroupDisplayControl> bar = ParamGroupDisplayControl::FromUnknown(Element(L"70"));
    ASSERT_TRUE(bar);
    ASSERT_TRUE(bar->Parameter(1009));
    CComVariant shown;
    ASSERT_EQ(S_OK, VariantChangeType(&shown, &bar->Parameter(1009)->value, 0, VT_R8));
    EXPECT_DOUBLE_EQ(7.5, shown.dblVal);
}

}  // namespace

namespace {

TEST_F(PageValuesTest, TooltipOfASelectThatWasReplacedInThePage)
{
    ShowOffline();
    CComPtr<IHTMLElement> old = Named(L"direction");
    ASSERT_TRUE(old);
    CComBSTR id;
    old->get_id(&id);
    CComBSTR html;
    ASSERT_EQ(S_OK, old->get_outerHTML(&html));
    // Writing an element's own markup back makes the page parse it into a new element with the
    // same id and name. The old pointer no longer belongs to the page.
    ASSERT_EQ(S_OK, old->put_outerHTML(html));
    CComPtr<IHTMLElement> current = Named(L"direction");
    ASSERT_TRUE(current);
    // Passes only if the control reaches the select that is in the page now and does not hold on
    // to the earlier element.
    ASSERT_EQ(S_OK, Display(1002, CComVariant(0)));
    EXPECT_EQ(L"doTooltip(event,'TT_" + std::wstring(id.View()) + L"_0')", Attribute(current, L"onmouseover"));
}

}  // namespace
