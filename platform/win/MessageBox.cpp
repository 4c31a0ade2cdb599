/*
 * Answers message boxes without showing them: the responder, or else the first button, picks the
 * answer, which is checked against the box's buttons, recorded and returned. The responder and the
 * records are shared by all threads under g_mutex.
 */
#include "MessageBox.h"

#include <algorithm>
#include <mutex>

#include "ControlMessages.h"

namespace {

std::mutex g_mutex;
std::function<int(const MessageBoxRecord&)> g_responder;
std::vector<MessageBoxRecord> g_records;

std::vector<int> ButtonsOf(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
        return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL:
        return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO:
        return {IDYES, IDNO};
    case MB_RETRYCANCEL:
        return {IDRETRY, IDCANCEL};
    default:
        return {IDOK};
    }
}

}  // namespace

int MessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type)
{
    MessageBoxRecord record{owner, text ? text : L"", caption ? caption : L"", type, 0};
    std::function<int(const MessageBoxRecord&)> responder;
    {
        // Copies the responder so it runs without the lock; it may then open another box or read
        // the records without deadlock.
        std::lock_guard lock(g_mutex);
        responder = g_responder;
    }
    const std::vector<int> buttons = ButtonsOf(type);
    int answer = responder ? responder(record) : buttons.front();
    // IDCANCEL for an MB_YESNO box, for instance, becomes IDYES.
    if (std::find(buttons.begin(), buttons.end(), answer) == buttons.end())
        answer = buttons.front();
    record.answer = answer;
    std::lock_guard lock(g_mutex);
    // Stored after the answer, so a box opened by the responder is recorded first.
    g_records.push_back(std::move(record));
    return answer;
}

void SetMessageBoxResponder(std::function<int(const MessageBoxRecord&)> responder)
{
    std::lock_guard lock(g_mutex);
    g_responder = std::move(responder);
}

std::vector<MessageBoxRecord> GetMessageBoxRecords()
{
    std::lock_guard lock(g_mutex);
    return g_records;
}

void ClearMessageBoxRecords()
{
    std::lock_guard lock(g_mutex);
    g_records.clear();
}
