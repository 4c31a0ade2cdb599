// System colours, brushes and fonts in one handle table; handles are never reused.
#include <array>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <unordered_map>

#include "Gdi.h"

namespace {

enum class GdiKind { Brush, Font, Bitmap };

// One record type serves all three kinds: kind says which of color, font and bitmap holds data,
// and the others keep their defaults.
struct GdiObject {
    GdiKind kind = GdiKind::Brush;
    COLORREF color = CLR_INVALID;  // brushes
    LOGFONT font{};                // fonts
    bool stock = false;
    BITMAP bitmap{};               // bitmaps
};

// The classic desktop scheme.
constexpr std::array<COLORREF, SYSTEM_COLOR_COUNT> SYSTEM_COLORS = {
    0xC8C8C8, 0x000000, 0xD1B499, 0xDBCDBF, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000, 0x000000,
    0x000000, 0xB4B4B4, 0xFCF7F4, 0xABABAB, 0xFF9933, 0xFFFFFF, 0xF0F0F0, 0xA0A0A0, 0x6D6D6D,
    0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000, 0xE1FFFF};

// The number ranges are kept apart, so a system brush or stock handle is its base plus the index,
// with no search needed. COLOR_WINDOW (5) gives 0x1005, DEFAULT_GUI_FONT (17) gives 0x2011, and
// created objects count up from 0x100000.
constexpr ULONG_PTR SYSTEM_BRUSH_BASE = 0x1000;
constexpr ULONG_PTR STOCK_OBJECT_BASE = 0x2000;
constexpr ULONG_PTR FIRST_OBJECT_NUMBER = 0x100000;
constexpr LONG DEFAULT_FONT_HEIGHT = -11;

class GdiTable {
public:
    static GdiTable& Instance()
    {
        static GdiTable table;
        return table;
    }

    // The number comes from a counter that only moves forward under the lock, so the handle of a
    // deleted object finds nothing later instead of reaching a newer object.
    ULONG_PTR Add(GdiObject object)
    {
        std::lock_guard lock(m_mutex);
        const ULONG_PTR number = m_next++;
        m_objects.emplace(number, object);
        return number;
    }

    // Sets the stock mark itself, whatever the caller passed, because Remove and LiveCount go by
    // that mark alone.
    void AddStock(ULONG_PTR number, GdiObject object)
    {
        std::lock_guard lock(m_mutex);
        object.stock = true;
        m_objects.emplace(number, object);
    }

    // Copies the entry out while the lock is held, so the caller keeps a valid snapshot even if
    // another thread deletes the object right after. Changing the copy does not change the table.
    bool Find(ULONG_PTR number, GdiObject* out)
    {
        std::lock_guard lock(m_mutex);
        auto found = m_objects.find(number);
        if (found == m_objects.end())
            return false;
        *out = found->second;
        return true;
    }

    bool Remove(ULONG_PTR number)
    {
        std::lock_guard lock(m_mutex);
        auto found = m_objects.find(number);
        if (found == m_objects.end())
            return false;
        // A stock object is left in place but the call still succeeds, so DeleteObject answers
        // TRUE for it and the handle goes on working.
        if (!found->second.stock)
            m_objects.erase(found);
        return true;
    }

    int LiveCount()
    {
        std::lock_guard lock(m_mutex);
        int count = 0;
        for (const auto& entry : m_objects)
            count += entry.second.stock ? 0 : 1;
        return count;
    }

private:
    // Runs once, at the first Instance() call, and fills in the system brushes, stock brushes and
    // dialog font before anyone can look one up.
    GdiTable()
    {
        for (int i = 0; i < SYSTEM_COLOR_COUNT; ++i)
            AddStock(SYSTEM_BRUSH_BASE + static_cast<ULONG_PTR>(i), GdiObject{GdiKind::Brush, SYSTEM_COLORS[static_cast<size_t>(i)], {}, true});
        // The order must follow WHITE_BRUSH (0) to NULL_BRUSH (5), since the loop below uses the
        // constant as the array index. The null brush holds CLR_INVALID, which is what
        // GetBrushColor then returns for it.
        const COLORREF stockBrushes[] = {0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0x000000, CLR_INVALID};
        for (int i = WHITE_BRUSH; i <= NULL_BRUSH; ++i)
            AddStock(STOCK_OBJECT_BASE + static_cast<ULONG_PTR>(i), GdiObject{GdiKind::Brush, stockBrushes[i], {}, true});
        GdiObject guiFont;
        guiFont.kind = GdiKind::Font;
        guiFont.font.lfHeight = DEFAULT_FONT_HEIGHT;
        // At most 31 characters are copied into the zeroed array of 32, so the last one stays a
        // terminator.
        std::wcsncpy(guiFont.font.lfFaceName, L"MS Shell Dlg", 31);
        AddStock(STOCK_OBJECT_BASE + DEFAULT_GUI_FONT, guiFont);
    }

    std::mutex m_mutex;
    std::unordered_map<ULONG_PTR, GdiObject> m_objects;
    ULONG_PTR m_next = FIRST_OBJECT_NUMBER;
};

}  // namespace

DWORD GetSysColor(int index)
{
    // An index out of range gives 0, which is also the value of black, so the result alone does
    // not show a bad index.
    if (index < 0 || index >= SYSTEM_COLOR_COUNT)
        return 0;
    return SYSTEM_COLORS[static_cast<size_t>(index)];
}

HBRUSH GetSysColorBrush(int index)
{
    if (index < 0 || index >= SYSTEM_COLOR_COUNT)
        return nullptr;
    // Makes sure the table and its system brushes exist before a handle to one is given out; the
    // handle itself is computed, not looked up.
    GdiTable::Instance();
    return HandleFromNumber<HBRUSH>(SYSTEM_BRUSH_BASE + static_cast<ULONG_PTR>(index));
}

HRESULT OleTranslateColor(OLE_COLOR color, HPALETTE, COLORREF* result)
{
    constexpr OLE_COLOR SYSTEM_COLOR_FLAG = 0x80000000u;
    // The high byte selects the form: 0x80000005 has kind 0x80 and index 5, so it becomes the
    // COLOR_WINDOW entry, 0xFFFFFF.
    const BYTE kind = static_cast<BYTE>(color >> 24);
    COLORREF translated = 0;
    if (kind == static_cast<BYTE>(SYSTEM_COLOR_FLAG >> 24)) {
        const int index = static_cast<int>(color & 0xFFFF);
        // Bits 16 to 23 must be clear in a system colour, so 0x80010005 is refused although its
        // low word is a valid index.
        if (index >= SYSTEM_COLOR_COUNT || (color & 0x00FF0000u) != 0)
            return E_INVALIDARG;
        translated = GetSysColor(index);
    } else if (kind == 0 || kind == 1 || kind == 2) {
        // Kinds 1 and 2 are accepted like a plain colour and lose their high byte: 0x02123456
        // becomes 0x123456.
        translated = color & 0x00FFFFFFu;
    } else {
        return E_INVALIDARG;
    }
    // A null result pointer is allowed, which lets a caller merely check whether a colour is
    // valid.
    if (result)
        *result = translated;
    return S_OK;
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    // Dropping the high byte keeps a created brush from ever holding CLR_INVALID: 0xFFFFFFFF is
    // stored as 0x00FFFFFF.
    return HandleFromNumber<HBRUSH>(GdiTable::Instance().Add(GdiObject{GdiKind::Brush, color & 0x00FFFFFFu, {}, false}));
}

HGDIOBJ GetStockObject(int index)
{
    GdiObject object;
    const ULONG_PTR number = STOCK_OBJECT_BASE + static_cast<ULONG_PTR>(index);
    // The table decides which indexes exist: 6 lies between the brushes and the font, has no entry
    // and gives null.
    if (index < 0 || !GdiTable::Instance().Find(number, &object))
        return nullptr;
    return HandleFromNumber<HGDIOBJ>(number);
}

BOOL DeleteObject(HGDIOBJ object)
{
    return object != nullptr && GdiTable::Instance().Remove(NumberFromHandle(object)) ? TRUE : FALSE;
}

COLORREF GetBrushColor(HBRUSH brush)
{
    GdiObject object;
    if (brush == nullptr || !GdiTable::Instance().Find(NumberFromHandle(brush), &object) || object.kind != GdiKind::Brush)
        return CLR_INVALID;
    return object.color;
}

int GetLiveGdiObjectCount() { return GdiTable::Instance().LiveCount(); }

HFONT CreateFontIndirect(const LOGFONT* font)
{
    if (font == nullptr)
        return nullptr;
    GdiObject object;
    object.kind = GdiKind::Font;
    object.font = *font;
    // The caller's face name may fill all 32 characters, so a terminator is forced before the name
    // is stored and later handed out by GetObject.
    object.font.lfFaceName[31] = L'\0';
    return HandleFromNumber<HFONT>(GdiTable::Instance().Add(object));
}

HBITMAP CreateBitmapOfSize(LONG width, LONG height, WORD bitsPerPixel)
{
    constexpr LONG ROW_ALIGNMENT_BITS = 16;
    if (width <= 0 || height <= 0 || bitsPerPixel == 0)
        return nullptr;
    GdiObject object;
    object.kind = GdiKind::Bitmap;
    const LONG rowBits = width * bitsPerPixel;
    // Rows are rounded up to whole 16-bit words and counted in bytes: 17 pixels at 1 bit give (17
    // + 15) / 16 = 2 words, so 4 bytes.
    object.bitmap = BITMAP{0, width, height, (rowBits + ROW_ALIGNMENT_BITS - 1) / ROW_ALIGNMENT_BITS * 2, 1,
                           bitsPerPixel, nullptr};
    return HandleFromNumber<HBITMAP>(GdiTable::Instance().Add(object));
}

namespace {

// A null buffer asks for the size needed. A buffer that is too small gets nothing and the answer
// is 0, so there is no partial copy.
template <class Description>
int CopyDescription(const Description& description, int size, void* buffer)
{
    if (buffer == nullptr)
        return static_cast<int>(sizeof(Description));
    if (size < static_cast<int>(sizeof(Description)))
        return 0;
    std::memcpy(buffer, &description, sizeof(Description));
    return static_cast<int>(sizeof(Description));
}

}  // namespace

int GetObject(HGDIOBJ handle, int size, void* buffer)
{
    GdiObject object;
    if (handle == nullptr || !GdiTable::Instance().Find(NumberFromHandle(handle), &object))
        return 0;
    switch (object.kind) {
    case GdiKind::Font:
        return CopyDescription(object.font, size, buffer);
    case GdiKind::Bitmap:
        return CopyDescription(object.bitmap, size, buffer);
    default:
        return CopyDescription(object.color, size, buffer);
    }
}

// The font height in pixels that text metrics report for a font handle (the dialog font when none).
LONG FontPixelHeight(HGDIOBJ handle)
{
    constexpr LONG DIALOG_FONT_PIXELS = 13;
    GdiObject object;
    if (handle == nullptr || !GdiTable::Instance().Find(NumberFromHandle(handle), &object) || object.kind != GdiKind::Font)
        return DIALOG_FONT_PIXELS;
    // A height of -11 gives 11 + 2 = 13, a height of 16 stays 16, and 0 falls back to the dialog
    // font's 13.
    const LONG height = object.font.lfHeight < 0 ? -object.font.lfHeight : object.font.lfHeight;
    // A character height (negative) leaves room for the internal leading.
    return object.font.lfHeight < 0 ? height + 2 : (height == 0 ? DIALOG_FONT_PIXELS : height);
}

bool IsFontObject(HGDIOBJ handle)
{
    GdiObject object;
    return handle != nullptr && GdiTable::Instance().Find(NumberFromHandle(handle), &object) && object.kind == GdiKind::Font;
}
