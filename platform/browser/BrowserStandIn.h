#pragma once
// What the stand-in browser offers beyond the platform's interfaces: the page events that a user's
// action raises (the stand-in runs no script), focus, and what was printed.
#include <string_view>

#include "MsHtml.h"

struct IBrowserStandIn : IUnknown {
    LUMIVEX_INTERFACE_ID(0x2444D717, 0xE268, 0x4688, 0x8E, 0xA0, 0xB2, 0x02, 0xC6, 0x0E, 0x05, 0xB1);
    using BaseInterface = IUnknown;
    // Raises the event ("click", "change", "focus", "blur", "keydown", ...) on the element: its handler
    // attribute (onclick, onchange, onfocus/onfocusin, onblur/onfocusout, ...) is read and each
    // window.external.CallEventHandler(id, 'Event') in it is called on the UI handler's external
    // object. No other script runs. S_FALSE when the element has no such call or there is no
    // window.external; otherwise the first failing call's answer, else S_OK.
    virtual HRESULT FirePageEvent(IHTMLElement* element, LPCOLESTR eventName) = 0;
    // Moves the focus to the element (null: none), raising blur on the one that had it and focus on it.
    virtual HRESULT FocusElement(IHTMLElement* element) = 0;
    virtual HRESULT get_FocusedElement(IHTMLElement** element) = 0;
    virtual HRESULT get_PrintCount(LONG* count) = 0;

protected:
    ~IBrowserStandIn() = default;
};

// put_innerHTML with the markup as UTF-8 text, which the stand-in's HTML parser reads as it stands (an
// element of another browser gets it as a BSTR).
HRESULT PutInnerHtmlUtf8(IHTMLElement* element, std::string_view html);

// Modules whose resources "res://" URLs may name: the module's full file path and its handle.
void RegisterBrowserModule(const std::wstring& modulePath, HMODULE module);
void RevokeBrowserModule(const std::wstring& modulePath);

// A new web-browser control; with a URL it starts navigating there. The window layer's host of
// ActiveX controls creates it for "about:blank" and other URLs.
HRESULT CreateWebBrowser(LPCOLESTR url, IUnknown** browser);
// Class id under which the browser is creatable through CoCreateInstance (RegisterWebBrowserClass).
inline constexpr CLSID CLSID_WebBrowser = {0x6572ACED, 0x51A4, 0x4E3C, {0x8A, 0x7C, 0x7A, 0xDD, 0x24, 0x7C, 0x64, 0xE0}};
void RegisterWebBrowserClass();
