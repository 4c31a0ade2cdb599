/*
 * Registers the host window class, ties one CAxHostWindow to each of its windows and builds
 * dialogs whose items are controls. The window procedure makes the host at WM_CREATE, keeps it in
 * a window property and passes size, focus and forwarded messages to it until WM_DESTROY. The Atl
 * functions find the host through the same property, and the CAxWindow methods go through those
 * functions with their own handle. In a dialog, each rewritten item carries its creation data to
 * WM_CREATE, so the class must be registered before the dialog is made.
 */
#include "AxWindow.h"

#include "MemoryStream.h"
#include "platform/win/WindowResources.h"

namespace {

constexpr const wchar_t* HOST_PROPERTY = L"LumivexAxHost";

// The pointer is borrowed, since the reference belongs to the window. It is null when the property
// is not there, as before WM_CREATE or after WM_DESTROY.
CAxHostWindow* HostOf(HWND hwnd) { return static_cast<CAxHostWindow*>(::GetProp(hwnd, HOST_PROPERTY)); }

LRESULT OnCreate(HWND hwnd, const CREATESTRUCT* create)
{
    CComPtr<CAxHostWindow> host = MakeComObject<CAxHostWindow>();
    // Returning -1 from WM_CREATE makes the creation of the window fail.
    if (!host)
        return -1;
    host->SetHostWindow(hwnd);
    // The window holds one reference to its host until it is destroyed.
    ::SetProp(hwnd, HOST_PROPERTY, host.Detach());
    const int length = ::GetWindowTextLength(hwnd);
    if (length == 0)
        return 0;
    // One extra character leaves room for the terminator GetWindowText writes; resize then cuts
    // the string to what was copied. A text of 38 characters uses a buffer of 39.
    std::wstring name(static_cast<size_t>(length) + 1, L'\0');
    name.resize(static_cast<size_t>(::GetWindowText(hwnd, name.data(), length + 1)));

    CComPtr<IStream> stream;
    // The cast is unchecked: whoever creates a window of this class must pass null or an
    // AxHostCreateData as its creation parameter.
    const auto* data = create ? static_cast<const AxHostCreateData*>(create->lpCreateParams) : nullptr;
    // In all other cases the stream stays null, and the host calls InitNew instead of Load.
    if (data && data->message == WM_OCC_LOADFROMSTREAM && data->size > 0)
        CreateMemoryStream(data->data, data->size, &stream);
    // A control that cannot be made leaves an empty host: its users find no control.
    HostOf(hwnd)->CreateControl(name.c_str(), hwnd, stream);
    return 0;
}

void OnDestroy(HWND hwnd)
{
    CComPtr<CAxHostWindow> host;
    // The property is removed first, so messages sent during the shutdown find no host. Attach
    // takes over the window's reference without adding one, and it is released on return.
    host.Attach(static_cast<CAxHostWindow*>(::RemoveProp(hwnd, HOST_PROPERTY)));
    if (host) {
        // Released while the window is still set, so the control can ask its site for the window
        // as it deactivates.
        host->ReleaseControl();
        host->SetHostWindow(nullptr);
    }
}

LRESULT AxHostWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        return OnCreate(hwnd, reinterpret_cast<const CREATESTRUCT*>(lParam));
    case WM_DESTROY:
        OnDestroy(hwnd);
        return 0;
    case WM_SIZE:
        if (CAxHostWindow* host = HostOf(hwnd))
            host->OnSize();
        return 0;
    case WM_FORWARDMSG:
        // The lParam points to the forwarded MSG; 1 tells the sender that the control used it.
        if (CAxHostWindow* host = HostOf(hwnd))
            return host->TranslateAccelerator(reinterpret_cast<LPMSG>(lParam)) == S_OK ? 1 : 0;
        return 0;
    case WM_SETFOCUS:
        if (CAxHostWindow* host = HostOf(hwnd))
            host->FocusControl();
        return 0;
    default:
        return ::DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace

BOOL AtlAxWinInit()
{
    // The static initialiser runs once, even with several threads, and its result is kept, failure
    // included. A class that is already registered counts as success.
    static const BOOL registered = [] {
        WNDCLASSEX windowClass{};
        windowClass.cbSize = sizeof(WNDCLASSEX);
        windowClass.style = CS_GLOBALCLASS;
        windowClass.lpfnWndProc = AxHostWindowProc;
        windowClass.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
        windowClass.lpszClassName = AX_HOST_WINDOW_CLASS;
        WNDCLASSEX existing{};
        return ::RegisterClassEx(&windowClass) != 0 || ::GetClassInfoEx(nullptr, AX_HOST_WINDOW_CLASS, &existing) ? TRUE : FALSE;
    }();
    return registered;
}

HRESULT AtlAxGetHost(HWND hwnd, IUnknown** host)
{
    RETURN_HR_IF(E_POINTER, host == nullptr);
    *host = nullptr;
    CAxHostWindow* object = ::IsWindow(hwnd) ? HostOf(hwnd) : nullptr;
    RETURN_HR_IF(E_FAIL, object == nullptr);
    return object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(host));
}

HRESULT AtlAxGetControl(HWND hwnd, IUnknown** control)
{
    RETURN_HR_IF(E_POINTER, control == nullptr);
    *control = nullptr;
    CAxHostWindow* object = ::IsWindow(hwnd) ? HostOf(hwnd) : nullptr;
    RETURN_HR_IF(E_FAIL, object == nullptr);
    return object->QueryControl(IID_IUnknown, reinterpret_cast<void**>(control));
}

// The host argument is optional. It is cleared first, so it stays null when attaching fails.
HRESULT AtlAxAttachControl(IUnknown* control, HWND hwnd, IUnknown** host)
{
    if (host)
        *host = nullptr;
    CAxHostWindow* object = ::IsWindow(hwnd) ? HostOf(hwnd) : nullptr;
    RETURN_HR_IF(E_FAIL, object == nullptr);
    RETURN_IF_FAILED(object->AttachControl(control, hwnd));
    if (host)
        return object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(host));
    return S_OK;
}

HRESULT AtlGetDlgControl(HWND dialog, int id, REFIID riid, void** object)
{
    RETURN_HR_IF(E_POINTER, object == nullptr);
    *object = nullptr;
    const HWND item = ::GetDlgItem(dialog, id);
    RETURN_HR_IF(E_FAIL, item == nullptr);
    CComPtr<IUnknown> control;
    RETURN_IF_FAILED(AtlAxGetControl(item, &control));
    // The query goes to the hosted control, not to its host object.
    return control->QueryInterface(riid, object);
}

HWND AtlAxCreateDialogIndirect(HINSTANCE instance, const DialogTemplate* dialog, HWND parent, DLGPROC procedure,
                               LPARAM initParam)
{
    if (dialog == nullptr)
        return nullptr;
    AtlAxWinInit();
    // The rewriting is done on a copy, so the resource itself keeps its class ids.
    DialogTemplate hosted = *dialog;
    // Sized in full at once, because items keep pointers to its elements and growth would move
    // them. It must live until CreateDialogIndirectParam returns, by which time the items have
    // been created.
    std::vector<AxHostCreateData> creation(hosted.items.size());
    for (size_t i = 0; i < hosted.items.size(); ++i) {
        DialogItemTemplate& item = hosted.items[i];
        if (item.className.empty() || item.className.front() != L'{')
            continue;
        // The class id moves into the window text, where OnCreate reads the control's name.
        item.text = item.className;
        item.className = AX_HOST_WINDOW_CLASS;
        if (const DialogInitEntry* init = dialog->InitDataFor(item.id)) {
            creation[i].message = init->message;
            // Points into the caller's template without copying, so that template must also
            // outlive the call.
            creation[i].data = init->data.data();
            creation[i].size = static_cast<ULONG>(init->data.size());
        } else {
            creation[i].message = WM_OCC_INITNEW;
        }
        item.creationParam = &creation[i];
    }
    return ::CreateDialogIndirectParam(instance, &hosted, parent, procedure, initParam);
}

HWND AtlAxCreateDialog(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC procedure, LPARAM initParam)
{
    auto dialog = FindDialogResource(instance, templateName);
    if (!dialog) {
        ::SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    // The local owner keeps the template alive until the dialog has been created.
    return AtlAxCreateDialogIndirect(instance, dialog.get(), parent, procedure, initParam);
}

HRESULT CAxWindow::CreateControl(LPCOLESTR name, IStream* stream)
{
    CComPtr<IAxWinHostWindow> host;
    // Fails with E_FAIL when m_hWnd is not a live host window, so the window must be created
    // first.
    RETURN_IF_FAILED(QueryHost(&host));
    return host->CreateControl(name, m_hWnd, stream);
}

HRESULT CAxWindow::AttachControl(IUnknown* control, IUnknown** host)
{
    return AtlAxAttachControl(control, m_hWnd, host);
}

HRESULT CAxWindow::QueryHost(REFIID riid, void** object) const
{
    RETURN_HR_IF(E_POINTER, object == nullptr);
    *object = nullptr;
    CComPtr<IUnknown> host;
    RETURN_IF_FAILED(AtlAxGetHost(m_hWnd, &host));
    return host->QueryInterface(riid, object);
}

HRESULT CAxWindow::QueryControl(REFIID riid, void** object) const
{
    RETURN_HR_IF(E_POINTER, object == nullptr);
    *object = nullptr;
    CComPtr<IUnknown> control;
    RETURN_IF_FAILED(AtlAxGetControl(m_hWnd, &control));
    return control->QueryInterface(riid, object);
}
