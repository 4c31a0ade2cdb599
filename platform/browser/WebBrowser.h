/*
 * Declares one COM object that answers the browser, embedding, in-place and event-source
 * interfaces with a single reference count taken from ComObject. A navigation is split between a
 * start and a completion that carries its number, with m_navigation, m_busy and m_readyState as
 * their shared state. Event sinks are held in a map under cookies, which the event point reaches
 * through the two public sink methods.
 */
#pragma once
// The web-browser control: navigation through the thread's message queue, the HTML document it
// holds, its events, the in-place interfaces its host needs, and the stand-in's extras.
#include <map>
#include <string>

#include "BrowserStandIn.h"
#include "HtmlDocument.h"

// The base order is the lookup order of QueryInterface: IWebBrowser2 comes first and so gives the
// object's IUnknown identity, and a base that two entries share is answered through the earlier
// one.
class CWebBrowser : public ComObject<IWebBrowser2, IOleObject, IOleInPlaceObject, IOleInPlaceActiveObject,
                                     IConnectionPointContainer, IBrowserStandIn> {
public:
    LUMIVEX_NO_DISPATCH_MEMBERS
    ~CWebBrowser() override;

    // IWebBrowser2
    HRESULT Navigate(BSTR url, VARIANT* flags, VARIANT* targetFrame, VARIANT* postData, VARIANT* headers) override;
    HRESULT Navigate2(VARIANT* url, VARIANT* flags, VARIANT* targetFrame, VARIANT* postData, VARIANT* headers) override;
    HRESULT Stop() override;
    // By COM convention the caller receives a reference of its own and must release it.
    HRESULT get_Document(IDispatch** document) override;
    HRESULT get_LocationURL(BSTR* url) override;
    HRESULT get_Busy(VARIANT_BOOL* busy) override;
    HRESULT get_ReadyState(READYSTATE* state) override;
    HRESULT ExecWB(OLECMDID command, OLECMDEXECOPT option, VARIANT* in, VARIANT* out) override;

    // IOleObject
    HRESULT SetClientSite(IOleClientSite* site) override;
    HRESULT GetClientSite(IOleClientSite** site) override;
    HRESULT Close(DWORD saveOption) override;
    HRESULT DoVerb(LONG verb, LPMSG msg, IOleClientSite* site, LONG index, HWND parent, LPCRECT position) override;
    HRESULT SetExtent(DWORD aspect, SIZEL* size) override;
    HRESULT GetExtent(DWORD aspect, SIZEL* size) override;
    // IOleWindow
    HRESULT GetWindow(HWND* window) override;
    HRESULT ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    // IOleInPlaceObject
    HRESULT InPlaceDeactivate() override;
    HRESULT UIDeactivate() override { return S_OK; }
    HRESULT SetObjectRects(LPCRECT position, LPCRECT clip) override;
    HRESULT ReactivateAndUndo() override { return E_NOTIMPL; }
    // IOleInPlaceActiveObject: S_OK for a key that the focused field of the page uses itself.
    HRESULT TranslateAccelerator(LPMSG msg) override;
    HRESULT OnFrameWindowActivate(BOOL) override { return S_OK; }
    HRESULT OnDocWindowActivate(BOOL) override { return S_OK; }
    HRESULT EnableModeless(BOOL) override { return S_OK; }

    // IConnectionPointContainer: DWebBrowserEvents2 only.
    HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) override;

    // IBrowserStandIn
    HRESULT FirePageEvent(IHTMLElement* element, LPCOLESTR eventName) override;
    HRESULT FocusElement(IHTMLElement* element) override;
    HRESULT get_FocusedElement(IHTMLElement** element) override;
    HRESULT get_PrintCount(LONG* count) override;

    // The event point's side.
    HRESULT AdviseSink(IUnknown* sink, DWORD* cookie);
    HRESULT UnadviseSink(DWORD cookie);

private:
    HRESULT StartNavigation(const std::wstring& url);
    // The number identifies the navigation being completed: with m_navigation at 4, a completion
    // carrying 3 belongs to a superseded one.
    void CompleteNavigation(unsigned long navigation, const std::wstring& url, const std::string& content);
    void FireNavigationEvent(DISPID event, const std::wstring& url);

    CComPtr<CHtmlDocument> m_document;
    std::wstring m_location;
    bool m_busy = false;
    bool m_closed = false;
    READYSTATE m_readyState = READYSTATE_UNINITIALIZED;
    unsigned long m_navigation = 0;  // raised by every navigation; a superseded one completes no more
    // An owning reference: if the host also holds the control, the two keep each other alive until
    // this pointer is cleared.
    CComPtr<IOleClientSite> m_clientSite;
    HWND m_window = nullptr;
    SIZEL m_extent{0, 0};
    RECT m_position{0, 0, 0, 0};
    // Keyed by cookie, each entry owning its sink. A sink may unadvise while it is being called,
    // and erasing its entry invalidates an iterator standing on it.
    std::map<DWORD, CComPtr<IDispatch>> m_sinks;
    // Starting at 1 leaves 0 free for clients that keep it as "not connected".
    DWORD m_nextCookie = 1;
    LONG m_printCount = 0;
};
