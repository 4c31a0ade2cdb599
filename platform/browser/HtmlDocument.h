#pragma once
// The HTML document of the browser: a libxml2 HTML tree with the element model over it. Elements
// are wrappers made on demand (one per node while it is held); the id index is made on the first lookup
// and from then on kept current by every change (inserted and freed subtrees, id attributes), so that a
// write into one element costs the same on a small page as on a large one; OBJECT elements host the
// control their classid names.
#include <string>
#include <unordered_map>
#include <vector>

#include "HtmlNodes.h"
#include "BrowserStandIn.h"
#include "MsHtml.h"
#include "DispatchStub.h"
#include "platform/com/ComObject.h"

class CHtmlElement;

class CHtmlDocument : public ComObject<IHTMLDocument2, IHTMLDocument3, ICustomDoc> {
public:
    // A document of the HTML text (empty: a blank page); null when libxml2 cannot make one.
    static CComPtr<CHtmlDocument> Create(std::string_view html, const std::wstring& url);
    ~CHtmlDocument() override;

    LUMIVEX_NO_DISPATCH_MEMBERS

    // IHTMLDocument2
    HRESULT get_all(IHTMLElementCollection** all) override;
    HRESULT get_body(IHTMLElement** body) override;
    HRESULT get_readyState(BSTR* state) override;
    HRESULT get_URL(BSTR* url) override;
    HRESULT get_title(BSTR* title) override;
    // IHTMLDocument3
    HRESULT getElementById(BSTR id, IHTMLElement** element) override;
    HRESULT getElementsByTagName(BSTR tagName, IHTMLElementCollection** elements) override;
    HRESULT get_documentElement(IHTMLElement** root) override;
    // ICustomDoc
    HRESULT SetUIHandler(IDocHostUIHandler* handler) override;

    // The element model's side.
    xmlDocPtr Tree() const { return m_tree; }
    IDocHostUIHandler* UIHandler() const { return m_uiHandler; }
    CComPtr<CHtmlElement> ElementFor(xmlNodePtr node);
    void ForgetWrapper(xmlNodePtr node);
    // Replaces the element's children by the parsed HTML fragment (or by one text node).
    HRESULT ReplaceChildren(xmlNodePtr element, std::string_view html);
    HRESULT ReplaceChildrenByText(xmlNodePtr element, std::string_view text);
    // Replaces the element itself by the parsed fragment; the element is freed.
    HRESULT ReplaceElement(xmlNodePtr element, std::string_view html);
    // Takes the node out of the tree; it lives on while its wrapper does.
    void RemoveNode(xmlNodePtr node, bool deep);
    // Around a change of an element's id: it leaves the index, then enters it again with the new id
    // when it is in the tree.
    void UnindexElement(xmlNodePtr element);
    void IndexElement(xmlNodePtr element);
    // Raised by every change of the tree's structure; collections compare it to know they are stale.
    unsigned long StructureVersion() const { return m_structureVersion; }
    IUnknown* HostedControl(xmlNodePtr node) const;
    xmlNodePtr Focused() const { return m_focused; }
    void SetFocused(xmlNodePtr node) { m_focused = node; }
    // The browser that shows the document, which moves its focus; null once it shows another or closed.
    IBrowserStandIn* Browser() const { return m_browser; }
    void SetBrowser(IBrowserStandIn* browser) { m_browser = browser; }
    xmlNodePtr FindById(const std::string& id);

    CHtmlDocument() = default;

private:
    void StructureChanged();
    // Before nodes are freed: their wrappers lose them and their controls are let go.
    void ForgetSubtree(xmlNodePtr root);
    void FreeSubtree(xmlNodePtr root);
    void HostControls(xmlNodePtr root);
    void HostControl(xmlNodePtr element);
    void RebuildIndex();
    // The subtree's ids enter (or leave) the index; nothing while the index is not made yet.
    void IndexSubtree(xmlNodePtr root);
    void UnindexSubtree(xmlNodePtr root);
    bool InTree(xmlNodePtr node) const;
    HRESULT InsertFragment(xmlNodePtr parent, xmlNodePtr before, std::string_view html);

    xmlDocPtr m_tree = nullptr;
    std::wstring m_url;
    CComPtr<IDocHostUIHandler> m_uiHandler;
    std::unordered_map<xmlNodePtr, CHtmlElement*> m_wrappers;
    std::unordered_map<xmlNodePtr, CComPtr<IUnknown>> m_controls;
    std::vector<xmlNodePtr> m_detached;  // removed subtrees still held by a wrapper
    // Every element of the tree by its id; the first in document order answers a lookup.
    std::unordered_map<std::string, std::vector<xmlNodePtr>> m_idIndex;
    bool m_indexCurrent = false;
    unsigned long m_structureVersion = 0;
    xmlNodePtr m_focused = nullptr;
    IBrowserStandIn* m_browser = nullptr;
};
