#pragma once
// The kind of a dialog control, told by its window class, and the dialog item of an id. Display,
// validation and colouring choose what to do with a control by its kind.
#include <cwctype>
#include <iterator>

#include "VqFdtBaseActiveXImpl.h"
#include "platform/win/Dialogs.h"
#include "platform/win/WinUser.h"

// Control kinds; 0 is a window of no listed class, or no window.
constexpr LONG VQFDT_CONTROL_NONE = 0;
constexpr LONG VQFDT_CONTROL_STATIC = 1;
constexpr LONG VQFDT_CONTROL_EDIT = 2;
constexpr LONG VQFDT_CONTROL_RICHEDIT = 3;
constexpr LONG VQFDT_CONTROL_COMBOBOX = 4;
constexpr LONG VQFDT_CONTROL_LISTBOX = 5;
constexpr LONG VQFDT_CONTROL_BUTTON = 6;
constexpr LONG VQFDT_CONTROL_SCROLLBAR = 7;
constexpr LONG VQFDT_CONTROL_LISTVIEW = 8;
constexpr LONG VQFDT_CONTROL_TREEVIEW = 9;
constexpr LONG VQFDT_CONTROL_ANIMATE = 10;
constexpr LONG VQFDT_CONTROL_HEADER = 11;
constexpr LONG VQFDT_CONTROL_TAB = 12;
constexpr LONG VQFDT_CONTROL_MONTHCAL = 13;
constexpr LONG VQFDT_CONTROL_DATETIMEPICK = 14;
constexpr LONG VQFDT_CONTROL_IPADDRESS = 15;
constexpr LONG VQFDT_CONTROL_COMBOBOXEX = 16;
constexpr LONG VQFDT_CONTROL_UPDOWN = 17;
constexpr LONG VQFDT_CONTROL_PROGRESS = 18;
constexpr LONG VQFDT_CONTROL_HOTKEY = 19;
constexpr LONG VQFDT_CONTROL_TRACKBAR = 20;

struct SVqFdtControlKindClass {
    LONG kind;
    const wchar_t* className;
};

inline constexpr SVqFdtControlKindClass kVqFdtControlKindClasses[] = {
    {VQFDT_CONTROL_STATIC, L"Static"},
    {VQFDT_CONTROL_EDIT, L"Edit"},
    {VQFDT_CONTROL_RICHEDIT, L"RichEdit"},
    {VQFDT_CONTROL_COMBOBOX, L"ComboBox"},
    {VQFDT_CONTROL_LISTBOX, L"ListBox"},
    {VQFDT_CONTROL_BUTTON, L"Button"},
    {VQFDT_CONTROL_SCROLLBAR, L"ScrollBar"},
    {VQFDT_CONTROL_LISTVIEW, L"SysListView32"},
    {VQFDT_CONTROL_TREEVIEW, L"SysTreeView32"},
    {VQFDT_CONTROL_ANIMATE, L"SysAnimate32"},
    {VQFDT_CONTROL_HEADER, L"SysHeader32"},
    {VQFDT_CONTROL_TAB, L"SysTabControl32"},
    {VQFDT_CONTROL_MONTHCAL, L"SysMonthCal32"},
    {VQFDT_CONTROL_DATETIMEPICK, L"SysDateTimePick32"},
    {VQFDT_CONTROL_IPADDRESS, L"SysIPAddress32"},
    {VQFDT_CONTROL_COMBOBOXEX, L"ComboBoxEx32"},
    {VQFDT_CONTROL_UPDOWN, L"msctls_updown32"},
    {VQFDT_CONTROL_PROGRESS, L"msctls_progress32"},
    {VQFDT_CONTROL_HOTKEY, L"msctls_hotkey32"},
    {VQFDT_CONTROL_TRACKBAR, L"msctls_trackbar32"},
};

// The kind whose class name equals the given one without regard to case.
inline LONG VqFdtControlKindOfClass(const wchar_t* className)
{
    if (className == nullptr)
        return VQFDT_CONTROL_NONE;
    for (const SVqFdtControlKindClass& entry : kVqFdtControlKindClasses) {
        const wchar_t* a = entry.className;
        const wchar_t* b = className;
        while (*a != L'\0' && std::towlower(*a) == std::towlower(*b)) {
            ++a;
            ++b;
        }
        if (*a == L'\0' && *b == L'\0')
            return entry.kind;
    }
    return VQFDT_CONTROL_NONE;
}

// The dialog item of an id in the control's dialog window; none while there is no window.
template <class T>
HWND VqFdtDialogItem(T& control, int controlId)
{
    HWND dialog = control.DialogWindow();
    return dialog != nullptr ? ::GetDlgItem(dialog, controlId) : nullptr;
}

template <class T>
LONG CvqFDT_BaseActiveXImpl<T>::GetControlType(HWND control)
{
    constexpr int kClassNameRoom = 100;
    if (control == nullptr)
        return VQFDT_CONTROL_NONE;
    wchar_t className[kClassNameRoom] = {};
    if (::GetClassName(control, className, kClassNameRoom) <= 0)
        return VQFDT_CONTROL_NONE;
    return VqFdtControlKindOfClass(className);
}

template <class T>
LONG CvqFDT_BaseActiveXImpl<T>::GetDlgItemControlType(int controlId)
{
    return GetControlType(VqFdtDialogItem(Control(), controlId));
}
