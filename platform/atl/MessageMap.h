#pragma once
// Message maps: a class answers window messages through ProcessWindowMessage, written with the macros
// below. A handler clears bHandled to let the message go on to the next entry or chained map.
#include "platform/win/CommonControls.h"
#include "platform/win/WinUser.h"

class CMessageMap {
public:
    // TRUE means the message was answered and lResult holds the result. After FALSE lResult should
    // not be relied on, since a handler that cleared bHandled has still written its return value
    // there. dwMsgMapID picks the section of the map to search; 0 is the main one.
    virtual BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                                      DWORD dwMsgMapID) = 0;

protected:
    // Protected and not virtual: an object cannot be deleted through a CMessageMap pointer, so its
    // owner must know the real type.
    ~CMessageMap() = default;
};

// One macro serves maps that override CMessageMap's function and maps of plain mixins, so it cannot
// write override; clang's check for a missing one is off for the map's own declaration only.
#if defined(__clang__)
#define LUMIVEX_MSG_MAP_DECLARATION_BEGIN \
    _Pragma("clang diagnostic push") _Pragma("clang diagnostic ignored \"-Winconsistent-missing-override\"")
#define LUMIVEX_MSG_MAP_DECLARATION_END _Pragma("clang diagnostic pop")
#else
#define LUMIVEX_MSG_MAP_DECLARATION_BEGIN
#define LUMIVEX_MSG_MAP_DECLARATION_END
#endif

#define BEGIN_MSG_MAP(theClass)                                                                              \
public:                                                                                                      \
    LUMIVEX_MSG_MAP_DECLARATION_BEGIN                                                                        \
    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,          \
                              DWORD dwMsgMapID = 0)                                                          \
    LUMIVEX_MSG_MAP_DECLARATION_END                                                                          \
    {                                                                                                        \
        BOOL bHandled = TRUE;                                                                                \
        (void)hWnd;                                                                                          \
        (void)uMsg;                                                                                          \
        (void)wParam;                                                                                        \
        (void)lParam;                                                                                        \
        (void)lResult;                                                                                       \
        (void)bHandled;                                                                                      \
        switch (dwMsgMapID) {                                                                                \
        case 0:

#define ALT_MSG_MAP(msgMapID) \
    break;                    \
    case msgMapID:

#define MESSAGE_HANDLER(msg, func)                                \
    if (uMsg == (msg)) {                                          \
        bHandled = TRUE;                                          \
        lResult = func(uMsg, wParam, lParam, bHandled);           \
        if (bHandled)                                             \
            return TRUE;                                          \
    }

#define MESSAGE_RANGE_HANDLER(msgFirst, msgLast, func)            \
    if (uMsg >= (msgFirst) && uMsg <= (msgLast)) {                \
        bHandled = TRUE;                                          \
        lResult = func(uMsg, wParam, lParam, bHandled);           \
        if (bHandled)                                             \
            return TRUE;                                          \
    }

#define COMMAND_HANDLER(id, code, func)                                                              \
    if (uMsg == WM_COMMAND && LOWORD(wParam) == (id) && HIWORD(wParam) == (code)) {                 \
        bHandled = TRUE;                                                                             \
        lResult = func(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam), bHandled);    \
        if (bHandled)                                                                                \
            return TRUE;                                                                             \
    }

#define COMMAND_ID_HANDLER(id, func)                                                                 \
    if (uMsg == WM_COMMAND && LOWORD(wParam) == (id)) {                                              \
        bHandled = TRUE;                                                                             \
        lResult = func(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam), bHandled);    \
        if (bHandled)                                                                                \
            return TRUE;                                                                             \
    }

#define COMMAND_CODE_HANDLER(code, func)                                                             \
    if (uMsg == WM_COMMAND && HIWORD(wParam) == (code)) {                                            \
        bHandled = TRUE;                                                                             \
        lResult = func(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam), bHandled);    \
        if (bHandled)                                                                                \
            return TRUE;                                                                             \
    }

#define COMMAND_RANGE_HANDLER(idFirst, idLast, func)                                                 \
    if (uMsg == WM_COMMAND && LOWORD(wParam) >= (idFirst) && LOWORD(wParam) <= (idLast)) {           \
        bHandled = TRUE;                                                                             \
        lResult = func(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam), bHandled);    \
        if (bHandled)                                                                                \
            return TRUE;                                                                             \
    }

// A WM_NOTIFY without its header matches no entry.
#define LUMIVEX_NOTIFY_HEADER() (uMsg == WM_NOTIFY && lParam != 0 ? reinterpret_cast<LPNMHDR>(lParam) : nullptr)

#define NOTIFY_HANDLER(id, cd, func)                                                                 \
    if (LPNMHDR header_ = LUMIVEX_NOTIFY_HEADER(); header_ && header_->idFrom == static_cast<UINT_PTR>(id) && \
                                                  header_->code == static_cast<UINT>(cd)) {          \
        bHandled = TRUE;                                                                             \
        lResult = func(static_cast<int>(wParam), header_, bHandled);                                 \
        if (bHandled)                                                                                \
            return TRUE;                                                                             \
    }

#define NOTIFY_ID_HANDLER(id, func)                                                                  \
    if (LPNMHDR header_ = LUMIVEX_NOTIFY_HEADER(); header_ && header_->idFrom == static_cast<UINT_PTR>(id)) { \
        bHandled = TRUE;                                                                             \
        lResult = func(static_cast<int>(wParam), header_, bHandled);                                 \
        if (bHandled)                                                                                \
            return TRUE;                                                                             \
    }

#define NOTIFY_CODE_HANDLER(cd, func)                                                                \
    if (LPNMHDR header_ = LUMIVEX_NOTIFY_HEADER(); header_ && header_->code == static_cast<UINT>(cd)) { \
        bHandled = TRUE;                                                                             \
        lResult = func(static_cast<int>(wParam), header_, bHandled);                                 \
        if (bHandled)                                                                                \
            return TRUE;                                                                             \
    }

#define NOTIFY_RANGE_HANDLER(idFirst, idLast, func)                                                  \
    if (LPNMHDR header_ = LUMIVEX_NOTIFY_HEADER();                                                   \
        header_ && header_->idFrom >= static_cast<UINT_PTR>(idFirst) && header_->idFrom <= static_cast<UINT_PTR>(idLast)) { \
        bHandled = TRUE;                                                                             \
        lResult = func(static_cast<int>(wParam), header_, bHandled);                                 \
        if (bHandled)                                                                                \
            return TRUE;                                                                             \
    }

#define CHAIN_MSG_MAP(theChainClass)                                                          \
    {                                                                                         \
        if (theChainClass::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, 0))      \
            return TRUE;                                                                      \
    }

#define CHAIN_MSG_MAP_ALT(theChainClass, msgMapID)                                            \
    {                                                                                         \
        if (theChainClass::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, msgMapID)) \
            return TRUE;                                                                      \
    }

#define CHAIN_MSG_MAP_MEMBER(theChainMember)                                                  \
    {                                                                                         \
        if ((theChainMember).ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, 0))    \
            return TRUE;                                                                      \
    }

#define END_MSG_MAP() \
    break;            \
    default:          \
        break;        \
        }             \
        return FALSE; \
        }
