#pragma once
// The XML DOM interfaces and class ids the system uses (DOMDocument through IXMLDOMDocument2, its nodes,
// node lists, named node maps, the parse error, and XMLSchemaCache through IXMLDOMSchemaCollection),
// held by libxml2 and transformed by libxslt.
//
// Behaviour the system relies on:
//  - Whitespace-only text nodes are dropped at load. Entity references to internal entities are
//    expanded; external entities, external DTDs, XInclude and the network are never read, and the
//    document type declaration is not kept. Elements nested more than 257 deep do not load (the
//    parser's limit, which expanded entities may not pass either).
//  - The selection language is "XSLPattern" until setProperty("SelectionLanguage", "XPath"). Names in
//    patterns match the name as the document writes it (prefix included); "ancestor(P)" is the nearest
//    ancestor that matches P. See XslPatterns.h.
//  - `xml` of a node starts with its start tag and ends with its end tag, without a declaration or
//    surrounding white space; empty elements are written self-closing; text stays UTF-8 characters.
//  - A VARIANT written as node text (nodeTypedValue, nodeValue, setAttribute, text) is converted with
//    VariantChangeTypeEx to VT_BSTR under locale 0x409 without flags: numbers with '.' as decimal point,
//    BOOL as the platform writes it ("-1"/"0"), VT_EMPTY and VT_NULL as the empty text.
//  - Nodes have no data types here: nodeTypedValue is the node's text (an element's text content).
//  - createElement and createAttribute take the name as written and bind it to no namespace.
//  - transformNode of a node other than the document transforms a document made of a copy of that node.
#include <string>

#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"

enum DOMNodeType {
    NODE_INVALID = 0,
    NODE_ELEMENT = 1,
    NODE_ATTRIBUTE = 2,
    NODE_TEXT = 3,
    NODE_CDATA_SECTION = 4,
    NODE_ENTITY_REFERENCE = 5,
    NODE_ENTITY = 6,
    NODE_PROCESSING_INSTRUCTION = 7,
    NODE_COMMENT = 8,
    NODE_DOCUMENT = 9,
    NODE_DOCUMENT_TYPE = 10,
    NODE_DOCUMENT_FRAGMENT = 11,
    NODE_NOTATION = 12,
};

// Parse error codes. A text that is not well-formed and a text that breaks its schema have codes of
// their own; a schema that the cache lacks is reported as the resource that could not be found.
constexpr HRESULT XML_E_NOT_WELL_FORMED = MakeHResult(0xC00CE501u);
constexpr HRESULT XML_E_SCHEMA_INVALID = MakeHResult(0xC00CE014u);
constexpr HRESULT XML_E_RESOURCE_NOT_FOUND = MakeHResult(0x800C0006u);
// A query that does not parse, or a pattern construct the translation does not know.
constexpr HRESULT XML_E_QUERY_SYNTAX = E_FAIL;

struct IXMLDOMNodeList;
struct IXMLDOMNamedNodeMap;
struct IXMLDOMDocument;
struct IXMLDOMParseError;

struct IXMLDOMNode : IDispatch {
    LUMIVEX_INTERFACE_ID(0x2933BF80, 0x7B36, 0x11D2, 0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60);
    using BaseInterface = IDispatch;
    virtual HRESULT get_nodeName(BSTR* name) = 0;
    virtual HRESULT get_nodeValue(VARIANT* value) = 0;
    virtual HRESULT put_nodeValue(VARIANT value) = 0;
    virtual HRESULT get_nodeType(DOMNodeType* type) = 0;
    virtual HRESULT get_parentNode(IXMLDOMNode** parent) = 0;
    virtual HRESULT get_childNodes(IXMLDOMNodeList** children) = 0;
    virtual HRESULT get_firstChild(IXMLDOMNode** child) = 0;
    virtual HRESULT get_lastChild(IXMLDOMNode** child) = 0;
    virtual HRESULT get_previousSibling(IXMLDOMNode** sibling) = 0;
    virtual HRESULT get_nextSibling(IXMLDOMNode** sibling) = 0;
    virtual HRESULT get_attributes(IXMLDOMNamedNodeMap** attributes) = 0;
    virtual HRESULT insertBefore(IXMLDOMNode* newChild, VARIANT refChild, IXMLDOMNode** inserted) = 0;
    virtual HRESULT replaceChild(IXMLDOMNode* newChild, IXMLDOMNode* oldChild, IXMLDOMNode** replaced) = 0;
    virtual HRESULT removeChild(IXMLDOMNode* child, IXMLDOMNode** removed) = 0;
    virtual HRESULT appendChild(IXMLDOMNode* newChild, IXMLDOMNode** appended) = 0;
    virtual HRESULT hasChildNodes(VARIANT_BOOL* has) = 0;
    virtual HRESULT get_ownerDocument(IXMLDOMDocument** document) = 0;
    virtual HRESULT cloneNode(VARIANT_BOOL deep, IXMLDOMNode** clone) = 0;
    virtual HRESULT get_nodeTypeString(BSTR* type) = 0;
    virtual HRESULT get_text(BSTR* text) = 0;
    virtual HRESULT put_text(BSTR text) = 0;
    virtual HRESULT get_specified(VARIANT_BOOL* specified) = 0;
    virtual HRESULT get_nodeTypedValue(VARIANT* value) = 0;
    virtual HRESULT put_nodeTypedValue(VARIANT value) = 0;
    virtual HRESULT get_dataType(VARIANT* dataType) = 0;
    virtual HRESULT put_dataType(BSTR dataType) = 0;
    virtual HRESULT get_xml(BSTR* xml) = 0;
    virtual HRESULT transformNode(IXMLDOMNode* stylesheet, BSTR* result) = 0;
    virtual HRESULT selectNodes(BSTR query, IXMLDOMNodeList** nodes) = 0;
    virtual HRESULT selectSingleNode(BSTR query, IXMLDOMNode** node) = 0;
    virtual HRESULT get_parsed(VARIANT_BOOL* parsed) = 0;
    virtual HRESULT get_namespaceURI(BSTR* uri) = 0;
    virtual HRESULT get_prefix(BSTR* prefix) = 0;
    virtual HRESULT get_baseName(BSTR* name) = 0;

protected:
    ~IXMLDOMNode() = default;
};

struct IXMLDOMNodeList : IDispatch {
    LUMIVEX_INTERFACE_ID(0x2933BF82, 0x7B36, 0x11D2, 0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60);
    using BaseInterface = IDispatch;
    virtual HRESULT get_item(LONG index, IXMLDOMNode** node) = 0;
    virtual HRESULT get_length(LONG* length) = 0;
    virtual HRESULT nextNode(IXMLDOMNode** node) = 0;
    virtual HRESULT reset() = 0;

protected:
    ~IXMLDOMNodeList() = default;
};

struct IXMLDOMNamedNodeMap : IDispatch {
    LUMIVEX_INTERFACE_ID(0x2933BF83, 0x7B36, 0x11D2, 0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60);
    using BaseInterface = IDispatch;
    virtual HRESULT getNamedItem(BSTR name, IXMLDOMNode** item) = 0;
    virtual HRESULT setNamedItem(IXMLDOMNode* item, IXMLDOMNode** replaced) = 0;
    virtual HRESULT removeNamedItem(BSTR name, IXMLDOMNode** removed) = 0;
    virtual HRESULT get_item(LONG index, IXMLDOMNode** item) = 0;
    virtual HRESULT get_length(LONG* length) = 0;
    virtual HRESULT getQualifiedItem(BSTR baseName, BSTR namespaceURI, IXMLDOMNode** item) = 0;
    virtual HRESULT removeQualifiedItem(BSTR baseName, BSTR namespaceURI, IXMLDOMNode** removed) = 0;
    virtual HRESULT nextNode(IXMLDOMNode** item) = 0;
    virtual HRESULT reset() = 0;

protected:
    ~IXMLDOMNamedNodeMap() = default;
};

struct IXMLDOMAttribute : IXMLDOMNode {
    LUMIVEX_INTERFACE_ID(0x2933BF85, 0x7B36, 0x11D2, 0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60);
    using BaseInterface = IXMLDOMNode;
    virtual HRESULT get_name(BSTR* name) = 0;
    virtual HRESULT get_value(VARIANT* value) = 0;
    virtual HRESULT put_value(VARIANT value) = 0;

protected:
    ~IXMLDOMAttribute() = default;
};

struct IXMLDOMElement : IXMLDOMNode {
    LUMIVEX_INTERFACE_ID(0x2933BF86, 0x7B36, 0x11D2, 0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60);
    using BaseInterface = IXMLDOMNode;
    virtual HRESULT get_tagName(BSTR* name) = 0;
    // VT_BSTR with the value, or VT_NULL and S_FALSE when the element has no such attribute.
    virtual HRESULT getAttribute(BSTR name, VARIANT* value) = 0;
    virtual HRESULT setAttribute(BSTR name, VARIANT value) = 0;
    virtual HRESULT removeAttribute(BSTR name) = 0;
    virtual HRESULT getAttributeNode(BSTR name, IXMLDOMAttribute** attribute) = 0;
    virtual HRESULT setAttributeNode(IXMLDOMAttribute* attribute, IXMLDOMAttribute** replaced) = 0;
    virtual HRESULT removeAttributeNode(IXMLDOMAttribute* attribute, IXMLDOMAttribute** removed) = 0;
    virtual HRESULT getElementsByTagName(BSTR name, IXMLDOMNodeList** elements) = 0;
    virtual HRESULT normalize() = 0;

protected:
    ~IXMLDOMElement() = default;
};

struct IXMLDOMCharacterData : IXMLDOMNode {
    LUMIVEX_INTERFACE_ID(0x2933BF84, 0x7B36, 0x11D2, 0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60);
    using BaseInterface = IXMLDOMNode;
    virtual HRESULT get_data(BSTR* data) = 0;
    virtual HRESULT put_data(BSTR data) = 0;
    virtual HRESULT get_length(LONG* length) = 0;

protected:
    ~IXMLDOMCharacterData() = default;
};

// Text, CDATA sections, comments and processing instructions all answer IXMLDOMText here.
struct IXMLDOMText : IXMLDOMCharacterData {
    LUMIVEX_INTERFACE_ID(0x2933BF87, 0x7B36, 0x11D2, 0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60);
    using BaseInterface = IXMLDOMCharacterData;

protected:
    ~IXMLDOMText() = default;
};

struct IXMLDOMParseError : IDispatch {
    LUMIVEX_INTERFACE_ID(0x3EFAA426, 0x272F, 0x11D2, 0x83, 0x6F, 0x00, 0x00, 0xF8, 0x7A, 0x77, 0x82);
    using BaseInterface = IDispatch;
    virtual HRESULT get_errorCode(LONG* code) = 0;
    virtual HRESULT get_url(BSTR* url) = 0;
    virtual HRESULT get_reason(BSTR* reason) = 0;
    virtual HRESULT get_srcText(BSTR* text) = 0;
    virtual HRESULT get_line(LONG* line) = 0;
    virtual HRESULT get_linepos(LONG* position) = 0;
    virtual HRESULT get_filepos(LONG* position) = 0;

protected:
    ~IXMLDOMParseError() = default;
};

struct IXMLDOMDocument : IXMLDOMNode {
    LUMIVEX_INTERFACE_ID(0x2933BF81, 0x7B36, 0x11D2, 0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60);
    using BaseInterface = IXMLDOMNode;
    virtual HRESULT get_documentElement(IXMLDOMElement** element) = 0;
    virtual HRESULT putref_documentElement(IXMLDOMElement* element) = 0;
    virtual HRESULT createElement(BSTR tagName, IXMLDOMElement** element) = 0;
    virtual HRESULT createDocumentFragment(IXMLDOMNode** fragment) = 0;
    virtual HRESULT createTextNode(BSTR data, IXMLDOMText** text) = 0;
    virtual HRESULT createComment(BSTR data, IXMLDOMNode** comment) = 0;
    virtual HRESULT createCDATASection(BSTR data, IXMLDOMNode** section) = 0;
    virtual HRESULT createProcessingInstruction(BSTR target, BSTR data, IXMLDOMNode** instruction) = 0;
    virtual HRESULT createAttribute(BSTR name, IXMLDOMAttribute** attribute) = 0;
    virtual HRESULT getElementsByTagName(BSTR tagName, IXMLDOMNodeList** elements) = 0;
    // Reading from a location is not offered: the stand-in loads text only (E_ACCESSDENIED).
    virtual HRESULT load(VARIANT source, VARIANT_BOOL* loaded) = 0;
    virtual HRESULT get_parseError(IXMLDOMParseError** error) = 0;
    virtual HRESULT get_async(VARIANT_BOOL* async) = 0;
    virtual HRESULT put_async(VARIANT_BOOL async) = 0;
    // S_OK when loaded, S_FALSE with the parse error set when not.
    virtual HRESULT loadXML(BSTR text, VARIANT_BOOL* loaded) = 0;
    virtual HRESULT get_validateOnParse(VARIANT_BOOL* validate) = 0;
    virtual HRESULT put_validateOnParse(VARIANT_BOOL validate) = 0;
    virtual HRESULT get_resolveExternals(VARIANT_BOOL* resolve) = 0;
    virtual HRESULT put_resolveExternals(VARIANT_BOOL resolve) = 0;
    virtual HRESULT get_preserveWhiteSpace(VARIANT_BOOL* preserve) = 0;
    virtual HRESULT put_preserveWhiteSpace(VARIANT_BOOL preserve) = 0;

protected:
    ~IXMLDOMDocument() = default;
};

struct IXMLDOMSchemaCollection : IDispatch {
    LUMIVEX_INTERFACE_ID(0x373984C8, 0xB845, 0x449B, 0x91, 0xE7, 0x45, 0xAC, 0x83, 0x03, 0x6A, 0xDE);
    using BaseInterface = IDispatch;
    // Reads and checks the schema file named by location (a text VARIANT); see SchemaCache.h.
    virtual HRESULT add(BSTR namespaceURI, VARIANT location) = 0;
    virtual HRESULT get(BSTR namespaceURI, IXMLDOMNode** schema) = 0;
    virtual HRESULT remove(BSTR namespaceURI) = 0;
    virtual HRESULT get_length(LONG* length) = 0;
    virtual HRESULT get_namespaceURI(LONG index, BSTR* uri) = 0;
    virtual HRESULT addCollection(IXMLDOMSchemaCollection* other) = 0;

protected:
    ~IXMLDOMSchemaCollection() = default;
};

struct IXMLDOMDocument2 : IXMLDOMDocument {
    LUMIVEX_INTERFACE_ID(0x2933BF95, 0x7B36, 0x11D2, 0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60);
    using BaseInterface = IXMLDOMDocument;
    virtual HRESULT get_schemas(VARIANT* schemas) = 0;
    // VT_UNKNOWN or VT_DISPATCH of an IXMLDOMSchemaCollection; VT_EMPTY or VT_NULL detaches.
    virtual HRESULT putref_schemas(VARIANT schemas) = 0;
    // Checks the loaded tree against the schemas: S_OK, or the parse error's code.
    virtual HRESULT validate(IXMLDOMParseError** error) = 0;
    // Known properties: "SelectionLanguage" ("XSLPattern" or "XPath"). Others: E_FAIL.
    virtual HRESULT setProperty(BSTR name, VARIANT value) = 0;
    virtual HRESULT getProperty(BSTR name, VARIANT* value) = 0;

protected:
    ~IXMLDOMDocument2() = default;
};

// Class ids. Referring to one links the classes into the program and registers them for
// CoCreateInstance (platform/com/ComCreate.h).
extern const CLSID CLSID_DOMDocument;
extern const CLSID CLSID_XMLSchemaCache;

// transformNode's result as the UTF-8 text the transform writes, for a caller that hands it on as
// UTF-8 (the browser's HTML parser): the same text as transformNode's, without a wide copy between.
HRESULT TransformNodeToUtf8(IXMLDOMNode* node, IXMLDOMNode* stylesheet, std::string* result);
