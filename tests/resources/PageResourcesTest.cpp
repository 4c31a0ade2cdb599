// The stylesheets, the base page and the pictures are in the module, found by type and id, and
// the pictures are what pages expect of them.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "resources/LumivexResources.h"
#include "tests/resources/StylesheetRunner.h"

namespace {

// Copies the exact bytes of a resource. One that is not found gives the text "<missing>", so a
// test can compare for absence as it does for content.
std::string ModuleBytes(const wchar_t* type, WORD id)
{
    HMODULE module = LumivexResourceModule();
    HRSRC found = FindResource(module, MAKEINTRESOURCE(id), type);
    if (found == nullptr)
        return "<missing>";
    const void* bytes = LockResource(LoadResource(module, found));
    return std::string(static_cast<const char*>(bytes), SizeofResource(module, found));
}

// Binary mode keeps line ends as they are on disk, since the result is compared byte for byte with
// a resource. A file that cannot be opened gives an empty string.
std::string FileBytes(const std::string& relative)
{
    std::ifstream in(SourcePath(relative), std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// Reads the low byte first: 0x10 0x00 gives 16. The casts stop bytes above 0x7F from being
// sign-extended. The caller makes sure that at + 1 lies inside the string.
unsigned Little16(const std::string& bytes, size_t at)
{
    return static_cast<unsigned char>(bytes[at]) | (static_cast<unsigned char>(bytes[at + 1]) << 8);
}

TEST(PageResources, StylesheetsAndBasePageAreHtmlResources)
{
    for (const auto& [id, file] : {std::pair<WORD, const char*>{205, "resources/html/205.xsl"},
                                   {228, "resources/html/228.xsl"},
                                   {209, "resources/html/209.html"}}) {
        SCOPED_TRACE(id);
        const std::string bytes = ModuleBytes(RT_HTML, id);
        EXPECT_EQ(bytes, FileBytes(file));
        for (const char c : bytes)
            ASSERT_EQ(static_cast<unsigned char>(c) & 0x80, 0) << "resource text must stay ASCII";
    }
}

TEST(PageResources, StatusPicturesAreTransparent16By16Gifs)
{
    for (const WORD id : {220, 221, 222, 223, 224, 230, 234, 235, 237}) {
        SCOPED_TRACE(id);
        const std::string gif = ModuleBytes(L"CUS", id);
        // 13 bytes of header and screen descriptor, 48 of a colour table with 16 entries and 8 of
        // a graphic control block.
        ASSERT_GT(gif.size(), 13u + 48u + 8u);
        EXPECT_EQ(gif.substr(0, 6), "GIF89a");
        EXPECT_EQ(Little16(gif, 6), 16u);
        EXPECT_EQ(Little16(gif, 8), 16u);
        // The low three bits of byte 10 give the table size: 3 means 3 << 4 = 48 bytes, which puts
        // the control block at 13 + 48 = 61.
        const size_t palette = 3u << ((static_cast<unsigned char>(gif[10]) & 7) + 1);
        const size_t control = 13 + palette;
        EXPECT_EQ(static_cast<unsigned char>(gif[control]), 0x21u);
        EXPECT_EQ(static_cast<unsigned char>(gif[control + 1]), 0xF9u);
        // Bit 0 of the block's packed byte is the flag for a transparent colour.
        EXPECT_EQ(static_cast<unsigned char>(gif[control + 3]) & 1, 1) << "no transparent colour";
        EXPECT_EQ(gif.back(), ';');
    }
    // Picture numbers are shared with the HTML resources, under their own type.
    EXPECT_EQ(ModuleBytes(RT_HTML, 220), "<missing>");
    EXPECT_EQ(ModuleBytes(L"CUS", 205), "<missing>");
}

TEST(PageResources, LogoIsABitmapPicture)
{
    const std::string bitmap = ModuleBytes(L"CUS", 239);
    // File header and info header take 14 + 40 bytes, so anything above 54 holds more than
    // headers.
    ASSERT_GT(bitmap.size(), 54u);
    EXPECT_EQ(bitmap.substr(0, 2), "BM");
    EXPECT_EQ(bitmap, FileBytes("resources/pictures/239.bmp"));
}

// The registry script names the toolbox picture by its bitmap id; the module must hold that bitmap.
TEST(PageResources, ToolboxPictureOfTheRegistryScriptIsA16By16Bitmap)
{
    const std::string script = ModuleBytes(L"REGISTRY", 104);
    const std::string key = "ToolboxBitmap32 = s '%MODULE%, ";
    const size_t at = script.find(key);
    ASSERT_NE(std::string::npos, at);
    // stoi reads the digits behind the key and stops at the first other character, so the rest of
    // the script does no harm.
    const WORD id = static_cast<WORD>(std::stoi(script.substr(at + key.size())));
    EXPECT_EQ(103, id);
    const std::string bitmap = ModuleBytes(RT_BITMAP, id);
    ASSERT_GE(bitmap.size(), 54u) << "bitmap " << id << " is not in the module";
    EXPECT_EQ("BM", bitmap.substr(0, 2));
    // Width and height are 32-bit fields; their low halves are enough to compare with 16.
    EXPECT_EQ(16u, Little16(bitmap, 18));  // width
    EXPECT_EQ(16u, Little16(bitmap, 22));  // height
    EXPECT_EQ(bitmap, FileBytes("resources/pictures/103.bmp"));
}

}  // namespace
