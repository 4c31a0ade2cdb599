#pragma once
// The HTML view: the page document is transformed with the page or offline-table stylesheet and put
// into the body of the browser's base page; the dialog switches between online and offline with it.
#include <string>

#include "platform/browser/MsHtml.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComPtr.h"
#include "platform/msxml/MsXml.h"
#include "platform/win/WinTypes.h"

template <class T>
class CHtmlView {
public:
    // The hosted browser is attached (its IWebBrowser2 is held).
    virtual bool IsBrowserAttached() const;
    HRESULT InitHtmlViewFromNode(IXMLDOMNode* page);
    void IsOnlineAccess(IXMLDOMNode* page);
    HRESULT DisplayNodeDocument(BSTR pageText);
    HRESULT TransformXMLDocumentToHTML(BSTR pageText, BSTR* html);
    // The same transform's text as UTF-8, as the HTML parser takes it.
    HRESULT TransformXMLDocumentToUtf8(BSTR pageText, std::string* html);
    static void FixKB92905Bug(HWND window);

    // The hosted browser (start-up attaches it) and its page's document; letting go of the browser lets
    // go of its document too.
    IWebBrowser2* WebBrowser() const { return m_spWebBrowser; }
    void UseWebBrowser(IWebBrowser2* browser) { m_spWebBrowser = browser; }
    IHTMLDocument2* PageDocument() const { return m_spHTMLDocument; }
    void ReleaseWebBrowser()
    {
        m_spHTMLDocument.Release();
        m_spWebBrowser.Release();
    }
    // The release lets go of the cached page stylesheet.
    void ForgetStyleSheet() { m_spStyleSheet.Release(); }
    // The shown page's node is an online node (not below the offline branch, not marked offline).
    bool IsShownNodeOnline() const { return m_bOnlineNode; }
    // The text of the page document last shown.
    BSTR PageText() const { return m_bstrPageText; }
    // The DTM's online state as the control entered (+1) and left (-1) it.
    LONG OnlineSwitches() const { return m_nOnlineSwitches; }
    void CountOnlineSwitch(LONG step) { m_nOnlineSwitches += step; }

protected:
    CHtmlView() = default;
    ~CHtmlView() = default;

private:
    T& Control() { return static_cast<T&>(*this); }
    // The stylesheet chosen (and loaded again where the application asks it) and the page document
    // loaded from its text, ready for the transform.
    HRESULT LoadPageAndStylesheet(BSTR pageText, IXMLDOMDocument2** page);

    CComPtr<IWebBrowser2> m_spWebBrowser;
    CComPtr<IHTMLDocument2> m_spHTMLDocument;
    CComBSTR m_bstrPageText;
    CComPtr<IXMLDOMDocument2> m_spStyleSheet;
    bool m_bOnlineNode = true;
    LONG m_nOnlineSwitches = 0;
};
