/*
 * Builds a small device and a matching parameter table, and gives each test its own simulator,
 * control and peer controls. SetUp loads the device and hosts the peers, but the control knows no
 * DTM until the test calls Connect. The Level and Units entries exist only after
 * UseTableWithLevel. TearDown breaks the references that the objects hold on each other and then
 * runs what is still queued, while the members are still alive.
 */
#pragma once
// The test control connected to the DTM simulator, with the header control and the status bar as its
// dialog items.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestToolkitControl.h"
#include "peers/controls/ParamGroupDisplayControl.h"
#include "peers/controls/StatusBarControl.h"
#include "peers/dtm/DtmSimulator.h"
#include "platform/apartment/Apartment.h"
#include "platform/apartment/ApartmentClock.h"
#include "platform/apartment/VirtualClock.h"

// Parameters of the small device the toolkit tests use.
constexpr ULONG kLevelId = 1028;    // VT_R4, editable
constexpr ULONG kUnitsId = 1029;    // VT_UI4
// The id of the Tag parameter, which stands at index 3 of the fixed table.
constexpr ULONG kSecondTagId = 996;

// All four stores start with the same value, so a difference between data set, device, online and
// stored value can only come from what a test does later.
inline SimParameter SimParam(ULONG id, const wchar_t* name, VARTYPE type, CComVariant value, ULONG status = 0x11,
                             ULONG handling = 0)
{
    SimParameter parameter;
    parameter.id = id;
    parameter.name = name;
    parameter.type = type;
    parameter.dataSetValue = value;
    parameter.deviceValue = value;
    parameter.onlineValue = value;
    parameter.storedValue = value;
    parameter.status = status;
    parameter.handling = handling;
    return parameter;
}

// The first six parameters have the ids of the fixed table, so each of its entries finds a value
// in the simulator. Level starts at 2.5 within its range of 0 to 10, which leaves room for values
// on both sides of the limits.
inline DeviceModel SmallDevice()
{
    DeviceModel device;
    device.name = L"Toolkit test device";
    device.parameters.push_back(SimParam(1, L"DeviceType", VT_BSTR, CComVariant(L"TT-1")));
    device.parameters.push_back(SimParam(990, L"DeviceType", VT_BSTR, CComVariant(L"TT-1")));
    device.parameters.push_back(SimParam(991, L"Description", VT_BSTR, CComVariant(L"Test transmitter")));
    device.parameters.push_back(SimParam(996, L"Tag", VT_BSTR, CComVariant(L"TAG-7")));
    device.parameters.push_back(SimParam(980, L"DevicePicture", VT_BSTR, CComVariant(L"tt1.png")));
    device.parameters.push_back(SimParam(981, L"Manufacturer", VT_BSTR, CComVariant(L"Omrek")));
    SimParameter level = SimParam(kLevelId, L"Level", VT_R4, CComVariant(2.5f));
    level.minimum = CComVariant(0.0f);
    level.maximum = CComVariant(10.0f);
    device.parameters.push_back(level);
    device.parameters.push_back(SimParam(kUnitsId, L"Units", VT_UI4, CComVariant(3u)));
    SimFunction parameterize;
    parameterize.functionId = 5;
    parameterize.name = L"Parameterize";
    // This text maps to application id 10, for which the toolkit chooses dialog type 2.
    parameterize.applicationId = L"fdtOfflineParameterize";
    parameterize.standard = true;
    device.functions.push_back(parameterize);
    return device;
}

// The six fixed entries, then Level and Units (owned names), then the terminator.
inline std::unique_ptr<SParamEntry[]> TableWithLevel()
{
    // Works on a copy that is freed on return. The entries are assigned into the new table, so
    // nothing in it refers to the copied array.
    ULONG count = 0;
    std::unique_ptr<SParamEntry[]> fixed(GetDefaultParameterMap(&count, true));
    // Six fixed entries plus 3 make 9 slots: 0 to 5 are fixed, 6 is Level, 7 is Units, and 8 keeps
    // its defaults as the terminator.
    auto table = std::make_unique<SParamEntry[]>(count + 3);
    for (ULONG i = 0; i < count; ++i)
        table[i] = fixed[i];
    table[count] = SParamEntry(kLevelId, L"Level", 1, 0, L"%g", VQFDT_PS_NEW_ENTRY, VQFDT_PC_NEW_ENTRY, nullptr,
                               nullptr, 0, VQFDT_PS_MASK_ALL, 0, 0);
    table[count + 1] = SParamEntry(kUnitsId, L"Units", 1, 0, L"%u", VQFDT_PS_NEW_ENTRY, VQFDT_PC_NEW_ENTRY,
                                   nullptr, nullptr, 0, VQFDT_PS_MASK_ALL, 0, 0);
    return table;
}
// These follow the order in TableWithLevel and must change with it. The count of 8 leaves out the
// terminator at index 8.
constexpr ULONG kLevelIndex = 6;
constexpr ULONG kUnitsIndex = 7;
constexpr ULONG kTableWithLevelCount = 8;

// Members are destroyed in reverse order, so m_apartment, declared first, outlasts the COM
// objects, and the control goes before the simulator.
class ToolkitFixture : public ::testing::Test {
protected:
    // Waits and timers take no real time.
    static void SetUpTestSuite() { SetApartmentClock(std::make_shared<VirtualClock>()); }

    void SetUp() override
    {
        m_apartment = Apartment::Current();
        // A failed ASSERT here ends SetUp and skips the test body, yet TearDown still runs. It
        // therefore cannot assume that the header was made.
        ASSERT_EQ(m_dtm->LoadDevice(SmallDevice()), S_OK) << m_dtm->LoadError();
        ASSERT_EQ(ParamGroupDisplayControl::Create(PeerControlKind::Header, IID_IUnknown,
                                                   reinterpret_cast<void**>(&m_headerUnknown)),
                  S_OK);
        ASSERT_EQ(StatusBarControl::Create(IID_IUnknown, reinterpret_cast<void**>(&m_statusBarUnknown)), S_OK);
        // Detach hands over the reference held by the temporary and Attach takes it without
        // AddRef, so the count stays balanced.
        m_header.Attach(ParamGroupDisplayControl::FromUnknown(m_headerUnknown).Detach());
        m_statusBar.Attach(StatusBarControl::FromUnknown(m_statusBarUnknown).Detach());
        m_control->HostDialogItem(CTestToolkitControl::kHeaderControlId, m_headerUnknown);
        m_control->HostDialogItem(CTestToolkitControl::kStatusBarId, m_statusBarUnknown);
    }

    void TearDown() override
    {
        // The header holds the control as its event sink; let go of both sides.
        if (m_header) {
            // Needed because the header and the control refer to each other, and neither count
            // would reach zero by itself.
            VARIANT_BOOL released = VARIANT_FALSE;
            m_header->ReleaseControl(&released);
        }
        m_control->HostDialogItem(CTestToolkitControl::kHeaderControlId, nullptr);
        m_control->HostDialogItem(CTestToolkitControl::kStatusBarId, nullptr);
        // A registration holds the control, which holds the DTM.
        for (const std::wstring& invokeId : m_dtm->RegisteredInvokeIds())
            m_dtm->Unregister(CComBSTR(invokeId));
        // Comes last so that calls queued by the steps above run now and not during the next test.
        m_apartment->PumpPending();
    }

    // The simulator has several COM bases, so the cast names the one through which IUnknown is
    // reached.
    IUnknown* DtmUnknown() { return static_cast<IvqFdtDataSet*>(m_dtm.p); }
    IDtm* DtmForFrame() { return static_cast<IDtm*>(m_dtm.p); }
    CTestToolkitControl::Base& Table() { return m_control->Toolkit(); }

    // ActiveX_Initialize with the simulator.
    void Connect()
    {
        // Starts as false, so a true afterwards must come from the call. A failed ASSERT leaves
        // only this helper and the test body goes on.
        VARIANT_BOOL ok = VARIANT_FALSE;
        ASSERT_EQ(Table().ActiveX_Initialize(DtmUnknown(), &ok), S_OK);
        ASSERT_EQ(ok, VARIANT_TRUE);
    }

    // kLevelIndex and kUnitsIndex are valid for the control's table only after this call.
    void UseTableWithLevel() { m_control->SetParamMap(TableWithLevel(), kTableWithLevelCount); }

    std::vector<DtmCall> DtmCalls(const std::string& method) const { return m_dtm->CallsTo(method); }

    std::shared_ptr<Apartment> m_apartment;
    CComPtr<DtmSimulator> m_dtm = MakeComObject<DtmSimulator>();
    CComPtr<CTestToolkitControl> m_control = CTestToolkitControl::Create();
    CComPtr<IUnknown> m_headerUnknown;
    CComPtr<IUnknown> m_statusBarUnknown;
    CComPtr<ParamGroupDisplayControl> m_header;
    CComPtr<StatusBarControl> m_statusBar;
};

inline CComVariant AddressedMessage(ULONG id, const VARIANT& document)
{
    // The ULONG makes the address a VT_UI4 variant, and the result holds id and document together
    // as one message value.
    CComVariant packed;
    PackAddressedMsgDoc(CComVariant(id), document, &packed);
    return packed;
}
