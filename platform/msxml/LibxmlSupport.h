#pragma once
// Small helpers shared by the DOM classes: one-time set-up of libxml2 and libxslt, silencing of their
// error printing, text conversion and node names as the document writes them.
#include <libxml/tree.h>

#include <string>
#include <string_view>

#include "platform/com/Bstr.h"

namespace msxml {

// Sets libxml2 and libxslt up once per process: no loader may read files or the network, and no error
// is printed to the standard error stream.
void EnsureLibrariesReady();

// While alive, libxml2 errors on this thread go nowhere (they are read from the parser context instead).
class LibxmlErrorsSilenced {
public:
    LibxmlErrorsSilenced();
    ~LibxmlErrorsSilenced();
    LibxmlErrorsSilenced(const LibxmlErrorsSilenced&) = delete;
    LibxmlErrorsSilenced& operator=(const LibxmlErrorsSilenced&) = delete;

private:
    void* m_previousContext;
    void* m_previousHandler;
};

inline std::string_view Utf8View(const xmlChar* text)
{
    return text ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}
inline const xmlChar* XmlText(const std::string& text) { return reinterpret_cast<const xmlChar*>(text.c_str()); }
inline std::string Utf8(BSTR text) { return WideToUtf8(text); }
HRESULT NewBstr(std::string_view utf8, BSTR* out);
HRESULT NewBstr(std::wstring_view text, BSTR* out);

// "prefix:local" for a prefixed element or attribute, else the local name.
std::string QualifiedName(xmlNodePtr node);
// Text content of a node and its descendants (an attribute's value).
std::string NodeText(xmlNodePtr node);
bool IsWhitespaceOnly(std::string_view text);

// The document node for any node (its xmlDoc); null for a node without a document.
inline xmlNodePtr DocumentNodeOf(xmlNodePtr node) { return node && node->doc ? reinterpret_cast<xmlNodePtr>(node->doc) : nullptr; }

// Pre-order walk over a subtree, attributes of each element included, without recursion (depth of a
// tree built through the DOM is not bounded by the parser). The walk stops when visit answers false.
template <class Visit>
bool WalkSubtreeWhile(xmlNodePtr root, Visit visit)
{
    if (root == nullptr)
        return true;
    if (root->type == XML_ATTRIBUTE_NODE) {
        if (!visit(root))
            return false;
        for (xmlNodePtr child = root->children; child; child = child->next) {
            if (!visit(child))
                return false;
        }
        return true;
    }
    xmlNodePtr node = root;
    while (node) {
        if (!visit(node))
            return false;
        if (node->type == XML_ELEMENT_NODE) {
            for (xmlAttrPtr attribute = node->properties; attribute; attribute = attribute->next) {
                if (!visit(reinterpret_cast<xmlNodePtr>(attribute)))
                    return false;
                for (xmlNodePtr child = attribute->children; child; child = child->next) {
                    if (!visit(child))
                        return false;
                }
            }
        }
        if (node->children && node->type != XML_ENTITY_REF_NODE && node->type != XML_ATTRIBUTE_NODE) {
            node = node->children;
            continue;
        }
        while (node && node != root && node->next == nullptr)
            node = node->parent;
        if (node == nullptr || node == root)
            break;
        node = node->next;
    }
    return true;
}

template <class Visit>
void ForEachNodeInSubtree(xmlNodePtr root, Visit visit)
{
    WalkSubtreeWhile(root, [&](xmlNodePtr node) {
        visit(node);
        return true;
    });
}

// True as soon as one node of the subtree passes the test; the rest is not visited.
template <class Test>
bool AnyNodeInSubtree(xmlNodePtr root, Test test)
{
    return !WalkSubtreeWhile(root, [&](xmlNodePtr node) { return !test(node); });
}

}  // namespace msxml
