#pragma once
// DOMDocument: owns the libxml2 document and every node detached from it, loads text, and carries the
// document's properties (selection language, schema collection, parse error).
#include <libxml/tree.h>

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "DomNodeBase.h"
#include "LoadedTextKey.h"
#include "ParseErrorInfo.h"
#include "QueryContext.h"

namespace msxml {

enum class SelectionLanguage { XslPattern, XPath };

class DomDocument : public DomNodeBase<IXMLDOMDocument2> {
public:
    DomDocument();
    ~DomDocument() override;

    // Creator for CoCreateInstance (no aggregation).
    static HRESULT Create(IUnknown* outer, REFIID riid, void** object);

    xmlNodePtr LibNode() override { return reinterpret_cast<xmlNodePtr>(m_doc); }
    xmlDocPtr Doc() const { return m_doc; }
    bool IsCurrentDocument(xmlNodePtr documentNode) const { return documentNode == reinterpret_cast<xmlNodePtr>(m_doc); }
    SelectionLanguage Language() const { return m_language; }
    bool PreservesWhiteSpace() const { return m_preserveWhiteSpace; }
    HRESULT get_text(BSTR* text) override;

    // Ownership of detached subtrees: a root that belongs to no tree is kept here until neither the
    // tree nor any object needs it.
    void AdoptOrphan(xmlNodePtr root);
    void ForgetOrphan(xmlNodePtr root);
    // An object of the node went away; frees the node's detached subtree when nothing holds it.
    void NodeReleased(xmlNodePtr node);

    // Queries of this document's nodes run in this context.
    QueryContext& Queries() { return m_queries; }
    // True when names in XSL Patterns may be plain XPath name tests for a query from node: the node is in
    // the current tree and that tree holds no namespace declaration or namespaced node.
    bool PlainNamesMatchFrom(xmlNodePtr node);
    // A subtree (or attribute) was put into a tree of this document; one that brings namespaces ends
    // plain names for the current tree. Only needed while PlainNamesInUse().
    void SubtreeEntered(xmlNodePtr root);
    bool PlainNamesInUse() const { return m_namespaceUse == NamespaceUse::None; }
    // Whether node is in the current tree (not detached, not in a tree that loadXML replaced).
    bool InCurrentTree(xmlNodePtr node) const;

    // The key of the text the current tree was loaded from (small texts only), until the tree is edited
    // or replaced: what finds a compiled stylesheet again without writing the tree out.
    const std::optional<LoadedTextKey>& LoadedText() const { return m_loadedText; }
    // Every change to a tree of this document passes here.
    void TreeEdited() { m_loadedText.reset(); }

    // IXMLDOMDocument
    HRESULT get_documentElement(IXMLDOMElement** element) override;
    HRESULT putref_documentElement(IXMLDOMElement* element) override;
    HRESULT createElement(BSTR tagName, IXMLDOMElement** element) override;
    HRESULT createDocumentFragment(IXMLDOMNode** fragment) override;
    HRESULT createTextNode(BSTR data, IXMLDOMText** text) override;
    HRESULT createComment(BSTR data, IXMLDOMNode** comment) override;
    HRESULT createCDATASection(BSTR data, IXMLDOMNode** section) override;
    HRESULT createProcessingInstruction(BSTR target, BSTR data, IXMLDOMNode** instruction) override;
    HRESULT createAttribute(BSTR name, IXMLDOMAttribute** attribute) override;
    HRESULT getElementsByTagName(BSTR tagName, IXMLDOMNodeList** elements) override;
    HRESULT load(VARIANT source, VARIANT_BOOL* loaded) override;
    HRESULT get_parseError(IXMLDOMParseError** error) override;
    HRESULT get_async(VARIANT_BOOL* async) override;
    HRESULT put_async(VARIANT_BOOL async) override;
    HRESULT loadXML(BSTR text, VARIANT_BOOL* loaded) override;
    HRESULT get_validateOnParse(VARIANT_BOOL* validate) override;
    HRESULT put_validateOnParse(VARIANT_BOOL validate) override;
    HRESULT get_resolveExternals(VARIANT_BOOL* resolve) override;
    HRESULT put_resolveExternals(VARIANT_BOOL resolve) override;
    HRESULT get_preserveWhiteSpace(VARIANT_BOOL* preserve) override;
    HRESULT put_preserveWhiteSpace(VARIANT_BOOL preserve) override;

    // IXMLDOMDocument2
    HRESULT get_schemas(VARIANT* schemas) override;
    HRESULT putref_schemas(VARIANT schemas) override;
    HRESULT validate(IXMLDOMParseError** error) override;
    HRESULT setProperty(BSTR name, VARIANT value) override;
    HRESULT getProperty(BSTR name, VARIANT* value) override;

    // A new document object with a copy of this one's tree and properties.
    HRESULT CloneDocument(bool deep, IXMLDOMNode** clone);

private:
    HRESULT AdoptNewNode(xmlNodePtr created, REFIID riid, void** out);
    void ReplaceTree(xmlDocPtr next);

    xmlDocPtr m_doc = nullptr;
    // Former trees (replaced by loadXML) that objects still hold nodes of.
    std::vector<xmlDocPtr> m_retiredDocs;
    std::unordered_set<xmlNodePtr> m_orphans;
    SelectionLanguage m_language = SelectionLanguage::XslPattern;
    bool m_async = true;
    bool m_validateOnParse = true;
    bool m_resolveExternals = true;
    bool m_preserveWhiteSpace = false;
    CComPtr<IXMLDOMSchemaCollection> m_schemas;
    ParseErrorInfo m_parseError;
    std::optional<LoadedTextKey> m_loadedText;
    // Whether the current tree uses namespaces: looked at on the first query that asks, then kept up to
    // date by insertions (a removal leaves it as it was, which is safe).
    enum class NamespaceUse { Unknown, None, Some };
    NamespaceUse m_namespaceUse = NamespaceUse::Unknown;
    QueryContext m_queries;
};

}  // namespace msxml
