#pragma once
// A control for hosting tests: answers the OLE interfaces a host talks to and records every call.
#include <string>
#include <vector>

#include "platform/atl/OleControlInterfaces.h"
#include "platform/com/ComObject.h"

inline constexpr CLSID CLSID_TestControl = {0x5D0B1A11, 0x2C3D, 0x4E5F, {0x81, 0x92, 0xA3, 0xB4, 0xC5, 0xD6, 0xE7, 0xF8}};

class TestControl : public ComObject<IOleObject, IOleInPlaceObject, IOleInPlaceActiveObject, IOleControl, IPersistStreamInit> {
public:
    // IOleObject
    HRESULT SetClientSite(IOleClientSite* site) override;
    HRESULT GetClientSite(IOleClientSite** site) override;
    HRESULT Close(DWORD saveOption) override;
    HRESULT DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND parent, LPCRECT position) override;
    HRESULT SetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
    HRESULT GetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
    // IOleWindow (both in-place interfaces)
    HRESULT GetWindow(HWND* window) override;
    HRESULT ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    // IOleInPlaceObject
    HRESULT InPlaceDeactivate() override;
    HRESULT UIDeactivate() override { return S_OK; }
    HRESULT SetObjectRects(LPCRECT position, LPCRECT clip) override;
    HRESULT ReactivateAndUndo() override { return E_NOTIMPL; }
    // IOleInPlaceActiveObject
    HRESULT TranslateAccelerator(LPMSG msg) override;
    HRESULT OnFrameWindowActivate(BOOL) override { return S_OK; }
    HRESULT OnDocWindowActivate(BOOL) override { return S_OK; }
    HRESULT EnableModeless(BOOL) override { return S_OK; }
    // IOleControl
    HRESULT OnAmbientPropertyChange(DISPID dispid) override;
    HRESULT FreezeEvents(BOOL) override { return S_OK; }
    // IPersistStreamInit
    HRESULT GetClassID(CLSID* clsid) override;
    HRESULT IsDirty() override { return S_FALSE; }
    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream*, BOOL) override { return E_NOTIMPL; }
    HRESULT InitNew() override;

    std::vector<std::wstring> calls;
    std::vector<BYTE> loaded;
    CComPtr<IOleClientSite> site;
    HWND window = nullptr;  // the control's own window, a child of the host
    WPARAM acceptedKey = 0;  // a WM_KEYDOWN with this key is taken
    RECT lastRect{};

    // The last control the test class factory made.
    static TestControl* last;
};

void RegisterTestControl();
