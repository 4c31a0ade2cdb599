#pragma once
// Moving nodes within and between documents without corrupting either: no text merging, namespaces
// made self-contained in detached subtrees, node objects rebound to the document they move into, and
// every detached subtree owned by its document object.
#include <libxml/tree.h>

#include <string>

#include "platform/com/HResult.h"

namespace msxml::tree_edits {

// Deeper trees are refused on insertion (the parser stops beyond 257 elements; DOM-built trees at this).
constexpr int kMaxTreeDepth = 1024;

// Takes a node out of its tree; its document object keeps it as a detached subtree.
void Detach(xmlNodePtr node);
// Whether node may go under parent before `before` (null: at the end); `replacing` is a child that the
// caller is about to take out.
HRESULT CheckInsert(xmlNodePtr parent, xmlNodePtr node, xmlNodePtr before, xmlNodePtr replacing = nullptr);
// Puts node (attached anywhere or detached, from any document object) under parent.
HRESULT Insert(xmlNodePtr parent, xmlNodePtr node, xmlNodePtr before);
// Puts a detached attribute on an element, before `before` (null: at the end).
void InsertAttribute(xmlNodePtr element, xmlAttrPtr attribute, xmlAttrPtr before);
// Replaces the children of an element or attribute by one text node (text nodes: their content).
void ReplaceContentWithText(xmlNodePtr node, const std::string& text);

}  // namespace msxml::tree_edits
