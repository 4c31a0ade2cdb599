#pragma once
// Image lists: a size, colour flags and a count of images; the pictures themselves are icons by handle.
#include "CommonControls.h"

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
BOOL ImageList_Destroy(HIMAGELIST list);
// Appends the icon; its index, or -1.
int ImageList_AddIcon(HIMAGELIST list, HICON icon);
int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon);
int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask);
BOOL ImageList_Remove(HIMAGELIST list, int index);
int ImageList_GetImageCount(HIMAGELIST list);
BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy);
UINT ImageList_GetFlags(HIMAGELIST list);
// The icon at an index (null for a bitmap image or a bad index).
HICON ImageList_GetIconAt(HIMAGELIST list, int index);
// How many image lists exist.
int ImageList_GetLiveCount();
