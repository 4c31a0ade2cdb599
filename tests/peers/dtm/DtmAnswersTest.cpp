/*
 * Calls the simulated DTM the way a user interface would and checks its answers: parameter values
 * and their descriptions, device access, the store of display lists, translations and the
 * functions document. Each test uses the simulator and invokeId of the SimulatorTest fixture, and
 * mostly writes through one method and reads back through another. Answers are often compared as
 * the text of dtmsim::Describe, which covers type and value in one go. Return codes and output
 * flags are checked separately, since several methods answer S_OK and report a refusal only in the
 * output.
 */
#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xpath.h>

#include "FDT_Toolkit/interfaces/DtmMessageIds.h"
#include "FDT_Toolkit/interfaces/IvqFdtParamInfo.h"
#include "SimVariant.h"
#include "SimulatorFixture.h"

namespace {

using DtmAnswers = SimulatorTest;

TEST_F(DtmAnswers, DataSetValuesAreReadByIdOfEitherIntegerType)
{
    CComVariant value;
    EXPECT_EQ(simulator->GetValue(CComVariant(1028u), &value), S_OK);
    EXPECT_EQ(value.vt, VT_R4);
    EXPECT_FLOAT_EQ(value.fltVal, 1.5f);
    CComVariant same;
    // 1028 makes a VT_I4 where 1028u made a VT_UI4. Both id types and both overloads must lead to
    // the same value, and SameValue also demands the same type.
    EXPECT_EQ(simulator->GetValue(CComVariant(1028), invokeId, &same), S_OK);
    EXPECT_TRUE(dtmsim::SameValue(value, same));
    CComVariant none;
    // An unknown id is an error and leaves the output empty.
    EXPECT_EQ(simulator->GetValue(CComVariant(4711u), &none), E_INVALIDARG);
    EXPECT_EQ(none.vt, VT_EMPTY);
}

TEST_F(DtmAnswers, SettingAValueConvertsItAndTellsTheRegisteredControlsAtOnce)
{
    // The control has to be registered before the write, since the test looks for the notification
    // in what this control received.
    RegisterControl();
    EXPECT_EQ(simulator->SetValue(CComVariant(1028u), CComVariant(L"7.25")), S_OK);
    CComVariant value;
    simulator->GetValue(CComVariant(1028u), &value);
    EXPECT_EQ(value.vt, VT_R4);
    EXPECT_FLOAT_EQ(value.fltVal, 7.25f);
    CComVariant stored;
    simulator->GetInfo(CComVariant(1028u), CComVariant(VQFDT_INFO_STORED_VALUE), &stored);
    EXPECT_FLOAT_EQ(stored.fltVal, 7.25f);

    // The notification arrives while SetValue still runs, so the writer can tell its own change.
    auto changed = control->MessagesWithId(VQFDT_MSG_DATASET_CHANGED);
    ASSERT_EQ(changed.size(), 1u);
    // The message carries an array of two: the id as VT_UI4, then the new value after its
    // conversion, here the float 7.25 and not the text that was written.
    auto pair = Elements(changed[0].data);
    ASSERT_EQ(pair.size(), 2u);
    EXPECT_EQ(pair[0].vt, VT_UI4);
    EXPECT_EQ(pair[0].ulVal, 1028u);
    EXPECT_FLOAT_EQ(pair[1].fltVal, 7.25f);

    // The two failures can be told apart: a text that is no number ends in the conversion's
    // DISP_E_TYPEMISMATCH, an unknown id in E_INVALIDARG.
    EXPECT_EQ(simulator->SetValue(CComVariant(1028u), CComVariant(L"much")), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(simulator->SetValue(CComVariant(4711u), CComVariant(1)), E_INVALIDARG);
}

TEST_F(DtmAnswers, DescribeParameterGivesTypeRangeAndStatus)
{
    CComVariant value, minimum, maximum, defaultValue, status;
    CComBSTR name;
    VARTYPE type = VT_EMPTY;
    ASSERT_EQ(simulator->DescribeParameter(CComVariant(1028u), &value, &name, &type, &minimum, &maximum, &defaultValue,
                                           &status),
              S_OK);
    EXPECT_EQ(name, L"Pressure");
    EXPECT_EQ(type, VT_R4);
    EXPECT_FLOAT_EQ(minimum.fltVal, 0.0f);
    EXPECT_FLOAT_EQ(maximum.fltVal, 100.0f);
    EXPECT_EQ(status.vt, VT_UI4);
    EXPECT_EQ(status.ulVal, 0x11u);
    // Callers may leave out what they do not need.
    EXPECT_EQ(simulator->DescribeParameter(CComVariant(1031u), nullptr, nullptr, &type, nullptr, nullptr, nullptr,
                                           nullptr),
              S_OK);
    EXPECT_EQ(type, VT_BSTR);
}

TEST_F(DtmAnswers, InformationKindsAnswerWithTheirTypes)
{
    struct Case {
        ULONG id;
        LONG kind;
        std::wstring expected;
    };
    // Each expected text names the variant type first and then the value. The handling 513 is the
    // 0x201 that DeviceFileTest reads from the sample, and the value type 4 is the number of
    // VT_R4, itself sent as a VT_UI2. Parameter 1028 has no enumeration, yet asking for one is no
    // error: the list comes back empty and the kind as 0.
    const Case cases[] = {
        {1028, VQFDT_INFO_HANDLING, L"VT_UI4 513"},
        {1028, LUMIVEX_INFO_INVALID_VALUE_NAME, L"VT_BSTR \"Pressure\""},
        {1028, LUMIVEX_INFO_INVALID_VALUE_DETAIL, L"VT_BSTR \"PV\""},
        {1028, VQFDT_INFO_VALUE_TYPE, L"VT_UI2 4"},
        {1028, VQFDT_INFO_STORED_VALUE, L"VT_R4 1.5"},
        {1028, VQFDT_INFO_HELP, L"VT_BSTR \"Measured process pressure\""},
        {1029, VQFDT_INFO_ENUM_LIST, L"VT_ARRAY|VT_BSTR [VT_BSTR \"0;bar\", VT_BSTR \"1;psi\", VT_BSTR \"2;kPa\"]"},
        {1028, VQFDT_INFO_ENUM_LIST, L"VT_EMPTY"},
        {1030, VQFDT_INFO_ENUM_KIND, L"VT_I4 2"},
        {1028, VQFDT_INFO_ENUM_KIND, L"VT_I4 0"},
        {1028, VQFDT_INFO_UNIT, L"VT_BSTR \"bar\""},
        {1028, VQFDT_INFO_ONLINE_VALUE, L"VT_R4 1.75"},
    };
    for (const Case& c : cases) {
        CComVariant answer;
        EXPECT_EQ(simulator->GetInfo(CComVariant(c.id), CComVariant(static_cast<int>(c.kind)), &answer), S_OK);
        EXPECT_EQ(dtmsim::Describe(answer), c.expected) << c.id << " kind " << c.kind;
    }
    CComVariant answer;
    // A kind that the simulator does not answer is an error, unlike a known kind with nothing to
    // tell.
    EXPECT_EQ(simulator->GetInfo(CComVariant(1028u), CComVariant(0x2), &answer), E_INVALIDARG);
}

TEST_F(DtmAnswers, TheOnlineValueAndTheUnitCanBeWritten)
{
    // The double 3.0 is converted to the parameter's own type, so the value reads back as VT_R4.
    EXPECT_EQ(simulator->SetInfo(CComVariant(1028u), CComVariant(VQFDT_INFO_ONLINE_VALUE), CComVariant(3.0)), S_OK);
    CComVariant online;
    simulator->GetOnlineValue(CComVariant(1028u), &online);
    EXPECT_EQ(dtmsim::Describe(online), L"VT_R4 3");
    // The unit keeps the type it is written with: it was the text "bar" before and is now the
    // number 1029 as a VT_UI4. A reader of the unit must be ready for both.
    EXPECT_EQ(simulator->SetInfo(CComVariant(1028u), CComVariant(VQFDT_INFO_UNIT), CComVariant(1029u)), S_OK);
    CComVariant unit;
    simulator->GetInfo(CComVariant(1028u), CComVariant(VQFDT_INFO_UNIT), &unit);
    EXPECT_EQ(dtmsim::Describe(unit), L"VT_UI4 1029");
    // Handling can be read through GetInfo but not written through SetInfo.
    EXPECT_EQ(simulator->SetInfo(CComVariant(1028u), CComVariant(VQFDT_INFO_HANDLING), CComVariant(1u)), E_INVALIDARG);
}

TEST_F(DtmAnswers, ValuesAreJudgedAgainstTypeRangeAndEnumeration)
{
    struct Case {
        ULONG id;
        CComVariant value;
        ULONG verdict;
    };
    // Parameter 1028 ranges from 0 to 100, so 100.5 and -0.1 fail, while the text "99.5" passes
    // because it converts to a number in range. Parameter 1029 lists the entries 0, 1 and 2, so 3
    // fails although its type could hold it. For 1030 the value 0x5 passes and 0x8 does not, and
    // 300 is more than a byte can hold.
    const Case cases[] = {
        {1028, CComVariant(50.0f), 0},
        {1028, CComVariant(L"99.5"), 0},
        {1028, CComVariant(100.5f), 0x4},
        {1028, CComVariant(-0.1), 0x4},
        {1028, CComVariant(L"high"), 0x4},
        {1029, CComVariant(static_cast<USHORT>(2)), 0},
        {1029, CComVariant(static_cast<USHORT>(3)), 0x4},
        {1030, CComVariant(static_cast<BYTE>(0x5)), 0},
        {1030, CComVariant(static_cast<BYTE>(0x8)), 0x4},
        {1030, CComVariant(300), 0x4},
        {1031, CComVariant(L"any text"), 0},
    };
    for (const Case& c : cases) {
        // Both start at 99, which no row expects, so a method that left its output unwritten would
        // be noticed.
        ULONG viaCheck = 99;
        ULONG viaServices = 99;
        // A bad value is no failed call: both ways return S_OK and put the judgement into the
        // output, and they must agree.
        EXPECT_EQ(simulator->CheckValue(CComVariant(c.id), c.value, &viaCheck), S_OK);
        EXPECT_EQ(simulator->ValidateValue(invokeId, CComVariant(c.id), c.value, &viaServices), S_OK);
        EXPECT_EQ(viaCheck, c.verdict) << c.id << " " << WideToUtf8(dtmsim::Describe(c.value));
        EXPECT_EQ(viaServices, c.verdict) << c.id << " " << WideToUtf8(dtmsim::Describe(c.value));
    }
    ULONG status = 0;
    // For an unknown parameter the call itself fails, but the status is still written, so a caller
    // that reads only the status sees a refusal too.
    EXPECT_EQ(simulator->CheckValue(CComVariant(4711u), CComVariant(1), &status), E_INVALIDARG);
    EXPECT_EQ(status, 0x4u);
}

TEST_F(DtmAnswers, StoreValueTakesOnlyValidValues)
{
    CComVariant result;
    // The maximum of 1032 is 32, so 40 is refused. S_FALSE counts as success for SUCCEEDED, so a
    // caller has to compare with S_OK to learn whether the value was taken.
    EXPECT_EQ(simulator->StoreValue(CComVariant(1032u), CComVariant(40.0f), &result), S_FALSE);
    EXPECT_EQ(simulator->StoreValue(CComVariant(1032u), CComVariant(4.0f), &result), S_OK);
    CComVariant value;
    simulator->GetValue(CComVariant(1032u), &value);
    EXPECT_FLOAT_EQ(value.fltVal, 4.0f);
    CComVariant uses;
    EXPECT_EQ(simulator->UsesValueCheck(CComVariant(1032u), &uses), S_OK);
    EXPECT_EQ(dtmsim::Describe(uses), L"VT_I4 1");
}

TEST_F(DtmAnswers, DeviceAccessSucceedsOnlyForKnownParametersAndValidValues)
{
    VARIANT_BOOL ok = VARIANT_FALSE;
    EXPECT_EQ(simulator->WriteToDevice(CComVariant(1028u), CComVariant(12.0f), &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
    // 1000 is above the maximum of 100. The call returns S_OK all the same, and only the flag
    // tells that nothing was accepted.
    EXPECT_EQ(simulator->WriteToDevice(CComVariant(1028u), CComVariant(1000.0f), &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_FALSE);
    EXPECT_EQ(simulator->ReadFromDevice(CComVariant(4711u), &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_FALSE);
    EXPECT_EQ(simulator->ReadFromDevice(CComVariant(1028u), &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
    // This pair of methods has no flag in use here and reports the same refusals, an unknown id
    // and a value below the minimum, through S_FALSE.
    EXPECT_EQ(simulator->ReadDeviceParameter(CComVariant(4711u), nullptr), S_FALSE);
    EXPECT_EQ(simulator->WriteDeviceParameter(CComVariant(1028u), CComVariant(-5.0f), nullptr), S_FALSE);
}

TEST_F(DtmAnswers, RangesImagesItemsAndTheDisplayFlag)
{
    CComVariant value, minimum, maximum, defaultValue;
    EXPECT_EQ(simulator->GetValueRange(invokeId, CComVariant(1032u), &value, &minimum, &maximum, &defaultValue), S_OK);
    EXPECT_EQ(dtmsim::Describe(minimum), L"VT_R4 0");
    EXPECT_EQ(dtmsim::Describe(maximum), L"VT_R4 32");
    EXPECT_EQ(dtmsim::Describe(defaultValue), L"VT_R4 0.5");
    CComVariant noMinimum, noMaximum, noDefault;
    // A text parameter has no range: the call succeeds and the limit stays empty, so a caller must
    // check for VT_EMPTY before using it.
    EXPECT_EQ(simulator->GetValueRange(invokeId, CComVariant(1031u), &value, &noMinimum, &noMaximum, &noDefault), S_OK);
    EXPECT_EQ(noMinimum.vt, VT_EMPTY);

    CComBSTR path;
    EXPECT_EQ(simulator->GetImagePath(invokeId, CComBSTR(L"device"), &path), S_OK);
    EXPECT_EQ(path, L"pictures/pt100.png");
    CComBSTR none;
    EXPECT_EQ(simulator->GetImagePath(invokeId, CComBSTR(L"nothing"), &none), E_INVALIDARG);

    CComVariant info;
    EXPECT_EQ(simulator->GetItemInfo(CComVariant(3014), &info), S_OK);
    EXPECT_EQ(dtmsim::Describe(info), L"VT_UI4 77");
    CComVariant noInfo;
    // An unknown item is answered with S_OK and an empty variant, unlike the unknown image above,
    // which is an error.
    EXPECT_EQ(simulator->GetItemInfo(CComVariant(3015u), &noInfo), S_OK);
    EXPECT_EQ(noInfo.vt, VT_EMPTY);

    VARIANT_BOOL flag = VARIANT_FALSE;
    EXPECT_EQ(simulator->GetDisplayFlag(&flag), S_OK);
    EXPECT_EQ(flag, VARIANT_TRUE);
    ULONG status = 0;
    EXPECT_EQ(simulator->GetParamStatus(CComVariant(1030u), invokeId, &status), S_OK);
    EXPECT_EQ(status, 0x10u);
}

TEST_F(DtmAnswers, ValueObjectsComeFromTheFirstVariableOfTheText)
{
    ULONG id = 0;
    // The answer is the ID of the VARIABLE element, 40, and not the 7 in the attribute of the
    // element around it.
    EXPECT_EQ(simulator->GetValueObject(CComBSTR(L"<VALUE value_object=\"7\"><VARIABLE ID=\"40\"/></VALUE>"), &id), S_OK);
    EXPECT_EQ(id, 40u);  // parameter 1040 names 40 as its value object
    // The VARIABLE is also found deeper down, here two levels below the root.
    EXPECT_EQ(simulator->GetValueObject(CComBSTR(L"<STRUCT><ITEM><VARIABLE ID=\"28\"/></ITEM></STRUCT>"), &id), S_OK);
    EXPECT_EQ(id, 28u);
    // A well-formed text without a VARIABLE and a text that is not well formed give the same
    // error.
    EXPECT_EQ(simulator->GetValueObject(CComBSTR(L"<VALUE/>"), &id), E_INVALIDARG);
    EXPECT_EQ(simulator->GetValueObject(CComBSTR(L"<VALUE"), &id), E_INVALIDARG);
}

TEST_F(DtmAnswers, LocalVariablesAndChangedValues)
{
    // The text "3" is converted to the type the variable already has, as the VT_I4 read back below
    // shows.
    EXPECT_EQ(simulator->SetLocalValue(invokeId, CComVariant(400001u), CComVariant(L"3")), S_OK);
    EXPECT_EQ(simulator->SetLocalValue(invokeId, CComVariant(400002u), CComVariant(1.5)), S_OK);
    // 1028 is a parameter of the device and not a local variable, so this way of writing is closed
    // to it.
    EXPECT_EQ(simulator->SetLocalValue(invokeId, CComVariant(1028u), CComVariant(1.5)), E_INVALIDARG);
    CComVariant local;
    simulator->GetValue(CComVariant(400001u), &local);
    EXPECT_EQ(dtmsim::Describe(local), L"VT_I4 3");

    CComVariant changed;
    ASSERT_EQ(simulator->GetChangedValues(invokeId, &changed), S_OK);
    // The list is flat, each id followed by its value. The entry for 1032 is there although this
    // test never wrote it, and the local variables set above do not appear.
    EXPECT_EQ(dtmsim::Describe(changed), L"VT_ARRAY|VT_VARIANT [VT_UI4 1032, VT_R4 0.5]");

    simulator->ClearChangedValues();
    CComVariant none;
    ASSERT_EQ(simulator->GetChangedValues(invokeId, &none), S_OK);
    // With nothing changed the answer is an empty variant and not an array of length zero, so
    // callers must check the type before they read elements.
    EXPECT_EQ(none.vt, VT_EMPTY);

    // An action list that sets a parameter leaves it in the changed values.
    EXPECT_EQ(simulator->ExecuteActions(invokeId, CComVariant(100u), CComVariant(0x1000B)), S_OK);
    EXPECT_EQ(simulator->ExecuteActions(invokeId, CComVariant(100u), CComVariant(0x1000C)), S_OK);
    CComVariant afterAction;
    simulator->GetChangedValues(invokeId, &afterAction);
    EXPECT_EQ(dtmsim::Describe(afterAction), L"VT_ARRAY|VT_VARIANT [VT_UI4 1031, VT_BSTR \"PT-100-02\"]");
    // This pair is known but its run fails, hence E_FAIL; the next pair has no run at all, hence
    // E_INVALIDARG.
    EXPECT_EQ(simulator->ExecuteActions(invokeId, CComVariant(29u), CComVariant(0x1000A)), E_FAIL);
    EXPECT_EQ(simulator->ExecuteActions(invokeId, CComVariant(29u), CComVariant(0x10000)), E_INVALIDARG);

    EXPECT_EQ(simulator->SetDialogState(invokeId, CComVariant(1)), S_OK);
    EXPECT_EQ(simulator->DialogState(), 1);
}

TEST_F(DtmAnswers, ALocalValueByReferenceIsRefusedAndKeepsNothing)
{
    LONG number = 7;
    VARIANT byReference;
    // The variant holds only the address of the local number. Keeping it would leave the simulator
    // with a pointer that dies with this function.
    byReference.vt = VT_BYREF | VT_I4;
    byReference.plVal = &number;
    EXPECT_EQ(simulator->SetLocalValue(invokeId, CComVariant(400777u), byReference), DISP_E_TYPEMISMATCH);
    // The refusal has to come before an entry for the new id is made, otherwise an empty variable
    // would stay behind.
    EXPECT_EQ(simulator->Device().FindParameter(400777), nullptr);
    EXPECT_EQ(simulator->SetLocalValue(invokeId, CComVariant(400001u), byReference), DISP_E_TYPEMISMATCH);
}

TEST_F(DtmAnswers, TheDisplayObjectStoreKeepsNamedLists)
{
    VARIANT_BOOL ok = VARIANT_FALSE;
    // The flag starts as true so that the false below can only come from the call. Whether the
    // list exists and whether the question could be answered are two separate outputs.
    VARIANT_BOOL exists = VARIANT_TRUE;
    EXPECT_EQ(simulator->Exists(CComVariant(L"graph1"), &exists, &ok), S_OK);
    EXPECT_EQ(exists, VARIANT_FALSE);
    EXPECT_EQ(ok, VARIANT_TRUE);

    // Keys and values are parallel arrays: the value at a position belongs to the key at the same
    // position, so "type" leads to "graph".
    const CComVariant keys = VariantArray({CComVariant(L"name"), CComVariant(L"ID"), CComVariant(L"type")});
    const CComVariant values = VariantArray({CComVariant(L"graph1"), CComVariant(L"12"), CComVariant(L"graph")});
    EXPECT_EQ(simulator->Register(CComVariant(L"graph1"), CComVariant(), keys, values, &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
    // The parent is given by name; graph1 above was registered with an empty variant there and so
    // has none.
    EXPECT_EQ(simulator->Register(CComVariant(L"wave1"), CComVariant(L"graph1"), VariantArray({CComVariant(L"list_type")}),
                                  VariantArray({CComVariant(L"waveform")}), &ok),
              S_OK);
    // A list may refer to a parameter by its id or to another list by its name. The types must
    // survive, since they tell the two apart when the references are read back.
    EXPECT_EQ(simulator->SetParameters(CComVariant(L"wave1"), VariantArray({CComVariant(1028u), CComVariant(L"wave1_0")}),
                                       &ok),
              S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
    // AddProperties appends to the keys given at registration and does not replace them: list_type
    // stays in front of X_INITIAL.
    EXPECT_EQ(simulator->AddProperties(CComVariant(L"wave1"), VariantArray({CComVariant(L"X_INITIAL")}),
                                       VariantArray({CComVariant(L"0")}), &ok),
              S_OK);
    EXPECT_EQ(simulator->DeferMember(CComVariant(L"graph1"), CComVariant(L"member2"), &ok), S_OK);

    const DisplayObjectList* graph = simulator->DisplayList(L"graph1");
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->parent.vt, VT_EMPTY);
    EXPECT_EQ(graph->keys, (std::vector<std::wstring>{L"name", L"ID", L"type"}));
    EXPECT_EQ(dtmsim::ValueText(*graph->Value(L"type")), L"graph");
    const DisplayObjectList* wave = simulator->DisplayList(L"wave1");
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(dtmsim::ValueText(wave->parent), L"graph1");
    ASSERT_EQ(wave->references.size(), 2u);
    EXPECT_EQ(wave->references[0].vt, VT_UI4);
    EXPECT_EQ(wave->references[1].vt, VT_BSTR);
    EXPECT_EQ(wave->keys, (std::vector<std::wstring>{L"list_type", L"X_INITIAL"}));
    EXPECT_EQ(simulator->DeferredMembers().size(), 1u);

    EXPECT_EQ(simulator->Remove(CComVariant(L"graph1"), &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
    EXPECT_EQ(simulator->DisplayList(L"graph1"), nullptr);
    // Removing a list a second time is not a failed call; the cleared flag alone tells that there
    // was nothing to remove. SetParameters on an absent list behaves alike.
    EXPECT_EQ(simulator->Remove(CComVariant(L"graph1"), &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_FALSE);
    EXPECT_EQ(simulator->SetParameters(CComVariant(L"graph1"), CComVariant(), &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_FALSE);
}

TEST_F(DtmAnswers, TheStoreRefusesListsThatDoNotFit)
{
    VARIANT_BOOL ok = VARIANT_TRUE;
    const CComVariant twoKeys = VariantArray({CComVariant(L"a"), CComVariant(L"b")});
    const CComVariant oneValue = VariantArray({CComVariant(L"1")});
    // Two keys with one value cannot be paired. The flag starts as true here, so the check below
    // proves that the refusal clears it.
    EXPECT_EQ(simulator->Register(CComVariant(L"x"), CComVariant(), twoKeys, oneValue, &ok), E_INVALIDARG);
    EXPECT_EQ(ok, VARIANT_FALSE);
    // The name of a list must be a text, and so must each key, as the call after this one shows
    // with the number 3.
    EXPECT_EQ(simulator->Register(CComVariant(7), CComVariant(), oneValue, oneValue, &ok), E_INVALIDARG);
    EXPECT_EQ(simulator->Register(CComVariant(L"x"), CComVariant(), VariantArray({CComVariant(3)}), oneValue, &ok),
              E_INVALIDARG);
    EXPECT_EQ(simulator->Register(CComVariant(L"x"), CComVariant(), oneValue, oneValue, nullptr), E_POINTER);
    // None of the refused calls may leave a list behind, not even a partly filled one.
    EXPECT_TRUE(simulator->DisplayListNames().empty());
}

TEST_F(DtmAnswers, AValueListKeepsTheEmptyReferenceOfAMissingPoint)
{
    VARIANT_BOOL ok = VARIANT_FALSE;
    const CComVariant key = VariantArray({CComVariant(L"list_type")});
    const CComVariant value = VariantArray({CComVariant(L"YValues")});
    ASSERT_EQ(simulator->Register(CComVariant(L"YValues_Y_W1"), CComVariant(L"W1"), key, value, &ok), S_OK);
    // The empty variant in the middle stands for a point without a reference. Dropping it would
    // move the third reference to position 1, and the later points would no longer match their
    // places.
    const CComVariant references = VariantArray({CComVariant(1040u), CComVariant(), CComVariant(L"W1\\Y\\2")});
    EXPECT_EQ(simulator->SetParameters(CComVariant(L"YValues_Y_W1"), references, &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
    const DisplayObjectList* list = simulator->DisplayList(L"YValues_Y_W1");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->references.size(), 3u);
    EXPECT_EQ(list->references[1].vt, VT_EMPTY);
    // A floating-point number is neither an id, a name nor an empty place, so it is refused.
    EXPECT_EQ(simulator->SetParameters(CComVariant(L"YValues_Y_W1"), VariantArray({CComVariant(2.5)}), &ok),
              E_INVALIDARG);
}

TEST_F(DtmAnswers, TranslationLooksUpTheCurrentLanguage)
{
    CComBSTR text;
    VARIANT_BOOL found = VARIANT_FALSE;
    EXPECT_EQ(simulator->GetText(CComBSTR(L"localization/ToolkitMessages/Message[@id=\"4002\"]"), &text, &found), S_OK);
    EXPECT_EQ(found, VARIANT_TRUE);
    EXPECT_EQ(text, L"Apply changes?");

    simulator->SetLanguage(0x407);
    CComBSTR german;
    // The path ends in a slash, which plain XPath does not allow, yet it must be accepted. The
    // language set just before decides which document is searched.
    EXPECT_EQ(simulator->GetText(CComBSTR(L"localization/StringList/MethodExecutingMessage/"), &german, &found), S_OK);
    EXPECT_EQ(found, VARIANT_TRUE);
    EXPECT_EQ(german, L"Methode läuft");

    CComBSTR missing;
    // A text that is not there is a normal answer, S_OK with the flag cleared.
    EXPECT_EQ(simulator->GetText(CComBSTR(L"localization/StringList/Nothing"), &missing, &found), S_OK);
    EXPECT_EQ(found, VARIANT_FALSE);
    VARIANT_BOOL exists = VARIANT_TRUE;
    EXPECT_EQ(simulator->NodeExists(CComBSTR(L"localization/ActiveXList/Nothing"), &exists), S_OK);
    EXPECT_EQ(exists, VARIANT_FALSE);
    EXPECT_EQ(simulator->NodeExists(CComBSTR(L"localization/ToolkitMessages"), &exists), S_OK);
    EXPECT_EQ(exists, VARIANT_TRUE);
    // A path that cannot be parsed is an error, in contrast to a valid path that leads nowhere.
    EXPECT_EQ(simulator->NodeExists(CComBSTR(L"localization/[[["), &exists), E_INVALIDARG);

    simulator->SetLanguage(0x40C);  // no document in that language
    EXPECT_EQ(simulator->NodeExists(CComBSTR(L"localization/ToolkitMessages"), &exists), S_OK);
    EXPECT_EQ(exists, VARIANT_FALSE);
}

// Gives the text of the first node that the expression selects, or an empty string if it selects
// none or cannot be evaluated. The two cases look alike to the caller. The document stays the
// caller's; the content is copied into the string before libxml2's own copy and the result are
// freed.
std::string Query(xmlDoc* document, const char* xpath)
{
    xmlXPathContext* context = xmlXPathNewContext(document);
    xmlXPathObject* result = xmlXPathEvalExpression(BAD_CAST xpath, context);
    std::string text;
    if (result && result->nodesetval && result->nodesetval->nodeNr > 0) {
        xmlChar* content = xmlNodeGetContent(result->nodesetval->nodeTab[0]);
        text = reinterpret_cast<const char*>(content);
        xmlFree(content);
    }
    xmlXPathFreeObject(result);
    xmlXPathFreeContext(context);
    return text;
}

// libxml2 hands back the context pointer given at registration, here the address of the test's
// counter.
void CountXmlError(void* count, xmlErrorPtr) { ++*static_cast<int*>(count); }

TEST_F(DtmAnswers, ALookupGivesBackTheXmlErrorHandlerItFound)
{
    int errors = 0;
    xmlSetStructuredErrorFunc(&errors, CountXmlError);
    VARIANT_BOOL exists = VARIANT_TRUE;
    // The malformed path makes libxml2 report an error. The count must stay 0, so the simulator
    // has to put its own handler in place during the lookup and restore this one, function and
    // context, afterwards.
    EXPECT_EQ(simulator->NodeExists(CComBSTR(L"localization/[[["), &exists), E_INVALIDARG);
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(xmlStructuredErrorContext, &errors);
    EXPECT_EQ(xmlStructuredError, &CountXmlError);
    // The handler is taken out again because the counter is a local variable; a later XML error
    // would otherwise write to it after its lifetime.
    xmlSetStructuredErrorFunc(nullptr, nullptr);
}

TEST_F(DtmAnswers, TheFunctionsDocumentUsesTheNamesAndPrefixesTheUserInterfaceQueries)
{
    CComBSTR functions;
    ASSERT_EQ(simulator->GetFunctions(CComBSTR(L"<FDT operationPhase=\"notSupported\"/>"), &functions), S_OK);
    const std::string text = WideToUtf8(functions.m_str);
    xmlDoc* document = xmlReadMemory(text.data(), static_cast<int>(text.size()), "f.xml", nullptr, XML_PARSE_NONET);
    ASSERT_NE(document, nullptr) << text;
    // name() compares the prefix as it is written, so the queries need no registered namespaces,
    // but another prefix for the same namespace would break them.
    EXPECT_EQ(Query(document, "//*[name()='StandardFunction'][@functionId='1']/*[name()='appId:ApplicationId']/@applicationId"),
              "fdtOnlineParameterize");
    EXPECT_EQ(Query(document, "//*[name()='StandardFunction'][@functionId='2']/@*[name()='fdt:name']"), "Offline Parameterize");
    EXPECT_EQ(Query(document, "//*[name()='Function'][@functionId='3']/@*[name()='fdt:name']"), "MenuDisplay");
    // An empty answer means that no child element with content was found for function 4.
    EXPECT_EQ(Query(document, "//*[name()='Function'][@functionId='4']/*"), "");
    // The namespace axis selects the declaration itself, and its content is the URI bound to the
    // prefix.
    EXPECT_EQ(Query(document, "/*[name()='FDT']/namespace::*[name()='appId']"), "x-schema:FDTApplicationIdSchema.xml");
    xmlFreeDoc(document);
    // The simulator also records its calls; the argument is expected with the type in which it was
    // passed.
    EXPECT_EQ(simulator->LastCall("IDtm::GetFunctions")->ArgumentType(0), VT_BSTR);
}

}  // namespace
