#pragma once
// Message boxes are headless: each is recorded, and a responder (a test or the host's script) chooses
// the button; without one the first button of the box's kind answers (OK, Abort, Yes, Retry).
#include <functional>
#include <string>
#include <vector>

#include "WinTypes.h"

constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_RETRYCANCEL = 0x00000005;
constexpr UINT MB_TYPEMASK = 0x0000000F;
constexpr UINT MB_ICONERROR = 0x00000010;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONWARNING = 0x00000030;
constexpr UINT MB_ICONINFORMATION = 0x00000040;

struct MessageBoxRecord {
    HWND owner;
    std::wstring text;
    std::wstring caption;
    UINT type;
    int answer;
};

int MessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
// The responder answers with a button id (IDOK, IDCANCEL, ...); an answer the box does not offer
// counts as its first button. Empty: no responder.
void SetMessageBoxResponder(std::function<int(const MessageBoxRecord&)> responder);
std::vector<MessageBoxRecord> GetMessageBoxRecords();
void ClearMessageBoxRecords();
