#pragma once
// Where a failure began: the HRESULT macros note the file, line, expression and code of a failure in a
// slot of the calling thread, so a failure that crossed a worker, a DTM message and three class levels can
// still be traced to its first line. Nothing is written on success.
#include <cstdint>
#include <string>

struct FailureOrigin {
    const char* file = nullptr;
    int line = 0;
    const char* expression = nullptr;
    std::int32_t hr = 0;

    bool IsSet() const { return file != nullptr; }
    // "file:line: expression (0x80004005)"; empty when nothing was noted.
    std::string Describe() const;
};

// Notes a failure. While the same code travels up through the macros the deepest place is kept; a
// different code starts a new origin (a failure turned into another one, or a later, unrelated failure).
void NoteFailureOrigin(const char* file, int line, const char* expression, std::int32_t hr) noexcept;
// The origin noted on this thread since the last reset.
const FailureOrigin& LastFailureOrigin() noexcept;
void ResetFailureOrigin() noexcept;

// A top-level call: starts with an empty slot, so what it finds afterwards belongs to this call.
class FailureOriginScope {
public:
    FailureOriginScope() { ResetFailureOrigin(); }
    FailureOriginScope(const FailureOriginScope&) = delete;
    FailureOriginScope& operator=(const FailureOriginScope&) = delete;
    // The origin of result, when result is the failure that was noted last.
    const FailureOrigin* OriginOf(std::int32_t result) const;
};
