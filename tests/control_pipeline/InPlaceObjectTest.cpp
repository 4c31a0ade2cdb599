// The control as the module hands it out, activated in place in a host window.
#include <gtest/gtest.h>

#include "control/LumivexDialog.h"
#include "control/module/CLumivexCtrlObject.h"
#include "control/module/LumivexClassIds.h"
#include "peers/controls/ParamGroupDisplayControl.h"
#include "peers/controls/PeerControlClasses.h"
#include "peers/dtm/DtmSimulator.h"
#include "platform/apartment/Apartment.h"
#include "platform/atl/AxHostWindow.h"
#include "platform/atl/AxWindow.h"
#include "platform/browser/BrowserStandIn.h"
#include "platform/registry/RegistryStore.h"
#include "platform/win/WinUser.h"
#include "platform/win/WindowMessages.h"
#include "platform/win/WindowStyles.h"
#include "resources/LumivexResources.h"

namespace {

// Takes the control through in-place activation in a host window and checks what follows: its
// dialog, keys, ambient properties, translation and button clicks. The fixture activates one
// object under a plain static window before each test, and the tests work on that object and on
// the dialog handle it reported. A test that needs another site, a data set or a parameter table
// builds it on top of this state. Teardown closes the object while its parent window still exists,
// then empties the apartment's queue.
class InPlaceObjectTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The window classes, the browser and the dialog resources are all registered ahead of
        // DoVerb, because activation builds the dialog and its embedded items.
        RegisterPeerControlClasses();
        RegisterWebBrowserClass();
        AtlAxWinInit();
        // A hosted item that is named by a URL gets its browser through this factory, which hands
        // the URL on unchanged.
        AtlAxSetUrlControlFactory([](LPCOLESTR url, IUnknown** control) { return CreateWebBrowser(url, control); });
        RegisterLumivexDialogResources(AtlGetResourceInstance());
        ASSERT_EQ(S_OK, CLumivexCtrlObject::CreateInstance(nullptr, __uuidof(IOleObject),
                                                            reinterpret_cast<void**>(&object)));
        parent = ::CreateWindowEx(0, L"Static", L"host", WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
        RECT position{0, 0, 780, 560};
        // No client site and no message are passed: the parent window and the rectangle are all
        // that this activation has to go by.
        ASSERT_EQ(S_OK, object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, nullptr, 0, parent, &position));
        CComQIPtr<IOleWindow> window(object);
        ASSERT_TRUE(window);
        ASSERT_EQ(S_OK, window->GetWindow(&dialog));
    }
    void TearDown() override
    {
        // TearDown also runs after a fatal failure in SetUp, when there may be no object to close.
        if (object)
            object->Close(0);
        object.Release();
        ::DestroyWindow(parent);
        // Handling one pending item can queue another, so pumping repeats until a pass reports
        // nothing handled.
        while (Apartment::Current()->PumpPending() > 0) {
        }
    }

    bool CloseRequestPosted()
    {
        MSG posted{};
        // The filter's lower and upper bound are the same message, so others stay in the queue.
        // PM_REMOVE takes the request out, and a second call reports only what was posted since
        // the first.
        return ::PeekMessage(&posted, dialog, WM_VQFDT_CLOSE, WM_VQFDT_CLOSE, PM_REMOVE) != FALSE;
    }

    CComPtr<IOleObject> object;
    HWND parent = nullptr;
    HWND dialog = nullptr;
};

TEST_F(InPlaceObjectTest, ActivationMakesDialog109InTheHostWindowOnce)
{
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ(parent, ::GetParent(dialog));
    EXPECT_NE(nullptr, ::GetDlgItem(dialog, IDC_FDTSTATUSBARCTRL1));
    EXPECT_NE(nullptr, ::GetDlgItem(dialog, IDC_SPLITTER));
    // A second activating verb, this time without a rectangle, has to succeed and keep the
    // existing dialog; the handle comparison below would show a new one.
    EXPECT_EQ(S_OK, object->DoVerb(OLEIVERB_UIACTIVATE, nullptr, nullptr, 0, parent, nullptr));
    CComQIPtr<IOleWindow> window(object);
    HWND again = nullptr;
    window->GetWindow(&again);
    EXPECT_EQ(dialog, again);
}

TEST_F(InPlaceObjectTest, KeysThePageLeavesReachTheDialogFrame)
{
    CComQIPtr<IOleInPlaceActiveObject> active(object);
    ASSERT_TRUE(active);
    MSG escape{dialog, WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
    // S_OK says that the key was consumed, and the posted close request shows that it got as far
    // as the dialog frame.
    EXPECT_EQ(S_OK, active->TranslateAccelerator(&escape));
    EXPECT_TRUE(CloseRequestPosted());
    MSG paint{dialog, WM_PAINT, 0, 0, 0, {}};
    // S_FALSE leaves the message to the caller. The request from the escape key was already
    // removed by the check above, so one found now could only come from the paint message.
    EXPECT_EQ(S_FALSE, active->TranslateAccelerator(&paint));
    EXPECT_FALSE(CloseRequestPosted());
    EXPECT_EQ(E_POINTER, active->TranslateAccelerator(nullptr));
}

TEST_F(InPlaceObjectTest, DeactivationEndsTheWindow)
{
    CComQIPtr<IOleInPlaceObject> inPlace(object);
    ASSERT_TRUE(inPlace);
    EXPECT_EQ(S_OK, inPlace->InPlaceDeactivate());
    EXPECT_FALSE(::IsWindow(dialog));
    HWND none = nullptr;
    // The object outlives its window: it still answers calls, but it has no handle to give.
    EXPECT_EQ(E_FAIL, inPlace->GetWindow(&none));
}

// In a host window the container's site answers the ambient properties: a click UI-activates the control
// in user mode only, and a change of the ambient back colour reaches the dialog frame, which gives the
// hosted items the button face again.
TEST_F(InPlaceObjectTest, InAHostWindowClicksActivateAndAmbientChangesReachTheFrame)
{
    HWND hostWindow = ::CreateWindowEx(0, AX_HOST_WINDOW_CLASS, L"", WS_CHILD | WS_VISIBLE, 0, 0, 780, 560, parent,
                                       nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, hostWindow);
    CComPtr<IUnknown> hosted;
    // This is a second control beside the fixture's own, which was activated without a site.
    ASSERT_EQ(S_OK, CLumivexCtrlObject::CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&hosted)));
    CComPtr<IUnknown> hostUnknown;
    ASSERT_EQ(S_OK, AtlAxAttachControl(hosted, hostWindow, &hostUnknown));
    CComQIPtr<IAxWinHostWindow> hostInterface(hostUnknown);
    ASSERT_TRUE(hostInterface);
    // IsUIActive is asked of the concrete site class, hence the downcast from the interface that
    // the attach call returned.
    auto* site = static_cast<CAxHostWindow*>(hostInterface.p);
    CComQIPtr<IAxWinAmbientDispatch> siteAmbient(hostUnknown);
    ASSERT_TRUE(siteAmbient);
    CComQIPtr<IOleWindow> window(hosted);
    HWND hostedDialog = nullptr;
    ASSERT_EQ(S_OK, window->GetWindow(&hostedDialog));
    ASSERT_EQ(hostWindow, ::GetParent(hostedDialog));

    // Design mode goes first, while the site is still inactive. The user mode pass is the one that
    // activates it, so the reverse order could not show that a design mode click leaves it alone.
    for (const bool userMode : {false, true}) {
        SCOPED_TRACE(userMode ? "user mode" : "design mode");
        ASSERT_EQ(S_OK, siteAmbient->put_UserMode(userMode ? VARIANT_TRUE : VARIANT_FALSE));
        ::SendMessage(hostedDialog, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(parent), 0);
        EXPECT_EQ(userMode, site->IsUIActive());
    }

    CComPtr<IUnknown> itemHost;
    // The status bar item sits in a host of its own, with ambient values separate from those of
    // the control's site.
    ASSERT_EQ(S_OK, AtlAxGetHost(::GetDlgItem(hostedDialog, IDC_FDTSTATUSBARCTRL1), &itemHost));
    CComQIPtr<IAxWinAmbientDispatch> itemAmbient(itemHost);
    ASSERT_TRUE(itemAmbient);
    OLE_COLOR buttonFace = 0;
    // The colour is read before it is overwritten, so the test needs no fixed value for the button
    // face.
    ASSERT_EQ(S_OK, itemAmbient->get_BackColor(&buttonFace));
    constexpr OLE_COLOR kOther = 0x123456;
    ASSERT_EQ(S_OK, itemAmbient->put_BackColor(kOther));
    // Only the outer site is changed here. The item holds 0x123456 and the site gets 0x654321, so
    // finding the button face afterwards means that the item's colour was set anew.
    ASSERT_EQ(S_OK, siteAmbient->put_BackColor(0x654321));
    OLE_COLOR back = 0;
    ASSERT_EQ(S_OK, itemAmbient->get_BackColor(&back));
    EXPECT_EQ(buttonFace, back);

    hosted.Release();
    ::DestroyWindow(hostWindow);
}

TEST_F(InPlaceObjectTest, LanguageFromTheDtmTranslatesTheButtonsAndReachesTheHeader)
{
    // The class name that keys the texts is the one registration writes.
    const std::wstring classKey = L"HKEY_CLASSES_ROOT\\CLSID\\" + GuidToString(CLSID_LumivexCtrl);
    const std::wstring name = LUMIVEX_CLASSNAME;
    const BYTE* bytes = reinterpret_cast<const BYTE*>(name.c_str());
    // The length counts one character more than the name, which stores the terminating null with
    // the text.
    RegistryStore::Global().WriteValue(classKey, L"",
                                       RegistryStore::Value{1, {bytes, bytes + (name.size() + 1) * sizeof(wchar_t)}});
    DeviceModel device;
    device.name = L"Translated";
    // The two entries name their buttons differently: resId 1 is the number of IDOK, while the
    // other gives the identifier IDCANCEL as text. The classname repeats the registry text written
    // above.
    device.localizations[0x407] = R"(<localization><ActiveXList><ActiveX classname="VARNHEL Lumivex Ctrl">
        <Control resId="1"><Text>OK-de</Text></Control>
        <Control name="IDCANCEL"><Text>Abbrechen</Text><Tooltip>Ohne Übernehmen schließen</Tooltip></Control>
      </ActiveX></ActiveXList></localization>)";
    CComPtr<DtmSimulator> dtm = MakeComObject<DtmSimulator>();
    ASSERT_EQ(S_OK, dtm->LoadDevice(device)) << dtm->LoadError();
    // The device and its language are in place before ActiveX_Initialize, so the control meets a
    // DTM that already has the translations.
    ASSERT_EQ(S_OK, dtm->SetLanguage(0x407));
    CComQIPtr<IvqFdtActiveX2> toolkit(object);
    ASSERT_TRUE(toolkit);
    VARIANT_BOOL ok = VARIANT_FALSE;
    toolkit->ActiveX_Initialize(static_cast<IvqFdtDataSet*>(dtm.p), &ok);
    ASSERT_EQ(S_OK, toolkit->ActiveXMessage(CComVariant(0x2700u), CComVariant(0x407)));

    wchar_t text[64] = {};
    ::GetWindowText(::GetDlgItem(dialog, IDOK), text, 64);
    EXPECT_EQ(std::wstring(text), L"OK-de");
    ::GetWindowText(::GetDlgItem(dialog, IDCANCEL), text, 64);
    EXPECT_EQ(std::wstring(text), L"Abbrechen");
    CComPtr<IUnknown> header;
    ASSERT_EQ(S_OK, AtlGetDlgControl(dialog, IDC_FDTPARAMIDENTCTRL1, IID_IUnknown, reinterpret_cast<void**>(&header)));
    EXPECT_EQ(0x407, ParamGroupDisplayControl::FromUnknown(header)->Language());
    CComQIPtr<IvqFdtTranslationEvent> translation(object);
    ASSERT_TRUE(translation);
    EXPECT_TRUE(CComQIPtr<IUnknown>(translation).IsEqualObject(object));
    CComPtr<IvqFdtTranslationService> service;
    ASSERT_EQ(S_OK, object->QueryInterface(__uuidof(IvqFdtTranslationService), reinterpret_cast<void**>(&service)));
    // This interface is asked of the control but answered with the DTM's own pointer, so the
    // pointers are compared directly.
    EXPECT_EQ(service.p, static_cast<IvqFdtTranslationService*>(dtm.p));

    VARIANT_BOOL released = VARIANT_FALSE;
    toolkit->ActiveX_Release(&released);
    // The registry store is shared by the whole process, so the key must not stay behind for other
    // tests.
    RegistryStore::Global().DeleteKey(classKey);
}

TEST_F(InPlaceObjectTest, ClicksOfTheDialogsButtonsAreNoEditsOfThePagesParameters)
{
    // A page's table: embedded controls whose ids are the buttons' numbers, and a display reference.
    auto* control = static_cast<CLumivexCtrlObject*>(object.p);
    const int buttons[] = {IDC_BTN_HELP, IDC_BTN_PRINT, IDC_BTN_OPTION1, IDC_BTN_RECONNECT};
    ULONG fixedCount = 0;
    std::unique_ptr<SParamEntry[]> fixed(GetDefaultParameterMap(&fixedCount, true));
    const ULONG count = fixedCount + static_cast<ULONG>(std::size(buttons)) + 1;
    // One slot more than count is allocated and left default-initialised. With 10 fixed entries,
    // count is 10 + 4 + 1 = 15, the table has 16 slots, and index 15 is the spare one.
    auto table = std::make_unique<SParamEntry[]>(count + 1);
    for (ULONG i = 0; i < fixedCount; ++i)
        table[i] = fixed[i];
    ULONG next = fixedCount;
    for (int id : buttons) {
        table[next] = SParamEntry(1028 + next, L"Embedded", 1, id, L"", 0x73, 0, nullptr, nullptr, 0, 0xFFFFFFFF, 0, 0);
        ++next;
    }
    table[next] = SParamEntry(1100, L"Field", 1, 500001, L"", 0x73, 0, nullptr, nullptr, 0, 0xFFFFFFFF, 0, 0);
    // The table moves into the control, so the entries are read back through GetParamMap
    // afterwards.
    control->SetParamMap(std::move(table), count);
    // Apply starts disabled, so that a click taken for an edit would show as an enabled button.
    control->EnableApplyButton(FALSE);
    HWND apply = ::GetDlgItem(dialog, VQFDT_BUTTON_ID_APPLY);
    ASSERT_NE(nullptr, apply);
    const bool dirty = control->IsDirty();

    // Each click is sent as a button reports it, with the id in the low word and BN_CLICKED in the
    // high word. SendMessage returns after the dialog has handled it, so the checks can follow at
    // once.
    for (int id : buttons) {
        ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
        EXPECT_FALSE(::IsWindowEnabled(apply)) << id;
        EXPECT_EQ(control->IsDirty(), dirty) << id;
    }
    // Only the five added entries were given status 0x73, so the fixed ones are left out of the
    // comparison.
    for (ULONG i = fixedCount; i < count; ++i)
        EXPECT_EQ(control->GetParamMap()[i].ulStatus, 0x73u) << i;
}

}  // namespace
