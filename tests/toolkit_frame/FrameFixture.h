/*
 * Runs the control in a real dialog inside a host window, where a test can stop at the bare dialog
 * or go through a full opening. CreateDialog makes only the window, while Open lets the frame
 * create, activate and initialise the control against the simulator. A test uses one or the other,
 * since both create the same dialog. TearDown destroys the dialog before its host and removes the
 * registrations in between.
 */
#pragma once
// The test control with its dialog made by in-place activation through the frame stand-in, opened against
// the DTM simulator.
#include <gtest/gtest.h>

#include <optional>

#include "TestFrameControl.h"
#include "peers/controls/PeerControlClasses.h"
#include "peers/controls/StatusBarControl.h"
#include "peers/dtm/DtmSimulator.h"
#include "peers/frame/FdtFrame.h"
#include "platform/apartment/Apartment.h"
#include "platform/apartment/ApartmentClock.h"
#include "platform/apartment/VirtualClock.h"
#include "platform/win/WindowStyles.h"

// One parameter is enough here. The function id 5 must match the one that Open passes to the
// frame.
inline DeviceModel FrameTestDevice()
{
    DeviceModel device;
    device.name = L"Frame test device";
    SimParameter tag;
    tag.id = 996;
    tag.name = L"Tag";
    tag.type = VT_BSTR;
    tag.dataSetValue = tag.deviceValue = tag.onlineValue = tag.storedValue = CComVariant(L"TAG-1");
    tag.status = 0x11;
    device.parameters.push_back(tag);
    SimFunction parameterize;
    parameterize.functionId = 5;
    parameterize.name = L"Parameterize";
    parameterize.applicationId = L"fdtOfflineParameterize";
    parameterize.standard = true;
    device.functions.push_back(parameterize);
    return device;
}

class FrameFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Clock, peer window classes and dialog are shared by the suite and must be in place
        // before the first dialog is created, because its items are made from those classes.
        SetApartmentClock(std::make_shared<VirtualClock>());
        RegisterPeerControlClasses();
        CTestFrameControl::RegisterDialog();
    }

    void SetUp() override
    {
        m_apartment = Apartment::Current();
        ASSERT_EQ(m_dtm->LoadDevice(FrameTestDevice()), S_OK) << m_dtm->LoadError();
        m_host = ::CreateWindowEx(0, L"Static", L"container", WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr, nullptr,
                                  nullptr);
        ASSERT_NE(m_host, nullptr);
    }

    void TearDown() override
    {
        // A test that made no dialog, or has already destroyed it, has no window handle here.
        if (m_control->m_hWnd)
            m_control->DestroyWindow();
        for (const std::wstring& invokeId : m_dtm->RegisteredInvokeIds())
            m_dtm->Unregister(CComBSTR(invokeId));
        // Lets queued work finish while the host window and the simulator still exist.
        m_apartment->PumpPending();
        ::DestroyWindow(m_host);
    }

    // The dialog alone, without Init.
    void CreateDialog() { ASSERT_NE(m_control->Create(m_host), nullptr); }

    // Create, activate (the dialog), container and Init of function 5, as a frame opens a user interface.
    void Open()
    {
        // The frame calls this hook at activation, so the dialog exists before Init. A null window
        // becomes E_FAIL, which the frame sees as a failed activation.
        m_frame.SetActivationHook([this](IUnknown*) { return m_control->Create(m_host) ? S_OK : E_FAIL; });
        VARIANT_BOOL initialised = VARIANT_FALSE;
        // Hands out the fixture's own control instead of a new one, so the test can look into the
        // very object that the frame drives.
        auto factory = [this](REFIID riid, void** object) { return m_control->QueryInterface(riid, object); };
        ASSERT_EQ(m_frame.OpenUserInterface(factory, static_cast<IDtm*>(m_dtm.p), L"ui-1", 5, L"", &initialised), S_OK);
        ASSERT_EQ(initialised, VARIANT_TRUE);
    }

    CComPtr<StatusBarControl> StatusBar()
    {
        CComPtr<IUnknown> unknown;
        // Without the dialog item the pointer stays null and the caller gets an empty result.
        m_control->GetDlgControl(CTestFrameControl::kStatusBarId, IID_IUnknown, reinterpret_cast<void**>(&unknown));
        return unknown ? StatusBarControl::FromUnknown(unknown) : CComPtr<StatusBarControl>();
    }
    // Needs a dialog with its status bar, since the pointer is used without a check.
    std::optional<LONG> Pane(LONG pane) { return StatusBar()->PaneValue(pane); }
    HWND Item(int id) { return ::GetDlgItem(m_control->m_hWnd, id); }
    size_t CloseRequests() const { return m_dtm->CountCalls("IvqFdtActiveXRegistration::RequestClose"); }
    CTestFrameControl::Tree& Toolkit() { return *m_control; }

    std::shared_ptr<Apartment> m_apartment;
    CComPtr<DtmSimulator> m_dtm = MakeComObject<DtmSimulator>();
    CComPtr<CTestFrameControl> m_control = CTestFrameControl::Make();
    // Declared after the control and the simulator, so the frame is destroyed before them.
    FdtFrame m_frame;
    HWND m_host = nullptr;
};
