/*
 * Appends each call's arguments to one process-wide list, which callers can copy out or empty; a
 * single mutex guards all three operations, and the lock and the list are function statics, built
 * on first use.
 */
#include "HtmlHelp.h"

#include <mutex>

namespace {

std::mutex& RequestsLock()
{
    static std::mutex lock;
    return lock;
}

std::vector<HtmlHelpRequest>& Requests()
{
    static std::vector<HtmlHelpRequest> requests;
    return requests;
}

}  // namespace

HWND HtmlHelpW(HWND caller, const wchar_t* file, UINT command, DWORD_PTR data)
{
    std::lock_guard<std::mutex> guard(RequestsLock());
    Requests().push_back(HtmlHelpRequest{caller, file ? file : L"", command, data});
    return nullptr;
}

std::vector<HtmlHelpRequest> HtmlHelpRequests()
{
    std::lock_guard<std::mutex> guard(RequestsLock());
    return Requests();
}

void ClearHtmlHelpRequests()
{
    std::lock_guard<std::mutex> guard(RequestsLock());
    Requests().clear();
}
