#pragma once
// A live collection of elements: the elements below a root (all of them, or only its children),
// optionally only those of one tag or those whose id or name is a text. It gathers them again
// whenever the document's structure changed since it last looked.
#include <string>
#include <vector>

#include "HtmlElement.h"

class CHtmlElementCollection : public ComObject<IHTMLElementCollection> {
public:
    struct Filter {
        bool deep = true;
        std::string tag;   // lower case; empty: any
        std::string name;  // id or name; empty: any
        bool byName = false;
    };
    // root null: the whole document.
    CHtmlElementCollection(CHtmlDocument* document, CHtmlElement* root, Filter filter)
        : m_document(document), m_root(root), m_filter(std::move(filter))
    {
    }

    LUMIVEX_NO_DISPATCH_MEMBERS

    HRESULT get_length(LONG* length) override;
    HRESULT item(VARIANT name, VARIANT index, IDispatch** element) override;
    HRESULT tags(VARIANT tagName, IDispatch** elements) override;

    const std::vector<xmlNodePtr>& Elements();

private:
    void Gather();

    CComPtr<CHtmlDocument> m_document;
    CComPtr<CHtmlElement> m_root;
    Filter m_filter;
    std::vector<xmlNodePtr> m_elements;
    unsigned long m_version = 0;
    bool m_gathered = false;
};
