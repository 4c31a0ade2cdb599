#pragma once
// XMLSchemaCache: XDR schemas by namespace. `add` is the only place a schema file is read, from the
// location it is given (backslashes read as this system's '/'). It answers:
//  - S_OK when the schema was read and added (an earlier schema of the namespace is replaced); the other
//    "x-schema:" schemas it refers to need not be in the cache yet: they are looked up when a document
//    is checked, and one still missing then fails that document like a namespace it names itself;
//  - E_INVALIDARG when the location is not a non-empty text;
//  - XML_E_RESOURCE_NOT_FOUND (0x800C0006) when the file cannot be read;
//  - XML_E_NOT_WELL_FORMED when the file is not well-formed, E_FAIL when it is no XDR schema.
// See XdrSchema.h for what documents are checked against.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ComObjectWithoutTypeInfo.h"
#include "MsXml.h"
#include "XdrSchema.h"

struct ISchemaCacheAccess : IUnknown {
    LUMIVEX_INTERFACE_ID(0x0B7E93F2, 0x5C61, 0x4E0D, 0xA7, 0x2C, 0x91, 0x3D, 0x08, 0x6E, 0x4B, 0x15);
    virtual const void* CacheObject() const = 0;

protected:
    ~ISchemaCacheAccess() = default;
};

namespace msxml {

class SchemaCache : public ComObjectWithoutTypeInfo<IXMLDOMSchemaCollection, ISchemaCacheAccess> {
public:
    static HRESULT Create(IUnknown* outer, REFIID riid, void** object);
    // Our cache behind a collection, or null (no collection, or another implementation).
    static const SchemaCache* FromCollection(IXMLDOMSchemaCollection* collection);

    const XdrSchema* Find(std::string_view namespaceUri) const;

    HRESULT add(BSTR namespaceURI, VARIANT location) override;
    HRESULT get(BSTR namespaceURI, IXMLDOMNode** schema) override;
    HRESULT remove(BSTR namespaceURI) override;
    HRESULT get_length(LONG* length) override;
    HRESULT get_namespaceURI(LONG index, BSTR* uri) override;
    HRESULT addCollection(IXMLDOMSchemaCollection* other) override;

    const void* CacheObject() const override { return this; }

private:
    std::map<std::string, std::shared_ptr<const XdrSchema>, std::less<>> m_schemas;
    std::vector<std::string> m_order;
};

}  // namespace msxml
