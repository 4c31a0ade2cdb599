#pragma once
// Readers of an enumerated parameter's list of choices: a VT_ARRAY|VT_BSTR of entries "value;text",
// the value decimal or, after an x or X, hexadecimal ("0x1F;Mode F"). Entries count from 0.
#include "platform/com/Bstr.h"
#include "platform/com/Variant.h"

HRESULT GetEnumListCount(const VARIANT& list, ULONG* count);
HRESULT GetEnumListEntry(const VARIANT& list, ULONG position, LONG* value, BSTR* text);
bool FindEnumListEntryByValue(const VARIANT& list, LONG value, ULONG* position, BSTR* text);
// The display texts are compared case-sensitively in the user's default locale.
bool FindEnumListEntryByText(const VARIANT& list, BSTR text, ULONG* position, LONG* value);
