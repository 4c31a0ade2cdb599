/*
 * Implements the COM faces of a windowed control: creation, persistence of its extent, in-place
 * activation by a container, and the answers its embedded browser asks for. The extent in HIMETRIC
 * (m_cx, m_cy) and its dirty flag are shared by Load, Save, InitNew and the extent methods, and do
 * not follow the window's size. A showing verb in DoVerb creates the window when none exists, and
 * Close and InPlaceDeactivate destroy it. Calls that need the window find it through
 * ControlWindow.
 */
#include "CLumivexCtrlObject.h"

#include <cstring>
#include <new>

#include "FDT_Toolkit/interfaces/IvqFdtTranslationService.h"
#include "LumivexClassIds.h"
#include "platform/com/ComVariant.h"
#include "platform/win/WinUser.h"
#include "platform/win/WindowMessages.h"

namespace {

// Dialog 109 is 461 x 301 dialog units in "MS Sans Serif" 8, whose base units are 6 x 13 pixels.
constexpr int kDialogWidthUnits = 461;
constexpr int kDialogHeightUnits = 301;
constexpr int kBaseUnitX = 6;
constexpr int kBaseUnitY = 13;
constexpr int kPixelsPerInch = 96;
// A HIMETRIC unit is 0.01 mm, so an inch of 25.4 mm holds 2540.
constexpr int kHimetricPerInch = 2540;

// The dialog flag stops text selection in the pages, and the client-hit flag lets the browser
// become active only on a click in its client area, not on a scroll bar.
constexpr DWORD kHostInfoFlags = DOCHOSTUIFLAG_DIALOG | DOCHOSTUIFLAG_NO3DBORDER | DOCHOSTUIFLAG_ACTIVATE_CLIENTHIT_ONLY;
constexpr std::wstring_view kPrivateScheme = L"private:";
constexpr std::wstring_view kResourceScheme = L"res://";

// a * b / c rounded to the nearest, as the platform's MulDiv does.
constexpr LONG ScaledRounded(LONG a, LONG b, LONG c) { return static_cast<LONG>((static_cast<long long>(a) * b + c / 2) / c); }

}  // namespace

CComPtr<CLumivexCtrlObject> MakeLumivexCtrlObject()
{
    return CComPtr<CLumivexCtrlObject>(new (std::nothrow) CLumivexCtrlObject());
}

HRESULT CLumivexCtrlObject::CreateInstance(IUnknown* outer, REFIID riid, void** object)
{
    RETURN_HR_IF(E_POINTER, object == nullptr);
    *object = nullptr;
    // The toolkit's interfaces count their own references, so the object cannot live inside another.
    RETURN_HR_IF(CLASS_E_NOAGGREGATION, outer != nullptr);
    // This local reference keeps the object alive during QueryInterface. If the interface is
    // refused, leaving the scope releases the object and *object stays null.
    CComPtr<CLumivexCtrlObject> control = MakeLumivexCtrlObject();
    RETURN_HR_IF(E_OUTOFMEMORY, !control);
    return control->QueryInterface(riid, object);
}

// S_OK tells the browser that the host has dealt with the menu; another answer would bring up the
// browser's own.
HRESULT CLumivexCtrlObject::ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*)
{
    // The pages have no context menu.
    return S_OK;
}

HRESULT CLumivexCtrlObject::GetHostInfo(DOCHOSTUIINFO* info)
{
    RETURN_HR_IF(E_POINTER, info == nullptr);
    info->dwFlags = kHostInfoFlags;
    info->dwDoubleClick = DOCHOSTUIDBLCLK_DEFAULT;
    return S_OK;
}

HRESULT CLumivexCtrlObject::GetOptionKeyPath(LPOLESTR* key, DWORD)
{
    if (key)
        *key = nullptr;
    // With no key path given, the browser keeps its default registry settings.
    return S_FALSE;
}

HRESULT CLumivexCtrlObject::GetDropTarget(IUnknown*, IUnknown** replacement)
{
    if (replacement)
        *replacement = nullptr;
    return E_NOTIMPL;
}

HRESULT CLumivexCtrlObject::GetExternal(IDispatch** external)
{
    RETURN_HR_IF(E_POINTER, external == nullptr);
    *external = nullptr;
    CComPtr<IDispatch> dispatch;
    // The reference gained here passes to the browser through Detach. Page scripts reach this
    // IDispatch as window.external.
    if (FAILED(QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch))) || !dispatch)
        return E_FAIL;
    *external = dispatch.Detach();
    return S_OK;
}

HRESULT CLumivexCtrlObject::TranslateUrl(DWORD, LPWSTR url, LPWSTR* translated)
{
    RETURN_HR_IF(E_POINTER, translated == nullptr);
    *translated = nullptr;
    if (url == nullptr)
        return S_FALSE;
    const std::wstring_view text(url);
    // The comparison is case-sensitive, and substr shortens itself for text briefer than the
    // scheme, so such text simply doesn't match.
    if (text.substr(0, kPrivateScheme.size()) != kPrivateScheme)
        return S_FALSE;
    // Only a path inside the module may follow, so a page cannot reach past the module's resources.
    const std::wstring_view rest = text.substr(kPrivateScheme.size());
    if (rest.empty() || rest.front() != L'/')
        return S_FALSE;
    const std::wstring resource = std::wstring(kResourceScheme) + LumivexModule::FilePath() + std::wstring(rest);
    // The browser frees the string with CoTaskMemFree, so it must come from the COM task
    // allocator. The extra character is the terminator.
    auto* memory = static_cast<LPWSTR>(CoTaskMemAlloc((resource.size() + 1) * sizeof(wchar_t)));
    RETURN_HR_IF(E_OUTOFMEMORY, memory == nullptr);
    std::memcpy(memory, resource.c_str(), (resource.size() + 1) * sizeof(wchar_t));
    *translated = memory;
    return S_OK;
}

HRESULT CLumivexCtrlObject::FilterDataObject(IUnknown*, IUnknown** replacement)
{
    if (replacement)
        *replacement = nullptr;
    return S_FALSE;
}

HRESULT CLumivexCtrlObject::GetClassID(CLSID* clsid)
{
    RETURN_HR_IF(E_POINTER, clsid == nullptr);
    *clsid = CLSID_LumivexCtrl;
    return S_OK;
}

HRESULT CLumivexCtrlObject::Load(IStream* stream)
{
    CComQIPtr<ISequentialStream> bytes(stream);
    RETURN_HR_IF(E_POINTER, !bytes);
    // The stream holds width, then height, as two raw ULONGs (8 bytes). Save writes the same
    // layout, so both must change together.
    ULONG extent[2] = {0, 0};
    ULONG read = 0;
    RETURN_IF_FAILED(bytes->Read(extent, sizeof(extent), &read));
    // A stream may report success at its end with fewer bytes, so the count is checked too. The
    // members are assigned only afterwards, so a failed load leaves the previous extent intact.
    RETURN_HR_IF(E_FAIL, read != sizeof(extent));
    m_cx = extent[0];
    m_cy = extent[1];
    m_extentDirty = false;
    return S_OK;
}

HRESULT CLumivexCtrlObject::Save(IStream* stream, BOOL clearDirty)
{
    CComQIPtr<ISequentialStream> bytes(stream);
    RETURN_HR_IF(E_POINTER, !bytes);
    const ULONG extent[2] = {m_cx, m_cy};
    ULONG written = 0;
    RETURN_IF_FAILED(bytes->Write(extent, sizeof(extent), &written));
    RETURN_HR_IF(E_FAIL, written != sizeof(extent));
    // Reached only after a complete write, so a failed save leaves the extent dirty.
    if (clearDirty)
        m_extentDirty = false;
    return S_OK;
}

HRESULT CLumivexCtrlObject::InitNew()
{
    // A horizontal dialog unit is a quarter of the base width: 461 * 6 / 4 = 691.5 rounds to 692
    // pixels, which gives 18309 HIMETRIC.
    m_cx = static_cast<ULONG>(ScaledRounded(ScaledRounded(kDialogWidthUnits, kBaseUnitX, 4), kHimetricPerInch, kPixelsPerInch));
    // A vertical unit is an eighth of the base height: 301 * 13 / 8 rounds to 489 pixels, which
    // gives 12938 HIMETRIC.
    m_cy = static_cast<ULONG>(ScaledRounded(ScaledRounded(kDialogHeightUnits, kBaseUnitY, 8), kHimetricPerInch, kPixelsPerInch));
    m_extentDirty = false;
    return S_OK;
}

void CLumivexCtrlObject::SetExtentHimetric(ULONG cx, ULONG cy)
{
    m_cx = cx;
    m_cy = cy;
    m_extentDirty = true;
}

HWND CLumivexCtrlObject::ControlWindow() const { return m_hWnd; }

HRESULT CLumivexCtrlObject::SetClientSite(IOleClientSite* site)
{
    m_spClientSite = site;
    return S_OK;
}

HRESULT CLumivexCtrlObject::GetClientSite(IOleClientSite** site)
{
    RETURN_HR_IF(E_POINTER, site == nullptr);
    *site = CComPtr<IOleClientSite>(m_spClientSite).Detach();
    return S_OK;
}

HRESULT CLumivexCtrlObject::Close(DWORD)
{
    return InPlaceDeactivate();
}

HRESULT CLumivexCtrlObject::DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND parent, LPCRECT position)
{
    // A site already held wins over the one passed with the verb.
    if (site && !m_spClientSite)
        m_spClientSite = site;
    switch (verb) {
    case OLEIVERB_PRIMARY:
    case OLEIVERB_SHOW:
    case OLEIVERB_INPLACEACTIVATE:
    case OLEIVERB_UIACTIVATE:
        break;
    case OLEIVERB_HIDE:
        if (HWND window = ControlWindow())
            ::ShowWindow(window, SW_HIDE);
        return S_OK;
    default:
        return E_NOTIMPL;
    }
    HWND window = ControlWindow();
    if (!window) {
        // A parent is needed only for creation; with an existing window the argument is ignored.
        RETURN_HR_IF(E_INVALIDARG, parent == nullptr);
        // The toolkit's dialog frame makes dialog 109 in the parent.
        window = Create(parent);
        RETURN_HR_IF(E_FAIL, window == nullptr);
    }
    if (position)
        SetObjectRects(position, position);
    if (verb == OLEIVERB_UIACTIVATE) {
        if (CComQIPtr<IOleInPlaceSite> inPlaceSite(m_spClientSite); inPlaceSite)
            return inPlaceSite->OnUIActivate();
    }
    return S_OK;
}

HRESULT CLumivexCtrlObject::GetAmbientUserMode(BOOL& userMode)
{
    // Set before anything can fail, so a caller that gets an error still reads user mode.
    userMode = TRUE;
    CComQIPtr<IDispatch> ambient(m_spClientSite);
    RETURN_HR_IF(E_FAIL, !ambient);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    CComVariant value;
    RETURN_IF_FAILED(ambient->Invoke(DISPID_AMBIENT_USERMODE, GUID_NULL, 0, DISPATCH_PROPERTYGET, &none, &value, nullptr,
                                     nullptr));
    RETURN_HR_IF(E_FAIL, value.vt != VT_BOOL);
    // VARIANT_TRUE is -1, so the value is normalised to TRUE or FALSE instead of being copied.
    userMode = value.boolVal != VARIANT_FALSE ? TRUE : FALSE;
    return S_OK;
}

HRESULT CLumivexCtrlObject::InPlaceActivate(LONG verb)
{
    HWND window = ControlWindow();
    // Without a window the parent is null and DoVerb answers a showing verb with E_INVALIDARG, so
    // the first activation has to come through DoVerb with a parent.
    return DoVerb(verb, nullptr, m_spClientSite, 0, window ? ::GetParent(window) : nullptr, nullptr);
}

HRESULT CLumivexCtrlObject::SetExtent(DWORD aspect, SIZEL* size)
{
    RETURN_HR_IF(E_POINTER, size == nullptr);
    RETURN_HR_IF(E_INVALIDARG, aspect != DVASPECT_CONTENT);
    SetExtentHimetric(static_cast<ULONG>(size->cx), static_cast<ULONG>(size->cy));
    return S_OK;
}

HRESULT CLumivexCtrlObject::GetExtent(DWORD aspect, SIZEL* size)
{
    RETURN_HR_IF(E_POINTER, size == nullptr);
    RETURN_HR_IF(E_INVALIDARG, aspect != DVASPECT_CONTENT);
    // Both zero means no usable extent was loaded or set, so the dialog's default size is filled
    // in first.
    if (m_cx == 0 && m_cy == 0)
        InitNew();
    size->cx = static_cast<LONG>(m_cx);
    size->cy = static_cast<LONG>(m_cy);
    return S_OK;
}

HRESULT CLumivexCtrlObject::GetWindow(HWND* window)
{
    RETURN_HR_IF(E_POINTER, window == nullptr);
    *window = ControlWindow();
    return *window ? S_OK : E_FAIL;
}

HRESULT CLumivexCtrlObject::InPlaceDeactivate()
{
    if (HWND window = ControlWindow())
        ::DestroyWindow(window);
    return S_OK;
}

// The clip rectangle is ignored. Width and height are differences of edges: left 10 and right 110
// make 100 pixels.
HRESULT CLumivexCtrlObject::SetObjectRects(LPCRECT position, LPCRECT)
{
    RETURN_HR_IF(E_POINTER, position == nullptr);
    if (HWND window = ControlWindow())
        ::SetWindowPos(window, nullptr, position->left, position->top, position->right - position->left,
                       position->bottom - position->top, SWP_NOZORDER | SWP_NOACTIVATE);
    return S_OK;
}

HRESULT CLumivexCtrlObject::TranslateAccelerator(LPMSG msg)
{
    RETURN_HR_IF(E_POINTER, msg == nullptr);
    // The browser gets the key first, so that editing and navigation keys work inside a page.
    // S_FALSE at the end hands an unused key back to the container.
    CComQIPtr<IOleInPlaceActiveObject> browser(WebBrowser());
    if (browser && browser->TranslateAccelerator(msg) == S_OK)
        return S_OK;
    // The rest is the dialog frame's: Escape, Return, the tab order and the default button.
    HRESULT result = S_OK;
    return PreTranslateAccelerator(msg, result) ? S_OK : S_FALSE;
}
