/*
 * Turns a parsed XDR document into lookup tables for elements, attribute types and namespace
 * prefixes, which are then queried by name. Read goes over the tree twice: one pass gathers prefix
 * bindings from all elements, the other takes the declarations that are direct children of the
 * root. Element and AttributeType hand out pointers into the tables, so the XdrSchema must outlive
 * their use. A name that is not found gives null, or an empty string in the case of a prefix.
 */
#include "XdrSchema.h"

#include "LibxmlSupport.h"

namespace msxml {

namespace {

constexpr std::string_view kXdrNamespace = "urn:schemas-microsoft-com:xml-data";
constexpr const char* kDataTypesNamespace = "urn:schemas-microsoft-com:datatypes";

bool IsXdr(xmlNodePtr node, std::string_view name)
{
    // The namespace is compared by URI, so a schema may use a prefix of its choice or none.
    return node->type == XML_ELEMENT_NODE && node->ns && Utf8View(node->ns->href) == kXdrNamespace &&
           Utf8View(node->name) == name;
}

std::string Attribute(xmlNodePtr node, const char* name, const char* ns = nullptr)
{
    // Without a namespace the lookup takes unqualified attributes only, so a dt:type on the same
    // node is not mistaken for type. Both calls return an allocated copy, which has to be released
    // with xmlFree once the string holds the text.
    xmlChar* value = ns ? xmlGetNsProp(node, reinterpret_cast<const xmlChar*>(name), reinterpret_cast<const xmlChar*>(ns))
                        : xmlGetNoNsProp(node, reinterpret_cast<const xmlChar*>(name));
    std::string text(Utf8View(value));
    xmlFree(value);
    return text;
}

std::vector<std::string> SplitBlanks(std::string_view text)
{
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsWhitespaceOnly(text.substr(i, 1)))
            ++i;
        size_t start = i;
        while (i < text.size() && !IsWhitespaceOnly(text.substr(i, 1)))
            ++i;
        // Trailing blanks leave start at the end of the text and add no empty word: " a  b " gives
        // "a" and "b".
        if (i > start)
            words.emplace_back(text.substr(start, i - start));
    }
    return words;
}

// dt:type and dt:values on the declaration itself or on a <datatype> child.
XdrAttributeType ReadAttributeType(xmlNodePtr declaration)
{
    XdrAttributeType type;
    std::string dataType = Attribute(declaration, "type", kDataTypesNamespace);
    std::string values = Attribute(declaration, "values", kDataTypesNamespace);
    for (xmlNodePtr child = declaration->children; child; child = child->next) {
        if (IsXdr(child, "datatype")) {
            // A child fills in just what is still empty, so the declaration's own attributes win
            // over it, and an earlier child over a later one.
            if (dataType.empty())
                dataType = Attribute(child, "type", kDataTypesNamespace);
            if (values.empty())
                values = Attribute(child, "values", kDataTypesNamespace);
        }
    }
    type.enumeration = dataType == "enumeration";
    if (type.enumeration)
        type.values = SplitBlanks(values);
    return type;
}

}  // namespace

bool XdrSchema::Read(xmlDocPtr doc, std::wstring* problem)
{
    xmlNodePtr root = xmlDocGetRootElement(doc);
    if (root == nullptr || !IsXdr(root, "Schema")) {
        *problem = L"The document is not an XDR schema (no Schema element in its namespace).";
        return false;
    }
    ForEachNodeInSubtree(root, [&](xmlNodePtr node) {
        if (node->type != XML_ELEMENT_NODE)
            return;
        for (xmlNsPtr ns = node->nsDef; ns; ns = ns->next) {
            // The first binding met for a prefix is kept; emplace ignores a later one. A default
            // namespace has no prefix to look up and is not recorded.
            if (ns->prefix)
                m_prefixes.emplace(std::string(Utf8View(ns->prefix)), std::string(Utf8View(ns->href)));
        }
    });
    for (xmlNodePtr child = root->children; child; child = child->next) {
        if (IsXdr(child, "AttributeType")) {
            // A later declaration of the same name replaces an earlier one.
            m_attributeTypes[Attribute(child, "name")] = ReadAttributeType(child);
        } else if (IsXdr(child, "ElementType")) {
            XdrElementType element;
            for (xmlNodePtr part = child->children; part; part = part->next) {
                if (IsXdr(part, "AttributeType"))
                    element.localAttributeTypes[Attribute(part, "name")] = ReadAttributeType(part);
                else if (IsXdr(part, "attribute"))
                    element.attributes.push_back({Attribute(part, "type"), Attribute(part, "required") == "yes"});
            }
            m_elements[Attribute(child, "name")] = std::move(element);
        }
    }
    return true;
}

const XdrElementType* XdrSchema::Element(std::string_view name) const
{
    auto found = m_elements.find(name);
    return found == m_elements.end() ? nullptr : &found->second;
}

const XdrAttributeType* XdrSchema::AttributeType(std::string_view name) const
{
    auto found = m_attributeTypes.find(name);
    return found == m_attributeTypes.end() ? nullptr : &found->second;
}

std::string XdrSchema::NamespaceOfPrefix(std::string_view prefix) const
{
    auto found = m_prefixes.find(prefix);
    return found == m_prefixes.end() ? std::string() : found->second;
}

std::vector<std::string> XdrSchema::SchemaReferences() const
{
    std::vector<std::string> references;
    for (const auto& [prefix, href] : m_prefixes) {
        // Two prefixes bound to one namespace list it twice; FirstMissingSchema passes over the
        // repeat through its visited set.
        if (href.starts_with(kSchemaNamespacePrefix))
            references.push_back(href);
    }
    return references;
}

}  // namespace msxml
