/*
 * Checks GDI objects, cursors, string and icon resources, image lists, bitmap loading and a few
 * common controls by calling the Win32 functions and comparing what they return. Inspection
 * helpers such as GetLiveGdiObjectCount, GetDeviceContextRecord and DumpWindowTree show state that
 * the Win32 calls do not report. The control tests create their controls under a RecordingWindows
 * parent, which keeps the messages the controls send up. The message box test works on records and
 * a responder that outlast a single call, so it clears both itself.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "RecordingWindow.h"
#include "platform/win/CommonControls.h"
#include "platform/win/Gdi.h"
#include "platform/win/ImageList.h"
#include "platform/win/WindowDump.h"
#include "platform/win/WindowResources.h"
#include "platform/win/WindowStyles.h"

namespace {

TEST(GdiTest, SystemColoursAndOleColours)
{
    COLORREF color = 0;
    // The high bit marks a system colour and the low bits hold its index, so COLOR_BTNFACE (15) is
    // passed as 0x8000000F.
    EXPECT_EQ(OleTranslateColor(0x80000000u | COLOR_BTNFACE, nullptr, &color), S_OK);
    EXPECT_EQ(color, GetSysColor(COLOR_BTNFACE));
    // With a zero top byte the value is a plain colour and comes through unchanged: RGB(1, 2, 3)
    // is 0x00030201.
    EXPECT_EQ(OleTranslateColor(RGB(1, 2, 3), nullptr, &color), S_OK);
    EXPECT_EQ(color, RGB(1, 2, 3));
    // Index 0xFF belongs to no system colour, and 0x40 in the top byte is no accepted kind of OLE
    // colour. Both are refused.
    EXPECT_EQ(OleTranslateColor(0x800000FFu, nullptr, &color), E_INVALIDARG);
    EXPECT_EQ(OleTranslateColor(0x40000000u, nullptr, &color), E_INVALIDARG);
    EXPECT_EQ(GetBrushColor(GetSysColorBrush(COLOR_WINDOW)), GetSysColor(COLOR_WINDOW));
    // An index out of range gives 0, which reads the same as black, so the result alone cannot
    // tell an error.
    EXPECT_EQ(GetSysColor(99), 0u);
}

TEST(GdiTest, BrushesLiveUntilDeletedAndStockObjectsStay)
{
    // The count is compared as a difference from this value, so objects that are alive for other
    // reasons do not disturb the test.
    const int before = GetLiveGdiObjectCount();
    HBRUSH brush = CreateSolidBrush(RGB(10, 20, 30));
    EXPECT_EQ(GetBrushColor(brush), RGB(10, 20, 30));
    EXPECT_EQ(GetLiveGdiObjectCount(), before + 1);
    EXPECT_TRUE(DeleteObject(brush));
    // The first delete ends the handle. A second one fails and must not lower the count again, and
    // reading the colour answers CLR_INVALID.
    EXPECT_FALSE(DeleteObject(brush));
    EXPECT_EQ(GetBrushColor(brush), CLR_INVALID);
    EXPECT_EQ(GetLiveGdiObjectCount(), before);
    HGDIOBJ white = GetStockObject(WHITE_BRUSH);
    // Deleting a stock object reports success but leaves it in place, so its colour can still be
    // read on the next line.
    EXPECT_TRUE(DeleteObject(white));
    EXPECT_EQ(GetBrushColor(static_cast<HBRUSH>(white)), RGB(255, 255, 255));
}

TEST(GdiTest, DeviceContextRecordsWhatIsDoneWithIt)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
    // SetTextColor returns the colour it replaces, and a new context starts with black text.
    EXPECT_EQ(SetTextColor(dc, RGB(255, 0, 0)), RGB(0, 0, 0));
    SetBkColor(dc, RGB(0, 255, 0));
    SetBkMode(dc, TRANSPARENT);
    // SelectObject returns the object it replaces. A new context has no brush here, so the first
    // selection gives null.
    EXPECT_EQ(SelectObject(dc, brush), nullptr);
    RECT rect{0, 0, 4, 2};
    FillRect(dc, &rect, brush);
    // The record lists the calls in the order they were made. A COLORREF is laid out as
    // 0x00BBGGRR, so red appears as 0x000000FF and blue as 0x00FF0000. "SelectBrush(" has 12
    // characters; the text after it is taken from the record itself, so that entry is checked by
    // its prefix alone.
    const std::vector<std::wstring> expected = {L"SetTextColor(0x000000FF)", L"SetBkColor(0x0000FF00)",
                                                L"SetBkMode(TRANSPARENT)",
                                                L"SelectBrush(" + GetDeviceContextRecord(dc)[3].substr(12),
                                                L"FillRect(0,0,4,2,0x00FF0000)"};
    EXPECT_EQ(GetDeviceContextRecord(dc), expected);
    EXPECT_EQ(GetTextColor(dc), RGB(255, 0, 0));
    TEXTMETRIC metrics{};
    EXPECT_TRUE(GetTextMetrics(dc, &metrics));
    EXPECT_GT(metrics.tmHeight, 0);
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_EQ(SetTextColor(dc, 0), CLR_INVALID);
    // The brush goes after the context it was selected into, because GDI objects should not be
    // deleted while a context still holds them.
    DeleteObject(brush);
}

TEST(GdiTest, FontHeightFollowsTheFontInTheDeviceContext)
{
    LOGFONT description{};
    // A negative height asks for the character height without internal leading. The cell height in
    // tmHeight includes the leading, which is why 11 becomes 13 below.
    description.lfHeight = -11;
    HFONT font = CreateFontIndirect(&description);
    HDC dc = CreateCompatibleDC(nullptr);
    // GetTextMetrics describes the font selected in the context, so the selection has to come
    // first.
    SelectObject(dc, font);
    TEXTMETRIC metrics{};
    GetTextMetrics(dc, &metrics);
    EXPECT_EQ(metrics.tmHeight, 13);
    DeleteDC(dc);
    DeleteObject(font);
}

TEST(GdiTest, CursorIsReadBack)
{
    HCURSOR wait = LoadCursor(nullptr, IDC_WAIT);
    HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
    ASSERT_NE(wait, nullptr);
    // Loading the same system cursor again gives the same handle, which is what lets the checks
    // below compare handles.
    EXPECT_EQ(LoadCursor(nullptr, IDC_WAIT), wait);
    // SetCursor returns the cursor that was set before. This call puts a known one in place, so
    // that the next call has a predictable answer.
    SetCursor(arrow);
    EXPECT_EQ(SetCursor(wait), arrow);
    EXPECT_EQ(GetCursorResourceId(GetCursor()), 32514);
    SetCursor(arrow);
    EXPECT_EQ(GetCursorResourceId(GetCursor()), 32512);
    // With a null module the id is looked up among the system cursors, and 5 is not one of them.
    EXPECT_EQ(LoadCursor(nullptr, MAKEINTRESOURCE(5)), nullptr);
}

TEST(GdiTest, StringTableLoadsCopiesAndPointers)
{
    // The number only serves as a key for the registered resources; no real module stands behind
    // it.
    const HINSTANCE module = HandleFromNumber<HINSTANCE>(0x7800000);
    RegisterStringResource(module, 256, L"Help file");
    wchar_t buffer[5];
    // Five characters of room leave four for text and one for the terminator, so "Help file" is
    // cut to "Help" and 4 is returned.
    EXPECT_EQ(LoadString(module, 256, buffer, 5), 4);
    EXPECT_STREQ(buffer, L"Help");
    LPCWSTR direct = nullptr;
    // A size of 0 changes the meaning of the buffer argument: LoadString stores a pointer to the
    // resource text there and returns its full length, 9. The text belongs to the resource, so it
    // is read before the module's resources are removed.
    EXPECT_EQ(LoadString(module, 256, reinterpret_cast<LPWSTR>(&direct), 0), 9);
    EXPECT_STREQ(direct, L"Help file");
    // An unknown id returns 0 and also empties the buffer, which still held "Help" from the first
    // load.
    EXPECT_EQ(LoadString(module, 257, buffer, 5), 0);
    EXPECT_STREQ(buffer, L"");
    RemoveModuleResources(module);
}

TEST(GdiTest, IconsLoadOnlyWhenTheModuleHasThemAndGoIntoImageLists)
{
    const HINSTANCE module = HandleFromNumber<HINSTANCE>(0x7900000);
    RegisterIconResource(module, 231);
    RegisterIconResource(module, 232);
    HICON clean = LoadIcon(module, MAKEINTRESOURCE(231));
    HICON modified = LoadIcon(module, MAKEINTRESOURCE(232));
    EXPECT_NE(clean, nullptr);
    EXPECT_EQ(LoadIcon(module, MAKEINTRESOURCE(233)), nullptr);
    EXPECT_EQ(GetIconResourceId(modified), 232);
    // The 3 is the initial capacity, not a number of images; the list starts out empty.
    HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR16 | ILC_MASK, 3, 0);
    EXPECT_EQ(ImageList_AddIcon(list, clean), 0);
    EXPECT_EQ(ImageList_AddIcon(list, modified), 1);
    // Adding returns the zero-based index of the new image, or -1 on failure. The refused null
    // icon takes no slot, so the count stays at 2.
    EXPECT_EQ(ImageList_AddIcon(list, nullptr), -1);
    EXPECT_EQ(ImageList_GetImageCount(list), 2);
    EXPECT_EQ(ImageList_GetIconAt(list, 1), modified);
    EXPECT_TRUE(ImageList_Destroy(list));
    // A destroyed list answers with a count of 0.
    EXPECT_EQ(ImageList_GetImageCount(list), 0);
    RemoveModuleResources(module);
}

// The file header, then a core (12 bytes) or an info header (40 bytes) with width, height and depth.
std::string BitmapFileBytes(uint32_t headerSize, int32_t width, int32_t height, uint16_t bits)
{
    std::string bytes = "BM";
    // Appends the low bytes of the value, least significant first, as BMP files are little-endian
    // whatever the machine: put(40, 4) writes 28 00 00 00.
    const auto put = [&bytes](uint32_t value, int count) {
        for (int i = 0; i < count; ++i)
            bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    // The file size and the reserved fields stay zero, so a loader that insisted on the size would
    // reject these files.
    put(0, 4);
    put(0, 4);
    // Offset of the pixel data: 54 with the 40-byte header and 26 with the 12-byte one. No palette
    // or pixels are written.
    put(14 + headerSize, 4);
    put(headerSize, 4);
    // The core header stores width and height in 16 bits, the info header in 32. The wrong size
    // would shift the planes and depth that follow.
    const int sizeBytes = headerSize == 12 ? 2 : 4;
    // The cast keeps the two's complement bits, so a height of -2 is written as FE FF FF FF.
    put(static_cast<uint32_t>(width), sizeBytes);
    put(static_cast<uint32_t>(height), sizeBytes);
    put(1, 2);
    put(bits, 2);
    // The info header has 16 of its 40 bytes so far and gets 24 zero bytes. The core header is
    // already complete at 12.
    while (bytes.size() < 14 + headerSize)
        bytes.push_back('\0');
    return bytes;
}

TEST(GdiTest, BitmapFilesLoadWithTheirSizeAndStaticControlsHoldThem)
{
    // Its own folder, so that test runs side by side do not meet.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("lumivex-bitmap-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    struct Case {
        const char* name;
        std::string bytes;
        LONG width;   // 0: no bitmap
        LONG height;
        WORD bits;
    };
    // The height of -2 marks a bitmap stored top row first and must be reported as 2. The last
    // three cases must yield no bitmap: a width of zero, text without the signature, and a file
    // that ends right after it.
    const std::vector<Case> cases = {
        {"info.bmp", BitmapFileBytes(40, 3, -2, 24), 3, 2, 24},
        {"core.bmp", BitmapFileBytes(12, 5, 4, 8), 5, 4, 8},
        {"empty.bmp", BitmapFileBytes(40, 0, 4, 8), 0, 0, 0},
        {"text.bmp", "not a bitmap at all, only some text", 0, 0, 0},
        {"short.bmp", "BM", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path path = folder / c.name;
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before LoadImage opens it.
        std::ofstream(path, std::ios::binary) << c.bytes;
        const int before = GetLiveGdiObjectCount();
        auto* bitmap = static_cast<HBITMAP>(LoadImage(nullptr, path.wstring().c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
        if (c.width == 0) {
            EXPECT_EQ(bitmap, nullptr);
            continue;
        }
        ASSERT_NE(bitmap, nullptr);
        BITMAP described{};
        // GetObject returns the number of bytes it wrote, so the full structure size means
        // success.
        EXPECT_EQ(GetObject(bitmap, sizeof(described), &described), static_cast<int>(sizeof(BITMAP)));
        EXPECT_EQ(described.bmWidth, c.width);
        EXPECT_EQ(described.bmHeight, c.height);
        EXPECT_EQ(described.bmBitsPixel, c.bits);
        EXPECT_EQ(GetLiveGdiObjectCount(), before + 1);
        EXPECT_TRUE(DeleteObject(bitmap));
        EXPECT_EQ(GetLiveGdiObjectCount(), before);
    }
    EXPECT_EQ(LoadImage(nullptr, (folder / "missing.bmp").wstring().c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
    // Without LR_LOADFROMFILE the string names a resource, so even the path of an existing bitmap
    // finds nothing.
    EXPECT_EQ(LoadImage(nullptr, (folder / "info.bmp").wstring().c_str(), IMAGE_BITMAP, 0, 0, 0), nullptr);

    RecordingWindows recorder;
    HWND parent = recorder.Create(nullptr, WS_POPUP);
    HWND picture = CreateWindowEx(0, WC_STATIC, L"logo.bmp", WS_CHILD | SS_BITMAP, 0, 0, 10, 10, parent, nullptr,
                                  nullptr, nullptr);
    auto* bitmap = static_cast<HBITMAP>(
        LoadImage(nullptr, (folder / "info.bmp").wstring().c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    // STM_SETIMAGE returns the image it replaces: 0 for this first one, and the bitmap once null
    // is set further down.
    EXPECT_EQ(SendMessage(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)), 0);
    EXPECT_EQ(SendMessage(picture, STM_GETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LRESULT>(bitmap));
    // The image is handed out only under its own type, so asking for an icon gives 0.
    EXPECT_EQ(SendMessage(picture, STM_GETIMAGE, IMAGE_ICON, 0), 0);
    EXPECT_EQ(SendMessage(picture, STM_SETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LRESULT>(bitmap));
    // Searching backwards from position 0 can match only at the start, so this is a test for a
    // prefix. The rest of the line is left open.
    EXPECT_EQ(DumpWindowTree(picture).rfind(L"Static #0 \"logo.bmp\" WS_CHILD|SS_BITMAP ", 0), 0u);
    DestroyWindow(parent);
    // The control gave the bitmap back when null was set, so deleting it falls to the test.
    DeleteObject(bitmap);
    std::filesystem::remove_all(folder);
}

TEST(GdiTest, ToolbarButtonsAndTooltips)
{
    RecordingWindows recorder;
    HWND parent = recorder.Create(nullptr, WS_POPUP);
    HWND toolbar = CreateWindowEx(0, TOOLBARCLASSNAME, nullptr,
                                  WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_NODIVIDER |
                                      CCS_NOPARENTALIGN | CCS_NORESIZE,
                                  0, 0, 100, 24, parent, nullptr, nullptr, nullptr);
    // The toolbar is told the size of the button structure before any button is added, as its
    // protocol asks.
    SendMessage(toolbar, TB_BUTTONSTRUCTSIZE, 20, 0);
    TBBUTTON button{};
    button.iBitmap = 2;
    button.idCommand = 3016;
    button.fsState = TBSTATE_ENABLED;
    button.fsStyle = BTNS_BUTTON;
    EXPECT_TRUE(SendMessage(toolbar, TB_ADDBUTTONS, 1, reinterpret_cast<LPARAM>(&button)));
    EXPECT_EQ(SendMessage(toolbar, TB_BUTTONCOUNT, 0, 0), 1);
    // Drops what creating the toolbar sent to the parent, so that the messages recorded next come
    // from the click.
    recorder.Clear();
    EXPECT_TRUE(ClickToolbarButton(toolbar, 3016));
    ASSERT_EQ(recorder.Messages(WM_COMMAND).size(), 1u);
    EXPECT_EQ(LOWORD(recorder.Messages(WM_COMMAND)[0].wParam), 3016);
    // Disabling keeps the button in the toolbar, but clicks on it now fail and the dump marks it.
    SendMessage(toolbar, TB_ENABLEBUTTON, 3016, FALSE);
    EXPECT_FALSE(ClickToolbarButton(toolbar, 3016));
    EXPECT_FALSE(SendMessage(toolbar, TB_ISBUTTONENABLED, 3016, 0));
    EXPECT_NE(DumpWindowTree(toolbar).find(L"button command=3016 image=2 disabled"), std::wstring::npos);

    HWND tips = CreateWindowEx(0, TOOLTIPS_CLASS, nullptr, WS_POPUP, 0, 0, 0, 0, parent, nullptr, nullptr, nullptr);
    TOOLINFO tool{};
    tool.cbSize = sizeof(tool);
    // The window and the id together identify a tool, so the same structure serves for adding it
    // and for asking for its text later.
    tool.hwnd = parent;
    tool.uId = 3016;
    tool.lpszText = const_cast<LPWSTR>(L"Print");
    EXPECT_TRUE(SendMessage(tips, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&tool)));
    wchar_t text[80];
    // The field now points to the buffer that receives the text; the 80 in the next message is its
    // room in characters.
    tool.lpszText = text;
    SendMessage(tips, TTM_GETTEXT, 80, reinterpret_cast<LPARAM>(&tool));
    EXPECT_STREQ(text, L"Print");
    EXPECT_EQ(SendMessage(tips, TTM_GETTOOLCOUNT, 0, 0), 1);
    DestroyWindow(parent);
    EXPECT_FALSE(IsWindow(tips));  // owned by the parent
}

}  // namespace

#include "platform/win/MessageBox.h"

namespace {

TEST(MessageBoxTest, BoxesAreRecordedAndAnsweredByTheResponderOrTheirFirstButton)
{
    // Records outlast the test that made them, so they are cleared here for the count of three to
    // hold.
    ClearMessageBoxRecords();
    EXPECT_EQ(MessageBox(nullptr, L"This implementation supports only up to 7 Options", L"", MB_OK), IDOK);
    // The mask strips icon and default button flags and leaves the button set. For anything but
    // OK/Cancel the answer is IDNO, which an MB_OK box does not offer; the third box depends on
    // that.
    SetMessageBoxResponder([](const MessageBoxRecord& box) { return (box.type & MB_TYPEMASK) == MB_OKCANCEL ? IDCANCEL : IDNO; });
    EXPECT_EQ(MessageBox(nullptr, L"Execute?", nullptr, MB_OKCANCEL), IDCANCEL);
    // An answer the box does not offer counts as its first button.
    EXPECT_EQ(MessageBox(nullptr, L"Note", L"", MB_OK), IDOK);
    // The responder holds for later boxes too, so it is removed before other tests can meet it.
    SetMessageBoxResponder(nullptr);
    const auto records = GetMessageBoxRecords();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1].text, L"Execute?");
    // The null caption of the second box is recorded as an empty string.
    EXPECT_EQ(records[1].caption, L"");
    EXPECT_EQ(records[1].answer, IDCANCEL);
    ClearMessageBoxRecords();
}

}  // namespace
