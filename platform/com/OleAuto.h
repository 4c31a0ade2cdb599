#pragma once
// The Var<To>From<From> conversions of OLE Automation for the thirteen value types, with the platform's
// rules: floating values round half to even into integers, out of range gives DISP_E_OVERFLOW, text that
// is no number gives DISP_E_TYPEMISMATCH. Text conversions use the locale's decimal and thousands
// separators. The FromDisp forms read the object's default value (DISPID_VALUE) and convert that.
//
// Simplified: the Gregorian calendar only (VARIANT_CALENDAR_HIJRI and VARIANT_LOCALBOOL change nothing),
// no user overrides, no currency symbols or hexadecimal in number texts.
//
// Choices where the platform's answer is its own (written once here):
//  - R8 to text uses 15 significant digits, R4 7; the shortest form of those digits, exponent written
//    as "E+NN"/"E-NN" when the number is below 1e-5 or has more integer digits than shown.
//  - Infinity and NaN have no text: conversion to text gives the locale-free "1.#INF", "-1.#INF", "1.#QNAN".
//  - Dates: text in the locale's short date (0x409 "M/d/yyyy", 0x407 "dd.MM.yyyy"; "yyyy" always shows
//    four digits) followed by " h:mm:ss AM/PM" (0x409) or " HH:mm:ss" (0x407) when there is a time of day;
//    a date of day 0 with a time shows only the time. The time rounds to the nearest second.
//    VAR_DATEVALUEONLY / VAR_TIMEVALUEONLY show only that part. Reading accepts the locale's date (day and
//    month of one or two digits, a year of 1 to 4 digits; two-digit years 00-29 are 2000-2029, 30-99
//    1930-1999), an optional time "h:mm[:ss]" with optional AM/PM, a time alone (day 0), and ISO
//    "yyyy-mm-dd[ hh:mm[:ss]]" (also with 'T' before the time). A plain number is no date
//    (DISP_E_TYPEMISMATCH). Years 100 to 9999 (DATE -657434 to 2958465.99999): numbers outside give
//    DISP_E_OVERFLOW into DATE, and VarBstrFromDate answers E_INVALIDARG for them.
//  - Negative dates: the integer part counts days back from day 0, the fraction is the time of day counted
//    away from day 0 (-1.25 is 1899-12-29 06:00, -0.5 is 1899-12-30 12:00).
//  - Text to number: white space around, a sign, digits with the locale's thousands separator anywhere in
//    the integer part (so German "1.5" is 15), the locale's decimal separator, an exponent "e"/"E" with an
//    optional sign. Nothing else (no hexadecimal, currency signs or parentheses); an empty text is no number.
//  - Text to BOOL: "True"/"False" in any case (white space around allowed), else a number (non-zero is
//    VARIANT_TRUE).
//  - BOOL to an unsigned type gives the value's bits (VARIANT_TRUE into UI1 is 255, into UI4 0xFFFFFFFF);
//    to signed types and reals -1 / 0.
//  - R4/R8/DATE into CY and DECIMAL: the value as shown with 15 (R4: 7) significant digits, so 0.1 is
//    exactly 0.1; then rounded half to even to 4 decimals (CY) or into the 96-bit mantissa (DECIMAL).
//    Into integers the binary value itself rounds half to even.
//  - CY and DECIMAL to text: the digits with the locale's decimal separator, trailing fraction zeros
//    removed; DECIMAL reads 29 significant digits exactly and rounds further fraction digits half to even.
//  - The FromDisp forms answer DISP_E_TYPEMISMATCH for a null object or a default value that is again an
//    object; the object's own failure is handed on.
//  - VarCmp: VT_NULL on either side gives VARCMP_NULL; numbers (including VT_BOOL -1/0, VT_EMPTY as 0,
//    CY, DECIMAL, DATE) compare by value; two texts (VT_EMPTY as the empty text) by CompareString with the
//    NORM_ flags; a number sorts before a text; objects compare by their default value; arrays and
//    VT_ERROR give DISP_E_TYPEMISMATCH; a NaN gives VARCMP_NULL.
//  - CompareString (any locale): letters by their base letter (Latin-1 accents fold to it), then by
//    accent, then lower case before upper case; symbols before digits before letters; at equal base
//    letters the shorter text first. NORM_IGNORECASE, NORM_IGNORENONSPACE, NORM_IGNORESYMBOLS honoured.
#include "Unknown.h"
#include "Variant.h"

// Source -> destination. Each declares the 13 x 13 table the value services need.
#define LUMIVEX_DECLARE_VAR_FROM(To, ToType)                                        \
    HRESULT Var##To##FromI2(SHORT in, ToType* out);                                 \
    HRESULT Var##To##FromI4(LONG in, ToType* out);                                  \
    HRESULT Var##To##FromR4(FLOAT in, ToType* out);                                 \
    HRESULT Var##To##FromR8(DOUBLE in, ToType* out);                                \
    HRESULT Var##To##FromCy(CY in, ToType* out);                                    \
    HRESULT Var##To##FromDate(DATE in, ToType* out);                                \
    HRESULT Var##To##FromStr(const OLECHAR* in, LCID lcid, ULONG flags, ToType* out); \
    HRESULT Var##To##FromDisp(IDispatch* in, LCID lcid, ToType* out);               \
    HRESULT Var##To##FromBool(VARIANT_BOOL in, ToType* out);                        \
    HRESULT Var##To##FromDec(const DECIMAL* in, ToType* out);                       \
    HRESULT Var##To##FromI1(CHAR in, ToType* out);                                  \
    HRESULT Var##To##FromUI1(BYTE in, ToType* out);                                 \
    HRESULT Var##To##FromUI2(USHORT in, ToType* out);                               \
    HRESULT Var##To##FromUI4(ULONG in, ToType* out);                                \
    HRESULT Var##To##FromI8(LONG64 in, ToType* out);                                \
    HRESULT Var##To##FromUI8(ULONG64 in, ToType* out);

LUMIVEX_DECLARE_VAR_FROM(I2, SHORT)
LUMIVEX_DECLARE_VAR_FROM(I4, LONG)
LUMIVEX_DECLARE_VAR_FROM(R4, FLOAT)
LUMIVEX_DECLARE_VAR_FROM(R8, DOUBLE)
LUMIVEX_DECLARE_VAR_FROM(Cy, CY)
LUMIVEX_DECLARE_VAR_FROM(Date, DATE)
LUMIVEX_DECLARE_VAR_FROM(Bool, VARIANT_BOOL)
LUMIVEX_DECLARE_VAR_FROM(Dec, DECIMAL)
LUMIVEX_DECLARE_VAR_FROM(I1, CHAR)
LUMIVEX_DECLARE_VAR_FROM(UI1, BYTE)
LUMIVEX_DECLARE_VAR_FROM(UI2, USHORT)
LUMIVEX_DECLARE_VAR_FROM(UI4, ULONG)
LUMIVEX_DECLARE_VAR_FROM(I8, LONG64)
LUMIVEX_DECLARE_VAR_FROM(UI8, ULONG64)
#undef LUMIVEX_DECLARE_VAR_FROM

// To text: the locale decides separators and date format. A failure leaves *out null.
HRESULT VarBstrFromI2(SHORT in, LCID lcid, ULONG flags, BSTR* out);
HRESULT VarBstrFromI4(LONG in, LCID lcid, ULONG flags, BSTR* out);
HRESULT VarBstrFromR4(FLOAT in, LCID lcid, ULONG flags, BSTR* out);
HRESULT VarBstrFromR8(DOUBLE in, LCID lcid, ULONG flags, BSTR* out);
HRESULT VarBstrFromCy(CY in, LCID lcid, ULONG flags, BSTR* out);
HRESULT VarBstrFromDate(DATE in, LCID lcid, ULONG flags, BSTR* out);
HRESULT VarBstrFromDisp(IDispatch* in, LCID lcid, ULONG flags, BSTR* out);
// "True"/"False" (VARIANT_ALPHABOOL behaviour; the platform's localized words are not kept).
HRESULT VarBstrFromBool(VARIANT_BOOL in, LCID lcid, ULONG flags, BSTR* out);
HRESULT VarBstrFromDec(const DECIMAL* in, LCID lcid, ULONG flags, BSTR* out);
HRESULT VarBstrFromI1(CHAR in, LCID lcid, ULONG flags, BSTR* out);
HRESULT VarBstrFromUI1(BYTE in, LCID lcid, ULONG flags, BSTR* out);
HRESULT VarBstrFromUI2(USHORT in, LCID lcid, ULONG flags, BSTR* out);
HRESULT VarBstrFromUI4(ULONG in, LCID lcid, ULONG flags, BSTR* out);
HRESULT VarBstrFromI8(LONG64 in, LCID lcid, ULONG flags, BSTR* out);
HRESULT VarBstrFromUI8(ULONG64 in, LCID lcid, ULONG flags, BSTR* out);

// Comparison results of VarCmp and VarBstrCmp.
constexpr HRESULT VARCMP_LT = 0;
constexpr HRESULT VARCMP_EQ = 1;
constexpr HRESULT VARCMP_GT = 2;
constexpr HRESULT VARCMP_NULL = 3;

// NORM_IGNORECASE and the other comparison flags of CompareString and VarBstrCmp.
constexpr DWORD NORM_IGNORECASE = 0x00000001;
constexpr DWORD NORM_IGNORENONSPACE = 0x00000002;
constexpr DWORD NORM_IGNORESYMBOLS = 0x00000004;

HRESULT VarCmp(const VARIANT* left, const VARIANT* right, LCID lcid, ULONG flags);
HRESULT VarBstrCmp(BSTR left, BSTR right, LCID lcid, ULONG flags);

// CompareString's results: CSTR_LESS_THAN 1, CSTR_EQUAL 2, CSTR_GREATER_THAN 3; 0 on bad arguments.
constexpr int CSTR_LESS_THAN = 1;
constexpr int CSTR_EQUAL = 2;
constexpr int CSTR_GREATER_THAN = 3;
// Lengths of -1 mean "up to the terminator".
int CompareStringW(LCID lcid, DWORD flags, const wchar_t* left, int leftLength, const wchar_t* right,
                   int rightLength);
#define CompareString CompareStringW
