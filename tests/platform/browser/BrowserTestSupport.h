/*
 * Gives browser tests a page to work on and a way to observe navigation. LoadedPage creates a
 * browser, navigates to about:blank, pumps the apartment until it is idle and then fills the body;
 * tests about events connect a RecordingEventSink themselves. Several helpers contain gtest
 * expectations, so they belong inside a running test, and a failed expectation is reported without
 * stopping the helper.
 */
#pragma once
// A browser that has loaded an HTML text, and a sink that records the browser's events.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/apartment/Apartment.h"
#include "platform/browser/BrowserStandIn.h"
#include "platform/browser/ResourceUrl.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComVariant.h"
#include "resources/LumivexResources.h"

inline constexpr const wchar_t* kTestModulePath = L"/opt/lumivex/test-module.so";

class RecordingEventSink : public ComObject<IDispatch> {
public:
    struct Event {
        DISPID id;
        std::wstring url;
    };
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override
    {
        // The address stays empty for an event whose arguments have another shape.
        Event event{id, L""};
        // IDispatch passes arguments in reverse, so index 0 is the last one, the address, as a
        // reference to a VARIANT holding a string. Index 1 is the first, the browser.
        if (params && params->cArgs == 2 && V_VT(&params->rgvarg[0]) == (VT_VARIANT | VT_BYREF) &&
            V_VT(params->rgvarg[0].pvarVal) == VT_BSTR)
            event.url = CComBSTR(params->rgvarg[0].pvarVal->bstrVal).Str();
        if (params && params->cArgs == 2 && V_VT(&params->rgvarg[1]) == VT_DISPATCH)
            lastBrowser = params->rgvarg[1].pdispVal;
        events.push_back(event);
        return S_OK;
    }
    std::vector<Event> events;
    // Holds its own reference, so the pointer stays usable after Invoke has returned.
    CComPtr<IDispatch> lastBrowser;
};

inline CComPtr<IWebBrowser2> NewBrowser()
{
    CComPtr<IUnknown> unknown;
    EXPECT_EQ(S_OK, CreateWebBrowser(nullptr, &unknown));
    CComQIPtr<IWebBrowser2> browser(unknown);
    return browser;
}

inline void PumpAll()
{
    // Repeats until a pass handles nothing, because handling one message may queue another.
    while (Apartment::Current()->PumpPending() > 0) {
    }
}

// The browser's document after it loaded about:blank, with the body's inner HTML set to html.
struct LoadedPage {
    CComPtr<IWebBrowser2> browser;
    CComPtr<IHTMLDocument2> document;
    CComPtr<IHTMLDocument3> document3;
    CComPtr<IHTMLElement> body;

    explicit LoadedPage(const std::wstring& html)
    {
        browser = NewBrowser();
        EXPECT_EQ(S_OK, browser->Navigate(CComBSTR(L"about:blank"), nullptr, nullptr, nullptr, nullptr));
        // The document is asked for after this, since the navigation completes in the queue and
        // not inside Navigate.
        PumpAll();
        CComPtr<IDispatch> dispatch;
        EXPECT_EQ(S_OK, browser->get_Document(&dispatch));
        // Both pointers come from the same dispatch pointer and give two interfaces of one
        // document.
        document = CComQIPtr<IHTMLDocument2>(dispatch);
        document3 = CComQIPtr<IHTMLDocument3>(dispatch);
        EXPECT_EQ(S_OK, document->get_body(&body));
        EXPECT_EQ(S_OK, body->put_innerHTML(CComBSTR(html)));
    }

    CComPtr<IHTMLElement> ById(const wchar_t* id) const
    {
        CComPtr<IHTMLElement> element;
        // Checks the call's result and not the pointer, so a test that expects an element has to
        // check that itself.
        EXPECT_EQ(S_OK, document3->getElementById(CComBSTR(id), &element));
        return element;
    }
};

inline std::wstring Text(const CComBSTR& text) { return text.Str(); }

inline std::wstring AttributeText(IHTMLElement* element, const wchar_t* name, LONG flags = 0)
{
    CComVariant value;
    EXPECT_EQ(S_OK, element->getAttribute(CComBSTR(name), flags, &value));
    // The markers let a test tell a null value from an empty string, and a boolean from text.
    if (V_VT(&value) == VT_NULL)
        return L"<null>";
    if (V_VT(&value) == VT_BOOL)
        return value.boolVal ? L"<true>" : L"<false>";
    // Reads the value as a string, so the attribute asked for must hold text, a boolean or null.
    return CComBSTR(value.bstrVal).Str();
}
