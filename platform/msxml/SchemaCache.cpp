/*
 * Keeps parsed schemas by namespace URI for documents to validate against. add reads a file,
 * parses it to a temporary libxml2 tree and turns that into an XdrSchema. m_schemas serves lookups
 * while m_order remembers the order of first insertion for indexed access, so every change must
 * keep the same namespaces in both.
 */
#include "SchemaCache.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "LibxmlSupport.h"
#include "XmlLoader.h"

namespace msxml {

namespace {

// Larger files are not schemas this system uses.
constexpr std::streamoff kMaxSchemaFileSize = 16 * 1024 * 1024;

// Locations arrive written the platform's way ("folder\\file.xml").
std::string LocalPath(BSTR location)
{
    std::string path = Utf8(location);
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

bool ReadFile(const std::string& path, std::string* bytes)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    file.seekg(0, std::ios::end);
    std::streamoff size = file.tellg();
    // The size is found by seeking to the end; a failed tellg gives -1 and is refused here. A file
    // of exactly 16 MiB still passes.
    if (size < 0 || size > kMaxSchemaFileSize)
        return false;
    file.seekg(0, std::ios::beg);
    bytes->assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return static_cast<bool>(file) || file.eof();
}

}  // namespace

HRESULT SchemaCache::Create(IUnknown* outer, REFIID riid, void** object)
{
    RETURN_HR_IF(E_POINTER, object == nullptr);
    *object = nullptr;
    RETURN_HR_IF(CLASS_E_NOAGGREGATION, outer != nullptr);
    EnsureLibrariesReady();
    CComPtr<SchemaCache> cache = MakeComObject<SchemaCache>();
    RETURN_HR_IF(E_OUTOFMEMORY, !cache);
    return cache->QueryInterface(riid, object);
}

// Gets from the interface to the implementing object by asking for ISchemaCacheAccess, so a
// foreign collection gives null. The result carries no reference: the caller must keep the
// collection alive while using it.
const SchemaCache* SchemaCache::FromCollection(IXMLDOMSchemaCollection* collection)
{
    if (collection == nullptr)
        return nullptr;
    CComPtr<ISchemaCacheAccess> access;
    if (FAILED(collection->QueryInterface(&access)) || !access)
        return nullptr;
    return static_cast<const SchemaCache*>(access->CacheObject());
}

const XdrSchema* SchemaCache::Find(std::string_view namespaceUri) const
{
    auto found = m_schemas.find(namespaceUri);
    return found == m_schemas.end() ? nullptr : found->second.get();
}

// The cache changes only after the file has been read, parsed and accepted as a schema, so a
// failed add leaves an earlier schema for the namespace in place.
HRESULT SchemaCache::add(BSTR namespaceURI, VARIANT location)
{
    RETURN_HR_IF(E_INVALIDARG, location.vt != VT_BSTR || SysStringLen(location.bstrVal) == 0);
    std::string ns = Utf8(namespaceURI);
    std::string bytes;
    RETURN_HR_IF(XML_E_RESOURCE_NOT_FOUND, !ReadFile(LocalPath(location.bstrVal), &bytes));

    xmlDocPtr doc = nullptr;
    LoadOptions options;
    options.detectEncoding = true;
    ParseErrorInfo outcome = ParseXmlText(bytes, options, &doc);
    RETURN_HR_IF(XML_E_NOT_WELL_FORMED, doc == nullptr);
    auto schema = std::make_shared<XdrSchema>();
    std::wstring problem;
    bool read = schema->Read(doc, &problem);
    // The tree goes whether or not Read succeeded, so the schema must not keep pointers into it.
    xmlFreeDoc(doc);
    RETURN_HR_IF(E_FAIL, !read);
    // Adding a known namespace again replaces its schema but keeps its index.
    if (m_schemas.find(ns) == m_schemas.end())
        m_order.push_back(ns);
    m_schemas[ns] = std::move(schema);
    return S_OK;
}

HRESULT SchemaCache::get(BSTR, IXMLDOMNode** schema)
{
    if (schema)
        *schema = nullptr;
    return E_NOTIMPL;
}

// Removing an unknown namespace changes nothing and still gives S_OK. Later namespaces move down
// one index.
HRESULT SchemaCache::remove(BSTR namespaceURI)
{
    std::string ns = Utf8(namespaceURI);
    m_schemas.erase(ns);
    m_order.erase(std::remove(m_order.begin(), m_order.end(), ns), m_order.end());
    return S_OK;
}

HRESULT SchemaCache::get_length(LONG* length)
{
    RETURN_HR_IF(E_INVALIDARG, length == nullptr);
    *length = static_cast<LONG>(m_order.size());
    return S_OK;
}

HRESULT SchemaCache::get_namespaceURI(LONG index, BSTR* uri)
{
    RETURN_HR_IF(E_INVALIDARG, uri == nullptr);
    *uri = nullptr;
    RETURN_HR_IF(E_INVALIDARG, index < 0 || static_cast<size_t>(index) >= m_order.size());
    return NewBstr(m_order[static_cast<size_t>(index)], uri);
}

// Shares the other cache's schema objects instead of parsing again. For a namespace in both, the
// other's schema wins and the index here stays. Adding a cache to itself finds every namespace
// present, so m_order does not grow during the loop.
HRESULT SchemaCache::addCollection(IXMLDOMSchemaCollection* other)
{
    const SchemaCache* source = FromCollection(other);
    RETURN_HR_IF(E_NOTIMPL, source == nullptr);
    for (const std::string& ns : source->m_order) {
        if (m_schemas.find(ns) == m_schemas.end())
            m_order.push_back(ns);
        m_schemas[ns] = source->m_schemas.at(ns);
    }
    return S_OK;
}

}  // namespace msxml
