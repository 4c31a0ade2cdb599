/*
 * Wraps libxml2's HTML tree in small helpers that take and return UTF-8 text. Parsing gives a
 * document the caller must free, the lookup and walking helpers give borrowed pointers into such a
 * tree, and the text and serialising helpers copy libxml2's buffers into strings and free them
 * before they return. View sits under all of the reading helpers and turns a null libxml2 string
 * into empty text. No state is kept between calls.
 */
#include "HtmlNodes.h"

#include <cctype>

#include <libxml/tree.h>

namespace html_nodes {
namespace {

constexpr int kParseOptions = HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET;
// The wrapper puts the fragment's nodes directly below a body, which is where ParseFragment looks
// for them.
constexpr const char* kFragmentStart = "<html><body>";
constexpr const char* kFragmentEnd = "</body></html>";

// The view borrows the memory, so it must not outlive the node or buffer it came from.
std::string_view View(const xmlChar* text)
{
    return text ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

// Looks at direct children only; a null parent gives null, so a document without a root element
// needs no extra check.
xmlNodePtr FindChild(xmlNodePtr parent, std::string_view name)
{
    for (xmlNodePtr child = parent ? parent->children : nullptr; child; child = child->next) {
        if (NameIs(child, name))
            return child;
    }
    return nullptr;
}

}  // namespace

bool IsElement(xmlNodePtr node) { return node && node->type == XML_ELEMENT_NODE; }

std::string Name(xmlNodePtr node) { return node ? Lower(View(node->name)) : std::string(); }

bool NameIs(xmlNodePtr node, std::string_view lowerName)
{
    return IsElement(node) && EqualNoCase(View(node->name), lowerName);
}

bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // tolower is undefined for negative values other than EOF, hence the casts for bytes above
        // 127.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

std::string Lower(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

std::string Upper(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

// An exact match ends the search at once, while a match that differs in case is only remembered.
// With the attributes ID and id, asking for "id" without regard to case gives the second one,
// although ID comes first.
xmlAttrPtr FindAttribute(xmlNodePtr element, std::string_view name, bool caseSensitive)
{
    if (!IsElement(element))
        return nullptr;
    xmlAttrPtr anyCase = nullptr;
    for (xmlAttrPtr attribute = element->properties; attribute; attribute = attribute->next) {
        const std::string_view attributeName = View(attribute->name);
        if (attributeName == name)
            return attribute;
        if (!caseSensitive && !anyCase && EqualNoCase(attributeName, name))
            anyCase = attribute;
    }
    return anyCase;
}

bool AttributeText(xmlNodePtr element, std::string_view name, std::string* text)
{
    xmlAttrPtr attribute = FindAttribute(element, name, false);
    if (!attribute)
        return false;
    // The result is a copy with entities replaced that has to go back through xmlFree. It can be
    // null for an attribute without a value, which View turns into empty text, so such an
    // attribute still counts as present.
    xmlChar* value = xmlNodeListGetString(element->doc, attribute->children, 1);
    *text = std::string(View(value));
    xmlFree(value);
    return true;
}

std::string AttributeTextOr(xmlNodePtr element, std::string_view name, std::string_view fallback)
{
    std::string text;
    return AttributeText(element, name, &text) ? text : std::string(fallback);
}

void SetAttributeText(xmlNodePtr element, xmlAttrPtr existing, std::string_view name, std::string_view text)
{
    const std::string value(text);
    if (existing) {
        // Writing under the existing attribute's own name keeps its spelling and avoids a second
        // attribute that differs only in case.
        xmlSetProp(element, existing->name, reinterpret_cast<const xmlChar*>(value.c_str()));
        return;
    }
    const std::string attributeName(name);
    // xmlNewProp does not look for an attribute of that name, so the caller must have searched
    // before passing a null existing.
    xmlNewProp(element, reinterpret_cast<const xmlChar*>(attributeName.c_str()),
               reinterpret_cast<const xmlChar*>(value.c_str()));
}

void CollectElements(xmlNodePtr root, bool deep, std::vector<xmlNodePtr>* elements)
{
    if (!root)
        return;
    if (!deep) {
        for (xmlNodePtr child = root->children; child; child = child->next) {
            if (IsElement(child))
                elements->push_back(child);
        }
        return;
    }
    // Iterative walk: pages nest deeply enough that recursion is not worth the risk.
    xmlNodePtr node = root->children;
    // Preorder walk over the parent and next links. For a root holding A (which holds B) and C, it
    // stores A, goes down to B, climbs back to A, steps to C, then climbs to the root and ends.
    while (node) {
        if (IsElement(node))
            elements->push_back(node);
        // Only elements are entered, since other node types can use children for something other
        // than page content, such as an entity's declaration.
        if (node->children && node->type == XML_ELEMENT_NODE) {
            node = node->children;
            continue;
        }
        while (node && !node->next) {
            node = node->parent;
            // Arriving back at the root ends the walk before the root's own siblings could be
            // visited.
            if (node == root)
                return;
        }
        if (node)
            node = node->next;
    }
}

std::string TextContent(xmlNodePtr node)
{
    xmlChar* text = xmlNodeGetContent(node);
    std::string result(View(text));
    xmlFree(text);
    return result;
}

std::string OuterHtml(xmlDocPtr document, xmlNodePtr node)
{
    xmlBufferPtr buffer = xmlBufferCreate();
    htmlNodeDump(buffer, document, node);
    std::string result(View(xmlBufferContent(buffer)));
    xmlBufferFree(buffer);
    return result;
}

std::string InnerHtml(xmlDocPtr document, xmlNodePtr node)
{
    xmlBufferPtr buffer = xmlBufferCreate();
    // Dumps the children one after another into the same buffer, so the node's own tags are left
    // out; a null node gives empty text.
    for (xmlNodePtr child = node ? node->children : nullptr; child; child = child->next)
        htmlNodeDump(buffer, document, child);
    std::string result(View(xmlBufferContent(buffer)));
    xmlBufferFree(buffer);
    return result;
}

htmlDocPtr ParseFragment(std::string_view html, xmlNodePtr* body, xmlDocPtr target)
{
    std::string text;
    // The two wrapper strings add 26 characters, so 32 spare ones avoid a second allocation.
    text.reserve(html.size() + 32);
    text.append(kFragmentStart).append(html).append(kFragmentEnd);
    htmlDocPtr document = nullptr;
    if (target && target->dict) {
        htmlParserCtxtPtr context = htmlNewParserCtxt();
        if (context) {
            // A new context brings its own dictionary. It is released and replaced by the
            // target's, with an extra reference because freeing the context gives one up.
            xmlDictFree(context->dict);
            context->dict = target->dict;
            xmlDictReference(context->dict);
            document = htmlCtxtReadMemory(context, text.data(), static_cast<int>(text.size()), nullptr, "UTF-8",
                                          kParseOptions);
            htmlFreeParserCtxt(context);
        }
    } else {
        document = htmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, "UTF-8", kParseOptions);
    }
    *body = FindBody(document);
    return document;
}

htmlDocPtr ParseDocument(std::string_view html)
{
    // Empty input is replaced by a minimal page so that there is still a body to find.
    const std::string text = html.empty() ? std::string("<html><body></body></html>") : std::string(html);
    return htmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, "UTF-8", kParseOptions);
}

// Gives null when there is no document or when its root element has no direct body child.
xmlNodePtr FindBody(xmlDocPtr document)
{
    if (!document)
        return nullptr;
    return FindChild(xmlDocGetRootElement(document), "body");
}

}  // namespace html_nodes
