#pragma once
// A window class for tests that records the messages it receives and answers them by DefWindowProc,
// unless a test installs an answer.
#include <functional>
#include <string>
#include <vector>

#include "platform/win/WinUser.h"

struct RecordedMessage {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class RecordingWindows {
public:
    static constexpr const wchar_t* CLASS_NAME = L"LumivexTestRecorder";

    RecordingWindows();
    ~RecordingWindows();

    HWND Create(HWND parent = nullptr, DWORD style = WS_CHILD | WS_VISIBLE, int id = 0, LPCWSTR text = L"");
    std::vector<RecordedMessage> Messages(UINT message) const;
    std::vector<UINT> Sequence() const;
    void Clear() { m_messages.clear(); }

    // Answers a message instead of DefWindowProc; return true with *result set to answer it.
    std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)> answer;
    std::vector<RecordedMessage> m_messages;

    static RecordingWindows* Current();
};
