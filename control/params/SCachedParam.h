#pragma once
// One value kept by the change cache: an edit waiting to be applied, or a value that the DTM reported.
#include "platform/com/ComVariant.h"
#include "platform/com/ComTypes.h"

// Where a cached value came from. Removing the outdated entries up to a stamp drops every entry whose
// stamp is at most that stamp, so the reported values go first and the page's edits only with them.
constexpr ULONG LUMIVEX_CACHE_STAMP_REPORTED = 0x1;  // the DTM's list of changed values, invalid values it reported
constexpr ULONG LUMIVEX_CACHE_STAMP_CHECK = 0x400;   // written by validation: every edit made in the page

struct SCachedParam {
    ULONG ulParamId = 0;
    CComVariant varValue;
    // The parameter status word to show with the value.
    ULONG ulFlags = 0;
    ULONG ulStamp = 0;
};
