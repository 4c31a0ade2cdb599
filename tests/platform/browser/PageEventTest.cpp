/*
 * Fires events and keys at a loaded page and checks which calls its inline handlers make on the
 * external object and which keys a focused field consumes. The handlers call
 * window.external.CallEventHandler; the document gets that object from the ExternalHandler set
 * through ICustomDoc, and RecordingExternal keeps accepted calls as text in order. The fixture
 * connects these parts before a test body runs. Tests then act through IBrowserStandIn and compare
 * the recorded calls or the returned HRESULT.
 */
#include "BrowserTestSupport.h"

#include "platform/win/WindowMessages.h"

namespace {

// The control's side of window.external: records CallEventHandler(id, event).
class RecordingExternal : public ComObject<IDispatch> {
public:
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    // Names are not resolved here, so a caller has to invoke by the fixed dispatch id that Invoke
    // checks for.
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override
    {
        // COM passes arguments in reverse order: rgvarg[1] is the first one, the id, and rgvarg[0]
        // the second, the event name. Other types or counts are refused and not recorded.
        if (id != 2 || flags != DISPATCH_METHOD || params->cArgs != 2 || V_VT(&params->rgvarg[1]) != VT_I4 ||
            V_VT(&params->rgvarg[0]) != VT_BSTR)
            return DISP_E_MEMBERNOTFOUND;
        // CallEventHandler(7, 'Click') is stored as 7:Click. The call is recorded before answer is
        // returned, so a call made to fail shows up as well.
        calls.push_back(std::to_wstring(params->rgvarg[1].lVal) + L":" + CComBSTR(params->rgvarg[0].bstrVal).Str());
        return answer;
    }
    std::vector<std::wstring> calls;
    // A test sets this to an error code to see how the page deals with a failing handler call.
    HRESULT answer = S_OK;
};

// Supplies window.external to the document. GetExternal is the method these tests depend on; the
// others give fixed neutral or not-implemented answers.
class ExternalHandler : public ComObject<IDocHostUIHandler> {
public:
    explicit ExternalHandler(IDispatch* external) : m_external(external) {}
    HRESULT ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*) override { return S_OK; }
    HRESULT GetHostInfo(DOCHOSTUIINFO*) override { return S_OK; }
    HRESULT ShowUI(DWORD, IUnknown*, IUnknown*, IUnknown*, IUnknown*) override { return E_NOTIMPL; }
    HRESULT HideUI() override { return E_NOTIMPL; }
    HRESULT UpdateUI() override { return E_NOTIMPL; }
    HRESULT EnableModeless(BOOL) override { return E_NOTIMPL; }
    HRESULT OnDocWindowActivate(BOOL) override { return E_NOTIMPL; }
    HRESULT OnFrameWindowActivate(BOOL) override { return E_NOTIMPL; }
    HRESULT ResizeBorder(LPCRECT, IUnknown*, BOOL) override { return E_NOTIMPL; }
    HRESULT TranslateAccelerator(LPMSG, const GUID*, DWORD) override { return E_NOTIMPL; }
    HRESULT GetOptionKeyPath(LPOLESTR*, DWORD) override { return S_FALSE; }
    HRESULT GetDropTarget(IUnknown*, IUnknown**) override { return E_NOTIMPL; }
    // The caller receives its own reference: the temporary smart pointer adds one and Detach hands
    // it over without releasing it. With no object the out pointer is null and the result E_FAIL.
    HRESULT GetExternal(IDispatch** external) override
    {
        *external = CComPtr<IDispatch>(m_external).Detach();
        return m_external ? S_OK : E_FAIL;
    }
    HRESULT TranslateUrl(DWORD, LPWSTR, LPWSTR*) override { return S_FALSE; }
    HRESULT FilterDataObject(IUnknown*, IUnknown**) override { return S_FALSE; }

private:
    CComPtr<IDispatch> m_external;
};

class PageEventTest : public ::testing::Test {
protected:
    // The handlers vary on purpose: the onfocusin one has extra spaces and entity quotes, and the
    // button mixes two good calls with an alert and a call whose id is no number.
    PageEventTest()
        : page(L"<input id='1' onchange=\"window.external.CallEventHandler(500001, 'Change')\""
               L" onfocus=\"window.external.CallEventHandler(500001, 'Focus')\""
               L" onfocusin=\"window.external.CallEventHandler( 500001 , &quot;FocusIn&quot; )\""
               L" onblur=\"window.external.CallEventHandler(500001, 'Blur')\">"
               L"<button id='2' onclick=\"window.external.CallEventHandler(7, 'Click'); "
               L"window.external.CallEventHandler(8, 'Click2'); alert('x'); "
               L"window.external.CallEventHandler(oops, 'Bad')\">b</button>"
               L"<select id='3'><option>a</option></select><textarea id='4'></textarea><span id='5'>s</span>")
    {
        external = MakeComObject<RecordingExternal>();
        CComQIPtr<ICustomDoc> custom(page.document);
        // The handler takes the external object in its constructor, so RecordingExternal has to
        // exist before this line.
        custom->SetUIHandler(MakeComObject<ExternalHandler>(external));
        standIn = CComQIPtr<IBrowserStandIn>(page.browser);
    }
    // Declared first and therefore destroyed last, after the two pointers below have been
    // released.
    LoadedPage page;
    CComPtr<RecordingExternal> external;
    CComPtr<IBrowserStandIn> standIn;
};

TEST_F(PageEventTest, HandlerCallsReachTheExternalObjectInOrder)
{
    EXPECT_EQ(S_OK, standIn->FirePageEvent(page.ById(L"2"), L"click"));
    // The alert and the call with oops as its id leave no trace and do not turn the result into a
    // failure.
    EXPECT_EQ((std::vector<std::wstring>{L"7:Click", L"8:Click2"}), external->calls);
    external->calls.clear();
    EXPECT_EQ(S_OK, standIn->FirePageEvent(page.ById(L"1"), L"focus"));
    // One focus event runs two handlers, onfocus and then onfocusin.
    EXPECT_EQ((std::vector<std::wstring>{L"500001:Focus", L"500001:FocusIn"}), external->calls);
    // S_FALSE says that nothing ran: the input has no keydown handler, and the span has no
    // handlers at all.
    EXPECT_EQ(S_FALSE, standIn->FirePageEvent(page.ById(L"1"), L"keydown"));
    EXPECT_EQ(S_FALSE, standIn->FirePageEvent(page.ById(L"5"), L"click"));
}

TEST_F(PageEventTest, FailingCallIsAnsweredAndNoExternalIsNoCall)
{
    external->answer = E_INVALIDARG;
    EXPECT_EQ(E_INVALIDARG, standIn->FirePageEvent(page.ById(L"2"), L"click"));
    // The first failure ends the handler: 7:Click is recorded, 8:Click2 is not attempted, and the
    // error code reaches the caller.
    EXPECT_EQ(1u, external->calls.size());

    CComQIPtr<ICustomDoc> custom(page.document);
    // Without a UI handler the page has no external object, which is answered like an event
    // without a handler, not as an error.
    custom->SetUIHandler(nullptr);
    EXPECT_EQ(S_FALSE, standIn->FirePageEvent(page.ById(L"2"), L"click"));
}

TEST_F(PageEventTest, FocusMovesWithBlurAndFocus)
{
    EXPECT_EQ(S_OK, standIn->FocusElement(page.ById(L"1")));
    EXPECT_EQ(S_OK, standIn->FocusElement(page.ById(L"5")));
    // Moving to the span blurs the input. The span adds no entries of its own because it has no
    // handlers.
    EXPECT_EQ((std::vector<std::wstring>{L"500001:Focus", L"500001:FocusIn", L"500001:Blur"}), external->calls);
    CComPtr<IHTMLElement> focused;
    standIn->get_FocusedElement(&focused);
    EXPECT_TRUE(focused.IsEqualObject(page.ById(L"5")));
}

TEST_F(PageEventTest, FocusedFieldTakesTheKeysItUses)
{
    CComQIPtr<IOleInPlaceActiveObject> active(page.browser);
    struct Case {
        const wchar_t* field;
        UINT message;
        WPARAM key;
        HRESULT expected;
    };
    // S_OK means the field used the key, S_FALSE leaves it to the host. The single-line input
    // edits with Left and Delete but passes on Tab, Return, Escape and Down; the select uses Down,
    // and the textarea uses Return for a new line.
    const Case cases[] = {
        {L"1", WM_KEYDOWN, VK_LEFT, S_OK},    {L"1", WM_KEYDOWN, VK_DELETE, S_OK},
        {L"1", WM_CHAR, 'a', S_OK},           {L"1", WM_KEYDOWN, VK_TAB, S_FALSE},
        {L"1", WM_KEYDOWN, VK_RETURN, S_FALSE}, {L"1", WM_KEYDOWN, VK_ESCAPE, S_FALSE},
        {L"1", WM_KEYDOWN, VK_DOWN, S_FALSE}, {L"3", WM_KEYDOWN, VK_DOWN, S_OK},
        {L"3", WM_KEYDOWN, VK_LEFT, S_FALSE}, {L"4", WM_KEYDOWN, VK_RETURN, S_OK},
        {L"5", WM_KEYDOWN, VK_LEFT, S_FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.field[0]) << " " << c.key);
        // The answer depends on which element has focus, so focus is set again for each row.
        standIn->FocusElement(page.ById(c.field));
        MSG msg{};
        msg.message = c.message;
        msg.wParam = c.key;
        EXPECT_EQ(c.expected, active->TranslateAccelerator(&msg));
    }
    page.ById(L"1")->setAttribute(CComBSTR(L"disabled"), CComVariant(true), 1);
    standIn->FocusElement(page.ById(L"1"));
    MSG msg{};
    msg.message = WM_KEYDOWN;
    msg.wParam = VK_LEFT;
    // Left is the key that this same input took in the first row; once disabled, it no longer uses
    // it.
    EXPECT_EQ(S_FALSE, active->TranslateAccelerator(&msg));
}

}  // namespace
