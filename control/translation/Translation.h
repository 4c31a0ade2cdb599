#pragma once
// Translation and help: the control's named strings and its help file through the DTM's translation
// service, the fixed texts of a shown page, and what a change of language does to the tree and the page.
// (The toolkit translates the dialog's items and tooltips; the status item's texts are MethodStateItem's.)
#include "platform/browser/MsHtml.h"
#include "platform/com/Bstr.h"
#include "platform/msxml/MsXml.h"

template <class T>
class CTranslation {
public:
    // The text of "localization/StringList/<key>"; E_INVALIDARG when the DTM has none, E_NOINTERFACE
    // without a translation service. Callers fall back to their built-in text on any failure.
    virtual HRESULT GetTranslatedString(BSTR key, BSTR* text);
    // The same with the caller's built-in text taken on any failure: always a text, S_OK.
    HRESULT GetTranslatedString(const wchar_t* key, const wchar_t* fallback, BSTR* text);
    // The help file of the running function from the localisation document; the name stays as given
    // when nothing is found. A name that would leave the resource folder is refused (E_ACCESSDENIED).
    virtual HRESULT TranslateHelpFile(BSTR* file);
    // The shown page's fixed texts (the runtime-error heading); E_UNEXPECTED without a page.
    virtual HRESULT TranslateHtmlElements();
    // Every element of the tag whose Identification is the key gets the key's text (as text).
    HRESULT TranslateHtmlElement(IHTMLElementCollection* all, BSTR tag, BSTR key, BSTR defaultText);
    // DTM message 0x2700, before the toolkit's own handling: the tree and the shown page anew.
    virtual HRESULT UpdateOnLanguageChanged();
    HRESULT TranslateTreeFromDocument(IXMLDOMDocument2* document);

protected:
    CTranslation() = default;
    ~CTranslation() = default;

private:
    T& Control() { return static_cast<T&>(*this); }
};
