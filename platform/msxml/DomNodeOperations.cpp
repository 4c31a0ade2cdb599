/*
 * Carries out DOM calls on raw libxml2 nodes and answers in COM terms: BSTRs, VARIANTs, node
 * objects and HRESULTs. Navigation finds a neighbouring node and passes it through WrapNode, alone
 * or as a list. Edits first turn the callers' objects into libxml2 nodes with LibNodeOf, then
 * leave the relinking to tree_edits, which also tells the document object about the change. That
 * document object, found with OwnerOf, is the shared state: it takes in nodes without a parent and
 * supplies the selection language for queries.
 */
#include "DomNodeOperations.h"

#include <vector>

#include "DomDocument.h"
#include "DomNamedNodeMap.h"
#include "DomNodeAccess.h"
#include "DomNodeList.h"
#include "DomTreeEdits.h"
#include "LibxmlSupport.h"
#include "NodeWrapperLink.h"
#include "QueryEngine.h"
#include "XmlSerializer.h"
#include "XsltTransformer.h"

namespace msxml::node_ops {

namespace {

// Locale of the one rule that turns a VARIANT into node text.
constexpr LCID kNodeTextLocale = 0x0409;

bool IsDocument(xmlNodePtr node) { return node->type == XML_DOCUMENT_NODE; }

// The node kinds the DOM shows, with their type, type text and fixed name (none: the node's own name).
struct NodeKind {
    xmlElementType libraryType;
    DOMNodeType domType;
    const wchar_t* typeString;
    const wchar_t* fixedName;
};

// Searched by libraryType. A kind missing here, such as a DTD node, has no DOM type, and its name
// cannot be read.
constexpr NodeKind kNodeKinds[] = {
    {XML_ELEMENT_NODE, NODE_ELEMENT, L"element", nullptr},
    {XML_ATTRIBUTE_NODE, NODE_ATTRIBUTE, L"attribute", nullptr},
    {XML_TEXT_NODE, NODE_TEXT, L"text", L"#text"},
    {XML_CDATA_SECTION_NODE, NODE_CDATA_SECTION, L"cdatasection", L"#cdata-section"},
    {XML_PI_NODE, NODE_PROCESSING_INSTRUCTION, L"processinginstruction", nullptr},
    {XML_COMMENT_NODE, NODE_COMMENT, L"comment", L"#comment"},
    {XML_DOCUMENT_NODE, NODE_DOCUMENT, L"document", L"#document"},
    {XML_DOCUMENT_FRAG_NODE, NODE_DOCUMENT_FRAGMENT, L"documentfragment", L"#document-fragment"},
};

// Null means the kind is not in the table. Callers differ on that: NodeName fails, NodeType
// reports NODE_INVALID and NodeTypeString gives an empty string.
const NodeKind* KindOf(xmlNodePtr node)
{
    for (const NodeKind& kind : kNodeKinds) {
        if (kind.libraryType == node->type)
            return &kind;
    }
    return nullptr;
}

// Decides both reading and writing of nodeValue. Elements are left out, so their text is reached
// through Text or NodeTypedValue instead.
bool HasValue(xmlNodePtr node)
{
    switch (node->type) {
    case XML_ATTRIBUTE_NODE:
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
        return true;
    default:
        return false;
    }
}

// An attribute counts because libxml2 keeps its value as child text nodes. An entity reference
// does not: its children pointer leads to the entity's declaration, which is not part of the tree.
bool HoldsChildren(xmlNodePtr node)
{
    return node->type == XML_ELEMENT_NODE || node->type == XML_DOCUMENT_NODE ||
           node->type == XML_DOCUMENT_FRAG_NODE || node->type == XML_ATTRIBUTE_NODE;
}

HRESULT PutText(VARIANT* value, const std::string& text)
{
    // VariantInit only resets the type and frees nothing, so the caller must not pass a VARIANT
    // that still owns a value.
    VariantInit(value);
    value->vt = VT_BSTR;
    return NewBstr(text, &value->bstrVal);
}

HRESULT Related(xmlNodePtr related, IXMLDOMNode** out)
{
    RETURN_HR_IF(E_INVALIDARG, out == nullptr);
    *out = nullptr;
    return WrapNode(related, out);
}

// A node's parent as the DOM shows it: none for attributes and documents, and none for the root of a
// tree that loadXML has since replaced.
xmlNodePtr VisibleParent(xmlNodePtr node)
{
    // libxml2 sets an attribute's parent to its element, a link the DOM does not show, so it has
    // to be hidden here.
    if (node->type == XML_ATTRIBUTE_NODE || IsDocument(node) || node->parent == nullptr)
        return nullptr;
    xmlNodePtr parent = node->parent;
    // Only a top-level node needs this check. Deeper nodes of a replaced tree keep their parents.
    if (IsDocument(parent)) {
        DomDocument* owner = OwnerOf(node);
        if (owner == nullptr || !owner->IsCurrentDocument(parent))
            return nullptr;
    }
    return parent;
}

// Reads the reference child of an insertion. Empty, null and a null object pointer all mean "no
// reference", which puts the new child at the end.
HRESULT ChildFromVariant(const VARIANT& value, xmlNodePtr* child)
{
    *child = nullptr;
    switch (value.vt) {
    case VT_EMPTY:
    case VT_NULL:
        return S_OK;
    case VT_UNKNOWN:
    case VT_DISPATCH: {
        IUnknown* unknown = value.vt == VT_UNKNOWN ? value.punkVal : static_cast<IUnknown*>(value.pdispVal);
        if (unknown == nullptr)
            return S_OK;
        *child = LibNodeOf(unknown);
        // A foreign object is an error, not "no reference"; otherwise the child would silently
        // land at the end.
        return *child ? S_OK : E_INVALIDARG;
    }
    default:
        return E_INVALIDARG;
    }
}

// For edits whose result pointer is optional: a null out is a success, and no node object is made.
HRESULT HandOut(xmlNodePtr node, IXMLDOMNode** out)
{
    if (out == nullptr)
        return S_OK;
    return WrapNode(node, out);
}

// A node list of the nodes' objects, in the order given; a node that cannot have one is left out.
HRESULT HandOutList(const std::vector<xmlNodePtr>& found, IXMLDOMNodeList** out)
{
    std::vector<CComPtr<IXMLDOMNode>> wrappers;
    wrappers.reserve(found.size());
    for (xmlNodePtr node : found) {
        CComPtr<IXMLDOMNode> wrapper;
        // Compared with S_OK and not with SUCCEEDED, since a success code such as S_FALSE does not
        // promise an object. The list can therefore be shorter than found.
        if (WrapNode(node, &wrapper) == S_OK)
            wrappers.push_back(wrapper);
    }
    CComPtr<DomNodeList> list = MakeComObject<DomNodeList>(std::move(wrappers));
    RETURN_HR_IF(E_OUTOFMEMORY, !list);
    return list->QueryInterface(out);
}

}  // namespace

// Empty and null become the empty string, a BSTR is taken as it is, and other types go through the
// system's conversion, which can fail.
HRESULT VariantToNodeText(const VARIANT& value, std::string* text)
{
    text->clear();
    if (value.vt == VT_EMPTY || value.vt == VT_NULL)
        return S_OK;
    if (value.vt == VT_BSTR) {
        *text = Utf8(value.bstrVal);
        return S_OK;
    }
    // The locale is fixed so that a number or date gives the same text whatever the user's
    // regional settings are.
    CComVariant converted;
    RETURN_IF_FAILED(VariantChangeTypeEx(&converted, &value, kNodeTextLocale, 0, VT_BSTR));
    *text = Utf8(converted.bstrVal);
    return S_OK;
}

HRESULT NodeName(xmlNodePtr node, BSTR* name)
{
    RETURN_HR_IF(E_INVALIDARG, name == nullptr);
    *name = nullptr;
    const NodeKind* kind = KindOf(node);
    RETURN_HR_IF(E_FAIL, kind == nullptr);
    if (kind->fixedName)
        return NewBstr(std::wstring_view(kind->fixedName), name);
    // A processing instruction's target is its whole name, so no prefix is looked for.
    if (node->type == XML_PI_NODE)
        return NewBstr(Utf8View(node->name), name);
    return NewBstr(QualifiedName(node), name);
}

HRESULT NodeValue(xmlNodePtr node, VARIANT* value)
{
    RETURN_HR_IF(E_INVALIDARG, value == nullptr);
    VariantInit(value);
    // No value is not an error: the caller gets VT_NULL together with S_FALSE.
    if (!HasValue(node)) {
        value->vt = VT_NULL;
        return S_FALSE;
    }
    return PutText(value, NodeText(node));
}

HRESULT PutNodeValue(xmlNodePtr node, const VARIANT& value)
{
    RETURN_HR_IF(E_FAIL, !HasValue(node));
    std::string text;
    // The conversion comes before the edit, so a value that cannot be converted leaves the node as
    // it was.
    RETURN_IF_FAILED(VariantToNodeText(value, &text));
    tree_edits::ReplaceContentWithText(node, text);
    return S_OK;
}

HRESULT NodeType(xmlNodePtr node, DOMNodeType* type)
{
    RETURN_HR_IF(E_INVALIDARG, type == nullptr);
    const NodeKind* kind = KindOf(node);
    *type = kind ? kind->domType : NODE_INVALID;
    return S_OK;
}

HRESULT ParentNode(xmlNodePtr node, IXMLDOMNode** parent)
{
    return Related(VisibleParent(node), parent);
}

HRESULT ChildNodes(xmlNodePtr node, IXMLDOMNodeList** children)
{
    RETURN_HR_IF(E_INVALIDARG, children == nullptr);
    *children = nullptr;
    // The children are collected now; later edits to the tree do not change the list.
    std::vector<xmlNodePtr> nodes;
    if (HoldsChildren(node)) {
        for (xmlNodePtr child = node->children; child; child = child->next)
            nodes.push_back(child);
    }
    return HandOutList(nodes, children);
}

HRESULT FirstChild(xmlNodePtr node, IXMLDOMNode** child)
{
    return Related(HoldsChildren(node) ? node->children : nullptr, child);
}

HRESULT LastChild(xmlNodePtr node, IXMLDOMNode** child)
{
    return Related(HoldsChildren(node) ? node->last : nullptr, child);
}

HRESULT PreviousSibling(xmlNodePtr node, IXMLDOMNode** sibling)
{
    // libxml2 chains an element's attributes through the same prev and next fields as children.
    // Without this test, an attribute would report its neighbour as a sibling.
    bool hasSiblings = node->type != XML_ATTRIBUTE_NODE && !IsDocument(node);
    return Related(hasSiblings ? node->prev : nullptr, sibling);
}

HRESULT NextSibling(xmlNodePtr node, IXMLDOMNode** sibling)
{
    bool hasSiblings = node->type != XML_ATTRIBUTE_NODE && !IsDocument(node);
    return Related(hasSiblings ? node->next : nullptr, sibling);
}

HRESULT Attributes(xmlNodePtr node, IXMLDOMNamedNodeMap** attributes)
{
    RETURN_HR_IF(E_INVALIDARG, attributes == nullptr);
    *attributes = nullptr;
    if (node->type != XML_ELEMENT_NODE)
        return S_FALSE;
    // The map reads the raw node each time it is asked, so it is given the element's object too,
    // which keeps that node alive.
    CComPtr<IXMLDOMNode> element;
    RETURN_IF_FAILED(WrapNode(node, &element));
    CComPtr<DomNamedNodeMap> map = MakeComObject<DomNamedNodeMap>(element, node);
    RETURN_HR_IF(E_OUTOFMEMORY, !map);
    return map->QueryInterface(attributes);
}

HRESULT InsertBefore(xmlNodePtr node, IXMLDOMNode* newChild, const VARIANT& refChild, IXMLDOMNode** inserted)
{
    if (inserted)
        *inserted = nullptr;
    xmlNodePtr child = LibNodeOf(newChild);
    RETURN_HR_IF(E_INVALIDARG, child == nullptr);
    xmlNodePtr before = nullptr;
    RETURN_IF_FAILED(ChildFromVariant(refChild, &before));
    // Holds the object while its node moves, in case the move drops another reference to it.
    CComPtr<IXMLDOMNode> keep(newChild);
    RETURN_IF_FAILED(tree_edits::Insert(node, child, before));
    // For a fragment this hands back the fragment itself, whose children have moved to the new
    // parent.
    return HandOut(child, inserted);
}

HRESULT ReplaceChild(xmlNodePtr node, IXMLDOMNode* newChild, IXMLDOMNode* oldChild, IXMLDOMNode** replaced)
{
    if (replaced)
        *replaced = nullptr;
    xmlNodePtr incoming = LibNodeOf(newChild);
    xmlNodePtr outgoing = LibNodeOf(oldChild);
    // The old child must stand directly under node, since its place is where the new one goes.
    RETURN_HR_IF(E_INVALIDARG, incoming == nullptr || outgoing == nullptr || outgoing->parent != node);
    CComPtr<IXMLDOMNode> keepIncoming(newChild);
    CComPtr<IXMLDOMNode> keepOutgoing(oldChild);
    if (incoming == outgoing)
        return HandOut(outgoing, replaced);
    // Asked before anything is detached, so a refusal here leaves the tree untouched. Naming
    // outgoing as the one being replaced lets a document swap its root element, which would
    // otherwise count as a second root.
    RETURN_IF_FAILED(tree_edits::CheckInsert(node, incoming, outgoing, outgoing));
    // The position must be a node that stays put. With children a, b, c, replacing a by b gives c,
    // because b itself moves; replacing a by c gives b. It is read before Detach clears outgoing's
    // links.
    xmlNodePtr position = outgoing->next == incoming ? incoming->next : outgoing->next;
    tree_edits::Detach(outgoing);
    HRESULT hr = tree_edits::Insert(node, incoming, position);
    if (FAILED(hr)) {
        tree_edits::Insert(node, outgoing, position);
        return hr;
    }
    return HandOut(outgoing, replaced);
}

HRESULT RemoveChild(xmlNodePtr node, IXMLDOMNode* child, IXMLDOMNode** removed)
{
    if (removed)
        *removed = nullptr;
    xmlNodePtr target = LibNodeOf(child);
    // An attribute's parent is also its element, so the parent test alone would let attributes
    // through; they are removed with RemoveAttributeNode.
    RETURN_HR_IF(E_INVALIDARG, target == nullptr || target->parent != node || target->type == XML_ATTRIBUTE_NODE);
    CComPtr<IXMLDOMNode> keep(child);
    tree_edits::Detach(target);
    return HandOut(target, removed);
}

HRESULT AppendChild(xmlNodePtr node, IXMLDOMNode* newChild, IXMLDOMNode** appended)
{
    // A default CComVariant is VT_EMPTY, which ChildFromVariant reads as "no reference child".
    return InsertBefore(node, newChild, CComVariant(), appended);
}

HRESULT HasChildNodes(xmlNodePtr node, VARIANT_BOOL* has)
{
    RETURN_HR_IF(E_INVALIDARG, has == nullptr);
    // The answer is given twice, in the out value and as S_OK or S_FALSE.
    bool any = HoldsChildren(node) && node->children != nullptr;
    *has = any ? VARIANT_TRUE : VARIANT_FALSE;
    return any ? S_OK : S_FALSE;
}

HRESULT OwnerDocument(xmlNodePtr node, IXMLDOMDocument** document)
{
    RETURN_HR_IF(E_INVALIDARG, document == nullptr);
    *document = nullptr;
    if (IsDocument(node))
        return S_FALSE;
    DomDocument* owner = OwnerOf(node);
    RETURN_HR_IF(E_FAIL, owner == nullptr);
    return owner->QueryInterface(document);
}

HRESULT CloneNode(xmlNodePtr node, VARIANT_BOOL deep, IXMLDOMNode** clone)
{
    RETURN_HR_IF(E_INVALIDARG, clone == nullptr);
    *clone = nullptr;
    DomDocument* owner = OwnerOf(node);
    RETURN_HR_IF(E_FAIL, owner == nullptr);
    // A document is copied by its document object, because the copy needs a document object of its
    // own and not a place among this one's orphans.
    if (IsDocument(node))
        return owner->CloneDocument(deep != VARIANT_FALSE, clone);
    xmlNodePtr copy = nullptr;
    if (node->type == XML_ATTRIBUTE_NODE) {
        // A detached attribute keeps its name as written and no namespace (it cannot declare one).
        std::string name = QualifiedName(node);
        std::string value = NodeText(node);
        copy = reinterpret_cast<xmlNodePtr>(xmlNewDocProp(node->doc, XmlText(name), XmlText(value)));
    } else {
        // In libxml2, 1 copies the whole subtree and 2 copies only the attributes and namespaces.
        // A shallow clone of an element thus keeps its attributes, which 0 would drop.
        copy = xmlDocCopyNode(node, node->doc, deep != VARIANT_FALSE ? 1 : 2);
    }
    RETURN_HR_IF(E_OUTOFMEMORY, copy == nullptr);
    // The copy has no parent, so the document object must take it in before it is handed out. If
    // wrapping fails, it is released again at once.
    owner->AdoptOrphan(copy);
    HRESULT hr = WrapNode(copy, clone);
    if (FAILED(hr))
        owner->NodeReleased(copy);
    return hr;
}

HRESULT NodeTypeString(xmlNodePtr node, BSTR* type)
{
    RETURN_HR_IF(E_INVALIDARG, type == nullptr);
    const NodeKind* kind = KindOf(node);
    return NewBstr(std::wstring_view(kind ? kind->typeString : L""), type);
}

HRESULT Text(xmlNodePtr node, BSTR* text)
{
    RETURN_HR_IF(E_INVALIDARG, text == nullptr);
    return NewBstr(NodeText(node), text);
}

HRESULT TrimmedText(xmlNodePtr node, bool preserveWhiteSpace, BSTR* text)
{
    RETURN_HR_IF(E_INVALIDARG, text == nullptr);
    const std::string whole = NodeText(node);
    // xmlNodeGetSpacePreserve looks up through the ancestors and returns 1 only when the nearest
    // xml:space says "preserve".
    if (preserveWhiteSpace || (node->type == XML_ELEMENT_NODE && xmlNodeGetSpacePreserve(node) == 1))
        return NewBstr(whole, text);
    // Just XML's own four white space characters; a no-break space counts as text and stays.
    constexpr std::string_view kWhiteSpace = " \t\r\n";
    const size_t first = whole.find_first_not_of(kWhiteSpace);
    // Text that is empty or all white space ends here; substr with npos would throw.
    if (first == std::string::npos)
        return NewBstr(std::string_view(), text);
    const size_t last = whole.find_last_not_of(kWhiteSpace);
    // For "  a b\n", first is 2 and last is 4, so three characters are kept: "a b". Inner white
    // space is left alone.
    return NewBstr(std::string_view(whole).substr(first, last - first + 1), text);
}

HRESULT PutText(xmlNodePtr node, BSTR text)
{
    // xmlNodeSetContent ignores documents, so without this test the caller would be told S_OK
    // although nothing changed.
    RETURN_HR_IF(E_FAIL, IsDocument(node));
    tree_edits::ReplaceContentWithText(node, Utf8(text));
    return S_OK;
}

HRESULT NodeTypedValue(xmlNodePtr node, VARIANT* value)
{
    RETURN_HR_IF(E_INVALIDARG, value == nullptr);
    VariantInit(value);
    // Unlike NodeValue, this also gives an element's text. The value is a string whatever the
    // content looks like, in keeping with DataType, which reports no type.
    if (IsDocument(node) || node->type == XML_DOCUMENT_FRAG_NODE) {
        value->vt = VT_NULL;
        return S_FALSE;
    }
    return PutText(value, NodeText(node));
}

HRESULT PutNodeTypedValue(xmlNodePtr node, const VARIANT& value)
{
    // Stricter than PutText, which accepts a fragment.
    RETURN_HR_IF(E_FAIL, IsDocument(node) || node->type == XML_DOCUMENT_FRAG_NODE);
    std::string text;
    RETURN_IF_FAILED(VariantToNodeText(value, &text));
    tree_edits::ReplaceContentWithText(node, text);
    return S_OK;
}

HRESULT DataType(xmlNodePtr, VARIANT* dataType)
{
    RETURN_HR_IF(E_INVALIDARG, dataType == nullptr);
    VariantInit(dataType);
    dataType->vt = VT_NULL;
    return S_FALSE;
}

HRESULT Xml(xmlNodePtr node, BSTR* xml)
{
    RETURN_HR_IF(E_INVALIDARG, xml == nullptr);
    return NewBstr(SerializeNode(node), xml);
}

HRESULT TransformNode(xmlNodePtr node, IXMLDOMNode* stylesheet, BSTR* result)
{
    RETURN_HR_IF(E_INVALIDARG, result == nullptr);
    *result = nullptr;
    xmlNodePtr stylesheetNode = LibNodeOf(stylesheet);
    // Covers both a missing stylesheet and one from another implementation, since the
    // transformation needs its libxml2 node.
    RETURN_HR_IF(E_INVALIDARG, stylesheetNode == nullptr);
    std::string output;
    RETURN_IF_FAILED(TransformWithStylesheet(node, stylesheetNode, &output));
    return NewBstr(output, result);
}

namespace {

// The query's nodes in the selection language of the node's document.
HRESULT SelectInOwnLanguage(xmlNodePtr node, BSTR query, std::vector<xmlNodePtr>* found)
{
    DomDocument* owner = OwnerOf(node);
    RETURN_HR_IF(E_FAIL, owner == nullptr);
    // Plain names need both conditions: the document selects with XSL patterns, and it allows
    // plain matching from this node. In every other case the names in the query are matched as
    // written.
    bool plain = owner->Language() == SelectionLanguage::XslPattern && owner->PlainNamesMatchFrom(node);
    NameTests names = plain ? NameTests::Plain : NameTests::AsWritten;
    return SelectNodeSet(node, Utf8(query), owner->Language(), names, &owner->Queries(), found);
}

}  // namespace

HRESULT SelectNodes(xmlNodePtr node, BSTR query, IXMLDOMNodeList** nodes)
{
    RETURN_HR_IF(E_INVALIDARG, nodes == nullptr);
    *nodes = nullptr;
    std::vector<xmlNodePtr> found;
    RETURN_IF_FAILED(SelectInOwnLanguage(node, query, &found));
    return HandOutList(found, nodes);
}

HRESULT SelectSingleNode(xmlNodePtr node, BSTR query, IXMLDOMNode** found)
{
    RETURN_HR_IF(E_INVALIDARG, found == nullptr);
    *found = nullptr;
    std::vector<xmlNodePtr> matches;
    RETURN_IF_FAILED(SelectInOwnLanguage(node, query, &matches));
    // The whole query is evaluated, then the first match that can have a node object is returned.
    // Matches that cannot are passed over, as SelectNodes leaves them out.
    for (xmlNodePtr match : matches) {
        if (WrapNode(match, found) == S_OK)
            return S_OK;
    }
    return S_FALSE;
}

HRESULT NamespaceUri(xmlNodePtr node, BSTR* uri)
{
    RETURN_HR_IF(E_INVALIDARG, uri == nullptr);
    // The ns field may be read only after this test: an xmlDoc, for one, has a different layout
    // past the common leading fields.
    bool named = node->type == XML_ELEMENT_NODE || node->type == XML_ATTRIBUTE_NODE;
    return NewBstr(named && node->ns ? Utf8View(node->ns->href) : std::string_view(), uri);
}

HRESULT Prefix(xmlNodePtr node, BSTR* prefix)
{
    RETURN_HR_IF(E_INVALIDARG, prefix == nullptr);
    bool named = node->type == XML_ELEMENT_NODE || node->type == XML_ATTRIBUTE_NODE;
    return NewBstr(named && node->ns ? Utf8View(node->ns->prefix) : std::string_view(), prefix);
}

HRESULT BaseName(xmlNodePtr node, BSTR* name)
{
    RETURN_HR_IF(E_INVALIDARG, name == nullptr);
    bool named = node->type == XML_ELEMENT_NODE || node->type == XML_ATTRIBUTE_NODE || node->type == XML_PI_NODE;
    if (!named)
        return NewBstr(std::string_view(), name);
    // A name kept as written ("p:x" without a namespace) still has "x" as its base name.
    std::string_view written = Utf8View(node->name);
    // A name that belongs to a namespace is stored without its prefix, so it has no colon and is
    // returned whole. Only the first colon splits: "a:b:c" gives "b:c".
    size_t colon = written.find(':');
    return NewBstr(colon == std::string_view::npos ? written : written.substr(colon + 1), name);
}

xmlAttrPtr FindAttribute(xmlNodePtr element, std::string_view qualifiedName)
{
    if (element == nullptr || element->type != XML_ELEMENT_NODE)
        return nullptr;
    // Compares names with their prefixes as written, so "p:x" and "q:x" are different attributes
    // here even if both prefixes stand for the same URI.
    for (xmlAttrPtr attribute = element->properties; attribute; attribute = attribute->next) {
        if (QualifiedName(reinterpret_cast<xmlNodePtr>(attribute)) == qualifiedName)
            return attribute;
    }
    return nullptr;
}

HRESULT SetAttributeNode(xmlNodePtr element, xmlAttrPtr attribute, IXMLDOMNode** replaced)
{
    RETURN_HR_IF(E_FAIL, element->type != XML_ELEMENT_NODE);
    xmlNodePtr attributeNode = reinterpret_cast<xmlNodePtr>(attribute);
    // The element already holds this very attribute, so there is nothing to move.
    if (attribute->parent == element)
        return S_OK;
    // An attribute in use by another element must be cloned or removed there first.
    RETURN_HR_IF(E_FAIL, attribute->parent != nullptr);
    RETURN_HR_IF(E_FAIL, OwnerOf(attributeNode) == nullptr);
    xmlAttrPtr existing = FindAttribute(element, QualifiedName(attributeNode));
    // Read before the old attribute is detached, which clears its next pointer. With attributes a,
    // b, c, a new b goes in before c and so takes the old one's place; without a match, null puts
    // it last.
    xmlAttrPtr position = existing ? existing->next : nullptr;
    CComPtr<IXMLDOMNode> old;
    if (existing) {
        // Held before detaching, so the replaced node lives on for the caller.
        RETURN_IF_FAILED(WrapNode(reinterpret_cast<xmlNodePtr>(existing), &old));
        tree_edits::Detach(reinterpret_cast<xmlNodePtr>(existing));
    }
    tree_edits::InsertAttribute(element, attribute, position);
    // CComPtr's Detach passes the reference on without releasing it, so the caller owns it. It is
    // null when no attribute was replaced.
    if (replaced)
        *replaced = old.Detach();
    return S_OK;
}

HRESULT RemoveAttributeNode(xmlNodePtr element, xmlAttrPtr attribute, IXMLDOMNode** removed)
{
    RETURN_HR_IF(E_INVALIDARG, attribute->parent != element);
    CComPtr<IXMLDOMNode> old;
    // Wrapping comes first, so a failure leaves the attribute on its element.
    RETURN_IF_FAILED(WrapNode(reinterpret_cast<xmlNodePtr>(attribute), &old));
    tree_edits::Detach(reinterpret_cast<xmlNodePtr>(attribute));
    if (removed)
        *removed = old.Detach();
    return S_OK;
}

HRESULT ElementsByTagName(xmlNodePtr root, BSTR name, IXMLDOMNodeList** elements)
{
    RETURN_HR_IF(E_INVALIDARG, elements == nullptr);
    *elements = nullptr;
    std::string wanted = Utf8(name);
    bool any = wanted == "*";
    std::vector<xmlNodePtr> found;
    ForEachNodeInSubtree(root, [&](xmlNodePtr node) {
        // The root itself never counts, even when its name matches. Names are compared with their
        // prefix, so "x" does not find "p:x".
        if (node != root && node->type == XML_ELEMENT_NODE && (any || QualifiedName(node) == wanted))
            found.push_back(node);
    });
    return HandOutList(found, elements);
}

}  // namespace msxml::node_ops

HRESULT TransformNodeToUtf8(IXMLDOMNode* node, IXMLDOMNode* stylesheet, std::string* result)
{
    RETURN_HR_IF(E_INVALIDARG, node == nullptr || result == nullptr);
    result->clear();
    // A null result here means a foreign node, because null itself was refused above.
    xmlNodePtr source = msxml::LibNodeOf(node);
    if (source == nullptr) {
        // A node of another implementation transforms itself; only its answer is converted.
        CComBSTR wide;
        RETURN_IF_FAILED(node->transformNode(stylesheet, &wide));
        *result = WideToUtf8(wide.m_str);
        return S_OK;
    }
    // Once the source is one of our nodes, the stylesheet must be too; a foreign one is refused,
    // not converted.
    xmlNodePtr stylesheetNode = msxml::LibNodeOf(stylesheet);
    RETURN_HR_IF(E_INVALIDARG, stylesheetNode == nullptr);
    return msxml::TransformWithStylesheet(source, stylesheetNode, result);
}
