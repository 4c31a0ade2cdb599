/*
 * Scans handler text for a fixed call prefix and reads the number and the quoted name after each
 * occurrence. Text of another form is skipped without an error, so the result may be empty.
 */
#include "PageEventCalls.h"

#include <cwctype>

namespace {

constexpr std::wstring_view kCall = L"window.external.CallEventHandler(";

void SkipSpaces(const std::wstring& text, size_t* at)
{
    while (*at < text.size() && std::iswspace(text[*at]))
        ++*at;
}

// Reads "id, 'Event')" from at; false when the text has another form.
bool ReadArguments(const std::wstring& text, size_t at, PageEventCall* call)
{
    SkipSpaces(text, &at);
    bool negative = false;
    if (at < text.size() && (text[at] == L'-' || text[at] == L'+'))
        negative = text[at++] == L'-';
    const size_t digits = at;
    long long id = 0;
    while (at < text.size() && text[at] >= L'0' && text[at] <= L'9') {
        id = id * 10 + (text[at++] - L'0');
        // Checked after each digit, so the sum stays far below the range of long long however many
        // digits follow.
        if (id > 0xFFFFFFFFLL)
            return false;
    }
    // A sign alone is not a number.
    if (at == digits)
        return false;
    SkipSpaces(text, &at);
    if (at >= text.size() || text[at++] != L',')
        return false;
    SkipSpaces(text, &at);
    if (at >= text.size() || (text[at] != L'\'' && text[at] != L'"'))
        return false;
    const wchar_t quote = text[at++];
    // The name ends at the next quote of the kind that opened it; a backslash does not escape one.
    const size_t close = text.find(quote, at);
    if (close == std::wstring::npos)
        return false;
    call->event = text.substr(at, close - at);
    at = close + 1;
    SkipSpaces(text, &at);
    if (at >= text.size() || text[at] != L')')
        return false;
    call->id = static_cast<long>(negative ? -id : id);
    return true;
}

}  // namespace

std::vector<PageEventCall> ParsePageEventCalls(const std::wstring& handler)
{
    std::vector<PageEventCall> calls;
    size_t at = handler.find(kCall);
    while (at != std::wstring::npos) {
        PageEventCall call;
        if (ReadArguments(handler, at + kCall.size(), &call))
            calls.push_back(std::move(call));
        // The search resumes right after the prefix, not after the arguments, so a malformed call
        // does not hide a later one.
        at = handler.find(kCall, at + kCall.size());
    }
    return calls;
}
