// What a fault sweep asks of the simulator: the counted call of any method, out values of the wrong type,
// later messages withheld, and the interfaces a user interface asked for, with one refused.
#include "FDT_Toolkit/interfaces/DtmMessageIds.h"
#include "SimulatorFixture.h"

namespace {

using FaultInjection = SimulatorTest;

TEST_F(FaultInjection, TheCountedCallAloneTakesTheAnswerWhateverItsMethod)
{
    InjectedAnswer failure;
    failure.result = E_FAIL;
    simulator->InjectAtCall(2, failure);
    CComVariant value;
    EXPECT_EQ(S_OK, simulator->GetValue(CComVariant(1028u), &value));
    ULONG status = 0;
    EXPECT_EQ(E_FAIL, simulator->CheckValue(CComVariant(1028u), value, &status));
    CComVariant again;
    EXPECT_EQ(S_OK, simulator->GetValue(CComVariant(1028u), &again));
    ASSERT_EQ(3u, simulator->Calls().size());
    EXPECT_EQ(E_FAIL, simulator->Calls()[1].result);
    EXPECT_EQ(S_OK, simulator->Calls()[2].result);
}

TEST_F(FaultInjection, ALogOfSomeMethodsKeepsOnlyThoseWhileEveryCallIsStillCountedAndAnswered)
{
    simulator->RecordOnly({"IvqFdtValueCheck::CheckValue"});
    // A later counted call and an injection on a method that is not kept both still take effect.
    InjectedAnswer counted;
    counted.result = E_ABORT;
    simulator->InjectAtCall(3, counted);
    simulator->Fail("IvqFdtDataSet::GetValue", E_FAIL, 1);
    const struct {
        bool check;  // CheckValue, else GetValue
        HRESULT result;
    } calls[] = {{false, E_FAIL}, {true, S_OK}, {false, E_ABORT}, {true, S_OK}, {false, S_OK}};
    for (const auto& c : calls) {
        CComVariant value(1.5f);
        ULONG status = 0;
        EXPECT_EQ(c.result, c.check ? simulator->CheckValue(CComVariant(1028u), value, &status)
                                    : simulator->GetValue(CComVariant(1028u), &value));
    }
    ASSERT_EQ(2u, simulator->Calls().size());
    for (const DtmCall& call : simulator->Calls()) {
        EXPECT_EQ("IvqFdtValueCheck::CheckValue", call.method);
        EXPECT_EQ(S_OK, call.result);
    }
    simulator->RecordOnly({});
    CComVariant value;
    EXPECT_EQ(S_OK, simulator->GetValue(CComVariant(1028u), &value));
    EXPECT_EQ(1u, simulator->CountCalls("IvqFdtDataSet::GetValue"));
}

TEST_F(FaultInjection, AWrongTypeCallDoesItsWorkThenAnswersATypeItNeverGives)
{
    struct Case {
        ULONG id;
        VARTYPE own;
        VARTYPE wrong;
    } cases[] = {
        {1028, VT_R4, VT_BSTR},
        {1031, VT_BSTR, VT_R8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        CComVariant own;
        ASSERT_EQ(S_OK, simulator->GetValue(CComVariant(c.id), &own));
        EXPECT_EQ(c.own, own.vt);
        InjectedAnswer wrong;
        wrong.wrongType = true;
        simulator->InjectAtCall(1, wrong);
        CComVariant answered;
        EXPECT_EQ(S_OK, simulator->GetValue(CComVariant(c.id), &answered));
        EXPECT_EQ(c.wrong, answered.vt);
    }
}

TEST_F(FaultInjection, AWithholdingCallKeepsItsLaterMessagesBackAndTheNextCallSendsThem)
{
    RegisterControl();
    const CComVariant request = VariantArray({CComVariant(invokeId), IdArray({1028, 1030}), CComVariant(true)});
    InjectedAnswer withhold;
    withhold.withhold = true;
    simulator->InjectAtCall(1, withhold);
    ASSERT_EQ(S_OK, Send(LUMIVEX_DTMMSG_DEVICE_TRANSFER, request));
    clock->Advance(60000);
    apartment->PumpPending();
    EXPECT_TRUE(control->received.empty());
    EXPECT_EQ(1u, simulator->WithheldMessages());  // one delivery of the three messages

    ASSERT_EQ(S_OK, Send(LUMIVEX_DTMMSG_DEVICE_TRANSFER, request));
    apartment->PumpPending();
    EXPECT_EQ(3u, control->received.size());
}

TEST_F(FaultInjection, QueriedInterfacesAreListedOnceAndAWithheldOneIsRefused)
{
    simulator->WithholdInterface(__uuidof(IvqFdtParamInfo));
    CComPtr<IvqFdtDataSet> dataSet;
    CComPtr<IvqFdtDataSet> sameAgain;
    CComPtr<IvqFdtParamInfo> info;
    EXPECT_EQ(S_OK, simulator->QueryInterface(&dataSet));
    EXPECT_EQ(S_OK, simulator->QueryInterface(&sameAgain));
    EXPECT_EQ(E_NOINTERFACE, simulator->QueryInterface(&info));
    EXPECT_FALSE(info);
    const std::vector<IID>& asked = simulator->QueriedInterfaces();
    ASSERT_EQ(2u, asked.size());
    EXPECT_TRUE(IsEqualIID(__uuidof(IvqFdtDataSet), asked[0]));
    EXPECT_TRUE(IsEqualIID(__uuidof(IvqFdtParamInfo), asked[1]));
}

}  // namespace
