#pragma once
// The control as the frame opens it, in its own dialog inside a host window, with the DTM simulator on
// a device: the menu document goes in through the control's intake, the tree's selections come from the
// dialog's own tree view (so its notifications reach the control), the pages are shown in the browser
// stand-in. One rig per fuzz input.
#include <functional>
#include <string>
#include <vector>

#include "control/LumivexCtrl.h"
#include "peers/dtm/DtmSimulator.h"
#include "peers/frame/FdtFrame.h"

class FuzzRun;

class ControlRig {
public:
    // The registrations a process makes once: window classes, the dialog, the browser and its module.
    static void SetUpProcess();
    // The device every rig starts from (the pressure transmitter of examples/), read once.
    static const DeviceModel& SampleDevice();

    explicit ControlRig(FuzzRun& run);
    ~ControlRig();
    ControlRig(const ControlRig&) = delete;
    ControlRig& operator=(const ControlRig&) = delete;

    DtmSimulator& Dtm() { return *m_dtm; }
    CLumivexCtrl* Control() { return m_control; }
    const std::wstring& InvokeId() const { return m_invokeId; }

    // Loads the device (its menu document as given), opens the control, hands it the menu document
    // and runs Init; false when a step refused (a refusal is an answer, not a fault).
    bool Open(DeviceModel device);
    // Every tree item in order, at most limit of them.
    std::vector<HTREEITEM> TreeItems(size_t limit) const;
    // Selects an item in the dialog's tree and lets the page come.
    void Select(HTREEITEM item);
    // The shown page's body as HTML; empty when there is none.
    std::wstring PageBody() const;
    // PrepareToRelease and release, as the frame closes a user interface.
    void Close();

private:
    FuzzRun& m_run;
    CComPtr<DtmSimulator> m_dtm;
    FdtFrame m_frame;
    CLumivexCtrl* m_control = nullptr;  // owned by the frame
    HWND m_host = nullptr;
    HWND m_tree = nullptr;
    std::wstring m_invokeId = L"{4C554D49-5645-5800-0000-0000000000F0}";
};
