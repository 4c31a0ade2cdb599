/*
 * Keeps one failure record per thread; a note with the code already held is dropped, so the
 * innermost report stays while a failure climbs through its callers.
 */
#include "FailureOrigin.h"

#include <cstdio>

namespace {
thread_local FailureOrigin t_origin;
}

std::string FailureOrigin::Describe() const
{
    if (!IsSet())
        return {};
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
    return std::string(file) + ":" + std::to_string(line) + ": " + (expression ? expression : "") + " (" + code + ")";
}

void NoteFailureOrigin(const char* file, int line, const char* expression, std::int32_t hr) noexcept
{
    if (t_origin.IsSet() && t_origin.hr == hr)
        return;
    t_origin = FailureOrigin{file, line, expression, hr};
}

const FailureOrigin& LastFailureOrigin() noexcept
{
    return t_origin;
}

void ResetFailureOrigin() noexcept
{
    t_origin = FailureOrigin{};
}

// The pointer leads into the calling thread's slot, so a later note or reset changes what it
// shows.
const FailureOrigin* FailureOriginScope::OriginOf(std::int32_t result) const
{
    const FailureOrigin& origin = LastFailureOrigin();
    return origin.IsSet() && origin.hr == result ? &origin : nullptr;
}
