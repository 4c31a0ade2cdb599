// Construction and start-up: the hosted browser, the two-step loading of its base page, and the choice of
// the dialog type.
#include "control/LumivexCtrl.h"
#include "control/MenuVocabulary.h"

#include <dlfcn.h>

#include <climits>
#include <cstdlib>
#include <iterator>
#include <memory>

#include "FDT_Toolkit/interfaces/DtmMessageIds.h"
#include "FDT_Toolkit/include/VqFdtBaseActiveXImplEx.h"
#include "FDT_Toolkit/values/XMLNodeValues.h"
#include "platform/atl/AxWindow.h"
#include "platform/win/ControlMessages.h"
#include "platform/win/WindowResources.h"
#include "platform/win/WindowStyles.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComVariant.h"
#include "platform/win/WinUser.h"

namespace {

// Creates the toolbar, tree and embedded browser, follows the browser's events and brings the
// control to its first page. InitDialogWindows has to create the windows before
// RunActiveXInitialize can build a tree in them. Loading the page is driven by DocumentComplete
// events: the blank page's completion starts navigation to the base page, and that one's
// completion marks the view ready and runs the tree selection handler. ReleaseBrowser ends the
// event connection and forgets the browser and windows.
constexpr int kBrowserHostId = IDC_EXPLORER1;
constexpr int kLayoutMargin = 10;
constexpr LONG kDtmStateConnected = 12;
constexpr int kToolbarHeight = 24;
constexpr WPARAM kToolbarButtonStructSize = 20;
constexpr int kToolbarImageWidth = 16;
constexpr int kToolbarImageHeight = 15;
// Images are numbered from 0 in the order they are added, so this is the third one; the order of
// LUMIVEX_ICONS_TOOLBAR matters.
constexpr int kPrintButtonImage = 2;
constexpr int kTreeImageSize = 16;
constexpr const wchar_t* kBlankPage = L"about:blank";
constexpr const wchar_t* kBasePageButtonFace = L"buttonface";
constexpr const wchar_t* kFunctionMainOperation = L"MainOperation";
constexpr const wchar_t* kFunctionMenuDisplay = L"MenuDisplay";
constexpr const wchar_t* kOnlineDialogGuiType = L"OnlineDialog";

struct ItemSearch {
    int id;
    HWND found;
};

// Called by EnumChildWindows for each descendant window. Returning FALSE ends the search at the
// first match; without a match, found keeps the null it started with.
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
    // The browser can hold the sink longer than the control lives. The sink therefore keeps only a
    // weak pointer to a shared cell containing the control's address, and ignores events once that
    // cell is gone.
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
        // Locking keeps the cell alive during the call, not the control itself, which is not
        // reference-counted here.
        const std::shared_ptr<CLumivexCtrl*> target = m_control.lock();
        if (!target || !params)
            return S_OK;
        CLumivexCtrl* control = *target;
        // Arguments in reverse order: (frame, URL) arrive as URL, frame.
        if (id == DISPID_DOCUMENTCOMPLETE && params->cArgs == 2) {
            // A frame argument of another type becomes null, which OnDocumentCompleteExplorer1
            // ignores.
            IDispatch* frame = V_VT(&params->rgvarg[1]) == VT_DISPATCH ? params->rgvarg[1].pdispVal : nullptr;
            // The URL usually arrives as a reference to another variant and is unwrapped;
            // otherwise the argument itself is used.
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

template <class T>
LRESULT CStartup<T>::OnInitDialog(UINT, WPARAM, LPARAM, BOOL& handled)
{
    // Leaving the message unhandled lets further handlers and the default processing see it as
    // well.
    handled = FALSE;
    return InitDialogWindows(Control().m_hWnd);
}

template <class T>
LRESULT CStartup<T>::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled)
{
    handled = FALSE;
    ReleaseBrowser();
    return 0;
}

// May be called more than once: a cookie of 0 means there is no connection to end, and all handles
// are reset. The windows themselves are not destroyed here.
template <class T>
void CStartup<T>::ReleaseBrowser()
{
    // The connection is ended while the browser pointer is still held, because the connection
    // point can only be reached through it.
    if (Control().WebBrowser() && m_dwBrowserEventCookie != 0) {
        CComQIPtr<IConnectionPointContainer> container(Control().WebBrowser());
        CComPtr<IConnectionPoint> point;
        if (container && SUCCEEDED(container->FindConnectionPoint(DIID_DWebBrowserEvents2, &point)) && point)
            point->Unadvise(m_dwBrowserEventCookie);
    }
    m_dwBrowserEventCookie = 0;
    Control().ReleaseWebBrowser();
    m_hWndBrowserHost = nullptr;
    m_hWndTree = nullptr;
    m_hWndToolbar = nullptr;
    m_hWndDialogWindow = nullptr;
}

// The steps depend on each other: the splitter is the parent of the tree and browser host, the
// host must exist before the browser can be attached, and the browser must be attached before its
// events can be connected.
template <class T>
HRESULT CStartup<T>::InitDialogWindows(HWND dialog)
{
    RETURN_HR_IF(E_INVALIDARG, dialog == nullptr);
    m_hWndDialogWindow = dialog;
    RECT layout{};
    ::GetClientRect(dialog, &layout);
    RECT header{};
    RECT cancel{};
    // A dialog without this item or the Cancel button leaves that rectangle at zero, so no space
    // is set aside for it.
    if (HWND item = ::GetDlgItem(dialog, IDC_FDTPARAMIDENTCTRL1))
        ::GetClientRect(item, &header);
    if (HWND item = ::GetDlgItem(dialog, IDCANCEL))
        ::GetClientRect(item, &cancel);
    const int headerHeight = header.bottom - header.top;
    // With a client area of 400 by 300, a header 30 high and a Cancel button 20 high, the area
    // runs from 10 to 390 across and from 30 to 250 down. The toolbar then moves its top to 54.
    layout.left += kLayoutMargin;
    layout.right -= kLayoutMargin;
    layout.top += headerHeight;
    layout.bottom -= headerHeight + (cancel.bottom - cancel.top);

    m_hWndToolbar = ::CreateWindowEx(0, TOOLBARCLASSNAME, nullptr,
                                     WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_NODIVIDER |
                                         CCS_NOPARENTALIGN | CCS_NORESIZE,
                                     layout.left, layout.top, layout.right - layout.left, kToolbarHeight, dialog,
                                     nullptr, nullptr, nullptr);
    if (m_hWndToolbar) {
        ::SendMessage(m_hWndToolbar, TB_BUTTONSTRUCTSIZE, kToolbarButtonStructSize, 0);
        // The list is kept in a member because a toolbar does not own its image list and goes on
        // using it for as long as it lives.
        m_toolbarImages.Reset(ImageList_Create(kToolbarImageWidth, kToolbarImageHeight, ILC_COLOR16 | ILC_MASK,
                                               static_cast<int>(std::size(LUMIVEX_ICONS_TOOLBAR)), 0));
        for (WORD icon : LUMIVEX_ICONS_TOOLBAR) {
            if (HICON loaded = ::LoadIcon(AtlGetResourceInstance(), MAKEINTRESOURCE(icon)))
                ImageList_AddIcon(m_toolbarImages.Get(), loaded);
        }
        ::SendMessage(m_hWndToolbar, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(m_toolbarImages.Get()));
        TBBUTTON print{};
        print.iBitmap = kPrintButtonImage;
        print.idCommand = IDC_BTN_PRINT;
        print.fsState = TBSTATE_ENABLED;
        print.fsStyle = BTNS_BUTTON;
        ::SendMessage(m_hWndToolbar, TB_ADDBUTTONS, 1, reinterpret_cast<LPARAM>(&print));
        // Space is taken only if the toolbar exists; without one the splitter starts directly
        // below the header.
        layout.top += kToolbarHeight;
    }

    m_wndSplitter.Create(dialog, layout, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0,
                         IDC_SPLITTER);
    // Child positions count from the splitter's own corner, hence 0, 0. In the 400 by 300 example
    // the pane is 380 by 196 and the splitter bar is later put at 95.
    RECT pane{0, 0, layout.right - layout.left, layout.bottom - layout.top};
    m_hWndTree = ::CreateWindowEx(WS_EX_CLIENTEDGE, WC_TREEVIEW, nullptr,
                                  WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES |
                                      TVS_LINESATROOT | TVS_SHOWSELALWAYS,
                                  0, 0, pane.right, pane.bottom, m_wndSplitter, reinterpret_cast<HMENU>(IDC_TREE),
                                  nullptr, nullptr);
    // Registers the window class used in the next call, which would fail without it. The host
    // takes its window text as the content to load, so the blank page opens at once.
    AtlAxWinInit();
    m_hWndBrowserHost = ::CreateWindowEx(WS_EX_CLIENTEDGE, AX_HOST_WINDOW_CLASS, kBlankPage,
                                         WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, pane.right, pane.bottom,
                                         m_wndSplitter, reinterpret_cast<HMENU>(kBrowserHostId), nullptr, nullptr);
    m_wndSplitter.SetSplitterPanes(m_hWndTree, m_hWndBrowserHost);
    m_wndSplitter.SetSplitterPos((layout.right - layout.left) / 4);

    // A failure leaves the windows in place but without tree pictures or browser events.
    RETURN_IF_FAILED(AttachWebBrowser());
    if (m_hWndTree) {
        m_treeImages.Reset(ImageList_Create(kTreeImageSize, kTreeImageSize, ILC_COLOR16 | ILC_MASK,
                                            static_cast<int>(std::size(LUMIVEX_ICONS_TREE)), 0));
        HICON icons[std::size(LUMIVEX_ICONS_TREE)] = {};
        bool allLoaded = true;
        for (size_t i = 0; i < std::size(LUMIVEX_ICONS_TREE); ++i) {
            icons[i] = ::LoadIcon(AtlGetResourceInstance(), MAKEINTRESOURCE(LUMIVEX_ICONS_TREE[i]));
            allLoaded = allLoaded && icons[i] != nullptr;
        }
        // The tree gets either all icons or none: pictures are chosen by position, and leaving one
        // out would shift those that follow.
        if (allLoaded) {
            for (HICON icon : icons)
                ImageList_AddIcon(m_treeImages.Get(), icon);
            ::SendMessage(m_hWndTree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(m_treeImages.Get()));
        }
    }
    ConnectBrowserEvents();
    // The resize map works on the control's own dialog.
    if (dialog == Control().m_hWnd)
        Control().DlgResize_Init(false, true, WS_CLIPCHILDREN);
    Control().FixKB92905Bug(dialog);
    return S_OK;
}

// Needs the tree window from InitDialogWindows unless a tree has already been built. An error from
// the toolkit's initialization ends the start before the tree is touched.
template <class T>
HRESULT CStartup<T>::RunActiveXInitialize(IUnknown* dtm, VARIANT_BOOL* ok)
{
    // The ids the tree level holds (the constructor gives them; a derived control may change them).
    RETURN_HR_IF(E_UNEXPECTED, Control().GetTreeId() == 0 || Control().GetOkId() == 0 || Control().GetCancelId() == 0 ||
                                   Control().GetApplyId() == 0);
    // Comes first because it may set the application id from the function name, and the menu
    // display check below relies on that id.
    ChooseDialogType();
    HWND dialog = m_hWndDialogWindow ? m_hWndDialogWindow : Control().m_hWnd;
    for (int id : {IDOK, IDCANCEL, static_cast<int>(VQFDT_BUTTON_ID_APPLY)}) {
        if (HWND button = dialog ? ::GetDlgItem(dialog, id) : nullptr)
            ::ShowWindow(button, SW_SHOW);
    }
    if (HWND close = dialog ? ::GetDlgItem(dialog, IDC_BTN_CLOSE) : nullptr)
        ::ShowWindow(close, SW_HIDE);
    if (Control().GetApplicationId() == LUMIVEX_FUNCTION_MENU_DISPLAY) {
        ShowPageOnly();
        Control().DisplayOptions();
    }
    // Naming the class switches off virtual dispatch, so the toolkit's own version runs and not an
    // override in the control.
    RETURN_IF_FAILED(Control().T::Toolkit::ActiveX_Initialize(dtm, ok));
    Control().InitAdditionalStatusbarItems();
    // A repeated initialization finds the root item and keeps the existing tree. The two flags are
    // set before building, so a page shown by it would start with a device read and its pre-edit
    // step still open.
    if (Control().TreeRootItem() == nullptr) {
        RETURN_HR_IF(E_FAIL, m_hWndTree == nullptr);
        Control().SetReadDevice(true);
        Control().SetPreEditDone(false);
        Control().BuildTree(m_hWndTree);
    }
    // Does nothing if InitDialogWindows has already attached the browser.
    RETURN_IF_FAILED(AttachWebBrowser());
    if (Control().GetDialogType() == VQFDT_DLG_ONLINE) {
        Control().SendDtmMessage(LUMIVEX_DTMMSG_ENTER_ONLINE, CComVariant());
        Control().CountOnlineSwitch(1);
    }
    Control().InitializeStatus();
    if (Control().GetDTMState() == kDtmStateConnected)
        Control().SetOnlineParameterStatus(false);
    return S_OK;
}

// The DTM is told only when the type changes from online to another one outside the menu display;
// offline to online and online to online return early. Missing EDD services are no error. If the
// last call fails, its error is returned although the new type is already set.
HRESULT CLumivexCtrl::SetDialogType(LONG type)
{
    // Read before the base class changes the type, since the old value is needed to recognise the
    // end of online work.
    const LONG previous = GetDialogType();
    RETURN_IF_FAILED(Tree::SetDialogType(type));
    if (previous != VQFDT_DLG_ONLINE || type == VQFDT_DLG_ONLINE || GetApplicationId() == LUMIVEX_FUNCTION_MENU_DISPLAY)
        return S_OK;
    CComPtr<IvqFdtEddServices> services;
    if (FAILED(GetEddServices(&services)) || !services)
        return S_OK;
    // The DTM learns that online editing ended.
    return services->SetDialogState(m_bstrInvokeId, CComVariant(0));
}

// Can be called repeatedly; once a browser is held it returns S_OK. A missing window, host or
// browser interface gives E_NOINTERFACE.
template <class T>
HRESULT CStartup<T>::AttachWebBrowser()
{
    if (Control().WebBrowser())
        return S_OK;
    // The handle kept from creating the windows is preferred; the search is for a host that this
    // object did not record.
    HWND host = m_hWndBrowserHost;
    if (host == nullptr) {
        HWND dialog = Control().m_hWnd;
        RETURN_HR_IF(E_NOINTERFACE, dialog == nullptr);
        // The browser host sits in the splitter, below the dialog.
        ItemSearch search{kBrowserHostId, nullptr};
        ::EnumChildWindows(dialog, &FindItem, reinterpret_cast<LPARAM>(&search));
        host = search.found;
    }
    RETURN_HR_IF(E_NOINTERFACE, host == nullptr);
    CComPtr<IUnknown> hosted;
    RETURN_HR_IF(E_NOINTERFACE, FAILED(AtlAxGetControl(host, &hosted)) || !hosted);
    CComQIPtr<IWebBrowser2> browser(hosted);
    RETURN_HR_IF(E_NOINTERFACE, !browser);
    Control().UseWebBrowser(browser);
    return S_OK;
}

template <class T>
HRESULT CStartup<T>::ConnectBrowserEvents()
{
    RETURN_HR_IF(E_NOINTERFACE, !Control().WebBrowser());
    // A second connection would deliver each event twice.
    if (m_dwBrowserEventCookie != 0)
        return S_OK;
    CComQIPtr<IConnectionPointContainer> container(Control().WebBrowser());
    RETURN_HR_IF(E_NOINTERFACE, !container);
    CComPtr<IConnectionPoint> point;
    RETURN_IF_FAILED(container->FindConnectionPoint(DIID_DWebBrowserEvents2, &point));
    // Made once and owned by the control; it holds the plain address, so it neither copies the
    // control nor prolongs its life.
    if (!m_pBrowserEventTarget)
        m_pBrowserEventTarget = std::make_shared<T*>(&Control());
    CComPtr<CBrowserEventSink> sink = MakeComObject<CBrowserEventSink>(m_pBrowserEventTarget);
    RETURN_HR_IF(E_OUTOFMEMORY, !sink);
    // The connection point takes its own reference to the sink, so the local pointer may go. The
    // cookie is what ReleaseBrowser needs to end the connection.
    return point->Advise(static_cast<IDispatch*>(sink), &m_dwBrowserEventCookie);
}

// Worked out on the first call and kept for later ones, including an empty result when the module
// cannot be found.
template <class T>
std::wstring CStartup<T>::ModuleFilePath() const
{
    static const std::wstring path = [] {
        // The address of a function in this module makes dladdr name the library containing the
        // control, not the program that loaded it.
        Dl_info info{};
        if (dladdr(reinterpret_cast<void*>(&FindItem), &info) == 0 || info.dli_fname == nullptr)
            return std::wstring();
        char resolved[PATH_MAX];
        // The loader may report a relative name; realpath makes it absolute, and the reported name
        // is used if that fails.
        return Utf8ToWide(realpath(info.dli_fname, resolved) ? resolved : info.dli_fname);
    }();
    return path;
}

// Moves through three states: waiting for the blank page, waiting for the base page, and ready.
// Events that do not fit the current state are ignored, so other pages cannot trigger the first
// selection.
template <class T>
void CStartup<T>::OnDocumentCompleteExplorer1(IDispatch* frame, VARIANT* url)
{
    if (Control().IsReleasing() || !Control().WebBrowser())
        return;
    // Frames inside a page complete too; only the browser's own navigation is the base page's.
    if (frame == nullptr || !CComPtr<IWebBrowser2>(Control().WebBrowser()).IsEqualObject(frame))
        return;
    CComVariant urlText;
    if (url == nullptr || FAILED(urlText.ChangeType(VT_BSTR, url)))
        return;
    if (!m_bBasePageRequested) {
        if (CComBSTR(urlText.bstrVal) != kBlankPage)
            return;
        m_bstrBasePageUrl = (L"res://" + ModuleFilePath() + L"/" + std::to_wstring(LUMIVEX_RESOURCE_BASE_PAGE)).c_str();
        CComVariant target(m_bstrBasePageUrl);
        Control().WebBrowser()->Navigate2(&target, nullptr, nullptr, nullptr, nullptr);
        m_bBasePageRequested = true;
        return;
    }
    if (IsBasePageReady() || CComBSTR(urlText.bstrVal) != m_bstrBasePageUrl)
        return;
    // Set before the tree selection handler runs at the end, so the handler finds the view ready.
    Control().m_bViewReady = 1;
    CComPtr<IDispatch> dispatch;
    Control().WebBrowser()->get_Document(&dispatch);
    CComQIPtr<IHTMLDocument2> document(dispatch);
    // Without a document only the background colour and the UI handler are left out; the selection
    // handler still runs.
    if (document) {
        CComPtr<IHTMLElement> body;
        document->get_body(&body);
        CComPtr<IHTMLStyle> style;
        if (body && SUCCEEDED(body->get_style(&style)) && style)
            style->put_backgroundColor(CComVariant(kBasePageButtonFace));
        CComQIPtr<ICustomDoc> custom(document);
        CComPtr<IDocHostUIHandler> handler;
        if (custom &&
            SUCCEEDED(Control().QueryInterface(__uuidof(IDocHostUIHandler), reinterpret_cast<void**>(&handler))))
            custom->SetUIHandler(handler);
    }
    // Taken before the selection handler, because showing a page may move the focus.
    SaveFocus();
    Control().RunTreeSelectionHandler();
}

// A nonzero application id decides alone; the function name is consulted only when the id is 0.
template <class T>
void CStartup<T>::ChooseDialogType()
{
    const LONG application = Control().GetApplicationId();
    const CComBSTR functionName(Control().GetFunctionName());
    switch (application) {
    case 0:
        if (functionName == kFunctionMainOperation) {
            Control().m_lApplicationId = LUMIVEX_FUNCTION_MAIN_OPERATION;
            Control().SetDialogType(VQFDT_DLG_OFFLINE);
        } else if (functionName == kFunctionMenuDisplay) {
            // Stored before the dialog type is set, since SetDialogType reads the application id
            // and sends the DTM no end-of-online notice for a menu display.
            Control().m_lApplicationId = LUMIVEX_FUNCTION_MENU_DISPLAY;
            CComBSTR guiType;
            bool found = false;
            // Online needs a menu document whose first GUI type can be read and equals
            // "OnlineDialog"; a missing document, a failed read or another text gives offline.
            const bool online = Control().MenuDocument() &&
                                SUCCEEDED(GetOptionalXMLNodeBSTR(&guiType, &found, Control().MenuDocument(),
                                                                 CComBSTR(MenuVocabulary::kFirstGuiType))) &&
                                found && guiType == kOnlineDialogGuiType;
            Control().SetDialogType(online ? VQFDT_DLG_ONLINE : VQFDT_DLG_OFFLINE);
        }
        break;
    case 13:
    case 4:
    case 9:
    case 10:
        Control().SetDialogType(VQFDT_DLG_OFFLINE);
        break;
    case 5:
    case 8:
    case 12:
        Control().SetDialogType(VQFDT_DLG_ONLINE);
        break;
    // Other ids leave the dialog type as it was; application 7, for example, changes nothing.
    default:
        break;
    }
}

// Both windows are checked because they may not have been created. The tree is only hidden, so it
// can still be filled afterwards.
template <class T>
void CStartup<T>::ShowPageOnly()
{
    if (m_hWndTree)
        ::ShowWindow(m_hWndTree, SW_HIDE);
    if (m_wndSplitter.m_hWnd)
        m_wndSplitter.SetSinglePaneMode(SPLIT_PANE_RIGHT);
}

// GetFocus knows only windows of the calling thread and gives null when none of them has the
// focus.
template <class T>
void CStartup<T>::SaveFocus()
{
    m_hWndSavedFocus = ::GetFocus();
}

// Generates the members for the control here, the one place where their definitions can be seen.
template class CStartup<CLumivexCtrl>;
