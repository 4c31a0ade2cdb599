/*
 * Puts libxml2 trees behind the DOM document interfaces. A document works on one current tree;
 * loadXML parses into a new tree and swaps it in through ReplaceTree, which also drops what was
 * known about the old one. The create methods hand their fresh node to AdoptNewNode, which
 * registers it as an orphan before wrapping it, so that it has an owner until it is inserted.
 * Memory is given back by asking whether wrappers still exist in a tree, so a detached root must
 * be registered before its wrapper can go away.
 */
#include "DomDocument.h"

#include <libxml/tree.h>

#include "DomParseError.h"
#include "LibxmlSupport.h"
#include "NodeWrapperLink.h"
#include "SchemaCache.h"
#include "SchemaValidator.h"
#include "XmlLoader.h"

namespace msxml {

namespace {

constexpr const wchar_t* kSelectionLanguage = L"SelectionLanguage";
constexpr const wchar_t* kXPath = L"XPath";
constexpr const wchar_t* kXslPattern = L"XSLPattern";

// Stylesheets are small; a large document is never worth the digest.
constexpr size_t kKeyedTextLimit = 1 << 20;

xmlDocPtr NewEmptyDocument()
{
    return xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
}

// Frees the whole subtree but leaves m_orphans alone, so a caller that goes on using the set must
// erase the entry itself.
void FreeDetached(xmlNodePtr root)
{
    if (root->type == XML_ATTRIBUTE_NODE)
        xmlFreeProp(reinterpret_cast<xmlAttrPtr>(root));
    else
        xmlFreeNode(root);
}

HRESULT PutFlag(VARIANT_BOOL* out, bool value)
{
    RETURN_HR_IF(E_INVALIDARG, out == nullptr);
    *out = value ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

bool ValidName(BSTR name)
{
    if (SysStringLen(name) == 0)
        return false;
    // xmlValidateName answers 0 for a valid name, and its second argument of 0 allows no
    // surrounding blanks: " a" fails, while "a:b" passes because a colon is a legal name
    // character.
    std::string text = Utf8(name);
    return xmlValidateName(XmlText(text), 0) == 0;
}

bool IsNamespaceDeclarationName(std::string_view name)
{
    return name == "xmlns" || name.starts_with("xmlns:");
}

// Any namespace declaration, namespaced element or attribute, or attribute named like a declaration.
bool UsesNamespaces(xmlNodePtr root)
{
    return AnyNodeInSubtree(root, [](xmlNodePtr node) {
        if (node->type == XML_ELEMENT_NODE)
            return node->nsDef != nullptr || node->ns != nullptr;
        // createAttribute stores a name such as "xmlns:a" whole and without a namespace pointer,
        // so only the text of the name gives it away.
        if (node->type == XML_ATTRIBUTE_NODE)
            return node->ns != nullptr || IsNamespaceDeclarationName(Utf8View(node->name));
        return false;
    });
}

}  // namespace

DomDocument::DomDocument() : m_doc(NewEmptyDocument())
{
    EnsureLibrariesReady();
    // The document node leads back to this object through _private. A constructor cannot return a
    // failure, so Create and CloneDocument test for a null m_doc.
    if (m_doc)
        m_doc->_private = this;
}

DomDocument::~DomDocument()
{
    // No object holds a node any more (each holds this document), so everything can go.
    for (xmlNodePtr orphan : m_orphans)
        FreeDetached(orphan);
    // The documents go after the orphans because libxml2 looks into a node's document for its
    // string dictionary while it frees the node.
    for (xmlDocPtr retired : m_retiredDocs)
        xmlFreeDoc(retired);
    if (m_doc)
        xmlFreeDoc(m_doc);
}

HRESULT DomDocument::Create(IUnknown* outer, REFIID riid, void** object)
{
    RETURN_HR_IF(E_POINTER, object == nullptr);
    *object = nullptr;
    RETURN_HR_IF(CLASS_E_NOAGGREGATION, outer != nullptr);
    CComPtr<DomDocument> document = MakeComObject<DomDocument>();
    RETURN_HR_IF(E_OUTOFMEMORY, !document || document->m_doc == nullptr);
    return document->QueryInterface(riid, object);
}

// Only the topmost node of a detached subtree belongs here, since NodeReleased climbs to the root
// before it searches the set. Registering a root twice has no effect.
void DomDocument::AdoptOrphan(xmlNodePtr root)
{
    m_orphans.insert(root);
}

// Gives up ownership without freeing anything; whoever calls this must have another owner for the
// subtree.
void DomDocument::ForgetOrphan(xmlNodePtr root)
{
    m_orphans.erase(root);
}

// For a node in a document tree the climb ends at the document node, which is not an orphan, so
// nothing is freed. In a detached a with child b, releasing b's object while a still has one keeps
// both; once neither has one, the whole subtree goes.
void DomDocument::NodeReleased(xmlNodePtr node)
{
    xmlNodePtr root = node;
    while (root->parent)
        root = root->parent;
    auto found = m_orphans.find(root);
    if (found == m_orphans.end() || SubtreeHasWrappers(root))
        return;
    m_orphans.erase(found);
    FreeDetached(root);
}

// The climb ends at m_doc for the current tree, at another document node for a replaced tree, and
// at the subtree's own root for a detached node.
bool DomDocument::InCurrentTree(xmlNodePtr node) const
{
    xmlNodePtr root = node;
    while (root->parent)
        root = root->parent;
    return IsCurrentDocument(root);
}

bool DomDocument::PlainNamesMatchFrom(xmlNodePtr node)
{
    if (node == nullptr || !InCurrentTree(node))
        return false;
    // The scan may walk the whole tree, so its answer is kept until ReplaceTree sets it back to
    // Unknown.
    if (m_namespaceUse == NamespaceUse::Unknown)
        m_namespaceUse = UsesNamespaces(LibNode()) ? NamespaceUse::Some : NamespaceUse::None;
    return m_namespaceUse == NamespaceUse::None;
}

// Call this after linking root, because InCurrentTree climbs its parents. Unknown needs no work,
// as the next query scans everything, and Some stays Some. From None it is enough to scan the new
// subtree, the rest being known to have no namespaces.
void DomDocument::SubtreeEntered(xmlNodePtr root)
{
    // A subtree that enters a detached tree is looked at when that tree enters the current one.
    if (m_namespaceUse != NamespaceUse::None || !InCurrentTree(root))
        return;
    if (UsesNamespaces(root))
        m_namespaceUse = NamespaceUse::Some;
}

// Takes ownership of next, which must not be null.
void DomDocument::ReplaceTree(xmlDocPtr next)
{
    xmlDocPtr previous = m_doc;
    m_doc = next;
    m_doc->_private = this;
    m_namespaceUse = NamespaceUse::Unknown;
    m_loadedText.reset();
    if (previous == nullptr)
        return;
    bool stillUsed = SubtreeHasWrappers(reinterpret_cast<xmlNodePtr>(previous));
    // An orphan still points to the document it was created in, even if no node of that tree has a
    // wrapper. After createElement and then loadXML with the element never inserted, the old
    // document has to stay.
    for (xmlNodePtr orphan : m_orphans)
        stillUsed = stillUsed || orphan->doc == previous;
    // A retired document is kept until the destructor runs.
    if (stillUsed)
        m_retiredDocs.push_back(previous);
    else
        xmlFreeDoc(previous);
}

// A failed parse does not keep the old content: the document becomes empty, the call answers
// S_FALSE, and m_parseError tells why.
HRESULT DomDocument::loadXML(BSTR text, VARIANT_BOOL* loaded)
{
    if (loaded)
        *loaded = VARIANT_FALSE;
    // The length comes from the BSTR, so embedded null characters stay in the text, and a null
    // BSTR counts as empty text.
    const std::wstring_view wide(text ? text : L"", SysStringLen(text));
    xmlDocPtr parsed = nullptr;
    LoadOptions options;
    options.preserveWhiteSpace = m_preserveWhiteSpace;
    if (m_validateOnParse)
        options.checkElement = SchemaCheckOfElements(SchemaCache::FromCollection(m_schemas), m_resolveExternals);
    ParseErrorInfo outcome = ParseXmlText(wide, options, &parsed);
    // Stored on success too, so the error of an earlier load does not linger.
    m_parseError = outcome;
    if (parsed == nullptr) {
        xmlDocPtr empty = NewEmptyDocument();
        RETURN_HR_IF(E_OUTOFMEMORY, empty == nullptr);
        ReplaceTree(empty);
        return S_FALSE;
    }
    ReplaceTree(parsed);
    // This must follow ReplaceTree, which clears the key. The limit counts characters, not bytes:
    // 1 << 20 is 1,048,576 of them. The white space flag is part of the key because the same text
    // can give a different tree under each setting.
    if (wide.size() <= kKeyedTextLimit)
        m_loadedText = LoadedTextKey::Of(
            std::string_view(reinterpret_cast<const char*>(wide.data()), wide.size() * sizeof(wchar_t)),
            m_preserveWhiteSpace);
    if (loaded)
        *loaded = VARIANT_TRUE;
    return S_OK;
}

// Refuses any source and leaves the current tree and the last parse error as they were.
HRESULT DomDocument::load(VARIANT, VARIANT_BOOL* loaded)
{
    if (loaded)
        *loaded = VARIANT_FALSE;
    return E_ACCESSDENIED;
}

// Reports the outcome of the last loadXML; validate hands out its own result and does not change
// this one.
HRESULT DomDocument::get_parseError(IXMLDOMParseError** error)
{
    RETURN_HR_IF(E_INVALIDARG, error == nullptr);
    *error = nullptr;
    CComPtr<DomParseError> object = MakeComObject<DomParseError>(m_parseError);
    RETURN_HR_IF(E_OUTOFMEMORY, !object);
    return object->QueryInterface(error);
}

HRESULT DomDocument::get_documentElement(IXMLDOMElement** element)
{
    RETURN_HR_IF(E_INVALIDARG, element == nullptr);
    *element = nullptr;
    xmlNodePtr root = xmlDocGetRootElement(m_doc);
    if (root == nullptr)
        return S_FALSE;
    return WrapNodeAs(root, element);
}

HRESULT DomDocument::putref_documentElement(IXMLDOMElement* element)
{
    RETURN_HR_IF(E_INVALIDARG, element == nullptr);
    CComPtr<IXMLDOMElement> current;
    // An empty document answers S_FALSE, which is no failure, so current stays null and the
    // element is appended below.
    RETURN_IF_FAILED(get_documentElement(&current));
    CComPtr<IXMLDOMNode> replaced;
    if (current)
        return replaceChild(element, current, &replaced);
    return appendChild(element, &replaced);
}

// Takes ownership of created; a null from libxml2 is turned into E_OUTOFMEMORY here, so the create
// methods pass their result on untested. If wrapping fails, NodeReleased finds the node among the
// orphans and frees it.
HRESULT DomDocument::AdoptNewNode(xmlNodePtr created, REFIID riid, void** out)
{
    RETURN_HR_IF(E_OUTOFMEMORY, created == nullptr);
    AdoptOrphan(created);
    CComPtr<IXMLDOMNode> wrapper;
    HRESULT hr = WrapNode(created, &wrapper);
    if (FAILED(hr)) {
        NodeReleased(created);
        return hr;
    }
    return wrapper->QueryInterface(riid, out);
}

HRESULT DomDocument::createElement(BSTR tagName, IXMLDOMElement** element)
{
    RETURN_HR_IF(E_INVALIDARG, element == nullptr);
    *element = nullptr;
    RETURN_HR_IF(E_FAIL, !ValidName(tagName));
    std::string name = Utf8(tagName);
    // No namespace is passed, so a name like "a:b" is stored whole, prefix included.
    return AdoptNewNode(xmlNewDocNode(m_doc, nullptr, XmlText(name), nullptr), __uuidof(IXMLDOMElement),
                        reinterpret_cast<void**>(element));
}

HRESULT DomDocument::createDocumentFragment(IXMLDOMNode** fragment)
{
    RETURN_HR_IF(E_INVALIDARG, fragment == nullptr);
    *fragment = nullptr;
    return AdoptNewNode(xmlNewDocFragment(m_doc), __uuidof(IXMLDOMNode), reinterpret_cast<void**>(fragment));
}

HRESULT DomDocument::createTextNode(BSTR data, IXMLDOMText** text)
{
    RETURN_HR_IF(E_INVALIDARG, text == nullptr);
    *text = nullptr;
    std::string content = Utf8(data);
    return AdoptNewNode(xmlNewDocText(m_doc, XmlText(content)), __uuidof(IXMLDOMText), reinterpret_cast<void**>(text));
}

HRESULT DomDocument::createComment(BSTR data, IXMLDOMNode** comment)
{
    RETURN_HR_IF(E_INVALIDARG, comment == nullptr);
    *comment = nullptr;
    std::string content = Utf8(data);
    return AdoptNewNode(xmlNewDocComment(m_doc, XmlText(content)), __uuidof(IXMLDOMNode),
                        reinterpret_cast<void**>(comment));
}

HRESULT DomDocument::createCDATASection(BSTR data, IXMLDOMNode** section)
{
    RETURN_HR_IF(E_INVALIDARG, section == nullptr);
    *section = nullptr;
    std::string content = Utf8(data);
    // This call takes an explicit byte count, so the UTF-8 length is passed, not the BSTR's
    // character count.
    return AdoptNewNode(xmlNewCDataBlock(m_doc, XmlText(content), static_cast<int>(content.size())),
                        __uuidof(IXMLDOMNode), reinterpret_cast<void**>(section));
}

HRESULT DomDocument::createProcessingInstruction(BSTR target, BSTR data, IXMLDOMNode** instruction)
{
    RETURN_HR_IF(E_INVALIDARG, instruction == nullptr);
    *instruction = nullptr;
    RETURN_HR_IF(E_FAIL, !ValidName(target));
    std::string name = Utf8(target);
    std::string content = Utf8(data);
    return AdoptNewNode(xmlNewDocPI(m_doc, XmlText(name), XmlText(content)), __uuidof(IXMLDOMNode),
                        reinterpret_cast<void**>(instruction));
}

HRESULT DomDocument::createAttribute(BSTR name, IXMLDOMAttribute** attribute)
{
    RETURN_HR_IF(E_INVALIDARG, attribute == nullptr);
    *attribute = nullptr;
    RETURN_HR_IF(E_FAIL, !ValidName(name));
    std::string text = Utf8(name);
    xmlAttrPtr created = xmlNewDocProp(m_doc, XmlText(text), nullptr);
    // libxml2 lays out xmlAttr with the same leading fields as xmlNode (type, name, parent, doc),
    // which is what lets attributes travel as nodes.
    return AdoptNewNode(reinterpret_cast<xmlNodePtr>(created), __uuidof(IXMLDOMAttribute),
                        reinterpret_cast<void**>(attribute));
}

HRESULT DomDocument::getElementsByTagName(BSTR tagName, IXMLDOMNodeList** elements)
{
    return node_ops::ElementsByTagName(LibNode(), tagName, elements);
}

HRESULT DomDocument::get_async(VARIANT_BOOL* async) { return PutFlag(async, m_async); }
// The flag is only kept for reading back and cloning; loadXML finishes before it returns either
// way.
HRESULT DomDocument::put_async(VARIANT_BOOL async)
{
    m_async = async != VARIANT_FALSE;
    return S_OK;
}
HRESULT DomDocument::get_validateOnParse(VARIANT_BOOL* validate) { return PutFlag(validate, m_validateOnParse); }
// Any nonzero value counts as true, so a stored 1 reads back as VARIANT_TRUE (-1). The flag steers
// the next loadXML; validate runs regardless of it.
HRESULT DomDocument::put_validateOnParse(VARIANT_BOOL validate)
{
    m_validateOnParse = validate != VARIANT_FALSE;
    return S_OK;
}
HRESULT DomDocument::get_resolveExternals(VARIANT_BOOL* resolve) { return PutFlag(resolve, m_resolveExternals); }
HRESULT DomDocument::put_resolveExternals(VARIANT_BOOL resolve)
{
    m_resolveExternals = resolve != VARIANT_FALSE;
    return S_OK;
}
HRESULT DomDocument::get_text(BSTR* text) { return node_ops::TrimmedText(LibNode(), m_preserveWhiteSpace, text); }
HRESULT DomDocument::get_preserveWhiteSpace(VARIANT_BOOL* preserve) { return PutFlag(preserve, m_preserveWhiteSpace); }
// Does not reparse: the current tree keeps its nodes, while get_text follows the new setting at
// once.
HRESULT DomDocument::put_preserveWhiteSpace(VARIANT_BOOL preserve)
{
    m_preserveWhiteSpace = preserve != VARIANT_FALSE;
    return S_OK;
}

HRESULT DomDocument::get_schemas(VARIANT* schemas)
{
    RETURN_HR_IF(E_INVALIDARG, schemas == nullptr);
    VariantInit(schemas);
    if (!m_schemas)
        return S_FALSE;
    schemas->vt = VT_DISPATCH;
    schemas->pdispVal = m_schemas;
    // The variant carries its own reference, which the caller gives up with VariantClear.
    m_schemas->AddRef();
    return S_OK;
}

HRESULT DomDocument::putref_schemas(VARIANT schemas)
{
    switch (schemas.vt) {
    case VT_EMPTY:
    case VT_NULL:
        m_schemas = nullptr;
        return S_OK;
    case VT_UNKNOWN:
    case VT_DISPATCH: {
        IUnknown* unknown = schemas.vt == VT_UNKNOWN ? schemas.punkVal : static_cast<IUnknown*>(schemas.pdispVal);
        if (unknown == nullptr) {
            m_schemas = nullptr;
            return S_OK;
        }
        CComPtr<IXMLDOMSchemaCollection> collection;
        // On failure the collection set before stays in place.
        RETURN_IF_FAILED(unknown->QueryInterface(&collection));
        m_schemas = collection;
        return S_OK;
    }
    default:
        return E_INVALIDARG;
    }
}

HRESULT DomDocument::validate(IXMLDOMParseError** error)
{
    if (error)
        *error = nullptr;
    // An error object is handed out for a successful check as well; a caller that passes null gets
    // the verdict from the HRESULT alone.
    ParseErrorInfo outcome = ValidateAgainstSchemas(m_doc, SchemaCache::FromCollection(m_schemas), m_resolveExternals);
    if (error) {
        CComPtr<DomParseError> object = MakeComObject<DomParseError>(outcome);
        RETURN_HR_IF(E_OUTOFMEMORY, !object);
        RETURN_IF_FAILED(object->QueryInterface(error));
    }
    return outcome.Failed() ? outcome.code : S_OK;
}

HRESULT DomDocument::setProperty(BSTR name, VARIANT value)
{
    RETURN_HR_IF(E_FAIL, CComBSTR(name) != kSelectionLanguage);
    // The type must be tested before bstrVal is read, since the variant's values share one union.
    RETURN_HR_IF(E_FAIL, value.vt != VT_BSTR);
    CComBSTR language(value.bstrVal);
    if (language == kXPath) {
        m_language = SelectionLanguage::XPath;
        return S_OK;
    }
    if (language == kXslPattern) {
        m_language = SelectionLanguage::XslPattern;
        return S_OK;
    }
    return E_FAIL;
}

HRESULT DomDocument::getProperty(BSTR name, VARIANT* value)
{
    RETURN_HR_IF(E_INVALIDARG, value == nullptr);
    VariantInit(value);
    RETURN_HR_IF(E_FAIL, CComBSTR(name) != kSelectionLanguage);
    value->vt = VT_BSTR;
    value->bstrVal = SysAllocString(m_language == SelectionLanguage::XPath ? kXPath : kXslPattern);
    return value->bstrVal ? S_OK : E_OUTOFMEMORY;
}

HRESULT DomDocument::CloneDocument(bool deep, IXMLDOMNode** clone)
{
    RETURN_HR_IF(E_INVALIDARG, clone == nullptr);
    *clone = nullptr;
    CComPtr<DomDocument> copy = MakeComObject<DomDocument>();
    RETURN_HR_IF(E_OUTOFMEMORY, !copy || copy->m_doc == nullptr);
    if (deep) {
        xmlDocPtr tree = xmlCopyDoc(m_doc, 1);
        RETURN_HR_IF(E_OUTOFMEMORY, tree == nullptr);
        // Frees the empty tree the constructor made and points the copied tree at its new owner. A
        // shallow clone simply keeps that empty tree.
        copy->ReplaceTree(tree);
    }
    copy->m_language = m_language;
    copy->m_async = m_async;
    copy->m_validateOnParse = m_validateOnParse;
    copy->m_resolveExternals = m_resolveExternals;
    copy->m_preserveWhiteSpace = m_preserveWhiteSpace;
    // The schema collection is shared, not copied. The parse error and the loaded-text key are not
    // carried over.
    copy->m_schemas = m_schemas;
    return copy->QueryInterface(clone);
}

}  // namespace msxml
