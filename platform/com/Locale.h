#pragma once
// Simplified: a fixed table without user overrides; the settings are process-wide.
// Locales: a small table (at least 0x409 English, 0x407 German); LCID 0, LOCALE_USER_DEFAULT and
// LOCALE_SYSTEM_DEFAULT resolve to a user and a system locale that tests can set.
#include "ComTypes.h"

constexpr LCID LOCALE_NEUTRAL = 0x0000;
constexpr LCID LOCALE_INVARIANT = 0x007F;
constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;
constexpr LCID LCID_ENGLISH_US = 0x0409;
constexpr LCID LCID_GERMAN = 0x0407;

using LCTYPE = DWORD;
constexpr LCTYPE LOCALE_SDECIMAL = 0x0000000E;
constexpr LCTYPE LOCALE_STHOUSAND = 0x0000000F;
constexpr LCTYPE LOCALE_SSHORTDATE = 0x0000001F;
constexpr LCTYPE LOCALE_STIMEFORMAT = 0x00001003;
constexpr LCTYPE LOCALE_SLIST = 0x0000000C;
constexpr LCTYPE LOCALE_SENGLANGUAGE = 0x00001001;
constexpr LCTYPE LOCALE_SABBREVLANGNAME = 0x00000003;
constexpr LCTYPE LOCALE_ILANGUAGE = 0x00000001;
constexpr LCTYPE LOCALE_S1159 = 0x00000028;  // morning designator ("AM")
constexpr LCTYPE LOCALE_S2359 = 0x00000029;  // afternoon designator ("PM")
constexpr LCTYPE LOCALE_SDATE = 0x0000001D;  // date separator of the short date
constexpr LCTYPE LOCALE_STIME = 0x0000001E;  // time separator

struct LocaleInfo {
    LCID lcid;
    const wchar_t* decimal;
    const wchar_t* thousand;
    const wchar_t* list;
    const wchar_t* shortDate;  // "M/d/yyyy"
    const wchar_t* timeFormat;  // "h:mm:ss tt"
    const wchar_t* abbreviation;  // "ENU"
    const wchar_t* englishName;
    const wchar_t* morning;  // "AM"; what "tt" shows before noon
    const wchar_t* afternoon;  // "PM"
};

// Known: 0x409 English (United States), 0x809 English (United Kingdom), 0x407 German (Germany),
// 0x40C French (France) and 0x7F invariant; a primary language alone (9, 7, 0xC), or another country of
// one of these languages (0xC07 German (Austria)), takes the language's main locale.
// The sort bits above the language id are ignored.
// The locale that lcid names after default resolution; an unknown locale falls back to the user's
// (and an unknown user locale to 0x409).
const LocaleInfo& ResolveLocale(LCID lcid);
LCID GetUserDefaultLCID();
LCID GetSystemDefaultLCID();
// Stand-in controls for tests and the host; both start as 0x409. Safe to call from any thread.
void SetUserDefaultLCID(LCID lcid);
void SetSystemDefaultLCID(LCID lcid);
// Number of characters written including the terminator; with size 0 the size needed; 0 on failure
// (unknown type, or room too small). LOCALE_NOUSEROVERRIDE in type is accepted and changes nothing.
int GetLocaleInfoW(LCID lcid, LCTYPE type, wchar_t* data, int size);
#define GetLocaleInfo GetLocaleInfoW

#define MAKELANGID(primary, sub) ((static_cast<WORD>(sub) << 10) | static_cast<WORD>(primary))
#define PRIMARYLANGID(lgid) (static_cast<WORD>(lgid) & 0x3ff)
#define LANGIDFROMLCID(lcid) (static_cast<WORD>(lcid))
