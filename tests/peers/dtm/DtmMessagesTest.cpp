#include "FDT_Toolkit/interfaces/DtmMessageIds.h"
#include "SimVariant.h"
#include "SimulatorFixture.h"

namespace {

using DtmMessages = SimulatorTest;

// Keeps the order of arrival, so a whole sequence of messages can be compared in one step.
std::vector<ULONG> IdsOf(const std::vector<ReceivedCall>& calls)
{
    std::vector<ULONG> ids;
    for (const ReceivedCall& call : calls)
        ids.push_back(call.id);
    return ids;
}

TEST_F(DtmMessages, ARepeatedRegistrationOfTheSameInvokeIdIsAccepted)
{
    // The control implements more than one COM interface, so the cast names the one through which
    // its IUnknown is reached.
    IUnknown* unknown = static_cast<IvqFdtActiveX2*>(control.p);
    EXPECT_EQ(simulator->Register(invokeId, unknown), S_OK);
    EXPECT_EQ(simulator->Register(invokeId, unknown), S_OK);
    EXPECT_EQ(simulator->Register(invokeId, unknown, 0), S_OK);
    // Three registrations under the same id, through both overloads, leave one entry.
    EXPECT_EQ(simulator->RegisteredInvokeIds(), std::vector<std::wstring>{L"ui-1"});
    // A null control removes the registration; with none left to remove the answer is S_FALSE, as
    // it is for Unregister below.
    EXPECT_EQ(simulator->Register(invokeId, nullptr), S_OK);
    EXPECT_FALSE(simulator->IsRegistered(L"ui-1"));
    EXPECT_EQ(simulator->Register(invokeId, nullptr), S_FALSE);

    RegisterControl();
    EXPECT_EQ(simulator->Unregister(invokeId), S_OK);
    EXPECT_EQ(simulator->Unregister(invokeId), S_FALSE);
    EXPECT_EQ(simulator->Register(CComBSTR(L""), unknown, 0), E_INVALIDARG);
}

TEST_F(DtmMessages, MessageIdsArriveAsEitherIntegerType)
{
    RegisterControl();
    EXPECT_EQ(simulator->Message(CComVariant(static_cast<int>(VQFDT_DTMMSG_INITIALIZED)), CComVariant()), S_OK);
    EXPECT_TRUE(simulator->ReceivedInitialized(L"ui-1"));
    EXPECT_EQ(simulator->Message(CComVariant(LUMIVEX_DTMMSG_VALUES_SHOWN), CComVariant(invokeId)), S_OK);
    // Text is refused as a message id, although dtmsim::ToULong reads numbers from text elsewhere.
    EXPECT_EQ(simulator->Message(CComVariant(L"4"), CComVariant()), E_INVALIDARG);
    // The refused call counts as well, because calls are recorded whatever their result.
    EXPECT_EQ(simulator->CountCalls("IvqFdtDtmMessage::Message"), 3u);
}

TEST_F(DtmMessages, ADeviceReadSendsEachValueForTheRequesterThenState0ThroughTheQueue)
{
    RegisterControl();
    // A transfer request holds the invoke id, an array of parameter ids and the direction, true
    // for reading from the device and false for writing to it.
    const CComVariant request = VariantArray({CComVariant(invokeId), IdArray({1028, 1030}), CComVariant(true)});
    ASSERT_EQ(Send(LUMIVEX_DTMMSG_DEVICE_TRANSFER, request), S_OK);
    EXPECT_TRUE(control->received.empty());  // nothing before the pump

    apartment->PumpPending();
    // One value message for each requested id, in the order of the request, and the state message
    // last, so the control can take it as the end of the transfer.
    const std::vector<ULONG> expected{LUMIVEX_MSG_DEVICE_VALUE, LUMIVEX_MSG_DEVICE_VALUE, LUMIVEX_MSG_OPERATION_STATE};
    ASSERT_EQ(IdsOf(control->received), expected);
    auto first = Elements(control->received[0].data);
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(dtmsim::Describe(first[0]), L"VT_UI4 1028");
    // 1.75 is the device's value; the data set still holds 1.5.
    EXPECT_EQ(dtmsim::Describe(first[1]), L"VT_R4 1.75");
    EXPECT_EQ(dtmsim::Describe(first[2]), L"VT_BSTR \"ui-1\"");
    EXPECT_EQ(dtmsim::Describe(Elements(control->received[1].data)[1]), L"VT_UI1 2");
    EXPECT_EQ(dtmsim::Describe(control->received[2].data), L"VT_UI4 0");
}

TEST_F(DtmMessages, ADeviceWriteTakesTheKeptOnlineValuesThenSendsState8)
{
    RegisterControl();
    // The write request carries ids but no values, so the online value kept for the parameter
    // decides what the device gets.
    simulator->SetInfo(CComVariant(1028u), CComVariant(0x200000), CComVariant(9.5f));
    ASSERT_EQ(Send(LUMIVEX_DTMMSG_DEVICE_TRANSFER,
                   VariantArray({CComVariant(invokeId), IdArray({1028}), CComVariant(false)})),
              S_OK);
    apartment->PumpPending();
    // A write sends no value messages, only the closing state.
    ASSERT_EQ(IdsOf(control->received), std::vector<ULONG>{LUMIVEX_MSG_OPERATION_STATE});
    EXPECT_EQ(dtmsim::Describe(control->received[0].data), L"VT_UI4 8");
    EXPECT_FLOAT_EQ(simulator->Device().FindParameter(1028)->deviceValue.fltVal, 9.5f);
}

TEST_F(DtmMessages, ADeviceWriteCarriesTheValuesTheRequesterValidated)
{
    RegisterControl();
    ULONG status = 0;
    // Validating has a side effect: a valid value is remembered for this requester and used by its
    // next write. The text is kept in the parameter's type, so the device receives VT_R4 42.
    ASSERT_EQ(simulator->ValidateValue(invokeId, CComVariant(1028u), CComVariant(L"42"), &status), S_OK);
    ASSERT_EQ(status, 0u);
    // Invalid values and other requesters' values do not go to the device.
    simulator->ValidateValue(invokeId, CComVariant(1028u), CComVariant(500.0f), &status);
    // 500 is above the maximum of 100. It must not replace or erase the 42 remembered before it.
    ASSERT_EQ(status, 0x4u);
    simulator->ValidateValue(CComBSTR(L"ui-2"), CComVariant(1028u), CComVariant(7.0f), &status);
    ASSERT_EQ(Send(LUMIVEX_DTMMSG_DEVICE_TRANSFER,
                   VariantArray({CComVariant(invokeId), IdArray({1028}), CComVariant(false)})),
              S_OK);
    apartment->PumpPending();
    EXPECT_EQ(dtmsim::Describe(simulator->Device().FindParameter(1028)->deviceValue), L"VT_R4 42");
    // The online value follows what was written.
    CComVariant online;
    simulator->GetOnlineValue(CComVariant(1028u), &online);
    EXPECT_EQ(dtmsim::Describe(online), L"VT_R4 42");

    // A written value is taken once; an online value set later wins over an earlier validation.
    simulator->ValidateValue(invokeId, CComVariant(1028u), CComVariant(12.0f), &status);
    simulator->SetInfo(CComVariant(1028u), CComVariant(0x200000), CComVariant(13.0f));
    Send(LUMIVEX_DTMMSG_DEVICE_TRANSFER, VariantArray({CComVariant(invokeId), IdArray({1028}), CComVariant(false)}));
    apartment->PumpPending();
    EXPECT_FLOAT_EQ(simulator->Device().FindParameter(1028)->deviceValue.fltVal, 13.0f);
}

TEST_F(DtmMessages, ADeviceDelayHoldsTheAnswersUntilTheClockGetsThere)
{
    RegisterControl();
    simulator->SetDeviceDelay(1500);
    Send(LUMIVEX_DTMMSG_DEVICE_TRANSFER, VariantArray({CComVariant(invokeId), IdArray({1028}), CComVariant(true)}));
    // 1400 is just short of the delay of 1500; the next 100 complete it.
    apartment->AdvanceAndPump(1400);
    EXPECT_TRUE(control->received.empty());
    apartment->AdvanceAndPump(100);
    // The value message and the closing state are both held back by the delay.
    EXPECT_EQ(control->received.size(), 2u);
    EXPECT_EQ(control->received[0].time, 1500u);
}

TEST_F(DtmMessages, BadTransferRequestsAreRefused)
{
    RegisterControl();
    // In order: no array at all, a missing direction, an invoke id that is a number, a single id
    // in place of an array, a direction that is an integer and not a boolean, and an invoke id
    // nobody registered.
    const CComVariant cases[] = {
        CComVariant(invokeId),
        VariantArray({CComVariant(invokeId), IdArray({1028})}),
        VariantArray({CComVariant(1), IdArray({1028}), CComVariant(true)}),
        VariantArray({CComVariant(invokeId), CComVariant(1028u), CComVariant(true)}),
        VariantArray({CComVariant(invokeId), IdArray({1028}), CComVariant(1)}),
        VariantArray({CComVariant(L"someone else"), IdArray({1028}), CComVariant(true)}),
    };
    for (const CComVariant& data : cases)
        EXPECT_EQ(Send(LUMIVEX_DTMMSG_DEVICE_TRANSFER, data), E_INVALIDARG) << WideToUtf8(dtmsim::Describe(data));
    apartment->PumpPending();
    // A refused request must not leave anything in the queue.
    EXPECT_TRUE(control->received.empty());
}

// An array whose shape or element type is not the one its VARIANT type says.
CComVariant MisshapenArray(VARTYPE variantType, VARTYPE elementType, UINT dimensions)
{
    // Bounds for up to two dimensions of two elements each; SafeArrayCreate reads only as many as
    // the dimension count says.
    const SAFEARRAYBOUND bounds[2] = {{2, 0}, {2, 0}};
    CComVariant value;
    // The type is set by hand to disagree with the array. The CComVariant owns the array from here
    // on and destroys it.
    value.vt = VT_ARRAY | variantType;
    value.parray = SafeArrayCreate(elementType, dimensions, bounds);
    // Two indices serve both shapes, since a one-dimensional array reads only the first.
    LONG first[2] = {0, 0};
    if (elementType == VT_UI4) {
        // As a VARIANT this element would claim to be a BSTR.
        const ULONG looksLikeBstr = VT_BSTR;
        SafeArrayPutElement(value.parray, first, &looksLikeBstr);
    }
    return value;
}

TEST_F(DtmMessages, ArraysOfAnotherShapeOrElementTypeAreRefusedUnread)
{
    RegisterControl();
    const CComVariant twoDimensionalIds = MisshapenArray(VT_UI4, VT_UI4, 2);
    const CComVariant idsHoldingVariants = MisshapenArray(VT_UI4, VT_VARIANT, 1);
    // Two VT_UI4 elements take 8 bytes, less than a single VARIANT, so reading them as VARIANTs
    // would run past the end of the array.
    const CComVariant variantsHoldingNumbers = MisshapenArray(VT_VARIANT, VT_UI4, 1);
    EXPECT_EQ(Send(LUMIVEX_DTMMSG_DEVICE_TRANSFER,
                   VariantArray({CComVariant(invokeId), twoDimensionalIds, CComVariant(true)})),
              E_INVALIDARG);
    EXPECT_EQ(Send(LUMIVEX_DTMMSG_DEVICE_TRANSFER,
                   VariantArray({CComVariant(invokeId), idsHoldingVariants, CComVariant(true)})),
              E_INVALIDARG);
    // Here the malformed array is the whole request; in the two cases before it is the list of ids
    // inside a sound one.
    EXPECT_EQ(Send(LUMIVEX_DTMMSG_DEVICE_TRANSFER, variantsHoldingNumbers), E_INVALIDARG);
    EXPECT_EQ(Send(LUMIVEX_DTMMSG_RUN_METHOD, variantsHoldingNumbers), E_INVALIDARG);
    // The call log describes them without reading them as what they are not.
    EXPECT_EQ(dtmsim::Describe(twoDimensionalIds), L"VT_ARRAY|VT_UI4 ?");
    EXPECT_EQ(dtmsim::Describe(variantsHoldingNumbers), L"VT_ARRAY|VT_VARIANT ?");
    apartment->PumpPending();
    EXPECT_TRUE(control->received.empty());
}

TEST_F(DtmMessages, UpAndDownloadsReportTheirStateAndEndWith0)
{
    RegisterControl();
    Send(VQFDT_DTMMSG_UPLOAD, CComVariant(L""));
    apartment->PumpPending();
    ASSERT_EQ(control->received.size(), 2u);
    // State 1 announces the upload and state 0 its end.
    EXPECT_EQ(dtmsim::Describe(control->received[0].data), L"VT_UI4 1");
    EXPECT_EQ(dtmsim::Describe(control->received[1].data), L"VT_UI4 0");
    CComVariant value;
    simulator->GetValue(CComVariant(1028u), &value);
    EXPECT_FLOAT_EQ(value.fltVal, 1.75f);  // the device's value is in the data set now

    // Emptied so that the count below covers the download alone, which announces itself with state
    // 2.
    control->received.clear();
    Send(VQFDT_DTMMSG_DOWNLOAD, CComVariant(L""));
    apartment->PumpPending();
    ASSERT_EQ(control->received.size(), 2u);
    EXPECT_EQ(dtmsim::Describe(control->received[0].data), L"VT_UI4 2");
    EXPECT_EQ(dtmsim::Describe(control->received[1].data), L"VT_UI4 0");
}

TEST_F(DtmMessages, AMethodEndsWithItsRequestAfterItsDuration)
{
    RegisterControl();
    const CComVariant request = VariantArray({CComVariant(invokeId), CComVariant(77u)});
    ASSERT_EQ(simulator->Message(CComVariant(LUMIVEX_DTMMSG_RUN_METHOD), request), S_OK);
    // The sample device gives this method 2000 ms, so it must still be running at 1999 and end
    // with the next millisecond.
    apartment->AdvanceAndPump(1999);
    EXPECT_TRUE(control->MessagesWithId(LUMIVEX_MSG_METHOD_DONE).empty());
    apartment->AdvanceAndPump(1);
    auto done = control->MessagesWithId(LUMIVEX_MSG_METHOD_DONE);
    ASSERT_EQ(done.size(), 1u);
    // The answer repeats the invoke id and the item of the request, so the requester can match it
    // to its own call.
    EXPECT_EQ(dtmsim::Describe(done[0].data), L"VT_ARRAY|VT_VARIANT [VT_BSTR \"ui-1\", VT_UI4 77]");
    CComVariant damping;
    simulator->GetValue(CComVariant(1032u), &damping);
    // Running the method also changed the data set: parameter 1032 held 0.5 before.
    EXPECT_FLOAT_EQ(damping.fltVal, 2.5f);
}

TEST_F(DtmMessages, MenusAndActionListsEndWithTheirOwnMessages)
{
    RegisterControl();
    ASSERT_EQ(Send(LUMIVEX_DTMMSG_SHOW_MENU, VariantArray({CComVariant(invokeId), CComVariant(120u)})), S_OK);
    ASSERT_EQ(Send(LUMIVEX_ACTION_PRE_EDIT, VariantArray({CComVariant(invokeId), CComVariant(28u)})), S_OK);
    ASSERT_EQ(Send(LUMIVEX_ACTION_REFRESH, VariantArray({CComVariant(invokeId), CComVariant(5u)})), S_OK);
    // A failing action list is refused and never ends.
    EXPECT_EQ(Send(LUMIVEX_ACTION_POST_EDIT, VariantArray({CComVariant(invokeId), CComVariant(29u)})), E_FAIL);
    // Long enough for the menu and both accepted action lists to end.
    apartment->AdvanceAndPump(1000);
    EXPECT_EQ(dtmsim::Describe(control->MessagesWithId(LUMIVEX_MSG_METHOD_DONE).at(0).data),
              L"VT_ARRAY|VT_VARIANT [VT_BSTR \"ui-1\", VT_UI4 120]");
    auto actions = control->MessagesWithId(LUMIVEX_MSG_ACTION_DONE);
    // Two and not three, because the failing list was refused at the request.
    ASSERT_EQ(actions.size(), 2u);
    // Unlike the end of a method or menu, this carries no item, only the invoke id.
    EXPECT_EQ(dtmsim::Describe(actions[0].data), L"VT_ARRAY|VT_VARIANT [VT_BSTR \"ui-1\"]");
}

TEST_F(DtmMessages, AfterMessage3TheCyclicListIsReadAndValuesComeOnTheClock)
{
    RegisterControl();
    // Each entry pairs a parameter id with its cycle in milliseconds. The entry with cycle 0 is
    // kept in the list but brings no values in this test.
    control->cyclicList = {{1028, 1000}, {1030, 0}};
    ASSERT_EQ(Send(VQFDT_DTMMSG_CYCLE_CHANGED, CComVariant(invokeId)), S_OK);
    apartment->PumpPending();
    ASSERT_EQ(control->received.size(), 1u);
    // The message only says that the list has changed; the simulator then asks the control for it,
    // and does so through the queue.
    EXPECT_EQ(control->received[0].operation, "GetActiveXInformation");
    EXPECT_EQ(control->received[0].id, 0x20u);
    EXPECT_EQ(simulator->CyclicList(L"ui-1").size(), 2u);

    // Changed after the list was read, to show that each cycle takes the value the device has at
    // that time.
    simulator->Device().FindParameter(1028)->deviceValue = CComVariant(3.0f);
    // In 3500 ms a cycle of 1000 comes round at 1000, 2000 and 3000, which makes three messages.
    apartment->AdvanceAndPump(3500);
    auto values = control->MessagesWithId(VQFDT_MSG_ONLINE_VALUE_CHANGED);
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0].time, 1000u);
    EXPECT_EQ(values[2].time, 3000u);
    EXPECT_EQ(dtmsim::Describe(values[0].data), L"VT_ARRAY|VT_VARIANT [VT_UI4 1028, VT_R4 3]");

    // A new list replaces the old one; an empty one stops the reading.
    control->cyclicList.clear();
    Send(VQFDT_DTMMSG_CYCLE_CHANGED, CComVariant(invokeId));
    apartment->AdvanceAndPump(5000);
    // The count stays at 3 although five more cycles of the old list would have fitted into this
    // time.
    EXPECT_EQ(control->MessagesWithId(VQFDT_MSG_ONLINE_VALUE_CHANGED).size(), 3u);
    EXPECT_EQ(Send(VQFDT_DTMMSG_CYCLE_CHANGED, CComVariant(L"nobody")), E_INVALIDARG);
}

TEST_F(DtmMessages, TheDefaultSequenceBringsTheControlOnlineAndUnlocked)
{
    RegisterControl();
    ASSERT_EQ(simulator->BringOnline(L"ui-1"), S_OK);
    // No pump is needed: all five calls have reached the control when BringOnline returns. Their
    // order is part of the check, with language and document before the state, and the displays
    // enabled last.
    ASSERT_EQ(control->received.size(), 5u);
    EXPECT_EQ(control->received[0].id, VQFDT_MSG_LANGUAGE);
    EXPECT_EQ(dtmsim::Describe(control->received[0].data), L"VT_I4 1033");
    EXPECT_EQ(control->received[1].id, LUMIVEX_MSG_NEW_DOCUMENT);
    EXPECT_EQ(control->received[1].data.vt, VT_BSTR);
    EXPECT_EQ(control->received[2].operation, "SetDTMState");
    EXPECT_EQ(control->received[2].id, 12u);
    EXPECT_EQ(control->received[3].id, VQFDT_MSG_ACCESS_STATE);
    EXPECT_NE(control->received[3].data.lVal, 1);
    EXPECT_EQ(control->received[4].id, VQFDT_MSG_ENABLE_DISPLAYS);
    EXPECT_EQ(dtmsim::Describe(control->received[4].data), L"VT_BOOL true");
    // The simulator keeps its calls to the control in a log of their own, apart from the calls it
    // receives.
    EXPECT_EQ(simulator->ControlCalls().size(), 5u);
    EXPECT_EQ(simulator->BringOnline(L"nobody"), E_INVALIDARG);
}

TEST_F(DtmMessages, TheControlIsCalledWithTheChosenIdTypeAndThroughTheQueueWhenPosted)
{
    RegisterControl();
    // Sets the VARIANT type in which message ids reach the control, so a control can be tested
    // with either integer type.
    simulator->SetMessageIdType(VT_I4);
    simulator->PostMessageToControl(L"ui-1", VQFDT_MSG_SCHEMA_PATH, CComVariant(L"/schemas"), 200);
    EXPECT_TRUE(control->received.empty());
    apartment->AdvanceAndPump(200);
    ASSERT_EQ(control->idTypes, std::vector<VARTYPE>{VT_I4});
    EXPECT_EQ(control->received[0].id, VQFDT_MSG_SCHEMA_PATH);
    // SetDisplay is a direct call and arrives without pumping, unlike the posted message above.
    EXPECT_EQ(simulator->SetDisplay(static_cast<ILumivex*>(control.p), L"<MENU ID=\"0\"/>"), S_OK);
    EXPECT_EQ(control->received.back().operation, "SetDisplay");
    EXPECT_EQ(simulator->SendMessageToControl(L"nobody", 0x2700, CComVariant(1)), E_INVALIDARG);
}

TEST_F(DtmMessages, MessageBoxesTakeTheAnswersTheTestSet)
{
    // The answers are used up in the order they were queued. When the queue is empty the default
    // is given, which is 7 until the test changes it.
    simulator->QueueMessageBoxAnswer(6);
    simulator->QueueMessageBoxAnswer(2);
    LONG answer = 0;
    const CComVariant style(35u);
    simulator->MessageBox(CComBSTR(L"Apply changes?"), CComBSTR(L"Warning"), style, &answer);
    EXPECT_EQ(answer, 6);
    simulator->MessageBox(CComBSTR(L"Apply changes?"), CComBSTR(L"Warning"), style, &answer);
    EXPECT_EQ(answer, 2);
    simulator->MessageBox(CComBSTR(L"Apply changes?"), CComBSTR(L"Warning"), style, &answer);
    EXPECT_EQ(answer, 7);
    simulator->SetDefaultMessageBoxAnswer(6);
    simulator->MessageBox(CComBSTR(L"x"), CComBSTR(L"y"), style, &answer);
    EXPECT_EQ(answer, 6);
    const DtmCall* call = simulator->LastCall("IvqFdtActiveXRegistration::MessageBox");
    ASSERT_NE(call, nullptr);
    // The text lists the input arguments with their types and then the result; the output pointer
    // is not among them.
    EXPECT_EQ(call->Describe(), L"IvqFdtActiveXRegistration::MessageBox(VT_BSTR \"x\", VT_BSTR \"y\", VT_UI4 35) -> 0x00000000");
}

TEST_F(DtmMessages, AnAcceptedCloseRequestReachesTheHandlerThroughTheQueue)
{
    RegisterControl();
    std::vector<std::wstring> closed;
    // The handler writes to a local list, so no close request may still be delivered after this
    // test has returned.
    simulator->SetCloseRequestHandler([&](const std::wstring& id) { closed.push_back(id); });
    VARIANT_BOOL accepted = VARIANT_FALSE;
    EXPECT_EQ(simulator->RequestClose(invokeId, &accepted), S_OK);
    EXPECT_EQ(accepted, VARIANT_TRUE);
    // The caller has its answer already, but the handler runs only when the queue is pumped. A
    // control is therefore not closed in the middle of its own request.
    EXPECT_TRUE(closed.empty());
    apartment->PumpPending();
    EXPECT_EQ(closed, std::vector<std::wstring>{L"ui-1"});

    simulator->SetAcceptClose(false);
    // Declining is not an error: the call succeeds, the flag is false and the handler is not
    // called, so the list still has one entry below.
    EXPECT_EQ(simulator->RequestClose(invokeId, &accepted), S_OK);
    EXPECT_EQ(accepted, VARIANT_FALSE);
    apartment->PumpPending();
    EXPECT_EQ(closed.size(), 1u);
}

TEST_F(DtmMessages, EveryCallIsRecordedWithItsArgumentTypes)
{
    RegisterControl();
    CComVariant value;
    simulator->GetValue(CComVariant(1028), invokeId, &value);
    const DtmCall* registration = simulator->LastCall("IvqFdtActiveXRegistration2::Register");
    ASSERT_NE(registration, nullptr);
    EXPECT_EQ(registration->ArgumentType(0), VT_BSTR);
    EXPECT_EQ(registration->ArgumentType(1), VT_UNKNOWN);
    // The log shows that a pointer was passed, but it does not own a reference to it, as the count
    // at the end confirms.
    EXPECT_NE(registration->arguments[1].punkVal, nullptr);
    EXPECT_EQ(registration->ArgumentType(2), VT_I4);
    const DtmCall* get = simulator->LastCall("IvqFdtEddServices::GetValue");
    ASSERT_NE(get, nullptr);
    EXPECT_EQ(get->ArgumentType(0), VT_I4);
    EXPECT_EQ(get->ArgumentText(1), L"ui-1");
    EXPECT_EQ(get->result, S_OK);
    // Exactly the registration and the read; the lookups made by this test are not recorded.
    EXPECT_EQ(simulator->Calls().size(), 2u);
    simulator->ClearCalls();
    EXPECT_TRUE(simulator->Calls().empty());
    // The log holds no reference to the control.
    EXPECT_EQ(control->ReferenceCount(), 2u);
}

TEST_F(DtmMessages, AnyCallCanBeToldToFailOrToAnswerOtherwise)
{
    // The last argument limits the failure to one call, so the second read succeeds again.
    simulator->Fail("IvqFdtDataSet::GetValue", E_ACCESSDENIED, 1);
    CComVariant value;
    EXPECT_EQ(simulator->GetValue(CComVariant(1028u), &value), E_ACCESSDENIED);
    EXPECT_EQ(value.vt, VT_EMPTY);
    EXPECT_EQ(simulator->GetValue(CComVariant(1028u), &value), S_OK);
    // The log shows the result the caller received, including an injected one.
    EXPECT_EQ(simulator->CallsTo("IvqFdtDataSet::GetValue")[0].result, E_ACCESSDENIED);

    InjectedAnswer handling;
    handling.answer = CComVariant(0u);
    // The filter looks at the recorded arguments. Argument 1 is the information kind, so only
    // questions for kind 1 get the injected answer.
    handling.when = [](const DtmCall& call) { return call.ArgumentText(1) == L"1"; };
    simulator->Inject("IvqFdtParamInfo::GetInfo", handling);
    CComVariant answer;
    EXPECT_EQ(simulator->GetInfo(CComVariant(1028u), CComVariant(1), &answer), S_OK);
    EXPECT_EQ(dtmsim::Describe(answer), L"VT_UI4 0");
    CComVariant help;
    EXPECT_EQ(simulator->GetInfo(CComVariant(1028u), CComVariant(0x8000), &help), S_OK);
    EXPECT_EQ(help.vt, VT_BSTR);  // not matched by the filter

    InjectedAnswer refused;
    // Changes only the success flag; the return code stays S_OK, which tests callers that look at
    // the code alone.
    refused.ok = false;
    simulator->Inject("IvqFdtDisplayObjectStore::Exists", refused);
    VARIANT_BOOL exists = VARIANT_TRUE;
    VARIANT_BOOL ok = VARIANT_TRUE;
    EXPECT_EQ(simulator->Exists(CComVariant(L"a"), &exists, &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_FALSE);

    InjectedAnswer otherCode;
    // An injected success code only replaces the result, unlike a failure set with Fail, which
    // left the output empty above.
    otherCode.result = S_FALSE;
    simulator->Inject("IvqFdtDataSet::SetValue", otherCode);
    EXPECT_EQ(simulator->SetValue(CComVariant(1028u), CComVariant(2.0f)), S_FALSE);
    CComVariant stored;
    simulator->GetValue(CComVariant(1028u), &stored);
    EXPECT_FLOAT_EQ(stored.fltVal, 2.0f);  // it did its work all the same

    InjectedAnswer status;
    // The value 1.0 is within range and would be judged 0, so the 0x4 below can only come from the
    // injection.
    status.answer = CComVariant(0x4u);
    simulator->Inject("IvqFdtEddServices::ValidateValue", status);
    ULONG verdict = 0;
    EXPECT_EQ(simulator->ValidateValue(invokeId, CComVariant(1028u), CComVariant(1.0f), &verdict), S_OK);
    EXPECT_EQ(verdict, 0x4u);

    // Given without a count; ClearInjections below takes the failure away again.
    simulator->Fail("IvqFdtDtmMessage::Message", RPC_E_DISCONNECTED);
    EXPECT_EQ(Send(VQFDT_DTMMSG_INITIALIZED, CComVariant()), RPC_E_DISCONNECTED);
    simulator->ClearInjections();
    EXPECT_EQ(Send(VQFDT_DTMMSG_INITIALIZED, CComVariant()), S_OK);
}

}  // namespace
