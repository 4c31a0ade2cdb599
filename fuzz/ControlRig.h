#pragma once
// The control as the frame opens it, in its own dialog inside a host window, with the DTM simulator on
// a device: the menu document goes in through the control's intake, the tree's selections come from the
// dialog's own tree view (so its notifications reach the control), the pages are shown in the browser
// stand-in. The control is the module's object, so the pages have the control as their window.external
// and their event calls reach it. One rig per fuzz input.
#include <functional>
#include <string>
#include <vector>

#include "control/LumivexCtrl.h"
#include "peers/dtm/DtmSimulator.h"
#include "peers/frame/FdtFrame.h"
#include "platform/browser/BrowserStandIn.h"

class FuzzRun;

class ControlRig {
public:
    // The registrations a process makes once: window classes, the dialog, the browser and its module.
    static void SetUpProcess();
    // The device every rig starts from (the pressure transmitter of examples/), read once.
    static const DeviceModel& SampleDevice();
    // The sample devices of examples/ (the pressure transmitter, the valve positioner with its dialogs
    // and bars, the flow meter with its charts and curves), each read once; index taken modulo their count.
    static const DeviceModel& Sample(size_t index);
    static constexpr size_t kSampleCount = 3;

    explicit ControlRig(FuzzRun& run);
    ~ControlRig();
    ControlRig(const ControlRig&) = delete;
    ControlRig& operator=(const ControlRig&) = delete;

    DtmSimulator& Dtm() { return *m_dtm; }
    CLumivexCtrl* Control() { return m_control; }
    const std::wstring& InvokeId() const { return m_invokeId; }

    // Loads the device (its menu document as given), opens the control, hands it the menu document
    // and runs Init with one of the device's functions (index modulo their count); false when a step
    // refused (a refusal is an answer, not a fault).
    bool Open(DeviceModel device, size_t function = 0);
    // The DTM's default sequence to a connected, unlocked control (language, document, state 12, access
    // state, displays enabled), as after a connection.
    void BringOnline();
    // Every tree item in order, at most limit of them.
    std::vector<HTREEITEM> TreeItems(size_t limit) const;
    // Selects an item in the dialog's tree and lets the page come.
    void Select(HTREEITEM item);
    // The shown page's body as HTML; empty when there is none.
    std::wstring PageBody() const;
    // The shown page and the browser stand-in that shows it (null when there is none).
    CComPtr<IHTMLDocument3> PageDocument() const;
    CComPtr<IBrowserStandIn> BrowserStandIn() const;
    // The page's elements in document order, at most limit of them; with a tag name only those.
    std::vector<CComPtr<IHTMLElement>> PageElements(size_t limit, const wchar_t* tagName = nullptr) const;
    // The page's window.external as the browser reaches it: the control's IDispatch.
    CComPtr<IDispatch> External() const;
    // Prints the DTM calls from the first-th on (a trace of what an input reached).
    void TraceDtmCalls(size_t first) const;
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
