#pragma once
// The text of an HTML resource (type 23) of a module: its bytes up to its size (or a null byte before
// that) read as UTF-8, this system's ANSI code page.
#include "platform/com/Bstr.h"
#include "platform/win/ModuleResources.h"

// E_FAIL when the resource is missing or empty; E_POINTER without a holder.
HRESULT GetHTMLResourceText(UINT id, BSTR* text, HMODULE module);
