#pragma once
// One element of the HTML document. value, checked, disabled and type read and write the element's
// state as the old browser's attributes did; an OBJECT element also answers the interfaces of the
// control it hosts.
#include <string>

#include "HtmlDocument.h"

class CHtmlElement
    : public ComObject<IHTMLElement, IHTMLElement2, IHTMLDOMNode, IHTMLObjectElement, IHTMLSelectElement> {
public:
    CHtmlElement(CHtmlDocument* document, xmlNodePtr node) : m_document(document), m_node(node) {}
    ~CHtmlElement() override;

    HRESULT QueryInterface(REFIID riid, void** object) override;
    template <class Q>
    HRESULT QueryInterface(Q** object)
    {
        return QueryInterface(__uuidof(Q), reinterpret_cast<void**>(object));
    }

    LUMIVEX_NO_DISPATCH_MEMBERS

    // IHTMLElement
    HRESULT setAttribute(BSTR name, VARIANT value, LONG flags) override;
    HRESULT getAttribute(BSTR name, LONG flags, VARIANT* value) override;
    HRESULT removeAttribute(BSTR name, LONG flags, VARIANT_BOOL* removed) override;
    HRESULT put_id(BSTR id) override;
    HRESULT get_id(BSTR* id) override;
    HRESULT put_className(BSTR name) override;
    HRESULT get_className(BSTR* name) override;
    HRESULT put_title(BSTR title) override;
    HRESULT get_title(BSTR* title) override;
    HRESULT get_tagName(BSTR* name) override;
    HRESULT get_parentElement(IHTMLElement** parent) override;
    HRESULT get_style(IHTMLStyle** style) override;
    HRESULT put_innerHTML(BSTR html) override;
    HRESULT get_innerHTML(BSTR* html) override;
    HRESULT put_innerText(BSTR text) override;
    HRESULT get_innerText(BSTR* text) override;
    HRESULT put_outerHTML(BSTR html) override;
    HRESULT get_outerHTML(BSTR* html) override;
    HRESULT get_children(IDispatch** children) override;
    HRESULT get_all(IDispatch** all) override;
    // IHTMLElement2: the browser moves its focus here (blur and focus raised), or the document alone
    // when it belongs to no browser.
    HRESULT focus() override;
    // IHTMLDOMNode
    HRESULT removeNode(VARIANT_BOOL deep, IHTMLDOMNode** removed) override;
    // IHTMLObjectElement
    HRESULT get_object(IDispatch** control) override;
    HRESULT get_classid(BSTR* classId) override;
    // IHTMLSelectElement (SELECT elements only)
    HRESULT get_value(BSTR* value) override;
    HRESULT put_value(BSTR value) override;

    // The stand-in's element behind an interface pointer; null for anything else.
    static CComPtr<CHtmlElement> From(IUnknown* element);
    xmlNodePtr Node() const { return m_node; }
    CHtmlDocument* Document() const { return m_document; }
    // The node was freed with its tree.
    void Detach() { m_node = nullptr; }
    // Attribute text by name (any case) for the browser's own use.
    std::string Attribute(std::string_view name) const;
    void SetAttribute(std::string_view name, std::string_view text);

private:
    HRESULT ReadState(const std::string& lowerName, VARIANT* value, bool* answered);
    HRESULT WriteState(const std::string& lowerName, const VARIANT& value, bool* answered);
    HRESULT PutText(std::string_view attribute, BSTR text);
    HRESULT GetText(std::string_view attribute, BSTR* text);
    bool IsFormField() const;

    CComPtr<CHtmlDocument> m_document;
    xmlNodePtr m_node;
};

// The wide text of UTF-8 as a new BSTR in *out.
HRESULT HandOutText(std::string_view utf8, BSTR* out);
