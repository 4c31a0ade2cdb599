#pragma once
// Helpers the VARIANT calls share inside this library.
#include "Variant.h"

// A known combination of base type and the VT_ARRAY/VT_BYREF flags.
bool IsValidVariantType(VARTYPE vt);
// A shallow view of the value src holds: a VT_BYREF source is read through its reference. The view owns
// nothing.
HRESULT DereferenceVariant(const VARIANT* src, VARIANT* view);
