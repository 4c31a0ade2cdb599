// The value layer: a text from outside changed to every type in both locales, a VARIANT from outside
// changed to every type and compared, enumeration lists, hex byte texts, formats with arguments of their
// own types, and packed records unpacked and packed again.
#include <vector>

#include "FuzzGlobals.h"
#include "FuzzInput.h"
#include "FDT_Toolkit/values/FdtEnumList.h"
#include "FDT_Toolkit/values/FdtText.h"
#include "FDT_Toolkit/values/FdtVariantConversion.h"
#include "FDT_Toolkit/values/ParamUpdateInfo.h"
#include "FDT_Toolkit/values/ProgressEvent.h"
#include "FDT_Toolkit/values/VAPacker.h"

namespace {

// The list ends with the byte array, 0x2000 | 0x11 = 0x2011, so a plain text or number is also
// asked to become an array. Together with the two locales it gives 38 rounds for one source value.
const VARTYPE kTypes[] = {VT_I1, VT_UI1, VT_I2, VT_UI2, VT_I4, VT_UI4, VT_INT, VT_UINT, VT_I8, VT_UI8, VT_R4,
                          VT_R8, VT_BOOL, VT_DATE, VT_CY, VT_DECIMAL, VT_BSTR, VT_ERROR,
                          static_cast<VARTYPE>(VT_ARRAY | VT_UI1)};
const LCID kLocales[] = {FuzzRun::kEnglish, FuzzRun::kGerman};

// Results are dropped throughout: a conversion may refuse a value, and the run just goes on to the
// next type. The default locale is changed as a side effect and not put back, so the German one,
// last in the list, is still set when the loop ends and when the number conversion below it runs.
void ChangeToEveryType(const VARIANT& source)
{
    for (LCID locale : kLocales) {
        SetUserDefaultLCID(locale);
        for (VARTYPE type : kTypes) {
            CComVariant changed;
            if (SUCCEEDED(ChangeFdtVariantType(&changed, &source, type, locale))) {
                // The way back to text starts from the converted value, not from the source, so it
                // covers each type as a source as well as a target. The comparison takes the two
                // values as they are; they may differ, since 1.5 cannot survive as an integer.
                CComVariant back;
                ChangeFdtVariantType(&back, &changed, VT_BSTR, locale);
                AreFdtVariantsEqual(source, changed);
            }
            CComVariant userLocale;
            // No locale is passed here, which is why the default is set at the top of the loop. It
            // works on the source again, whether or not the call with a locale succeeded.
            ChangeFdtVariantType(&userLocale, &source, type);
        }
    }
    ULONG number = 0;
    VariantToULong(source, &number);
}

// Looks entries up both ways, by value and by text. The position found is not compared with the
// index, because a list from outside may hold duplicates.
void EnumerationList(const VARIANT& list, FuzzInput& input)
{
    ULONG count = 0;
    if (FAILED(GetEnumListCount(list, &count)))
        return;
    // The count comes from the list itself, so the cap of 64 bounds the work: at most 128 lookups
    // follow, two for each entry read.
    for (ULONG i = 0; i < count && i < 64; ++i) {
        LONG value = 0;
        CComBSTR text;
        if (SUCCEEDED(GetEnumListEntry(list, i, &value, &text))) {
            ULONG position = 0;
            CComBSTR found;
            FindEnumListEntryByValue(list, value, &position, &found);
            LONG foundValue = 0;
            FindEnumListEntryByText(list, text, &position, &foundValue);
        }
    }
    // This value comes from the input and need not be in the list, so the lookup can also miss,
    // which the values read from the list itself hardly exercise.
    ULONG position = 0;
    CComBSTR found;
    FindEnumListEntryByValue(list, static_cast<LONG>(input.Number()), &position, &found);
}

// One conversion and its argument, so that the format never asks for what was not passed.
void Format(FuzzInput& input)
{
    std::wstring literal = input.WideText(64);
    std::wstring escaped;
    // The literal becomes part of the format, so each percent sign is doubled: "5%d" turns into
    // "5%%d" and prints as text. Left single, it would consume an argument that was not passed.
    for (wchar_t c : literal)
        escaped += c == L'%' ? std::wstring(L"%%") : std::wstring(1, c);
    const uint8_t pick = input.Byte();
    const uint32_t number = input.Number();
    CComBSTR text;
    switch (pick % 7) {
    case 0: FormatFdtBSTR(&text, (escaped + L"%s").c_str(), CComBSTR(literal.c_str()).m_str); break;
    case 1: FormatFdtBSTR(&text, (escaped + L"%d").c_str(), static_cast<int>(number)); break;
    case 2: FormatFdtBSTR(&text, (escaped + L"%u|%X").c_str(), number, number); break;
    // The star takes an int from the arguments ahead of the value. The remainder keeps the
    // precision within 0 to 39, and the width in the next case within 0 to 299; a number of 301
    // gives a width of 1.
    case 3: FormatFdtBSTR(&text, (escaped + L"%.*f").c_str(), static_cast<int>(number % 40), static_cast<double>(number) / 7); break;
    case 4: FormatFdtBSTR(&text, (escaped + L"%*d").c_str(), static_cast<int>(number % 300), 5); break;
    case 5: FormatFdtBSTR(&text, (escaped + L"%g %e").c_str(), static_cast<double>(static_cast<int32_t>(number)), 1e300); break;
    default: FormatFdtBSTR(&text, (escaped + L"%c%08lX").c_str(), static_cast<int>(number & 0xFFFF), static_cast<unsigned long>(number)); break;
    }
    CComBSTR stripped(literal.c_str());
    RemoveCharsFromBSTR(&stripped, L"&\r\n");
}

// Reads the same VARIANT twice, as a vector of records and as one record, each attempt independent
// of the other. Only what was unpacked is packed again. A record type used here needs FromVariant
// and ToVariant, and must be accepted by UnpackVector and PackVector.
template <class Record>
void Records(const VARIANT& packed)
{
    std::vector<Record> records;
    if (SUCCEEDED(UnpackVector(records, packed))) {
        CComVariant again;
        PackVector(records, &again);
    }
    Record one;
    if (one.FromVariant(packed)) {
        CComVariant again;
        one.ToVariant(&again);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzGlobals::SetUpOnce([] {});
    FuzzRun run;
    FuzzInput input(data, size);
    while (!input.Empty()) {
        switch (input.Byte() % 6) {
        case 0: ChangeToEveryType(CComVariant(input.WideText(128).c_str())); break;
        case 1: ChangeToEveryType(input.Variant()); break;
        // The list is drawn from the input before the function body runs, so the number looked up
        // at its end comes from the bytes after the list.
        case 2: EnumerationList(input.Variant(), input); break;
        case 3: Format(input); break;
        case 4: {
            const CComVariant packed = input.Variant(3);
            // Both record types get the same value, so data shaped for one also meets the other's
            // unpacking.
            Records<SParamUpdateInfo>(packed);
            Records<SProgressEvent>(packed);
            CComVariant first;
            CComVariant second;
            CComVariant pair;
            PackAddressedMsgDoc(packed, input.Variant(), &pair);
            break;
        }
        default: {
            const CComVariant bytes = input.Variant();
            CComBSTR hex;
            ByteArrayToHexBSTR(&bytes, &hex, (input.Byte() & 1) != 0);
            // The text to decode is drawn afresh instead of reusing the hex just produced, so odd
            // lengths and characters that are not hex digits can occur.
            CComVariant back;
            CComBSTR text(input.WideText(128).c_str());
            HexBSTRToByteArray(&back, text, (input.Byte() & 1) != 0);
            break;
        }
        }
    }
    return 0;
}
