#pragma once
// The part of an XDR schema that documents are checked against here: which elements it declares, which
// attributes each element requires, and the values of enumerated attributes. Content models, occurrence
// counts, open/closed models and data types other than enumerations are not checked.
#include <libxml/tree.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace msxml {

struct XdrAttributeType {
    bool enumeration = false;
    std::vector<std::string> values;
};

struct XdrAttributeUse {
    std::string type;  // as the schema writes it, possibly "prefix:name"
    bool required = false;
};

struct XdrElementType {
    std::map<std::string, XdrAttributeType, std::less<>> localAttributeTypes;
    std::vector<XdrAttributeUse> attributes;
};

class XdrSchema {
public:
    // Reads the declarations of a parsed schema; false with the reason when it is no XDR schema.
    bool Read(xmlDocPtr doc, std::wstring* problem);

    const XdrElementType* Element(std::string_view name) const;
    const XdrAttributeType* AttributeType(std::string_view name) const;
    // The namespace the schema binds a prefix to (empty when none).
    std::string NamespaceOfPrefix(std::string_view prefix) const;
    // Every "x-schema:" namespace the schema refers to.
    std::vector<std::string> SchemaReferences() const;

private:
    std::map<std::string, XdrElementType, std::less<>> m_elements;
    std::map<std::string, XdrAttributeType, std::less<>> m_attributeTypes;
    std::map<std::string, std::string, std::less<>> m_prefixes;
};

// The namespace prefix of every document that names an XDR schema.
inline constexpr std::string_view kSchemaNamespacePrefix = "x-schema:";

}  // namespace msxml
