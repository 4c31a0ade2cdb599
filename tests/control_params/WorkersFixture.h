#pragma once
// The control with the DTM simulator as its DTM object and data set, registered under an invoke id, on
// a virtual clock that moves only when the test moves it (a worker thread sleeping on the shared clock
// would otherwise move it for everyone). What the control shows on its status items is recorded.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "control/LumivexCtrl.h"
#include "peers/dtm/DtmSimulator.h"
#include "platform/apartment/Apartment.h"
#include "platform/apartment/ApartmentThread.h"
#include "platform/apartment/VirtualClock.h"
#include "platform/com/ComObject.h"
#include "platform/win/Gdi.h"

class WorkersTestControl : public CLumivexCtrl {
public:
    static CComPtr<WorkersTestControl> Make() { return CComPtr<WorkersTestControl>(new WorkersTestControl()); }

    void UseDtm(DtmSimulator* dtm, const wchar_t* invokeId)
    {
        m_spDataSet = static_cast<IvqFdtDataSet*>(dtm);
        m_spDtmObject = static_cast<IvqFdtDataSet*>(dtm);
        m_bstrInvokeId = invokeId;
    }
    void UseDialogType(LONG type) { m_lDialogType = type; }
    void UseDtmState(LONG state) { m_lDTMState = state; }
    void UseDisplaysEnabled(bool enabled) { m_bDisplaysEnabled = enabled ? 1 : 0; }
    void UseWindow(HWND window) { m_hWnd = window; }
    void UseRoot(IXMLDOMNode* root) { SetTreeRootNode(root); }
    // Entries with the given ids and cycle times after the six identification entries.
    void UseEntries(const std::vector<std::pair<ULONG, ULONG>>& idsAndCycles, ULONG classFlags = 0)
    {
        ULONG fixed = 0;
        SParamEntry* defaults = GetDefaultParameterMap(&fixed, false);
        const ULONG count = fixed + static_cast<ULONG>(idsAndCycles.size());
        std::unique_ptr<SParamEntry[]> entries(new SParamEntry[count + 1]);
        for (ULONG i = 0; i < fixed; ++i)
            entries[i] = defaults[i];
        for (size_t i = 0; i < idsAndCycles.size(); ++i) {
            names.push_back(L"p" + std::to_wstring(idsAndCycles[i].first));
            entries[fixed + i] = SParamEntry(idsAndCycles[i].first, nullptr, 0, 0, nullptr, VQFDT_PS_NEW_ENTRY,
                                             classFlags, nullptr, nullptr, 0, VQFDT_PS_MASK_ALL,
                                             idsAndCycles[i].second, 0);
        }
        for (size_t i = 0; i < idsAndCycles.size(); ++i)
            entries[fixed + i].pszName = names[i].c_str();
        SetParamMap(std::move(entries), count);
    }
    std::vector<ULONG> CycleTimes()
    {
        std::vector<ULONG> times;
        for (ULONG i = 6; GetParamMap() && GetParamMap()[i].pszName != nullptr; ++i)
            times.push_back(GetParamMap()[i].ulCycleTime);
        return times;
    }

    HRESULT SetInstanceDataSetOnStatusBar(LONG pane, LONG value) override
    {
        if (pane == static_cast<LONG>(LUMIVEX_STATUS_ITEM_METHOD))
            methodStates.push_back(value);
        return Frame::SetInstanceDataSetOnStatusBar(pane, value);
    }
    // Which messages reached the control, on which thread.
    using CLumivexCtrl::ActiveXMessage;
    HRESULT ActiveXMessage(ULONG id, VARIANT data) override
    {
        messages.emplace_back(id, std::this_thread::get_id());
        return CLumivexCtrl::ActiveXMessage(id, data);
    }
    size_t MessagesOf(ULONG id) const
    {
        size_t count = 0;
        for (const auto& [messageId, thread] : messages)
            count += messageId == id ? 1 : 0;
        return count;
    }
    // Validation answers as the test wants (the control's own when unset); every validated id is kept.
    HRESULT ValidateValueByID(ULONG id, VARIANT_BOOL* valid) override
    {
        validated.push_back(id);
        return validate ? validate(id, valid) : CLumivexCtrl::ValidateValueByID(id, valid);
    }
    std::function<HRESULT(ULONG, VARIANT_BOOL*)> validate;
    std::vector<ULONG> validated;
    HRESULT SetDirty(BOOL dirty) override
    {
        dirtyCalls.push_back(dirty);
        return CLumivexCtrl::SetDirty(dirty);
    }
    std::vector<BOOL> dirtyCalls;
    // What was shown on every display of a parameter, as "id:value".
    HRESULT DisplayParameterByID(ULONG id, VARIANT value) override
    {
        CComVariant text;
        text.ChangeType(VT_BSTR, &value);
        shown.push_back(std::to_wstring(id) + L":" + (text.vt == VT_BSTR && text.bstrVal ? text.bstrVal : L"?"));
        return CLumivexCtrl::DisplayParameterByID(id, value);
    }
    std::vector<std::wstring> shown;
    // The answer of an item's action list (the control's own when unset).
    using CLumivexCtrl::PerformAction;
    HRESULT PerformAction(ULONG itemId, ULONG actionCode, bool postValuesShown) override
    {
        return performAction ? performAction(itemId, actionCode)
                             : CLumivexCtrl::PerformAction(itemId, actionCode, postValuesShown);
    }
    std::function<HRESULT(ULONG, ULONG)> performAction;
    // The ids whose status the page was asked to show again.
    HRESULT SetParameterStatusByID(ULONG id, ULONG status) override
    {
        statusShown.push_back(id);
        return CLumivexCtrl::SetParameterStatusByID(id, status);
    }
    std::vector<ULONG> statusShown;
    HRESULT StartDynamicUpdate() override
    {
        ++cyclicStarts;
        return CLumivexCtrl::StartDynamicUpdate();
    }

    std::vector<LONG> methodStates;
    int cyclicStarts = 0;
    std::vector<std::pair<ULONG, std::thread::id>> messages;

private:
    std::vector<std::wstring> names;
};

class WorkersTest : public ::testing::Test {
protected:
    static constexpr const wchar_t* kInvokeId = L"ui-1";

    void SetUp() override
    {
        SetApartmentClock(clock);
        apartment = Apartment::Current();
        ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
        simulator.Attach(MakeComObject<DtmSimulator>().Detach());
        ASSERT_EQ(simulator->LoadDevice(DeviceModel{}), S_OK);
        control = WorkersTestControl::Make();
        control->UseDtm(simulator, kInvokeId);
        ASSERT_EQ(simulator->Register(CComBSTR(kInvokeId), static_cast<IvqFdtActiveX2*>(control.p)), S_OK);
    }
    void TearDown() override
    {
        if (control) {
            // No worker outlives the test's control.
            EndWorkers();
            EXPECT_EQ(control->LiveWorkerCount(), 0);
            simulator->Register(CComBSTR(kInvokeId), nullptr);
        }
        control.Release();
        simulator.Release();
        apartment->PumpPending();
        apartment.reset();
        Apartment::EndCurrent();
        SetApartmentClock(nullptr);
    }

    // Lets the workers' 100 ms pauses pass, on another thread, while the control's release waits for
    // them pumping.
    void EndWorkers()
    {
        std::atomic<bool> done{false};
        std::thread mover([&] {
            while (!done) {
                clock->Advance(ActXPause());
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        control->EndActXWorkers();
        done = true;
        mover.join();
    }
    static ULONGLONG ActXPause() { return CActXWorker::kRepeatPauseMs; }

    // Moves the clock by one worker pause at a time, pumping, until the condition holds or the steps are
    // used up; true when it holds.
    template <class Condition>
    bool PumpWorkersUntil(Condition condition, int steps = 200)
    {
        for (int i = 0; i < steps; ++i) {
            // The workers call back on this thread; give them a moment to post their calls.
            for (int wait = 0; wait < 20; ++wait) {
                apartment->PumpPending();
                if (condition())
                    return true;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            clock->Advance(ActXPause());
        }
        apartment->PumpPending();
        return condition();
    }

    std::vector<DtmCall> MessagesToDtm(ULONG id) const
    {
        std::vector<DtmCall> found;
        for (const DtmCall& call : simulator->CallsTo("IvqFdtDtmMessage::Message")) {
            CComVariant number;
            if (!call.arguments.empty() && SUCCEEDED(number.ChangeType(VT_UI4, &call.arguments[0])) &&
                number.ulVal == id)
                found.push_back(call);
        }
        return found;
    }

    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>(false);
    std::shared_ptr<Apartment> apartment;
    CComPtr<DtmSimulator> simulator;
    CComPtr<WorkersTestControl> control;
};
