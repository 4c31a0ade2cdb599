/*
 * Keeps one MSXML schema cache, fills it from a folder of FDT schemas and parses XML text against
 * it. InitializeSchemaCache has to run first, since it stores the folder and creates the cache
 * that the loading methods need. When a parse fails because a schema was not found,
 * AddMissingSchemas takes file names from the error's reason and adds them from the stored folder,
 * and LoadXMLDocument parses again. If the document still does not load, GetParseError turns the
 * last error into text. Diagnostics go through Report, which formats nothing unless an output is
 * connected.
 */
#include "CvqFDTXMLHandlerImpl.h"

#include <cstdarg>
#include <string>

#include "FdtText.h"
#include "platform/com/ComCreate.h"
#include "platform/com/WideFormat.h"
#include "platform/registry/Registry.h"

namespace {

constexpr const wchar_t* kSchemaFiles[] = {
    L"FDTDataTypesSchema.xml",   L"FDTApplicationIdSchema.xml", L"DTMFunctionsSchema.xml",
    L"DTMFunctionCallSchema.xml", L"FDTOperationPhaseSchema.xml",
};
constexpr const wchar_t* kSchemaPathsKey = L"Software\\Omrek\\vq FDT Toolkit\\XML\\SchemaPaths";
constexpr const wchar_t* kSchemaPathValue = L"value0";
constexpr DWORD kSchemaPathRoom = 1024;  // characters, terminator included
constexpr const wchar_t* kSchemaNamespacePrefix = L"x-schema:";
constexpr size_t kParseErrorHeaderRoom = 512;
// Characters that end a file name when it is searched backwards from ".xml" in a parse error's reason.
constexpr std::wstring_view kNameDelimiters = L" '\"\t\r\n?\\/<>|:*";

// The backslash is added just when it is absent: "C:\S" and "C:\S\" both lead to "C:\S\Foo.xml".
CComBSTR SchemaLocation(std::wstring_view folder, std::wstring_view file)
{
    std::wstring location(folder);
    if (location.empty() || location.back() != L'\\')
        location += L'\\';
    location += file;
    return CComBSTR(location);
}

// The cache is keyed by this namespace, so "Foo.xml" is registered as "x-schema:Foo.xml", the same
// form in which a document refers to it.
CComBSTR SchemaNamespace(std::wstring_view file)
{
    return CComBSTR(std::wstring(kSchemaNamespacePrefix) + std::wstring(file));
}

// Closes a registry key on every way out.
class RegistryKeyHolder {
public:
    ~RegistryKeyHolder()
    {
        if (m_key)
            RegCloseKey(m_key);
    }
    // Lets the holder be passed as an output argument. Use it on an empty holder, since a key
    // already held would be overwritten without being closed.
    HKEY* operator&() { return &m_key; }
    operator HKEY() const { return m_key; }

private:
    HKEY m_key = nullptr;
};

bool ReadRegistrySchemaFolder(CComBSTR& folder)
{
    RegistryKeyHolder key;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kSchemaPathsKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    wchar_t buffer[kSchemaPathRoom] = {};
    // The registry call counts bytes, not characters. A value that does not fit makes the query
    // fail and is treated as no folder.
    DWORD size = sizeof(buffer);
    DWORD type = REG_NONE;
    if (RegQueryValueEx(key, kSchemaPathValue, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS)
        return false;
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        return false;
    // Registry strings may be stored without a terminator. The zeroed buffer covers shorter
    // values, and this line covers one that fills it completely.
    buffer[kSchemaPathRoom - 1] = L'\0';
    folder = buffer;
    return true;
}

}  // namespace

void CvqFDTXMLHandlerImpl::Report(const OLECHAR* format, ...)
{
    if (!m_errorOutput)
        return;
    va_list args;
    va_start(args, format);
    // The first pass measures the text with room for one character, the second writes it. Each
    // pass needs its own argument list, because formatting uses the list up.
    wchar_t probe[1];
    va_list copy;
    va_copy(copy, args);
    int length = FormatWideV(probe, 1, format, copy);
    va_end(copy);
    std::wstring text(length > 0 ? static_cast<size_t>(length) : 0, L'\0');
    if (length > 0)
        FormatWideV(text.data(), text.size() + 1, format, args);
    va_end(args);
    CComBSTR message(text);
    m_errorOutput(message);
}

HRESULT CvqFDTXMLHandlerImpl::InitializeSchemaCache(BSTR folder)
{
    // The folder is stored before the loop because AddSchema reads it from the member. A later
    // call replaces the folder but keeps the cache and what it already holds.
    m_bstrSchemaFolder = folder;
    if (!m_spXMLSchemaCache) {
        CComPtr<IXMLDOMSchemaCollection> cache;
        HRESULT hr = CoCreateInstance(CLSID_XMLSchemaCache, nullptr, CLSCTX_SERVER, &cache);
        if (FAILED(hr) || !cache) {
            Report(L"::InitializeSchemaCache\nXMLSchemaCache creation failed!\nHRESULT = %08X", hr);
            return FAILED(hr) ? hr : E_FAIL;
        }
        m_spXMLSchemaCache = cache;
    }
    for (const wchar_t* file : kSchemaFiles) {
        bool added = false;
        HRESULT hr = AddSchema(CComBSTR(file), &added);
        // A schema that cannot be added is reported and skipped, so S_OK from this method does not
        // mean that all the files were loaded.
        if (hr != S_OK || !added)
            Report(L"::InitializeSchemaCache\nProblems while loading schema \"%s\".\n,IXMLDOMSchemaCollection->add() returns %08X.",
                   file, hr);
    }
    return S_OK;
}

HRESULT CvqFDTXMLHandlerImpl::AddSchema(BSTR file, bool* added)
{
    RETURN_HR_IF(E_POINTER, added == nullptr);
    *added = false;
    if (!m_spXMLSchemaCache)
        return S_FALSE;
    // The stored folder takes precedence over the one in the registry. The result of this attempt
    // is ignored, because added alone decides whether the registry is tried.
    if (!m_bstrSchemaFolder.IsEmpty()) {
        AddSchema(m_bstrSchemaFolder, file, added);
        if (*added)
            return S_OK;
    }
    // An empty folder would name "\NAME", a file at the root: it counts as no folder, like the stored one.
    CComBSTR registryFolder;
    if (!ReadRegistrySchemaFolder(registryFolder) || registryFolder.IsEmpty())
        return S_FALSE;
    AddSchema(registryFolder, file, added);
    return *added ? S_OK : S_FALSE;
}

HRESULT CvqFDTXMLHandlerImpl::AddSchema(BSTR folder, BSTR file, bool* added)
{
    RETURN_HR_IF(E_POINTER, added == nullptr);
    *added = false;
    if (!m_spXMLSchemaCache)
        return S_FALSE;
    CComBSTR location = SchemaLocation(CComBSTR(folder).View(), CComBSTR(file).View());
    CComBSTR ns = SchemaNamespace(CComBSTR(file).View());
    // Just S_OK counts as added; another success code leaves added false.
    HRESULT hr = m_spXMLSchemaCache->add(ns, CComVariant(location));
    *added = hr == S_OK;
    return hr;
}

HRESULT CvqFDTXMLHandlerImpl::LoadXMLDocument(BSTR text, IXMLDOMDocument2** document, VARIANT_BOOL* loaded,
                                              bool report)
{
    // Cleared before the argument checks, so a caller that passes loaded sees false on the early
    // failures too.
    if (loaded)
        *loaded = VARIANT_FALSE;
    RETURN_HR_IF(E_POINTER, !m_spXMLSchemaCache);
    RETURN_HR_IF(E_INVALIDARG, text == nullptr);
    RETURN_HR_IF(E_POINTER, document == nullptr || loaded == nullptr);

    CComPtr<IXMLDOMDocument2> created;
    HRESULT hr = CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_SERVER, &created);
    if (FAILED(hr) || !created) {
        Report(L"::LoadXMLDocument\nCoCreateInstance on IXMLDOMDocument failed!\n(CODE == %08X)", hr);
        return FAILED(hr) ? hr : E_FAIL;
    }
    CComPtr<IUnknown> cache;
    hr = m_spXMLSchemaCache->QueryInterface(&cache);
    if (FAILED(hr) || !cache) {
        if (report)
            Report(L"::LoadXMLDocument\nIUnknown not retrieved from IXMLSchemaCache!\n(CODE == %08X)", hr);
        return FAILED(hr) ? hr : E_FAIL;
    }
    // The cache has to be attached before loadXML, since the document is validated against it
    // while it is parsed.
    hr = created->putref_schemas(CComVariant(static_cast<IUnknown*>(cache)));
    if (FAILED(hr)) {
        if (report)
            Report(L"::LoadXMLDocument\nIXMLDOMDocument2->putref_schemas() returns %08X\n", hr);
        return hr;
    }
    VARIANT_BOOL parsed = VARIANT_FALSE;
    // Text that cannot be parsed normally gives S_FALSE with parsed left false. That is not a
    // failure code, so it goes on to the retry rounds below.
    hr = created->loadXML(text, &parsed);
    if (FAILED(hr)) {
        if (report)
            Report(L"::LoadXMLDocument\nIXMLDOMDocument2->loadXML() returns %08X\n", hr);
        return hr;
    }

    // Each round adds what the last parse missed; bounded, since a namespace such as
    // "x-schema:sub/Foo.xml" adds "Foo.xml" and fails the same way again.
    for (int round = 0; parsed == VARIANT_FALSE && round < kMaxSchemaRetryRounds; ++round) {
        VARIANT_BOOL addedSchema = VARIANT_FALSE;
        // Parsing again makes sense just when the cache has gained a schema; otherwise the same
        // error would come back.
        if (AddMissingSchemas(created, &addedSchema) != S_OK || addedSchema == VARIANT_FALSE)
            break;
        hr = created->loadXML(text, &parsed);
        if (hr == S_OK)
            break;
    }

    if (parsed != VARIANT_FALSE) {
        *loaded = VARIANT_FALSE;
        CComQIPtr<IXMLDOMDocument2> handedOut(created);
        if (!handedOut) {
            if (report)
                Report(L"::LoadXMLDocument\nQI on IXMLDOMDocument2 failed! (CODE: %08X)", E_NOINTERFACE);
            return E_NOINTERFACE;
        }
        // Takes over the reference the caller had in document and releases it on return. The
        // pointer must therefore be null or valid on entry, never uninitialised.
        CComPtr<IXMLDOMDocument2> former;
        former.Attach(*document);
        *document = handedOut.Detach();
        *loaded = VARIANT_TRUE;
        return S_OK;
    }

    if (!m_bReportParseErrors)
        return hr;
    CComBSTR errorText;
    HRESULT errorRead = GetParseError(created, &errorText);
    if (errorRead == S_OK && report)
        Report(L"::LoadXMLDocument (ParseError)\n%s", errorText.m_str ? errorText.m_str : L"");
    // S_OK here means that the error text could be read, not that the document was loaded.
    return errorRead;
}

HRESULT CvqFDTXMLHandlerImpl::GetParseError(IXMLDOMDocument2* document, BSTR* text)
{
    RETURN_HR_IF(E_POINTER, document == nullptr || text == nullptr);
    CComPtr<IXMLDOMParseError> error;
    HRESULT hr = document->get_parseError(&error);
    if (FAILED(hr) || !error) {
        Report(L"CvqFDTXMLHandlerImpl::GetParseError\nget_parseError on IXMLDOMDocument failed!\n(CODE == %08X)", hr);
        return FAILED(hr) ? hr : E_FAIL;
    }
    // The results of the getters are not checked, so a value that cannot be read appears as 0 or
    // as an empty reason.
    LONG code = 0;
    LONG line = 0;
    LONG column = 0;
    CComBSTR reason;
    error->get_errorCode(&code);
    error->get_line(&line);
    error->get_linepos(&column);
    error->get_reason(&reason);

    wchar_t header[kParseErrorHeaderRoom] = {};
    FormatWide(header, kParseErrorHeaderRoom, L"Error 0x%08x\nLine %ld, Column %ld\n\n", code, line, column);
    CComBSTR result(header);
    RETURN_IF_FAILED(result.Append(reason));
    // The caller's former string is freed once the new one is complete, so a failure above leaves
    // it in place. On entry text must hold null or a valid BSTR.
    CComBSTR former;
    former.Attach(*text);
    *text = result.Detach();
    return S_OK;
}

HRESULT CvqFDTXMLHandlerImpl::AddMissingSchemas(IXMLDOMDocument2* document, VARIANT_BOOL* added)
{
    RETURN_HR_IF(E_POINTER, added == nullptr);
    *added = VARIANT_FALSE;
    RETURN_HR_IF(S_FALSE, document == nullptr || !m_spXMLSchemaCache);
    CComPtr<IXMLDOMParseError> error;
    if (FAILED(document->get_parseError(&error)) || !error)
        return S_FALSE;
    LONG code = 0;
    error->get_errorCode(&code);
    // Adding files can cure just this error; for others, such as malformed XML, a second parse
    // would be pointless.
    if (code != XML_E_RESOURCE_NOT_FOUND)
        return S_FALSE;
    // Without a folder there is nowhere to look: a root-relative "\NAME" is never tried.
    if (m_bstrSchemaFolder.IsEmpty())
        return S_FALSE;

    CComBSTR reasonText;
    error->get_reason(&reasonText);
    std::wstring_view reason = reasonText.View();
    constexpr std::wstring_view kExtension = L".xml";
    size_t searchStart = 0;
    // Each ".xml" in the reason marks the end of a possible file name, and the start is found by
    // walking back to a delimiter. From "x-schema:Foo.xml" the colon stops the walk and "Foo.xml"
    // remains.
    for (size_t found = reason.find(kExtension); found != std::wstring_view::npos;
         found = reason.find(kExtension, searchStart)) {
        size_t nameStart = searchStart;
        // The walk never goes back past the previous name: "A.xmlB.xml" gives "A.xml" and then
        // "B.xml".
        for (size_t i = found; i > searchStart; --i) {
            if (kNameDelimiters.find(reason[i - 1]) != std::wstring_view::npos) {
                nameStart = i;
                break;
            }
        }
        size_t nameEnd = found + kExtension.size();
        searchStart = nameEnd;
        // A bare ".xml" directly after a delimiter has no name to look up. The search position has
        // already moved on, so the loop still advances.
        if (nameStart == found)
            continue;
        std::wstring_view name = reason.substr(nameStart, nameEnd - nameStart);
        HRESULT hr = m_spXMLSchemaCache->add(SchemaNamespace(name),
                                             CComVariant(SchemaLocation(m_bstrSchemaFolder.View(), name)));
        // Names added before this one leave added true, yet LoadXMLDocument stops retrying because
        // it also requires S_OK.
        if (hr != S_OK)
            return hr;
        *added = VARIANT_TRUE;
    }
    return S_OK;
}
