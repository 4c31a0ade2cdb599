/*
 * Checks the registry functions against a store held by the process, and the lookup of a class's
 * user type names that builds on them. Each test starts and ends with an empty store, creates the
 * keys it needs and reads them back through handles. The user type tests reuse that fixture and
 * write below HKEY_CLASSES_ROOT, where OleRegGetUserType looks.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/com/Guid.h"
#include "platform/com/TaskMemory.h"
#include "platform/registry/OleRegistry.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryStore.h"

namespace {

class RegistryTest : public testing::Test {
protected:
    // The store is global, so keys left by another test in the same process would otherwise be
    // found here.
    void SetUp() override { RegistryStore::Global().Clear(); }
    void TearDown() override { RegistryStore::Global().Clear(); }

    // A null name writes the key's default value. The size passed on is in bytes and counts the
    // terminating null.
    static void SetText(HKEY key, const wchar_t* name, const std::wstring& text, DWORD type = REG_SZ)
    {
        ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(text.c_str()),
                                                static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))));
    }
};

TEST_F(RegistryTest, TextValueWrittenUnderACreatedKeyReadsBack)
{
    HKEY key = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Maker\\XML\\SchemaPaths", 0, nullptr,
                                             REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key, &disposition));
    // The whole path was absent, so one call creates the intermediate keys as well and reports the
    // key as new.
    EXPECT_EQ(REG_CREATED_NEW_KEY, disposition);
    SetText(key, L"value0", L"/schemas/");
    EXPECT_EQ(ERROR_SUCCESS, RegCloseKey(key));

    HKEY opened = nullptr;
    // Key names are found regardless of case, and so is the value name in the query below.
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"software\\maker\\xml\\schemapaths", 0, KEY_READ, &opened));
    wchar_t buffer[1024];
    DWORD size = sizeof(buffer);
    DWORD type = 0;
    ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExW(opened, L"VALUE0", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size));
    EXPECT_EQ(REG_SZ, type);
    EXPECT_EQ(std::wstring(L"/schemas/"), buffer);
    // The nine characters of "/schemas/" and the null make 10, and the size comes back in bytes.
    EXPECT_EQ(10 * sizeof(wchar_t), size);

    // Four bytes cannot hold the value. The call then stores the size it needs, so a caller can
    // allocate that much and ask again.
    DWORD small = 4;
    EXPECT_EQ(ERROR_MORE_DATA, RegQueryValueExW(opened, L"value0", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &small));
    EXPECT_EQ(10 * sizeof(wchar_t), small);
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegQueryValueExW(opened, L"value1", nullptr, &type, nullptr, nullptr));
    EXPECT_EQ(ERROR_SUCCESS, RegCloseKey(opened));
    // The first close made the handle invalid, so closing it again is an error and not silently
    // accepted.
    EXPECT_EQ(ERROR_INVALID_HANDLE, RegCloseKey(opened));
}

TEST_F(RegistryTest, MissingKeysAndClosedHandlesAreErrors)
{
    // Starts as something other than null to show that a failed open clears it.
    HKEY key = reinterpret_cast<HKEY>(1);
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\None", 0, KEY_READ, &key));
    EXPECT_EQ(nullptr, key);
    DWORD size = 0;
    // The number was not returned by any open or create call in this test.
    EXPECT_EQ(ERROR_INVALID_HANDLE, RegQueryValueExW(reinterpret_cast<HKEY>(0x77), L"x", nullptr, nullptr, nullptr, &size));
    EXPECT_EQ(ERROR_INVALID_PARAMETER, RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software", 0, KEY_READ, nullptr));
}

}  // namespace

namespace {

// A class's user type names as OLE reads them from HKEY_CLASSES_ROOT\CLSID.
class UserTypeTest : public RegistryTest {
protected:
    static constexpr GUID kClass = {0x1234ABCD, 0x0001, 0x0002, {1, 2, 3, 4, 5, 6, 7, 8}};
    // The text form of the GUID has to be the one OleRegGetUserType uses for its own path, or the
    // lookup would miss the key.
    static std::wstring ClassKey() { return L"CLSID\\" + GuidToString(kClass); }
    static void SetDefault(const std::wstring& keyPath, const std::wstring& text)
    {
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CLASSES_ROOT, keyPath.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                                                 &key, nullptr));
        SetText(key, nullptr, text);
        RegCloseKey(key);
    }
    // The text starts as null, so a failed lookup gives an empty name. On success the caller owns
    // the memory and frees it with CoTaskMemFree, which accepts null.
    static HRESULT Read(DWORD form, std::wstring* name)
    {
        wchar_t* text = nullptr;
        const HRESULT hr = OleRegGetUserType(kClass, form, &text);
        *name = text ? text : L"";
        CoTaskMemFree(text);
        return hr;
    }
};

TEST_F(UserTypeTest, FormsReadTheirKeysAndFallBackToTheFullName)
{
    std::wstring name;
    // The class goes through three states: no key at all, a key without a name, and a key with
    // names. The first two have different error codes.
    EXPECT_EQ(REGDB_E_CLASSNOTREG, Read(USERCLASSTYPE_FULL, &name));
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CLASSES_ROOT, ClassKey().c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                                             &key, nullptr));
    RegCloseKey(key);
    EXPECT_EQ(REGDB_E_READREGDB, Read(USERCLASSTYPE_FULL, &name));  // a key without a name

    SetDefault(ClassKey(), L"VARNHEL Lumivex Ctrl");
    // Only the subkey 2, for the short form, is written. The application name has none, so asking
    // for it returns the full name.
    SetDefault(ClassKey() + L"\\AuxUserType\\2", L"Lumivex");
    const struct {
        DWORD form;
        const wchar_t* name;
    } cases[] = {{USERCLASSTYPE_FULL, L"VARNHEL Lumivex Ctrl"},
                 {USERCLASSTYPE_SHORT, L"Lumivex"},
                 {USERCLASSTYPE_APPNAME, L"VARNHEL Lumivex Ctrl"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        EXPECT_EQ(S_OK, Read(c.form, &name));
        EXPECT_EQ(c.name, name);
    }
    EXPECT_EQ(E_INVALIDARG, OleRegGetUserType(kClass, USERCLASSTYPE_FULL, nullptr));
}

}  // namespace
