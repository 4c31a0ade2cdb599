#pragma once
// The control's dialog outside the page as text: its buttons and option buttons with their texts, states and
// tooltips, the status bar's panes and the control's status item with its states, and what the help viewer
// was asked to open.
#include <string>

#include "platform/win/WinTypes.h"

// The dialog is the window that holds the status bar; empty text when none is found.
std::string DumpDialog(HWND dialog);
