// The toolkit's display and read-back of parameter values in dialog items: the text forms by value type
// and format, floating-point text with the system's decimal separator (a comma here), hexadecimal byte
// texts, check boxes, the hosted parameter-group display, and filling a display from the DTM.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "DisplayTestControl.h"
#include "ToolkitFixture.h"
#include "peers/controls/ParamGroupDisplayControl.h"
#include "peers/controls/PeerControlClasses.h"
#include "platform/com/Locale.h"
#include "platform/win/ControlMessages.h"
#include "platform/win/WindowStyles.h"

namespace {

constexpr int kEditId = 2001;
constexpr int kCheckBoxId = 2002;
constexpr int kPushButtonId = 2003;
constexpr int kSecondEditId = 2004;

constexpr ULONG kFloatId = kLevelId;  // VT_R4
constexpr ULONG kDoubleId = 1040;
constexpr ULONG kBytesId = 1041;
constexpr ULONG kFlagId = 1042;
constexpr ULONG kCountId = 1043;
constexpr ULONG kSmallId = 1044;
constexpr ULONG kTextId = 1045;
constexpr ULONG kTagIndex = 3;  // 996 in the fixed entries, shown by the header control
// UseEntries puts the page entries behind the six fixed ones, which take indexes 0 to 5.
constexpr ULONG kFirstPageIndex = 6;

// Builds a byte-array VARIANT from hex digits: L"01AB" gives the two bytes 01 and AB.
CComVariant Bytes(const wchar_t* hex)
{
    CComVariant bytes;
    HexBSTRToByteArray(&bytes, CComBSTR(hex), true);
    return bytes;
}

// Gives an empty vector for a VARIANT of another type, so a VT_EMPTY result can be compared with
// an empty byte list without a special case.
std::vector<BYTE> BytesOf(const VARIANT& value)
{
    std::vector<BYTE> bytes;
    if (value.vt != (VT_ARRAY | VT_UI1))
        return bytes;
    // The upper bound starts below the lower one, so the loop does not run if the bounds are not
    // filled in. Both bounds are inclusive, hence the <= in the loop.
    LONG lower = 0, upper = -1;
    SafeArrayGetLBound(value.parray, 1, &lower);
    SafeArrayGetUBound(value.parray, 1, &upper);
    for (LONG i = lower; i <= upper; ++i) {
        BYTE b = 0;
        SafeArrayGetElement(value.parray, &i, &b);
        bytes.push_back(b);
    }
    return bytes;
}

// Adds one parameter for each further value type the tests need. The type given here matters for
// reading back: the control asks the DTM for it and converts the item's text or check state to
// that type.
DeviceModel DisplayDevice()
{
    DeviceModel device = SmallDevice();
    device.parameters.push_back(SimParam(kDoubleId, L"Damping", VT_R8, CComVariant(3.5)));
    device.parameters.push_back(SimParam(kBytesId, L"Serial", VT_ARRAY | VT_UI1, Bytes(L"01AB")));
    device.parameters.push_back(SimParam(kFlagId, L"Enabled", VT_BOOL, CComVariant(true)));
    device.parameters.push_back(SimParam(kCountId, L"Count", VT_I4, CComVariant(7)));
    device.parameters.push_back(SimParam(kSmallId, L"Address", VT_UI1, CComVariant(BYTE(5))));
    device.parameters.push_back(SimParam(kTextId, L"Remark", VT_BSTR, CComVariant(L"ok")));
    return device;
}

// The dialog window: a change notification of an item is taken while the control's display guard is set
// or not, as the toolkit's change handler would see it.
CDisplayTestControl* g_watchedControl = nullptr;
// Holds one guard value per EN_CHANGE, in order of arrival. SetUp empties it, so a test sees the
// changes it caused itself.
std::vector<INT> g_guardAtChange;

LRESULT DialogProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // An edit control sends EN_CHANGE to its parent while the text is still being set, so the
    // guard read here is the one in force during the write. The null check covers messages that
    // arrive while no test has a control under watch.
    if (message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE && g_watchedControl != nullptr)
        g_guardAtChange.push_back(g_watchedControl->DisplayGuard());
    return ::DefWindowProc(hwnd, message, wParam, lParam);
}

// The parts of a table entry that the tests vary; UseEntries fills the remaining fields with the
// same values for all page entries.
struct SEntry {
    ULONG id;
    int controlId;
    const wchar_t* format;
};

// Gives a test a simulated DTM, a control with a real window and four child items, and a hosted
// header display. The control is not yet connected to the DTM: displaying a value works without
// it, but reading back and InitDisplayFromDataSet do not, so tests that need them call Connect
// first.
class ParamDisplayTest : public ::testing::Test {
protected:
    // The window class is registered once for the suite, because a second registration under the
    // same name would fail. SetUp then creates a fresh window of this class for each test.
    static void SetUpTestSuite()
    {
        SetApartmentClock(std::make_shared<VirtualClock>());
        WNDCLASSEX windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = DialogProcedure;
        windowClass.lpszClassName = L"LumivexDisplayTestDialog";
        ::RegisterClassEx(&windowClass);
    }

    void SetUp() override
    {
        m_apartment = Apartment::Current();
        // The German locale makes the comma the decimal separator, on which the expected texts
        // rely. The setting outlives the test object, so TearDown puts US English back.
        SetSystemDefaultLCID(LCID_GERMAN);
        ASSERT_EQ(m_dtm->LoadDevice(DisplayDevice()), S_OK) << m_dtm->LoadError();
        m_control->m_hWnd = ::CreateWindowEx(0, L"LumivexDisplayTestDialog", L"", WS_VISIBLE, 0, 0, 400, 300, nullptr,
                                             nullptr, nullptr, nullptr);
        ASSERT_NE(m_control->m_hWnd, nullptr);
        Child(L"Edit", kEditId, ES_AUTOHSCROLL);
        Child(L"Button", kCheckBoxId, BS_AUTOCHECKBOX);
        Child(L"Button", kPushButtonId, BS_PUSHBUTTON);
        Child(L"Edit", kSecondEditId, ES_AUTOHSCROLL);
        ASSERT_EQ(ParamGroupDisplayControl::Create(PeerControlKind::Header, IID_IUnknown,
                                                   reinterpret_cast<void**>(&m_headerUnknown)),
                  S_OK);
        m_header = ParamGroupDisplayControl::FromUnknown(m_headerUnknown);
        // The fixed entry at kTagIndex is shown by this control, so it has to be hosted under the
        // id that entry uses.
        m_control->HostDialogItem(CTestToolkitControl::kHeaderControlId, m_headerUnknown);
        // Watching starts after the items exist, and the list is emptied, so nothing from the
        // setup counts as a change made by a test.
        g_watchedControl = m_control;
        g_guardAtChange.clear();
    }

    // The watch ends first, so that messages during the teardown no longer reach the control. The
    // hosted display is then released and unhosted, leftover registrations at the DTM are removed,
    // and pending apartment work is run while the window still exists.
    void TearDown() override
    {
        g_watchedControl = nullptr;
        VARIANT_BOOL released = VARIANT_FALSE;
        m_header->ReleaseControl(&released);
        m_control->HostDialogItem(CTestToolkitControl::kHeaderControlId, nullptr);
        for (const std::wstring& invokeId : m_dtm->RegisteredInvokeIds())
            m_dtm->Unregister(CComBSTR(invokeId));
        m_apartment->PumpPending();
        ::DestroyWindow(m_control->m_hWnd);
        SetSystemDefaultLCID(LCID_ENGLISH_US);
    }

    void Child(const wchar_t* className, int id, DWORD style)
    {
        // For a child window the menu argument carries the control id, which is what GetDlgItem
        // looks for later.
        ASSERT_NE(::CreateWindowEx(0, className, L"", WS_CHILD | WS_VISIBLE | style, 0, 0, 100, 20, m_control->m_hWnd,
                                   HandleFromNumber<HMENU>(static_cast<ULONG_PTR>(id)), nullptr, nullptr),
                  nullptr);
    }

    // Hands the DTM's data set to the control. It returns void because the fatal gtest assertions
    // can be used only in functions without a return value.
    void Connect()
    {
        VARIANT_BOOL ok = VARIANT_FALSE;
        ASSERT_EQ(m_control->ActiveX_Initialize(static_cast<IvqFdtDataSet*>(m_dtm.p), &ok), S_OK);
    }

    // The six fixed entries, then the given ones.
    void UseEntries(std::initializer_list<SEntry> entries)
    {
        // GetDefaultParameterMap sets the count to the number of fixed entries. Each given entry
        // then raises it by one, so it ends as the total handed to SetParamMap.
        ULONG count = 0;
        std::unique_ptr<SParamEntry[]> fixed(GetDefaultParameterMap(&count, true));
        // The table has one element more than it is filled with, and the count leaves that spare
        // one out. With two page entries there is room for 9, the count is 8, and the page entries
        // sit at indexes 6 and 7.
        auto table = std::make_unique<SParamEntry[]>(count + entries.size() + 1);
        for (ULONG i = 0; i < count; ++i)
            table[i] = fixed[i];
        for (const SEntry& entry : entries)
            table[count++] = SParamEntry(entry.id, L"P", 0, entry.controlId, entry.format, VQFDT_PS_NEW_ENTRY,
                                         VQFDT_PC_NEW_ENTRY, nullptr, nullptr, 0, VQFDT_PS_MASK_ALL, 0, 0);
        // The control takes over the table. A reference obtained from Entry belongs to the table
        // of that moment, so fetch it again after calling UseEntries.
        m_control->SetParamMap(std::move(table), count);
    }

    // Returns a reference into the control's live table, so a test can change the format,
    // enumeration kind or class of an entry in place before the next call.
    SParamEntry& Entry(ULONG index) { return m_control->GetParamMap()[index]; }
    HWND Item(int id) { return ::GetDlgItem(m_control->m_hWnd, id); }
    std::wstring ItemText(int id)
    {
        const int length = ::GetWindowTextLength(Item(id));
        // GetWindowText also writes a terminating null, hence one character more than the length.
        // Resizing to the returned count cuts it off again: for "3,50" the buffer has 5 characters
        // and the result 4.
        std::wstring text(static_cast<size_t>(length) + 1, L'\0');
        text.resize(static_cast<size_t>(::GetWindowText(Item(id), text.data(), length + 1)));
        return text;
    }
    void SetItemText(int id, const std::wstring& text) { ::SetWindowText(Item(id), text.c_str()); }
    bool Checked() { return ::SendMessage(Item(kCheckBoxId), BM_GETCHECK, 0, 0) == BST_CHECKED; }

    // Puts the text into the item of the first page entry and reads it back.
    HRESULT ReadBack(const std::wstring& text, CComVariant* value)
    {
        // The item is taken from the entry, so the helper follows whatever control the current
        // table names. The HRESULT of the read goes back unchecked, because several tests expect a
        // failure.
        SetItemText(Entry(kFirstPageIndex).nControlId, text);
        return m_control->ReadParameterDisplayByIndex(kFirstPageIndex, value);
    }

    // Members are destroyed in reverse order: the header display goes first, then the control,
    // then the DTM, and the apartment reference last.
    std::shared_ptr<Apartment> m_apartment;
    CComPtr<DtmSimulator> m_dtm = MakeComObject<DtmSimulator>();
    CComPtr<CDisplayTestControl> m_control = CDisplayTestControl::Create();
    CComPtr<IUnknown> m_headerUnknown;
    CComPtr<ParamGroupDisplayControl> m_header;
};

// ---- Text forms ------------------------------------------------------------------------------------------

TEST_F(ParamDisplayTest, EachValueTypeShowsItsTextForm)
{
    struct Case {
        const char* name;
        CComVariant value;
        const wchar_t* format;
        std::wstring shown;
    };
    // A true boolean shows as -1 because that is the value of VARIANT_TRUE. The 200, 65535 and
    // 4000000000 cases would turn negative if they were taken as signed numbers of their own
    // width. Bytes show as two digits and a blank each, including a blank after the last one.
    const Case cases[] = {
        {"empty", CComVariant(), L"%d", L""},
        {"16-bit, signed", CComVariant(SHORT(-5)), L"%d", L"-5"},
        {"boolean true", CComVariant(true), L"%d", L"-1"},
        {"boolean false", CComVariant(false), L"%d", L"0"},
        {"8-bit, signed", CComVariant(char(-3)), L"%d", L"-3"},
        {"8-bit, unsigned", CComVariant(BYTE(200)), L"%d", L"200"},
        {"16-bit, unsigned", CComVariant(USHORT(65535)), L"%d", L"65535"},
        {"32-bit with width", CComVariant(42), L"%04d", L"0042"},
        {"32-bit unsigned", CComVariant(ULONG(4000000000u)), L"%u", L"4000000000"},
        {"hexadecimal around text", CComVariant(31), L"0x%X h", L"0x1F h"},
        {"double, two decimals", CComVariant(3.5), L"%.2f", L"3,50"},
        {"float, three decimals", CComVariant(1.5f), L"%.3f", L"1,500"},
        {"text", CComVariant(L"abc"), L"[%s]", L"[abc]"},
        {"bytes", Bytes(L"0AFF"), L"%s", L"0A FF "},
        {"no bytes", Bytes(L""), L"%s", L""},
    };
    UseEntries({{kCountId, kEditId, L"%d"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Some cases expect an empty text. With other text in the item beforehand, an empty result
        // proves that the display wrote it and did not just leave the item alone.
        SetItemText(kEditId, L"before");
        Entry(kFirstPageIndex).pszFormat = c.format;
        EXPECT_EQ(m_control->DisplayParameterByIndex(kFirstPageIndex, c.value), S_OK);
        EXPECT_EQ(ItemText(kEditId), c.shown);
    }
}

// A format is only applied to a value it was written for; any other value shows as its conversion gives
// it, so that no format reads an argument that is not there.
TEST_F(ParamDisplayTest, AFormatThatDoesNotFitTheValueGivesThePlainText)
{
    struct Case {
        const char* name;
        CComVariant value;
        const wchar_t* format;
        std::wstring shown;
    };
    // Several of these formats would make printf take arguments that were not passed: "%d and %d"
    // needs a second number, "%*.*f" needs two integers ahead of the double, and "%n" writes
    // through a pointer. The plain text of a double still has the system separator, so 3.5 under
    // "%d" shows as "3,5".
    const Case cases[] = {
        {"number through a text format", CComVariant(42), L"%s", L"42"},
        {"boolean through a text format", CComVariant(true), L"%s", L"-1"},
        {"unsigned through a text format", CComVariant(ULONG(7)), L"%s", L"7"},
        {"text through a number format", CComVariant(L"x"), L"%d", L"x"},
        {"double through an integer format", CComVariant(3.5), L"%d", L"3,5"},
        {"float through a text format", CComVariant(0.25f), L"%s", L"0,25"},
        {"integer through a float format", CComVariant(9), L"%.2f", L"9"},
        {"two placeholders", CComVariant(42), L"%d and %d", L"42"},
        {"no placeholder", CComVariant(42), L"", L"42"},
        {"text, no placeholder", CComVariant(L"abc"), L"", L"abc"},
        {"64-bit placeholder", CComVariant(42), L"%lld", L"42"},
        {"width argument", CComVariant(2.25), L"%*.*f", L"2,25"},
        {"narrow text", CComVariant(L"abc"), L"%hs", L"abc"},
        {"writing placeholder", CComVariant(7), L"%n", L"7"},
        {"lone percent sign", CComVariant(7), L"%", L"7"},
    };
    UseEntries({{kCountId, kEditId, L"%d"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Entry(kFirstPageIndex).pszFormat = c.format;
        EXPECT_EQ(m_control->DisplayParameterByIndex(kFirstPageIndex, c.value), S_OK);
        EXPECT_EQ(ItemText(kEditId), c.shown);
    }
}

TEST_F(ParamDisplayTest, TypesWithoutATextFormLeaveTheItemAsItWas)
{
    UseEntries({{kCountId, kEditId, L"%d"}});
    // The values are a VT_DATE and a VT_I8. Displaying them still answers S_OK, so the untouched
    // text is the only sign that nothing was shown.
    for (const CComVariant& value : {CComVariant(45000.5, VT_DATE), CComVariant(LONGLONG(5))}) {
        SetItemText(kEditId, L"before");
        EXPECT_EQ(m_control->DisplayParameterByIndex(kFirstPageIndex, value), S_OK);
        EXPECT_EQ(ItemText(kEditId), L"before");
    }
}

// Uses lengths well above common buffer sizes, 1000 characters and 300 bytes, and checks both
// directions, so that a cut in the display or in the read-back would be noticed.
TEST_F(ParamDisplayTest, LongTextsAndByteArraysAreShownAndReadWhole)
{
    // Reading back needs the DTM, which tells whether the item's text is to become a string or a
    // byte array.
    Connect();
    UseEntries({{kTextId, kEditId, L"%s"}, {kBytesId, kSecondEditId, L"%s"}});
    const std::wstring longText(1000, L'w');
    EXPECT_EQ(m_control->DisplayParameterByIndex(kFirstPageIndex, CComVariant(longText.c_str())), S_OK);
    EXPECT_EQ(ItemText(kEditId), longText);
    CComVariant textBack;
    EXPECT_EQ(m_control->ReadParameterDisplayByIndex(kFirstPageIndex, &textBack), S_OK);
    ASSERT_EQ(textBack.vt, VT_BSTR);
    EXPECT_EQ(std::wstring(textBack.bstrVal), longText);

    std::wstring hex;
    // The mask makes the values start again at 00 after FF, so byte 299 is 299 - 256 = 43, or 2B.
    for (int i = 0; i < 300; ++i)
        hex += FormatWideString(L"%02X", static_cast<unsigned>(i & 0xFF));
    EXPECT_EQ(m_control->DisplayParameterByIndex(kFirstPageIndex + 1, Bytes(hex.c_str())), S_OK);
    const std::wstring shown = ItemText(kSecondEditId);
    // 300 bytes at three characters each, two digits and a blank, make 900. The last three bytes
    // therefore start at 900 - 9 = 891.
    EXPECT_EQ(shown.size(), 900u);
    EXPECT_EQ(shown.substr(0, 9), L"00 01 02 ");
    EXPECT_EQ(shown.substr(891), L"29 2A 2B ");
    CComVariant bytesBack;
    EXPECT_EQ(m_control->ReadParameterDisplayByIndex(kFirstPageIndex + 1, &bytesBack), S_OK);
    const std::vector<BYTE> bytes = BytesOf(bytesBack);
    ASSERT_EQ(bytes.size(), 300u);
    EXPECT_EQ(bytes[299], 0x2B);
}

// ---- Floating-point numbers with the system's separator --------------------------------------------------

TEST_F(ParamDisplayTest, NumbersShowTheSystemSeparatorAndReadBack)
{
    Connect();
    // The two entries differ in parameter type: the first must read back as VT_R8 and the second
    // as VT_R4, although both items hold similar text.
    UseEntries({{kDoubleId, kEditId, L"%.2f"}, {kFloatId, kSecondEditId, L"%.1f"}});
    EXPECT_EQ(m_control->DisplayParameterByIndex(kFirstPageIndex, CComVariant(3.5)), S_OK);
    EXPECT_EQ(ItemText(kEditId), L"3,50");
    CComVariant number;
    EXPECT_EQ(m_control->ReadParameterDisplayByIndex(kFirstPageIndex, &number), S_OK);
    EXPECT_EQ(number.vt, VT_R8);
    EXPECT_DOUBLE_EQ(number.dblVal, 3.5);

    EXPECT_EQ(m_control->DisplayParameterByIndex(kFirstPageIndex + 1, CComVariant(2.5f)), S_OK);
    EXPECT_EQ(ItemText(kSecondEditId), L"2,5");
    CComVariant single;
    EXPECT_EQ(m_control->ReadParameterDisplayByIndex(kFirstPageIndex + 1, &single), S_OK);
    EXPECT_EQ(single.vt, VT_R4);
    EXPECT_FLOAT_EQ(single.fltVal, 2.5f);

    // These two setters address an item by its control id and take the format as an argument, so
    // the "%.2f" of the entry for kEditId has no part in the result.
    EXPECT_EQ(m_control->SetDlgItemDouble(kEditId, L"%.3f", 0.125), S_OK);
    EXPECT_EQ(ItemText(kEditId), L"0,125");
    EXPECT_EQ(m_control->SetDlgItemFloat(kEditId, L"%g", 1e-3f), S_OK);
    EXPECT_EQ(ItemText(kEditId), L"0,001");
    // A wide format is not cut at any room.
    EXPECT_EQ(m_control->SetDlgItemDouble(kEditId, L"%300.1f", 2.5), S_OK);
    // "2,5" has three characters, so a width of 300 puts 297 blanks in front of it.
    EXPECT_EQ(ItemText(kEditId), std::wstring(297, L' ') + L"2,5");
}

TEST_F(ParamDisplayTest, DoubleTextReadsWithEitherSeparator)
{
    struct Case {
        std::wstring text;
        HRESULT hr;
        double number;
    };
    // In the German locale a dot groups thousands, yet "1.5" has to read as one and a half and not
    // as 15. An empty item reads as 0 with S_OK, unlike the float reader, which fails on empty
    // text.
    const Case cases[] = {
        {L"3,50", S_OK, 3.5},
        {L"1.5", S_OK, 1.5},
        {L"-0,25", S_OK, -0.25},
        {L"", S_OK, 0.0},
        {L"abc", DISP_E_TYPEMISMATCH, 0.0},
    };
    Connect();
    UseEntries({{kDoubleId, kEditId, L"%.2f"}});
    for (const Case& c : cases) {
        // Copying wide characters one by one into a narrow string is enough here, as the case
        // texts are plain ASCII.
        SCOPED_TRACE(testing::Message() << std::string(c.text.begin(), c.text.end()));
        CComVariant number;
        const HRESULT hr = ReadBack(c.text, &number);
        if (c.hr == S_OK) {
            EXPECT_EQ(hr, S_OK);
            EXPECT_EQ(number.vt, VT_R8);
            EXPECT_DOUBLE_EQ(number.dblVal, c.number);
        } else {
            // Any failure code passes here; the code in the table just selects this branch.
            EXPECT_TRUE(FAILED(hr));
        }
    }
}

TEST_F(ParamDisplayTest, FloatTextReadsLenientlyThroughTheFormat)
{
    struct Case {
        std::wstring text;
        const wchar_t* format;
        HRESULT hr;
        float number;
    };
    const float infinity = std::numeric_limits<float>::infinity();
    // The text also goes through the entry's format: "1.23456" under "%.2f" comes back as 1.23,
    // and under an empty format all digits stay. "E3" counts as 1E3, so it gives 1000. "1.#inf" is
    // the way older Microsoft C runtimes print infinity, and upper or lower case makes no
    // difference.
    const Case cases[] = {
        {L"2,5", L"%.1f", S_OK, 2.5f},
        {L"E3", L"%.1f", S_OK, 1000.0f},
        {L"1.#inf", L"%.1f", S_OK, infinity},
        {L"-1.#INF", L"%.1f", S_OK, -infinity},
        {L"1.23456", L"%.2f", S_OK, 1.23f},
        {L"1.23456", L"", S_OK, 1.23456f},
        {L"abc", L"%.1f", E_FAIL, 0.0f},
        {L"", L"%.1f", E_FAIL, 0.0f},
    };
    Connect();
    UseEntries({{kFloatId, kEditId, L"%.1f"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.text.begin(), c.text.end()));
        // Has to be set before ReadBack, because the format takes part in the reading as well as
        // in the display.
        Entry(kFirstPageIndex).pszFormat = c.format;
        // Starts as a string, so finding VT_R4 afterwards proves that the read stored a number.
        CComVariant number(L"untouched");
        const HRESULT hr = ReadBack(c.text, &number);
        EXPECT_EQ(hr, c.hr);
        if (c.hr == S_OK) {
            EXPECT_EQ(number.vt, VT_R4);
            EXPECT_FLOAT_EQ(number.fltVal, c.number);
        }
    }
}

// TextToFloat is static and runs here without a control, a window or a DTM. The fixture's German
// locale is not set up either, yet a comma still has to be accepted as the separator.
TEST(TextToFloatTest, TheLenientReaderOfFloatingPointText)
{
    struct Case {
        const wchar_t* text;
        const wchar_t* format;
        HRESULT hr;
        float number;
    };
    const float infinity = std::numeric_limits<float>::infinity();
    // Rounding depends on where the format has its literal text. With "%.2f m" the number still
    // becomes 1.23, while "Level %.2f" leaves 1.23456 as it was, as do an empty format, "%s" and
    // "%d". Characters after a number are ignored, so "12abc" gives 12, but text without a leading
    // number fails.
    const Case cases[] = {
        {L"2,5", L"%.1f", S_OK, 2.5f},
        {L"  7.25", L"%g", S_OK, 7.25f},
        {L"E3", L"%g", S_OK, 1000.0f},
        // Only an exponent right before the first digit gains a mantissa.
        {L"e-2", L"%g", E_FAIL, 0.0f},
        {L" E2", L"%g", S_OK, 100.0f},
        {L"2E3", L"%g", S_OK, 2000.0f},
        {L"7,5e-1", L"%g", S_OK, 0.75f},
        {L"1.#inf", L"%g", S_OK, infinity},
        {L"-1.#Inf", L"%g", S_OK, -infinity},
        {L"1.23456", L"%.2f", S_OK, 1.23f},
        {L"1.23456", L"Level %.2f", S_OK, 1.23456f},
        {L"1.23456", L"%.2f m", S_OK, 1.23f},
        {L"1.23456", L"", S_OK, 1.23456f},
        {L"1.23456", L"%s", S_OK, 1.23456f},
        {L"1.23456", L"%d", S_OK, 1.23456f},
        {L"12abc", L"%g", S_OK, 12.0f},
        {L"abc", L"%g", E_FAIL, 0.0f},
        {L"", L"%g", E_FAIL, 0.0f},
        {L",", L"%g", E_FAIL, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::wstring(c.text).size() << " characters, format size "
                                        << std::wstring(c.format).size());
        // No case expects -99, so a call that answers S_OK without storing a number is noticed.
        float number = -99.0f;
        EXPECT_EQ(CDisplayTestControl::TextToFloat(c.text, c.format, &number), c.hr);
        if (c.hr == S_OK) {
            EXPECT_FLOAT_EQ(number, c.number);
        }
    }
    float number = 0;
    // Passes null for each of the three arguments in turn; each time the answer is E_INVALIDARG,
    // not the E_FAIL given for unreadable text.
    EXPECT_EQ(CDisplayTestControl::TextToFloat(nullptr, L"%g", &number), E_INVALIDARG);
    EXPECT_EQ(CDisplayTestControl::TextToFloat(L"1", nullptr, &number), E_INVALIDARG);
    EXPECT_EQ(CDisplayTestControl::TextToFloat(L"1", L"%g", nullptr), E_INVALIDARG);
}

// The reader rewrites its text as it goes (a mantissa inserted, the number printed again through the
// format); texts and formats of any length stay inside their room.
TEST(TextToFloatTest, TextsAndFormatsOfAnyLength)
{
    float number = 0;
    // The mantissa has to go in behind 300 blanks, just before the exponent, which turns "E3" into
    // "1E3" and so into 1000.
    const std::wstring blanksThenExponent = std::wstring(300, L' ') + L"E3";
    EXPECT_EQ(CDisplayTestControl::TextToFloat(blanksThenExponent.c_str(), L"%g", &number), S_OK);
    EXPECT_FLOAT_EQ(number, 1000.0f);
    const std::wstring longDecimals = L"1.5" + std::wstring(400, L'0');
    EXPECT_EQ(CDisplayTestControl::TextToFloat(longDecimals.c_str(), L"%.2f", &number), S_OK);
    EXPECT_FLOAT_EQ(number, 1.5f);
    // Printing 2.75 with one decimal gives "2.8", padded to 300 characters. The reader then has to
    // get past the blanks to find the number.
    EXPECT_EQ(CDisplayTestControl::TextToFloat(L"2.75", L"%300.1f", &number), S_OK);
    EXPECT_FLOAT_EQ(number, 2.8f);
}

// ---- Byte arrays -----------------------------------------------------------------------------------------

TEST(HexTextToBytesTest, DigitPairsIntoABuffer)
{
    struct Case {
        CComBSTR text;
        size_t room;
        int answer;
        std::vector<BYTE> bytes;
    };
    // The answer is the number of bytes, or -1 for an odd number of digits, a character that is no
    // hex digit, or too little room. Exactly enough room is accepted: "0aFf" fills a buffer of 2,
    // while the three bytes of "0A0B0C" do not fit. Empty and null text both give 0. A blank
    // counts as an error here, although the read-back of a dialog item accepts it as a separator.
    const Case cases[] = {
        {CComBSTR(L"0AFF"), 8, 2, {0x0A, 0xFF}},
        {CComBSTR(L"0aFf"), 2, 2, {0x0A, 0xFF}},
        {CComBSTR(L""), 8, 0, {}},
        {CComBSTR(), 8, 0, {}},
        {CComBSTR(L"ABC"), 8, -1, {}},
        {CComBSTR(L"0G"), 8, -1, {}},
        {CComBSTR(L"0A 1"), 8, -1, {}},
        {CComBSTR(L"0A0B0C"), 2, -1, {}},
        // The text ends at its first null character.
        {CComBSTR(5, L"AB\0CD"), 8, 1, {0xAB}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.Length());
        // No case expects the byte 0x55, so a position the function reports as written but left
        // alone would show up in the comparison.
        std::vector<BYTE> buffer(c.room, 0x55);
        const int answer = HexTextToBytes(c.text, buffer.data(), buffer.size());
        EXPECT_EQ(answer, c.answer);
        // A negative answer cannot be used as a length, and 0 leaves nothing to compare.
        if (answer > 0) {
            EXPECT_EQ(std::vector<BYTE>(buffer.begin(), buffer.begin() + answer), c.bytes);
        }
    }
    // Without a buffer the answer is -1, even though a room of 8 is stated.
    EXPECT_EQ(HexTextToBytes(CComBSTR(L"0A"), nullptr, 8), -1);
}

TEST_F(ParamDisplayTest, ByteTextReadsWithSeparatorsAndAnOddDigit)
{
    struct Case {
        std::wstring text;
        bool ok;
        VARTYPE type;
        std::vector<BYTE> bytes;
    };
    // A single digit at the end becomes the high half of a last byte: "ABC" gives AB and C0, and
    // "0a 1b:2" ends in 20. An empty item succeeds but gives VT_EMPTY, not an array without
    // elements. Text without hex digits fails.
    const Case cases[] = {
        {L"01 AB ", true, VT_ARRAY | VT_UI1, {0x01, 0xAB}},
        {L"01:ab", true, VT_ARRAY | VT_UI1, {0x01, 0xAB}},
        {L"ABC", true, VT_ARRAY | VT_UI1, {0xAB, 0xC0}},
        {L"0a 1b:2", true, VT_ARRAY | VT_UI1, {0x0A, 0x1B, 0x20}},
        {L"0A.0B,0C;0D", true, VT_ARRAY | VT_UI1, {0x0A, 0x0B, 0x0C, 0x0D}},
        {L"", true, VT_EMPTY, {}},
        {L"zz", false, VT_EMPTY, {}},
    };
    Connect();
    UseEntries({{kBytesId, kEditId, L"%s"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.text.begin(), c.text.end()));
        CComVariant bytes;
        const HRESULT hr = ReadBack(c.text, &bytes);
        EXPECT_EQ(SUCCEEDED(hr), c.ok);
        if (c.ok) {
            EXPECT_EQ(bytes.vt, c.type);
            // For the empty item BytesOf gets a VT_EMPTY value and returns an empty vector, which
            // matches the empty list in the table.
            EXPECT_EQ(BytesOf(bytes), c.bytes);
        }
    }
}

// ---- Check boxes -----------------------------------------------------------------------------------------

TEST_F(ParamDisplayTest, ACheckBoxShowsTheValueAsABoolean)
{
    struct Case {
        const char* name;
        CComVariant value;
        bool checked;
    };
    // 65536 is 0x10000, whose low 16 bits are zero. Cutting it down to the 16 bits of a
    // VARIANT_BOOL would give false, so this case makes sure that the whole number is tested. Text
    // that is no boolean and an empty value clear the box and still answer S_OK.
    const Case cases[] = {
        {"true", CComVariant(true), true},          {"65536", CComVariant(ULONG(65536)), true},
        {"text 1", CComVariant(L"1"), true},        {"false", CComVariant(false), false},
        {"zero", CComVariant(0), false},            {"text 0", CComVariant(L"0"), false},
        {"no boolean", CComVariant(L"abc"), false}, {"empty", CComVariant(), false},
    };
    UseEntries({{kFlagId, kCheckBoxId, L"%d"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::SendMessage(Item(kCheckBoxId), BM_SETCHECK, c.checked ? BST_UNCHECKED : BST_CHECKED, 0);
        // The box was put into the opposite state just before, so the expected state can come only
        // from this call.
        EXPECT_EQ(m_control->DisplayParameterByIndex(kFirstPageIndex, c.value), S_OK);
        EXPECT_EQ(Checked(), c.checked);
    }
}

TEST_F(ParamDisplayTest, ACheckBoxReadsBackInTheParameterType)
{
    struct Case {
        const char* name;
        ULONG id;
        bool checked;
        VARTYPE type;
        LONG number;
    };
    // The checked state is a VARIANT_TRUE, that is -1, converted to the parameter's type. A 32-bit
    // parameter therefore reads -1 and not 1, and a byte reads 255, the low eight bits of -1.
    const Case cases[] = {
        {"boolean, checked", kFlagId, true, VT_BOOL, VARIANT_TRUE},
        {"boolean, unchecked", kFlagId, false, VT_BOOL, VARIANT_FALSE},
        {"32-bit, checked", kCountId, true, VT_I4, -1},
        {"32-bit, unchecked", kCountId, false, VT_I4, 0},
        {"byte, unchecked", kSmallId, false, VT_UI1, 0},
        {"byte, checked", kSmallId, true, VT_UI1, 255},
        // A boolean has no byte-array form: it comes back as it is.
        {"byte array, checked", kBytesId, true, VT_BOOL, VARIANT_TRUE},
    };
    Connect();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The parameter id differs from case to case, so each one gets a new table that ties its
        // parameter to the same check box.
        UseEntries({{c.id, kCheckBoxId, L"%d"}});
        ::SendMessage(Item(kCheckBoxId), BM_SETCHECK, c.checked ? BST_CHECKED : BST_UNCHECKED, 0);
        CComVariant value;
        EXPECT_EQ(m_control->ReadParameterDisplayByIndex(kFirstPageIndex, &value), S_OK);
        // The type is checked before the conversion to VT_I4, which would otherwise hide a wrong
        // one.
        ASSERT_EQ(value.vt, c.type);
        CComVariant number;
        ASSERT_EQ(VariantChangeType(&number, &value, 0, VT_I4), S_OK);
        EXPECT_EQ(number.lVal, c.number);
    }
}

// A push button has the same window class as a check box, "Button". The display has to tell them
// apart by more than the class name, or the 7 would end up as a check state and not as text.
TEST_F(ParamDisplayTest, APushButtonShowsTheValueAsText)
{
    UseEntries({{kCountId, kPushButtonId, L"%d"}});
    EXPECT_EQ(m_control->DisplayParameterByIndex(kFirstPageIndex, CComVariant(7)), S_OK);
    EXPECT_EQ(ItemText(kPushButtonId), L"7");
}

// ---- The display guard -----------------------------------------------------------------------------------

TEST_F(ParamDisplayTest, WritesHappenInsideTheDisplayGuard)
{
    UseEntries({{kCountId, kEditId, L"%d"}, {kFloatId, kSecondEditId, L"%.1f"}});
    EXPECT_EQ(m_control->DisplayParameterByIndex(kFirstPageIndex, CComVariant(7)), S_OK);
    EXPECT_EQ(m_control->DisplayParameterByIndex(kFirstPageIndex + 1, CComVariant(1.5f)), S_OK);
    // The same entry is shown a second time with a double, so the write of a double is checked for
    // the guard as well as that of a float.
    EXPECT_EQ(m_control->DisplayParameterByIndex(kFirstPageIndex + 1, CComVariant(1.5)), S_OK);
    // Without this check the loop below would also pass if no change notification had arrived at
    // all.
    ASSERT_FALSE(g_guardAtChange.empty());
    for (INT guard : g_guardAtChange)
        EXPECT_EQ(guard, 1);
    // Three displays ask for the unit three times, and each time the guard is still set. It must
    // not be lifted right after the text is written.
    EXPECT_EQ(m_control->m_guardAtUnitDisplay, (std::vector<INT>{1, 1, 1}));
    // The guard has to be back at 0 after the calls, or later input by the user would be taken for
    // a display update.
    EXPECT_EQ(m_control->DisplayGuard(), 0);
    // A change the user makes is not guarded.
    g_guardAtChange.clear();
    ::SendMessage(Item(kEditId), WM_CHAR, L'8', 0);
    // The typed character causes exactly one notification, and it finds the guard at 0.
    EXPECT_EQ(g_guardAtChange, std::vector<INT>{0});
}

// ---- Parameter-group displays ----------------------------------------------------------------------------

TEST_F(ParamDisplayTest, AParameterGroupDisplayShowsAndGivesTheValue)
{
    Connect();
    // The id belongs to the fixed entry that the header control shows, so the value goes to the
    // hosted display through its SetValue and not into an edit item.
    EXPECT_EQ(m_control->DisplayParameterByID(kSecondTagId, CComVariant(L"TAG-9")), S_OK);
    const ParamGroupDisplayControl::ShownParameter* shown = m_header->Parameter(kSecondTagId);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(std::wstring(shown->value.bstrVal), L"TAG-9");

    CComVariant value;
    EXPECT_EQ(m_control->ReadParameterDisplayByIndex(kTagIndex, &value), S_OK);
    EXPECT_EQ(std::wstring(value.bstrVal), L"TAG-9");

    // A display that cannot give its value is unreadable; one that cannot show it fails the display.
    m_header->Recorder().FailCall(L"GetValue", E_UNEXPECTED);
    CComVariant unreadable(L"untouched");
    // A failing GetValue is turned into S_FALSE, and the caller's variable keeps its content. A
    // failing SetValue, in contrast, comes back with its own error code.
    EXPECT_EQ(m_control->ReadParameterDisplayByIndex(kTagIndex, &unreadable), S_FALSE);
    EXPECT_EQ(std::wstring(unreadable.bstrVal), L"untouched");
    m_header->Recorder().FailCall(L"SetValue", E_ACCESSDENIED);
    EXPECT_EQ(m_control->DisplayParameterByID(kSecondTagId, CComVariant(L"TAG-10")), E_ACCESSDENIED);
}

// ---- Indexes, ids and entries without a display ------------------------------------------------------------

TEST_F(ParamDisplayTest, IndexesOutsideTheTableAndEntriesWithoutADisplay)
{
    Connect();
    // The count is the first index past the table, so the calls below test the exact border as
    // well as an index far outside.
    const ULONG count = m_control->GetParamCount();
    EXPECT_EQ(m_control->DisplayParameterByIndex(count, CComVariant(L"x")), S_OK);
    EXPECT_EQ(m_control->DisplayParameterByIndex(count + 100, CComVariant(L"x")), S_OK);
    // An index outside the table answers S_OK without any effect: not even the unit display is
    // called, and the header control receives no value.
    EXPECT_TRUE(m_control->m_calls.empty());
    EXPECT_EQ(m_header->Recorder().CallCount(L"SetValue"), 0u);

    CComVariant value(L"kept");
    // Reading outside the table answers S_FALSE, where displaying answers S_OK. A null result
    // pointer is an error even for a valid index.
    EXPECT_EQ(m_control->ReadParameterDisplayByIndex(count, &value), S_FALSE);
    EXPECT_EQ(m_control->ReadParameterDisplayByIndex(kTagIndex, nullptr), E_POINTER);
    // Entry 0 (id 1) has no display.
    EXPECT_EQ(m_control->DisplayParameterByIndex(0, CComVariant(L"x")), S_OK);
    EXPECT_TRUE(m_control->m_calls.empty());
    // An entry without a display reads as S_OK but stores nothing, so S_OK alone does not prove
    // that the value was replaced.
    EXPECT_EQ(m_control->ReadParameterDisplayByIndex(0, &value), S_OK);
    EXPECT_EQ(std::wstring(value.bstrVal), L"kept");
    // An unknown id is an error for reading, which has to deliver a value, but displaying it does
    // nothing and succeeds.
    EXPECT_EQ(m_control->ReadParameterDisplayByID(12345, &value), E_INVALIDARG);
    EXPECT_EQ(m_control->DisplayParameterByID(12345, CComVariant(1)), S_OK);
}

TEST_F(ParamDisplayTest, EveryEntryOfAnIdShowsTheValue)
{
    // The first and third entries share an id but have their own formats, so one value appears as
    // "7" and as "007". The entry of another id between them must stay empty, and it must not end
    // the search.
    UseEntries({{kCountId, kEditId, L"%d"}, {kTextId, kPushButtonId, L"%s"}, {kCountId, kSecondEditId, L"%03d"}});
    EXPECT_EQ(m_control->DisplayParameterByID(kCountId, CComVariant(7)), S_OK);
    EXPECT_EQ(ItemText(kEditId), L"7");
    EXPECT_EQ(ItemText(kSecondEditId), L"007");
    EXPECT_EQ(ItemText(kPushButtonId), L"");
}

TEST_F(ParamDisplayTest, ReadingWithoutTheDtmOrItsAnswerFails)
{
    UseEntries({{kCountId, kEditId, L"%d"}});
    CComVariant value;
    // The control has no DTM yet, so the parameter type is unknown and reading fails, even though
    // the item holds a valid number.
    EXPECT_EQ(ReadBack(L"5", &value), E_FAIL);
    Connect();
    // With the DTM connected, a failure of its description comes back unchanged and is not
    // replaced by E_FAIL.
    m_dtm->Fail("IvqFdtDataSet::DescribeParameter", E_ACCESSDENIED);
    EXPECT_EQ(ReadBack(L"5", &value), E_ACCESSDENIED);
}

// ---- Enumerations go to their own displays ---------------------------------------------------------------

TEST_F(ParamDisplayTest, EnumerationsWithoutAFormatGoToTheirOwnDisplays)
{
    Connect();
    UseEntries({{kCountId, kEditId, L""}, {kCountId, kSecondEditId, L"%d"}});
    // UseEntries has no argument for the enumeration kind, so it is set in the finished table.
    Entry(kFirstPageIndex).usEnumKind = VQFDT_ENUM_LIST;
    Entry(kFirstPageIndex + 1).usEnumKind = VQFDT_ENUM_BITS;
    // S_FALSE is the answer of the test control's own enumeration display, which shows that its
    // result is passed on.
    EXPECT_EQ(m_control->DisplayParameterByIndex(kFirstPageIndex, CComVariant(2)), S_FALSE);
    // With a format the value is shown as a number.
    EXPECT_EQ(m_control->DisplayParameterByIndex(kFirstPageIndex + 1, CComVariant(2)), S_OK);
    EXPECT_EQ(ItemText(kSecondEditId), L"2");
    // Reading back goes by the kind alone.
    CComVariant value;
    EXPECT_EQ(m_control->ReadParameterDisplayByIndex(kFirstPageIndex, &value), S_FALSE);
    EXPECT_EQ(m_control->ReadParameterDisplayByIndex(kFirstPageIndex + 1, &value), S_FALSE);
    // The list also proves the order: the unit is shown before the enumeration. The second display
    // leaves just the unit call, since its "%d" format sends the value down the number path and
    // not to the bit enumeration.
    EXPECT_EQ(m_control->m_calls,
              (std::vector<std::wstring>{L"DisplayUnitByID 1043", L"DisplayEnumParameterByIndex 6",
                                         L"DisplayUnitByID 1043", L"ReadEnumParameterDisplayByIndex 6",
                                         L"ReadBitEnumParameterDisplayByIndex 7"}));
}

// ---- Filling a display from the DTM ----------------------------------------------------------------------

TEST_F(ParamDisplayTest, InitDisplayTakesTheDataSetOrTheOnlineValue)
{
    struct Case {
        const char* name;
        LONG dialogType;
        ULONG classFlags;
        ULONG handling;
        const wchar_t* shown;
        ULONG status;
    };
    // The device value appears if the handling is 1 and either the dialog is online or a mixed
    // dialog has an online entry. The other cases show the data set's value. The status follows
    // its own rule: the offline dialog and the offline entry get 0x11, which is the DTM's 0x13
    // without the bit 0x02, while the rest keep 0x13. A mixed dialog with a plain entry thus shows
    // the data set's value together with the full status.
    const Case cases[] = {
        {"offline", VQFDT_DLG_OFFLINE, VQFDT_PC_NEW_ENTRY, 0, L"TAG-DATA", 0x11},
        {"offline, online handling", VQFDT_DLG_OFFLINE, VQFDT_PC_NEW_ENTRY, 1, L"TAG-DATA", 0x11},
        {"online", VQFDT_DLG_ONLINE, VQFDT_PC_NEW_ENTRY, 1, L"TAG-DEVICE", 0x13},
        {"online, other handling", VQFDT_DLG_ONLINE, VQFDT_PC_NEW_ENTRY, 0x201, L"TAG-DATA", 0x13},
        {"online, no handling", VQFDT_DLG_ONLINE, VQFDT_PC_NEW_ENTRY, 0, L"TAG-DATA", 0x13},
        {"mixed, online entry", VQFDT_DLG_MIXED, VQFDT_PC_ONLINE, 1, L"TAG-DEVICE", 0x13},
        {"mixed, offline entry", VQFDT_DLG_MIXED, VQFDT_PC_OFFLINE, 1, L"TAG-DATA", 0x11},
        {"mixed, neither", VQFDT_DLG_MIXED, VQFDT_PC_NEW_ENTRY, 1, L"TAG-DATA", 0x13},
    };
    // Points at the simulator's own parameter, so the handling set in the loop takes effect at the
    // next query without loading the device again.
    SimParameter* tag = m_dtm->Device().FindParameter(kSecondTagId);
    // The two values differ so that the shown text tells which source was used.
    tag->dataSetValue = CComVariant(L"TAG-DATA");
    tag->onlineValue = CComVariant(L"TAG-DEVICE");
    tag->status = 0x13;
    Connect();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tag->handling = c.handling;
        m_control->SetDialogType(c.dialogType);
        Entry(kTagIndex).ulClass = c.classFlags;
        // Emptied for each case, because the expected list covers a single initialization.
        m_control->m_calls.clear();
        EXPECT_EQ(m_control->InitDisplayFromDataSet(kTagIndex), S_OK);
        EXPECT_EQ(std::wstring(m_header->Parameter(kSecondTagId)->value.bstrVal), c.shown);
        EXPECT_EQ(m_control->m_statusSet[kSecondTagId], c.status);
        // Enumeration information is fetched and the entry prepared before the unit is shown, and
        // the status is set last. InitDisplayStopsAtTheFirstFailure builds on this order.
        EXPECT_EQ(m_control->m_calls,
                  (std::vector<std::wstring>{L"GetEnumInfoFromDataSet 3", L"InitParamDisplay 3", L"DisplayUnitByID 996",
                                             L"SetParameterStatusByID 996"}));
    }
}

// Makes the steps fail one after the other, from the earliest to the latest, and checks that the
// error comes back unchanged and that the later steps did not run.
TEST_F(ParamDisplayTest, InitDisplayStopsAtTheFirstFailure)
{
    // No DTM is connected yet, which is reported with another code than the invalid index below.
    EXPECT_EQ(m_control->InitDisplayFromDataSet(kTagIndex), E_POINTER);
    Connect();
    EXPECT_EQ(m_control->InitDisplayFromDataSet(m_control->GetParamCount()), E_INVALIDARG);

    m_dtm->Fail("IvqFdtParamInfo::GetInfo", E_ACCESSDENIED, 1);
    EXPECT_EQ(m_control->InitDisplayFromDataSet(kTagIndex), E_ACCESSDENIED);
    // The parameter information is read before any of the recorded steps, so its failure leaves
    // the list empty.
    EXPECT_TRUE(m_control->m_calls.empty());

    m_control->m_hrEnumInfo = E_UNEXPECTED;
    EXPECT_EQ(m_control->InitDisplayFromDataSet(kTagIndex), E_UNEXPECTED);
    EXPECT_EQ(m_control->m_calls, std::vector<std::wstring>{L"GetEnumInfoFromDataSet 3"});
    // After the failed enumeration information no value may reach the hosted display.
    EXPECT_EQ(m_header->Recorder().CallCount(L"SetValue"), 0u);

    // The earlier failure has to be lifted first, or the call would stop at the enumeration
    // information again and not get as far as SetValue.
    m_control->m_hrEnumInfo = S_OK;
    m_header->Recorder().FailCall(L"SetValue", E_ACCESSDENIED);
    m_control->m_calls.clear();
    EXPECT_EQ(m_control->InitDisplayFromDataSet(kTagIndex), E_ACCESSDENIED);
    // A value that could not be shown must not get a status either.
    EXPECT_EQ(m_control->m_statusSet.count(kSecondTagId), 0u);
}

TEST_F(ParamDisplayTest, InitDisplayWithTheToolkitsOwnAreas)
{
    // From here on the recorded operations also run the toolkit's own code, so the whole path from
    // the DTM to the item and the table entry is tested, not just the order of calls.
    m_control->m_bToolkitAreas = true;
    Connect();
    UseEntries({{kCountId, kEditId, L"%d"}, {kDoubleId, kSecondEditId, L"%.1f"}});
    // Covers a hosted display and two edit items, one with an integer and one with a double. The
    // expected texts are the values the simulated device was loaded with.
    for (ULONG index : {kTagIndex, kFirstPageIndex, kFirstPageIndex + 1})
        EXPECT_EQ(m_control->InitDisplayFromDataSet(index), S_OK) << index;
    EXPECT_EQ(std::wstring(m_header->Parameter(kSecondTagId)->value.bstrVal), L"TAG-7");
    EXPECT_EQ(ItemText(kEditId), L"7");
    EXPECT_EQ(ItemText(kSecondEditId), L"3,5");
    // Here the status is found in the table entry itself. The mask limits the comparison to the
    // low byte.
    EXPECT_EQ(Entry(kFirstPageIndex).ulStatus & 0xFF, 0x11u);
}

// ---- Control kinds ---------------------------------------------------------------------------------------

TEST_F(ParamDisplayTest, ControlKindsByWindowClass)
{
    struct Case {
        const wchar_t* className;
        DWORD style;
        LONG kind;
    };
    const Case cases[] = {
        {L"Static", 0, 1},        {L"Edit", 0, 2},   {L"ComboBox", 0, 4}, {L"ListBox", 0, 5},
        {L"Button", BS_CHECKBOX, 6}, {L"SysTreeView32", 0, 9}, {L"LumivexDisplayTestDialog", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::wstring(c.className).size());
        // The id 3000 lies outside those of the fixture's items, and the window is destroyed at
        // the end of each round, so the lookup by id finds the window of the current case.
        HWND window = ::CreateWindowEx(0, c.className, L"", WS_CHILD | c.style, 0, 0, 10, 10, m_control->m_hWnd,
                                       HandleFromNumber<HMENU>(3000), nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(m_control->GetControlType(window), c.kind);
        // The same window is asked for by its id, which must give the same kind as asking by
        // handle.
        EXPECT_EQ(m_control->GetDlgItemControlType(3000), c.kind);
        ::DestroyWindow(window);
    }
    // Neither a null window nor an id without an item is an error; both give 0, like a window
    // class that is not known.
    EXPECT_EQ(m_control->GetControlType(nullptr), 0);
    EXPECT_EQ(m_control->GetDlgItemControlType(4999), 0);
}

TEST(ControlKindsTest, ClassNamesCompareWithoutRegardToCase)
{
    struct Case {
        const wchar_t* className;
        LONG kind;
    };
    // The whole name has to match apart from upper and lower case. A shorter or longer name such
    // as "Edi" or "Edit2" gives 0, and so does "RichEdit20W", although "RichEdit" has a kind of
    // its own.
    const Case cases[] = {
        {L"edit", 2},           {L"EDIT", 2},           {L"RichEdit", 3},          {L"RichEdit20W", 0},
        {L"SysListView32", 8},  {L"sysanimate32", 10},  {L"SysHeader32", 11},      {L"SysTabControl32", 12},
        {L"SysMonthCal32", 13}, {L"SysDateTimePick32", 14}, {L"SysIPAddress32", 15}, {L"ComboBoxEx32", 16},
        {L"msctls_updown32", 17}, {L"msctls_progress32", 18}, {L"MSCTLS_HOTKEY32", 19}, {L"msctls_trackbar32", 20}, {L"ScrollBar", 7},
        {L"Edi", 0},            {L"Edit2", 0},          {L"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VqFdtControlKindOfClass(c.className), c.kind) << std::wstring(c.className).size();
    // A null name is allowed and counts as unknown.
    EXPECT_EQ(VqFdtControlKindOfClass(nullptr), 0);
}

}  // namespace
