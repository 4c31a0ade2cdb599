#pragma once
// The web browser's interfaces as the control uses them: the browser, its HTML document and elements,
// the host's UI handler and the browser's events. Simplified: only the members the system calls; the
// interface ids are this layer's own; scripts never run (see IBrowserStandIn for page events).
#include "platform/atl/OleControlInterfaces.h"
#include "platform/com/Bstr.h"
#include "platform/com/TaskMemory.h"
#include "platform/com/Unknown.h"
#include "platform/win/WinTypes.h"

struct IHTMLElement;
struct IHTMLElementCollection;

struct IHTMLStyle : IDispatch {
    LUMIVEX_INTERFACE_ID(0x8BDD7E34, 0x471F, 0x40E1, 0x97, 0x15, 0xBD, 0x94, 0x0B, 0x8F, 0x6E, 0x07);
    using BaseInterface = IDispatch;
    virtual HRESULT put_backgroundColor(VARIANT value) = 0;
    virtual HRESULT get_backgroundColor(VARIANT* value) = 0;
    virtual HRESULT put_color(VARIANT value) = 0;
    virtual HRESULT get_color(VARIANT* value) = 0;
    virtual HRESULT put_display(BSTR value) = 0;
    virtual HRESULT get_display(BSTR* value) = 0;
    virtual HRESULT put_visibility(BSTR value) = 0;
    virtual HRESULT get_visibility(BSTR* value) = 0;
    virtual HRESULT put_cssText(BSTR value) = 0;
    virtual HRESULT get_cssText(BSTR* value) = 0;

protected:
    ~IHTMLStyle() = default;
};

// Flags of getAttribute/setAttribute/removeAttribute: 0 names compare without regard to case,
// 1 exactly.
constexpr LONG HTML_ATTRIBUTE_ANY_CASE = 0;
constexpr LONG HTML_ATTRIBUTE_CASE_SENSITIVE = 1;

struct IHTMLElement : IDispatch {
    LUMIVEX_INTERFACE_ID(0x373DCE8E, 0x26E7, 0x4C2F, 0x9B, 0xA2, 0x13, 0x7D, 0xC0, 0x05, 0x24, 0x3E);
    using BaseInterface = IDispatch;
    virtual HRESULT setAttribute(BSTR name, VARIANT value, LONG flags) = 0;
    // VT_NULL when the element has no such attribute; value, checked, disabled and type answer the
    // element's state (VT_BOOL for checked and disabled) as the browser's own properties do.
    virtual HRESULT getAttribute(BSTR name, LONG flags, VARIANT* value) = 0;
    virtual HRESULT removeAttribute(BSTR name, LONG flags, VARIANT_BOOL* removed) = 0;
    virtual HRESULT put_id(BSTR id) = 0;
    virtual HRESULT get_id(BSTR* id) = 0;
    virtual HRESULT put_className(BSTR name) = 0;
    virtual HRESULT get_className(BSTR* name) = 0;
    virtual HRESULT put_title(BSTR title) = 0;
    virtual HRESULT get_title(BSTR* title) = 0;
    virtual HRESULT get_tagName(BSTR* name) = 0;  // upper case
    virtual HRESULT get_parentElement(IHTMLElement** parent) = 0;
    virtual HRESULT get_style(IHTMLStyle** style) = 0;
    virtual HRESULT put_innerHTML(BSTR html) = 0;
    virtual HRESULT get_innerHTML(BSTR* html) = 0;
    virtual HRESULT put_innerText(BSTR text) = 0;
    virtual HRESULT get_innerText(BSTR* text) = 0;
    virtual HRESULT put_outerHTML(BSTR html) = 0;
    virtual HRESULT get_outerHTML(BSTR* html) = 0;
    virtual HRESULT get_children(IDispatch** children) = 0;  // an IHTMLElementCollection
    virtual HRESULT get_all(IDispatch** all) = 0;  // every element below, in document order

protected:
    ~IHTMLElement() = default;
};

struct IHTMLDOMNode : IDispatch {
    LUMIVEX_INTERFACE_ID(0x8391CC0D, 0xC83C, 0x4994, 0xAB, 0xD9, 0x42, 0xD5, 0x60, 0x94, 0xC8, 0xED);
    using BaseInterface = IDispatch;
    // Takes the node (with its subtree when deep, else its children move up to its place) out.
    virtual HRESULT removeNode(VARIANT_BOOL deep, IHTMLDOMNode** removed) = 0;

protected:
    ~IHTMLDOMNode() = default;
};

// An OBJECT element: the control it hosts.
struct IHTMLObjectElement : IDispatch {
    LUMIVEX_INTERFACE_ID(0x1273CFC9, 0x3A6F, 0x4EB0, 0xBD, 0x56, 0xA0, 0x3C, 0x4A, 0x1E, 0xFE, 0xDA);
    using BaseInterface = IDispatch;
    virtual HRESULT get_object(IDispatch** control) = 0;
    virtual HRESULT get_classid(BSTR* classId) = 0;

protected:
    ~IHTMLObjectElement() = default;
};

// A SELECT element: its value is the value of the selected option (the first option when none is
// selected; empty without options); writing it selects the option with that value.
struct IHTMLSelectElement : IDispatch {
    LUMIVEX_INTERFACE_ID(0x5C2B0E1D, 0x7A4F, 0x4C8E, 0x9F, 0x31, 0x6D, 0x2A, 0x8B, 0x14, 0xE7, 0x53);
    using BaseInterface = IDispatch;
    virtual HRESULT get_value(BSTR* value) = 0;
    virtual HRESULT put_value(BSTR value) = 0;

protected:
    ~IHTMLSelectElement() = default;
};

// An element's focus: moves the page's focus to the element, as the user's click would.
struct IHTMLElement2 : IDispatch {
    LUMIVEX_INTERFACE_ID(0x3F6A9C21, 0x58D4, 0x4B1E, 0xA2, 0x7C, 0x90, 0x4E, 0x1D, 0xB3, 0x66, 0x0A);
    using BaseInterface = IDispatch;
    virtual HRESULT focus() = 0;

protected:
    ~IHTMLElement2() = default;
};

struct IHTMLElementCollection : IDispatch {
    LUMIVEX_INTERFACE_ID(0xC37C7BF9, 0x0F9E, 0x44DC, 0xBD, 0x37, 0xE5, 0x9B, 0x8E, 0x6A, 0xF6, 0xD6);
    using BaseInterface = IDispatch;
    virtual HRESULT get_length(LONG* length) = 0;
    // name: a number (the position) or a text (id or name); with a text that several elements carry,
    // index picks one of them, else a collection of them is answered. S_OK with null when none.
    virtual HRESULT item(VARIANT name, VARIANT index, IDispatch** element) = 0;
    virtual HRESULT tags(VARIANT tagName, IDispatch** elements) = 0;  // tag names without regard to case

protected:
    ~IHTMLElementCollection() = default;
};

struct IHTMLDocument2 : IDispatch {
    LUMIVEX_INTERFACE_ID(0x81A32FDC, 0xB5F8, 0x4086, 0x89, 0xA5, 0x10, 0xF1, 0x0B, 0x22, 0x75, 0x20);
    using BaseInterface = IDispatch;
    virtual HRESULT get_all(IHTMLElementCollection** all) = 0;
    virtual HRESULT get_body(IHTMLElement** body) = 0;  // S_OK with null when the document has none
    virtual HRESULT get_readyState(BSTR* state) = 0;
    virtual HRESULT get_URL(BSTR* url) = 0;
    virtual HRESULT get_title(BSTR* title) = 0;

protected:
    ~IHTMLDocument2() = default;
};

struct IHTMLDocument3 : IDispatch {
    LUMIVEX_INTERFACE_ID(0xE647F565, 0xDCBA, 0x4E18, 0x9C, 0xBE, 0x82, 0xF5, 0x8A, 0xEF, 0xD0, 0xAA);
    using BaseInterface = IDispatch;
    // The first element in document order whose id is exactly the text; S_OK with null when none.
    virtual HRESULT getElementById(BSTR id, IHTMLElement** element) = 0;
    virtual HRESULT getElementsByTagName(BSTR tagName, IHTMLElementCollection** elements) = 0;
    virtual HRESULT get_documentElement(IHTMLElement** root) = 0;

protected:
    ~IHTMLDocument3() = default;
};

constexpr DWORD DOCHOSTUIFLAG_DIALOG = 0x1;
constexpr DWORD DOCHOSTUIFLAG_NO3DBORDER = 0x4;
constexpr DWORD DOCHOSTUIFLAG_ACTIVATE_CLIENTHIT_ONLY = 0x200;
constexpr DWORD DOCHOSTUIDBLCLK_DEFAULT = 0;

struct DOCHOSTUIINFO {
    ULONG cbSize;
    DWORD dwFlags;
    DWORD dwDoubleClick;
    OLECHAR* pchHostCss;
    OLECHAR* pchHostNS;
};

// The host's say in how the browser behaves; installed into a document with ICustomDoc::SetUIHandler.
struct IDocHostUIHandler : IUnknown {
    LUMIVEX_INTERFACE_ID(0x057B13DB, 0xCD2E, 0x40B4, 0x8C, 0x27, 0xCA, 0x33, 0x1E, 0xB6, 0x12, 0xED);
    using BaseInterface = IUnknown;
    virtual HRESULT ShowContextMenu(DWORD id, POINT* point, IUnknown* target, IDispatch* object) = 0;
    virtual HRESULT GetHostInfo(DOCHOSTUIINFO* info) = 0;
    virtual HRESULT ShowUI(DWORD id, IUnknown* activeObject, IUnknown* commandTarget, IUnknown* frame,
                           IUnknown* document) = 0;
    virtual HRESULT HideUI() = 0;
    virtual HRESULT UpdateUI() = 0;
    virtual HRESULT EnableModeless(BOOL enable) = 0;
    virtual HRESULT OnDocWindowActivate(BOOL activate) = 0;
    virtual HRESULT OnFrameWindowActivate(BOOL activate) = 0;
    virtual HRESULT ResizeBorder(LPCRECT border, IUnknown* window, BOOL frameWindow) = 0;
    virtual HRESULT TranslateAccelerator(LPMSG msg, const GUID* group, DWORD command) = 0;
    virtual HRESULT GetOptionKeyPath(LPOLESTR* key, DWORD reserved) = 0;
    virtual HRESULT GetDropTarget(IUnknown* dropTarget, IUnknown** replacement) = 0;
    virtual HRESULT GetExternal(IDispatch** external) = 0;
    // The translated URL is allocated with CoTaskMemAlloc; the browser frees it.
    virtual HRESULT TranslateUrl(DWORD translate, LPWSTR url, LPWSTR* translated) = 0;
    virtual HRESULT FilterDataObject(IUnknown* object, IUnknown** replacement) = 0;

protected:
    ~IDocHostUIHandler() = default;
};

struct ICustomDoc : IUnknown {
    LUMIVEX_INTERFACE_ID(0x394D29DB, 0x896C, 0x4EDC, 0xBA, 0x9E, 0x7E, 0xFC, 0xE1, 0x37, 0xC2, 0x56);
    using BaseInterface = IUnknown;
    virtual HRESULT SetUIHandler(IDocHostUIHandler* handler) = 0;

protected:
    ~ICustomDoc() = default;
};

// Outgoing interfaces: a sink (an IDispatch) is told the events by dispatch id.
struct IConnectionPoint : IUnknown {
    LUMIVEX_INTERFACE_ID(0xE1E46480, 0xFC4F, 0x4690, 0x80, 0xF6, 0xD9, 0xC2, 0x9B, 0xAD, 0x7A, 0x31);
    using BaseInterface = IUnknown;
    virtual HRESULT GetConnectionInterface(IID* iid) = 0;
    virtual HRESULT Advise(IUnknown* sink, DWORD* cookie) = 0;
    virtual HRESULT Unadvise(DWORD cookie) = 0;

protected:
    ~IConnectionPoint() = default;
};

struct IConnectionPointContainer : IUnknown {
    LUMIVEX_INTERFACE_ID(0x69557E03, 0xFA55, 0x46B7, 0xB7, 0x8B, 0x7F, 0xB2, 0x05, 0x90, 0x2C, 0xFE);
    using BaseInterface = IUnknown;
    virtual HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) = 0;

protected:
    ~IConnectionPointContainer() = default;
};

constexpr HRESULT CONNECT_E_NOCONNECTION = MakeHResult(0x80040200u);
constexpr HRESULT CONNECT_E_CANNOTCONNECT = MakeHResult(0x80040202u);

// The browser's event interface (a dispatch interface) and its events' dispatch ids.
inline constexpr IID DIID_DWebBrowserEvents2 = {0xB9508E5C, 0xC888, 0x4E52, {0xAC, 0xA7, 0x1F, 0xDB, 0xDE, 0xE9, 0xCC, 0x22}};
constexpr DISPID DISPID_NAVIGATECOMPLETE2 = 252;
constexpr DISPID DISPID_ONVISIBLE = 254;
constexpr DISPID DISPID_DOCUMENTCOMPLETE = 259;

enum READYSTATE : LONG {
    READYSTATE_UNINITIALIZED = 0,
    READYSTATE_LOADING = 1,
    READYSTATE_LOADED = 2,
    READYSTATE_INTERACTIVE = 3,
    READYSTATE_COMPLETE = 4,
};
enum OLECMDID : LONG { OLECMDID_PRINT = 6, OLECMDID_PRINTPREVIEW = 7 };
enum OLECMDEXECOPT : LONG {
    OLECMDEXECOPT_DODEFAULT = 0,
    OLECMDEXECOPT_PROMPTUSER = 1,
    OLECMDEXECOPT_DONTPROMPTUSER = 2,
};

// The web-browser control.
struct IWebBrowser2 : IDispatch {
    LUMIVEX_INTERFACE_ID(0x180448EF, 0xAB83, 0x4831, 0x93, 0x9C, 0xC2, 0xD6, 0x64, 0x18, 0x26, 0xD2);
    using BaseInterface = IDispatch;
    // Starts the navigation; it completes later, through the thread's message queue, with
    // NavigateComplete2 and DocumentComplete. Only "about:blank" and the resources of registered
    // modules ("res://" + module path + "/" [type "/"] name) are reached: anything else is
    // E_ACCESSDENIED and nothing happens.
    virtual HRESULT Navigate(BSTR url, VARIANT* flags, VARIANT* targetFrame, VARIANT* postData, VARIANT* headers) = 0;
    virtual HRESULT Navigate2(VARIANT* url, VARIANT* flags, VARIANT* targetFrame, VARIANT* postData,
                              VARIANT* headers) = 0;
    virtual HRESULT Stop() = 0;
    virtual HRESULT get_Document(IDispatch** document) = 0;
    virtual HRESULT get_LocationURL(BSTR* url) = 0;
    virtual HRESULT get_Busy(VARIANT_BOOL* busy) = 0;
    virtual HRESULT get_ReadyState(READYSTATE* state) = 0;
    virtual HRESULT ExecWB(OLECMDID command, OLECMDEXECOPT option, VARIANT* in, VARIANT* out) = 0;

protected:
    ~IWebBrowser2() = default;
};
