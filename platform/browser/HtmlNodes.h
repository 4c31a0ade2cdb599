#pragma once
// libxml2 HTML nodes as the element model reads them: names without regard to case, text in and
// out as UTF-8, serialisation of nodes.
#include <string>
#include <string_view>
#include <vector>

#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>

namespace html_nodes {

bool IsElement(xmlNodePtr node);
std::string Name(xmlNodePtr node);  // lower case, as the HTML parser keeps names
bool NameIs(xmlNodePtr node, std::string_view lowerName);
bool EqualNoCase(std::string_view a, std::string_view b);
std::string Lower(std::string_view text);
std::string Upper(std::string_view text);

// The attribute with the name: exactly when caseSensitive, else the exact one first, then the first
// one that differs only in case.
xmlAttrPtr FindAttribute(xmlNodePtr element, std::string_view name, bool caseSensitive);
bool AttributeText(xmlNodePtr element, std::string_view name, std::string* text);  // any case
std::string AttributeTextOr(xmlNodePtr element, std::string_view name, std::string_view fallback = {});
void SetAttributeText(xmlNodePtr element, xmlAttrPtr existing, std::string_view name, std::string_view text);

// Elements below root (not root itself) in document order.
void CollectElements(xmlNodePtr root, bool deep, std::vector<xmlNodePtr>* elements);

std::string TextContent(xmlNodePtr node);
std::string OuterHtml(xmlDocPtr document, xmlNodePtr node);
std::string InnerHtml(xmlDocPtr document, xmlNodePtr node);

// Parses an HTML fragment as the body of a document would hold it; the caller frees the document. With
// a target document the fragment shares its dictionary, so its nodes can move there without a copy.
htmlDocPtr ParseFragment(std::string_view html, xmlNodePtr* body, xmlDocPtr target = nullptr);
htmlDocPtr ParseDocument(std::string_view html);
xmlNodePtr FindBody(xmlDocPtr document);

}  // namespace html_nodes
