// Classes, windows, relations, text, styles, state and positions.
#include <algorithm>

#include "Gdi.h"
#include "WindowClassRegistry.h"
#include "WindowInternals.h"

namespace {

// Kept per thread, so one thread's failure does not disturb another's. No successful call here
// clears it; a caller that must tell a valid 0 from a failure, as with SetWindowLongPtr, sets it
// to ERROR_SUCCESS beforehand.
thread_local DWORD t_lastError = ERROR_SUCCESS;

constexpr ULONG_PTR PROGRAM_INSTANCE_NUMBER = 0x400000;
constexpr DWORD ERROR_TLW_WITH_WSCHILD = 1406;
constexpr DWORD ERROR_ACCESS_DENIED_WINDOW = 5;

// Window rectangles are relative to the parent, so the screen position is the sum along the parent
// chain: a child at (10, 20) in a top-level window at (100, 50) starts at (110, 70). Owners add
// nothing, because an owned window is placed in screen coordinates.
POINT ScreenOrigin(const std::shared_ptr<WindowObject>& window)
{
    POINT origin{window->rect.left, window->rect.top};
    for (auto parent = FindWindowObject(window->parent); parent; parent = FindWindowObject(parent->parent)) {
        origin.x += parent->rect.left;
        origin.y += parent->rect.top;
    }
    return origin;
}

// Answers a copy, so the caller can search it even if the parent's list changes later. A window
// without a parent is looked up among the top-level windows of the calling thread.
std::vector<HWND> SiblingsOf(const std::shared_ptr<WindowObject>& window)
{
    if (auto parent = FindWindowObject(window->parent))
        return parent->children;
    return WindowTable::Instance().TopLevelWindowsOfThisThread();
}

// A handle stands once in a list; children of a window being destroyed go from the front, where the
// search ends at once.
void RemoveHandle(std::vector<HWND>& handles, HWND hwnd)
{
    auto found = std::find(handles.begin(), handles.end(), hwnd);
    if (found != handles.end())
        handles.erase(found);
}

// Tears down owned windows first, then tells the window, then its children, and takes the handle
// out of the table last, so that every handler on the way can still look the window up. The
// caller's shared pointer must keep the object alive, since it is used until the end.
void DestroyWindowTree(const std::shared_ptr<WindowObject>& window)
{
    const HWND hwnd = window->handle;
    // Set before any message goes out: a handler that calls DestroyWindow on this window again
    // then gets TRUE without a second teardown, and CreateWindowEx refuses it as a parent.
    window->destroying = true;
    // A copy, because each owned window removes itself from this window's list while the loop
    // runs. Every handle is looked up again, as the handler of one window may already have
    // destroyed the next.
    const std::vector<HWND> owned = window->owned;
    for (HWND other : owned) {
        auto ownedWindow = FindWindowObject(other);
        if (ownedWindow && !ownedWindow->destroying)
            DestroyWindowTree(ownedWindow);
    }
    // Focus and capture leave before WM_DESTROY, so the handler does not run while the dying
    // window still holds them.
    ForgetFocusIfInside(hwnd);
    if (GetCapture() == hwnd)
        ReleaseCapture();
    SendMessage(hwnd, WM_DESTROY, 0, 0);
    // Copied only after WM_DESTROY, whose handler still sees all children and may destroy some
    // itself. No child can be added after this point because the window is marked as being
    // destroyed.
    const std::vector<HWND> children = window->children;
    for (HWND child : children) {
        auto childWindow = FindWindowObject(child);
        if (childWindow && !childWindow->destroying)
            DestroyWindowTree(childWindow);
    }
    // Goes out when the children are gone, which makes it the last message of the teardown and the
    // place where a procedure can release its per-window data.
    SendMessage(hwnd, WM_NCDESTROY, 0, 0);
    KillWindowTimers(hwnd);
    if (auto apartment = window->apartment.lock())
        BridgeWindowToApartment(*apartment, hwnd, false);
    if (auto parent = FindWindowObject(window->parent))
        RemoveHandle(parent->children, hwnd);
    if (auto owner = FindWindowObject(window->owner))
        RemoveHandle(owner->owned, hwnd);
    WindowTable::Instance().Remove(hwnd);
}

}  // namespace

DWORD GetLastError() { return t_lastError; }
void SetLastError(DWORD error) { t_lastError = error; }

// Only the null name, meaning the program itself, has a handle. A named module yields null and
// leaves the last error as it was.
HINSTANCE GetModuleHandle(LPCWSTR moduleName)
{
    return moduleName == nullptr ? HandleFromNumber<HINSTANCE>(PROGRAM_INSTANCE_NUMBER) : nullptr;
}

// The gate for functions that change a window. The two failures set different errors, so a dead
// handle can be told from a window of another thread; plain readers use FindWindowObject and
// accept any thread.
std::shared_ptr<WindowObject> OwnedWindowObject(HWND hwnd)
{
    auto window = FindWindowObject(hwnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (window->thread != std::this_thread::get_id()) {
        SetLastError(ERROR_WINDOW_OF_OTHER_THREAD);
        return nullptr;
    }
    return window;
}

int CopyTextToBuffer(std::wstring_view text, LPWSTR buffer, int maxCount)
{
    if (buffer == nullptr || maxCount <= 0)
        return 0;
    // One place is kept for the terminator: "Button" with maxCount 4 copies "But" and answers 3,
    // while maxCount 1 writes only the terminator and answers 0.
    const int count = static_cast<int>(std::min<size_t>(text.size(), static_cast<size_t>(maxCount - 1)));
    std::copy_n(text.data(), count, buffer);
    buffer[count] = L'\0';
    return count;
}

std::wstring WindowTextOf(HWND hwnd)
{
    auto window = FindWindowObject(hwnd);
    return window ? window->text : std::wstring();
}

void StoreWindowText(HWND hwnd, std::wstring text)
{
    if (auto window = FindWindowObject(hwnd))
        window->text = std::move(text);
}

std::wstring WindowClassNameOf(HWND hwnd)
{
    auto window = FindWindowObject(hwnd);
    return window && window->windowClass ? window->windowClass->name : std::wstring();
}

bool WindowHasClass(HWND hwnd, LPCWSTR className)
{
    return className != nullptr && ClassNameEquals(WindowClassNameOf(hwnd), className);
}

// Each child is followed at once by its own descendants: children A and B, where A holds A1, give
// A, A1, B. The list is appended to and not cleared, which the recursion relies on.
void CollectDescendants(HWND root, std::vector<HWND>& out)
{
    auto window = FindWindowObject(root);
    if (!window)
        return;
    for (HWND child : window->children) {
        out.push_back(child);
        CollectDescendants(child, out);
    }
}

// The id goes into the low word and the code into the high word, so id 5 with code 2 arrives as
// 0x00020005. A control without a parent gets 0, the same as a parent that ignores the message.
LRESULT NotifyParentCommand(HWND control, WORD code)
{
    auto window = FindWindowObject(control);
    if (!window || window->parent == nullptr)
        return 0;
    return SendMessage(window->parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(window->id), code),
                       reinterpret_cast<LPARAM>(control));
}

// The header may be the start of a larger notification structure, so only its three common fields
// are written and the rest reaches the parent as the control filled it. The parent's answer is
// passed back, because some notifications use it as a decision.
LRESULT NotifyParent(HWND control, NMHDR* header, UINT code)
{
    auto window = FindWindowObject(control);
    if (!window || window->parent == nullptr || header == nullptr)
        return 0;
    header->hwndFrom = control;
    header->idFrom = window->id;
    header->code = code;
    return SendMessage(window->parent, WM_NOTIFY, window->id, reinterpret_cast<LPARAM>(header));
}

// Classes.

ATOM RegisterClassEx(const WNDCLASSEX* windowClass)
{
    // A class needs a name to be found by and a procedure to receive messages; all other fields
    // may be zero.
    if (windowClass == nullptr || windowClass->lpszClassName == nullptr || windowClass->lpfnWndProc == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    WindowClassInfo info;
    info.name = windowClass->lpszClassName;
    info.style = windowClass->style;
    info.procedure = windowClass->lpfnWndProc;
    info.classExtraBytes = windowClass->cbClsExtra;
    info.windowExtraBytes = windowClass->cbWndExtra;
    info.instance = windowClass->hInstance;
    info.icon = windowClass->hIcon;
    info.cursor = windowClass->hCursor;
    info.background = windowClass->hbrBackground;
    const ATOM atom = WindowClassRegistry::Instance().Register(std::move(info));
    if (atom == 0)
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return atom;
}

// The instance is ignored: classes are found by name alone.
BOOL UnregisterClass(LPCWSTR className, HINSTANCE)
{
    if (!WindowClassRegistry::Instance().Unregister(className)) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return FALSE;
    }
    return TRUE;
}

BOOL GetClassInfoEx(HINSTANCE, LPCWSTR className, WNDCLASSEX* windowClass)
{
    auto info = WindowClassRegistry::Instance().Find(className);
    if (!info || windowClass == nullptr) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return FALSE;
    }
    windowClass->style = info->style;
    windowClass->lpfnWndProc = info->procedure;
    windowClass->cbClsExtra = info->classExtraBytes;
    windowClass->cbWndExtra = info->windowExtraBytes;
    windowClass->hInstance = info->instance;
    windowClass->hIcon = info->icon;
    windowClass->hCursor = info->cursor;
    windowClass->hbrBackground = info->background;
    windowClass->lpszMenuName = nullptr;
    // Points into the class record instead of copying, so the pointer must not be used after that
    // record is gone.
    windowClass->lpszClassName = info->name.c_str();
    windowClass->hIconSm = nullptr;
    return TRUE;
}

int GetClassName(HWND hwnd, LPWSTR buffer, int maxCount)
{
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // Copies the name as registered, which may differ in spelling from what was passed to
    // CreateWindowEx.
    return CopyTextToBuffer(WindowClassNameOf(hwnd), buffer, maxCount);
}

// Windows.

HWND CreateWindowEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menuOrId, HINSTANCE instance, LPVOID createParam)
{
    auto windowClass = WindowClassRegistry::Instance().Find(className);
    if (!windowClass) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    std::shared_ptr<WindowObject> parentWindow;
    if (parent != nullptr) {
        parentWindow = OwnedWindowObject(parent);
        if (!parentWindow || parentWindow->destroying)
            return nullptr;
    }
    if ((style & WS_CHILD) && !parentWindow) {
        SetLastError(ERROR_TLW_WITH_WSCHILD);
        return nullptr;
    }
    if (x == CW_USEDEFAULT)
        x = y = 0;
    if (width == CW_USEDEFAULT)
        width = height = 0;

    auto apartment = Apartment::Current();
    auto window = std::make_shared<WindowObject>();
    window->windowClass = windowClass;
    window->procedure = windowClass->procedure;
    window->text = TextArgument(windowName);
    window->style = style;
    window->exStyle = exStyle;
    window->instance = instance;
    window->apartment = apartment;
    window->thread = std::this_thread::get_id();
    window->rect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
    if (style & WS_CHILD) {
        window->parent = parent;
        window->id = NumberFromHandle(menuOrId);
    } else {
        window->owner = parent;
    }
    const HWND hwnd = WindowTable::Instance().Add(window);
    if (parentWindow && (style & WS_CHILD))
        parentWindow->children.push_back(hwnd);
    else if (parentWindow)
        parentWindow->owned.push_back(hwnd);
    BridgeWindowToApartment(*apartment, hwnd, true);

    CREATESTRUCT create{createParam, instance, menuOrId, parent, height, width, y, x, static_cast<LONG>(style),
                        windowName, className, exStyle};
    if (!SendMessage(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create)) ||
        SendMessage(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        if (IsWindow(hwnd))
            DestroyWindowTree(window);
        return nullptr;
    }
    if (!IsWindow(hwnd))
        return nullptr;
    SendMessage(hwnd, WM_SIZE, SIZE_RESTORED,
                MAKELPARAM(static_cast<WORD>(width > 0 ? width : 0), static_cast<WORD>(height > 0 ? height : 0)));
    SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
    return IsWindow(hwnd) ? hwnd : nullptr;
}

BOOL DestroyWindow(HWND hwnd)
{
    auto window = FindWindowObject(hwnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (window->thread != std::this_thread::get_id()) {
        SetLastError(ERROR_ACCESS_DENIED_WINDOW);
        return FALSE;
    }
    // During teardown the call succeeds without doing anything, so handlers may call it freely on
    // a window already going away.
    if (!window->destroying)
        DestroyWindowTree(window);
    return TRUE;
}

BOOL IsWindow(HWND hwnd) { return FindWindowObject(hwnd) ? TRUE : FALSE; }

LRESULT CallWindowProc(WNDPROC procedure, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return procedure ? procedure(hwnd, message, wParam, lParam) : 0;
}

// The end of the line for messages a procedure does not handle. Text, font and redraw state live
// in the window object, so a control that keeps its own text must answer the text messages itself.
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto window = FindWindowObject(hwnd);
    if (!window)
        return 0;
    switch (message) {
    case WM_NCCREATE: {
        const auto* create = reinterpret_cast<const CREATESTRUCT*>(lParam);
        if (create && create->lpszName && !IS_INTRESOURCE(create->lpszName))
            window->text = create->lpszName;
        return TRUE;
    }
    case WM_SETTEXT:
        window->text = TextArgument(reinterpret_cast<LPCWSTR>(lParam));
        return TRUE;
    case WM_GETTEXT:
        // wParam is the buffer's size with the terminator included; the answer leaves the
        // terminator out.
        return CopyTextToBuffer(window->text, reinterpret_cast<LPWSTR>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(window->text.size());
    case WM_SETFONT:
        window->font = reinterpret_cast<HFONT>(wParam);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(window->font);
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_SETREDRAW:
        window->redraw = wParam != 0;
        return 0;
    case WM_MOUSEACTIVATE:
        // The parent is asked first and a nonzero answer wins. As its default handling does the
        // same, the question can climb to the top-level window before MA_ACTIVATE is used.
        if ((window->style & WS_CHILD) && window->parent) {
            const LRESULT parentAnswer = SendMessage(window->parent, WM_MOUSEACTIVATE, wParam, lParam);
            if (parentAnswer != 0)
                return parentAnswer;
        }
        return MA_ACTIVATE;
    case WM_HELP:
    case WM_CONTEXTMENU:
        if ((window->style & WS_CHILD) && window->parent)
            return SendMessage(window->parent, message, wParam, lParam);
        return 0;
    case WM_SETCURSOR:
        // A parent that answers nonzero has dealt with the cursor, so the class cursor must not be
        // set over it.
        if ((window->style & WS_CHILD) && window->parent && SendMessage(window->parent, WM_SETCURSOR, wParam, lParam))
            return TRUE;
        if (window->windowClass && window->windowClass->cursor) {
            SetCursor(window->windowClass->cursor);
            return TRUE;
        }
        return FALSE;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLORSCROLLBAR:
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    case WM_PAINT:
        window->needsPaint = false;
        return 0;
    default:
        return 0;
    }
}

// Relations.

HWND GetParent(HWND hwnd)
{
    auto window = FindWindowObject(hwnd);
    if (!window)
        return nullptr;
    // The style decides, not which link is filled: a window without WS_CHILD reports its owner
    // even when SetParent has given it a parent.
    return (window->style & WS_CHILD) ? window->parent : window->owner;
}

HWND SetParent(HWND hwnd, HWND newParent)
{
    auto window = OwnedWindowObject(hwnd);
    if (!window)
        return nullptr;
    std::shared_ptr<WindowObject> parentWindow;
    if (newParent) {
        parentWindow = OwnedWindowObject(newParent);
        // A window may not move below itself or its own descendant; the loop in the parent links
        // would make every upward walk here endless.
        if (!parentWindow || newParent == hwnd || IsChild(hwnd, newParent))
            return nullptr;
    }
    const HWND old = window->parent;
    if (auto oldParent = FindWindowObject(old))
        RemoveHandle(oldParent->children, hwnd);
    // Only the link and the lists change; the style words and the owner stay. The window joins the
    // end of the new parent's list and so becomes last in tab order, and a null parent makes it
    // top-level.
    window->parent = newParent;
    if (parentWindow)
        parentWindow->children.push_back(hwnd);
    return old;
}

HWND GetAncestor(HWND hwnd, UINT flags)
{
    auto window = FindWindowObject(hwnd);
    if (!window)
        return nullptr;
    // Any flag other than GA_PARENT walks parent links to the outermost window. Owners are not
    // followed, so an owned dialog is its own root.
    if (flags == GA_PARENT)
        return window->parent;
    HWND root = hwnd;
    for (auto current = window; current && current->parent; current = FindWindowObject(current->parent))
        root = current->parent;
    return root;
}

HWND GetWindow(HWND hwnd, UINT relation)
{
    auto window = FindWindowObject(hwnd);
    if (!window)
        return nullptr;
    if (relation == GW_CHILD)
        return window->children.empty() ? nullptr : window->children.front();
    if (relation == GW_OWNER)
        return window->owner;
    const std::vector<HWND> siblings = SiblingsOf(window);
    auto position = std::find(siblings.begin(), siblings.end(), hwnd);
    // A top-level window of another thread is not in the calling thread's list, so it has no
    // siblings here.
    if (position == siblings.end())
        return nullptr;
    switch (relation) {
    case GW_HWNDFIRST:
        return siblings.front();
    case GW_HWNDLAST:
        return siblings.back();
    case GW_HWNDNEXT:
        return std::next(position) == siblings.end() ? nullptr : *std::next(position);
    case GW_HWNDPREV:
        return position == siblings.begin() ? nullptr : *std::prev(position);
    default:
        return nullptr;
    }
}

HWND GetTopWindow(HWND hwnd) { return GetWindow(hwnd, GW_CHILD); }

BOOL IsChild(HWND parent, HWND hwnd)
{
    if (parent == nullptr)
        return FALSE;
    auto window = FindWindowObject(hwnd);
    while (window && window->parent) {
        if (window->parent == parent)
            return TRUE;
        window = FindWindowObject(window->parent);
    }
    return FALSE;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM lParam)
{
    if (callback == nullptr)
        return FALSE;
    std::vector<HWND> all;
    // The handles are gathered before the first callback, so callbacks may create or destroy
    // windows. Those destroyed meanwhile are skipped, and new ones are not visited.
    CollectDescendants(parent, all);
    for (HWND child : all) {
        if (IsWindow(child) && !callback(child, lParam))
            break;
    }
    // Also the answer when the callback stopped early or the parent has no children, so it does
    // not tell whether all were visited.
    return TRUE;
}

HWND GetDlgItem(HWND dialog, int id)
{
    auto window = FindWindowObject(dialog);
    if (!window)
        return nullptr;
    // Searches direct children only, and with duplicate ids the earliest in the list wins.
    // Comparing as int lets an id of -1 match whatever the width of the stored number.
    for (HWND child : window->children) {
        auto childWindow = FindWindowObject(child);
        if (childWindow && static_cast<int>(childWindow->id) == id)
            return child;
    }
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd)
{
    auto window = FindWindowObject(hwnd);
    return window && (window->style & WS_CHILD) ? static_cast<int>(window->id) : 0;
}

// Text, styles and longs.

BOOL SetWindowText(HWND hwnd, LPCWSTR text)
{
    if (!IsWindow(hwnd))
        return FALSE;
    return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

int GetWindowText(HWND hwnd, LPWSTR buffer, int maxCount)
{
    if (buffer == nullptr || maxCount <= 0)
        return 0;
    // A procedure may answer WM_GETTEXT without writing, so the buffer is made a valid empty
    // string first.
    buffer[0] = L'\0';
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(maxCount), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND hwnd) { return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0)); }

LONG_PTR GetWindowLongPtr(HWND hwnd, int index)
{
    auto window = FindWindowObject(hwnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    switch (index) {
    case GWL_STYLE:
        return static_cast<LONG_PTR>(window->style);
    case GWL_EXSTYLE:
        return static_cast<LONG_PTR>(window->exStyle);
    case GWLP_ID:
        return static_cast<LONG_PTR>(window->id);
    case GWLP_USERDATA:
        return window->userData;
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(window->procedure);
    case GWLP_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(window->instance);
    default:
        // Negative indexes are the system's own fields; zero and above are free slots, matched by
        // exact index. A slot never written reads 0.
        if (index < 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        auto found = window->extraLongs.find(index);
        return found == window->extraLongs.end() ? 0 : found->second;
    }
}

LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value)
{
    auto window = OwnedWindowObject(hwnd);
    if (!window)
        return 0;
    // Read before the change, as the caller gets the previous value; code that replaces the
    // procedure needs it to pass messages on through CallWindowProc.
    const LONG_PTR old = GetWindowLongPtr(hwnd, index);
    switch (index) {
    case GWL_STYLE:
        // Writes the bits as they are and sends nothing. To have WM_SHOWWINDOW or WM_ENABLE sent,
        // use ShowWindow or EnableWindow.
        window->style = static_cast<DWORD>(value);
        break;
    case GWL_EXSTYLE:
        window->exStyle = static_cast<DWORD>(value);
        break;
    case GWLP_ID:
        window->id = static_cast<UINT_PTR>(value);
        break;
    case GWLP_USERDATA:
        window->userData = value;
        break;
    case GWLP_WNDPROC:
        // A null procedure is refused and the current one stays in place.
        if (value == 0)
            return 0;
        window->procedure = reinterpret_cast<WNDPROC>(value);
        break;
    case GWLP_HINSTANCE:
        window->instance = reinterpret_cast<HINSTANCE>(value);
        break;
    default:
        if (index < 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        window->extraLongs[index] = value;
        break;
    }
    return old;
}

// Cuts the value to 32 bits, so pointers on a 64-bit platform need GetWindowLongPtr.
LONG GetWindowLong(HWND hwnd, int index) { return static_cast<LONG>(GetWindowLongPtr(hwnd, index)); }
LONG SetWindowLong(HWND hwnd, int index, LONG value)
{
    // Styles pass through DWORD to avoid sign extension: WS_POPUP, 0x80000000, is negative as a
    // LONG but arrives as plain 0x80000000. Other values keep their sign, so -1 stays -1.
    if (index == GWL_STYLE || index == GWL_EXSTYLE)
        return static_cast<LONG>(SetWindowLongPtr(hwnd, index, static_cast<LONG_PTR>(static_cast<DWORD>(value))));
    return static_cast<LONG>(SetWindowLongPtr(hwnd, index, value));
}

BOOL SetProp(HWND hwnd, LPCWSTR name, void* data)
{
    auto window = OwnedWindowObject(hwnd);
    if (!window || name == nullptr)
        return FALSE;
    // Stores the bare pointer and replaces an earlier one of the same name. The window does not
    // free it; whoever set it takes it back with RemoveProp.
    window->properties[name] = data;
    return TRUE;
}

void* GetProp(HWND hwnd, LPCWSTR name)
{
    auto window = FindWindowObject(hwnd);
    if (!window || name == nullptr)
        return nullptr;
    auto found = window->properties.find(name);
    return found == window->properties.end() ? nullptr : found->second;
}

void* RemoveProp(HWND hwnd, LPCWSTR name)
{
    auto window = OwnedWindowObject(hwnd);
    if (!window || name == nullptr)
        return nullptr;
    auto found = window->properties.find(name);
    if (found == window->properties.end())
        return nullptr;
    void* data = found->second;
    window->properties.erase(found);
    return data;
}

// State.

BOOL ShowWindow(HWND hwnd, int command)
{
    auto window = OwnedWindowObject(hwnd);
    if (!window)
        return FALSE;
    const bool wasVisible = (window->style & WS_VISIBLE) != 0;
    // Every command except SW_HIDE counts as showing. The message is sent only on a real change,
    // and the answer is the former state, not success.
    const bool show = command != SW_HIDE;
    if (show != wasVisible) {
        if (show)
            window->style |= WS_VISIBLE;
        else
            window->style &= ~WS_VISIBLE;
        SendMessage(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    }
    return wasVisible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd)
{
    auto window = FindWindowObject(hwnd);
    if (!window)
        return FALSE;
    // A window counts as visible only if it and all its parents carry WS_VISIBLE; a hidden owner
    // does not matter.
    for (; window; window = FindWindowObject(window->parent)) {
        if (!(window->style & WS_VISIBLE))
            return FALSE;
    }
    return TRUE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    auto window = OwnedWindowObject(hwnd);
    if (!window)
        return FALSE;
    const bool wasDisabled = (window->style & WS_DISABLED) != 0;
    // True exactly when the state changes: a disabled window being enabled (true, true) or an
    // enabled one being disabled (false, false). The answer tells whether it was disabled before.
    if (wasDisabled == (enable != FALSE)) {
        if (enable)
            window->style &= ~WS_DISABLED;
        else
            window->style |= WS_DISABLED;
        SendMessage(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    }
    return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd)
{
    auto window = FindWindowObject(hwnd);
    // Looks at the window's own bit only; a disabled parent does not count, unlike the parent walk
    // in IsWindowVisible.
    return window && !(window->style & WS_DISABLED) ? TRUE : FALSE;
}

// Stacking order is not kept beyond creation order, which is also the tab order; so this only checks.
BOOL BringWindowToTop(HWND hwnd) { return IsWindow(hwnd); }
BOOL SetForegroundWindow(HWND hwnd) { return IsWindow(hwnd); }

namespace {
// May still hold the handle of a destroyed window, so it is read through GetActiveWindow, which
// checks it.
thread_local HWND t_activeWindow = nullptr;
}

HWND GetActiveWindow() { return IsWindow(t_activeWindow) ? t_activeWindow : nullptr; }

HWND SetActiveWindow(HWND hwnd)
{
    if (hwnd != nullptr && !IsWindow(hwnd))
        return nullptr;
    const HWND old = GetActiveWindow();
    // Activating a control makes its top-level window the active one; null clears the entry. No
    // activation message is sent.
    t_activeWindow = hwnd ? GetAncestor(hwnd, GA_ROOT) : nullptr;
    return old;
}

// Positions.

BOOL SetWindowPos(HWND hwnd, HWND, int x, int y, int width, int height, UINT flags)
{
    auto window = OwnedWindowObject(hwnd);
    if (!window)
        return FALSE;
    // Works on a copy so that old and new can be compared. With {10, 10, 110, 60}, SWP_NOSIZE and
    // position (20, 30), the result is {20, 30, 120, 80}: moved but not sized.
    RECT rect = window->rect;
    if (!(flags & SWP_NOMOVE)) {
        const LONG w = rect.right - rect.left;
        const LONG h = rect.bottom - rect.top;
        rect = RECT{x, y, x + w, y + h};
    }
    if (!(flags & SWP_NOSIZE)) {
        rect.right = rect.left + std::max(width, 0);
        rect.bottom = rect.top + std::max(height, 0);
    }
    const bool moved = rect.left != window->rect.left || rect.top != window->rect.top;
    const bool sized = (rect.right - rect.left) != (window->rect.right - window->rect.left) ||
                       (rect.bottom - rect.top) != (window->rect.bottom - window->rect.top);
    // Stored before any message, so handlers that ask for the rectangle get the new one.
    window->rect = rect;
    if (flags & SWP_SHOWWINDOW)
        ShowWindow(hwnd, SW_SHOWNA);
    if (flags & SWP_HIDEWINDOW)
        ShowWindow(hwnd, SW_HIDE);
    if (sized)
        SendMessage(hwnd, WM_SIZE, SIZE_RESTORED,
                    MAKELPARAM(static_cast<WORD>(rect.right - rect.left), static_cast<WORD>(rect.bottom - rect.top)));
    if (moved)
        SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(rect.left), static_cast<WORD>(rect.top)));
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL)
{
    // SetWindowPos looks at neither of these two flags, and the repaint argument is ignored:
    // moving a window does not mark it for painting.
    return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect)
{
    auto window = FindWindowObject(hwnd);
    if (!window || rect == nullptr)
        return FALSE;
    // Client area and window area coincide here, so this is also the origin that ClientToScreen
    // uses.
    const POINT origin = ScreenOrigin(window);
    *rect = RECT{origin.x, origin.y, origin.x + (window->rect.right - window->rect.left),
                 origin.y + (window->rect.bottom - window->rect.top)};
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect)
{
    auto window = FindWindowObject(hwnd);
    if (!window || rect == nullptr)
        return FALSE;
    *rect = RECT{0, 0, window->rect.right - window->rect.left, window->rect.bottom - window->rect.top};
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point)
{
    auto window = FindWindowObject(hwnd);
    if (!window || point == nullptr)
        return FALSE;
    const POINT origin = ScreenOrigin(window);
    point->x += origin.x;
    point->y += origin.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point)
{
    auto window = FindWindowObject(hwnd);
    if (!window || point == nullptr)
        return FALSE;
    const POINT origin = ScreenOrigin(window);
    point->x -= origin.x;
    point->y -= origin.y;
    return TRUE;
}

// Shifts by the difference of the origins, with null standing for the screen. From a window at
// (100, 50) to one at (30, 20) the shift is (70, 30), so (5, 5) becomes (75, 35). A dead handle
// counts as the screen too, because its origin stays zero.
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count)
{
    POINT fromOrigin{0, 0};
    POINT toOrigin{0, 0};
    if (from)
        ClientToScreen(from, &fromOrigin);
    if (to)
        ClientToScreen(to, &toOrigin);
    const LONG dx = fromOrigin.x - toOrigin.x;
    const LONG dy = fromOrigin.y - toOrigin.y;
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    // The shift comes back with dx in the low word and dy in the high word, even when points is
    // null.
    return static_cast<int>(MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy)));
}

// Painting state.

BOOL InvalidateRect(HWND hwnd, const RECT*, BOOL)
{
    auto window = FindWindowObject(hwnd);
    if (!window)
        return FALSE;
    // The rectangle is ignored and the whole window becomes due. Each call counts, even if a paint
    // is already pending, so the counter can run ahead of the paints.
    window->needsPaint = true;
    ++window->invalidations;
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT*)
{
    auto window = FindWindowObject(hwnd);
    if (!window)
        return FALSE;
    window->needsPaint = false;
    return TRUE;
}

BOOL UpdateWindow(HWND hwnd)
{
    auto window = OwnedWindowObject(hwnd);
    if (!window)
        return FALSE;
    // While WM_SETREDRAW has drawing off, the window stays due and is painted by the first
    // UpdateWindow after it is turned on again.
    if (window->needsPaint && window->redraw) {
        ++window->paints;
        SendMessage(hwnd, WM_PAINT, 0, 0);
        // Cleared here as well, since a procedure that handles WM_PAINT itself may not reach
        // DefWindowProc or ValidateRect, and the next call would paint again.
        window->needsPaint = false;
    }
    return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT* rect, void*, UINT flags)
{
    auto window = OwnedWindowObject(hwnd);
    if (!window)
        return FALSE;
    if (flags & RDW_INVALIDATE)
        InvalidateRect(hwnd, rect, (flags & RDW_ERASE) ? TRUE : FALSE);
    // Descendants are handled before the window itself. A paint handler may destroy some of them;
    // the calls below look each handle up again and do nothing for a dead one.
    if (flags & RDW_ALLCHILDREN) {
        std::vector<HWND> all;
        CollectDescendants(hwnd, all);
        for (HWND child : all) {
            if (flags & RDW_INVALIDATE)
                InvalidateRect(child, nullptr, (flags & RDW_ERASE) ? TRUE : FALSE);
            if (flags & RDW_UPDATENOW)
                UpdateWindow(child);
        }
    }
    if (flags & RDW_UPDATENOW)
        UpdateWindow(hwnd);
    return TRUE;
}

int GetWindowInvalidationCount(HWND hwnd)
{
    auto window = FindWindowObject(hwnd);
    // A dead window reads 0, the same as one never invalidated.
    return window ? window->invalidations : 0;
}

int GetWindowPaintCount(HWND hwnd)
{
    auto window = FindWindowObject(hwnd);
    return window ? window->paints : 0;
}
