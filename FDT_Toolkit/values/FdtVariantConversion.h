#pragma once
// Conversion and comparison of VARIANTs as every part of the system needs them: the extended type change,
// its scalar table, element-wise arrays, byte arrays as hexadecimal text, equality and unsigned reading.
#include "platform/com/SafeArray.h"
#include "platform/com/Variant.h"

// VariantChangeTypeEx plus: empty text becomes zero or FALSE, byte arrays and hexadecimal text convert
// into each other, a scalar becomes a one-element array, an array its first element, arrays convert element
// by element, and a text that only reads as a number still becomes a date. dest may be source.
HRESULT ChangeFdtVariantType(VARIANT* dest, const VARIANT* source, VARTYPE type, LCID lcid = 0, ULONG flags = 0);

// One value of sourceType at source into the room at dest (which owns nothing yet) as destType.
// A text or VARIANT result belongs to the caller.
HRESULT ConvertFdtValue(const void* source, void* dest, VARTYPE sourceType, VARTYPE destType, LCID lcid = 0,
                        ULONG flags = 0);

// A new array of the same bounds holding every element converted; *result is null on failure.
HRESULT ConvertFdtSafeArray(SAFEARRAY* source, SAFEARRAY** result, VARTYPE sourceElementType,
                            VARTYPE destElementType, LCID lcid = 0, ULONG flags = 0);

// Two upper-case digits per byte of a VT_ARRAY|VT_UI1 source. Lenient: any other source gives "".
HRESULT ByteArrayToHexBSTR(const VARIANT* source, BSTR* text, bool lenient);

// A VT_ARRAY|VT_UI1 from hexadecimal digits (either case). An empty text clears dest, or gives an
// empty byte array when emptyArrayFromEmptyText is set.
HRESULT HexBSTRToByteArray(VARIANT* dest, BSTR text, bool emptyArrayFromEmptyText);

bool AreFdtVariantsEqual(const VARIANT& a, const VARIANT& b);

HRESULT VariantToULong(const VARIANT& source, ULONG* value);
