#include "DomTreeEdits.h"

#include <libxml/valid.h>

#include <vector>

#include "DomDocument.h"
#include "LibxmlSupport.h"
#include "NodeWrapperLink.h"

namespace msxml::tree_edits {

namespace {

int DepthOf(xmlNodePtr node)
{
    int depth = 0;
    for (xmlNodePtr parent = node; parent && parent->type != XML_DOCUMENT_NODE; parent = parent->parent)
        ++depth;
    return depth;
}

int HeightOf(xmlNodePtr root)
{
    int height = 1;
    int depth = 1;
    xmlNodePtr node = root;
    while (node) {
        if (node->children && node->type == XML_ELEMENT_NODE) {
            node = node->children;
            height = std::max(height, ++depth);
            continue;
        }
        while (node != root && node->next == nullptr) {
            node = node->parent;
            --depth;
        }
        if (node == root)
            break;
        node = node->next;
    }
    return height;
}

bool IsAncestorOrSelf(xmlNodePtr candidate, xmlNodePtr node)
{
    for (xmlNodePtr walk = node; walk; walk = walk->parent) {
        if (walk == candidate)
            return true;
    }
    return false;
}

// The document's id table finds an ID attribute by its text; one that leaves its element or changes
// its text leaves the table first, or the table would point at it after it moved on or was freed.
void ForgetId(xmlNodePtr node)
{
    auto* attribute = reinterpret_cast<xmlAttrPtr>(node);
    if (node->type != XML_ATTRIBUTE_NODE || attribute->atype != XML_ATTRIBUTE_ID || node->doc == nullptr)
        return;
    xmlRemoveID(node->doc, attribute);
    attribute->atype = static_cast<xmlAttributeType>(0);
}

// Puts node into a sibling list before `before` (null: at the end of the list).
template <class Node>
void LinkSibling(Node* node, Node* before, Node*& first, Node*& last)
{
    node->next = before;
    node->prev = before ? before->prev : last;
    if (node->prev)
        node->prev->next = node;
    else
        first = node;
    if (before)
        before->prev = node;
    else
        last = node;
}

void LinkChild(xmlNodePtr parent, xmlNodePtr node, xmlNodePtr before)
{
    node->parent = parent;
    LinkSibling(node, before, parent->children, parent->last);
}

// The subtree's nodes now belong to doc; its node objects follow to doc's document object.
void MoveToDocument(xmlNodePtr root, xmlDocPtr doc)
{
    if (root->doc == doc)
        return;
    xmlSetTreeDoc(root, doc);
    if (root->type == XML_ELEMENT_NODE)
        xmlReconciliateNs(doc, root);
    auto* owner = static_cast<DomDocument*>(doc->_private);
    ForEachNodeInSubtree(root, [&](xmlNodePtr node) {
        if (NodeWrapperLink* link = LinkOf(node))
            link->Rebind(owner);
    });
}

}  // namespace

void Detach(xmlNodePtr node)
{
    if (node->parent == nullptr)
        return;
    ForgetId(node);
    xmlUnlinkNode(node);
    if (node->type == XML_ATTRIBUTE_NODE && node->ns) {
        // A detached attribute cannot declare its namespace; it keeps its name as written.
        std::string name = QualifiedName(node);
        node->ns = nullptr;
        xmlNodeSetName(node, XmlText(name));
    } else if (node->type == XML_ELEMENT_NODE) {
        xmlReconciliateNs(node->doc, node);
    }
    if (DomDocument* owner = OwnerOf(node))
        owner->AdoptOrphan(node);
}

HRESULT CheckInsert(xmlNodePtr parent, xmlNodePtr node, xmlNodePtr before, xmlNodePtr replacing)
{
    RETURN_HR_IF(E_INVALIDARG, parent == nullptr || node == nullptr);
    switch (parent->type) {
    case XML_ELEMENT_NODE:
    case XML_DOCUMENT_NODE:
    case XML_DOCUMENT_FRAG_NODE:
        break;
    default:
        return E_FAIL;
    }
    switch (node->type) {
    case XML_ELEMENT_NODE:
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
    case XML_DOCUMENT_FRAG_NODE:
        break;
    default:
        return E_FAIL;
    }
    RETURN_HR_IF(E_FAIL, OwnerOf(node) == nullptr);
    RETURN_HR_IF(E_FAIL, IsAncestorOrSelf(node, parent));
    RETURN_HR_IF(E_INVALIDARG, before != nullptr && before->parent != parent);
    if (parent->type == XML_DOCUMENT_NODE) {
        RETURN_HR_IF(E_FAIL, node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE);
        if (node->type == XML_ELEMENT_NODE) {
            for (xmlNodePtr child = parent->children; child; child = child->next)
                RETURN_HR_IF(E_FAIL, child->type == XML_ELEMENT_NODE && child != node && child != replacing);
        }
    }
    RETURN_HR_IF(E_FAIL, DepthOf(parent) + HeightOf(node) > kMaxTreeDepth);
    return S_OK;
}

HRESULT Insert(xmlNodePtr parent, xmlNodePtr node, xmlNodePtr before)
{
    RETURN_IF_FAILED(CheckInsert(parent, node, before));
    if (node->type == XML_DOCUMENT_FRAG_NODE) {
        std::vector<xmlNodePtr> children;
        for (xmlNodePtr child = node->children; child; child = child->next)
            children.push_back(child);
        for (xmlNodePtr child : children)
            RETURN_IF_FAILED(Insert(parent, child, before));
        return S_OK;
    }
    if (node == before)
        return S_OK;
    // The source document object must outlive the move, even when this node held it last.
    CComPtr<IXMLDOMDocument2> sourceOwner = OwnerOf(node);
    // A move within the current tree brings no namespace into it.
    DomDocument* target = OwnerOf(parent);
    bool entersTree = target && target->PlainNamesInUse() && !target->InCurrentTree(node);
    Detach(node);
    OwnerOf(node)->ForgetOrphan(node);
    MoveToDocument(node, parent->doc);
    LinkChild(parent, node, before);
    if (entersTree)
        target->SubtreeEntered(node);
    return S_OK;
}

void InsertAttribute(xmlNodePtr element, xmlAttrPtr attribute, xmlAttrPtr before)
{
    CComPtr<IXMLDOMDocument2> sourceOwner = OwnerOf(reinterpret_cast<xmlNodePtr>(attribute));
    if (DomDocument* owner = OwnerOf(reinterpret_cast<xmlNodePtr>(attribute)))
        owner->ForgetOrphan(reinterpret_cast<xmlNodePtr>(attribute));
    MoveToDocument(reinterpret_cast<xmlNodePtr>(attribute), element->doc);
    attribute->parent = element;
    // An element keeps no pointer to its last attribute.
    xmlAttrPtr last = element->properties;
    while (last && last->next)
        last = last->next;
    LinkSibling(attribute, before, element->properties, last);
    if (DomDocument* owner = OwnerOf(element))
        owner->SubtreeEntered(reinterpret_cast<xmlNodePtr>(attribute));
}

void ReplaceContentWithText(xmlNodePtr node, const std::string& text)
{
    if (node->type != XML_ELEMENT_NODE && node->type != XML_ATTRIBUTE_NODE && node->type != XML_DOCUMENT_FRAG_NODE) {
        xmlNodeSetContent(node, XmlText(text));
        return;
    }
    ForgetId(node);
    std::vector<xmlNodePtr> children;
    for (xmlNodePtr child = node->children; child; child = child->next)
        children.push_back(child);
    CComPtr<IXMLDOMDocument2> owner = OwnerOf(node);
    for (xmlNodePtr child : children) {
        Detach(child);
        // Nothing else may hold it: let it go now rather than with the document.
        if (!SubtreeHasWrappers(child))
            OwnerOf(child)->NodeReleased(child);
    }
    if (text.empty())
        return;
    xmlNodePtr textNode = xmlNewDocText(node->doc, XmlText(text));
    if (textNode)
        LinkChild(node, textNode, nullptr);
}

}  // namespace msxml::tree_edits
