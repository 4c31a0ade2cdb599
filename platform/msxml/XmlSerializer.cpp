#include "XmlSerializer.h"

#include <set>
#include <vector>

#include "LibxmlSupport.h"

namespace msxml {

namespace {

void AppendEscaped(std::string& out, std::string_view text, bool attribute)
{
    // Runs of characters written as they are go in whole; only the ones below are replaced.
    auto special = [attribute](char c) {
        return c == '&' || c == '<' || c == '>' || c == '\r' || (attribute && (c == '"' || c == '\n' || c == '\t'));
    };
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!special(c))
            continue;
        out.append(text.data() + start, i - start);
        start = i + 1;
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        // Written as references so that the text parses back unchanged (attribute values are
        // normalised, and a carriage return would become a line feed).
        case '\r':
            out += "&#13;";
            break;
        case '\n':
            out += "&#10;";
            break;
        case '\t':
            out += "&#9;";
            break;
        default:
            break;
        }
    }
    out.append(text.data() + start, text.size() - start);
}

// The name as written, prefix included, without a string of its own.
void AppendQualifiedName(std::string& out, xmlNodePtr node)
{
    if (node->ns && node->ns->prefix) {
        out += Utf8View(node->ns->prefix);
        out += ':';
    }
    out += Utf8View(node->name);
}

void AppendAttribute(std::string& out, xmlNodePtr attribute)
{
    AppendQualifiedName(out, attribute);
    out += "=\"";
    // The usual value is one text node, written from where it is.
    xmlNodePtr value = attribute->children;
    if (value && value->type == XML_TEXT_NODE && value->next == nullptr)
        AppendEscaped(out, Utf8View(value->content), true);
    else if (value)
        AppendEscaped(out, NodeText(attribute), true);
    out += '"';
}

void AppendNamespace(std::string& out, xmlNsPtr ns)
{
    out += ns->prefix ? " xmlns:" : " xmlns";
    if (ns->prefix)
        out += Utf8View(ns->prefix);
    out += "=\"";
    AppendEscaped(out, Utf8View(ns->href), true);
    out += '"';
}

// Namespaces the subtree uses but an ancestor declares: written on the subtree's root, so that its
// text parses back to the same names on its own.
std::vector<xmlNsPtr> InheritedNamespaces(xmlNodePtr root)
{
    // Declarations are told apart by address, not by URI. If an outer element a binds p to "u" and
    // holds p:b, the declaration lies outside p:b's subtree, so serializing p:b alone adds
    // xmlns:p="u" to its start tag.
    std::set<xmlNsPtr> declared;
    std::vector<xmlNsPtr> used;
    ForEachNodeInSubtree(root, [&](xmlNodePtr node) {
        if (node->type == XML_ELEMENT_NODE) {
            for (xmlNsPtr ns = node->nsDef; ns; ns = ns->next)
                declared.insert(ns);
        }
        if ((node->type == XML_ELEMENT_NODE || node->type == XML_ATTRIBUTE_NODE) && node->ns)
            used.push_back(node->ns);
    });
    std::vector<xmlNsPtr> inherited;
    std::set<std::string> prefixes;
    for (xmlNsPtr ns : used) {
        // The xml prefix is bound by definition and needs no declaration.
        if (declared.count(ns) || Utf8View(ns->prefix) == "xml")
            continue;
        // A start tag cannot declare one prefix twice, so the first namespace found for a prefix
        // is the one written.
        if (prefixes.insert(std::string(Utf8View(ns->prefix))).second)
            inherited.push_back(ns);
    }
    return inherited;
}

void AppendStartTag(std::string& out, xmlNodePtr element, const std::vector<xmlNsPtr>& inherited = {})
{
    out += '<';
    AppendQualifiedName(out, element);
    for (xmlNsPtr ns : inherited)
        AppendNamespace(out, ns);
    for (xmlNsPtr ns = element->nsDef; ns; ns = ns->next)
        AppendNamespace(out, ns);
    for (xmlAttrPtr attribute = element->properties; attribute; attribute = attribute->next) {
        out += ' ';
        AppendAttribute(out, reinterpret_cast<xmlNodePtr>(attribute));
    }
    out += element->children ? ">" : "/>";
}

void AppendEndTag(std::string& out, xmlNodePtr element)
{
    if (element->children == nullptr)
        return;
    out += "</";
    AppendQualifiedName(out, element);
    out += '>';
}

// A leaf's whole text, or an element's start tag.
void AppendOpening(std::string& out, xmlNodePtr node)
{
    switch (node->type) {
    case XML_ELEMENT_NODE:
        AppendStartTag(out, node);
        break;
    case XML_TEXT_NODE:
        AppendEscaped(out, Utf8View(node->content), false);
        break;
    // Escapes are not recognised inside CDATA sections, comments and processing instructions, so
    // their content is written as it stands.
    case XML_CDATA_SECTION_NODE:
        out += "<![CDATA[";
        out += Utf8View(node->content);
        out += "]]>";
        break;
    case XML_COMMENT_NODE:
        out += "<!--";
        out += Utf8View(node->content);
        out += "-->";
        break;
    case XML_PI_NODE:
        out += "<?";
        out += Utf8View(node->name);
        if (node->content && *node->content) {
            out += ' ';
            out += Utf8View(node->content);
        }
        out += "?>";
        break;
    // Documents and fragments end up here and write nothing of their own, which is why no XML
    // declaration appears.
    default:
        break;
    }
}

bool HasWrittenChildren(xmlNodePtr node)
{
    // The children of an entity reference belong to the entity's declaration; going down to them
    // would take the later climb along parent links out of the subtree.
    return node->children && (node->type == XML_ELEMENT_NODE || node->type == XML_DOCUMENT_NODE ||
                              node->type == XML_DOCUMENT_FRAG_NODE);
}

}  // namespace

std::string SerializeNode(xmlNodePtr root)
{
    std::string out;
    if (root == nullptr)
        return out;
    if (root->type == XML_ATTRIBUTE_NODE) {
        AppendAttribute(out, root);
        return out;
    }
    // Walked without recursion: trees built through the DOM may be deep.
    xmlNodePtr node = root;
    while (node) {
        if (node == root && node->type == XML_ELEMENT_NODE)
            AppendStartTag(out, node, InheritedNamespaces(node));
        else
            AppendOpening(out, node);
        if (HasWrittenChildren(node)) {
            node = node->children;
            continue;
        }
        // Climbs to the nearest node that has a next sibling, closing elements on the way. If the
        // root a holds an empty b and the text t, the walk writes a's start tag, b and t, then
        // climbs to a and stops. The root is tested first so that its own siblings are not
        // followed.
        while (node != root && node->next == nullptr) {
            node = node->parent;
            if (node != root && node->type == XML_ELEMENT_NODE)
                AppendEndTag(out, node);
        }
        if (node == root)
            break;
        node = node->next;
    }
    if (root->type == XML_ELEMENT_NODE && root->children)
        AppendEndTag(out, root);
    return out;
}

}  // namespace msxml
