/*
 * Checks elements against the XDR schemas held in a cache and answers the first broken rule as a
 * ParseErrorInfo, whose code stays 0 when an element passes. SchemaCheckOfElements builds the
 * check as a closure, and ValidateAgainstSchemas runs that closure over a whole tree. For an
 * element the closure first looks for missing "x-schema:" namespaces, if asked to, then finds the
 * schema of the element's own namespace and lets CheckElement test the declaration, the listed
 * attributes and their enumerated values. The tree and the cache are read, not changed.
 */
#include "SchemaValidator.h"

#include <algorithm>
#include <memory>
#include <set>

#include "LibxmlSupport.h"
#include "MsXml.h"
#include "SchemaCache.h"

namespace msxml {

namespace {

ParseErrorInfo Failure(HRESULT code, xmlNodePtr node, const std::string& reason)
{
    ParseErrorInfo info;
    info.code = code;
    info.line = static_cast<LONG>(xmlGetLineNo(node));
    // A libxml2 node records its line but no column, so the position is fixed at the start of the
    // line.
    info.linePosition = 1;
    info.reason = Utf8ToWide(reason);
    return info;
}

// The view points into the node's namespace record, so it must not outlive it. No namespace reads
// as empty.
std::string_view NamespaceOf(xmlNodePtr node)
{
    return node->ns ? Utf8View(node->ns->href) : std::string_view();
}

// The attribute of the element that an attribute use names: unprefixed types are the element's own
// unqualified attributes, prefixed ones live in the namespace the schema binds the prefix to.
xmlAttrPtr AttributeForUse(xmlNodePtr element, const XdrSchema& schema, std::string_view type)
{
    size_t colon = type.find(':');
    std::string_view localName = colon == std::string_view::npos ? type : type.substr(colon + 1);
    // With type "b:kind" and b bound to "x-schema:b.xml" in the schema, this looks for "kind" in
    // that namespace, whatever prefix the document itself uses.
    std::string ns = colon == std::string_view::npos ? std::string() : schema.NamespaceOfPrefix(type.substr(0, colon));
    for (xmlAttrPtr attribute = element->properties; attribute; attribute = attribute->next) {
        if (Utf8View(attribute->name) == localName && NamespaceOf(reinterpret_cast<xmlNodePtr>(attribute)) == ns)
            return attribute;
    }
    return nullptr;
}

const XdrAttributeType* DeclarationForUse(const SchemaCache& cache, const XdrSchema& schema,
                                          const XdrElementType& element, std::string_view type)
{
    size_t colon = type.find(':');
    if (colon == std::string_view::npos) {
        // A declaration local to the element type hides a schema-wide one of the same name.
        auto local = element.localAttributeTypes.find(type);
        return local != element.localAttributeTypes.end() ? &local->second : schema.AttributeType(type);
    }
    const XdrSchema* other = cache.Find(schema.NamespaceOfPrefix(type.substr(0, colon)));
    // Null means no declaration was found, which ValueAllowed accepts.
    return other ? other->AttributeType(type.substr(colon + 1)) : nullptr;
}

bool ValueAllowed(const XdrAttributeType* declaration, xmlAttrPtr attribute)
{
    if (declaration == nullptr || !declaration->enumeration)
        return true;
    std::string value = NodeText(reinterpret_cast<xmlNodePtr>(attribute));
    // The whole value must match exactly: with values "left" and "right", "Left" is refused.
    return std::find(declaration->values.begin(), declaration->values.end(), value) != declaration->values.end();
}

ParseErrorInfo CheckElement(xmlNodePtr element, const SchemaCache& cache, const XdrSchema& schema)
{
    std::string ns(NamespaceOf(element));
    // The local name is enough, since the caller chose the schema by the element's namespace.
    const XdrElementType* declared = schema.Element(Utf8View(element->name));
    if (declared == nullptr)
        return Failure(XML_E_SCHEMA_INVALID, element,
                       "Element '" + QualifiedName(element) + "' is not declared in the schema of namespace '" + ns +
                           "'.");
    for (const XdrAttributeUse& use : declared->attributes) {
        xmlAttrPtr attribute = AttributeForUse(element, schema, use.type);
        if (attribute == nullptr) {
            if (use.required)
                return Failure(XML_E_SCHEMA_INVALID, element,
                               "Required attribute '" + use.type + "' is missing on element '" +
                                   QualifiedName(element) + "'.");
            continue;
        }
        if (!ValueAllowed(DeclarationForUse(cache, schema, *declared, use.type), attribute))
            return Failure(XML_E_SCHEMA_INVALID, element,
                           "Value '" + NodeText(reinterpret_cast<xmlNodePtr>(attribute)) + "' of attribute '" +
                               use.type + "' is not one of its enumerated values.");
    }
    // Qualified attributes of other cached schemas are checked against those schemas' declarations.
    for (xmlAttrPtr attribute = element->properties; attribute; attribute = attribute->next) {
        std::string_view attributeNs = NamespaceOf(reinterpret_cast<xmlNodePtr>(attribute));
        // An unqualified attribute belongs to no other schema; it is tested above if the element
        // type lists it, and otherwise passes.
        const XdrSchema* owner = attributeNs.empty() ? nullptr : cache.Find(attributeNs);
        if (owner && !ValueAllowed(owner->AttributeType(Utf8View(attribute->name)), attribute))
            return Failure(XML_E_SCHEMA_INVALID, element,
                           "Value '" + NodeText(reinterpret_cast<xmlNodePtr>(attribute)) + "' of attribute '" +
                               QualifiedName(reinterpret_cast<xmlNodePtr>(attribute)) +
                               "' is not one of its enumerated values.");
    }
    return {};
}

// The first "x-schema:" namespace needed by the schemas in use (the namespace itself, then what its
// schema refers to, and so on) that the cache lacks; empty when none.
std::string FirstMissingSchema(std::string_view ns, const SchemaCache* cache, std::set<std::string>* visited)
{
    std::string name(ns);
    // Stops cycles: if A refers to B and B back to A, the second visit to A answers empty. A
    // missing name is recorded too, so it is reported once, and callers must keep that first
    // failure.
    if (!visited->insert(name).second)
        return {};
    const XdrSchema* schema = cache ? cache->Find(name) : nullptr;
    if (schema == nullptr)
        return name;
    for (const std::string& reference : schema->SchemaReferences()) {
        std::string missing = FirstMissingSchema(reference, cache, visited);
        if (!missing.empty())
            return missing;
    }
    return {};
}

}  // namespace

ElementCheck SchemaCheckOfElements(const SchemaCache* cache, bool missingSchemaFails)
{
    // Copies of the returned function share this set, so a schema's references are followed once
    // per check. Make a new check for each document, because names already visited are not
    // reported again.
    auto visited = std::make_shared<std::set<std::string>>();
    return [cache, missingSchemaFails, visited](xmlNodePtr node) -> ParseErrorInfo {
        if (missingSchemaFails) {
            // nsDef lists the declarations written on this element itself; a declared namespace
            // counts even if no name uses it.
            for (xmlNsPtr ns = node->nsDef; ns; ns = ns->next) {
                std::string_view href = Utf8View(ns->href);
                if (!href.starts_with(kSchemaNamespacePrefix))
                    continue;
                std::string missing = FirstMissingSchema(href, cache, visited.get());
                if (!missing.empty())
                    return Failure(XML_E_RESOURCE_NOT_FOUND, node,
                                   "The schema '" + missing +
                                       "' is not in the schema cache; the system cannot locate the object "
                                       "specified.");
            }
        }
        // Tested after the search above because, without a cache, every "x-schema:" namespace
        // counts as missing.
        if (cache == nullptr)
            return {};
        if (const XdrSchema* schema = cache->Find(NamespaceOf(node)))
            return CheckElement(node, *cache, *schema);
        return {};
    };
}

ParseErrorInfo ValidateAgainstSchemas(xmlDocPtr doc, const SchemaCache* cache, bool missingSchemaFails)
{
    ParseErrorInfo outcome;
    ElementCheck check = SchemaCheckOfElements(cache, missingSchemaFails);
    ForEachNodeInSubtree(reinterpret_cast<xmlNodePtr>(doc), [&](xmlNodePtr node) {
        // The walk still visits the remaining nodes after a failure; this test keeps a later
        // result from replacing the first one.
        if (!outcome.Failed() && node->type == XML_ELEMENT_NODE)
            outcome = check(node);
    });
    return outcome;
}

}  // namespace msxml
