#pragma once
// Dialogs from templates, the dialog procedure, keyboard navigation and the dialog item helpers.
// Modeless only: a dialog runs in the thread's own message loop.
#include "DialogTemplate.h"
#include "WinUser.h"

HWND CreateDialogIndirectParam(HINSTANCE instance, const DialogTemplate* dialog, HWND parent, DLGPROC procedure,
                               LPARAM initParam);
// The template is the module's dialog resource of that name.
HWND CreateDialogParam(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC procedure, LPARAM initParam);
LRESULT DefDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Marks the dialog ended with a result; a modeless dialog is destroyed by its owner.
BOOL EndDialog(HWND dialog, INT_PTR result);
// TRUE once EndDialog was called; the result it was given.
BOOL IsDialogEnded(HWND dialog, INT_PTR* result);

// Tab, Shift+Tab, arrows in a group, Return (the default button), Escape (IDCANCEL) and F1 (WM_HELP to
// the focus window); every other
// message of the dialog's windows is translated and dispatched. FALSE for a message of another window.
BOOL IsDialogMessage(HWND dialog, LPMSG msg);
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
BOOL SetDlgItemText(HWND dialog, int id, LPCWSTR text);
UINT GetDlgItemText(HWND dialog, int id, LPWSTR buffer, int maxCount);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId);
