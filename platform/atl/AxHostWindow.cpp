/*
 * Turns a control name or an existing object into a hosted ActiveX control and answers that
 * control's calls to its site. CreateControl and AttachControl both end in ActivateControl, which
 * drops the previous control, sets the client site, initialises a new control and tries to
 * activate it in place. The control then calls back through the site methods and reads ambient
 * values through Invoke. The property setters store a value first and then notify the control. All
 * of this turns on m_spControl, which is empty before the first control and after ReleaseControl.
 */
#include "AxHostWindow.h"

#include <cwctype>
#include <mutex>

#include "MemoryStream.h"
#include "platform/com/ComCreate.h"
#include "platform/com/Locale.h"
#include "platform/win/Gdi.h"
#include "platform/win/WinUser.h"

namespace {

// The high bit marks an OLE_COLOR as a system colour index, so SYSTEM_COLOR | COLOR_BTNFACE
// follows the button face colour instead of being read as RGB.
constexpr OLE_COLOR SYSTEM_COLOR = 0x80000000u;

// Guards g_urlFactory, which is shared by every host in the process.
std::mutex g_factoryMutex;
AxUrlControlFactory g_urlFactory;

bool StartsWithNoCase(const std::wstring& text, const std::wstring& prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::towlower(text[i]) != std::towlower(prefix[i]))
            return false;
    }
    return true;
}

void SetVariantLong(VARIANT* result, LONG value)
{
    result->vt = VT_I4;
    result->lVal = value;
}

void SetVariantBool(VARIANT* result, VARIANT_BOOL value)
{
    result->vt = VT_BOOL;
    result->boolVal = value;
}

}  // namespace

void AtlAxSetUrlControlFactory(AxUrlControlFactory factory)
{
    std::lock_guard lock(g_factoryMutex);
    g_urlFactory = std::move(factory);
}

CAxHostWindow::CAxHostWindow()
    : m_backColor(SYSTEM_COLOR | COLOR_BTNFACE), m_foreColor(SYSTEM_COLOR | COLOR_WINDOWTEXT), m_locale(GetUserDefaultLCID())
{
}

// A given window is stored before the name is examined, so it stays set even when creation fails
// later.
HRESULT CAxHostWindow::CreateControl(LPCOLESTR name, HWND window, IStream* stream)
{
    RETURN_HR_IF(E_POINTER, name == nullptr);
    if (window)
        m_hWnd = window;
    std::wstring text(name);
    while (!text.empty() && std::iswspace(text.front()))
        text.erase(text.begin());
    while (!text.empty() && std::iswspace(text.back()))
        text.pop_back();
    RETURN_HR_IF(E_INVALIDARG, text.empty());

    CComPtr<IUnknown> control;
    CLSID clsid{};
    // This test must come before the search for a colon, or "clsid:" would be taken for a URL.
    // substr(6) drops the six characters of that prefix, while an id in braces is parsed as it
    // stands.
    if (text.front() == L'{' || StartsWithNoCase(text, L"clsid:")) {
        const std::wstring idText = text.front() == L'{' ? text : text.substr(6);
        RETURN_HR_IF(REGDB_E_CLASSNOTREG, !GuidFromString(idText, &clsid));
        RETURN_IF_FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                          reinterpret_cast<void**>(&control)));
    } else if (text.find(L':') != std::wstring::npos) {
        AxUrlControlFactory factory;
        {
            // The factory is copied under the lock and called outside it, so a factory that takes
            // long, or that itself creates another URL control, does not block on the mutex.
            std::lock_guard lock(g_factoryMutex);
            factory = g_urlFactory;
        }
        RETURN_HR_IF(REGDB_E_CLASSNOTREG, !factory);
        RETURN_IF_FAILED(factory(text.c_str(), &control));
        // A factory that reports success but hands back nothing counts as a failure, since
        // ActivateControl needs an object.
        RETURN_HR_IF(E_FAIL, !control);
    } else {
        // Program ids are not registered anywhere here.
        return REGDB_E_CLASSNOTREG;
    }
    return ActivateControl(control, stream, true);
}

// The control is taken as already initialised: neither Load nor InitNew is called on it.
HRESULT CAxHostWindow::AttachControl(IUnknown* control, HWND window)
{
    RETURN_HR_IF(E_POINTER, control == nullptr);
    if (window)
        m_hWnd = window;
    return ActivateControl(control, nullptr, false);
}

HRESULT CAxHostWindow::QueryControl(REFIID riid, void** object)
{
    RETURN_HR_IF(E_POINTER, object == nullptr);
    *object = nullptr;
    RETURN_HR_IF(E_NOINTERFACE, !m_spControl);
    return m_spControl->QueryInterface(riid, object);
}

HRESULT CAxHostWindow::ActivateControl(IUnknown* control, IStream* stream, bool initialise)
{
    // The old control goes first, so a failure below leaves the host empty and not with its
    // previous control.
    ReleaseControl();
    CComPtr<IUnknown> held(control);
    CComQIPtr<IOleObject> object(control);
    IOleClientSite* site = static_cast<IOleClientSite*>(this);
    // The site is set before the control loads, so that it can already read ambient properties
    // while it initialises.
    if (object)
        RETURN_IF_FAILED(object->SetClientSite(site));
    if (initialise) {
        CComQIPtr<IPersistStreamInit> persist(control);
        if (persist) {
            // Without a stream the control starts from its defaults. One that lacks
            // IPersistStreamInit is hosted without either call.
            const HRESULT loaded = stream ? persist->Load(stream) : persist->InitNew();
            if (FAILED(loaded)) {
                // Takes the site back, so that the rejected control does not keep a pointer to
                // this host.
                if (object)
                    object->SetClientSite(nullptr);
                return loaded;
            }
        }
    }
    // Stored before DoVerb because activation calls back into this object, and OnPosRectChange,
    // for one, needs m_spControl.
    m_spControl = held;
    if (object && m_hWnd) {
        RECT rect{};
        ::GetClientRect(m_hWnd, &rect);
        // A control that cannot be activated in place stays hosted all the same.
        object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site, 0, m_hWnd, &rect);
    }
    return S_OK;
}

void CAxHostWindow::ReleaseControl()
{
    if (!m_spControl)
        return;
    // The member is emptied first, so calls that come back during the shutdown find no control,
    // while the local reference keeps the object alive to the end. Clearing the client site then
    // breaks the reference cycle between control and host.
    CComPtr<IUnknown> control = std::move(m_spControl);
    if (CComQIPtr<IOleInPlaceObject> inPlace(control); inPlace)
        inPlace->InPlaceDeactivate();
    if (CComQIPtr<IOleObject> object(control); object) {
        object->Close(OLECLOSE_NOSAVE);
        object->SetClientSite(nullptr);
    }
    // Reset here as well, because a control need not report its deactivation through the site.
    m_inPlaceActive = false;
    m_uiActive = false;
}

void CAxHostWindow::OnSize()
{
    if (!m_spControl || !m_hWnd)
        return;
    RECT rect{};
    ::GetClientRect(m_hWnd, &rect);
    if (CComQIPtr<IOleInPlaceObject> inPlace(m_spControl); inPlace)
        inPlace->SetObjectRects(&rect, &rect);
}

// S_FALSE means the message was not used, which is also the answer when there is no control or it
// has no active object.
HRESULT CAxHostWindow::TranslateAccelerator(LPMSG msg)
{
    RETURN_HR_IF(S_FALSE, !m_spControl || msg == nullptr);
    CComQIPtr<IOleInPlaceActiveObject> active(m_spControl);
    RETURN_HR_IF(S_FALSE, !active);
    return active->TranslateAccelerator(msg);
}

void CAxHostWindow::FocusControl()
{
    CComQIPtr<IOleInPlaceActiveObject> active(m_spControl);
    HWND window = nullptr;
    // Focus moves only to a live window of the control's own. A control that reports the host
    // window itself leaves the focus where it is.
    if (active && SUCCEEDED(active->GetWindow(&window)) && window && window != m_hWnd && ::IsWindow(window))
        ::SetFocus(window);
}

// The host offers no container, so a control cannot reach its sibling controls this way.
HRESULT CAxHostWindow::GetContainer(IUnknown** container)
{
    RETURN_HR_IF(E_POINTER, container == nullptr);
    *container = nullptr;
    return E_NOINTERFACE;
}

HRESULT CAxHostWindow::GetWindow(HWND* window)
{
    RETURN_HR_IF(E_POINTER, window == nullptr);
    *window = m_hWnd;
    return m_hWnd ? S_OK : E_FAIL;
}

HRESULT CAxHostWindow::OnInPlaceActivate()
{
    m_inPlaceActive = true;
    return S_OK;
}

HRESULT CAxHostWindow::OnUIActivate()
{
    m_uiActive = true;
    return S_OK;
}

HRESULT CAxHostWindow::GetWindowContext(RECT* position, RECT* clip)
{
    RETURN_HR_IF(E_POINTER, position == nullptr || clip == nullptr);
    RETURN_HR_IF(E_FAIL, !m_hWnd);
    ::GetClientRect(m_hWnd, position);
    *clip = *position;
    return S_OK;
}

HRESULT CAxHostWindow::OnUIDeactivate(BOOL)
{
    m_uiActive = false;
    return S_OK;
}

HRESULT CAxHostWindow::OnInPlaceDeactivate()
{
    m_inPlaceActive = false;
    return S_OK;
}

HRESULT CAxHostWindow::DeactivateAndUndo()
{
    CComQIPtr<IOleInPlaceObject> inPlace(m_spControl);
    return inPlace ? inPlace->UIDeactivate() : S_OK;
}

// Grants whatever rectangle the control asks for. By the OLE protocol the change takes effect only
// when the site calls SetObjectRects. The next OnSize stretches the control to the whole client
// area again.
HRESULT CAxHostWindow::OnPosRectChange(LPCRECT position)
{
    RETURN_HR_IF(E_POINTER, position == nullptr);
    CComQIPtr<IOleInPlaceObject> inPlace(m_spControl);
    return inPlace ? inPlace->SetObjectRects(position, position) : S_OK;
}

HRESULT CAxHostWindow::GetTypeInfoCount(UINT* count)
{
    RETURN_HR_IF(E_POINTER, count == nullptr);
    *count = 0;
    return S_OK;
}

HRESULT CAxHostWindow::GetTypeInfo(UINT, LCID, ITypeInfo** info)
{
    if (info)
        *info = nullptr;
    return E_NOTIMPL;
}

// Answers property reads only; flags that combine a method call with DISPATCH_PROPERTYGET pass
// too. The result is overwritten without being cleared, so it must not own anything on entry. For
// an unknown id the error lets the control fall back on its own default.
HRESULT CAxHostWindow::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*, UINT*)
{
    RETURN_HR_IF(DISP_E_MEMBERNOTFOUND, !(flags & DISPATCH_PROPERTYGET));
    RETURN_HR_IF(E_POINTER, result == nullptr);
    switch (id) {
    case DISPID_AMBIENT_BACKCOLOR:
        SetVariantLong(result, static_cast<LONG>(m_backColor));
        return S_OK;
    case DISPID_AMBIENT_FORECOLOR:
        SetVariantLong(result, static_cast<LONG>(m_foreColor));
        return S_OK;
    case DISPID_AMBIENT_LOCALEID:
        SetVariantLong(result, static_cast<LONG>(m_locale));
        return S_OK;
    case DISPID_AMBIENT_USERMODE:
        SetVariantBool(result, m_userMode);
        return S_OK;
    case DISPID_AMBIENT_MESSAGEREFLECT:
        SetVariantBool(result, m_messageReflect);
        return S_OK;
    case DISPID_AMBIENT_UIDEAD:
    case DISPID_AMBIENT_SHOWGRABHANDLES:
    case DISPID_AMBIENT_SHOWHATCHING:
        SetVariantBool(result, VARIANT_FALSE);
        return S_OK;
    case DISPID_AMBIENT_DISPLAYNAME:
        result->vt = VT_BSTR;
        // The caller gets its own copy of the string and must free it, usually with VariantClear.
        result->bstrVal = m_displayName.Copy();
        return S_OK;
    default:
        return DISP_E_MEMBERNOTFOUND;
    }
}

// Setters call this after storing, because the control may read the new value back through Invoke
// during the notification. With no control the value simply waits for the next one.
void CAxHostWindow::NotifyAmbientChange(DISPID dispid)
{
    if (CComQIPtr<IOleControl> control(m_spControl); control)
        control->OnAmbientPropertyChange(dispid);
}

HRESULT CAxHostWindow::put_BackColor(OLE_COLOR color)
{
    m_backColor = color;
    NotifyAmbientChange(DISPID_AMBIENT_BACKCOLOR);
    return S_OK;
}

HRESULT CAxHostWindow::get_BackColor(OLE_COLOR* color)
{
    RETURN_HR_IF(E_POINTER, color == nullptr);
    *color = m_backColor;
    return S_OK;
}

HRESULT CAxHostWindow::put_ForeColor(OLE_COLOR color)
{
    m_foreColor = color;
    NotifyAmbientChange(DISPID_AMBIENT_FORECOLOR);
    return S_OK;
}

HRESULT CAxHostWindow::get_ForeColor(OLE_COLOR* color)
{
    RETURN_HR_IF(E_POINTER, color == nullptr);
    *color = m_foreColor;
    return S_OK;
}

HRESULT CAxHostWindow::put_UserMode(VARIANT_BOOL userMode)
{
    // Any nonzero input becomes VARIANT_TRUE, so 1 is stored as -1 and a control comparing with
    // VARIANT_TRUE gets a match.
    m_userMode = userMode ? VARIANT_TRUE : VARIANT_FALSE;
    NotifyAmbientChange(DISPID_AMBIENT_USERMODE);
    return S_OK;
}

HRESULT CAxHostWindow::get_UserMode(VARIANT_BOOL* userMode)
{
    RETURN_HR_IF(E_POINTER, userMode == nullptr);
    *userMode = m_userMode;
    return S_OK;
}

HRESULT CAxHostWindow::put_LocaleID(LCID locale)
{
    m_locale = locale;
    NotifyAmbientChange(DISPID_AMBIENT_LOCALEID);
    return S_OK;
}

HRESULT CAxHostWindow::get_LocaleID(LCID* locale)
{
    RETURN_HR_IF(E_POINTER, locale == nullptr);
    *locale = m_locale;
    return S_OK;
}

HRESULT CAxHostWindow::put_DisplayName(BSTR name)
{
    // The length comes from the BSTR itself and not from a terminator, so embedded null characters
    // count. A null name is a valid empty BSTR and clears the display name.
    m_displayName = CComBSTR(name ? std::wstring_view(name, SysStringLen(name)) : std::wstring_view());
    NotifyAmbientChange(DISPID_AMBIENT_DISPLAYNAME);
    return S_OK;
}

HRESULT CAxHostWindow::get_DisplayName(BSTR* name)
{
    RETURN_HR_IF(E_POINTER, name == nullptr);
    return m_displayName.CopyTo(name);
}

HRESULT CAxHostWindow::put_MessageReflect(VARIANT_BOOL reflect)
{
    m_messageReflect = reflect ? VARIANT_TRUE : VARIANT_FALSE;
    NotifyAmbientChange(DISPID_AMBIENT_MESSAGEREFLECT);
    return S_OK;
}

HRESULT CAxHostWindow::get_MessageReflect(VARIANT_BOOL* reflect)
{
    RETURN_HR_IF(E_POINTER, reflect == nullptr);
    *reflect = m_messageReflect;
    return S_OK;
}
