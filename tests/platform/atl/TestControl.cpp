/*
 * Plays an OLE control for a host under test. Activation through DoVerb creates a static child
 * window, which GetWindow, SetObjectRects and Close then work on. The calls that matter to a
 * host's sequence are appended to a log in order of arrival. RegisterTestControl installs the
 * factory and leaves the newest control in TestControl::last, where a test can reach it.
 */
#include "TestControl.h"

#include "platform/com/ComCreate.h"
#include "platform/win/WinUser.h"

// Holds no reference, so it may be used only while a host or test keeps the control alive.
TestControl* TestControl::last = nullptr;

HRESULT TestControl::SetClientSite(IOleClientSite* newSite)
{
    calls.push_back(newSite ? L"SetClientSite" : L"SetClientSite(null)");
    site = newSite;
    return S_OK;
}

HRESULT TestControl::GetClientSite(IOleClientSite** out)
{
    return site.CopyTo(out);
}

HRESULT TestControl::Close(DWORD)
{
    calls.push_back(L"Close");
    // The host may already have destroyed its child windows, so the handle is checked. Clearing it
    // makes a second Close do no more than log.
    if (window && IsWindow(window))
        DestroyWindow(window);
    window = nullptr;
    return S_OK;
}

HRESULT TestControl::DoVerb(LONG verb, LPMSG, IOleClientSite* verbSite, LONG, HWND parent, LPCRECT position)
{
    calls.push_back(L"DoVerb " + std::to_wstring(verb));
    // Works with the site passed in, not the stored one. The verb number is logged but does not
    // change what happens.
    CComQIPtr<IOleInPlaceSite> inPlace(verbSite);
    if (!inPlace || inPlace->CanInPlaceActivate() != S_OK)
        return E_UNEXPECTED;
    inPlace->OnInPlaceActivate();
    RECT rect{};
    RECT clip{};
    inPlace->GetWindowContext(&rect, &clip);
    HWND hostWindow = nullptr;
    inPlace->GetWindow(&hostWindow);
    if (hostWindow != parent)
        return E_UNEXPECTED;
    window = CreateWindowEx(0, WC_STATIC, L"control", WS_CHILD | WS_VISIBLE, 0, 0, rect.right, rect.bottom, parent,
                            nullptr, nullptr, nullptr);
    if (position)
        lastRect = *position;
    return S_OK;
}

HRESULT TestControl::GetWindow(HWND* out)
{
    if (out == nullptr)
        return E_POINTER;
    *out = window;
    return window ? S_OK : E_FAIL;
}

HRESULT TestControl::InPlaceDeactivate()
{
    calls.push_back(L"InPlaceDeactivate");
    // Without a stored site there is nobody to notify. The child window stays until Close.
    if (CComQIPtr<IOleInPlaceSite> inPlace(site); inPlace)
        inPlace->OnInPlaceDeactivate();
    return S_OK;
}

HRESULT TestControl::SetObjectRects(LPCRECT position, LPCRECT)
{
    if (position)
        lastRect = *position;
    // The child keeps its origin at 0,0 and takes just the size: a rectangle of 10, 20, 110, 70
    // makes it 100 by 50.
    if (window)
        MoveWindow(window, 0, 0, lastRect.right - lastRect.left, lastRect.bottom - lastRect.top, TRUE);
    return S_OK;
}

HRESULT TestControl::TranslateAccelerator(LPMSG msg)
{
    // The test against 0 makes a control without an accepted key refuse even a key message whose
    // wParam is 0.
    return msg && msg->message == WM_KEYDOWN && msg->wParam == acceptedKey && acceptedKey != 0 ? S_OK : S_FALSE;
}

HRESULT TestControl::OnAmbientPropertyChange(DISPID dispid)
{
    calls.push_back(L"OnAmbientPropertyChange " + std::to_wstring(dispid));
    return S_OK;
}

HRESULT TestControl::GetClassID(CLSID* clsid)
{
    if (clsid == nullptr)
        return E_POINTER;
    *clsid = CLSID_TestControl;
    return S_OK;
}

HRESULT TestControl::Load(IStream* stream)
{
    calls.push_back(L"Load");
    CComQIPtr<ISequentialStream> bytes(stream);
    if (!bytes)
        return E_NOINTERFACE;
    BYTE buffer[64];
    ULONG read = 0;
    // A short block ends the loop: 100 bytes arrive as 64 and 36. After exactly 128 bytes a third
    // read brings 0 and adds nothing.
    while (bytes->Read(buffer, sizeof(buffer), &read) == S_OK || read > 0) {
        loaded.insert(loaded.end(), buffer, buffer + read);
        if (read < sizeof(buffer))
            break;
    }
    return S_OK;
}

HRESULT TestControl::InitNew()
{
    calls.push_back(L"InitNew");
    return S_OK;
}

void RegisterTestControl()
{
    RegisterComClass(CLSID_TestControl, [](IUnknown* outer, REFIID riid, void** object) -> HRESULT {
        if (object == nullptr)
            return E_POINTER;
        *object = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        CComPtr<TestControl> control = MakeComObject<TestControl>();
        if (!control)
            return E_OUTOFMEMORY;
        TestControl::last = control;
        // Takes the caller's reference before the local pointer releases its own.
        return control->QueryInterface(riid, object);
    });
}
