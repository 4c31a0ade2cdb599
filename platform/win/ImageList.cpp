/*
 * Keeps image lists in one map from handle number to size, flags and a vector of icon handles. The
 * functions take g_mutex for their whole access to the map, and those working on an existing
 * list's contents look it up through Find, reporting failure or zero when the handle is unknown.
 * Icons are stored as bare handles: removing an image or destroying a list does not destroy the
 * icon.
 */
#include "ImageList.h"

#include <atomic>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

struct ImageListState {
    int cx = 0;
    int cy = 0;
    UINT flags = 0;
    std::vector<HICON> images;
};

std::mutex g_mutex;
std::unordered_map<ULONG_PTR, ImageListState> g_lists;
// Moves forward with each list created, so a destroyed list's handle is not given out again.
ULONG_PTR g_next = 0x400000;

// The caller must hold g_mutex and use the pointer only while holding it, because
// ImageList_Destroy can erase the entry.
ImageListState* Find(HIMAGELIST list)
{
    auto found = g_lists.find(NumberFromHandle(list));
    return found == g_lists.end() ? nullptr : &found->second;
}

}  // namespace

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int, int)
{
    if (cx <= 0 || cy <= 0)
        return nullptr;
    std::lock_guard lock(g_mutex);
    const ULONG_PTR number = g_next;
    g_next += 2;
    g_lists.emplace(number, ImageListState{cx, cy, flags, {}});
    return HandleFromNumber<HIMAGELIST>(number);
}

BOOL ImageList_Destroy(HIMAGELIST list)
{
    std::lock_guard lock(g_mutex);
    return g_lists.erase(NumberFromHandle(list)) ? TRUE : FALSE;
}

// Takes no lock here: ImageList_ReplaceIcon locks the same mutex, which is not recursive.
int ImageList_AddIcon(HIMAGELIST list, HICON icon) { return ImageList_ReplaceIcon(list, -1, icon); }

int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon)
{
    std::lock_guard lock(g_mutex);
    ImageListState* state = Find(list);
    if (!state || icon == nullptr)
        return -1;
    // Index -1 appends instead of replacing; on a list of three images the new index is 3.
    if (index == -1) {
        state->images.push_back(icon);
        return static_cast<int>(state->images.size()) - 1;
    }
    if (index < 0 || index >= static_cast<int>(state->images.size()))
        return -1;
    state->images[static_cast<size_t>(index)] = icon;
    return index;
}

int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP)
{
    std::lock_guard lock(g_mutex);
    ImageListState* state = Find(list);
    if (!state || image == nullptr)
        return -1;
    // A bitmap is stored as a null icon, which keeps the slot so that image count and later
    // indexes stay right.
    state->images.push_back(nullptr);
    return static_cast<int>(state->images.size()) - 1;
}

BOOL ImageList_Remove(HIMAGELIST list, int index)
{
    std::lock_guard lock(g_mutex);
    ImageListState* state = Find(list);
    if (!state)
        return FALSE;
    if (index == -1) {
        state->images.clear();
        return TRUE;
    }
    if (index < 0 || index >= static_cast<int>(state->images.size()))
        return FALSE;
    // Images behind the removed one move down, so after removing index 1 of three, the old index 2
    // is 1.
    state->images.erase(state->images.begin() + index);
    return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST list)
{
    std::lock_guard lock(g_mutex);
    ImageListState* state = Find(list);
    // Zero stands for an empty list as well as an unknown handle.
    return state ? static_cast<int>(state->images.size()) : 0;
}

BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy)
{
    std::lock_guard lock(g_mutex);
    ImageListState* state = Find(list);
    if (!state || cx == nullptr || cy == nullptr)
        return FALSE;
    *cx = state->cx;
    *cy = state->cy;
    return TRUE;
}

UINT ImageList_GetFlags(HIMAGELIST list)
{
    std::lock_guard lock(g_mutex);
    ImageListState* state = Find(list);
    return state ? state->flags : 0;
}

HICON ImageList_GetIconAt(HIMAGELIST list, int index)
{
    std::lock_guard lock(g_mutex);
    ImageListState* state = Find(list);
    if (!state || index < 0 || index >= static_cast<int>(state->images.size()))
        return nullptr;
    return state->images[static_cast<size_t>(index)];
}

int ImageList_GetLiveCount()
{
    std::lock_guard lock(g_mutex);
    return static_cast<int>(g_lists.size());
}
