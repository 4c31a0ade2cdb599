#pragma once
// The resources of a module as the window layer reads them: dialog templates, the string table and
// icons. A module registers its resources under its instance handle.
#include <memory>
#include <string>

#include "DialogTemplate.h"
#include "WinTypes.h"

void RegisterDialogResource(HINSTANCE instance, WORD id, DialogTemplate dialog);
// The template of a dialog resource (name: an id made with MAKEINTRESOURCE); null when missing.
std::shared_ptr<const DialogTemplate> FindDialogResource(HINSTANCE instance, LPCWSTR name);

void RegisterStringResource(HINSTANCE instance, UINT id, std::wstring text);
// Copies the string into the buffer (truncated to maxCount - 1) and answers its length; 0 when missing.
// With maxCount 0 the buffer receives a read-only pointer to the string itself, as on the platform.
int LoadString(HINSTANCE instance, UINT id, LPWSTR buffer, int maxCount);

// Icons are pictures by id; loading one gives a handle that image lists and static controls hold.
void RegisterIconResource(HINSTANCE instance, WORD id);
HICON LoadIcon(HINSTANCE instance, LPCWSTR name);
constexpr UINT IMAGE_BITMAP = 0;
constexpr UINT IMAGE_ICON = 1;
constexpr UINT IMAGE_CURSOR = 2;
constexpr UINT LR_DEFAULTCOLOR = 0x0000;
constexpr UINT LR_LOADFROMFILE = 0x0010;
constexpr UINT LR_SHARED = 0x8000;
// Icons by resource id; bitmaps from a .bmp file named by name with LR_LOADFROMFILE (null when the file
// is missing or no bitmap). A bitmap is a GDI object: DeleteObject frees it.
void* LoadImage(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT flags);
BOOL DestroyIcon(HICON icon);
// The resource id an icon was loaded from, 0 for none.
WORD GetIconResourceId(HICON icon);

// Forgets every resource of a module.
void RemoveModuleResources(HINSTANCE instance);
