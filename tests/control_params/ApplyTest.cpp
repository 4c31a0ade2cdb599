// Apply: the cached edits written to the data set or the device inside the DTM's brackets.
#include "ApplyFixture.h"

#include "FDT_Toolkit/interfaces/IvqFdtActiveXInfo.h"
#include "FDT_Toolkit/values/VAPacker.h"

namespace {

using Trace = std::vector<std::wstring>;

// These strings must match what DtmTrace builds, character for character, because the tests
// compare whole traces.
const std::wstring kDelaySaveOn = L"Message " + std::to_wstring(LUMIVEX_DTMMSG_DELAY_SAVE) + L" on";
const std::wstring kDelaySaveOff = L"Message " + std::to_wstring(LUMIVEX_DTMMSG_DELAY_SAVE) + L" off";
const std::wstring kAuditOn = L"Message " + std::to_wstring(LUMIVEX_DTMMSG_AUDIT_TRAIL) + L" on";
const std::wstring kAuditOff = L"Message " + std::to_wstring(LUMIVEX_DTMMSG_AUDIT_TRAIL) + L" off";
// Has no "on" or "off" since the request carries an array rather than a boolean.
const std::wstring kWriteRequest = L"Message " + std::to_wstring(LUMIVEX_DTMMSG_DEVICE_TRANSFER);

// Both bits are needed for an ordinary edit to be written: either one alone leaves the entry in
// the cache untouched.
constexpr ULONG kEdited = VQFDT_PS_EDITABLE | VQFDT_PS_CHANGED;

// Asks the control through its information interface, as a caller from outside would, and counts
// the unpacked records. The checks are EXPECTs because a function that returns a value cannot use
// ASSERT.
size_t CyclicListSize(ApplyControl& control)
{
    CComVariant answer;
    EXPECT_EQ(S_OK, static_cast<IvqFdtActiveXInfo&>(control).GetActiveXInformation(
                        CComVariant(static_cast<int>(VQFDT_AXINFO_CYCLIC_LIST)), &answer));
    std::vector<SParamUpdateInfo> records;
    EXPECT_EQ(S_OK, UnpackVector(records, answer));
    return records.size();
}

class ApplyTest : public ApplyFixture {};

// An empty cache takes the shortest way through Apply: no bracket is opened and no update is
// stopped, yet the finished event is set, so a caller waiting on it is not held up.
TEST_F(ApplyTest, NothingCachedIsDoneAtOnce)
{
    EXPECT_EQ(S_OK, control->Apply());
    EXPECT_TRUE(DtmTrace().empty());
    EXPECT_TRUE(control->TakeCalls().empty());  // the cyclic update keeps running
    EXPECT_TRUE(control->ApplyFinishedEvent().IsSet());
    EXPECT_FALSE(control->IsApplyRunning());
}

TEST_F(ApplyTest, OfflineWritesEveryEditInsideTheBracketsAndEnds)
{
    Cache(1031, CComVariant(L"PT-7"), kEdited);
    Cache(1032, CComVariant(3.5f), kEdited);
    control->SetDirtyFlag(true);

    EXPECT_EQ(S_OK, control->Apply());
    // The brackets nest: delayed saving opens first and closes last, with the audit trail inside
    // it and the writes innermost. Comparing the full trace also proves that nothing else in it
    // was sent between them.
    EXPECT_EQ(DtmTrace(), (Trace{kDelaySaveOn, kAuditOn, L"SetValue 1031", L"SetValue 1032", kAuditOff, kDelaySaveOff}));
    EXPECT_EQ(dtmsim::ValueText(simulator->Device().FindParameter(1031)->dataSetValue), L"PT-7");
    EXPECT_FLOAT_EQ(simulator->Device().FindParameter(1032)->dataSetValue.fltVal, 3.5f);
    // A successful write removes the entry, so the next Apply does not send the same value again.
    EXPECT_FALSE(IsCached(1031));
    EXPECT_FALSE(IsCached(1032));
    EXPECT_TRUE(control->ApplyFinishedEvent().IsSet());
    EXPECT_FALSE(control->IsApplyRunning());
    EXPECT_FALSE(control->IsDirty());
    EXPECT_TRUE(control->DataSetChanged());
    // The offline apply moves the simulator's dialog state to 1; the online test expects it to
    // stay at 0.
    EXPECT_EQ(simulator->DialogState(), 1);
    const Trace calls = control->TakeCalls();
    // The periodic update has to stop before any other recorded step. The restart is searched for
    // rather than expected at a fixed place, because progress and tree calls may be recorded
    // around it.
    EXPECT_EQ(calls.front(), L"StopDynamicUpdate");
    EXPECT_NE(std::find(calls.begin(), calls.end(), L"Delayed 1"), calls.end());  // the cyclic update comes back
}

TEST_F(ApplyTest, EntriesThatAreNotEditedEditsAreNeitherWrittenNorRemoved)
{
    struct Case {
        ULONG flags;
        const char* what;
    };
    // Each entry misses one condition for writing. The first has both edit bits and is held back
    // by the invalid bit alone, so that bit outranks the others.
    const Case cases[] = {
        {kEdited | VQFDT_PS_INVALID, "invalid"},
        {VQFDT_PS_CHANGED, "not editable"},
        {VQFDT_PS_EDITABLE, "editable but unchanged"},
    };
    for (const Case& c : cases) {
        Cache(1031, CComVariant(L"PT-9"), c.flags);
        control->Apply();
        EXPECT_EQ(simulator->CountCalls("IvqFdtDataSet::SetValue"), 0u) << c.what;
        EXPECT_TRUE(IsCached(1031)) << c.what;
        // Even with nothing written the finished event must end up set, or a later wait for it
        // would run to its limit.
        EXPECT_TRUE(control->ApplyFinishedEvent().IsSet()) << c.what;
        // Removing the entry and clearing the calls keeps one case from affecting the cache and
        // the write count of the next.
        control->ChangeCache().RemoveParamFromCache(VQFDT_DLG_OFFLINE, 1031);
        simulator->ClearCalls();
    }
}

// The differs bit can stand in for the changed bit: this entry is applied without
// VQFDT_PS_CHANGED, while an entry that is only editable stays cached.
TEST_F(ApplyTest, AValueThatDiffersFromTheDeviceIsWritten)
{
    Cache(1031, CComVariant(L"PT-8"), VQFDT_PS_EDITABLE | VQFDT_PS_DIFFERS);
    EXPECT_EQ(S_OK, control->Apply());
    EXPECT_FALSE(IsCached(1031));
}

// A local variable is written twice, once to the data set and once through the EDD services. The
// test looks for both calls without fixing their order.
TEST_F(ApplyTest, ALocalVariableAlsoGoesToTheLocalValues)
{
    Cache(400001, CComVariant(7), kEdited);
    EXPECT_EQ(S_OK, control->Apply());
    const Trace trace = DtmTrace();
    EXPECT_NE(std::find(trace.begin(), trace.end(), L"SetValue 400001"), trace.end());
    EXPECT_NE(std::find(trace.begin(), trace.end(), L"SetLocalValue 400001"), trace.end());
}

TEST_F(ApplyTest, AFailedDataSetWriteKeepsTheEditAndTheDirtyState)
{
    // Makes the simulator answer the data-set write with a failure while the bracket messages
    // still get their normal answers.
    simulator->Fail("IvqFdtDataSet::SetValue", E_FAIL);
    Cache(1031, CComVariant(L"PT-7"), kEdited);
    control->SetDirtyFlag(true);
    // Apply returns S_OK although the value was not stored. The remaining cache entry and the
    // dirty flag are what tell a caller that the edit is still open.
    EXPECT_EQ(S_OK, control->Apply());
    EXPECT_TRUE(IsCached(1031));
    EXPECT_TRUE(control->IsDirty());
    EXPECT_FALSE(control->IsApplyRunning());
}

TEST_F(ApplyTest, OnlineWaitsForTheEndOfTheDeviceWrite)
{
    ShowPage(VQFDT_DLG_ONLINE, kOnlinePage);
    // The page's validation gives the DTM the value the write request names by id.
    ULONG status = 0;
    ASSERT_EQ(S_OK, control->ValidateParameterValue(1028, CComVariant(42.0f), &status));
    EXPECT_EQ(status & VQFDT_PS_INVALID, 0u);
    // Drops the calls made by the validation, so the trace below begins with the apply.
    simulator->ClearCalls();
    Cache(1028, CComVariant(42.0f), kEdited);
    control->SetDirtyFlag(true);

    EXPECT_EQ(S_OK, control->Apply());
    // The trace ends at the request with both brackets still open. They are closed only when the
    // end of the write is reported.
    EXPECT_EQ(DtmTrace(), (Trace{kDelaySaveOn, kAuditOn, kWriteRequest}));
    const DtmCall* request = simulator->LastCall("IvqFdtDtmMessage::Message");
    ASSERT_NE(request, nullptr);
    std::vector<CComVariant> parts;
    // The request holds three parts in a fixed order: the invoke id, the list of parameter ids and
    // a boolean. The value is not among them, which is why it was given to the DTM by the
    // validation beforehand.
    ASSERT_TRUE(dtmsim::ReadVariantArray(request->arguments[1], &parts));
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(dtmsim::ValueText(parts[0]), kInvokeId);
    EXPECT_EQ(dtmsim::ValueText(parts[1]), L"[VT_UI4 1028]");
    EXPECT_EQ(parts[2].vt, VT_BOOL);
    EXPECT_EQ(parts[2].boolVal, VARIANT_FALSE);
    EXPECT_FALSE(IsCached(1028));  // the DTM holds the value now
    EXPECT_TRUE(control->DeviceChanged());

    // Until the DTM reports the end, the apply runs and nothing is read periodically.
    EXPECT_FALSE(control->ApplyFinishedEvent().IsSet());
    EXPECT_TRUE(control->IsApplyRunning());
    EXPECT_TRUE(control->IsDeviceWritePending());
    // An empty cyclic list keeps periodic reads from competing with the running write.
    EXPECT_EQ(CyclicListSize(*control), 0u);
    // Both records are emptied here, so what follows shows only the steps caused by the end of the
    // write.
    simulator->ClearCalls();
    control->TakeCalls();

    Pump();  // the simulator writes the device and sends 0x1001C with state 8
    EXPECT_TRUE(control->ApplyFinishedEvent().IsSet());
    EXPECT_FALSE(control->IsApplyRunning());
    EXPECT_FALSE(control->IsDeviceWritePending());
    EXPECT_EQ(control->OperationState(), 0u);
    EXPECT_FALSE(control->IsDirty());
    // The closing messages come in reverse order of the opening ones, just as offline, only later.
    EXPECT_EQ(DtmTrace(), (Trace{kAuditOff, kDelaySaveOff}));
    EXPECT_FLOAT_EQ(simulator->Device().FindParameter(1028)->deviceValue.fltVal, 42.0f);
    const Trace calls = control->TakeCalls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), L"Delayed 1"), calls.end());
    EXPECT_EQ(simulator->DialogState(), 0);  // an online apply leaves the DTM's dialog state alone
}

TEST_F(ApplyTest, ARefusedWriteRequestKeepsTheEditsAndFails)
{
    ShowPage(VQFDT_DLG_ONLINE, kOnlinePage);
    InjectedAnswer refuse;
    refuse.result = E_FAIL;
    // The bracket messages go through the same method, so the refusal is limited to the transfer
    // id. Refusing every message would test a different failure.
    refuse.when = [](const DtmCall& call) {
        return dtmsim::ToULong(call.arguments[0]).value_or(0) == LUMIVEX_DTMMSG_DEVICE_TRANSFER;
    };
    simulator->Inject("IvqFdtDtmMessage::Message", refuse);
    Cache(1028, CComVariant(42.0f), kEdited);
    control->SetDirtyFlag(true);

    // A refused request will get no report of its end. Apply therefore has to close the brackets,
    // set the finished event and drop its pending state before it returns.
    EXPECT_TRUE(FAILED(control->Apply()));
    EXPECT_TRUE(IsCached(1028));
    EXPECT_TRUE(control->IsDirty());
    EXPECT_TRUE(control->ApplyFinishedEvent().IsSet());
    EXPECT_FALSE(control->IsApplyRunning());
    EXPECT_FALSE(control->IsDeviceWritePending());
    // The request itself is in the trace because the simulator records a call even when it answers
    // with a failure.
    EXPECT_EQ(DtmTrace(), (Trace{kDelaySaveOn, kAuditOn, kWriteRequest, kAuditOff, kDelaySaveOff}));
}

TEST_F(ApplyTest, AnApplyThatEndsEarlyLeavesNothingRunning)
{
    Cache(1031, CComVariant(L"PT-7"), kEdited);
    control->SetShownGroupId(999999);  // no such node
    // S_FALSE is a success code, so a caller that tests only with FAILED does not notice that the
    // apply ended early.
    EXPECT_EQ(S_FALSE, control->Apply());
    EXPECT_FALSE(control->IsApplyRunning());
    EXPECT_TRUE(control->ApplyFinishedEvent().IsSet());
    EXPECT_TRUE(IsCached(1031));
    EXPECT_TRUE(DtmTrace().empty());
    const Trace calls = control->TakeCalls();
    // The periodic update was already stopped when the missing node was found, so this way out has
    // to start it again. The exact list shows that nothing else was recorded in between.
    EXPECT_EQ(calls, (Trace{L"StopDynamicUpdate", L"Delayed 1"}));
}

TEST_F(ApplyTest, AnInvalidValueStopsTheApplyBeforeAnything)
{
    // Stands for a page with an invalid value: the control's check answers with a failure, which
    // Apply passes on unchanged.
    control->invalidAnswer = E_FAIL;
    Cache(1031, CComVariant(L"PT-7"), kEdited);
    EXPECT_EQ(E_FAIL, control->Apply());
    EXPECT_TRUE(DtmTrace().empty());
    EXPECT_TRUE(IsCached(1031));
}

TEST_F(ApplyTest, ARefusedWriteActionStopsTheSequence)
{
    ShowPage(VQFDT_DLG_ONLINE, kOnlinePage);
    const LONG page = PageId(kOnlinePage);
    CComPtr<IXMLDOMNode> node;
    const std::wstring query = L"//MENU[@ID=" + std::to_wstring(page) + L"]";
    ASSERT_EQ(S_OK, control->MenuDocument()->selectSingleNode(CComBSTR(query.c_str()), &node));
    // Changes the menu document the control is holding, so the page asks for a pre-write action
    // without a separate sample file.
    CComQIPtr<IXMLDOMElement>(node)->setAttribute(CComBSTR(L"PRE_WRITE_ACTIONS"), CComVariant(L"true"));
    control->actionAnswer = E_FAIL;
    Cache(1028, CComVariant(42.0f), kEdited);

    EXPECT_EQ(E_FAIL, control->Apply());
    const Trace calls = control->TakeCalls();
    // The action is called with the page's id, not a parameter's, and appears in the record
    // although it was refused.
    EXPECT_NE(std::find(calls.begin(), calls.end(),
                        L"ExecuteAction " + std::to_wstring(page) + L" " + std::to_wstring(LUMIVEX_ACTION_PRE_WRITE)),
              calls.end());
    // The pre-write action runs before the brackets open, so a refusal leaves the DTM untouched
    // and there is nothing to close.
    EXPECT_TRUE(DtmTrace().empty());
    EXPECT_TRUE(IsCached(1028));
    EXPECT_FALSE(control->IsApplyRunning());
}

// The mixed dialog type has neither a data-set nor a device branch to write, and Apply reports
// success without a message to the DTM.
TEST_F(ApplyTest, AMixedDialogHasNothingToApply)
{
    control->SetDialogType(VQFDT_DLG_MIXED);
    EXPECT_EQ(S_OK, control->Apply());
    EXPECT_TRUE(DtmTrace().empty());
}

TEST_F(ApplyTest, TheEndOfAWriteWithoutAnApplyKeepsCachedEditsDirty)
{
    Cache(1031, CComVariant(L"PT-7"), kEdited);
    control->SetDirtyFlag(true);
    // The end of a write arrives here although no Apply was started. It must not clear the dirty
    // flag while an edit is still cached, or the user would not be asked about it on closing.
    EXPECT_EQ(S_OK, Send(LUMIVEX_MSG_OPERATION_STATE, CComVariant(LUMIVEX_OPERATION_WRITE_ENDED)));
    EXPECT_TRUE(control->IsDirty());
    EXPECT_TRUE(control->ApplyFinishedEvent().IsSet());
    // With the last edit gone, the same message does clear the flag, so the cache content decides
    // and not the message alone.
    control->ChangeCache().RemoveParamFromCache(VQFDT_DLG_OFFLINE, 1031);
    EXPECT_EQ(S_OK, Send(LUMIVEX_MSG_OPERATION_STATE, CComVariant(LUMIVEX_OPERATION_WRITE_ENDED)));
    EXPECT_FALSE(control->IsDirty());
}

TEST_F(ApplyTest, TheDtmsChangedValuesEnterTheCacheOfflineAndEditsWin)
{
    // The sample marks damping as changed in the DTM; the page holds an edit of the tag.
    Cache(1031, CComVariant(L"edited"), kEdited);
    // Takes the values the DTM itself holds as changed. Parameter 1032 enters the cache this way,
    // while 1031 is already there and must keep the page's text.
    EXPECT_EQ(S_OK, control->CacheChangedValues());
    CComVariant value;
    ULONG flags = 0;
    ASSERT_EQ(S_OK, control->ChangeCache().GetParamFromCache(VQFDT_DLG_OFFLINE, 1032, &value, &flags));
    EXPECT_NE(flags & VQFDT_PS_CHANGED, 0u);
    // Taking over a changed value makes the dialog dirty even though the user typed nothing for
    // it.
    EXPECT_TRUE(control->IsDirty());
    ASSERT_EQ(S_OK, control->ChangeCache().GetParamFromCache(VQFDT_DLG_OFFLINE, 1031, &value, &flags));
    EXPECT_EQ(dtmsim::ValueText(value), L"edited");

    // Online nothing is taken.
    ShowPage(VQFDT_DLG_ONLINE, kOnlinePage);
    EXPECT_EQ(S_OK, control->CacheChangedValues());
    // The switch to the online page cleared the record, so a count of zero means that the DTM was
    // not even asked.
    EXPECT_EQ(simulator->CountCalls("IvqFdtEddServices::GetChangedValues"), 0u);
}

TEST_F(ApplyTest, AValueTheDtmReportsChangedKeepsItsOwnStatusBitsAndItsEditIsApplied)
{
    // The DTM's word for damping is editable and readable; its verdict decides only the changed and invalid bits.
    EXPECT_EQ(S_OK, control->CacheChangedValues());
    CComVariant value;
    ULONG flags = 0;
    ASSERT_EQ(S_OK, control->ChangeCache().GetParamFromCache(VQFDT_DLG_OFFLINE, 1032, &value, &flags));
    // Compares the whole word rather than single bits: losing the editable bit would stop Apply
    // from writing the value, and an added invalid bit would do the same.
    EXPECT_EQ(flags, VQFDT_PS_EDITABLE | VQFDT_PS_READABLE | VQFDT_PS_CHANGED);

    // A page edit of it starts from that word, so OK writes it like any other edit.
    Cache(1032, CComVariant(2.5f), flags);
    EXPECT_EQ(S_OK, control->Apply());
    EXPECT_FLOAT_EQ(simulator->Device().FindParameter(1032)->dataSetValue.fltVal, 2.5f);
    EXPECT_FALSE(IsCached(1032));
}

}  // namespace
