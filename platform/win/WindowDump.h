#pragma once
// The window tree as text, one window a line, children indented by two spaces:
//   Button #1 "OK" WS_CHILD|WS_VISIBLE|WS_TABSTOP|BS_DEFPUSHBUTTON enabled visible focus
// then class-specific content (list items, tree items, toolbar buttons) one level deeper.
#include <string>

#include "WinTypes.h"

std::wstring DumpWindowTree(HWND root);
// Every top-level window of the calling thread with its tree, in creation order.
std::wstring DumpThreadWindows();
// The style words of one window as the dump writes them ("WS_CHILD|WS_VISIBLE|ES_AUTOHSCROLL").
std::wstring DescribeWindowStyle(HWND hwnd);
