/*
 * Runs a frame, a simulated DTM and a minimal control together and checks what passes between
 * them. The fixture loads a two-parameter device into the DTM, has the frame open the control
 * through a factory, and closes it again after each test. The tests then act through the control's
 * helper methods and look at the results on all three sides. Device transfers and requested closes
 * finish only when the frame's message queue is pumped, so those tests wait with PumpUntil before
 * they check.
 */
#include <gtest/gtest.h>

#include "FDT_Toolkit/interfaces/DtmMessageIds.h"
#include "ScenarioControl.h"
#include "peers/dtm/DtmSimulator.h"
#include "peers/frame/FdtFrame.h"
#include "peers/frame/FunctionCallDocument.h"
#include "platform/apartment/VirtualClock.h"
#include "platform/com/SafeArray.h"

namespace {

constexpr ULONG kPressure = 1028;
constexpr ULONG kLevel = 1029;
constexpr LONG kOfflineFunction = 2;
constexpr ULONG kInvalidStatus = 0x4;
constexpr DWORD kPumpTimeoutMs = 10000;

// Each parameter's data set value differs from its device value (1.5 against 2.5, 40 against 45),
// so a test can tell from the number which of the two it was given.
DeviceModel ScenarioDevice()
{
    DeviceModel device;
    device.name = L"Scenario device";

    SimParameter pressure;
    pressure.id = kPressure;
    pressure.name = L"Pressure";
    pressure.type = VT_R4;
    pressure.dataSetValue = CComVariant(1.5f);
    pressure.deviceValue = CComVariant(2.5f);
    pressure.onlineValue = CComVariant(2.5f);
    pressure.minimum = CComVariant(0.0f);
    pressure.maximum = CComVariant(10.0f);
    device.parameters.push_back(pressure);

    SimParameter level;
    level.id = kLevel;
    level.name = L"Level";
    level.type = VT_I4;
    level.dataSetValue = CComVariant(40);
    level.deviceValue = CComVariant(45);
    level.onlineValue = CComVariant(45);
    level.minimum = CComVariant(0);
    level.maximum = CComVariant(100);
    device.parameters.push_back(level);

    device.functions.push_back(SimFunction{kOfflineFunction, L"Offline parameterize", L"fdtOfflineParameterize", true});
    return device;
}

// Copies one element out of an array of VARIANTs. If the value is no array, or the index is out of
// range, the result stays VT_EMPTY, so a malformed message fails the comparison instead of
// crashing the test.
CComVariant Element(const VARIANT& array, LONG index)
{
    CComVariant element;
    if ((array.vt & VT_ARRAY) != 0 && array.parray != nullptr)
        SafeArrayGetElement(array.parray, &index, &element);
    return element;
}

class PeerScenarioTest : public ::testing::Test {
protected:
    // Runs before the first fixture object exists, so the DTM and the frame are created with the
    // virtual clock in place. The tests of this suite share that clock; its time is not set back
    // between them.
    static void SetUpTestSuite() { SetApartmentClock(std::make_shared<VirtualClock>()); }

    void SetUp() override
    {
        ASSERT_EQ(S_OK, dtm->LoadDevice(ScenarioDevice())) << dtm->LoadError();
        // The DTM passes on a control's wish to close; handing it to the frame completes the
        // circle from control to DTM to frame.
        dtm->SetCloseRequestHandler([this](const std::wstring& invokeId) {
            VARIANT_BOOL accepted = VARIANT_FALSE;
            CComBSTR id(invokeId);
            frame.RequestClose(id, &accepted);
        });
        // Uses the pointer that the factory below stores, so the frame has to create the control
        // before it activates it. The entry in steps lets a test check activation against the
        // control's own entries.
        frame.SetActivationHook([this](IUnknown*) {
            control->steps.push_back(L"Activate");
            control->Activate();
            return S_OK;
        });
        // The local smart pointer drops its reference on return, which leaves the one from
        // QueryInterface to keep the object alive. The fixture's raw pointer adds none.
        const FdtFrame::ControlFactory factory = [this](REFIID riid, void** object) {
            CComPtr<ScenarioControl> created = MakeComObject<ScenarioControl>();
            control = created;
            return created->QueryInterface(riid, object);
        };
        VARIANT_BOOL initialised = VARIANT_FALSE;
        ASSERT_EQ(S_OK, frame.OpenUserInterface(factory, static_cast<IDtm*>(dtm), kInvokeId, kOfflineFunction,
                                                L"engineering", &initialised));
        ASSERT_EQ(VARIANT_TRUE, initialised);
    }

    void TearDown() override
    {
        // The DTM and the control hold each other until the control unregisters.
        if (frame.HasControl()) {
            // A test that stopped halfway may have left the refusal on; the close would then be
            // refused and the two objects would keep each other alive.
            control->refuseRelease = false;
            VARIANT_BOOL released = VARIANT_FALSE;
            frame.CloseUserInterface(&released);
        }
        // Runs what is still queued while the DTM and the frame both exist.
        frame.PumpMessages();
    }

    bool ReceivedOperationState() const
    {
        return !control->MessagesWithId(LUMIVEX_MSG_OPERATION_STATE).empty();
    }

    const std::wstring kInvokeId = L"{6B1F2C1E-0001-4C3A-9D11-5CEA0F00A001}";
    CComPtr<DtmSimulator> dtm = MakeComObject<DtmSimulator>();
    // Declared after the DTM and therefore destroyed before it.
    FdtFrame frame;
    // Set by the factory. Once a close has been granted it may dangle, so check frame.HasControl()
    // before using it.
    ScenarioControl* control = nullptr;  // owned by the frame
};

TEST_F(PeerScenarioTest, FrameOpensTheControlWhichRegistersWithTheDtm)
{
    // The order matters: the window must exist before Init, and SetContainer fills the schema
    // cache against which Init loads its documents.
    EXPECT_EQ((std::vector<std::wstring>{L"Activate", L"SetContainer", L"Init"}), control->steps);
    EXPECT_FALSE(control->initialisedWithoutWindow);
    EXPECT_EQ(FrameSchemaFolder(), control->schemaFolder);
    EXPECT_EQ(WriteFunctionCallDocument(kOfflineFunction, L"engineering"), control->functionCall);
    EXPECT_TRUE(dtm->IsRegistered(kInvokeId));
    EXPECT_TRUE(dtm->ReceivedInitialized(kInvokeId));
    // Both documents loaded against the frame's schemas and answered the queries of a real Init.
    EXPECT_EQ(std::to_wstring(kOfflineFunction), control->functionIdText);
    EXPECT_EQ(L"fdtOfflineParameterize", control->applicationIdText);
}

TEST_F(PeerScenarioTest, DataSetValuesAreReadAndWritten)
{
    CComVariant value;
    ASSERT_EQ(S_OK, control->ReadDataSetValue(kPressure, &value));
    EXPECT_EQ(CComVariant(1.5f), value);

    ASSERT_EQ(S_OK, control->WriteDataSetValue(kPressure, CComVariant(3.25f)));
    ASSERT_EQ(S_OK, control->ReadDataSetValue(kPressure, &value));
    EXPECT_EQ(CComVariant(3.25f), value);

    const DtmCall* read = dtm->LastCall("IvqFdtDataSet::GetValue");
    ASSERT_NE(nullptr, read);
    // The id has to arrive as an unsigned 32-bit value; a signed variant with the same number
    // would fail here.
    EXPECT_EQ(VT_UI4, read->ArgumentType(0));
}

TEST_F(PeerScenarioTest, DeviceReadSendsEachValueThenStateZeroThroughThePump)
{
    ASSERT_EQ(S_OK, control->RequestDeviceTransfer({kPressure, kLevel}, true));
    // Nothing arrives while the request runs: the answers come through the message queue.
    EXPECT_TRUE(control->messages.empty());

    // The state message closes the transfer, so waiting for it also brings in the values sent
    // before it.
    ASSERT_EQ(WAIT_OBJECT_0, frame.PumpUntil([this] { return ReceivedOperationState(); }, kPumpTimeoutMs));
    // One message for each requested id, in the order of the request, then the state. The values
    // are the device's 2.5 and 45, not the data set's 1.5 and 40.
    ASSERT_EQ(3u, control->messages.size());
    const auto& first = control->messages[0];
    const auto& second = control->messages[1];
    EXPECT_EQ(LUMIVEX_MSG_DEVICE_VALUE, first.id);
    EXPECT_EQ(LUMIVEX_MSG_DEVICE_VALUE, second.id);
    EXPECT_EQ(CComVariant(kPressure), Element(first.data, 0));
    EXPECT_EQ(CComVariant(2.5f), Element(first.data, 1));
    EXPECT_EQ(CComVariant(kInvokeId.c_str()), Element(first.data, 2));
    EXPECT_EQ(CComVariant(kLevel), Element(second.data, 0));
    EXPECT_EQ(CComVariant(45), Element(second.data, 1));
    EXPECT_EQ(CComVariant(kInvokeId.c_str()), Element(second.data, 2));

    const auto& state = control->messages[2];
    EXPECT_EQ(LUMIVEX_MSG_OPERATION_STATE, state.id);
    EXPECT_EQ(CComVariant(LUMIVEX_OPERATION_IDLE), state.data);
}

TEST_F(PeerScenarioTest, DeviceWriteEndsWithStateEight)
{
    ASSERT_EQ(S_OK, control->RequestDeviceTransfer({kPressure}, false));
    ASSERT_EQ(WAIT_OBJECT_0, frame.PumpUntil([this] { return ReceivedOperationState(); }, kPumpTimeoutMs));
    const auto states = control->MessagesWithId(LUMIVEX_MSG_OPERATION_STATE);
    ASSERT_EQ(1u, states.size());
    EXPECT_EQ(CComVariant(LUMIVEX_OPERATION_WRITE_ENDED), states[0].data);
    // The same request with the read flag off reports only its end; no values come back.
    EXPECT_TRUE(control->MessagesWithId(LUMIVEX_MSG_DEVICE_VALUE).empty());
}

TEST_F(PeerScenarioTest, OutOfRangeValueValidatesAsInvalid)
{
    struct Case {
        ULONG id;
        CComVariant value;
        bool invalid;
    };
    // The limits belong to the range: for the level, 0 to 100, the value 100 passes and 101 does
    // not. Pressure runs from 0 to 10, so 42 is too high and -0.5 too low.
    const Case cases[] = {
        {kPressure, CComVariant(5.0f), false},
        {kPressure, CComVariant(42.0f), true},
        {kPressure, CComVariant(-0.5f), true},
        {kLevel, CComVariant(100), false},
        {kLevel, CComVariant(101), true},
    };
    for (const Case& c : cases) {
        ULONG status = 0;
        ASSERT_EQ(S_OK, control->CheckValue(c.id, c.value, &status));
        // Looks at the one bit only; other status bits may be set without failing the case.
        EXPECT_EQ(c.invalid, (status & kInvalidStatus) != 0) << c.id;
    }
}

TEST_F(PeerScenarioTest, InjectedFailureReachesTheControlAsTheChosenHresult)
{
    // The count of 1 uses the failure up on the first read, so the second succeeds.
    dtm->Fail("IvqFdtDataSet::GetValue", E_ACCESSDENIED, 1);
    CComVariant value;
    EXPECT_EQ(E_ACCESSDENIED, control->ReadDataSetValue(kPressure, &value));
    EXPECT_EQ(S_OK, control->ReadDataSetValue(kPressure, &value));
}

TEST_F(PeerScenarioTest, ReleaseRefusedWithFalseKeepsTheControl)
{
    control->refuseRelease = true;
    // Starts as VARIANT_TRUE so that the check below proves the call wrote the refusal. The
    // refusal is in this flag, as the HRESULT is S_OK.
    VARIANT_BOOL released = VARIANT_TRUE;
    EXPECT_EQ(S_OK, frame.CloseUserInterface(&released));
    EXPECT_EQ(VARIANT_FALSE, released);
    EXPECT_TRUE(frame.HasControl());
    EXPECT_TRUE(dtm->IsRegistered(kInvokeId));
    // Still fully usable.
    CComVariant value;
    EXPECT_EQ(S_OK, control->ReadDataSetValue(kPressure, &value));

    control->refuseRelease = false;
    EXPECT_EQ(S_OK, frame.CloseUserInterface(&released));
    EXPECT_EQ(VARIANT_TRUE, released);
    EXPECT_FALSE(frame.HasControl());
    EXPECT_FALSE(dtm->IsRegistered(kInvokeId));
}

TEST_F(PeerScenarioTest, CloseRequestOfTheControlLeadsTheFrameToPrepareToRelease)
{
    VARIANT_BOOL accepted = VARIANT_FALSE;
    ASSERT_EQ(S_OK, control->AskToClose(&accepted));
    EXPECT_EQ(VARIANT_TRUE, accepted);
    // Accepting only notes the request. The control is still inside its own call here, and the
    // frame lets go of it later, from the pump.
    EXPECT_TRUE(frame.HasControl());

    ASSERT_EQ(WAIT_OBJECT_0, frame.PumpUntil([this] { return !frame.HasControl(); }, kPumpTimeoutMs));
    EXPECT_EQ(VARIANT_TRUE, frame.RequestedCloseReleased());
    EXPECT_FALSE(dtm->IsRegistered(kInvokeId));
}

}  // namespace
