#pragma once
// Owns a SAFEARRAY until it is handed to a VARIANT, so that every failure path destroys it.
#include <memory>

#include "platform/com/SafeArray.h"

struct SafeArrayDestroyer {
    void operator()(SAFEARRAY* array) const noexcept { SafeArrayDestroy(array); }
};
using SafeArrayHolder = std::unique_ptr<SAFEARRAY, SafeArrayDestroyer>;

// Clears dest and gives it the array under VT_ARRAY | elementType.
inline void MoveArrayInto(VARIANT* dest, SafeArrayHolder& array, VARTYPE elementType) noexcept
{
    VariantClear(dest);
    dest->vt = static_cast<VARTYPE>(VT_ARRAY | elementType);
    dest->parray = array.release();
}
