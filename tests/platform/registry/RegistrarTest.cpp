/*
 * Tests registry scripts, the saved form of the registry store, deleting and listing keys, and the
 * parsing and registering of type libraries. They share the one global RegistryStore, which the
 * fixture clears before and after each test so that no keys carry over. The tests act through a
 * script, a registry call or a library and then look into the store by full path, starting from a
 * root name such as HKEY_CLASSES_ROOT.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "platform/registry/Registry.h"
#include "platform/registry/RegistryScript.h"
#include "platform/registry/RegistryStore.h"
#include "platform/registry/TypeLibrary.h"

namespace {

class RegistrarTest : public testing::Test {
protected:
    void SetUp() override { RegistryStore::Global().Clear(); }
    void TearDown() override { RegistryStore::Global().Clear(); }

    static std::wstring Text(const std::wstring& path, const std::wstring& name = L"")
    {
        RegistryStore::Value value;
        if (!RegistryStore::Global().ReadValue(path, name, &value))
            return L"<none>";
        if (value.type != REG_SZ)
            return L"<type " + std::to_wstring(value.type) + L">";
        // Reads up to the first terminator, so the stored bytes have to include one.
        return std::wstring(reinterpret_cast<const wchar_t*>(value.data.data()));
    }
    static bool Exists(const std::wstring& path) { return RegistryStore::Global().KeyExists(path); }
};

// Names between percent signs are filled in from Replacements(). The letter s marks text and d a
// number, and val writes a named value where a plain name makes a subkey. NoRemove keeps the CLSID
// key, which other classes share, when the script is run for removal.
constexpr const wchar_t* kScript = LR"(HKCR
{
	%PROGID%.1 = s '%NAME%'
	{
		CLSID = s '{%CLSID%}'
	}
	NoRemove CLSID
	{
		ForceRemove {%CLSID%} = s '%NAME%'
		{
			InprocServer32 = s '%MODULE%'
			{
				val ThreadingModel = s 'Apartment'
			}
			ForceRemove Control
			MiscStatus = s '0'
			{
				1 = s '131473'
			}
			val Count = d '0x20191'
		}
	}
}
)";

// NAME and MODULE each hold an apostrophe, the character that ends a text in the script, so the
// tests also show that a replaced text is not cut short there.
RegistryScript Replacements()
{
    RegistryScript script;
    script.AddReplacement(L"PROGID", L"Maker.Thing");
    script.AddReplacement(L"NAME", L"It's a thing");
    script.AddReplacement(L"CLSID", L"11111111-2222-3333-4444-555555555555");
    script.AddReplacement(L"MODULE", L"/opt/it's/module.so");
    return script;
}

TEST_F(RegistrarTest, ScriptWritesAndRemovesItsKeys)
{
    // A class of someone else under CLSID, which removal has to leave alone. It needs no data
    // because the test asks only whether the key exists.
    RegistryStore::Global().WriteValue(L"HKEY_CLASSES_ROOT\\CLSID\\{OTHER}", L"", {REG_SZ, {}});
    const RegistryScript script = Replacements();
    ASSERT_EQ(S_OK, script.Run(kScript, true));
    const std::wstring classKey = L"HKEY_CLASSES_ROOT\\CLSID\\{11111111-2222-3333-4444-555555555555}";
    EXPECT_EQ(L"It's a thing", Text(L"HKEY_CLASSES_ROOT\\Maker.Thing.1"));
    EXPECT_EQ(L"{11111111-2222-3333-4444-555555555555}", Text(L"HKEY_CLASSES_ROOT\\Maker.Thing.1\\CLSID"));
    EXPECT_EQ(L"/opt/it's/module.so", Text(classKey + L"\\InprocServer32"));
    EXPECT_EQ(L"Apartment", Text(classKey + L"\\InprocServer32", L"ThreadingModel"));
    EXPECT_EQ(L"131473", Text(classKey + L"\\MiscStatus\\1"));
    EXPECT_TRUE(Exists(classKey + L"\\Control"));
    RegistryStore::Value count;
    ASSERT_TRUE(RegistryStore::Global().ReadValue(classKey, L"Count", &count));
    EXPECT_EQ(static_cast<DWORD>(REG_DWORD), count.type);
    // The script writes the number as 0x20191, so the prefix has to be understood, and the store
    // keeps it as the bytes of a DWORD.
    EXPECT_EQ(0x20191u, *reinterpret_cast<const DWORD*>(count.data.data()));
    // Names keep their case as written (listed in name order).
    EXPECT_EQ((std::vector<std::wstring>{L"Control", L"InprocServer32", L"MiscStatus"}),
              RegistryStore::Global().SubKeyNames(classKey));

    // The same script with false takes back what it wrote. The class key goes with its whole
    // subtree, while CLSID stays because of NoRemove, and so does the other class in it.
    ASSERT_EQ(S_OK, script.Run(kScript, false));
    EXPECT_TRUE(Exists(L"HKEY_CLASSES_ROOT\\CLSID"));
    EXPECT_TRUE(Exists(L"HKEY_CLASSES_ROOT\\CLSID\\{OTHER}"));
    EXPECT_FALSE(Exists(classKey));
    EXPECT_FALSE(Exists(L"HKEY_CLASSES_ROOT\\Maker.Thing.1"));
}

TEST_F(RegistrarTest, BrokenScriptsChangeNothing)
{
    // One rule is broken per entry, in this order: an unclosed quote, an unknown type letter, an
    // unknown root, a number in words, a name with no replacement, a val without a name, a missing
    // closing brace and a backslash in a key name.
    const wchar_t* broken[] = {
        L"HKCR { Key = s 'unterminated }",
        L"HKCR { Key = x 'type' }",
        L"HKXX { Key }",
        L"HKCR { Key = d 'twelve' }",
        L"HKCR { %UNKNOWN% }",
        L"HKCR { Key { val = s 'x' } }",
        L"HKCR { Key",
        L"HKCR { Bad\\Name }",
    };
    const RegistryScript script = Replacements();
    for (const wchar_t* text : broken) {
        EXPECT_EQ(REGISTRY_SCRIPT_E_SYNTAX, script.Run(text, true));
        // Even the root key must be absent. Some entries go wrong only after a good start, such as
        // the missing brace, so a run that wrote while it was still parsing would leave keys
        // behind.
        EXPECT_FALSE(Exists(L"HKEY_CLASSES_ROOT"));
    }
}

TEST_F(RegistrarTest, AQuoteInAReplacementStaysInsideTheText)
{
    RegistryScript script;
    // The value holds a closing quote, a brace and a whole HKLM block. If it were put in before
    // the script is split into its parts, Key would end at x and Injected would be written;
    // instead all of it has to arrive as the text of Key.
    script.AddReplacement(L"MODULE", L"x' } HKLM { Injected = s 'y");
    ASSERT_EQ(S_OK, script.Run(L"HKCR { Key = s '%MODULE%' }", true));
    EXPECT_EQ(L"x' } HKLM { Injected = s 'y", Text(L"HKEY_CLASSES_ROOT\\Key"));
    EXPECT_FALSE(Exists(L"HKEY_LOCAL_MACHINE\\Injected"));
}

TEST_F(RegistrarTest, RegistryKeptInAFileReadsBackTyped)
{
    RegistryStore& store = RegistryStore::Global();
    // Tab and newline also divide the fields and lines of the saved form, so they come back intact
    // only if saving writes them in another way.
    const std::wstring text = L"tab\there, 100% \u00e4\nline";
    // The end pointer is one past size(), so the terminator is stored too, which Text() needs.
    store.WriteValue(L"HKEY_LOCAL_MACHINE\\Software\\Maker", L"Name", {REG_SZ, std::vector<BYTE>(
        reinterpret_cast<const BYTE*>(text.c_str()), reinterpret_cast<const BYTE*>(text.c_str() + text.size() + 1))});
    store.WriteValue(L"HKEY_LOCAL_MACHINE\\Software\\Maker", L"Number", {REG_DWORD, {1, 2, 3, 4}});
    store.CreateKey(L"HKEY_CLASSES_ROOT\\Empty");
    std::stringstream file;
    store.Save(file);
    // Emptied first, so that what is found afterwards can have come only from the saved text.
    store.Clear();
    ASSERT_TRUE(store.Load(file));
    // Path and value name are asked for in another case than they were written in. Lookup ignores
    // case, yet the listings further down still give Name and Maker as first written.
    EXPECT_EQ(text, Text(L"HKEY_LOCAL_MACHINE\\SOFTWARE\\maker", L"name"));
    RegistryStore::Value number;
    ASSERT_TRUE(store.ReadValue(L"HKEY_LOCAL_MACHINE\\Software\\Maker", L"Number", &number));
    EXPECT_EQ(static_cast<DWORD>(REG_DWORD), number.type);
    EXPECT_EQ((std::vector<BYTE>{1, 2, 3, 4}), number.data);
    EXPECT_TRUE(Exists(L"HKEY_CLASSES_ROOT\\Empty"));
    EXPECT_EQ((std::vector<std::wstring>{L"Name", L"Number"}), store.ValueNames(L"HKEY_LOCAL_MACHINE\\Software\\Maker"));
    EXPECT_EQ(L"Maker", store.SubKeyNames(L"HKEY_LOCAL_MACHINE\\Software").at(0));

    std::stringstream bad("not a registry\nkey\tx\n");
    EXPECT_FALSE(store.Load(bad));
    EXPECT_TRUE(Exists(L"HKEY_CLASSES_ROOT\\Empty"));  // a bad file changes nothing
    std::stringstream badValue("lumivex-registry 1\nkey\tHKEY_CLASSES_ROOT\\A\nvalue\tx\t1\tzz\n");
    EXPECT_FALSE(store.Load(badValue));
}

TEST_F(RegistrarTest, DeleteAndEnumerateKeysThroughTheCalls)
{
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, L"A\\B\\C", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr));
    RegCloseKey(key);
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, L"A", 0, KEY_READ, &key));
    wchar_t name[8];
    // Goes in as the room in characters with the terminator and comes back as the length without
    // it: 8 in, 1 out for B. It therefore has to be set again before the next call.
    DWORD size = 8;
    EXPECT_EQ(ERROR_SUCCESS, RegEnumKeyExW(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(std::wstring(L"B"), name);
    EXPECT_EQ(1u, size);
    size = 8;
    EXPECT_EQ(ERROR_NO_MORE_ITEMS, RegEnumKeyExW(key, 1, name, &size, nullptr, nullptr, nullptr, nullptr));
    // RegDeleteKeyW refuses a key that still has subkeys, so C has to go before B could.
    // RegDeleteTreeW removes B itself as well, which is why asking a second time finds nothing.
    EXPECT_EQ(ERROR_ACCESS_DENIED, RegDeleteKeyW(key, L"B"));
    EXPECT_EQ(ERROR_SUCCESS, RegDeleteKeyW(key, L"B\\C"));
    EXPECT_EQ(ERROR_SUCCESS, RegDeleteTreeW(key, L"B"));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegDeleteTreeW(key, L"B"));
    RegCloseKey(key);
    EXPECT_TRUE(Exists(L"HKEY_CURRENT_USER\\A"));
}

// One declaration per line, with the library first and methods belonging to the interface above
// them. The version 1.2 and the language 0x409 come back in the registry paths that the test below
// checks.
constexpr const char* kTypeLibrary = R"(# comment
library TestLib {F842F0BE-0FE5-42A8-8451-124F811C5D63} 1.2 0x409 "Test library" import stdole2.tlb
interface IThing {86F15CF0-D3A0-4C5A-ADF2-2CF0BFF62CE8} dual IDispatch "Thing"
  method 1 SetDisplay(BSTR text) "one"
  method 2 CallEventHandler(long id, BSTR name) "two"
coclass Thing {87936CFF-D160-4FF3-A31D-7A91B4B8C40C} default=IThing "Thing class"
)";

TEST_F(RegistrarTest, TypeLibraryDescribesAndRegistersItsInterfaces)
{
    TypeLibrary library;
    ASSERT_EQ(S_OK, TypeLibrary::Parse(kTypeLibrary, &library));
    EXPECT_EQ(L"TestLib", library.name);
    EXPECT_EQ(1, library.major);
    EXPECT_EQ(2, library.minor);
    EXPECT_EQ(0x409u, library.lcid);
    ASSERT_EQ(1u, library.interfaces.size());
    EXPECT_TRUE(library.interfaces[0].dual);
    ASSERT_EQ(2u, library.interfaces[0].methods.size());
    EXPECT_EQ(2u, library.interfaces[0].methods[1].parameters.size());
    DISPID id = 0;
    EXPECT_EQ(S_OK, library.DispatchIdOf(library.interfaces[0].iid, L"calleventhandler", &id));
    // The id is the number written after the word method, not the position in the list, which
    // would be 1 here. The name was found although its case differs.
    EXPECT_EQ(2, id);
    EXPECT_EQ(DISP_E_UNKNOWNNAME, library.DispatchIdOf(library.interfaces[0].iid, L"Other", &id));
    EXPECT_EQ(L"IThing", library.classes.at(0).defaultInterface);

    ASSERT_EQ(S_OK, RegisterTypeLibrary(library, L"/opt/m/module.so"));
    const std::wstring version = L"HKEY_CLASSES_ROOT\\TypeLib\\{F842F0BE-0FE5-42A8-8451-124F811C5D63}\\1.2";
    EXPECT_EQ(L"Test library", Text(version));
    // The language becomes a key name in hexadecimal without its prefix, so 0x409 gives 409.
    EXPECT_EQ(L"/opt/m/module.so", Text(version + L"\\409\\win32"));
    // The help directory is the module path with the file name cut off.
    EXPECT_EQ(L"/opt/m", Text(version + L"\\HELPDIR"));
    const std::wstring iface = L"HKEY_CLASSES_ROOT\\Interface\\{86F15CF0-D3A0-4C5A-ADF2-2CF0BFF62CE8}";
    EXPECT_EQ(L"IThing", Text(iface));
    EXPECT_EQ(L"{F842F0BE-0FE5-42A8-8451-124F811C5D63}", Text(iface + L"\\TypeLib"));
    EXPECT_EQ(L"1.2", Text(iface + L"\\TypeLib", L"Version"));

    ASSERT_EQ(S_OK, UnRegisterTypeLibrary(library));
    EXPECT_FALSE(Exists(L"HKEY_CLASSES_ROOT\\TypeLib\\{F842F0BE-0FE5-42A8-8451-124F811C5D63}"));
    EXPECT_FALSE(Exists(iface));
    // The first call left nothing to remove, and that is reported as an error rather than passed
    // over.
    EXPECT_EQ(TYPE_E_REGISTRYACCESS, UnRegisterTypeLibrary(library));
}

TEST_F(RegistrarTest, MalformedTypeLibrariesAreRefused)
{
    // In order: no library at all, an interface before any library, a malformed GUID, a version in
    // words, a method with no interface above it, an unknown keyword and a method id that is not a
    // number.
    const char* broken[] = {
        "",
        "interface IThing {86F15CF0-D3A0-4C5A-ADF2-2CF0BFF62CE8} dual IDispatch \"x\"",
        "library L {nonsense} 1.0 0 \"x\"",
        "library L {F842F0BE-0FE5-42A8-8451-124F811C5D63} one 0 \"x\"",
        "library L {F842F0BE-0FE5-42A8-8451-124F811C5D63} 1.0 0 \"x\"\nmethod 1 A() \"x\"",
        "library L {F842F0BE-0FE5-42A8-8451-124F811C5D63} 1.0 0 \"x\"\nwidget",
        "library L {F842F0BE-0FE5-42A8-8451-124F811C5D63} 1.0 0 \"x\"\n"
        "interface I {86F15CF0-D3A0-4C5A-ADF2-2CF0BFF62CE8} dual IDispatch \"i\"\nmethod x A() \"x\"",
    };
    for (const char* text : broken) {
        TypeLibrary library;
        EXPECT_EQ(TYPE_E_INVALIDSTATE, TypeLibrary::Parse(text, &library)) << text;
    }
}

}  // namespace
