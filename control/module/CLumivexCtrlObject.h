#pragma once
// The control as the module's class factory hands it out: CLumivexCtrl with the module's COM surface.
// It answers ILumivex and IDispatch first (calls by the type library's dispatch ids and names), then
// the toolkit's interfaces, then the OLE control interfaces that in-place activation needs (the window
// is the toolkit's dialog, made on activation and ended on deactivation), IPersistStreamInit (the persisted extent "_cx"/"_cy") and last the
// browser's IDocHostUIHandler, which makes it the host of the pages and their window.external. It
// holds the module's lock while it lives.
#include "LumivexModule.h"
#include "control/LumivexCtrl.h"
#include "platform/atl/OleControlInterfaces.h"
#include "platform/browser/MsHtml.h"

class CLumivexCtrlObject final : public CLumivexCtrl,
                                 public IOleObject,
                                 public IOleInPlaceObject,
                                 public IOleInPlaceActiveObject,
                                 public IOleControl,
                                 public IDocHostUIHandler,
                                 public IPersistStreamInit {
public:
    static HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object);

    // The control's table with the OLE control interfaces and the UI handler after it: they share no
    // interface with the control's, so the control's entries keep answering IUnknown and IDispatch.
    using Interfaces = CLumivexCtrl::Interfaces::Then<IOleObject, IOleInPlaceObject, IOleInPlaceActiveObject,
                                                      IOleControl, IPersistStreamInit, IDocHostUIHandler>;
    HRESULT QueryInterface(REFIID riid, void** object) override { return QueryFrom<Interfaces>(this, riid, object); }
    ULONG AddRef() override { return CLumivexCtrl::AddRef(); }
    ULONG Release() override { return CLumivexCtrl::Release(); }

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
    // IOleInPlaceActiveObject: a key that the page's focused field uses goes to the browser, any other
    // to the dialog frame.
    // (OnFrameWindowActivate, OnDocWindowActivate and EnableModeless have the UI handler's answers.)
    HRESULT TranslateAccelerator(LPMSG msg) override;
    // IOleControl
    // The dialog frame's handling (the background colour of the hosted items).
    HRESULT OnAmbientPropertyChange(DISPID dispid) override { return Frame::OnAmbientPropertyChange(dispid); }
    HRESULT FreezeEvents(BOOL) override { return S_OK; }

    // IDocHostUIHandler
    HRESULT ShowContextMenu(DWORD id, POINT* point, IUnknown* target, IDispatch* object) override;
    HRESULT GetHostInfo(DOCHOSTUIINFO* info) override;
    HRESULT ShowUI(DWORD, IUnknown*, IUnknown*, IUnknown*, IUnknown*) override { return E_NOTIMPL; }
    HRESULT HideUI() override { return E_NOTIMPL; }
    HRESULT UpdateUI() override { return E_NOTIMPL; }
    HRESULT EnableModeless(BOOL) override { return E_NOTIMPL; }
    HRESULT OnDocWindowActivate(BOOL) override { return E_NOTIMPL; }
    HRESULT OnFrameWindowActivate(BOOL) override { return E_NOTIMPL; }
    HRESULT ResizeBorder(LPCRECT, IUnknown*, BOOL) override { return E_NOTIMPL; }
    HRESULT TranslateAccelerator(LPMSG, const GUID*, DWORD) override { return E_NOTIMPL; }
    HRESULT GetOptionKeyPath(LPOLESTR* key, DWORD reserved) override;
    HRESULT GetDropTarget(IUnknown* dropTarget, IUnknown** replacement) override;
    HRESULT GetExternal(IDispatch** external) override;
    HRESULT TranslateUrl(DWORD translate, LPWSTR url, LPWSTR* translated) override;
    HRESULT FilterDataObject(IUnknown* object, IUnknown** replacement) override;

    // IPersistStreamInit: the extent, "_cx" then "_cy" (VT_UI4 each, in HIMETRIC).
    HRESULT GetClassID(CLSID* clsid) override;
    HRESULT IsDirty() override { return m_extentDirty ? S_OK : S_FALSE; }
    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, BOOL clearDirty) override;
    HRESULT InitNew() override;

    // The user mode from the client site's ambient properties; the activation through DoVerb with the
    // client site (UI activation tells the site).
    HRESULT GetAmbientUserMode(BOOL& userMode) override;
    HRESULT InPlaceActivate(LONG verb) override;

    ULONG ExtentX() const { return m_cx; }
    ULONG ExtentY() const { return m_cy; }
    void SetExtentHimetric(ULONG cx, ULONG cy);
    HWND ControlWindow() const;

private:
    CLumivexCtrlObject() = default;
    friend CComPtr<CLumivexCtrlObject> MakeLumivexCtrlObject();

    LumivexModuleLock m_moduleLock;
    CComPtr<IOleClientSite> m_spClientSite;
    ULONG m_cx = 0;
    ULONG m_cy = 0;
    bool m_extentDirty = false;
};
