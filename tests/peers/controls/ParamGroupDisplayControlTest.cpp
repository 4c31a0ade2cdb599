/*
 * Checks the control that stands in for a parameter-group display. Calls a host would make fill
 * its parameters, values and properties, and the tests read these back along with the recorded
 * calls. Events run the other way: after SetItem has given an id and a sink, each raise method
 * reports to that sink and returns its answer. The recorder can make a chosen method refuse or
 * fail, to test how callers' errors are met.
 */
#include <gtest/gtest.h>

#include "RecordingEventSink.h"
#include "peers/controls/ParamGroupDisplayControl.h"
#include "platform/com/SafeArray.h"

namespace {

// Both objects are made anew for each test, so recorded calls and events start empty.
class ParamGroupDisplayControlTest : public ::testing::Test {
protected:
    CComPtr<ParamGroupDisplayControl> control = MakeComObject<ParamGroupDisplayControl>(PeerControlKind::Bar);
    CComPtr<RecordingEventSink> sink = MakeComObject<RecordingEventSink>();
};

TEST_F(ParamGroupDisplayControlTest, KeepsParametersValuesStatusAndProperties)
{
    VARIANT_BOOL ok = VARIANT_FALSE;
    ASSERT_EQ(S_OK, control->AddParameter(1042, CComBSTR(L"Pressure"), CComBSTR(L""), &ok));
    EXPECT_EQ(VARIANT_TRUE, ok);
    ASSERT_EQ(S_OK, control->AddParameter(1007, CComBSTR(L"Level"), CComBSTR(L"%.2f"), &ok));
    ASSERT_EQ(S_OK, control->SetValue(1042, CComVariant(2.5)));
    ASSERT_EQ(S_OK, control->SetStatus(1042, 0x405));
    ASSERT_EQ(S_OK, control->SetProperty(VQFDT_PGD_ENABLE, CComVariant(true), &ok));
    ASSERT_EQ(S_OK, control->SetParamProperty(CComVariant(ULONG{1042}), CComBSTR(L"help_Low"), CComVariant(L"below 1 bar")));

    // The order is that of adding, not of the numbers: 1042 came before 1007.
    EXPECT_EQ((std::vector<ULONG>{1042, 1007}), control->ParameterOrder());
    const auto* pressure = control->Parameter(1042);
    ASSERT_NE(nullptr, pressure);
    EXPECT_EQ(L"Pressure", pressure->label);
    EXPECT_EQ(CComVariant(2.5), pressure->value);
    EXPECT_EQ(0x405u, pressure->status);
    EXPECT_EQ(CComVariant(L"below 1 bar"), pressure->properties.at(L"help_Low"));
    EXPECT_EQ(L"%.2f", control->Parameter(1007)->format);
    // Properties of the whole control are kept apart from those of a single parameter, and one
    // that was never set gives null.
    ASSERT_NE(nullptr, control->Property(VQFDT_PGD_ENABLE));
    EXPECT_EQ(CComVariant(true), *control->Property(VQFDT_PGD_ENABLE));
    EXPECT_EQ(nullptr, control->Property(VQFDT_PGD_ONLINE));

    // Only the six changing calls are listed, although Parameter, ParameterOrder and Property were
    // used before this check.
    EXPECT_EQ((std::vector<std::wstring>{L"AddParameter", L"AddParameter", L"SetValue", L"SetStatus", L"SetProperty",
                                         L"SetParamProperty"}),
              control->Recorder().MethodNames());
}

TEST_F(ParamGroupDisplayControlTest, GetValueAnswersTheShownValue)
{
    VARIANT_BOOL ok = VARIANT_FALSE;
    control->AddParameter(1042, CComBSTR(L"Pressure"), CComBSTR(L""), &ok);
    control->SetValue(1042, CComVariant(2.5));
    // Plays the user's typing. The text replaces the 2.5 set before and is kept as typed, without
    // conversion to a number.
    control->EnterValue(1042, CComVariant(L"3,75"));

    CComVariant shown;
    ASSERT_EQ(S_OK, control->GetValue(1042, &shown));
    EXPECT_EQ(CComVariant(L"3,75"), shown);

    CComVariant unknown;
    // An unknown id fails and leaves the output empty.
    EXPECT_EQ(E_INVALIDARG, control->GetValue(9999, &unknown));
    EXPECT_EQ(VT_EMPTY, unknown.vt);
    EXPECT_EQ(E_POINTER, control->GetValue(1042, nullptr));
}

TEST_F(ParamGroupDisplayControlTest, TestCanMakeCallsAnswerFalseOrFail)
{
    VARIANT_BOOL ok = VARIANT_TRUE;
    // A refusal is S_OK with the flag set to false, and the sink is not taken over.
    control->Recorder().AnswerFalse(L"SetItem");
    EXPECT_EQ(S_OK, control->SetItem(7, sink, &ok));
    EXPECT_EQ(VARIANT_FALSE, ok);
    EXPECT_FALSE(control->Events().HasSink());

    // A forced failure returns the given code itself and also sets the flag to false.
    control->Recorder().FailCall(L"Init", E_ACCESSDENIED);
    ok = VARIANT_TRUE;
    EXPECT_EQ(E_ACCESSDENIED, control->Init(nullptr, &ok));
    EXPECT_EQ(VARIANT_FALSE, ok);

    // Success codes can be forced as well. Whatever the code, the method does none of its work, so
    // no entry for 1042 appears.
    control->Recorder().FailCall(L"SetValue", S_FALSE);
    EXPECT_EQ(S_FALSE, control->SetValue(1042, CComVariant(1)));
    EXPECT_EQ(nullptr, control->Parameter(1042));

    control->Recorder().AnswerNormally(L"SetItem");
    EXPECT_EQ(S_OK, control->SetItem(7, sink, &ok));
    EXPECT_EQ(VARIANT_TRUE, ok);
    EXPECT_TRUE(control->Events().HasSink());
    // Refused calls are recorded too.
    EXPECT_EQ(2u, control->Recorder().CallCount(L"SetItem"));
}

TEST_F(ParamGroupDisplayControlTest, OkArgumentIsRequired)
{
    // A missing flag pointer is rejected before anything is stored, which the empty parameter list
    // at the end confirms.
    EXPECT_EQ(E_POINTER, control->AddParameter(1, CComBSTR(L"a"), CComBSTR(L""), nullptr));
    EXPECT_EQ(E_POINTER, control->SetProperty(1, CComVariant(ULONG{1}), nullptr));
    EXPECT_EQ(E_POINTER, control->ReleaseControl(nullptr));
    EXPECT_TRUE(control->ParameterOrder().empty());
}

TEST_F(ParamGroupDisplayControlTest, RaisesEventsThroughTheSinkWithItsItemId)
{
    VARIANT_BOOL ok = VARIANT_FALSE;
    ASSERT_EQ(S_OK, control->SetItem(3014, sink, &ok));

    EXPECT_EQ(S_OK, control->RaiseSelection(1042));
    EXPECT_EQ(S_OK, control->RaiseValueChanged(1043));
    // The sink's answer comes back to whoever raised the event. The sink stores the event before
    // it answers, so the failed one is counted among the three.
    sink->answer = E_FAIL;
    EXPECT_EQ(E_FAIL, control->RaiseValueEntered(1044, CComVariant(12.5)));

    ASSERT_EQ(3u, sink->events.size());
    EXPECT_EQ(3014, sink->events[0].controlId);
    EXPECT_EQ(VQFDT_PGDE_SELECTION, sink->events[0].kind);
    EXPECT_EQ(CComVariant(ULONG{1042}), sink->events[0].data);
    EXPECT_EQ(VQFDT_PGDE_VALUE_CHANGED, sink->events[1].kind);
    EXPECT_EQ(CComVariant(ULONG{1043}), sink->events[1].data);

    const CComVariant& entered = sink->events[2].data;
    EXPECT_EQ(VQFDT_PGDE_VALUE_ENTERED, sink->events[2].kind);
    // An entered value needs both id and value, so the data is an array of two variants: element 0
    // holds 1044 and element 1 holds 12.5.
    ASSERT_EQ(VT_ARRAY | VT_VARIANT, entered.vt);
    CComVariant id;
    CComVariant value;
    LONG index = 0;
    ASSERT_EQ(S_OK, SafeArrayGetElement(entered.parray, &index, &id));
    index = 1;
    ASSERT_EQ(S_OK, SafeArrayGetElement(entered.parray, &index, &value));
    EXPECT_EQ(CComVariant(ULONG{1044}), id);
    EXPECT_EQ(CComVariant(12.5), value);
}

TEST_F(ParamGroupDisplayControlTest, EventsWithoutSinkOrWithAForeignSinkFail)
{
    EXPECT_EQ(E_UNEXPECTED, control->RaiseSelection(1));

    // A COM object without the event interface. The lack of it is reported when an event is
    // raised, with a code other than the one for no sink at all.
    CComPtr<ParamGroupDisplayControl> notASink = MakeComObject<ParamGroupDisplayControl>(PeerControlKind::Header);
    VARIANT_BOOL ok = VARIANT_FALSE;
    control->SetItem(1, static_cast<IvqFDTParamGroupDisplay*>(notASink), &ok);
    EXPECT_EQ(E_NOINTERFACE, control->RaiseSelection(1));
}

TEST_F(ParamGroupDisplayControlTest, ReleaseControlLetsGoOfTheSinkAndTheDataSet)
{
    VARIANT_BOOL ok = VARIANT_FALSE;
    control->SetItem(3014, sink, &ok);
    // Taken while the control holds the sink, so that letting go must lower the count by exactly
    // one.
    const ULONG referencesWhileHeld = sink->ReferenceCount();

    ASSERT_EQ(S_OK, control->ReleaseControl(&ok));
    EXPECT_EQ(VARIANT_TRUE, ok);
    EXPECT_EQ(1u, control->ReleaseCount());
    EXPECT_EQ(referencesWhileHeld - 1, sink->ReferenceCount());
    EXPECT_EQ(E_UNEXPECTED, control->RaiseSelection(1));
    // The item id outlives the release; only the sink is given up.
    EXPECT_EQ(3014u, control->ItemId());
}

TEST_F(ParamGroupDisplayControlTest, RecordsInterfacesByAddressWithoutHoldingThem)
{
    VARIANT_BOOL ok = VARIANT_FALSE;
    const ULONG before = sink->ReferenceCount();
    // An accepted SetItem would take a reference of its own. With the refusal forced, any rise in
    // the count could come only from the recorder.
    control->Recorder().AnswerFalse(L"SetItem");
    control->SetItem(5, sink, &ok);
    EXPECT_EQ(before, sink->ReferenceCount());
    const RecordedCall* call = control->Recorder().LastCall(L"SetItem");
    ASSERT_NE(nullptr, call);
    // Index 1 is the second argument, the sink. It is compared by its IUnknown address.
    EXPECT_EQ(InterfaceArgument(static_cast<IUnknown*>(sink.p)), call->arguments[1]);
}

TEST_F(ParamGroupDisplayControlTest, LanguageAndIdentity)
{
    EXPECT_EQ(S_OK, control->OnLanguageChanged(0x407));
    EXPECT_EQ(0x407, control->Language());

    CComPtr<IvqFdtTranslationEvent> translation;
    ASSERT_EQ(S_OK, control.QueryInterface(&translation));
    // Any interface of the control leads back to the same object, while an object of another class
    // or null gives an empty pointer.
    EXPECT_EQ(control.p, ParamGroupDisplayControl::FromUnknown(translation).p);
    CComPtr<RecordingEventSink> other = MakeComObject<RecordingEventSink>();
    EXPECT_FALSE(ParamGroupDisplayControl::FromUnknown(other));
    EXPECT_FALSE(ParamGroupDisplayControl::FromUnknown(nullptr));
}

}  // namespace
