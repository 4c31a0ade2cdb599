#include "DomTreeEdits.h"

#include <libxml/valid.h>

#include <map>
#include <set>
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

xmlNsPtr DeclarationOf(xmlNodePtr element, const xmlChar* prefix)
{
    for (xmlNsPtr ns = element->nsDef; ns; ns = ns->next) {
        if (xmlStrEqual(ns->prefix, prefix))
            return ns;
    }
    return nullptr;
}

// A declaration of `lost` (same prefix, same URI) in scope at element: the nearest one found on the way
// up, or a copy put as high as the subtree allows (no declaration of the prefix between it and element).
xmlNsPtr DeclarationInScope(xmlNodePtr element, xmlNodePtr root, xmlNsPtr lost)
{
    xmlNodePtr place = nullptr;
    bool aboveRoot = false;
    for (xmlNodePtr walk = element; walk && walk->type == XML_ELEMENT_NODE; walk = walk->parent) {
        if (xmlNsPtr found = DeclarationOf(walk, lost->prefix)) {
            if (xmlStrEqual(found->href, lost->href))
                return found;
            break;
        }
        if (!aboveRoot)
            place = walk;
        aboveRoot = aboveRoot || walk == root;
    }
    if (place) {
        if (xmlNsPtr made = xmlNewNs(place, lost->href, lost->prefix))
            return made;
    }
    // The prefix is taken on the element itself: only a made-up one can keep the URI.
    for (int number = 0;; ++number) {
        std::string prefix = "ns" + std::to_string(number);
        if (xmlSearchNs(element->doc, element, XmlText(prefix)) == nullptr)
            return xmlNewNs(element, lost->href, XmlText(prefix));
    }
}

// Points every name in the subtree at a declaration in scope where the subtree now stands, under the
// prefix it is written with. A declaration left behind on the old ancestors is copied onto the subtree
// (libxml2's own repair writes a made-up prefix instead, renaming an element of a default namespace).
void KeepNamesAsWritten(xmlNodePtr root)
{
    std::set<xmlNsPtr> declaredInside;
    std::set<std::string> prefixesInside;
    std::vector<xmlNodePtr> named;
    ForEachNodeInSubtree(root, [&](xmlNodePtr node) {
        if (node->type == XML_ELEMENT_NODE) {
            for (xmlNsPtr ns = node->nsDef; ns; ns = ns->next) {
                declaredInside.insert(ns);
                prefixesInside.insert(std::string(Utf8View(ns->prefix)));
            }
        }
        if ((node->type == XML_ELEMENT_NODE || node->type == XML_ATTRIBUTE_NODE) && node->ns)
            named.push_back(node);
    });
    // A lost declaration whose prefix the subtree never declares resolves the same from every node.
    std::map<xmlNsPtr, xmlNsPtr> resolvedAtRoot;
    for (xmlNodePtr node : named) {
        xmlNsPtr lost = node->ns;
        if (declaredInside.count(lost))
            continue;
        xmlNodePtr element = node->type == XML_ATTRIBUTE_NODE ? node->parent : node;
        if (Utf8View(lost->prefix) == "xml") {
            // Bound in every document; each document keeps its own declaration of it.
            node->ns = xmlSearchNs(element->doc, element, lost->prefix);
            continue;
        }
        if (prefixesInside.count(std::string(Utf8View(lost->prefix)))) {
            node->ns = DeclarationInScope(element, root, lost);
            continue;
        }
        auto known = resolvedAtRoot.find(lost);
        if (known == resolvedAtRoot.end())
            known = resolvedAtRoot.emplace(lost, DeclarationInScope(root, root, lost)).first;
        node->ns = known->second;
    }
}

// The tree of node changes: its document object forgets what it knew of the tree as loaded.
void NoteEdit(xmlNodePtr node)
{
    if (DomDocument* owner = OwnerOf(node))
        owner->TreeEdited();
}

// The subtree's nodes now belong to doc; its node objects follow to doc's document object. Its names
// still point at declarations of the old place until KeepNamesAsWritten.
void MoveToDocument(xmlNodePtr root, xmlDocPtr doc)
{
    if (root->doc == doc)
        return;
    xmlSetTreeDoc(root, doc);
    auto* owner = static_cast<DomDocument*>(doc->_private);
    ForEachNodeInSubtree(root, [&](xmlNodePtr node) {
        if (NodeWrapperLink* link = LinkOf(node))
            link->Rebind(owner);
    });
}

// Takes a node out of its tree as Detach does, leaving an element's names to the caller to repair.
void Unlink(xmlNodePtr node)
{
    if (node->parent == nullptr)
        return;
    NoteEdit(node);
    ForgetId(node);
    xmlUnlinkNode(node);
    if (node->type == XML_ATTRIBUTE_NODE && node->ns) {
        // A detached attribute cannot declare its namespace; it keeps its name as written.
        std::string name = QualifiedName(node);
        node->ns = nullptr;
        xmlNodeSetName(node, XmlText(name));
    }
    if (DomDocument* owner = OwnerOf(node))
        owner->AdoptOrphan(node);
}

}  // namespace

void Detach(xmlNodePtr node)
{
    if (node->parent == nullptr)
        return;
    Unlink(node);
    if (node->type == XML_ELEMENT_NODE)
        KeepNamesAsWritten(node);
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
    // Names are repaired once, against the new place: a declaration the new ancestors already make is
    // not repeated on the node.
    Unlink(node);
    OwnerOf(node)->ForgetOrphan(node);
    NoteEdit(parent);
    MoveToDocument(node, parent->doc);
    LinkChild(parent, node, before);
    if (node->type == XML_ELEMENT_NODE)
        KeepNamesAsWritten(node);
    if (entersTree)
        target->SubtreeEntered(node);
    return S_OK;
}

void InsertAttribute(xmlNodePtr element, xmlAttrPtr attribute, xmlAttrPtr before)
{
    CComPtr<IXMLDOMDocument2> sourceOwner = OwnerOf(reinterpret_cast<xmlNodePtr>(attribute));
    if (DomDocument* owner = OwnerOf(reinterpret_cast<xmlNodePtr>(attribute)))
        owner->ForgetOrphan(reinterpret_cast<xmlNodePtr>(attribute));
    NoteEdit(element);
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
    NoteEdit(node);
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
