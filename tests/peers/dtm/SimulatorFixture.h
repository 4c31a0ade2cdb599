#pragma once
// The sample device in a simulator, on a virtual clock, with a control that records what it is told.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DtmSimulator.h"
#include "FDT_Toolkit/interfaces/ILumivex.h"
#include "FDT_Toolkit/interfaces/IvqFdtActiveX2.h"
#include "FDT_Toolkit/interfaces/IvqFdtActiveXInfo.h"
#include "platform/apartment/VirtualClock.h"
#include "platform/com/SafeArray.h"

inline std::string SampleDevicePath()
{
    return std::string(LUMIVEX_TEST_SOURCE_DIR) + "/examples/pressure-transmitter/device.xml";
}

// SafeArrayPutElement copies what it is given, so the result does not depend on the caller's
// vector. An element may itself be an array, which is how GetActiveXInformation nests its pairs.
inline CComVariant VariantArray(const std::vector<CComVariant>& elements)
{
    CComVariant value;
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(elements.size()));
    for (LONG i = 0; i < static_cast<LONG>(elements.size()); ++i)
        SafeArrayPutElement(array, &i, &elements[static_cast<size_t>(i)]);
    value.vt = VT_ARRAY | VT_VARIANT;
    value.parray = array;
    return value;
}

inline CComVariant IdArray(const std::vector<ULONG>& ids)
{
    CComVariant value;
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI4, 0, static_cast<ULONG>(ids.size()));
    for (LONG i = 0; i < static_cast<LONG>(ids.size()); ++i)
        SafeArrayPutElement(array, &i, &ids[static_cast<size_t>(i)]);
    value.vt = VT_ARRAY | VT_UI4;
    value.parray = array;
    return value;
}

inline std::vector<CComVariant> Elements(const VARIANT& value)
{
    std::vector<CComVariant> elements;
    // The type must match exactly: a VT_UI4 array from IdArray gives an empty vector, just as a
    // scalar does.
    if (value.vt != (VT_ARRAY | VT_VARIANT))
        return elements;
    LONG lower = 0;
    // Bounds of 0 and -1 describe an empty array, so the loop is skipped if the bounds cannot be
    // read.
    LONG upper = -1;
    SafeArrayGetLBound(value.parray, 1, &lower);
    SafeArrayGetUBound(value.parray, 1, &upper);
    for (LONG i = lower; i <= upper; ++i) {
        // Declared inside the loop so that SafeArrayGetElement writes into an empty variant on
        // each pass.
        CComVariant element;
        SafeArrayGetElement(value.parray, &i, &element);
        elements.push_back(element);
    }
    return elements;
}

// What a DTM's user interface is told, in order.
struct ReceivedCall {
    std::string operation;
    ULONG id = 0;
    CComVariant data;
    ULONGLONG time = 0;
};

class RecordingControl : public ComObject<IvqFdtActiveX2, IvqFdtActiveXInfo, ILumivex> {
public:
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }

    HRESULT SetDTMState(LONG state) override { return Record("SetDTMState", static_cast<ULONG>(state), CComVariant()); }
    HRESULT SetOutputString(BSTR) override { return E_NOTIMPL; }
    HRESULT ErrorDevParResponse(VARIANT, BSTR, VARIANT) override { return S_OK; }
    HRESULT ActiveXMessage(VARIANT id, VARIANT data) override
    {
        // An id of 5 is recorded as 5 whether it comes as VT_I4 or VT_UI4; idTypes keeps the
        // difference. The ULONG overload adds nothing to idTypes, so that list can be shorter than
        // the list of messages.
        idTypes.push_back(id.vt);
        return Record("ActiveXMessage", id.vt == VT_I4 ? static_cast<ULONG>(id.lVal) : id.ulVal, CComVariant(data));
    }
    HRESULT ActiveX_Initialize(IUnknown*, VARIANT_BOOL* ok) override
    {
        *ok = VARIANT_TRUE;
        return S_OK;
    }
    HRESULT ActiveX_Release(VARIANT_BOOL* ok) override
    {
        *ok = VARIANT_TRUE;
        return S_OK;
    }
    HRESULT ErrorDevParResponse(ULONG, BSTR, VARIANT) override { return S_OK; }
    HRESULT ActiveXMessage(ULONG id, VARIANT data) override { return Record("ActiveXMessage", id, CComVariant(data)); }

    // With cyclicList {{3, 500}} the answer is an outer array of one element, itself the array [3,
    // 500]. An empty list gives an empty array, not an empty variant. The kind is recorded as the
    // call's id but does not change the answer.
    HRESULT GetActiveXInformation(VARIANT kind, VARIANT* information) override
    {
        Record("GetActiveXInformation", static_cast<ULONG>(kind.lVal), CComVariant());
        std::vector<CComVariant> records;
        for (const auto& [id, cycle] : cyclicList)
            records.push_back(VariantArray({CComVariant(id), CComVariant(cycle)}));
        CComVariant list = VariantArray(records);
        return VariantCopy(information, &list);
    }
    HRESULT SetActiveXInformation(VARIANT, VARIANT) override { return S_FALSE; }
    HRESULT SetContainer(IUnknown*) override { return S_FALSE; }

    HRESULT SetDisplay(BSTR text) override { return Record("SetDisplay", 0, CComVariant(text)); }
    HRESULT CallEventHandler(LONG, BSTR) override { return S_OK; }

    // Returns copies in order of arrival, from both ActiveXMessage overloads, so calls that come
    // later do not change the result.
    std::vector<ReceivedCall> MessagesWithId(ULONG id) const
    {
        std::vector<ReceivedCall> found;
        for (const ReceivedCall& call : received) {
            if (call.operation == "ActiveXMessage" && call.id == id)
                found.push_back(call);
        }
        return found;
    }

    std::vector<ReceivedCall> received;
    std::vector<VARTYPE> idTypes;
    std::vector<std::pair<ULONG, ULONG>> cyclicList;

private:
    HRESULT Record(const char* operation, ULONG id, CComVariant data)
    {
        received.push_back({operation, id, std::move(data), ApartmentNow()});
        return S_OK;
    }
};

class SimulatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetApartmentClock(clock);
        apartment = Apartment::Current();
        simulator.Attach(MakeComObject<DtmSimulator>().Detach());
        ASSERT_EQ(simulator->LoadDeviceFile(SampleDevicePath()), S_OK) << simulator->LoadError();
    }
    // Undoes SetUp backwards: the simulator and control are released while the apartment still
    // exists, and the clock is taken away last.
    void TearDown() override
    {
        simulator.Release();
        control.Release();
        apartment.reset();
        Apartment::EndCurrent();
        SetApartmentClock(nullptr);
    }
    void RegisterControl()
    {
        // The cast picks which of the control's three interfaces is passed. A failed assertion
        // leaves this helper but does not stop the calling test.
        ASSERT_EQ(simulator->Register(invokeId, static_cast<IvqFdtActiveX2*>(control.p), 0), S_OK);
    }
    HRESULT Send(ULONG id, const VARIANT& data) { return simulator->Message(CComVariant(id), data); }

    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    std::shared_ptr<Apartment> apartment;
    CComPtr<DtmSimulator> simulator;
    CComPtr<RecordingControl> control = MakeComObject<RecordingControl>();
    CComBSTR invokeId{L"ui-1"};
};
