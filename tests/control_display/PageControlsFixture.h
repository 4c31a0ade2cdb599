#pragma once
// The browser stand-in holding a page of the maker's stand-in controls, for the tests of what the control
// tells the page's embedded controls.
#include <string>

#include "DisplayListsFixture.h"
#include "peers/controls/DisplayObjectControl.h"
#include "peers/controls/ParamGroupDisplayControl.h"
#include "peers/controls/PeerControlClasses.h"
#include "platform/browser/BrowserStandIn.h"

inline std::wstring Object(const wchar_t* id, const wchar_t* classId, const std::wstring& params = L"")
{
    return std::wstring(L"<object id='") + id + L"' classid='clsid:" + classId + L"'>" + params + L"</object>";
}

inline std::wstring Param(const wchar_t* attributes) { return std::wstring(L"<param ") + attributes + L">"; }

class PageControlsTest : public DisplayListsTest {
public:
    // The page document the walk reads; the browser page is set by each test.
    virtual std::wstring PageDocumentText() const { return L"<MENU/>"; }

    void SetUp() override
    {
        DisplayListsTest::SetUp();
        RegisterPeerControlClasses();
        CComPtr<IUnknown> made;
        ASSERT_EQ(S_OK, CreateWebBrowser(nullptr, &made));
        browser = CComQIPtr<IWebBrowser2>(made);
        ASSERT_TRUE(browser);
        ASSERT_EQ(S_OK, browser->Navigate(CComBSTR(L"about:blank"), nullptr, nullptr, nullptr, nullptr));
        while (Apartment::Current()->PumpPending() > 0) {
        }
        CComPtr<IDispatch> dispatch;
        ASSERT_EQ(S_OK, browser->get_Document(&dispatch));
        document = CComQIPtr<IHTMLDocument3>(dispatch);
        CComQIPtr<IHTMLDocument2> document2(dispatch);
        ASSERT_TRUE(document && document2);
        ASSERT_EQ(S_OK, document2->get_body(&body));
        control->UseWebBrowser(browser);
        page = Node(PageDocumentText(), L"MENU");
    }
    void TearDown() override
    {
        body.Release();
        document.Release();
        control->UseWebBrowser(nullptr);
        browser.Release();
        RevokePeerControlClasses();
        DisplayListsTest::TearDown();
    }

    void ShowPage(const std::wstring& html) { ASSERT_EQ(S_OK, body->put_innerHTML(CComBSTR(html.c_str()))); }
    CComPtr<IHTMLElement> Element(const wchar_t* id)
    {
        CComPtr<IHTMLElement> element;
        document->getElementById(CComBSTR(id), &element);
        return element;
    }
    CComPtr<DisplayObjectControl> DisplayObject(const wchar_t* id)
    {
        return DisplayObjectControl::FromUnknown(CComQIPtr<IvqFDTDisplayObject>(Element(id)));
    }
    CComPtr<ParamGroupDisplayControl> ParamGroup(const wchar_t* id)
    {
        return ParamGroupDisplayControl::FromUnknown(CComQIPtr<IvqFDTParamGroupDisplay>(Element(id)));
    }
    // The calls a stand-in was told, as "Method(arguments)".
    static Texts Told(const ControlRecorder& recorder)
    {
        Texts told;
        for (const RecordedCall& call : recorder.Calls()) {
            std::wstring text = call.method + L"(";
            for (size_t i = 0; i < call.arguments.size(); ++i)
                text += (i == 0 ? L"" : L", ") + Shown(call.arguments[i]);
            told.push_back(text + L")");
        }
        return told;
    }
    // The calls that begin with the text ("SetItem(", "SetProperty(I4 6,").
    static Texts Only(const Texts& told, const std::wstring& start)
    {
        Texts only;
        for (const std::wstring& call : told) {
            if (call.rfind(start, 0) == 0)
                only.push_back(call);
        }
        return only;
    }

    CComPtr<IWebBrowser2> browser;
    CComPtr<IHTMLDocument3> document;
    CComPtr<IHTMLElement> body;
    CComPtr<IXMLDOMNode> page;
};

