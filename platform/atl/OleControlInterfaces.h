/*
 * Declares the contracts through which a host creates, places and activates a control. The host
 * answers IOleClientSite and IOleInPlaceSite, and the control answers IOleObject, IOleControl and
 * the in-place object interfaces; each side holds pointers to the other. A control gets its site,
 * is initialised through IPersistStreamInit, and is then activated with a verb, upon which it
 * calls back into the site. Methods are pure virtual and their order fixes the vtable, so adding
 * or moving one means rebuilding both callers and implementers. Destructors are protected because
 * lifetime runs through AddRef and Release, not delete.
 */
#pragma once
// The OLE interfaces between a control and the window that hosts it, as far as hosting and in-place
// activation need them. Simplified: no monikers, storages, menus or frame windows; GetWindowContext
// answers only the rectangles. The interface ids are this layer's own.
#include "platform/apartment/Marshal.h"
#include "platform/com/Unknown.h"
#include "platform/win/WinTypes.h"

struct SIZEL {
    LONG cx;
    LONG cy;
};

// Verbs for IOleObject::DoVerb. The predefined ones are zero or negative, which leaves the
// positive numbers to a control's own verbs.
constexpr LONG OLEIVERB_PRIMARY = 0;
constexpr LONG OLEIVERB_SHOW = -1;
constexpr LONG OLEIVERB_OPEN = -2;
constexpr LONG OLEIVERB_HIDE = -3;
constexpr LONG OLEIVERB_UIACTIVATE = -4;
constexpr LONG OLEIVERB_INPLACEACTIVATE = -5;
// Values for the saveOption argument of IOleObject::Close.
constexpr DWORD OLECLOSE_SAVEIFDIRTY = 0;
constexpr DWORD OLECLOSE_NOSAVE = 1;
constexpr DWORD DVASPECT_CONTENT = 1;

// Ids under which a control asks its host for ambient properties, and which the host passes to
// IOleControl::OnAmbientPropertyChange. IAxWinAmbientDispatch has typed accessors for the colours,
// display name, locale, message reflection and user mode, but none for the font, UI-dead,
// grab-handle and hatching ids.
constexpr DISPID DISPID_AMBIENT_BACKCOLOR = -701;
constexpr DISPID DISPID_AMBIENT_DISPLAYNAME = -702;
constexpr DISPID DISPID_AMBIENT_FONT = -703;
constexpr DISPID DISPID_AMBIENT_FORECOLOR = -704;
constexpr DISPID DISPID_AMBIENT_LOCALEID = -705;
constexpr DISPID DISPID_AMBIENT_MESSAGEREFLECT = -706;
constexpr DISPID DISPID_AMBIENT_USERMODE = -709;
constexpr DISPID DISPID_AMBIENT_UIDEAD = -710;
constexpr DISPID DISPID_AMBIENT_SHOWGRABHANDLES = -711;
constexpr DISPID DISPID_AMBIENT_SHOWHATCHING = -712;

struct IOleClientSite : IUnknown {
    LUMIVEX_INTERFACE_ID(0x0F8F9397, 0x5C46, 0x4184, 0xA5, 0x88, 0x7F, 0xBD, 0xD8, 0xAB, 0xD5, 0x2D);
    using BaseInterface = IUnknown;
    virtual HRESULT SaveObject() = 0;
    // The container is handed out as a plain IUnknown, so a caller has to query it for the
    // interface it needs.
    virtual HRESULT GetContainer(IUnknown** container) = 0;
    virtual HRESULT ShowObject() = 0;
    virtual HRESULT OnShowWindow(BOOL show) = 0;
    virtual HRESULT RequestNewObjectLayout() = 0;

protected:
    ~IOleClientSite() = default;
};

struct IOleObject : IUnknown {
    LUMIVEX_INTERFACE_ID(0x9754E745, 0xE43E, 0x4271, 0x92, 0xE7, 0x54, 0xDD, 0x5D, 0x38, 0x5A, 0x1B);
    using BaseInterface = IUnknown;
    // The control keeps the site for its callbacks while the site's host holds the control, which
    // forms a reference cycle. Setting a null site at the end is what breaks it.
    virtual HRESULT SetClientSite(IOleClientSite* site) = 0;
    virtual HRESULT GetClientSite(IOleClientSite** site) = 0;
    virtual HRESULT Close(DWORD saveOption) = 0;
    // position is given in the client coordinates of parent, the window in which the control is to
    // appear.
    virtual HRESULT DoVerb(LONG verb, LPMSG msg, IOleClientSite* site, LONG index, HWND parent, LPCRECT position) = 0;
    virtual HRESULT SetExtent(DWORD aspect, SIZEL* size) = 0;
    virtual HRESULT GetExtent(DWORD aspect, SIZEL* size) = 0;

protected:
    ~IOleObject() = default;
};

// Shared base of the three in-place interfaces below, so GetWindow can be called on each of them
// without another query.
struct IOleWindow : IUnknown {
    LUMIVEX_INTERFACE_ID(0xC5B46359, 0x99DB, 0x402B, 0x95, 0x21, 0xE0, 0xED, 0x46, 0x4F, 0x2A, 0x96);
    using BaseInterface = IUnknown;
    virtual HRESULT GetWindow(HWND* window) = 0;
    virtual HRESULT ContextSensitiveHelp(BOOL enterMode) = 0;

protected:
    ~IOleWindow() = default;
};

// Activation goes in steps: the control asks CanInPlaceActivate, reports OnInPlaceActivate, reads
// its rectangles with GetWindowContext, and reports OnUIActivate if it also takes the user
// interface. Leaving runs in reverse, OnUIDeactivate before OnInPlaceDeactivate.
struct IOleInPlaceSite : IOleWindow {
    LUMIVEX_INTERFACE_ID(0x1A6D7342, 0x759B, 0x432C, 0xB0, 0x30, 0x71, 0xEA, 0x6C, 0x43, 0xF4, 0x04);
    using BaseInterface = IOleWindow;
    virtual HRESULT CanInPlaceActivate() = 0;
    virtual HRESULT OnInPlaceActivate() = 0;
    virtual HRESULT OnUIActivate() = 0;
    virtual HRESULT GetWindowContext(RECT* position, RECT* clip) = 0;
    virtual HRESULT OnUIDeactivate(BOOL undoable) = 0;
    virtual HRESULT OnInPlaceDeactivate() = 0;
    virtual HRESULT DiscardUndoState() = 0;
    virtual HRESULT DeactivateAndUndo() = 0;
    // A request, not a report: the control asks for a new place, and the host settles it by
    // calling IOleInPlaceObject::SetObjectRects.
    virtual HRESULT OnPosRectChange(LPCRECT position) = 0;

protected:
    ~IOleInPlaceSite() = default;
};

struct IOleInPlaceObject : IOleWindow {
    LUMIVEX_INTERFACE_ID(0x3213B6D9, 0x79DD, 0x4A4E, 0xB0, 0xD0, 0xEF, 0xE1, 0x6F, 0x2A, 0x8F, 0x60);
    using BaseInterface = IOleWindow;
    // Ends the whole in-place state, while UIDeactivate gives up only the user interface and
    // leaves the control's window in place.
    virtual HRESULT InPlaceDeactivate() = 0;
    virtual HRESULT UIDeactivate() = 0;
    // position is where the control belongs and clip is the part that may be visible; both use the
    // parent's client coordinates.
    virtual HRESULT SetObjectRects(LPCRECT position, LPCRECT clip) = 0;
    virtual HRESULT ReactivateAndUndo() = 0;

protected:
    ~IOleInPlaceObject() = default;
};

struct IOleInPlaceActiveObject : IOleWindow {
    LUMIVEX_INTERFACE_ID(0x1D9334DC, 0xFA3A, 0x4A23, 0x81, 0x38, 0xB5, 0xC5, 0x86, 0x95, 0x48, 0xC0);
    using BaseInterface = IOleWindow;
    // S_OK: the control took the key message.
    virtual HRESULT TranslateAccelerator(LPMSG msg) = 0;
    virtual HRESULT OnFrameWindowActivate(BOOL activate) = 0;
    virtual HRESULT OnDocWindowActivate(BOOL activate) = 0;
    virtual HRESULT EnableModeless(BOOL enable) = 0;

protected:
    ~IOleInPlaceActiveObject() = default;
};

struct IOleControl : IUnknown {
    LUMIVEX_INTERFACE_ID(0xF157A549, 0xF525, 0x4299, 0xAB, 0xDE, 0x77, 0xD6, 0x05, 0x3F, 0x40, 0xDD);
    using BaseInterface = IUnknown;
    // Carries only the id, not the value, so the control has to read the property back from its
    // host.
    virtual HRESULT OnAmbientPropertyChange(DISPID dispid) = 0;
    // Calls nest: each TRUE needs its own FALSE before events flow again.
    virtual HRESULT FreezeEvents(BOOL freeze) = 0;

protected:
    ~IOleControl() = default;
};

// Reading and writing bytes; the streams of this layer answer it beside IStream.
struct ISequentialStream : IUnknown {
    LUMIVEX_INTERFACE_ID(0x8B644D9D, 0xBF7B, 0x435E, 0xBF, 0x57, 0xB5, 0x93, 0x1F, 0x68, 0xA7, 0x31);
    using BaseInterface = IUnknown;
    // A short read is still a success code: MemoryStream answers S_FALSE and puts the smaller
    // count in read, so callers should check the count, not just SUCCEEDED.
    virtual HRESULT Read(void* buffer, ULONG size, ULONG* read) = 0;
    virtual HRESULT Write(const void* buffer, ULONG size, ULONG* written) = 0;

protected:
    ~ISequentialStream() = default;
};

struct IPersistStreamInit : IUnknown {
    LUMIVEX_INTERFACE_ID(0x61E1FA49, 0x675F, 0x4799, 0x99, 0x1C, 0x63, 0x20, 0x3D, 0x94, 0x52, 0x90);
    using BaseInterface = IUnknown;
    virtual HRESULT GetClassID(CLSID* clsid) = 0;
    // Answers S_OK for changed and S_FALSE for unchanged. Both pass SUCCEEDED, so compare with
    // S_OK.
    virtual HRESULT IsDirty() = 0;
    // The stream answers ISequentialStream for its bytes.
    virtual HRESULT Load(IStream* stream) = 0;
    virtual HRESULT Save(IStream* stream, BOOL clearDirty) = 0;
    // Used in place of Load when there is no saved data; a fresh control gets one of the two, not
    // both.
    virtual HRESULT InitNew() = 0;

protected:
    ~IPersistStreamInit() = default;
};

// The host window's own interface: what it hosts.
struct IAxWinHostWindow : IUnknown {
    LUMIVEX_INTERFACE_ID(0x261BC856, 0x2F91, 0x448A, 0xB7, 0x45, 0x4F, 0x8A, 0x3C, 0x89, 0x6F, 0x4F);
    using BaseInterface = IUnknown;
    // A braced class id, "clsid:" and a class id, or a URL (handed to the URL control factory).
    virtual HRESULT CreateControl(LPCOLESTR name, HWND window, IStream* stream) = 0;
    // Hosts a control that already exists, where CreateControl makes one from its name.
    virtual HRESULT AttachControl(IUnknown* control, HWND window) = 0;
    virtual HRESULT QueryControl(REFIID riid, void** object) = 0;

protected:
    ~IAxWinHostWindow() = default;
};

// The ambient properties a host gives its control; a change is told to the control (IOleControl).
struct IAxWinAmbientDispatch : IDispatch {
    LUMIVEX_INTERFACE_ID(0x76010472, 0x7994, 0x4EFA, 0x8D, 0x0D, 0xC8, 0xAC, 0xE8, 0x9E, 0x6C, 0x7F);
    using BaseInterface = IDispatch;
    virtual HRESULT put_BackColor(OLE_COLOR color) = 0;
    virtual HRESULT get_BackColor(OLE_COLOR* color) = 0;
    virtual HRESULT put_ForeColor(OLE_COLOR color) = 0;
    virtual HRESULT get_ForeColor(OLE_COLOR* color) = 0;
    // VARIANT_BOOL true is -1, not 1, so a comparison with TRUE fails; use VARIANT_TRUE or test
    // against zero.
    virtual HRESULT put_UserMode(VARIANT_BOOL userMode) = 0;
    virtual HRESULT get_UserMode(VARIANT_BOOL* userMode) = 0;
    virtual HRESULT put_LocaleID(LCID locale) = 0;
    virtual HRESULT get_LocaleID(LCID* locale) = 0;
    virtual HRESULT put_DisplayName(BSTR name) = 0;
    // The caller owns the returned string and frees it with SysFreeString.
    virtual HRESULT get_DisplayName(BSTR* name) = 0;
    virtual HRESULT put_MessageReflect(VARIANT_BOOL reflect) = 0;
    virtual HRESULT get_MessageReflect(VARIANT_BOOL* reflect) = 0;

protected:
    ~IAxWinAmbientDispatch() = default;
};
