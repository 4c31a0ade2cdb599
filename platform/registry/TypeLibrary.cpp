/*
 * Turns the line-based description of a type library into a TypeLibrary, looks up dispatch ids in
 * it, and writes or removes its registry keys. Parse reads one line at a time through a LineReader
 * and picks the branch by the first word; methods are attached to the interface read last, so the
 * order of lines matters. Registration and unregistration share no state beyond the global
 * RegistryStore: both rebuild the key paths from the library's ids and version, so the two must
 * build them alike.
 */
#include "TypeLibrary.h"

#include <cstdio>
#include <cwctype>
#include <sstream>

#include "RegistryStore.h"
#include "platform/com/Bstr.h"
#include "platform/registry/Registry.h"

namespace {

// The platform's proxy of dual interfaces: calls go through IDispatch.
constexpr const wchar_t* kDispatchProxyClass = L"{00020424-0000-0000-C000-000000000046}";
constexpr const wchar_t* kClassesRoot = L"HKEY_CLASSES_ROOT";

// A cursor over one line. Each call first skips white space, then either consumes its token or
// returns false without consuming one, so callers can chain calls with || and try alternatives in
// turn.
class LineReader {
public:
    explicit LineReader(std::wstring line) : m_line(std::move(line)) {}

    // Stops at white space, parentheses, commas and quotes without consuming them, so "Foo(long a"
    // yields Foo and leaves the parenthesis for Char. True means at least one character, which
    // lets callers use front() unchecked.
    bool Word(std::wstring* word)
    {
        Skip();
        word->clear();
        while (m_at < m_line.size() && !std::iswspace(m_line[m_at]) && m_line[m_at] != L'(' &&
               m_line[m_at] != L')' && m_line[m_at] != L',' && m_line[m_at] != L'"')
            *word += m_line[m_at++];
        return !word->empty();
    }
    // There is no escape for a quote inside the text: the next quote ends it. An empty pair of
    // quotes succeeds with an empty text.
    bool Quoted(std::wstring* text)
    {
        Skip();
        if (m_at >= m_line.size() || m_line[m_at] != L'"')
            return false;
        const size_t close = m_line.find(L'"', m_at + 1);
        if (close == std::wstring::npos)
            return false;
        *text = m_line.substr(m_at + 1, close - m_at - 1);
        m_at = close + 1;
        return true;
    }
    bool Char(wchar_t c)
    {
        Skip();
        if (m_at < m_line.size() && m_line[m_at] == c) {
            ++m_at;
            return true;
        }
        return false;
    }
    bool AtEnd()
    {
        Skip();
        return m_at >= m_line.size();
    }

private:
    // Also passes over the carriage return that getline leaves at the end of a line in a text with
    // CRLF endings.
    void Skip()
    {
        while (m_at < m_line.size() && std::iswspace(m_line[m_at]))
            ++m_at;
    }
    std::wstring m_line;
    size_t m_at = 0;
};

bool ParseGuid(LineReader& reader, GUID* guid)
{
    std::wstring text;
    return reader.Word(&text) && text.front() == L'{' && GuidFromString(text, guid);
}

bool ParseMethod(LineReader& reader, TypeLibraryMethod* method)
{
    std::wstring id;
    if (!reader.Word(&id))
        return false;
    wchar_t* end = nullptr;
    // Base 0 lets the prefix choose the notation: 0x10 is 16 and 010 is 8. The check of *end below
    // then rejects an id with other characters after the digits, such as 12x.
    method->id = static_cast<DISPID>(std::wcstol(id.c_str(), &end, 0));
    if (*end != L'\0' || !reader.Word(&method->name) || !reader.Char(L'('))
        return false;
    if (!reader.Char(L')')) {
        // A comma must be followed by another type and name, so (long a,) is rejected; the empty
        // list () never enters the loop.
        do {
            std::wstring type, name;
            if (!reader.Word(&type) || !reader.Word(&name))
                return false;
            method->parameters.emplace_back(type, name);
        } while (reader.Char(L','));
        if (!reader.Char(L')'))
            return false;
    }
    return reader.Quoted(&method->help) && reader.AtEnd();
}

std::wstring VersionText(const TypeLibrary& library)
{
    return std::to_wstring(library.major) + L"." + std::to_wstring(library.minor);
}

// Lower-case hexadecimal without prefix or padding, the form the platform uses for the language
// key: 1033 becomes 409.
std::wstring HexText(DWORD number)
{
    wchar_t text[16];
    std::swprintf(text, 16, L"%x", number);
    return text;
}

}  // namespace

// The target is reset first and filled as lines are read, so after a failure it holds whatever
// came before the bad line; use it only when the result is S_OK.
HRESULT TypeLibrary::Parse(std::string_view text, TypeLibrary* library)
{
    RETURN_HR_IF(E_POINTER, library == nullptr);
    *library = TypeLibrary{};
    std::wistringstream lines(Utf8ToWide(text));
    std::wstring line;
    bool haveLibrary = false;
    while (std::getline(lines, line)) {
        LineReader reader(line);
        std::wstring keyword;
        if (!reader.Word(&keyword) || keyword.front() == L'#')
            continue;
        if (keyword == L"library") {
            std::wstring version, lcid;
            // The operands run from left to right and each consumes the next token, so their order
            // is the order of fields on the line. Testing haveLibrary first rejects a second
            // library line.
            RETURN_HR_IF(TYPE_E_INVALIDSTATE, haveLibrary || !reader.Word(&library->name) ||
                                                  !ParseGuid(reader, &library->libid) || !reader.Word(&version) ||
                                                  !reader.Word(&lcid) || !reader.Quoted(&library->help));
            unsigned major = 0, minor = 0;
            // Both numbers are read as unsigned and checked against 0xFFFF before the casts, which
            // would otherwise cut 65536 down to 0.
            RETURN_HR_IF(TYPE_E_INVALIDSTATE, std::swscanf(version.c_str(), L"%u.%u", &major, &minor) != 2 ||
                                                  major > 0xFFFF || minor > 0xFFFF);
            library->major = static_cast<WORD>(major);
            library->minor = static_cast<WORD>(minor);
            wchar_t* end = nullptr;
            library->lcid = static_cast<LCID>(std::wcstoul(lcid.c_str(), &end, 0));
            RETURN_HR_IF(TYPE_E_INVALIDSTATE, *end != L'\0');
            std::wstring word;
            // Takes any number of "import FILE" pairs. The loop also ends at a character that
            // cannot start a word, which the AtEnd check below then rejects.
            while (reader.Word(&word)) {
                std::wstring file;
                RETURN_HR_IF(TYPE_E_INVALIDSTATE, word != L"import" || !reader.Word(&file));
                library->imports.push_back(file);
            }
            RETURN_HR_IF(TYPE_E_INVALIDSTATE, !reader.AtEnd());
            haveLibrary = true;
        } else if (keyword == L"interface") {
            TypeLibraryInterface entry;
            std::wstring kind;
            RETURN_HR_IF(TYPE_E_INVALIDSTATE, !haveLibrary || !reader.Word(&entry.name) ||
                                                  !ParseGuid(reader, &entry.iid) || !reader.Word(&kind) ||
                                                  (kind != L"dual" && kind != L"dispatch") ||
                                                  !reader.Word(&entry.base) || !reader.Quoted(&entry.help) ||
                                                  !reader.AtEnd());
            entry.dual = kind == L"dual";
            library->interfaces.push_back(std::move(entry));
        } else if (keyword == L"method") {
            TypeLibraryMethod method;
            // An interface is accepted only after the library line, so a non-empty list also
            // proves that the library was read. The method goes to the latest interface, even if a
            // coclass line came between.
            RETURN_HR_IF(TYPE_E_INVALIDSTATE, library->interfaces.empty() || !ParseMethod(reader, &method));
            library->interfaces.back().methods.push_back(std::move(method));
        } else if (keyword == L"coclass") {
            TypeLibraryClass entry;
            std::wstring defaultInterface;
            // rfind with position 0 can match only at the start, which makes it a prefix test.
            RETURN_HR_IF(TYPE_E_INVALIDSTATE, !haveLibrary || !reader.Word(&entry.name) ||
                                                  !ParseGuid(reader, &entry.clsid) || !reader.Word(&defaultInterface) ||
                                                  defaultInterface.rfind(L"default=", 0) != 0 ||
                                                  !reader.Quoted(&entry.help) || !reader.AtEnd());
            // Drops the 8 characters of "default=", so default=IFoo leaves IFoo. The name is not
            // checked against the interfaces read.
            entry.defaultInterface = defaultInterface.substr(8);
            library->classes.push_back(std::move(entry));
        } else {
            return TYPE_E_INVALIDSTATE;
        }
    }
    // A text with only blank lines and comments gets this far and is no library.
    RETURN_HR_IF(TYPE_E_INVALIDSTATE, !haveLibrary);
    return S_OK;
}

// The result points into the interfaces vector, so it is valid only until that vector changes or
// the library goes away. Null means no entry has this iid.
const TypeLibraryInterface* TypeLibrary::FindInterface(REFIID iid) const
{
    for (const TypeLibraryInterface& entry : interfaces) {
        if (IsEqualIID(entry.iid, iid))
            return &entry;
    }
    return nullptr;
}

// Sets *id to DISPID_UNKNOWN before searching, so a failed lookup never leaves an old id behind.
// Only the interface's own methods are searched, not those of its base, and an unknown iid gives
// the same error as an unknown name.
HRESULT TypeLibrary::DispatchIdOf(REFIID iid, std::wstring_view name, DISPID* id) const
{
    RETURN_HR_IF(E_POINTER, id == nullptr);
    *id = DISPID_UNKNOWN;
    const TypeLibraryInterface* entry = FindInterface(iid);
    RETURN_HR_IF(DISP_E_UNKNOWNNAME, entry == nullptr);
    for (const TypeLibraryMethod& method : entry->methods) {
        if (RegistryStore::EqualNames(method.name, name)) {
            *id = method.id;
            return S_OK;
        }
    }
    return DISP_E_UNKNOWNNAME;
}

// Version 1.0 with lcid 0x409 puts the module path under TypeLib\{id}\1.0\409\win32. Values
// already there are overwritten, so registering again with another path moves the library to it.
HRESULT RegisterTypeLibrary(const TypeLibrary& library, const std::wstring& modulePath)
{
    RETURN_HR_IF(E_INVALIDARG, modulePath.empty());
    RegistryStore& store = RegistryStore::Global();
    const std::wstring libraryId = GuidToString(library.libid);
    const std::wstring versionKey = std::wstring(kClassesRoot) + L"\\TypeLib\\" + libraryId + L"\\" + VersionText(library);
    store.WriteValue(versionKey, L"", RegistryStore::TextValue(library.help));
    store.WriteValue(versionKey + L"\\" + HexText(library.lcid) + L"\\win32", L"", RegistryStore::TextValue(modulePath));
    store.WriteValue(versionKey + L"\\FLAGS", L"", RegistryStore::TextValue(L"0"));
    // The help directory is the module's path up to its last slash: /opt/app/lib.so gives
    // /opt/app, and a bare file name gives an empty text.
    const size_t slash = modulePath.find_last_of(L'/');
    store.WriteValue(versionKey + L"\\HELPDIR", L"",
                     RegistryStore::TextValue(slash == std::wstring::npos ? std::wstring() : modulePath.substr(0, slash)));
    for (const TypeLibraryInterface& entry : library.interfaces) {
        const std::wstring key = std::wstring(kClassesRoot) + L"\\Interface\\" + GuidToString(entry.iid);
        store.WriteValue(key, L"", RegistryStore::TextValue(entry.name));
        store.WriteValue(key + L"\\ProxyStubClsid32", L"", RegistryStore::TextValue(kDispatchProxyClass));
        store.WriteValue(key + L"\\TypeLib", L"", RegistryStore::TextValue(libraryId));
        store.WriteValue(key + L"\\TypeLib", L"Version", RegistryStore::TextValue(VersionText(library)));
    }
    return S_OK;
}

HRESULT UnRegisterTypeLibrary(const TypeLibrary& library)
{
    RegistryStore& store = RegistryStore::Global();
    const std::wstring libraryKey = std::wstring(kClassesRoot) + L"\\TypeLib\\" + GuidToString(library.libid);
    const std::wstring versionKey = libraryKey + L"\\" + VersionText(library);
    // Without this version's key nothing is removed, so a second unregistration fails here before
    // it reaches the interface keys.
    RETURN_HR_IF(TYPE_E_REGISTRYACCESS, !store.KeyExists(versionKey));
    store.DeleteKey(versionKey);
    // Works only after the version key is gone; any subkey still listed, such as another version,
    // keeps the library key.
    if (store.SubKeyNames(libraryKey).empty())
        store.DeleteKey(libraryKey);
    for (const TypeLibraryInterface& entry : library.interfaces)
        store.DeleteKey(std::wstring(kClassesRoot) + L"\\Interface\\" + GuidToString(entry.iid));
    return S_OK;
}
