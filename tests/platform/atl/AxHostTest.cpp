/*
 * Exercises the window that hosts an ActiveX control, from creating the control by name to letting
 * it go. Each test makes a host under a plain parent window and then reaches through it to the
 * TestControl inside, whose recorded calls show what the host did and in which order. The control
 * must be registered before a host can create it by class id, which the fixture sees to. Besides
 * creation, the tests cover ambient properties, forwarded keys, empty hosts and controls attached
 * from outside.
 */
#include <gtest/gtest.h>

#include "TestControl.h"
#include "platform/atl/AxWindow.h"
#include "platform/com/ComCreate.h"
#include "platform/com/ComVariant.h"

namespace {

class AxHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTestControl();
        m_parent = ::CreateWindowEx(0, WC_STATIC, L"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
    }
    void TearDown() override
    {
        ::DestroyWindow(m_parent);
        // The factory is shared by the whole process, and one test installs a lambda that refers
        // to its own local string, so it must not outlast that test.
        AtlAxSetUrlControlFactory(nullptr);
    }
    HWND Host(LPCWSTR name, UINT id = 3014)
    {
        // The wrapper only carries the window handle; the window lives on after it until it or its
        // parent is destroyed.
        CAxWindow host;
        return host.Create(m_parent, RECT{0, 0, 200, 30}, name, WS_CHILD | WS_VISIBLE, WS_EX_TRANSPARENT, id);
    }
    // Gives null if the window hosts no control. The cast from IOleObject is valid only because
    // these tests host nothing but TestControl, and the query comes first because the plain
    // IUnknown need not be that base.
    static CComPtr<TestControl> ControlOf(HWND host)
    {
        CComPtr<IUnknown> control;
        if (FAILED(AtlAxGetControl(host, &control)))
            return nullptr;
        CComQIPtr<IOleObject> object(control);
        return CComPtr<TestControl>(static_cast<TestControl*>(object.p));
    }
    HWND m_parent = nullptr;
};

const std::wstring TEST_CONTROL_ID = L"{5D0B1A11-2C3D-4E5F-8192-A3B4C5D6E7F8}";

TEST_F(AxHostTest, HostCreatesTheControlByClassIdAndActivatesItInPlace)
{
    HWND host = Host(TEST_CONTROL_ID.c_str());
    ASSERT_NE(host, nullptr);
    CComPtr<TestControl> control = ControlOf(host);
    ASSERT_TRUE(control);
    // The site comes first so that the control can already use it during initialisation. Verb -5
    // is OLEIVERB_INPLACEACTIVATE.
    EXPECT_EQ(control->calls, (std::vector<std::wstring>{L"SetClientSite", L"InitNew", L"DoVerb -5"}));
    ASSERT_NE(control->window, nullptr);
    EXPECT_EQ(::GetParent(control->window), host);
    EXPECT_EQ(control->lastRect.right, 200);

    CAxWindow window(host);
    CComPtr<IOleControl> queried;
    EXPECT_EQ(window.QueryControl(&queried), S_OK);
    // COM identity is compared through IUnknown, as two interface pointers of one object may
    // differ in address.
    EXPECT_TRUE(queried.IsEqualObject(static_cast<IOleObject*>(control.p)));
    CComPtr<IAxWinHostWindow> hostObject;
    EXPECT_EQ(window.QueryHost(&hostObject), S_OK);
    CComPtr<IOleInPlaceSite> site;
    EXPECT_EQ(window.QueryHost(&site), S_OK);
    HWND siteWindow = nullptr;
    EXPECT_EQ(site->GetWindow(&siteWindow), S_OK);
    EXPECT_EQ(siteWindow, host);

    ::MoveWindow(host, 0, 0, 120, 40, TRUE);
    // The control is given the host's new size without being asked to do anything itself.
    EXPECT_EQ(control->lastRect.right, 120);
    EXPECT_EQ(control->lastRect.bottom, 40);
}

TEST_F(AxHostTest, AmbientPropertiesAnswerByDispatchIdAndChangesAreTold)
{
    HWND host = Host(TEST_CONTROL_ID.c_str());
    CComPtr<TestControl> control = ControlOf(host);
    ASSERT_TRUE(control);
    CComQIPtr<IDispatch> ambient(control->site);
    ASSERT_TRUE(ambient);
    // Reads an ambient property the way a control does, through the IDispatch of its site.
    auto read = [&](DISPID id, VARIANT* value) {
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        return ambient->Invoke(id, GUID_NULL, 0, DISPATCH_PROPERTYGET, &none, value, nullptr, nullptr);
    };
    CComVariant value;
    EXPECT_EQ(read(DISPID_AMBIENT_BACKCOLOR, &value), S_OK);
    EXPECT_EQ(value.vt, VT_I4);
    // The high bit marks a system colour index, so with COLOR_BTNFACE as 15 the value is
    // 0x8000000F and not an RGB colour.
    EXPECT_EQ(static_cast<OLE_COLOR>(value.lVal), 0x80000000u | COLOR_BTNFACE);
    CComVariant userMode;
    EXPECT_EQ(read(DISPID_AMBIENT_USERMODE, &userMode), S_OK);
    EXPECT_EQ(userMode.boolVal, VARIANT_TRUE);
    CComVariant unknown;
    // An ambient property that the host does not offer gives an error, which leaves the control to
    // use its own default.
    EXPECT_EQ(read(DISPID_AMBIENT_FONT, &unknown), DISP_E_MEMBERNOTFOUND);

    CComPtr<IAxWinAmbientDispatch> properties;
    ASSERT_EQ(CAxWindow(host).QueryHost(&properties), S_OK);
    // Forgets the calls made at creation, so that only the notifications are compared.
    control->calls.clear();
    EXPECT_EQ(properties->put_BackColor(RGB(240, 240, 240)), S_OK);
    EXPECT_EQ(properties->put_UserMode(VARIANT_FALSE), S_OK);
    // The control gets one notification per change, carrying the dispatch id: -701 for the back
    // colour and -709 for the user mode.
    EXPECT_EQ(control->calls, (std::vector<std::wstring>{L"OnAmbientPropertyChange -701", L"OnAmbientPropertyChange -709"}));
    CComVariant changed;
    read(DISPID_AMBIENT_BACKCOLOR, &changed);
    EXPECT_EQ(static_cast<COLORREF>(changed.lVal), RGB(240, 240, 240));
    VARIANT_BOOL mode = VARIANT_TRUE;
    properties->get_UserMode(&mode);
    EXPECT_EQ(mode, VARIANT_FALSE);
}

TEST_F(AxHostTest, DestroyingTheHostDeactivatesClosesAndLetsGoOfTheControl)
{
    HWND host = Host(TEST_CONTROL_ID.c_str());
    CComPtr<TestControl> control = ControlOf(host);
    ASSERT_TRUE(control);
    HWND controlWindow = control->window;
    control->calls.clear();
    // Taken before the window goes, to see how a site behaves that someone still holds afterwards.
    CComPtr<IOleInPlaceSite> site;
    CAxWindow(host).QueryHost(&site);
    ::DestroyWindow(host);
    // Deactivation removes the control's window, and the site is withdrawn last, so the control
    // can still reach it while closing.
    EXPECT_EQ(control->calls, (std::vector<std::wstring>{L"InPlaceDeactivate", L"Close", L"SetClientSite(null)"}));
    EXPECT_FALSE(::IsWindow(controlWindow));
    EXPECT_FALSE(control->site);
    // A site kept beyond its window answers without one.
    HWND none = nullptr;
    EXPECT_EQ(site->GetWindow(&none), E_FAIL);
    EXPECT_EQ(site->CanInPlaceActivate(), S_FALSE);
    // The test's own reference is the last one, so the host has released all of its own.
    EXPECT_EQ(control->ReferenceCount(), 1u);
}

TEST_F(AxHostTest, ForwardedKeysGoToTheControl)
{
    HWND host = Host(TEST_CONTROL_ID.c_str());
    CComPtr<TestControl> control = ControlOf(host);
    // The control accepts just this key; the host's answer of 1 or 0 passes on whether the control
    // took the message.
    control->acceptedKey = VK_TAB;
    MSG tab{host, WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
    MSG escape{host, WM_KEYDOWN, VK_ESCAPE, 0, 0, {0, 0}};
    EXPECT_EQ(::SendMessage(host, WM_FORWARDMSG, 0, reinterpret_cast<LPARAM>(&tab)), 1);
    EXPECT_EQ(::SendMessage(host, WM_FORWARDMSG, 0, reinterpret_cast<LPARAM>(&escape)), 0);
    // A null message pointer counts as not handled.
    EXPECT_EQ(::SendMessage(host, WM_FORWARDMSG, 0, 0), 0);
    ::SetFocus(host);
    // Focus given to the host moves on to the control's window.
    EXPECT_EQ(::GetFocus(), control->window);
}

TEST_F(AxHostTest, HostWithoutAControlAnswersNoInterface)
{
    // No class is registered under this id. The host window is created all the same and merely
    // stays without a control.
    HWND host = Host(L"{00000000-0000-0000-0000-0000000000AA}");
    ASSERT_NE(host, nullptr);
    CComPtr<IUnknown> control;
    // The codes differ by cause: E_NOINTERFACE for a host without a control, E_FAIL for a null
    // window or one that is no host, E_POINTER for a missing result pointer.
    EXPECT_EQ(AtlAxGetControl(host, &control), E_NOINTERFACE);
    EXPECT_EQ(AtlAxGetControl(m_parent, &control), E_FAIL);
    EXPECT_EQ(AtlAxGetControl(nullptr, &control), E_FAIL);
    EXPECT_EQ(AtlAxGetControl(host, nullptr), E_POINTER);
    CComPtr<IUnknown> hostObject;
    EXPECT_EQ(AtlAxGetHost(host, &hostObject), S_OK);
    HWND empty = Host(L"");
    EXPECT_EQ(AtlAxGetControl(empty, &control), E_NOINTERFACE);
    // A host that has no control yet can be given one later.
    EXPECT_EQ(CAxWindow(empty).CreateControl(TEST_CONTROL_ID.c_str()), S_OK);
    EXPECT_EQ(AtlAxGetControl(empty, &control), S_OK);
    EXPECT_EQ(CAxWindow(empty).CreateControl(L"Some.ProgId"), REGDB_E_CLASSNOTREG);
}

TEST_F(AxHostTest, UrlNamesGoToTheUrlControlFactory)
{
    std::wstring asked;
    // Stands in for a browser: it notes the URL and hands back a TestControl.
    AtlAxSetUrlControlFactory([&](LPCOLESTR url, IUnknown** control) -> HRESULT {
        asked = url;
        return CoCreateInstance(CLSID_TestControl, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                reinterpret_cast<void**>(control));
    });
    HWND host = Host(L"about:blank", 3002);
    EXPECT_EQ(asked, L"about:blank");
    EXPECT_TRUE(ControlOf(host));
    CComPtr<IUnknown> control;
    // The prefixed form without braces names the same class as the braced one.
    EXPECT_EQ(AtlAxGetControl(Host(L"clsid:5D0B1A11-2C3D-4E5F-8192-A3B4C5D6E7F8"), &control), S_OK);
}

TEST_F(AxHostTest, AttachedControlIsHostedWithoutInitialisation)
{
    HWND host = Host(L"");
    CComPtr<TestControl> control = MakeComObject<TestControl>();
    CComPtr<IUnknown> hostObject;
    EXPECT_EQ(AtlAxAttachControl(static_cast<IOleObject*>(control.p), host, &hostObject), S_OK);
    // InitNew is absent because the caller supplies the control ready-made; initialising it again
    // could undo its state.
    EXPECT_EQ(control->calls, (std::vector<std::wstring>{L"SetClientSite", L"DoVerb -5"}));
    EXPECT_TRUE(hostObject);
}

}  // namespace
