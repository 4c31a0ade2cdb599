#pragma once
// The host of one ActiveX control in a window (class "AtlAxWin"): it creates the control by class id
// (or a URL, through the URL control factory), loads it from its initialisation data, activates it
// in place, answers as its client site and in-place site, and gives it ambient properties.
#include <functional>

#include "OleControlInterfaces.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComObject.h"

class CAxHostWindow : public ComObject<IAxWinHostWindow, IOleClientSite, IOleInPlaceSite, IAxWinAmbientDispatch> {
public:
    CAxHostWindow();

    // IAxWinHostWindow
    HRESULT CreateControl(LPCOLESTR name, HWND window, IStream* stream) override;
    HRESULT AttachControl(IUnknown* control, HWND window) override;
    HRESULT QueryControl(REFIID riid, void** object) override;

    // IOleClientSite
    HRESULT SaveObject() override { return E_NOTIMPL; }
    HRESULT GetContainer(IUnknown** container) override;
    HRESULT ShowObject() override { return S_OK; }
    HRESULT OnShowWindow(BOOL) override { return S_OK; }
    HRESULT RequestNewObjectLayout() override { return E_NOTIMPL; }

    // IOleInPlaceSite
    HRESULT GetWindow(HWND* window) override;
    HRESULT ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    HRESULT CanInPlaceActivate() override { return m_hWnd ? S_OK : S_FALSE; }
    HRESULT OnInPlaceActivate() override;
    HRESULT OnUIActivate() override;
    HRESULT GetWindowContext(RECT* position, RECT* clip) override;
    HRESULT OnUIDeactivate(BOOL) override;
    HRESULT OnInPlaceDeactivate() override;
    HRESULT DiscardUndoState() override { return S_OK; }
    HRESULT DeactivateAndUndo() override;
    HRESULT OnPosRectChange(LPCRECT position) override;

    // IDispatch: the ambient properties by their dispatch ids.
    HRESULT GetTypeInfoCount(UINT* count) override;
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* exception, UINT* argumentError) override;

    // IAxWinAmbientDispatch
    HRESULT put_BackColor(OLE_COLOR color) override;
    HRESULT get_BackColor(OLE_COLOR* color) override;
    HRESULT put_ForeColor(OLE_COLOR color) override;
    HRESULT get_ForeColor(OLE_COLOR* color) override;
    HRESULT put_UserMode(VARIANT_BOOL userMode) override;
    HRESULT get_UserMode(VARIANT_BOOL* userMode) override;
    HRESULT put_LocaleID(LCID locale) override;
    HRESULT get_LocaleID(LCID* locale) override;
    HRESULT put_DisplayName(BSTR name) override;
    HRESULT get_DisplayName(BSTR* name) override;
    HRESULT put_MessageReflect(VARIANT_BOOL reflect) override;
    HRESULT get_MessageReflect(VARIANT_BOOL* reflect) override;

    // The window side.
    void SetHostWindow(HWND window) { m_hWnd = window; }
    HWND HostWindow() const { return m_hWnd; }
    // Deactivates, closes and lets go of the control.
    void ReleaseControl();
    void OnSize();
    // S_OK when the control took the key message.
    HRESULT TranslateAccelerator(LPMSG msg);
    void FocusControl();
    bool IsInPlaceActive() const { return m_inPlaceActive; }
    bool IsUIActive() const { return m_uiActive; }

private:
    HRESULT ActivateControl(IUnknown* control, IStream* stream, bool initialise);
    void NotifyAmbientChange(DISPID dispid);

    HWND m_hWnd = nullptr;
    CComPtr<IUnknown> m_spControl;
    OLE_COLOR m_backColor;
    OLE_COLOR m_foreColor;
    VARIANT_BOOL m_userMode = VARIANT_TRUE;
    VARIANT_BOOL m_messageReflect = VARIANT_TRUE;
    LCID m_locale;
    CComBSTR m_displayName;
    bool m_inPlaceActive = false;
    bool m_uiActive = false;
};

// Creates a control for a URL (the web browser, say); the browser layer installs it.
using AxUrlControlFactory = std::function<HRESULT(LPCOLESTR url, IUnknown** control)>;
void AtlAxSetUrlControlFactory(AxUrlControlFactory factory);

// The creation data of a host window made from a dialog item (lpCreateParams of "AtlAxWin"): the
// item's initialisation data, when it has some.
struct AxHostCreateData {
    UINT message = 0;  // WM_OCC_LOADFROMSTREAM or WM_OCC_INITNEW
    const BYTE* data = nullptr;
    ULONG size = 0;
};
