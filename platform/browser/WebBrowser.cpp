/*
 * Loads pages into a CHtmlDocument, tells the event sinks about them and turns page events into
 * calls on the host's external object. Navigation has two halves: StartNavigation resolves the URL
 * and posts a call, and CompleteNavigation later puts the document in place and fires the events.
 * m_navigation numbers the attempts, so Stop, Close or a newer navigation makes a posted
 * completion outdated. The document points back to its browser, and that link is cut when the
 * document is replaced or the browser is closed or destroyed. FirePageEvent and FocusElement need
 * a document and fail until a first navigation has completed.
 */
#include "WebBrowser.h"

#include "HtmlElement.h"
#include "PageEventCalls.h"
#include "ResourceUrl.h"
#include "platform/apartment/Apartment.h"
#include "platform/com/ComCreate.h"
#include "platform/com/ComVariant.h"
#include "platform/win/WindowMessages.h"

namespace {

// Invoked by number without asking for the name, so the host's external object must use this id
// for its handler method.
constexpr DISPID kCallEventHandlerDispatchId = 2;

// The connection point of the browser's events.
class CBrowserEventPoint : public ComObject<IConnectionPoint> {
public:
    explicit CBrowserEventPoint(CWebBrowser* browser) : m_browser(browser) {}
    HRESULT GetConnectionInterface(IID* iid) override
    {
        RETURN_HR_IF(E_POINTER, iid == nullptr);
        *iid = DIID_DWebBrowserEvents2;
        return S_OK;
    }
    HRESULT Advise(IUnknown* sink, DWORD* cookie) override { return m_browser->AdviseSink(sink, cookie); }
    HRESULT Unadvise(DWORD cookie) override { return m_browser->UnadviseSink(cookie); }

private:
    // Keeps the browser alive while a client holds the point. The browser does not hold the point
    // in return, so there is no cycle.
    CComPtr<CWebBrowser> m_browser;
};

// The handler attributes an event reads, in order.
std::vector<std::string> HandlerAttributes(const std::string& event)
{
    // The event name must be in lower case. "focus" gives "onfocus", then "onfocusin"; "click"
    // gives "onclick" alone.
    std::vector<std::string> names{"on" + event};
    if (event == "focus")
        names.push_back("onfocusin");
    else if (event == "blur")
        names.push_back("onfocusout");
    return names;
}

bool IsTextField(xmlNodePtr element)
{
    if (html_nodes::NameIs(element, "textarea"))
        return true;
    if (!html_nodes::NameIs(element, "input"))
        return false;
    // An input without a type attribute counts as a text field; a checkbox or button does not.
    const std::string type = html_nodes::Lower(html_nodes::AttributeTextOr(element, "type", "text"));
    return type == "text" || type == "password";
}

// Keys that a field of the page uses itself, so that the dialog does not see them.
bool FieldConsumesKey(xmlNodePtr field, UINT message, WPARAM key)
{
    // The mere presence of the attribute disables the field, whatever its text says.
    if (!field || html_nodes::FindAttribute(field, "disabled", false))
        return false;
    // Tab and Escape are left to the dialog even in a text field, and Return too unless the field
    // is a textarea, where it starts a new line.
    if (message == WM_CHAR)
        return IsTextField(field) && key != VK_TAB && key != VK_ESCAPE &&
               (key != VK_RETURN || html_nodes::NameIs(field, "textarea"));
    if (message != WM_KEYDOWN)
        return false;
    const bool select = html_nodes::NameIs(field, "select");
    switch (key) {
    case VK_LEFT:
    case VK_RIGHT:
    case VK_HOME:
    case VK_END:
    case VK_BACK:
    case VK_DELETE:
        return IsTextField(field);
    // A single-line input has no use for the vertical keys, so the dialog gets them.
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
        return select || html_nodes::NameIs(field, "textarea");
    case VK_RETURN:
        return html_nodes::NameIs(field, "textarea");
    default:
        return false;
    }
}

}  // namespace

HRESULT CreateWebBrowser(LPCOLESTR url, IUnknown** browser)
{
    RETURN_HR_IF(E_POINTER, browser == nullptr);
    *browser = nullptr;
    CComPtr<CWebBrowser> made = MakeComObject<CWebBrowser>();
    RETURN_HR_IF(E_OUTOFMEMORY, !made);
    // Without a URL the browser starts with no document. If the navigation is refused, its error
    // is returned, *browser stays null and the new object is released.
    if (url && *url)
        RETURN_IF_FAILED(made->Navigate(CComBSTR(url), nullptr, nullptr, nullptr, nullptr));
    *browser = static_cast<IWebBrowser2*>(made.Detach());
    return S_OK;
}

void RegisterWebBrowserClass()
{
    RegisterComClass(CLSID_WebBrowser, [](IUnknown* outer, REFIID riid, void** object) -> HRESULT {
        RETURN_HR_IF(CLASS_E_NOAGGREGATION, outer != nullptr);
        CComPtr<IUnknown> browser;
        RETURN_IF_FAILED(CreateWebBrowser(nullptr, &browser));
        // The query takes its own reference before the local one goes; if the interface is not
        // supported, the browser is destroyed here.
        return browser->QueryInterface(riid, object);
    });
}

HRESULT CWebBrowser::Navigate(BSTR url, VARIANT*, VARIANT*, VARIANT*, VARIANT*)
{
    return StartNavigation(std::wstring(CComBSTR(url).View()));
}

HRESULT CWebBrowser::Navigate2(VARIANT* url, VARIANT*, VARIANT*, VARIANT*, VARIANT*)
{
    RETURN_HR_IF(E_POINTER, url == nullptr);
    CComVariant text;
    RETURN_HR_IF(E_INVALIDARG, FAILED(VariantChangeType(&text, url, 0, VT_BSTR)));
    // A null BSTR has length 0 and becomes an empty URL, which ends in E_ACCESSDENIED.
    return StartNavigation(std::wstring(text.bstrVal ? text.bstrVal : L"", SysStringLen(text.bstrVal)));
}

HRESULT CWebBrowser::StartNavigation(const std::wstring& url)
{
    RETURN_HR_IF(E_UNEXPECTED, m_closed);
    std::string content;
    const ResourceUrlAnswer answer = ResolveBrowserUrl(url, &content);
    // Checked before any state changes, so a refused URL disturbs neither the current page nor a
    // navigation under way.
    RETURN_HR_IF(E_ACCESSDENIED, answer == ResourceUrlAnswer::NotAllowed);
    const unsigned long navigation = ++m_navigation;
    // Document and location stay those of the previous page until CompleteNavigation replaces
    // them.
    m_busy = true;
    m_readyState = READYSTATE_LOADING;
    // A resource that the module lacks never completes, as a page that cannot load.
    if (answer == ResourceUrlAnswer::Missing)
        return S_OK;
    // The posted call holds a reference, so the browser outlives its wait in the queue. The
    // content travels with it, so revoking the module in the meantime does not matter.
    CComPtr<CWebBrowser> self(this);
    const bool posted = Apartment::Current()->PostCall(
        [self, navigation, url, content = std::move(content)] { self->CompleteNavigation(navigation, url, content); });
    RETURN_HR_IF(E_UNEXPECTED, !posted);
    return S_OK;
}

CWebBrowser::~CWebBrowser()
{
    // A document that someone still holds no longer reaches this browser.
    if (m_document)
        m_document->SetBrowser(nullptr);
}

void CWebBrowser::CompleteNavigation(unsigned long navigation, const std::wstring& url, const std::string& content)
{
    // If pages A and B are requested as navigations 1 and 2 before the queue runs, the call for A
    // finds 1 against 2 and returns; only B is shown and reported.
    if (m_closed || navigation != m_navigation)
        return;
    CComPtr<CHtmlDocument> document = CHtmlDocument::Create(content, url);
    if (!document)
        return;
    if (m_document)
        m_document->SetBrowser(nullptr);
    m_document = document;
    m_document->SetBrowser(this);
    // Location and state are set before the events, so a sink that queries the browser from its
    // handler sees the new page as complete.
    m_location = url;
    m_busy = false;
    m_readyState = READYSTATE_COMPLETE;
    FireNavigationEvent(DISPID_NAVIGATECOMPLETE2, url);
    // The NavigateComplete2 handler may itself navigate, stop or close the browser; the second
    // event is then no longer due for this page.
    if (navigation == m_navigation && !m_closed)
        FireNavigationEvent(DISPID_DOCUMENTCOMPLETE, url);
}

void CWebBrowser::FireNavigationEvent(DISPID event, const std::wstring& url)
{
    // Sinks may be added or removed while an event runs, which would upset a loop over m_sinks.
    // The copy also keeps each sink alive during its call; one removed meanwhile still gets this
    // event.
    std::vector<CComPtr<IDispatch>> sinks;
    for (const auto& [cookie, sink] : m_sinks)
        sinks.push_back(sink);
    for (const CComPtr<IDispatch>& sink : sinks) {
        CComVariant urlValue{std::wstring_view(url)};
        // Plain VARIANTs that only borrow the URL and the browser pointer for the call: no
        // reference is added, so nothing is cleared afterwards.
        VARIANT arguments[2];
        VariantInit(&arguments[0]);
        VariantInit(&arguments[1]);
        // Arguments in reverse order: the URL by reference, then the browser.
        V_VT(&arguments[0]) = VT_VARIANT | VT_BYREF;
        arguments[0].pvarVal = &urlValue;
        V_VT(&arguments[1]) = VT_DISPATCH;
        arguments[1].pdispVal = static_cast<IWebBrowser2*>(this);
        DISPPARAMS parameters{arguments, nullptr, 2, 0};
        // The result is ignored, so a sink that fails does not keep the event from the others.
        sink->Invoke(event, GUID_NULL, 0, DISPATCH_METHOD, &parameters, nullptr, nullptr, nullptr);
    }
}

HRESULT CWebBrowser::Stop()
{
    // Outdates a completion that is already posted; it still runs but returns at once.
    ++m_navigation;
    m_busy = false;
    // The previous document was never taken away, so the browser is complete again with it.
    if (m_document)
        m_readyState = READYSTATE_COMPLETE;
    return S_OK;
}

HRESULT CWebBrowser::get_Document(IDispatch** document)
{
    RETURN_HR_IF(E_POINTER, document == nullptr);
    *document = nullptr;
    // The temporary pointer adds a reference and Detach passes it to the caller, who must release
    // it.
    if (m_document)
        *document = static_cast<IHTMLDocument2*>(CComPtr<CHtmlDocument>(m_document).Detach());
    return S_OK;
}

HRESULT CWebBrowser::get_LocationURL(BSTR* url)
{
    RETURN_HR_IF(E_POINTER, url == nullptr);
    *url = SysAllocStringLen(m_location.data(), static_cast<UINT>(m_location.size()));
    return *url ? S_OK : E_OUTOFMEMORY;
}

HRESULT CWebBrowser::get_Busy(VARIANT_BOOL* busy)
{
    RETURN_HR_IF(E_POINTER, busy == nullptr);
    *busy = m_busy ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT CWebBrowser::get_ReadyState(READYSTATE* state)
{
    RETURN_HR_IF(E_POINTER, state == nullptr);
    *state = m_readyState;
    return S_OK;
}

HRESULT CWebBrowser::ExecWB(OLECMDID command, OLECMDEXECOPT, VARIANT*, VARIANT*)
{
    // Printing is only counted, and needs a document; any other command, print preview included,
    // is not implemented.
    if (command != OLECMDID_PRINT)
        return E_NOTIMPL;
    RETURN_HR_IF(E_UNEXPECTED, !m_document);
    ++m_printCount;
    return S_OK;
}

HRESULT CWebBrowser::SetClientSite(IOleClientSite* site)
{
    m_clientSite = site;
    return S_OK;
}

HRESULT CWebBrowser::GetClientSite(IOleClientSite** site)
{
    RETURN_HR_IF(E_POINTER, site == nullptr);
    *site = CComPtr<IOleClientSite>(m_clientSite).Detach();
    return S_OK;
}

HRESULT CWebBrowser::Close(DWORD)
{
    // A closed browser refuses further navigation with E_UNEXPECTED. Raising the number outdates a
    // pending completion as well.
    m_closed = true;
    ++m_navigation;
    if (m_document)
        m_document->SetBrowser(nullptr);
    // Releases the sinks, which breaks a cycle when a sink holds the browser. Their cookies are
    // unknown to UnadviseSink from here on.
    m_sinks.clear();
    return S_OK;
}

HRESULT CWebBrowser::DoVerb(LONG, LPMSG, IOleClientSite* site, LONG, HWND parent, LPCRECT position)
{
    // The verb itself is not looked at; whatever the caller passes is taken over. A site set
    // earlier wins over this one, while a parent or position replaces the old value and null
    // leaves it.
    if (site && !m_clientSite)
        m_clientSite = site;
    if (parent)
        m_window = parent;
    if (position)
        m_position = *position;
    return S_OK;
}

HRESULT CWebBrowser::SetExtent(DWORD, SIZEL* size)
{
    RETURN_HR_IF(E_POINTER, size == nullptr);
    m_extent = *size;
    return S_OK;
}

HRESULT CWebBrowser::GetExtent(DWORD, SIZEL* size)
{
    RETURN_HR_IF(E_POINTER, size == nullptr);
    *size = m_extent;
    return S_OK;
}

HRESULT CWebBrowser::GetWindow(HWND* window)
{
    RETURN_HR_IF(E_POINTER, window == nullptr);
    *window = m_window;
    // The window is the parent that DoVerb was given. Before that, and after InPlaceDeactivate,
    // the call fails with a null handle.
    return m_window ? S_OK : E_FAIL;
}

HRESULT CWebBrowser::InPlaceDeactivate()
{
    m_window = nullptr;
    return S_OK;
}

HRESULT CWebBrowser::SetObjectRects(LPCRECT position, LPCRECT)
{
    if (position)
        m_position = *position;
    return S_OK;
}

HRESULT CWebBrowser::TranslateAccelerator(LPMSG msg)
{
    RETURN_HR_IF(E_POINTER, msg == nullptr);
    if (!m_document)
        return S_FALSE;
    // S_OK means the page uses the key, S_FALSE that the host should go on with it. Without a
    // focused field the answer is S_FALSE.
    return FieldConsumesKey(m_document->Focused(), msg->message, msg->wParam) ? S_OK : S_FALSE;
}

HRESULT CWebBrowser::FindConnectionPoint(REFIID iid, IConnectionPoint** point)
{
    RETURN_HR_IF(E_POINTER, point == nullptr);
    *point = nullptr;
    RETURN_HR_IF(CONNECT_E_NOCONNECTION, !IsEqualIID(iid, DIID_DWebBrowserEvents2));
    // Each call makes a new point, but the sinks live in the browser, so a cookie from one point
    // can be given back through another.
    CComPtr<CBrowserEventPoint> made = MakeComObject<CBrowserEventPoint>(this);
    RETURN_HR_IF(E_OUTOFMEMORY, !made);
    *point = made.Detach();
    return S_OK;
}

HRESULT CWebBrowser::AdviseSink(IUnknown* sink, DWORD* cookie)
{
    RETURN_HR_IF(E_POINTER, sink == nullptr || cookie == nullptr);
    *cookie = 0;
    // Events are delivered through Invoke, so a sink without IDispatch cannot be connected.
    CComQIPtr<IDispatch> dispatch(sink);
    RETURN_HR_IF(CONNECT_E_CANNOTCONNECT, !dispatch);
    *cookie = m_nextCookie++;
    m_sinks[*cookie] = dispatch;
    return S_OK;
}

HRESULT CWebBrowser::UnadviseSink(DWORD cookie)
{
    // An unknown cookie, or one given back twice, is an error.
    RETURN_HR_IF(CONNECT_E_NOCONNECTION, m_sinks.erase(cookie) == 0);
    return S_OK;
}

HRESULT CWebBrowser::FirePageEvent(IHTMLElement* element, LPCOLESTR eventName)
{
    RETURN_HR_IF(E_POINTER, element == nullptr || eventName == nullptr);
    RETURN_HR_IF(E_UNEXPECTED, !m_document);
    CComBSTR handlerText;
    // The calls of all the attributes are gathered before the first one is made, so a handler that
    // changes the page does not alter which calls run for this event.
    std::vector<PageEventCall> calls;
    const std::string event = html_nodes::Lower(WideToUtf8(std::wstring_view(eventName)));
    for (const std::string& attribute : HandlerAttributes(event)) {
        CComVariant handler;
        RETURN_IF_FAILED(element->getAttribute(CComBSTR(attribute.c_str()), HTML_ATTRIBUTE_ANY_CASE, &handler));
        // An attribute the element lacks comes back as VT_NULL and is passed over.
        if (V_VT(&handler) != VT_BSTR)
            continue;
        for (PageEventCall& call : ParsePageEventCalls(std::wstring(CComBSTR(handler.bstrVal).View())))
            calls.push_back(std::move(call));
    }
    // S_FALSE tells the caller that nothing was called: no calls in the attributes, no UI handler,
    // or no external object.
    if (calls.empty())
        return S_FALSE;
    IDocHostUIHandler* uiHandler = m_document->UIHandler();
    if (!uiHandler)
        return S_FALSE;
    CComPtr<IDispatch> external;
    if (FAILED(uiHandler->GetExternal(&external)) || !external)
        return S_FALSE;
    for (const PageEventCall& call : calls) {
        CComVariant arguments[2];
        // Arguments go in reverse order: CallEventHandler(5, 'Click') puts "Click" at 0 and 5 at
        // 1.
        arguments[0] = call.event.c_str();
        arguments[1] = static_cast<int>(call.id);
        DISPPARAMS parameters{arguments, nullptr, 2, 0};
        CComVariant result;
        // The first call that fails ends the event, and its error is returned; the calls after it
        // are not made.
        RETURN_IF_FAILED(external->Invoke(kCallEventHandlerDispatchId, GUID_NULL, 0, DISPATCH_METHOD, &parameters,
                                          &result, nullptr, nullptr));
    }
    return S_OK;
}

HRESULT CWebBrowser::FocusElement(IHTMLElement* element)
{
    RETURN_HR_IF(E_UNEXPECTED, !m_document);
    xmlNodePtr target = nullptr;
    CComPtr<CHtmlElement> next;
    if (element) {
        // Only elements of this browser's document can take its focus.
        next = CHtmlElement::From(element);
        RETURN_HR_IF(E_INVALIDARG, !next || next->Document() != m_document);
        target = next->Node();
    }
    xmlNodePtr previous = m_document->Focused();
    // Focusing the element that already has the focus raises no events; neither does clearing a
    // focus that is not there.
    if (previous == target)
        return S_OK;
    if (previous) {
        CComPtr<CHtmlElement> left = m_document->ElementFor(previous);
        // Cleared before the blur event, so its handler finds no element focused. A failure of
        // that handler does not stop the focus from moving.
        m_document->SetFocused(nullptr);
        if (left)
            FirePageEvent(left, L"blur");
    }
    // Set before the focus event, so its handler already finds the new element focused. With a
    // null element the work ends here, with the focus cleared.
    m_document->SetFocused(target);
    if (!next)
        return S_OK;
    const HRESULT hr = FirePageEvent(next, L"focus");
    // FirePageEvent answers S_FALSE for an element without a handler; that is plain success here.
    // If the handler fails, its error is returned but the focus stays on the element.
    return FAILED(hr) ? hr : S_OK;
}

HRESULT CWebBrowser::get_FocusedElement(IHTMLElement** element)
{
    RETURN_HR_IF(E_POINTER, element == nullptr);
    *element = nullptr;
    // No document and no focused element both give S_OK with null.
    if (m_document && m_document->Focused())
        *element = m_document->ElementFor(m_document->Focused()).Detach();
    return S_OK;
}

HRESULT CWebBrowser::get_PrintCount(LONG* count)
{
    RETURN_HR_IF(E_POINTER, count == nullptr);
    *count = m_printCount;
    return S_OK;
}
