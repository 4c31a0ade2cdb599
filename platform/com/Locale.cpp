/*
 * Answers locale queries from a constant table, with the user and system defaults held in two
 * process-wide atomics. GetLocaleInfoW resolves the id to a table row, picks or builds the
 * requested text and hands it to CopyOut for the size check. ResolveLocale always yields a row:
 * default ids go through the stored settings, unknown ids through the user locale, and an unknown
 * stored setting ends at the first row. The rows are static, so references to them stay valid.
 */
#include "Locale.h"

#include <atomic>
#include <cwchar>
#include <iterator>

#include "Variant.h"

namespace {
// The first row is also the last fallback, so its position matters.
constexpr LocaleInfo kLocales[] = {
    {LCID_ENGLISH_US, L".", L",", L",", L"M/d/yyyy", L"h:mm:ss tt", L"ENU", L"English", L"AM", L"PM"},
    {LCID_GERMAN, L",", L".", L";", L"dd.MM.yyyy", L"HH:mm:ss", L"DEU", L"German", L"", L""},
    {0x0809, L".", L",", L",", L"dd/MM/yyyy", L"HH:mm:ss", L"ENG", L"English", L"AM", L"PM"},
    {0x040C, L",", L"\u00A0", L";", L"dd/MM/yyyy", L"HH:mm:ss", L"FRA", L"French", L"", L""},
    {LOCALE_INVARIANT, L".", L",", L",", L"MM/dd/yyyy", L"HH:mm:ss", L"IVL", L"Invariant Language", L"AM",
     L"PM"},
};
constexpr WORD kSublanguageDefault = 1;
constexpr LCID kLanguageIdMask = 0xFFFF;

std::atomic<LCID> g_userLocale{LCID_ENGLISH_US};
std::atomic<LCID> g_systemLocale{LCID_ENGLISH_US};

const LocaleInfo* FindLocale(LCID lcid)
{
    const LCID language = lcid & kLanguageIdMask;
    for (const LocaleInfo& info : kLocales) {
        if (info.lcid == language)
            return &info;
    }
    // A primary language alone, or another country of a known language, takes that language's main locale.
    if (language != LOCALE_INVARIANT && PRIMARYLANGID(language) != LOCALE_NEUTRAL) {
        // Keeps the low 10 bits and sets sublanguage 1: 0x0807 gives primary 0x07, then 0x0407.
        const LCID main = MAKELANGID(PRIMARYLANGID(language), kSublanguageDefault);
        for (const LocaleInfo& info : kLocales) {
            if (info.lcid == main)
                return &info;
        }
    }
    return nullptr;
}

const LocaleInfo& FallbackLocale() { return kLocales[0]; }

// Looks the stored id up with FindLocale and not ResolveLocale; a stored LOCALE_USER_DEFAULT would
// otherwise make the two call each other without end.
const LocaleInfo& UserLocale()
{
    const LocaleInfo* info = FindLocale(g_userLocale.load());
    return info ? *info : FallbackLocale();
}

int CopyOut(const wchar_t* text, wchar_t* data, int size)
{
    const int needed = static_cast<int>(std::wcslen(text)) + 1;
    // Size 0 is a query, answered before data is looked at, so data may be null; "ENU" gives 4.
    if (size == 0)
        return needed;
    if (data == nullptr || size < needed)
        return 0;
    std::wmemcpy(data, text, static_cast<size_t>(needed));
    return needed;
}
}  // namespace

const LocaleInfo& ResolveLocale(LCID lcid)
{
    const LCID language = lcid & kLanguageIdMask;
    // The sort bits are masked off first, so a default id that carries some is still seen as a
    // default.
    if (language == LOCALE_NEUTRAL || language == LOCALE_USER_DEFAULT)
        return UserLocale();
    if (language == LOCALE_SYSTEM_DEFAULT) {
        const LocaleInfo* info = FindLocale(g_systemLocale.load());
        return info ? *info : FallbackLocale();
    }
    const LocaleInfo* info = FindLocale(language);
    return info ? *info : UserLocale();
}

LCID GetUserDefaultLCID() { return g_userLocale.load(); }

LCID GetSystemDefaultLCID() { return g_systemLocale.load(); }

void SetUserDefaultLCID(LCID lcid) { g_userLocale.store(lcid); }

void SetSystemDefaultLCID(LCID lcid) { g_systemLocale.store(lcid); }

int GetLocaleInfoW(LCID lcid, LCTYPE type, wchar_t* data, int size)
{
    if (size < 0)
        return 0;
    const LocaleInfo& info = ResolveLocale(lcid);
    // Holds the texts built here; it must live until CopyOut has read it.
    wchar_t language[8] = {};
    const wchar_t* text = nullptr;
    switch (type & ~LOCALE_NOUSEROVERRIDE) {
    case LOCALE_SDECIMAL:
        text = info.decimal;
        break;
    case LOCALE_STHOUSAND:
        text = info.thousand;
        break;
    case LOCALE_SLIST:
        text = info.list;
        break;
    case LOCALE_SSHORTDATE:
        text = info.shortDate;
        break;
    case LOCALE_STIMEFORMAT:
        text = info.timeFormat;
        break;
    case LOCALE_SENGLANGUAGE:
        text = info.englishName;
        break;
    case LOCALE_SABBREVLANGNAME:
        text = info.abbreviation;
        break;
    case LOCALE_S1159:
        text = info.morning;
        break;
    case LOCALE_S2359:
        text = info.afternoon;
        break;
    case LOCALE_SDATE:
    case LOCALE_STIME: {
        // The first character of the pattern that is no field letter.
        const wchar_t* pattern = (type & ~LOCALE_NOUSEROVERRIDE) == LOCALE_SDATE ? info.shortDate : info.timeFormat;
        language[0] = L'\0';
        // For "dd.MM.yyyy" this stops at the first dot. A pattern of field letters alone would
        // leave the text empty.
        for (const wchar_t* c = pattern; *c; ++c) {
            if (std::wcschr(L"dMyhHmst", *c) == nullptr) {
                language[0] = *c;
                language[1] = L'\0';
                break;
            }
        }
        text = language;
        break;
    }
    case LOCALE_ILANGUAGE:
        // Reports the id of the resolved row, so asking for 0x0807 gives "0407".
        std::swprintf(language, std::size(language), L"%04X", static_cast<unsigned>(info.lcid));
        text = language;
        break;
    default:
        return 0;
    }
    return CopyOut(text, data, size);
}
