#include "BrowserTestSupport.h"

namespace {

class BrowserNavigationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterBrowserModule(kTestModulePath, LumivexResourceModule());
        browser = NewBrowser();
        CComQIPtr<IConnectionPointContainer> container(browser);
        ASSERT_TRUE(container);
        // Fatal on failure, because the Advise call below uses the connection point.
        ASSERT_EQ(S_OK, container->FindConnectionPoint(DIID_DWebBrowserEvents2, &point));
        sink = MakeComObject<RecordingEventSink>();
        ASSERT_EQ(S_OK, point->Advise(static_cast<IDispatch*>(sink), &cookie));
    }
    void TearDown() override
    {
        // Null if SetUp stopped early or a test has released the connection itself.
        if (point)
            point->Unadvise(cookie);
        RevokeBrowserModule(kTestModulePath);
    }
    HRESULT Go(const std::wstring& url)
    {
        CComVariant target(url.c_str());
        return browser->Navigate2(&target, nullptr, nullptr, nullptr, nullptr);
    }

    CComPtr<IWebBrowser2> browser;
    CComPtr<IConnectionPoint> point;
    CComPtr<RecordingEventSink> sink;
    DWORD cookie = 0;
};

TEST_F(BrowserNavigationTest, BlankPageCompletesThroughTheQueue)
{
    ASSERT_EQ(S_OK, Go(L"about:blank"));
    EXPECT_TRUE(sink->events.empty());  // nothing before the queue runs
    VARIANT_BOOL busy = VARIANT_FALSE;
    browser->get_Busy(&busy);
    // Accepting the address already makes the browser busy, before any event.
    EXPECT_EQ(VARIANT_TRUE, busy);
    PumpAll();
    ASSERT_EQ(2u, sink->events.size());
    EXPECT_EQ(DISPID_NAVIGATECOMPLETE2, sink->events[0].id);
    EXPECT_EQ(DISPID_DOCUMENTCOMPLETE, sink->events[1].id);
    EXPECT_EQ(L"about:blank", sink->events[1].url);
    // Compares object identity: the sink holds an IDispatch and the test an IWebBrowser2, and
    // pointers to two interfaces of one object may differ.
    EXPECT_TRUE(sink->lastBrowser.IsEqualObject(browser));
    READYSTATE state{};
    browser->get_ReadyState(&state);
    EXPECT_EQ(READYSTATE_COMPLETE, state);
    CComPtr<IDispatch> document;
    ASSERT_EQ(S_OK, browser->get_Document(&document));
    CComQIPtr<IHTMLDocument2> html(document);
    CComPtr<IHTMLElement> body;
    ASSERT_EQ(S_OK, html->get_body(&body));
    EXPECT_TRUE(body);
}

TEST_F(BrowserNavigationTest, ModuleResourceLoadsTheBasePage)
{
    const std::wstring url = std::wstring(L"res://") + kTestModulePath + L"/209";
    ASSERT_EQ(S_OK, Go(url));
    PumpAll();
    ASSERT_EQ(2u, sink->events.size());
    // The second event is the completed document, and it carries the address as it was requested.
    EXPECT_EQ(url, sink->events[1].url);
    CComBSTR location;
    browser->get_LocationURL(&location);
    EXPECT_EQ(url, location.Str());
    CComPtr<IDispatch> document;
    browser->get_Document(&document);
    CComQIPtr<IHTMLDocument2> html(document);
    CComBSTR title;
    html->get_title(&title);
    EXPECT_EQ(L"Lumivex", title.Str());
}

TEST_F(BrowserNavigationTest, OnlyBlankAndModuleResourcesAreReached)
{
    const std::wstring refused[] = {
        L"http://example.com/",
        L"file:///etc/passwd",
        L"res:///some/other/module.so/209",
        std::wstring(L"res://") + kTestModulePath,
        L"javascript:alert(1)",
        L"",
    };
    for (const std::wstring& url : refused) {
        SCOPED_TRACE(testing::Message() << std::string(url.begin(), url.end()));
        EXPECT_EQ(E_ACCESSDENIED, Go(url));
    }
    // Shows that a refused address has queued nothing that could complete later.
    PumpAll();
    EXPECT_TRUE(sink->events.empty());
}

TEST_F(BrowserNavigationTest, MissingResourceNeverCompletes)
{
    // The module is known, so the address is accepted. The missing resource shows only in the
    // absent events and in the browser staying busy.
    ASSERT_EQ(S_OK, Go(std::wstring(L"res://") + kTestModulePath + L"/4242"));
    PumpAll();
    EXPECT_TRUE(sink->events.empty());
    VARIANT_BOOL busy = VARIANT_FALSE;
    browser->get_Busy(&busy);
    EXPECT_EQ(VARIANT_TRUE, busy);
}

TEST_F(BrowserNavigationTest, PicturesByTypeAndNumber)
{
    std::string content;
    EXPECT_EQ(ResourceUrlAnswer::Found, ResolveBrowserUrl(std::wstring(L"res://") + kTestModulePath + L"/CUS/#220", &content));
    // GIF data starts with these four characters, so the picture itself was returned.
    EXPECT_EQ("GIF8", content.substr(0, 4));
    // Here the type is given as a number as well, 23, followed by the resource number 205.
    EXPECT_EQ(ResourceUrlAnswer::Found, ResolveBrowserUrl(std::wstring(L"res://") + kTestModulePath + L"/23/205", &content));
    // A further segment after the number makes the lookup fail.
    EXPECT_EQ(ResourceUrlAnswer::Missing, ResolveBrowserUrl(std::wstring(L"res://") + kTestModulePath + L"/CUS/220/x", &content));
}

TEST_F(BrowserNavigationTest, OnlyTheLastOfTwoNavigationsCompletes)
{
    ASSERT_EQ(S_OK, Go(L"about:blank"));
    ASSERT_EQ(S_OK, Go(std::wstring(L"res://") + kTestModulePath + L"/209"));
    PumpAll();
    // Two events and not four: the second navigation replaces the first, which was still waiting
    // in the queue.
    ASSERT_EQ(2u, sink->events.size());
    EXPECT_NE(std::wstring::npos, sink->events[1].url.find(L"/209"));
}

TEST_F(BrowserNavigationTest, ClosedBrowserCompletesNothingAndUnadvisedSinkHearsNothing)
{
    ASSERT_EQ(S_OK, Go(L"about:blank"));
    ASSERT_EQ(S_OK, point->Unadvise(cookie));
    // The cookie was used up by the call before, so the same one is now unknown.
    EXPECT_EQ(CONNECT_E_NOCONNECTION, point->Unadvise(cookie));
    // Keeps TearDown from disconnecting again.
    point = nullptr;
    PumpAll();
    EXPECT_TRUE(sink->events.empty());

    CComQIPtr<IOleObject> object(browser);
    ASSERT_EQ(S_OK, Go(L"about:blank"));
    // Closes with a navigation still queued. The sink is disconnected by now, so the check is that
    // pumping gets through and that a new navigation is refused.
    object->Close(OLECLOSE_NOSAVE);
    PumpAll();
    EXPECT_EQ(E_UNEXPECTED, Go(L"about:blank"));
}

TEST_F(BrowserNavigationTest, PrintCountsRequests)
{
    // No page has been loaded yet, so printing is refused; the count of 1 below shows that this
    // attempt was not counted.
    EXPECT_EQ(E_UNEXPECTED, browser->ExecWB(OLECMDID_PRINT, OLECMDEXECOPT_DODEFAULT, nullptr, nullptr));
    Go(L"about:blank");
    PumpAll();
    EXPECT_EQ(S_OK, browser->ExecWB(OLECMDID_PRINT, OLECMDEXECOPT_DODEFAULT, nullptr, nullptr));
    CComQIPtr<IBrowserStandIn> standIn(browser);
    LONG count = 0;
    standIn->get_PrintCount(&count);
    EXPECT_EQ(1, count);
}

}  // namespace
