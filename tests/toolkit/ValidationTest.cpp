// The toolkit's validation against the DTM simulator: status words and their masks, enabling the displays,
// the validators with and without the DTM's value check, the write paths after a failed validation, the
// display-control events and the search for the first invalid value.
#include "ToolkitFixture.h"

#include <functional>
#include <optional>

#include "platform/com/SafeArray.h"

namespace {

constexpr ULONG kHeaderEntryIndex = 3;  // Tag, shown by the header control 3014
constexpr ULONG kFieldId = 1300;        // a dialog item that is not a parameter-group display

class ValidationTest : public ToolkitFixture {
protected:
    SParamEntry& Entry(ULONG index) { return m_control->GetParamMap()[index]; }
    SimParameter& Level() { return *m_dtm->Device().FindParameter(kLevelId); }

    // The toolkit's own operations, past the test control's watchers.
    HRESULT Validate(ULONG id, VARIANT_BOOL* valid) { return m_control->Base::ValidateValueByID(id, valid); }

    void ConnectWithLevel()
    {
        Connect();
        UseTableWithLevel();
        m_control->m_bToolkitStatusWords = true;
        m_dtm->ClearCalls();
    }
};

CComVariant VariantArray(std::vector<CComVariant> elements)
{
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(elements.size()));
    for (LONG i = 0; i < static_cast<LONG>(elements.size()); ++i)
        SafeArrayPutElement(array, &i, &elements[static_cast<size_t>(i)]);
    CComVariant packed;
    packed.vt = VT_ARRAY | VT_VARIANT;
    packed.parray = array;
    return packed;
}

TEST_F(ValidationTest, StatusUpdatesKeepTheBitsOutsideTheMask)
{
    UseTableWithLevel();
    struct Case {
        ULONG mask;
        ULONG old;
        ULONG update;
        ULONG expected;
    };
    const Case cases[] = {
        {0xFFFFFBFF, 0x411, 0x005, 0x405},  // the offline mask keeps the not-read bit
        {0xFFFFFBFF, 0x011, 0x405, 0x005},
        {0xFFFFFFFF, 0x411, 0x005, 0x005},
        {0x00000000, 0x411, 0x005, 0x411},
        {0xFFFFFFFE, 0x070, 0x071, 0x070},  // a read-only item stays read-only
    };
    for (const Case& c : cases) {
        Entry(kLevelIndex).ulStatusMask = c.mask;
        Entry(kLevelIndex).ulStatus = c.old;
        EXPECT_EQ(m_control->Base::SetParameterStatusByIndex(kLevelIndex, c.update), S_OK);
        EXPECT_EQ(Entry(kLevelIndex).ulStatus, c.expected) << std::hex << c.mask << " " << c.old << " " << c.update;
    }
}

TEST_F(ValidationTest, StatusUpdatesByIdReachEveryEntryOfTheIdAndIgnoreUnknownIds)
{
    UseTableWithLevel();
    Entry(kUnitsIndex).ulParamId = kLevelId;
    EXPECT_EQ(m_control->Base::SetParameterStatusByID(kLevelId, 0x15), S_OK);
    EXPECT_EQ(Entry(kLevelIndex).ulStatus, 0x15u);
    EXPECT_EQ(Entry(kUnitsIndex).ulStatus, 0x15u);
    EXPECT_EQ(m_control->Base::SetParameterStatusByID(12345, 0x15), S_OK);
    EXPECT_EQ(m_control->Base::SetParameterStatusByIndex(kTableWithLevelCount, 0x15), E_INVALIDARG);
}

TEST_F(ValidationTest, DisplaysStayDisabledUntilTheDtmUnlocksThem)
{
    UseTableWithLevel();
    m_control->m_bToolkitStatusWords = true;
    m_control->SetEntryStatus(kUnitsIndex, 0x70);  // read-only: neither switch touches it
    const auto statusWords = [this] {
        std::vector<ULONG> words;
        for (ULONG i = 0; i < kTableWithLevelCount; ++i)
            words.push_back(Entry(i).ulStatus);
        return words;
    };
    const std::vector<ULONG> disabled{0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0x70};
    const std::vector<ULONG> enabled{0x71, 0x71, 0x71, 0x71, 0x71, 0x71, 0x71, 0x70};

    // Locked since construction: enabling disables every editable entry.
    ASSERT_TRUE(m_control->AreDisplaysLocked());
    EXPECT_EQ(m_control->Base::EnableParamDisplays(TRUE), S_OK);
    EXPECT_FALSE(m_control->AreDisplaysEnabled());
    EXPECT_EQ(statusWords(), disabled);

    EXPECT_EQ(Table().ActiveXMessage(0x2705u, CComVariant(2)), S_OK);
    ASSERT_FALSE(m_control->AreDisplaysLocked());
    EXPECT_EQ(m_control->Base::EnableParamDisplays(TRUE), S_OK);
    EXPECT_TRUE(m_control->AreDisplaysEnabled());
    EXPECT_EQ(statusWords(), enabled);

    EXPECT_EQ(m_control->Base::EnableParamDisplays(FALSE), S_OK);
    EXPECT_FALSE(m_control->AreDisplaysEnabled());
    EXPECT_EQ(statusWords(), disabled);

    // The value 1 locks them again.
    Table().ActiveXMessage(0x2705u, CComVariant(1));
    EXPECT_EQ(m_control->Base::EnableParamDisplays(TRUE), S_OK);
    EXPECT_FALSE(m_control->AreDisplaysEnabled());
    EXPECT_EQ(statusWords(), disabled);
}

TEST_F(ValidationTest, ValidatorsCheckTheirArguments)
{
    UseTableWithLevel();
    Entry(kUnitsIndex).usEnumKind = VQFDT_ENUM_BITS;
    VARIANT_BOOL valid = VARIANT_TRUE;
    struct Case {
        const char* name;
        std::function<HRESULT()> call;
        HRESULT expected;
    };
    const Case cases[] = {
        {"index beyond the table", [&] { return Table().ValidateValueByIndex(kTableWithLevelCount, &valid); },
         E_INVALIDARG},
        {"no out flag", [&] { return Table().ValidateValueByIndex(kLevelIndex, nullptr); }, E_POINTER},
        {"enumeration: the flag is checked first", [&] { return Table().ValidateEnumParamByIndex(99, nullptr); },
         E_POINTER},
        {"enumeration: no enumeration", [&] { return Table().ValidateEnumParamByIndex(kLevelIndex, &valid); },
         E_INVALIDARG},
        {"enumeration: a bit enumeration", [&] { return Table().ValidateEnumParamByIndex(kUnitsIndex, &valid); },
         E_INVALIDARG},
        {"bit enumeration: beyond the table",
         [&] { return Table().ValidateBitEnumParamByIndex(kTableWithLevelCount, &valid); }, E_INVALIDARG},
        {"bit enumeration: no bits", [&] { return Table().ValidateBitEnumParamByIndex(kLevelIndex, &valid); },
         E_INVALIDARG},
        {"by id: no out flag", [&] { return Validate(kLevelId, nullptr); }, E_FAIL},
        {"by id: not in the table", [&] { return Validate(12345, &valid); }, E_INVALIDARG},
        {"by id: no DTM", [&] { return Validate(kLevelId, &valid); }, E_FAIL},
        {"bit enumeration: no DTM", [&] { return Table().ValidateBitEnumParamByIndex(kUnitsIndex, &valid); },
         E_FAIL},
    };
    for (const Case& c : cases) {
        valid = VARIANT_TRUE;
        EXPECT_EQ(c.call(), c.expected) << c.name;
    }
}

struct JudgedCase {
    const char* name;
    INT controlId;
    std::optional<float> display;  // what the control shows; none: it cannot be read
    float dataSetValue;
    ULONG entryStatus;
    VARIANT_BOOL valid;
    ULONG status;
    bool checked;  // the DTM's value check was asked
};

TEST_F(ValidationTest, TheDtmJudgesTheDisplayedValue)
{
    const JudgedCase cases[] = {
        {"data-set value in range", 0, std::nullopt, 2.5f, 0x73, VARIANT_TRUE, 0x71, true},
        {"data-set value out of range", 0, std::nullopt, 20.0f, 0x71, VARIANT_FALSE, 0x75, true},
        {"read-only: the old bits stay", 0, std::nullopt, 20.0f, 0x72, VARIANT_TRUE, 0x72, true},
        {"displayed value in range", int(kFieldId), 7.5f, 20.0f, 0x75, VARIANT_TRUE, 0x71, true},
        {"displayed value out of range", int(kFieldId), 11.0f, 2.5f, 0x71, VARIANT_FALSE, 0x75, true},
        {"unreadable display", int(kFieldId), std::nullopt, 2.5f, 0x71, VARIANT_FALSE, 0x75, false},
        {"hidden", 0, std::nullopt, 20.0f, 0x79, VARIANT_FALSE, 0x79, false},
    };
    for (const JudgedCase& c : cases) {
        ConnectWithLevel();
        Entry(kLevelIndex).nControlId = c.controlId;
        Entry(kLevelIndex).ulStatus = c.entryStatus;
        Level().dataSetValue = CComVariant(c.dataSetValue);
        m_control->m_displayedValues.clear();
        if (c.display)
            m_control->m_displayedValues[kLevelId] = CComVariant(*c.display);
        VARIANT_BOOL valid = c.valid ? VARIANT_FALSE : VARIANT_TRUE;
        EXPECT_EQ(Validate(kLevelId, &valid), S_OK) << c.name;
        EXPECT_EQ(valid, c.valid) << c.name;
        EXPECT_EQ(Entry(kLevelIndex).ulStatus, c.status) << c.name;
        EXPECT_EQ(m_dtm->CountCalls("IvqFdtValueCheck::CheckValue"), c.checked ? 1u : 0u) << c.name;
    }
}

TEST_F(ValidationTest, WithoutTheDtmsValueCheckEveryEditableValueIsInvalid)
{
    m_dtm->WithholdInterface(__uuidof(IvqFdtValueCheck));
    ConnectWithLevel();
    const std::pair<ULONG, ULONG> cases[] = {{0x73, 0x75}, {0x71, 0x75}, {0x70, 0x70}};
    for (const auto& [before, after] : cases) {
        Entry(kLevelIndex).ulStatus = before;
        VARIANT_BOOL valid = VARIANT_TRUE;
        EXPECT_EQ(Validate(kLevelId, &valid), S_OK);
        EXPECT_EQ(Entry(kLevelIndex).ulStatus, after) << std::hex << before;
        EXPECT_EQ(valid, (after & VQFDT_PS_INVALID) ? VARIANT_FALSE : VARIANT_TRUE);
    }
    // The comparison with the device value still marks a changed value.
    m_control->SetDialogType(VQFDT_DLG_ONLINE);
    Level().handling = 1;
    Level().onlineValue = CComVariant(3.0f);
    Entry(kLevelIndex).ulStatus = 0x71;
    VARIANT_BOOL valid = VARIANT_TRUE;
    EXPECT_EQ(Validate(kLevelId, &valid), S_OK);
    EXPECT_EQ(Entry(kLevelIndex).ulStatus, 0x77u);
    EXPECT_EQ(valid, VARIANT_FALSE);
}

TEST_F(ValidationTest, TheDeviceValueDecidesTheChangedBitOnTheOnlineSide)
{
    struct Case {
        LONG dialogType;
        ULONG classFlags;
        ULONG handling;
        float online;
        bool changed;
    };
    const Case cases[] = {
        {VQFDT_DLG_ONLINE, 0, 1, 3.0f, true},
        {VQFDT_DLG_ONLINE, 0, 1, 2.5f, false},
        {VQFDT_DLG_ONLINE, 0, 0x201, 3.0f, false},  // exactly 1 only
        {VQFDT_DLG_ONLINE, 0, 0, 3.0f, false},
        {VQFDT_DLG_MIXED, VQFDT_PC_ONLINE, 1, 3.0f, true},
        {VQFDT_DLG_MIXED, VQFDT_PC_OFFLINE, 1, 3.0f, false},
        {VQFDT_DLG_OFFLINE, VQFDT_PC_ONLINE, 1, 3.0f, false},
    };
    for (const Case& c : cases) {
        ConnectWithLevel();
        m_control->SetDialogType(c.dialogType);
        m_control->SetEntryClass(kLevelIndex, c.classFlags);
        Level().handling = c.handling;
        Level().onlineValue = CComVariant(c.online);
        VARIANT_BOOL valid = VARIANT_FALSE;
        EXPECT_EQ(Validate(kLevelId, &valid), S_OK);
        EXPECT_EQ(valid, VARIANT_TRUE);
        EXPECT_EQ((Entry(kLevelIndex).ulStatus & VQFDT_PS_CHANGED) != 0, c.changed)
            << "type " << c.dialogType << " class " << c.classFlags << " handling " << c.handling;
    }

    m_dtm->Fail("IvqFdtParamInfo::GetInfo", E_ACCESSDENIED);
    VARIANT_BOOL valid = VARIANT_TRUE;
    EXPECT_EQ(Validate(kLevelId, &valid), E_ACCESSDENIED);
    EXPECT_EQ(valid, VARIANT_FALSE);
}

TEST_F(ValidationTest, AValidationThatFailsStopsEveryWritePathWithItsFailure)
{
    struct Case {
        HRESULT validation;
        bool valid;
        HRESULT expected;
    };
    const Case cases[] = {
        {S_OK, true, S_OK},
        {S_OK, false, S_FALSE},
        {E_UNEXPECTED, false, E_UNEXPECTED},
        {E_UNEXPECTED, true, E_UNEXPECTED},  // a failure is no verdict, even with the flag set
    };
    for (const Case& c : cases) {
        ConnectWithLevel();
        m_control->m_displayedValues[kLevelId] = CComVariant(4.5f);
        m_control->m_hrValidate = c.validation;
        m_control->m_bValuesValid = c.valid;
        const size_t writes = c.expected == S_OK ? 1u : 0u;

        m_control->SetDialogType(VQFDT_DLG_OFFLINE);
        EXPECT_EQ(Table().SetParamToDataSet(kLevelId), c.expected);
        EXPECT_EQ(Table().WriteParamToDevice(kLevelId), c.expected);
        EXPECT_EQ(m_dtm->CountCalls("IvqFdtDataSet::SetValue") + m_dtm->CountCalls("IvqFdtValueCheck::StoreValue"),
                  2 * writes);
        m_control->SetDialogType(VQFDT_DLG_ONLINE);
        EXPECT_EQ(Table().SetParamToDataSetCache(kLevelId), c.expected);
        EXPECT_EQ(m_dtm->CountCalls("IvqFdtParamInfo::SetInfo"), writes);
        EXPECT_EQ(Table().WriteParamToDevice(kLevelId), c.expected);
        EXPECT_EQ(m_dtm->CountCalls("IvqFdtDeviceAccess::WriteToDevice"), writes);
    }
}

TEST_F(ValidationTest, DisplayEventsByKind)
{
    struct Case {
        const char* name;
        LONG controlId;
        LONG kind;
        CComVariant data;
        ULONG entryStatus;
        HRESULT expected;
        bool validated;
        bool dirty;
        const wchar_t* shown;  // what reaches the display; null: nothing
    };
    const Case cases[] = {
        {"selection", 3014, 2, CComVariant(996u), 0x73, S_OK, false, false, nullptr},
        {"selection of no number", 3014, 2, CComVariant(996), 0x73, E_UNEXPECTED, false, false, nullptr},
        {"changed value", 3014, 3, CComVariant(996u), 0x73, S_OK, true, true, nullptr},
        {"unchanged value", 3014, 3, CComVariant(996u), 0x71, S_OK, true, false, nullptr},
        {"value of another control", 3002, 3, CComVariant(996u), 0x73, E_FAIL, false, false, nullptr},
        {"value of no number", 3014, 3, CComVariant(L"996"), 0x73, E_UNEXPECTED, false, false, nullptr},
        {"entered value", 3014, 4, VariantArray({CComVariant(996u), CComVariant(L"TAG-9")}), 0x73, S_OK, true, true,
         L"TAG-9"},
        {"entered value with a signed id", 3014, 4, VariantArray({CComVariant(996), CComVariant(L"TAG-9")}), 0x73,
         E_UNEXPECTED, false, false, nullptr},
        {"entered value without an array", 3014, 4, CComVariant(996u), 0x73, E_UNEXPECTED, false, false, nullptr},
        {"entered value of an unknown id", 3014, 4, VariantArray({CComVariant(1028u), CComVariant(L"x")}), 0x73,
         E_FAIL, false, false, nullptr},
        {"another kind", 3014, 9, CComVariant(), 0x73, S_OK, false, false, nullptr},
    };
    for (const Case& c : cases) {
        m_control->SetEntryStatus(kHeaderEntryIndex, c.entryStatus);
        m_control->SetDirtyFlag(false);
        m_control->Recorder().ClearCalls();
        m_control->m_shownValues.clear();
        EXPECT_EQ(Table().OnDisplayEvent(c.controlId, c.kind, c.data), c.expected) << c.name;
        EXPECT_EQ(m_control->Recorder().CallCount(L"ValidateValueByID"), c.validated ? 1u : 0u) << c.name;
        EXPECT_EQ(m_control->IsDirty(), c.dirty) << c.name;
        if (c.shown) {
            ASSERT_EQ(m_control->m_shownValues.count(996), 1u) << c.name;
            EXPECT_EQ(std::wstring(m_control->m_shownValues[996].bstrVal), c.shown) << c.name;
        } else {
            EXPECT_TRUE(m_control->m_shownValues.empty()) << c.name;
        }
    }

    CComVariant noArray;
    noArray.vt = VT_ARRAY | VT_VARIANT;
    noArray.parray = nullptr;
    EXPECT_EQ(Table().OnDisplayEvent(3014, 4, noArray), E_POINTER);
}

TEST_F(ValidationTest, TheFirstInvalidEditableValueIsSelected)
{
    Connect();
    UseTableWithLevel();
    EXPECT_EQ(Table().SelectInvalidParam(), S_OK);

    // Hidden or read-only invalid values are passed over.
    m_control->SetEntryStatus(kLevelIndex, 0x7D);
    m_control->SetEntryStatus(kUnitsIndex, 0x74);
    EXPECT_EQ(Table().SelectInvalidParam(), S_OK);

    // The header control is asked to select its parameter; its answer decides.
    m_control->SetEntryStatus(kHeaderEntryIndex, 0x75);
    EXPECT_EQ(Table().SelectInvalidParam(), E_FAIL);
    const RecordedCall* select = m_header->Recorder().LastCall(L"SetProperty");
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(select->arguments[0].lVal, VQFDT_PGD_SELECT);
    EXPECT_EQ(select->arguments[1].vt, VT_UI4);
    EXPECT_EQ(select->arguments[1].ulVal, 996u);
    m_header->Recorder().AnswerFalse(L"SetProperty");
    EXPECT_EQ(Table().SelectInvalidParam(), S_OK);
    m_header->Recorder().FailCall(L"SetProperty", E_ACCESSDENIED);
    EXPECT_EQ(Table().SelectInvalidParam(), E_ACCESSDENIED);

    // A value without a control, or with one that is no dialog item, is reported as found.
    m_control->SetEntryStatus(kHeaderEntryIndex, 0x71);
    m_control->SetEntryStatus(kLevelIndex, 0x75);
    EXPECT_EQ(Table().SelectInvalidParam(), E_FAIL);
    Entry(kLevelIndex).nControlId = 500001;
    EXPECT_EQ(Table().SelectInvalidParam(), E_FAIL);
}

TEST_F(ValidationTest, AddressesCompareAsFdtValues)
{
    struct Case {
        CComVariant a;
        CComVariant b;
        HRESULT expected;
    };
    const Case cases[] = {
        {CComVariant(5u), CComVariant(5u), S_OK},
        {CComVariant(5u), CComVariant(6u), S_FALSE},
        {CComVariant(L"Level"), CComVariant(L"Level"), S_OK},
        {CComVariant(L"Level"), CComVariant(L"level2"), S_FALSE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Table().IsAddressEqual(c.a, c.b), c.expected);
}

}  // namespace
