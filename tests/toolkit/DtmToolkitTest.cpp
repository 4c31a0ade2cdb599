// The toolkit base against the DTM simulator: the start and end of the connection, the base level's
// messages, parameter access and the device requests.
#include "ToolkitFixture.h"

#include "FDT_Toolkit/values/ParamUpdateInfo.h"

namespace {

using DtmToolkitTest = ToolkitFixture;

// Follows one successful connection from end to end: the data set is kept, the controls are
// initialised and the parameters fetched once each, the language is sent, and the header control
// is filled from its dialog item.
TEST_F(DtmToolkitTest, InitializeHoldsTheDataSetAndStartsTheControls)
{
    Connect();
    // The cast picks the data-set interface of the simulator, since pointers to different
    // interfaces of one object need not be equal.
    EXPECT_EQ(m_control->GetDataSet(), static_cast<IvqFdtDataSet*>(m_dtm.p));
    EXPECT_EQ(m_control->Recorder().CallCount(L"InitializeControls"), 1u);
    EXPECT_EQ(m_control->Recorder().CallCount(L"GetAllParamsFromDataSet"), 1u);
    // The control sends itself the language, through its own handler.
    const RecordedCall* message = m_control->Recorder().LastCall(L"ActiveXMessage");
    // Must stop the test when nothing was recorded, because the lines below dereference the
    // pointer.
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->arguments[0].ulVal, 0x2700u);
    EXPECT_EQ(message->arguments[1].vt, VT_I4);
    EXPECT_EQ(message->arguments[1].lVal, 0x409);
    EXPECT_EQ(m_control->Recorder().LastCall(L"OnLanguageChanged")->arguments[0].lVal, 0x409);

    // The header control shows the three entries of item 3014, offline.
    EXPECT_EQ(m_header->DataSet(), static_cast<IvqFdtDataSet*>(m_dtm.p));
    EXPECT_EQ(m_header->ItemId(), 3014u);
    EXPECT_EQ(m_header->ParameterOrder(), (std::vector<ULONG>{990, 991, 996}));
    ASSERT_NE(m_header->Parameter(996), nullptr);
    EXPECT_EQ(m_header->Parameter(996)->label, L"Tag");
    EXPECT_EQ(m_header->Parameter(996)->format, L"%s");
    const CComVariant* online = m_header->Property(VQFDT_PGD_ONLINE);
    ASSERT_NE(online, nullptr);
    EXPECT_EQ(online->lVal, 0);
}

TEST_F(DtmToolkitTest, HeaderIsToldOnlineInAnOnlineDialog)
{
    // Set before connecting, because the header gets its online property while the connection is
    // being made.
    m_control->SetDialogType(VQFDT_DLG_ONLINE);
    Connect();
    EXPECT_EQ(m_header->Property(VQFDT_PGD_ONLINE)->lVal, 1);
}

TEST_F(DtmToolkitTest, HeaderThatAnswersFalseEndsTheWalk)
{
    // Armed before Connect, since Init is called during it. A false answer on the first entry
    // stops the walk, so none of the three ids from item 3014 reaches the header.
    m_header->Recorder().AnswerFalse(L"Init");
    Connect();
    EXPECT_TRUE(m_header->ParameterOrder().empty());
}

TEST_F(DtmToolkitTest, AFailingInitialisationOfTheControlIsReturnedAndTheDataSetStays)
{
    // Makes the last stage of the initialisation fail. The code comes back unchanged and ok turns
    // false, but the data set was already stored by then and is not dropped again.
    m_control->m_hrGetAllParams = E_ACCESSDENIED;
    VARIANT_BOOL ok = VARIANT_TRUE;
    EXPECT_EQ(Table().ActiveX_Initialize(DtmUnknown(), &ok), E_ACCESSDENIED);
    EXPECT_EQ(ok, VARIANT_FALSE);
    EXPECT_EQ(m_control->GetDataSet(), static_cast<IvqFdtDataSet*>(m_dtm.p));
}

TEST_F(DtmToolkitTest, ReleaseLetsGoOfTheDtmAndTheHostedControls)
{
    Connect();
    VARIANT_BOOL ok = VARIANT_FALSE;
    EXPECT_EQ(Table().ActiveX_Release(&ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
    EXPECT_EQ(m_control->GetDataSet(), nullptr);
    // One release per entry of the header's dialog item.
    EXPECT_EQ(m_header->ReleaseCount(), 3u);
    // Release reports language 0 to the control, in contrast to the 0x409 sent while connecting.
    EXPECT_EQ(m_control->Recorder().LastCall(L"OnLanguageChanged")->arguments[0].lVal, 0);
    // Afterwards the DTM is gone for every operation that needs it.
    CComVariant value;
    EXPECT_EQ(Table().GetParamValue(kLevelId, &value), E_FAIL);
}

// ---- Messages of the base level that need the DTM ----

TEST_F(DtmToolkitTest, DataSetChangeRereadsAParameterOfTheMap)
{
    // The level parameter is not in the default table, and a change message rereads just what the
    // table holds, so the table has to be swapped first.
    UseTableWithLevel();
    Connect();
    EXPECT_EQ(Table().ActiveXMessage(0x2702u, AddressedMessage(kLevelId, CComVariant(L"<doc/>"))), S_OK);
    ASSERT_EQ(m_control->m_shownValues.count(kLevelId), 1u);
    // The value shown is the simulator's 2.5 and not the document sent along: the message says
    // which parameter changed, and the value is then fetched from the DTM.
    EXPECT_EQ(m_control->m_shownValues[kLevelId].vt, VT_R4);
    EXPECT_FLOAT_EQ(m_control->m_shownValues[kLevelId].fltVal, 2.5f);
    EXPECT_EQ(m_control->m_shownStatus[kLevelId], 0x11u);

    // An address outside the map is ignored; one the DTM does not know fails its information request.
    m_control->m_shownValues.clear();
    ULONG count = 0;
    // Back to the default table, which lacks the level parameter. The unique_ptr passes ownership
    // of the array to the control.
    m_control->SetParamMap(std::unique_ptr<SParamEntry[]>(GetDefaultParameterMap(&count, true)), count);
    EXPECT_EQ(Table().ActiveXMessage(0x2702u, AddressedMessage(kLevelId, CComVariant())), S_OK);
    EXPECT_TRUE(m_control->m_shownValues.empty());
    // The address is still outside the table, yet the error comes through. The information request
    // is therefore made before the table is searched.
    m_dtm->Fail("IvqFdtParamInfo::GetInfo", E_INVALIDARG);
    EXPECT_EQ(Table().ActiveXMessage(0x2702u, AddressedMessage(kLevelId, CComVariant())), E_INVALIDARG);
}

TEST_F(DtmToolkitTest, DataSetChangeOfAnOnlineParameterInAnOnlineDialogIsNotReread)
{
    // Marks the parameter as online on the DTM's side. Together with the online dialog this keeps
    // a data-set change from overwriting the shown value, and the message still answers S_OK.
    m_dtm->Device().FindParameter(kLevelId)->handling = VQFDT_PC_ONLINE;
    UseTableWithLevel();
    m_control->SetDialogType(VQFDT_DLG_ONLINE);
    Connect();
    EXPECT_EQ(Table().ActiveXMessage(0x2702u, AddressedMessage(kLevelId, CComVariant())), S_OK);
    EXPECT_TRUE(m_control->m_shownValues.empty());
}

// The handling may arrive in different variant types. The four rows with a non-zero value suppress
// the reread, including the one that has just the top bit set and is therefore negative as a
// signed number. Zero and an empty answer let the reread happen.
TEST_F(DtmToolkitTest, DataSetChangeReadsTheHandlingFlagsWhateverTheirType)
{
    struct Case {
        const char* name;
        CComVariant handling;
        bool reread;
    };
    const Case cases[] = {
        {"online, unsigned", CComVariant(VQFDT_PC_ONLINE), false},
        {"dynamic online, signed", CComVariant(static_cast<int>(VQFDT_PC_DYNAMIC | VQFDT_PC_ONLINE)), false},
        {"top bit only, signed", CComVariant(static_cast<int>(VQFDT_PC_DEFAULT_COLOURS)), false},
        {"boolean true", CComVariant(true), false},
        {"zero, signed", CComVariant(0), true},
        {"nothing", CComVariant(), true},
    };
    UseTableWithLevel();
    m_control->SetDialogType(VQFDT_DLG_ONLINE);
    Connect();
    for (const Case& c : cases) {
        InjectedAnswer handling;
        handling.answer = c.handling;
        // Drops the answer injected for the row before, so that each row is judged by its own.
        m_dtm->ClearInjections();
        m_dtm->Inject("IvqFdtParamInfo::GetInfo", handling);
        // Without this, a value shown in an earlier row would still be counted.
        m_control->m_shownValues.clear();
        EXPECT_EQ(Table().ActiveXMessage(0x2702u, AddressedMessage(kLevelId, CComVariant())), S_OK) << c.name;
        EXPECT_EQ(m_control->m_shownValues.count(kLevelId), c.reread ? 1u : 0u) << c.name;
    }
}

TEST_F(DtmToolkitTest, StatusChangeSetsTheDtmStatus)
{
    UseTableWithLevel();
    Connect();
    // Changed after connecting, so 0x15 can reach the display only if the message makes the
    // control ask the DTM again.
    m_dtm->Device().FindParameter(kLevelId)->status = 0x15;
    EXPECT_EQ(Table().ActiveXMessage(0x270Bu, AddressedMessage(kLevelId, CComVariant())), S_OK);
    EXPECT_EQ(m_control->m_shownStatus[kLevelId], 0x15u);
    // 4242 is not in the table; the message is passed over and is no error.
    EXPECT_EQ(Table().ActiveXMessage(0x270Bu, AddressedMessage(4242, CComVariant())), S_OK);
}

TEST_F(DtmToolkitTest, OnlineValueChangeOnlyInOnlineOrMixedDialogs)
{
    UseTableWithLevel();
    Connect();
    // The online value is made different from the data-set value of 2.5, so 7.5 on the display
    // shows which of the two was read.
    m_dtm->Device().FindParameter(kLevelId)->onlineValue = CComVariant(7.5f);
    EXPECT_EQ(Table().ActiveXMessage(0x270Eu, AddressedMessage(kLevelId, CComVariant())), S_OK);
    EXPECT_TRUE(m_control->m_shownValues.empty());

    // Switched while connected: the dialog type is looked at for each message, not once at the
    // start.
    m_control->SetDialogType(VQFDT_DLG_ONLINE);
    EXPECT_EQ(Table().ActiveXMessage(0x270Eu, AddressedMessage(kLevelId, CComVariant())), S_OK);
    EXPECT_FLOAT_EQ(m_control->m_shownValues[kLevelId].fltVal, 7.5f);
    // Not a pair: the reader's answer.
    EXPECT_EQ(Table().ActiveXMessage(0x270Eu, CComVariant(kLevelId)), E_UNEXPECTED);
}

TEST_F(DtmToolkitTest, SendingAndMessageBoxesGoThroughTheDtm)
{
    Connect();
    EXPECT_EQ(m_control->SendDtmMessage(VQFDT_DTMMSG_INVALID_VALUE, CComVariant(L"Variable: Level")), S_OK);
    const DtmCall* sent = m_dtm->LastCall("IvqFdtDtmMessage::Message");
    ASSERT_NE(sent, nullptr);
    // The type is checked as well as the number, because the DTM is to receive the message id as
    // an unsigned value.
    EXPECT_EQ(sent->ArgumentType(0), VT_UI4);
    EXPECT_EQ(sent->arguments[0].ulVal, VQFDT_DTMMSG_INVALID_VALUE);

    // Queued before the call, since the simulator has no user to wait for. The queued 6 must come
    // back as the result.
    m_dtm->QueueMessageBoxAnswer(6);
    EXPECT_EQ(m_control->UserMessageBox(CComBSTR(L"Text"), CComBSTR(L"Caption"), 35), 6);
    const DtmCall* box = m_dtm->LastCall("IvqFdtActiveXRegistration::MessageBox");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->ArgumentText(0), L"Text");
    EXPECT_EQ(box->ArgumentText(1), L"Caption");
    EXPECT_EQ(box->ArgumentType(2), VT_UI4);

    // A failure on the DTM's side is passed to the caller as it is, not replaced by a general
    // error.
    m_dtm->Fail("IvqFdtDtmMessage::Message", E_ACCESSDENIED);
    EXPECT_EQ(m_control->SendDtmMessage(VQFDT_DTMMSG_INVALID_VALUE, CComVariant(L"x")), E_ACCESSDENIED);
}

// ---- Parameter access ----

TEST_F(DtmToolkitTest, StatusWhileDisplaysAreDisabled)
{
    Connect();
    ULONG status = 0;
    EXPECT_EQ(Table().GetParamStatus(kLevelId, &status), S_OK);
    EXPECT_EQ(status, 0x11u);
    // With the displays disabled, 0x11 is reported as 0x90: bit 0x01 is taken away, which leaves
    // 0x10, and bit 0x80 is added.
    m_control->SetDisplaysEnabledFlag(false);
    EXPECT_EQ(Table().GetParamStatus(kLevelId, &status), S_OK);
    EXPECT_EQ(status, 0x90u);
    // A status without bit 0x01 has nothing to take away, so 0x10 is reported unchanged and does
    // not gain 0x80 either.
    m_dtm->Device().FindParameter(kLevelId)->status = 0x10;
    EXPECT_EQ(Table().GetParamStatus(kLevelId, &status), S_OK);
    EXPECT_EQ(status, 0x10u);
}

TEST_F(DtmToolkitTest, RangesTypeAndValues)
{
    Connect();
    CComVariant minimum, maximum;
    EXPECT_EQ(Table().GetParamRanges(kLevelId, &minimum, &maximum), S_OK);
    EXPECT_FLOAT_EQ(maximum.fltVal, 10.0f);
    EXPECT_EQ(Table().GetParamRanges(kLevelId, nullptr, &maximum), E_POINTER);
    VARTYPE type = VT_EMPTY;
    EXPECT_EQ(Table().GetParamType(kLevelId, &type), S_OK);
    EXPECT_EQ(type, VT_R4);
    CComVariant online;
    EXPECT_EQ(Table().GetOnlineParamValue(kLevelId, &online), S_OK);
    EXPECT_FLOAT_EQ(online.fltVal, 2.5f);

    // Empties the call list so that the check two lines down proves the empty value is refused
    // without asking the DTM at all.
    m_dtm->ClearCalls();
    EXPECT_EQ(Table().SetParamValue(kLevelId, CComVariant()), E_INVALIDARG);
    EXPECT_TRUE(m_dtm->Calls().empty());
    EXPECT_EQ(Table().SetParamValue(kLevelId, CComVariant(3.5f)), S_OK);
    CComVariant value;
    EXPECT_EQ(Table().GetParamValue(kLevelId, &value), S_OK);
    EXPECT_FLOAT_EQ(value.fltVal, 3.5f);
}

TEST_F(DtmToolkitTest, OnlineValueShownInEveryEntryWithInvalidMovedToOutOfRange)
{
    auto table = TableWithLevel();
    // Puts the same parameter into two entries of the table. One request must then update both,
    // which is why the display and status calls below are counted as two.
    table[kUnitsIndex] = table[kLevelIndex];
    m_control->SetParamMap(std::move(table), kTableWithLevelCount);
    Connect();
    // 0x07 consists of the bits 0x01, 0x02 and 0x04. The 0x801 shown at the end keeps 0x01, loses
    // the other two and gains 0x800.
    m_dtm->Device().FindParameter(kLevelId)->status = 0x07;
    EXPECT_EQ(Table().GetOnlineParamFromDataSet(kLevelId), S_OK);
    EXPECT_EQ(m_control->Recorder().CallCount(L"DisplayParameterByID"), 2u);
    EXPECT_EQ(m_control->Recorder().CallCount(L"SetParameterStatusByID"), 2u);
    EXPECT_EQ(m_control->m_shownStatus[kLevelId], 0x801u);
}

// In a mixed dialog the data-set value is held back when the table entry and the DTM both call the
// parameter online. The second and third rows each have one side online, and there the value is
// shown.
TEST_F(DtmToolkitTest, DataSetValueInAMixedDialogByClassAndHandling)
{
    struct Case {
        ULONG entryClass;
        ULONG handling;
        bool shown;
    };
    const Case cases[] = {
        {VQFDT_PC_ONLINE, VQFDT_PC_ONLINE, false},
        {VQFDT_PC_ONLINE, 0, true},
        {VQFDT_PC_OFFLINE, VQFDT_PC_ONLINE, true},
    };
    for (const Case& c : cases) {
        UseTableWithLevel();
        m_control->SetEntryClass(kLevelIndex, c.entryClass);
        m_control->SetDialogType(VQFDT_DLG_MIXED);
        m_dtm->Device().FindParameter(kLevelId)->handling = c.handling;
        Connect();
        // Clears whatever connecting has shown, so that the count depends on GetParamFromDataSet
        // alone.
        m_control->m_shownValues.clear();
        EXPECT_EQ(Table().GetParamFromDataSet(kLevelId), S_OK);
        EXPECT_EQ(m_control->m_shownValues.count(kLevelId), c.shown ? 1u : 0u) << c.entryClass << " " << c.handling;
    }
}

// The write paths check in this order: not in the map, hidden, no DTM, not editable (entry, then DTM),
// invalid; then they store. Rows with more than one fault show which check comes first; readsDisplay
// tells the not-editable answer from the invalid one.
struct WriteCase {
    const char* name;
    ULONG id;
    // Compared with the plain 0x71, 0x70 lacks bit 0x01 and is not editable, while 0x79 adds bit
    // 0x08 and is hidden. In the DTM's status, 0x10 against 0x11 differs in the same editable bit.
    ULONG entryStatus;
    ULONG dtmStatus;
    bool connected;
    bool valid;
    HRESULT expected;
    bool readsDisplay;
};

// The hidden row is also unconnected and invalid, yet expects S_FALSE and not E_POINTER, so hidden
// is checked before the DTM. The rows for a missing DTM likewise come before the editable check.
// Not editable and invalid share the answer S_FALSE, and just the last column keeps them apart.
const WriteCase kWriteCases[] = {
    {"not in the map", 4242, 0x71, 0x11, true, true, E_INVALIDARG, false},
    {"not in the map and no DTM", 4242, 0x71, 0x11, false, true, E_INVALIDARG, false},
    {"hidden", kLevelId, 0x79, 0x11, false, false, S_FALSE, false},
    {"no DTM", kLevelId, 0x71, 0x11, false, true, E_POINTER, false},
    {"no DTM and entry not editable", kLevelId, 0x70, 0x11, false, true, E_POINTER, false},
    {"entry not editable", kLevelId, 0x70, 0x11, true, true, S_FALSE, false},
    {"entry not editable and invalid", kLevelId, 0x70, 0x11, true, false, S_FALSE, false},
    {"DTM says not editable", kLevelId, 0x71, 0x10, true, true, S_FALSE, false},
    {"invalid", kLevelId, 0x71, 0x11, true, false, S_FALSE, true},
    {"stored", kLevelId, 0x73, 0x13, true, true, S_OK, true},
};

// Runs every row of the table through each of the write tests below. Prepare builds the state a
// row describes, the test makes one write call, and TearDown checks whether the display was read.
class WritePathTest : public ToolkitFixture, public ::testing::WithParamInterface<WriteCase> {
protected:
    void Prepare(LONG dialogType)
    {
        const WriteCase& c = GetParam();
        UseTableWithLevel();
        m_control->SetEntryStatus(kLevelIndex, c.entryStatus);
        m_control->SetDialogType(dialogType);
        // Set before connecting, so that the DTM reports this status from the start.
        m_dtm->Device().FindParameter(kLevelId)->status = c.dtmStatus;
        m_control->m_displayedValues[kLevelId] = CComVariant(4.5f);
        m_control->m_bValuesValid = c.valid;
        // Rows that are not connected skip this, and the write then runs without a DTM.
        if (c.connected)
            Connect();
        // Connecting makes DTM calls of its own. Clearing them here lets the tests count just what
        // the write causes.
        m_dtm->ClearCalls();
    }

    void TearDown() override
    {
        // Kept here so that the write tests share one check, and done before the fixture's own
        // teardown while the control's recorder can still be read.
        EXPECT_EQ(m_control->Recorder().CallCount(L"ReadParameterDisplayByID") > 0, GetParam().readsDisplay);
        ToolkitFixture::TearDown();
    }
};

TEST_P(WritePathTest, ToTheDataSet)
{
    Prepare(VQFDT_DLG_OFFLINE);
    const WriteCase& c = GetParam();
    EXPECT_EQ(Table().SetParamToDataSet(c.id), c.expected);
    // Besides the return code, this makes sure that a refused write stored nothing: S_FALSE is a
    // success code, so the result alone could be misread.
    EXPECT_EQ(m_dtm->CountCalls("IvqFdtDataSet::SetValue"), c.expected == S_OK ? 1u : 0u);
    if (c.expected == S_OK) {
        EXPECT_FLOAT_EQ(m_dtm->Device().FindParameter(kLevelId)->dataSetValue.fltVal, 4.5f);
        // The changed bit goes when the value is stored.
        EXPECT_EQ(m_control->m_shownStatus[kLevelId], 0x11u);
    }
}

TEST_P(WritePathTest, ToTheOnlineCache)
{
    Prepare(VQFDT_DLG_ONLINE);
    const WriteCase& c = GetParam();
    EXPECT_EQ(Table().SetParamToDataSetCache(c.id), c.expected);
    // The online cache is written through the parameter information and not through the data set,
    // so a different DTM call is counted here.
    EXPECT_EQ(m_dtm->CountCalls("IvqFdtParamInfo::SetInfo"), c.expected == S_OK ? 1u : 0u);
    if (c.expected == S_OK) {
        EXPECT_FLOAT_EQ(m_dtm->Device().FindParameter(kLevelId)->onlineValue.fltVal, 4.5f);
        // Unlike the way to the data set, this one leaves the status display alone, so the changed
        // bit is not cleared.
        EXPECT_TRUE(m_control->m_shownStatus.empty());
    }
}

TEST_P(WritePathTest, ToTheDevice)
{
    Prepare(VQFDT_DLG_ONLINE);
    const WriteCase& c = GetParam();
    // The same rows with the same answers as for the data set: the device write goes through the
    // same order of checks before it calls the DTM.
    EXPECT_EQ(Table().WriteParamToDevice(c.id), c.expected);
    EXPECT_EQ(m_dtm->CountCalls("IvqFdtDeviceAccess::WriteToDevice"), c.expected == S_OK ? 1u : 0u);
}

// The dialog type decides where the value goes. The caller uses the same method and gets the same
// answers as online, but the value ends in the data set and the device is never asked.
TEST_P(WritePathTest, ToTheDeviceInAnOfflineDialogGoesToTheDataSet)
{
    Prepare(VQFDT_DLG_OFFLINE);
    const WriteCase& c = GetParam();
    EXPECT_EQ(Table().WriteParamToDevice(c.id), c.expected);
    EXPECT_EQ(m_dtm->CountCalls("IvqFdtDeviceAccess::WriteToDevice"), 0u);
    EXPECT_EQ(m_dtm->CountCalls("IvqFdtDataSet::SetValue"), c.expected == S_OK ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Checks, WritePathTest, ::testing::ValuesIn(kWriteCases),
                         [](const ::testing::TestParamInfo<WriteCase>& info) {
                             // gtest accepts letters, digits and underscores in a parameter name,
                             // so "not in the map" becomes "not_in_the_map". The names also have
                             // to stay distinct after the replacement, which matters when a row is
                             // added.
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (ch == ' ')
                                     ch = '_';
                             return name;
                         });

TEST_F(DtmToolkitTest, StoreGoesThroughTheValueCheckWhenTheDtmAsks)
{
    // The DTM's request for a value check replaces the plain store and does not add to it: one
    // StoreValue and no SetValue.
    m_dtm->Device().FindParameter(kLevelId)->usesValueCheck = true;
    UseTableWithLevel();
    m_control->m_displayedValues[kLevelId] = CComVariant(4.5f);
    Connect();
    m_dtm->ClearCalls();
    EXPECT_EQ(Table().SetParamToDataSet(kLevelId), S_OK);
    EXPECT_EQ(m_dtm->CountCalls("IvqFdtValueCheck::StoreValue"), 1u);
    EXPECT_EQ(m_dtm->CountCalls("IvqFdtDataSet::SetValue"), 0u);
}

// The DTM's answer is read as a truth value and not compared with 1, so minus one and a boolean
// true count as yes. Zero, false and an empty answer lead to the plain store.
TEST_F(DtmToolkitTest, AnyNonZeroAnswerRoutesTheStoreThroughTheValueCheck)
{
    struct Case {
        const char* name;
        CComVariant answer;
        bool checked;
    };
    const Case cases[] = {
        {"one", CComVariant(1u), true},     {"boolean true", CComVariant(true), true},
        {"minus one", CComVariant(-1), true}, {"zero", CComVariant(0), false},
        {"boolean false", CComVariant(false), false}, {"nothing", CComVariant(), false},
    };
    UseTableWithLevel();
    m_control->m_displayedValues[kLevelId] = CComVariant(4.5f);
    Connect();
    for (const Case& c : cases) {
        InjectedAnswer uses;
        uses.answer = c.answer;
        m_dtm->ClearInjections();
        m_dtm->Inject("IvqFdtDataSet::UsesValueCheck", uses);
        // Reset for each row, because the counts below are per store and would otherwise add up.
        m_dtm->ClearCalls();
        EXPECT_EQ(Table().SetParamToDataSet(kLevelId), S_OK) << c.name;
        EXPECT_EQ(m_dtm->CountCalls("IvqFdtValueCheck::StoreValue"), c.checked ? 1u : 0u) << c.name;
        EXPECT_EQ(m_dtm->CountCalls("IvqFdtDataSet::SetValue"), c.checked ? 0u : 1u) << c.name;
    }
}

// The calls go through but the simulator answers not ok. For the write this becomes S_FALSE, for
// the read it becomes E_FAIL, so a caller testing with FAILED notices the refused read and not the
// refused write.
TEST_F(DtmToolkitTest, DeviceWriteThatTheDtmRefusesAnswersSFalse)
{
    UseTableWithLevel();
    m_control->SetDialogType(VQFDT_DLG_ONLINE);
    m_control->m_displayedValues[kLevelId] = CComVariant(4.5f);
    Connect();
    InjectedAnswer refused;
    refused.ok = false;
    m_dtm->Inject("IvqFdtDeviceAccess::WriteToDevice", refused);
    EXPECT_EQ(Table().WriteParamToDevice(kLevelId), S_FALSE);
    InjectedAnswer unreadable;
    unreadable.ok = false;
    m_dtm->Inject("IvqFdtDeviceAccess::ReadFromDevice", unreadable);
    EXPECT_EQ(Table().ReadParamFromDevice(kLevelId), E_FAIL);
}

TEST_F(DtmToolkitTest, OneParameterReadFromTheDevice)
{
    Connect();
    EXPECT_EQ(Table().ReadParamFromDevice(kLevelId), S_OK);
    const DtmCall* read = m_dtm->LastCall("IvqFdtDeviceAccess::ReadFromDevice");
    ASSERT_NE(read, nullptr);
    // The id has to reach the DTM as an unsigned number, which a check of the value alone would
    // not show.
    EXPECT_EQ(read->ArgumentType(0), VT_UI4);
    EXPECT_EQ(read->arguments[0].ulVal, kLevelId);
}

TEST_F(DtmToolkitTest, DeviceParameterRequestsByIndex)
{
    Connect();
    const ULONG count = m_control->GetParamCount();
    // With the six default entries the count is 6, one past the last valid index, so the text
    // names the range 0..5. Index 5 is the last entry, id 981, which the request below has to
    // carry.
    EXPECT_EQ(Table().FireReadDeviceParameter(count), E_UNEXPECTED);
    EXPECT_EQ(m_control->m_outputTexts.back(), L"Parameter Index not in valid range (0..5)!");
    EXPECT_EQ(m_dtm->CountCalls("IvqFdtDataSet::ReadDeviceParameter"), 0u);
    EXPECT_EQ(Table().FireReadDeviceParameter(count - 1), S_OK);
    const DtmCall* read = m_dtm->LastCall("IvqFdtDataSet::ReadDeviceParameter");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->arguments[0].ulVal, 981u);

    // S_FALSE is not a failure code, but here it is reported like one: a text is put out, and the
    // value goes back to the caller unchanged.
    m_dtm->Fail("IvqFdtDataSet::ReadDeviceParameter", S_FALSE);
    EXPECT_EQ(Table().FireReadDeviceParameter(0), S_FALSE);
    EXPECT_EQ(m_control->m_outputTexts.back(), L"ReadDeviceParameter failed (hRes = 00000001)!");

    // The write reads the display first.
    EXPECT_EQ(Table().FireWriteDeviceParameter(3), E_FAIL);
    EXPECT_EQ(m_control->m_outputTexts.back(), L"ReadParameterDisplayByID failed (hRes = 80004005)!");
    m_control->m_displayedValues[996] = CComVariant(L"TAG-8");
    EXPECT_EQ(Table().FireWriteDeviceParameter(3), S_OK);
    const DtmCall* write = m_dtm->LastCall("IvqFdtDataSet::WriteDeviceParameter");
    ASSERT_NE(write, nullptr);
    EXPECT_EQ(write->arguments[0].ulVal, 996u);
    EXPECT_EQ(write->ArgumentText(1), L"TAG-8");

    // A table that exists but has no entries answers S_FALSE, while a missing table, set further
    // down, answers E_UNEXPECTED. Index 0 is used both times, so the difference comes from the
    // table.
    m_control->SetParamMap(std::make_unique<SParamEntry[]>(1), 0);
    EXPECT_EQ(Table().FireReadDeviceParameter(0), S_FALSE);
    EXPECT_EQ(m_control->m_outputTexts.back(), L"No Parameter in Paramter Map!");
    EXPECT_EQ(Table().FireWriteDeviceParameter(0), S_FALSE);
    EXPECT_EQ(m_control->m_outputTexts.back(), L"No Parameter Map in Parameter Map!");
    m_control->SetParamMap(nullptr, 0);
    EXPECT_EQ(Table().FireReadDeviceParameter(0), E_UNEXPECTED);
    EXPECT_EQ(m_control->m_outputTexts.back(), L"No Parameter Map available!");
}

// In these rows pane 2 reads 1 when three things meet: the DTM state is 12, the entry has a cycle
// time, and the entry counts as online for the dialog. A new entry does so in an online dialog,
// and in a mixed dialog the entry's class decides. Each row showing 2 lacks one of the three.
TEST_F(DtmToolkitTest, CyclicPaneFollowsTheOnlineListAndTheDtmState)
{
    struct Case {
        LONG dialogType;
        ULONG entryClass;
        LONG dtmState;
        bool cyclic;
        LONG pane;
    };
    const Case cases[] = {
        {VQFDT_DLG_ONLINE, VQFDT_PC_NEW_ENTRY, 12, true, 1},
        {VQFDT_DLG_ONLINE, VQFDT_PC_NEW_ENTRY, 11, true, 2},
        {VQFDT_DLG_ONLINE, VQFDT_PC_NEW_ENTRY, 12, false, 2},
        {VQFDT_DLG_OFFLINE, VQFDT_PC_NEW_ENTRY, 12, true, 2},
        {VQFDT_DLG_MIXED, VQFDT_PC_ONLINE, 12, true, 1},
        {VQFDT_DLG_MIXED, VQFDT_PC_OFFLINE, 12, true, 2},
    };
    Connect();
    for (const Case& c : cases) {
        // Installs a new table for each row, so that the class and cycle time of the row before do
        // not carry over.
        UseTableWithLevel();
        m_control->SetEntryClass(kLevelIndex, c.entryClass);
        m_control->SetEntryCycle(kLevelIndex, c.cyclic ? 1000 : 0);
        m_control->SetDialogType(c.dialogType);
        Table().SetDTMState(c.dtmState);
        EXPECT_EQ(m_control->CheckCyclicUpdate(), S_OK);
        // Must stop the test when the pane was never set, because the next line dereferences the
        // optional.
        ASSERT_TRUE(m_statusBar->PaneValue(2).has_value());
        EXPECT_EQ(*m_statusBar->PaneValue(2), c.pane) << c.dialogType << " " << c.dtmState;
    }
}

TEST_F(DtmToolkitTest, TranslatedToolkitTextsComeFromTheDtm)
{
    m_dtm->Device().localizations[0x409] =
        "<localization><ToolkitMessages><Message id=\"4002\">Apply now?</Message></ToolkitMessages></localization>";
    // The device is loaded again after its texts were changed and before the control connects, so
    // that the new text is in place when it is asked for.
    ASSERT_EQ(m_dtm->LoadDevice(m_dtm->Device()), S_OK);
    Connect();
    CComBSTR text;
    EXPECT_EQ(m_control->TranslateMessage(4002, &text), S_OK);
    EXPECT_EQ(text, L"Apply now?");
    text.Empty();
    // The DTM's document holds a text for 4002 alone. For 4001 the built-in text is used, so a
    // partial translation is allowed.
    EXPECT_EQ(m_control->TranslateMessage(4001, &text), S_OK);
    EXPECT_EQ(text, L"Warning");
}

}  // namespace
