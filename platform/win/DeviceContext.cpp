// Device contexts that record what is done with them.
#include <cwchar>
#include <mutex>
#include <unordered_map>

#include "Gdi.h"
#include "WindowInternals.h"

LONG FontPixelHeight(HGDIOBJ handle);
bool IsFontObject(HGDIOBJ handle);

namespace {

// What one context remembers. It starts as black text on an opaque white background; a null brush
// or font means that none has been selected.
struct DeviceContextState {
    HWND window = nullptr;
    COLORREF textColor = 0x000000;
    COLORREF backColor = 0xFFFFFF;
    int backMode = OPAQUE;
    HGDIOBJ brush = nullptr;
    HGDIOBJ font = nullptr;
    // One line of text for each recorded call, in call order.
    std::vector<std::wstring> record;
};

constexpr ULONG_PTR FIRST_DC_NUMBER = 0x200000;
constexpr LONG AVERAGE_CHARACTER_WIDTH = 6;

// Guards the map and the counter. It is not recursive, so code holding it must not call another
// function here that locks it.
std::mutex g_mutex;
std::unordered_map<ULONG_PTR, DeviceContextState> g_contexts;
// Only grows, so the handle of a deleted context is not given out again and later calls with it
// fail cleanly.
ULONG_PTR g_next = FIRST_DC_NUMBER;

HDC NewContext(HWND hwnd)
{
    DeviceContextState state;
    state.window = hwnd;
    // Sent before the lock is taken: the window's procedure runs during SendMessage and may itself
    // use device contexts, which would block on the mutex.
    state.font = hwnd ? reinterpret_cast<HGDIOBJ>(SendMessage(hwnd, WM_GETFONT, 0, 0)) : nullptr;
    std::lock_guard lock(g_mutex);
    const ULONG_PTR number = g_next++;
    g_contexts.emplace(number, std::move(state));
    return HandleFromNumber<HDC>(number);
}

// The caller must hold g_mutex and use the pointer only while holding it, since another thread
// could erase the entry afterwards.
DeviceContextState* Find(HDC dc)
{
    auto found = g_contexts.find(NumberFromHandle(dc));
    return found == g_contexts.end() ? nullptr : &found->second;
}

std::wstring Hex(ULONG_PTR value)
{
    wchar_t text[24];
    // Keeps the low 32 bits, padded to eight digits: 255 becomes 0x000000FF.
    std::swprintf(text, 24, L"0x%08X", static_cast<unsigned>(value));
    return text;
}

std::wstring Numbers(std::initializer_list<long> values)
{
    std::wstring text;
    for (long value : values) {
        if (!text.empty())
            text += L',';
        text += std::to_wstring(value);
    }
    return text;
}

}  // namespace

HDC GetDC(HWND hwnd)
{
    if (hwnd != nullptr && !IsWindow(hwnd))
        return nullptr;
    return NewContext(hwnd);
}

// Does the same as DeleteDC, so a second release of the same context returns 0.
int ReleaseDC(HWND, HDC dc) { return DeleteDC(dc) ? 1 : 0; }

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint)
{
    if (!IsWindow(hwnd))
        return nullptr;
    // Marks the window as up to date; without this the platform's rule is to keep asking for
    // WM_PAINT.
    ValidateRect(hwnd, nullptr);
    HDC dc = NewContext(hwnd);
    if (paint) {
        paint->hdc = dc;
        paint->fErase = FALSE;
        // The paint rectangle is the whole client area, whatever part was invalid.
        GetClientRect(hwnd, &paint->rcPaint);
    }
    return dc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* paint) { return paint ? DeleteDC(paint->hdc) : FALSE; }

HDC CreateCompatibleDC(HDC) { return NewContext(nullptr); }

BOOL DeleteDC(HDC dc)
{
    std::lock_guard lock(g_mutex);
    return g_contexts.erase(NumberFromHandle(dc)) ? TRUE : FALSE;
}

namespace {

// Shared by both colour setters; the member pointer picks the field. Setting red text records
// SetTextColor(0x000000FF). An unknown context gives CLR_INVALID and records nothing.
COLORREF SetColorOf(HDC dc, COLORREF DeviceContextState::*field, const wchar_t* call, COLORREF color)
{
    std::lock_guard lock(g_mutex);
    DeviceContextState* state = Find(dc);
    if (!state)
        return CLR_INVALID;
    const COLORREF old = state->*field;
    state->*field = color;
    state->record.push_back(std::wstring(call) + L"(" + Hex(color) + L")");
    return old;
}

COLORREF ColorOf(HDC dc, COLORREF DeviceContextState::*field)
{
    std::lock_guard lock(g_mutex);
    DeviceContextState* state = Find(dc);
    return state ? state->*field : CLR_INVALID;
}

}  // namespace

COLORREF SetTextColor(HDC dc, COLORREF color)
{
    return SetColorOf(dc, &DeviceContextState::textColor, L"SetTextColor", color);
}

COLORREF GetTextColor(HDC dc) { return ColorOf(dc, &DeviceContextState::textColor); }

COLORREF SetBkColor(HDC dc, COLORREF color) { return SetColorOf(dc, &DeviceContextState::backColor, L"SetBkColor", color); }

COLORREF GetBkColor(HDC dc) { return ColorOf(dc, &DeviceContextState::backColor); }

int SetBkMode(HDC dc, int mode)
{
    std::lock_guard lock(g_mutex);
    DeviceContextState* state = Find(dc);
    if (!state)
        return 0;
    const int old = state->backMode;
    state->backMode = mode;
    // Any mode other than TRANSPARENT is recorded as OPAQUE, though the number is stored as given.
    state->record.push_back(mode == TRANSPARENT ? L"SetBkMode(TRANSPARENT)" : L"SetBkMode(OPAQUE)");
    return old;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object)
{
    // Asked before locking, so that g_mutex is not held during a call into the font code.
    const bool font = IsFontObject(object);
    std::lock_guard lock(g_mutex);
    DeviceContextState* state = Find(dc);
    if (!state || object == nullptr)
        return nullptr;
    // Whatever is not a font goes into the brush slot. Null is returned on failure and also when
    // the slot was still empty.
    HGDIOBJ& slot = font ? state->font : state->brush;
    HGDIOBJ old = slot;
    slot = object;
    state->record.push_back(std::wstring(font ? L"SelectFont(" : L"SelectBrush(") + Hex(NumberFromHandle(object)) + L")");
    return old;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush)
{
    // The record holds the brush's colour instead of its handle, so it reads the same for any
    // brush of that colour.
    const COLORREF color = GetBrushColor(brush);
    std::lock_guard lock(g_mutex);
    DeviceContextState* state = Find(dc);
    if (!state || rect == nullptr)
        return 0;
    state->record.push_back(L"FillRect(" + Numbers({rect->left, rect->top, rect->right, rect->bottom}) + L"," + Hex(color) + L")");
    return 1;
}

BOOL TextOut(HDC dc, int x, int y, LPCWSTR text, int length)
{
    std::lock_guard lock(g_mutex);
    DeviceContextState* state = Find(dc);
    if (!state)
        return FALSE;
    // A negative length counts as zero here, unlike in DrawText, where it means that the text ends
    // at its null character.
    const std::wstring shown = text ? std::wstring(text, static_cast<size_t>(length < 0 ? 0 : length)) : std::wstring();
    state->record.push_back(L"TextOut(" + Numbers({x, y}) + L",\"" + shown + L"\")");
    return TRUE;
}

int DrawText(HDC dc, LPCWSTR text, int length, LPRECT rect, UINT format)
{
    const LONG height = FontPixelHeight(nullptr);
    std::lock_guard lock(g_mutex);
    DeviceContextState* state = Find(dc);
    if (!state || text == nullptr)
        return 0;
    const std::wstring shown = length < 0 ? std::wstring(text) : std::wstring(text, static_cast<size_t>(length));
    if (format & DT_CALCRECT) {
        // Measuring records nothing and moves only the right and bottom edges: five characters
        // from left 10 give right 10 + 5 * 6 = 40. The text is taken as a single line.
        if (rect)
            rect->right = rect->left + static_cast<LONG>(shown.size()) * AVERAGE_CHARACTER_WIDTH;
    } else {
        state->record.push_back(L"DrawText(\"" + shown + L"\")");
    }
    if (rect && (format & DT_CALCRECT))
        rect->bottom = rect->top + height;
    return static_cast<int>(height);
}

BOOL GetTextMetrics(HDC dc, TEXTMETRIC* metrics)
{
    HGDIOBJ font = nullptr;
    {
        // The block ends the lock before the font code is called; the font handle is copied out
        // because state must not be used after that.
        std::lock_guard lock(g_mutex);
        DeviceContextState* state = Find(dc);
        if (!state || metrics == nullptr)
            return FALSE;
        font = state->font;
    }
    const LONG height = FontPixelHeight(font);
    *metrics = TEXTMETRIC{};
    metrics->tmHeight = height;
    // Subtracting the rounded descent makes both parts add up to the height: 16 gives 13 and 3.
    metrics->tmAscent = height - height / 5;
    metrics->tmDescent = height / 5;
    metrics->tmInternalLeading = 2;
    metrics->tmAveCharWidth = AVERAGE_CHARACTER_WIDTH;
    metrics->tmMaxCharWidth = AVERAGE_CHARACTER_WIDTH * 2;
    metrics->tmWeight = 400;
    return TRUE;
}

BOOL GetTextExtentPoint32(HDC dc, LPCWSTR text, int length, SIZE* size)
{
    TEXTMETRIC metrics;
    if (size == nullptr || !GetTextMetrics(dc, &metrics))
        return FALSE;
    // Null text or a negative length measures as zero wide, but the height is still filled in.
    const int count = text == nullptr ? 0 : (length < 0 ? 0 : length);
    size->cx = count * metrics.tmAveCharWidth;
    size->cy = metrics.tmHeight;
    return TRUE;
}

// Returns a copy, which outlives the context. Take it before EndPaint or DeleteDC, as a deleted
// context gives an empty list.
std::vector<std::wstring> GetDeviceContextRecord(HDC dc)
{
    std::lock_guard lock(g_mutex);
    DeviceContextState* state = Find(dc);
    return state ? state->record : std::vector<std::wstring>();
}
