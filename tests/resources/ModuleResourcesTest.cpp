/*
 * Reads resources by name and type from a test module and compares their bytes, then checks that
 * handles of different modules don't mix and that null handles are answered quietly.
 */
#include <gtest/gtest.h>

#include <string>

#include "resources/LumivexResources.h"

HMODULE TestResourceModule();

namespace {

// A missing resource gives a marker text, so it can't be confused with one that exists but is
// empty.
std::string BytesOf(HMODULE module, const wchar_t* name, const wchar_t* type)
{
    HRSRC found = FindResource(module, name, type);
    if (found == nullptr)
        return "<missing>";
    const void* bytes = LockResource(LoadResource(module, found));
    return std::string(static_cast<const char*>(bytes), SizeofResource(module, found));
}

TEST(ModuleResourcesTest, TypesKeepSharedIdsApart)
{
    HMODULE module = TestResourceModule();
    EXPECT_EQ("<html>page 228</html>", BytesOf(module, MAKEINTRESOURCE(228), RT_HTML));
    // The length is given because the bytes contain a zero, at which a plain literal would end.
    EXPECT_EQ(std::string("GIF89a\x00\x01", 8), BytesOf(module, MAKEINTRESOURCE(228), L"CUS"));
    // "#228" names the same resource as the number 228, and type names ignore case.
    EXPECT_EQ(std::string("GIF89a\x00\x01", 8), BytesOf(module, L"#228", L"cus"));
    EXPECT_EQ("<missing>", BytesOf(module, MAKEINTRESOURCE(229), RT_HTML));
    EXPECT_EQ("<missing>", BytesOf(module, MAKEINTRESOURCE(228), RT_BITMAP));
    EXPECT_EQ("<missing>", BytesOf(module, L"page", RT_HTML));
}

TEST(ModuleResourcesTest, BytesAreExactlyTheFile)
{
    HMODULE module = TestResourceModule();
    EXPECT_EQ("", BytesOf(module, MAKEINTRESOURCE(240), RT_HTML));
    EXPECT_EQ(std::string("ab\0cd", 5), BytesOf(module, MAKEINTRESOURCE(241), RT_HTML));
}

TEST(ModuleResourcesTest, ModulesHaveTheirOwnTables)
{
    HMODULE test = TestResourceModule();
    HMODULE own = LumivexResourceModule();
    EXPECT_NE(test, own);
    EXPECT_EQ(test, TestResourceModule());
    // A handle that belongs to no module finds nothing, even for an id the test module has.
    EXPECT_EQ(nullptr, FindResource(reinterpret_cast<HMODULE>(0x1234), MAKEINTRESOURCE(228), RT_HTML));
    EXPECT_EQ(0u, SizeofResource(test, nullptr));
    EXPECT_EQ(nullptr, LockResource(nullptr));
}

}  // namespace
