// The class ids and their registration for CoCreateInstance. Defined in one unit with the registrar,
// so any program that names a class id links the classes and has them registered before main.
#include "DomDocument.h"
#include "MsXml.h"
#include "SchemaCache.h"
#include "platform/com/ComCreate.h"

const CLSID CLSID_DOMDocument = {0xF6D90F11, 0x9C73, 0x11D3, {0xB3, 0x2E, 0x00, 0xC0, 0x4F, 0x99, 0x0B, 0xB4}};
const CLSID CLSID_XMLSchemaCache = {0x373984C9, 0xB845, 0x449B, {0x91, 0xE7, 0x45, 0xAC, 0x83, 0x03, 0x6A, 0xDE}};

namespace {

struct XmlClassRegistrar {
    XmlClassRegistrar()
    {
        RegisterComClass(CLSID_DOMDocument, msxml::DomDocument::Create);
        RegisterComClass(CLSID_XMLSchemaCache, msxml::SchemaCache::Create);
    }
};

const XmlClassRegistrar registrar;

}  // namespace
