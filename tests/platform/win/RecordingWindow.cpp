/*
 * Registers a window class whose procedure writes each message into the current recorder, then
 * lets the test's answer function or DefWindowProc reply. A window procedure is a plain function,
 * so it finds the recorder through g_current, which the newest RecordingWindows sets. While there
 * is no recorder, messages go straight to DefWindowProc.
 */
#include "RecordingWindow.h"

namespace {

RecordingWindows* g_current = nullptr;

LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    RecordingWindows* recorder = g_current;
    if (recorder) {
        // Recorded before the answer runs, so messages that the answer itself causes come later in
        // the record.
        recorder->m_messages.push_back(RecordedMessage{hwnd, message, wParam, lParam});
        LRESULT result = 0;
        if (recorder->answer && recorder->answer(hwnd, message, wParam, lParam, &result))
            return result;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

RecordingWindows::RecordingWindows()
{
    g_current = this;
    WNDCLASSEX windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = RecordingProc;
    windowClass.lpszClassName = CLASS_NAME;
    // The class stays registered after a recorder is gone. A later registration fails, which is
    // ignored because the first one still serves.
    RegisterClassEx(&windowClass);
}

RecordingWindows::~RecordingWindows()
{
    // A newer recorder may have taken over; it must stay current.
    if (g_current == this)
        g_current = nullptr;
}

RecordingWindows* RecordingWindows::Current() { return g_current; }

HWND RecordingWindows::Create(HWND parent, DWORD style, int id, LPCWSTR text)
{
    // A child window needs a parent, and the default style contains WS_CHILD, so without a parent
    // a top-level window is made.
    if (parent == nullptr)
        style &= ~WS_CHILD;
    // For a child window the menu argument carries the control id.
    return CreateWindowEx(0, CLASS_NAME, text, style, 0, 0, 200, 100, parent, HandleFromNumber<HMENU>(static_cast<ULONG_PTR>(id)),
                          nullptr, nullptr);
}

std::vector<RecordedMessage> RecordingWindows::Messages(UINT message) const
{
    std::vector<RecordedMessage> found;
    for (const RecordedMessage& entry : m_messages) {
        if (entry.message == message)
            found.push_back(entry);
    }
    return found;
}

std::vector<UINT> RecordingWindows::Sequence() const
{
    std::vector<UINT> sequence;
    for (const RecordedMessage& entry : m_messages)
        sequence.push_back(entry.message);
    return sequence;
}
