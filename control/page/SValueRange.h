#pragma once
// The range and default that the DTM reported for one parameter of the shown page.
#include <utility>
#include <vector>

#include "platform/com/ComVariant.h"

struct SValueRange {
    SValueRange(const VARIANT& minimumValue, const VARIANT& maximumValue, const VARIANT& defaultValue)
        : minimum(minimumValue), maximum(maximumValue), defaultValue(defaultValue)
    {
    }

    CComVariant minimum;
    CComVariant maximum;
    CComVariant defaultValue;
};

// Parameter id to range, in the order page preparation met the variables. Keys may repeat when two
// variables share a value object: entries are appended without a lookup.
using ValueRangeTable = std::vector<std::pair<ULONG, SValueRange>>;

// Equal when both are VT_NULL, or when both have the same type and the platform's comparison in the
// user default locale says equal; values of different types are different.
bool ValueRangeValuesEqual(const VARIANT& left, const VARIANT& right);
