// Construction and start-up: the hosted browser, the two-step loading of its base page, and the choice of
// the dialog type.
#include "LumivexCtrl.h"

#include <dlfcn.h>

#include <climits>
#include <cstdlib>
#include <memory>

#include "FDT_Toolkit/values/XMLNodeValues.h"
#include "platform/atl/AxWindow.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComVariant.h"
#include "platform/win/WinUser.h"

namespace {

// Has to equal IDC_EXPLORER1, the id of the browser's host window.
constexpr int kBrowserHostId = 3002;
constexpr const wchar_t* kBlankPage = L"about:blank";
constexpr const wchar_t* kBasePageButtonFace = L"buttonface";
constexpr const wchar_t* kFunctionMainOperation = L"MainOperation";
constexpr const wchar_t* kFunctionMenuDisplay = L"MenuDisplay";
constexpr const wchar_t* kOnlineDialogGuiType = L"OnlineDialog";

// The test depends on the template parameter, so a control class without m_hWnd still compiles and
// yields null, which AttachWebBrowser reports as E_NOINTERFACE.
template <class C>
HWND DialogOf(const C& control)
{
    if constexpr (requires { control.m_hWnd; })
        return control.m_hWnd;
    else
        return nullptr;
}

// Carries the wanted id into FindItem and the window out of it; found stays null when no window
// matches.
struct ItemSearch {
    int id;
    HWND found;
};

// Returning TRUE continues the enumeration and FALSE ends it, so the first match wins.
// EnumChildWindows also visits windows nested deeper, which GetDlgItem would not.
BOOL FindItem(HWND window, LPARAM lParam)
{
    auto* search = reinterpret_cast<ItemSearch*>(lParam);
    if (::GetDlgCtrlID(window) != search->id)
        return TRUE;
    search->found = window;
    return FALSE;
}

// The browser's events for the control: DocumentComplete, NavigateComplete2 and OnVisible.
class CBrowserEventSink : public ComObject<IDispatch> {
public:
    // The sink holds only a weak reference, because the browser may keep the sink longer than the
    // control lives. Once the control's shared holder is gone, lock() gives null and events are
    // ignored.
    explicit CBrowserEventSink(std::weak_ptr<CLumivexCtrl*> control) : m_control(std::move(control)) {}

    HRESULT GetTypeInfoCount(UINT* count) override
    {
        RETURN_HR_IF(E_POINTER, count == nullptr);
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override
    {
        const std::shared_ptr<CLumivexCtrl*> target = m_control.lock();
        if (!target || !params)
            return S_OK;
        CLumivexCtrl* control = *target;
        // Arguments in reverse order: (frame, URL) arrive as URL, frame.
        if (id == DISPID_DOCUMENTCOMPLETE && params->cArgs == 2) {
            // An argument of another type becomes a null frame, which the handler ignores.
            IDispatch* frame = V_VT(&params->rgvarg[1]) == VT_DISPATCH ? params->rgvarg[1].pdispVal : nullptr;
            // The URL may come as a reference to a variant or directly as a value; both end up as
            // one pointer.
            VARIANT* url = V_VT(&params->rgvarg[0]) == (VT_VARIANT | VT_BYREF) ? params->rgvarg[0].pvarVal
                                                                                : &params->rgvarg[0];
            control->OnDocumentCompleteExplorer1(frame, url);
        } else if (id == DISPID_NAVIGATECOMPLETE2 && params->cArgs == 2) {
            control->OnNavigateComplete2Explorer1(nullptr, nullptr);
        } else if (id == DISPID_ONVISIBLE) {
            control->OnVisibleExplorer1(VARIANT_TRUE);
        }
        return S_OK;
    }

private:
    std::weak_ptr<CLumivexCtrl*> m_control;
};

}  // namespace

// The old type is read first because the toolkit call replaces it. Going from online to offline
// tells the DTM; offline to online, or online to online, does not, and neither does the menu
// display function.
HRESULT CLumivexCtrl::SetDialogType(LONG type)
{
    const LONG previous = GetDialogType();
    RETURN_IF_FAILED(Toolkit::SetDialogType(type));
    if (previous != VQFDT_DLG_ONLINE || type == VQFDT_DLG_ONLINE || GetApplicationId() == LUMIVEX_FUNCTION_MENU_DISPLAY)
        return S_OK;
    CComPtr<IvqFdtEddServices> services;
    // Without the services the change still counts as done, since the type is already set.
    if (FAILED(GetEddServices(&services)) || !services)
        return S_OK;
    // The DTM learns that online editing ended.
    return services->SetDialogState(m_bstrInvokeId, CComVariant(0));
}

// Can be called repeatedly: m_spWebBrowser is set only after every step succeeded, so a failed
// attempt can be made again.
HRESULT CLumivexCtrl::AttachWebBrowser()
{
    if (m_spWebBrowser)
        return S_OK;
    HWND dialog = DialogOf(*this);
    RETURN_HR_IF(E_NOINTERFACE, dialog == nullptr);
    // The browser host sits in the splitter, below the dialog.
    ItemSearch search{kBrowserHostId, nullptr};
    ::EnumChildWindows(dialog, &FindItem, reinterpret_cast<LPARAM>(&search));
    RETURN_HR_IF(E_NOINTERFACE, search.found == nullptr);
    CComPtr<IUnknown> hosted;
    RETURN_HR_IF(E_NOINTERFACE, FAILED(AtlAxGetControl(search.found, &hosted)) || !hosted);
    CComQIPtr<IWebBrowser2> browser(hosted);
    RETURN_HR_IF(E_NOINTERFACE, !browser);
    m_spWebBrowser = browser;
    return S_OK;
}

// Needs AttachWebBrowser to have succeeded. A cookie other than 0 means the sink is already
// connected; a second Advise would deliver each event twice.
HRESULT CLumivexCtrl::ConnectBrowserEvents()
{
    RETURN_HR_IF(E_NOINTERFACE, !m_spWebBrowser);
    if (m_dwBrowserEventCookie != 0)
        return S_OK;
    CComQIPtr<IConnectionPointContainer> container(m_spWebBrowser);
    RETURN_HR_IF(E_NOINTERFACE, !container);
    CComPtr<IConnectionPoint> point;
    RETURN_IF_FAILED(container->FindConnectionPoint(DIID_DWebBrowserEvents2, &point));
    if (!m_pBrowserEventTarget)
        m_pBrowserEventTarget = std::make_shared<CLumivexCtrl*>(this);
    CComPtr<CBrowserEventSink> sink = MakeComObject<CBrowserEventSink>(m_pBrowserEventTarget);
    RETURN_HR_IF(E_OUTOFMEMORY, !sink);
    // The connection point takes its own reference to the sink, which therefore outlives the local
    // pointer. The cookie is what a later Unadvise needs.
    return point->Advise(static_cast<IDispatch*>(sink), &m_dwBrowserEventCookie);
}

// Asks the loader which file contains FindItem, which gives this module's path rather than the
// program's. The result is computed once and kept, even if it is empty because the lookup failed.
std::wstring CLumivexCtrl::ModuleFilePath() const
{
    static const std::wstring path = [] {
        Dl_info info{};
        if (dladdr(reinterpret_cast<void*>(&FindItem), &info) == 0 || info.dli_fname == nullptr)
            return std::wstring();
        char resolved[PATH_MAX];
        return Utf8ToWide(realpath(info.dli_fname, resolved) ? resolved : info.dli_fname);
    }();
    return path;
}

// Runs in two steps: completion of the blank page starts navigation to the base page, and
// completion of that page prepares it and runs the tree selection. m_bBasePageRequested tells the
// steps apart.
void CLumivexCtrl::OnDocumentCompleteExplorer1(IDispatch* frame, VARIANT* url)
{
    if (m_bReleasing || !m_spWebBrowser)
        return;
    // Frames inside a page complete too; only the browser's own navigation is the base page's.
    if (frame == nullptr || !CComPtr<IWebBrowser2>(m_spWebBrowser).IsEqualObject(frame))
        return;
    CComVariant urlText;
    if (url == nullptr || FAILED(urlText.ChangeType(VT_BSTR, url)))
        return;
    if (!m_bBasePageRequested) {
        if (CComBSTR(urlText.bstrVal) != kBlankPage)
            return;
        m_bstrBasePageUrl = (L"res://" + ModuleFilePath() + L"/" + std::to_wstring(LUMIVEX_RESOURCE_BASE_PAGE)).c_str();
        CComVariant target(m_bstrBasePageUrl);
        m_spWebBrowser->Navigate2(&target, nullptr, nullptr, nullptr, nullptr);
        m_bBasePageRequested = true;
        return;
    }
    // Another completion after the page is ready, or one for a different URL, must not repeat the
    // preparation.
    if (IsBasePageReady() || CComBSTR(urlText.bstrVal) != m_bstrBasePageUrl)
        return;
    // Set before the document is fetched, so the view counts as ready even if the colour or the
    // handler below cannot be applied.
    ViewReadyOf<CLumivexCtrl, BYTE>(*this) = 1;
    CComPtr<IDispatch> dispatch;
    m_spWebBrowser->get_Document(&dispatch);
    CComQIPtr<IHTMLDocument2> document(dispatch);
    if (document) {
        CComPtr<IHTMLElement> body;
        document->get_body(&body);
        CComPtr<IHTMLStyle> style;
        if (body && SUCCEEDED(body->get_style(&style)) && style)
            style->put_backgroundColor(CComVariant(kBasePageButtonFace));
        CComQIPtr<ICustomDoc> custom(document);
        CComPtr<IDocHostUIHandler> handler;
        // The control offers itself as the page's UI handler; through this interface the browser
        // asks its host for things such as the window.external object.
        if (custom && SUCCEEDED(QueryInterface(__uuidof(IDocHostUIHandler), reinterpret_cast<void**>(&handler))))
            custom->SetUIHandler(handler);
    }
    // Taken before the selection handler runs, so it records the focus as it was beforehand.
    m_hWndSavedFocus = ::GetFocus();
    RunTreeSelectionHandler();
}

// Id 0 means the function name decides, and a name that matches neither constant changes nothing.
// Otherwise the number decides: 9 gives offline and 5 gives online.
void CLumivexCtrl::ChooseDialogType()
{
    const LONG application = GetApplicationId();
    const CComBSTR functionName(GetFunctionName());
    switch (application) {
    case 0:
        if (functionName == kFunctionMainOperation) {
            // The id is stored before SetDialogType, which consults the application id when
            // leaving online.
            m_lApplicationId = LUMIVEX_FUNCTION_MAIN_OPERATION;
            SetDialogType(VQFDT_DLG_OFFLINE);
        } else if (functionName == kFunctionMenuDisplay) {
            m_lApplicationId = LUMIVEX_FUNCTION_MENU_DISPLAY;
            CComBSTR guiType;
            bool found = false;
            // Online needs a guitype that is found and equals OnlineDialog; a missing document, a
            // failed read or an absent attribute all give offline.
            const bool online = m_spMenuDocument &&
                                SUCCEEDED(GetOptionalXMLNodeBSTR(&guiType, &found, m_spMenuDocument,
                                                                 CComBSTR(L"//@guitype"))) &&
                                found && guiType == kOnlineDialogGuiType;
            SetDialogType(online ? VQFDT_DLG_ONLINE : VQFDT_DLG_OFFLINE);
        }
        break;
    case 13:
    case 4:
    case 9:
    case 10:
        SetDialogType(VQFDT_DLG_OFFLINE);
        break;
    case 5:
    case 8:
    case 12:
        SetDialogType(VQFDT_DLG_ONLINE);
        break;
    // Other ids keep the dialog type that was set before.
    default:
        break;
    }
}
