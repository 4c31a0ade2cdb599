// fdtvalue: converts texts the way the system converts values typed by the user, in a chosen locale.
//   fdtvalue --demo | --help | TYPE TEXT [--locale 0x407]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "FDT_Toolkit/values/FdtEnumList.h"
#include "FDT_Toolkit/values/FdtVariantConversion.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/Locale.h"
#include "platform/com/SafeArray.h"

namespace {

// Scripts can tell the outcomes apart: 1 means the conversion failed or memory ran out, 2 means
// the command line was wrong and nothing was converted.
constexpr int kExitOk = 0;
constexpr int kExitConversionFailed = 1;
constexpr int kExitUsage = 2;

struct TypeName {
    const char* name;
    VARTYPE type;
};

// FindType compares these names exactly, so "I4" is not found. Usage() repeats the list by hand,
// and DemoTable looks up four of the names without a null check, so a rename here must be carried
// to both.
constexpr TypeName kTypes[] = {
    {"i2", VT_I2},     {"i4", VT_I4},   {"r4", VT_R4},   {"r8", VT_R8},   {"cy", VT_CY},
    {"date", VT_DATE}, {"bstr", VT_BSTR}, {"bool", VT_BOOL}, {"dec", VT_DECIMAL}, {"i1", VT_I1},
    {"ui1", VT_UI1},   {"ui2", VT_UI2}, {"ui4", VT_UI4}, {"bytes", VT_ARRAY | VT_UI1},
};

struct HResultName {
    HRESULT hr;
    const char* name;
};

// S_OK is listed because Demo prints the result of calls that succeeded as well.
constexpr HResultName kHResultNames[] = {
    {S_OK, "S_OK"},
    {DISP_E_TYPEMISMATCH, "DISP_E_TYPEMISMATCH"},
    {DISP_E_OVERFLOW, "DISP_E_OVERFLOW"},
    {DISP_E_BADVARTYPE, "DISP_E_BADVARTYPE"},
    {E_INVALIDARG, "E_INVALIDARG"},
    {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
    {E_POINTER, "E_POINTER"},
    {E_FAIL, "E_FAIL"},
    {E_NOTIMPL, "E_NOTIMPL"},
};

const char* Usage()
{
    return "usage: fdtvalue TYPE TEXT [--locale LCID]\n"
           "       fdtvalue --demo\n"
           "       fdtvalue --help\n"
           "\n"
           "Converts TEXT to TYPE as the control converts a value typed by the user, and prints the result.\n"
           "TYPE: i2 i4 r4 r8 cy date bstr bool dec i1 ui1 ui2 ui4 bytes (bytes: hexadecimal digits).\n"
           "LCID: the user's locale, 0x409 (English, the default) or 0x407 (German).\n";
}

// The returned pointer refers to the constant table, so it stays valid for the whole run; null
// means the name is unknown.
const TypeName* FindType(std::string_view name)
{
    for (const TypeName& type : kTypes)
        if (name == type.name)
            return &type;
    return nullptr;
}

// The name alone where it is known, for the table.
std::string HResultShortText(HRESULT hr)
{
    for (const HResultName& known : kHResultNames)
        if (known.hr == hr)
            return known.name;
    // "0x", eight digits and the terminator take 11 characters, so 16 are enough.
    char hex[16];
    std::snprintf(hex, sizeof(hex), "0x%08X", static_cast<unsigned>(hr));
    return hex;
}

// Gives name and number together, for example "DISP_E_TYPEMISMATCH (0x80020005)", or the number
// alone when the code is not in the table.
std::string HResultText(HRESULT hr)
{
    char hex[16];
    std::snprintf(hex, sizeof(hex), "0x%08X", static_cast<unsigned>(hr));
    for (const HResultName& known : kHResultNames)
        if (known.hr == hr)
            return std::string(known.name) + " (" + hex + ")";
    return hex;
}

// The value as the user would see it in the current locale.
std::string Shown(const VARIANT& value)
{
    // Byte arrays go through the hexadecimal helper; every other type is converted to text below.
    if (value.vt == (VT_ARRAY | VT_UI1)) {
        CComBSTR hex;
        if (FAILED(ByteArrayToHexBSTR(&value, &hex, false)))
            return "<bytes>";
        // Two digits stand for one byte, so "0AFF42" has length 6 and is reported as 3 bytes.
        return std::to_string(SysStringLen(hex) / 2) + " bytes " + WideToUtf8(hex.m_str);
    }
    // A BOOL reads better as True/False than as the number it stands for.
    const ULONG flags = value.vt == VT_BOOL ? VARIANT_ALPHABOOL : 0;
    // The conversion back to text uses the same function and the same current locale as the
    // conversion being shown. A failure gives a placeholder, so callers can print the result
    // without checking it.
    CComVariant text;
    if (FAILED(ChangeFdtVariantType(&text, &value, VT_BSTR, 0, flags)))
        return "<no text>";
    return "\"" + WideToUtf8(text.bstrVal) + "\"";
}

// A locale number such as 0x407; only locales of the platform's table are accepted.
bool ParseLocale(const char* text, LCID* lcid)
{
    char* end = nullptr;
    // Base 0 takes the base from the prefix: "0x407" and "1031" both give 1031, while a leading 0
    // means octal.
    const unsigned long value = std::strtoul(text, &end, 0);
    // Refuses text without digits, trailing characters as in "0x407x", zero, and numbers over 16
    // bits. "-1" wraps to a huge unsigned value and fails the last test.
    if (end == text || *end != '\0' || value == 0 || value > 0xFFFF)
        return false;
    *lcid = static_cast<LCID>(value);
    // An lcid that resolves to a different table entry counts as unknown. The output is already
    // written at this point, so use it only when the result is true.
    return ResolveLocale(*lcid).lcid == *lcid;
}

// The user locale must be set before this call, because both the conversion and Shown work in the
// current one. The result goes to stdout and a failure to stderr.
int ConvertOne(const TypeName& type, const std::string& utf8Text)
{
    CComVariant source(Utf8ToWide(utf8Text).c_str());
    CComVariant result;
    const HRESULT hr = ChangeFdtVariantType(&result, &source, type.type);
    if (FAILED(hr)) {
        std::fprintf(stderr, "fdtvalue: cannot convert \"%s\" to %s: %s\n", utf8Text.c_str(), type.name,
                     HResultText(hr).c_str());
        return kExitConversionFailed;
    }
    std::printf("%s %s\n", type.name, Shown(result).c_str());
    return kExitOk;
}

// Leaves the default locale set to lcid; Demo saves the earlier one and puts it back.
void DemoTable(LCID lcid, const char* localeName)
{
    // "12.5" and "12,5" are both here because the decimal separator differs between the two
    // locales.
    static const wchar_t* const texts[] = {L"12.5", L"12,5", L"-7", L"", L"True", L"0AFF", L"abc"};
    static const char* const types[] = {"i4", "r8", "bool", "bytes"};
    SetUserDefaultLCID(lcid);
    std::printf("\n%s (0x%04X)\n%-8s", localeName, static_cast<unsigned>(lcid), "text");
    for (const char* name : types)
        std::printf(" | %-20s", name);
    std::printf("\n");
    for (const wchar_t* text : texts) {
        // The quotes count towards the width: "12.5" takes 6 of the 8 columns and the empty text
        // takes 2.
        std::printf("%-8s", ("\"" + WideToUtf8(std::wstring_view(text)) + "\"").c_str());
        for (const char* name : types) {
            CComVariant source(text);
            CComVariant result;
            const HRESULT hr = ChangeFdtVariantType(&result, &source, FindType(name)->type);
            // The short form keeps the columns aligned: DISP_E_TYPEMISMATCH has 19 characters and
            // fits into 20, but with its number it would need 32.
            std::printf(" | %-20s", SUCCEEDED(hr) ? Shown(result).c_str() : HResultShortText(hr).c_str());
        }
        std::printf("\n");
    }
}

int Demo()
{
    const LCID saved = GetUserDefaultLCID();
    std::printf("ChangeFdtVariantType of texts, as values typed by the user\n");
    DemoTable(LCID_ENGLISH_US, "English");
    DemoTable(LCID_GERMAN, "German");
    SetUserDefaultLCID(saved);

    CComVariant bytes;
    // Type and array are set by hand, which hands the array to the variant; its destructor
    // releases it.
    bytes.vt = VT_ARRAY | VT_UI1;
    bytes.parray = SafeArrayCreateVector(VT_UI1, 0, 3);
    const BYTE values[] = {0x0A, 0xFF, 0x42};
    for (LONG i = 0; i < 3; ++i)
        SafeArrayPutElement(bytes.parray, &i, &values[i]);
    CComBSTR hex;
    const HRESULT toText = ByteArrayToHexBSTR(&bytes, &hex, false);
    CComVariant back;
    const HRESULT toBytes = HexBSTRToByteArray(&back, hex, true);
    std::printf("\nHex round trip: bytes 0A FF 42 -> \"%s\" (%s) -> %s (%s), %s\n", WideToUtf8(hex.m_str).c_str(),
                HResultText(toText).c_str(), Shown(back).c_str(), HResultText(toBytes).c_str(),
                AreFdtVariantsEqual(bytes, back) ? "equal" : "DIFFERENT");

    CComVariant list;
    list.vt = VT_ARRAY | VT_BSTR;
    // Each entry is a value, a semicolon and a text. A leading x marks hexadecimal, so x1F is 1 *
    // 16 + 15 = 31, the value looked up below.
    const wchar_t* const entries[] = {L"0;Off", L"1;On", L"x1F;Mode F", L"-5;Minus five"};
    list.parray = SafeArrayCreateVector(VT_BSTR, 0, 4);
    // For strings the element argument is the BSTR itself, not its address. The array stores its
    // own copy, so the temporary may go away after the call.
    for (LONG i = 0; i < 4; ++i)
        SafeArrayPutElement(list.parray, &i, CComBSTR(entries[i]).m_str);
    std::printf("\nEnumeration list [0;Off, 1;On, x1F;Mode F, -5;Minus five]\n");
    ULONG position = 0;
    CComBSTR text;
    if (FindEnumListEntryByValue(list, 31, &position, &text))
        std::printf("  value 31 -> position %u, \"%s\"\n", position, WideToUtf8(text.m_str).c_str());
    LONG value = 0;
    if (FindEnumListEntryByText(list, CComBSTR(L"Minus five"), &position, &value))
        std::printf("  text \"Minus five\" -> position %u, value %d\n", position, value);
    // "on" differs from the entry "On" only in case.
    std::printf("  text \"on\" -> %s\n",
                FindEnumListEntryByText(list, CComBSTR(L"on"), &position, &value) ? "found" : "not found (case counts)");
    return kExitOk;
}

// Returns the exit code so that main can report and leave in one statement.
int UsageError(const char* message)
{
    std::fprintf(stderr, "fdtvalue: %s\n\n%s", message, Usage());
    return kExitUsage;
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        std::vector<std::string> arguments(argv + 1, argv + argc);
        if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
            std::printf("%s", Usage());
            return kExitOk;
        }
        if (arguments.size() == 1 && arguments[0] == "--demo")
            return Demo();

        // Alone, these options were handled above, so here they stand beside other arguments. This
        // also refuses them as TEXT.
        for (const std::string& argument : arguments)
            if (argument == "--demo" || argument == "--help" || argument == "-h")
                return UsageError((argument + " takes no other arguments").c_str());

        LCID lcid = LCID_ENGLISH_US;
        std::vector<std::string> positional;
        for (size_t i = 0; i < arguments.size(); ++i) {
            if (arguments[i] == "--locale") {
                if (i + 1 >= arguments.size())
                    return UsageError("--locale needs a locale number such as 0x407");
                // The increment consumes the locale number, so the loop does not take it for TYPE
                // or TEXT, and the message below names it.
                if (!ParseLocale(arguments[++i].c_str(), &lcid))
                    return UsageError(("unknown locale \"" + arguments[i] + "\" (known: 0x409, 0x407)").c_str());
            } else if (arguments[i].size() > 2 && arguments[i].starts_with("--")) {
                return UsageError(("unknown option \"" + arguments[i] + "\"").c_str());
            } else {
                // Texts with a single dash, such as "-7", arrive here, so negative numbers need no
                // escaping. A bare "--" is accepted as text too.
                positional.push_back(arguments[i]);
            }
        }
        // An empty TEXT still counts as an argument; running the tool without arguments ends here.
        if (positional.size() != 2)
            return UsageError("expected TYPE and TEXT");
        const TypeName* type = FindType(positional[0]);
        if (type == nullptr)
            return UsageError(("unknown type \"" + positional[0] + "\"").c_str());
        // Set only after the whole command line is accepted, and before ConvertOne, which depends
        // on it.
        SetUserDefaultLCID(lcid);
        return ConvertOne(*type, positional[1]);
    } catch (const ComOutOfMemory&) {
        std::fprintf(stderr, "fdtvalue: out of memory\n");
        return kExitConversionFailed;
    }
}
