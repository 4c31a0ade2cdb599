#pragma once
// The few value conversions the simulator needs, kept here so that the peer answers the same way
// whatever the platform's conversion layer does: numbers read with '.' as decimal point.
#include <optional>
#include <string>
#include <vector>

#include "platform/com/ComVariant.h"

namespace dtmsim {

// VT_I1 to VT_UI8, VT_INT, VT_UINT, VT_BOOL, VT_R4/VT_R8 holding a whole number, and decimal or
// 0x-hexadecimal text.
std::optional<LONGLONG> ToInteger(const VARIANT& value);
std::optional<ULONG> ToULong(const VARIANT& value);
// Any numeric type or number text.
std::optional<double> ToDouble(const VARIANT& value);
// Reads text as a value of the given type; nullopt when the text is not one.
std::optional<CComVariant> FromText(const std::wstring& text, VARTYPE type);
// The value as the type, or nullopt when it does not fit (out of range, not a number).
std::optional<CComVariant> ConvertTo(const VARIANT& value, VARTYPE type);
// A one-dimensional array whose elements are of elementType, by the VARIANT's type and by the array's
// own, so that fetching an element fills exactly the room it needs.
bool IsVector(const VARIANT& value, VARTYPE elementType);
// The elements of a one-dimensional array of VARIANT; false (and none) for anything else.
bool ReadVariantArray(const VARIANT& value, std::vector<CComVariant>* elements);
// A one-dimensional array of VARIANT, lower bound 0, holding copies of the elements.
CComVariant MakeVariantArray(const std::vector<CComVariant>& elements);
// Same type and value; texts exactly, numbers by value.
bool SameValue(const VARIANT& a, const VARIANT& b);
// Readable text of any value, for the call log ("VT_UI4 1028", "VT_BSTR \"x\"").
std::wstring Describe(const VARIANT& value);
std::wstring ValueText(const VARIANT& value);
// "VT_R4", "R4", or a number.
std::optional<VARTYPE> VartypeFromName(const std::wstring& name);
std::wstring VartypeName(VARTYPE type);

}  // namespace dtmsim
