// Enumerated and bit-enumerated parameters in the dialog's edit, static, combo and list-box items, and
// unit texts, against the DTM simulator.
#include <initializer_list>

#include "TranslatedFixture.h"

namespace {

using Control = CTestTranslatedControl;

struct Shown {
    INT controlId;
    ULONG id;
    INT unitControlId = 0;
    const wchar_t* format = L"";
};

class EnumerationsTest : public TranslatedFixture {
protected:
    // The six fixed entries, then one entry per item (indexes from 6), their choices loaded from the DTM.
    void UseEntries(std::initializer_list<Shown> shown)
    {
        ULONG fixedCount = 0;
        std::unique_ptr<SParamEntry[]> fixed(GetDefaultParameterMap(&fixedCount, true));
        auto table = std::make_unique<SParamEntry[]>(fixedCount + shown.size() + 1);
        for (ULONG i = 0; i < fixedCount; ++i)
            table[i] = fixed[i];
        ULONG index = fixedCount;
        for (const Shown& entry : shown)
            table[index++] = SParamEntry(entry.id, L"Shown", 0, entry.controlId, entry.format, VQFDT_PS_NEW_ENTRY,
                                         VQFDT_PC_NEW_ENTRY, nullptr, nullptr, 0, VQFDT_PS_MASK_ALL, 0,
                                         entry.unitControlId);
        m_control->SetParamMapForTest(std::move(table), index);
        for (ULONG i = fixedCount; i < index; ++i)
            ASSERT_EQ(Toolkit().GetEnumInfoFromDataSet(i), S_OK);
    }

    void SetText(int id, const wchar_t* text) { ::SetWindowText(Item(id), text); }
    std::vector<std::wstring> BoxTexts(int id, bool combo)
    {
        std::vector<std::wstring> texts;
        const LRESULT count = ::SendMessage(Item(id), combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            wchar_t text[64] = {};
            ::SendMessage(Item(id), combo ? CB_GETLBTEXT : LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            texts.push_back(text);
        }
        return texts;
    }
    std::vector<LRESULT> BoxData(int id, bool combo)
    {
        std::vector<LRESULT> data;
        const LRESULT count = ::SendMessage(Item(id), combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i)
            data.push_back(::SendMessage(Item(id), combo ? CB_GETITEMDATA : LB_GETITEMDATA, static_cast<WPARAM>(i), 0));
        return data;
    }
    std::vector<LRESULT> ListSelection()
    {
        std::vector<LRESULT> selected;
        const LRESULT count = ::SendMessage(Item(Control::kListId), LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            if (::SendMessage(Item(Control::kListId), LB_GETSEL, static_cast<WPARAM>(i), 0) > 0)
                selected.push_back(i);
        }
        return selected;
    }
    static constexpr ULONG kFirst = 6;
};

TEST_F(EnumerationsTest, ChoicesAndTheirKindComeFromTheDtm)
{
    Open();
    UseEntries({{Control::kEnumEditId, kSwitchId}, {Control::kListId, kAlarmsId}, {Control::kBitEditId, kCountId}});
    const SParamEntry* map = m_control->GetParamMap();
    EXPECT_EQ(map[kFirst].usEnumKind, VQFDT_ENUM_LIST);
    EXPECT_EQ(map[kFirst].varEnumList.vt, VT_ARRAY | VT_BSTR);
    EXPECT_EQ(map[kFirst + 1].usEnumKind, VQFDT_ENUM_BITS);
    EXPECT_EQ(map[kFirst + 2].usEnumKind, VQFDT_ENUM_NONE);
    EXPECT_EQ(map[kFirst + 2].varEnumList.vt, VT_EMPTY);
    // The kinds go as VT_UI4 here.
    const DtmCall* kindCall = m_dtm->LastCall("IvqFdtParamInfo::GetInfo");
    ASSERT_NE(kindCall, nullptr);
    EXPECT_EQ(kindCall->ArgumentType(1), VT_UI4);
    EXPECT_EQ(Toolkit().GetEnumInfoFromDataSet(kFirst + 3), E_INVALIDARG);
}

TEST_F(EnumerationsTest, EnumerationInEditAndStaticShowsTheChoiceText)
{
    Open();
    UseEntries({{Control::kEnumEditId, kSwitchId}, {Control::kEnumStaticId, kSwitchId}});
    const struct {
        ULONG value;
        const wchar_t* text;
    } cases[] = {{1, L"On"}, {0, L"Off"}, {2, L"<Out of Range>"}};
    for (const auto& c : cases) {
        for (ULONG index : {kFirst, kFirst + 1}) {
            EXPECT_EQ(Toolkit().DisplayEnumParameterByIndex(index, CComVariant(c.value)), S_OK);
            EXPECT_EQ(ItemText(m_control->GetParamMap()[index].nControlId), c.text) << c.value;
        }
    }
    EXPECT_EQ(m_control->DisplayGuard(), 0);
}

TEST_F(EnumerationsTest, EnumerationTextReadsBackAsTheChoiceInTheParameterType)
{
    Open();
    UseEntries({{Control::kEnumEditId, kSwitchId}});
    SetText(Control::kEnumEditId, L"On");
    CComVariant value;
    ASSERT_EQ(Toolkit().ReadEnumParameterDisplayByIndex(kFirst, &value), S_OK);
    EXPECT_EQ(value.vt, VT_UI4);
    EXPECT_EQ(value.ulVal, 1u);
    for (const wchar_t* text : {L"on", L"<Out of Range>", L""}) {
        SetText(Control::kEnumEditId, text);
        CComVariant unread;
        EXPECT_EQ(Toolkit().ReadEnumParameterDisplayByIndex(kFirst, &unread), S_FALSE) << text;
    }
    EXPECT_EQ(Toolkit().ReadEnumParameterDisplayByIndex(kFirst, nullptr), E_POINTER);
    CComVariant none;
    EXPECT_EQ(Toolkit().ReadEnumParameterDisplayByIndex(kFirst + 1, &none), S_FALSE);
}

TEST_F(EnumerationsTest, EntryWithAFormatReadsTheNumberThatTheFormatScans)
{
    Open();
    const struct {
        const wchar_t* format;
        const wchar_t* text;
        HRESULT result;
        ULONG value;
    } cases[] = {
        {L"%d", L"1", S_OK, 1},
        {L"Mode %u", L"Mode 0", S_OK, 0},
        {L"%lx", L"1", S_OK, 1},
        {L"%d", L"On", E_FAIL, 0},
        // A format that would write anything but one number is refused rather than scanned.
        {L"%s", L"On", E_FAIL, 0},
        {L"%d %d", L"1 1", E_FAIL, 0},
        {L"%%", L"%", E_FAIL, 0},
    };
    for (const auto& c : cases) {
        UseEntries({{Control::kEnumEditId, kSwitchId, 0, c.format}});
        SetText(Control::kEnumEditId, c.text);
        CComVariant value;
        EXPECT_EQ(Toolkit().ReadEnumParameterDisplayByIndex(kFirst, &value), c.result) << c.format << " " << c.text;
        if (c.result == S_OK) {
            EXPECT_EQ(value.ulVal, c.value) << c.format;
        }
    }
}

TEST_F(EnumerationsTest, ValidityFormAsksTheDtmToCheckTheValueRead)
{
    Open();
    UseEntries({{Control::kEnumEditId, kSwitchId}});
    m_dtm->Device().FindParameter(kSwitchId)->maximum = CComVariant(0u);
    const struct {
        const wchar_t* text;
        HRESULT result;
        bool valid;
    } cases[] = {{L"Off", S_OK, true}, {L"On", S_OK, false}, {L"on", S_FALSE, false}};
    for (const auto& c : cases) {
        SetText(Control::kEnumEditId, c.text);
        CComVariant value;
        bool valid = !c.valid;
        EXPECT_EQ(Toolkit().ReadEnumParameterDisplayByIndex(kFirst, &value, &valid), c.result) << c.text;
        EXPECT_EQ(valid, c.valid) << c.text;
    }
    CComVariant value;
    bool valid = true;
    EXPECT_EQ(Toolkit().ReadEnumParameterDisplayByIndex(kFirst + 1, &value, &valid), E_INVALIDARG);
    EXPECT_EQ(Toolkit().ReadBitEnumParameterDisplayByIndex(kFirst, &value, nullptr), E_POINTER);
}

TEST_F(EnumerationsTest, EnumerationInComboHoldsChoicesAndSelectsTheValue)
{
    Open();
    UseEntries({{Control::kComboId, kSwitchId}});
    ASSERT_EQ(Toolkit().InitParamDisplay(kFirst), S_OK);
    EXPECT_EQ(BoxTexts(Control::kComboId, true), (std::vector<std::wstring>{L"Off", L"On"}));
    EXPECT_EQ(BoxData(Control::kComboId, true), (std::vector<LRESULT>{0, 1}));

    EXPECT_EQ(Toolkit().DisplayEnumParameterByIndex(kFirst, CComVariant(1u)), S_OK);
    EXPECT_EQ(::SendMessage(Item(Control::kComboId), CB_GETCURSEL, 0, 0), 1);
    CComVariant value;
    ASSERT_EQ(Toolkit().ReadEnumParameterDisplayByIndex(kFirst, &value), S_OK);
    EXPECT_EQ(value.ulVal, 1u);

    EXPECT_EQ(Toolkit().DisplayEnumParameterByIndex(kFirst, CComVariant(5u)), S_OK);
    EXPECT_EQ(::SendMessage(Item(Control::kComboId), CB_GETCURSEL, 0, 0), -1);
    CComVariant unread;
    EXPECT_EQ(Toolkit().ReadEnumParameterDisplayByIndex(kFirst, &unread), S_FALSE);

    // A second fill replaces the choices.
    ASSERT_EQ(Toolkit().InitParamDisplay(kFirst), S_OK);
    EXPECT_EQ(BoxTexts(Control::kComboId, true).size(), 2u);
}

TEST_F(EnumerationsTest, ChoicesFailingToArriveLeaveTheControlsAsTheyWere)
{
    Open();
    UseEntries({{Control::kComboId, kSwitchId}, {Control::kEnumEditId, kSwitchId}});
    ASSERT_EQ(Toolkit().InitParamDisplay(kFirst), S_OK);
    SetText(Control::kEnumEditId, L"before");
    m_dtm->Fail("IvqFdtParamInfo::GetInfo", E_FAIL);
    EXPECT_EQ(Toolkit().InitParamDisplay(kFirst), S_OK);
    EXPECT_EQ(BoxTexts(Control::kComboId, true).size(), 2u);
    EXPECT_EQ(Toolkit().DisplayEnumParameterByIndex(kFirst + 1, CComVariant(0u)), S_OK);
    EXPECT_EQ(ItemText(Control::kEnumEditId), L"before");
}

TEST_F(EnumerationsTest, BitEnumerationInListBoxLeavesOutTheEmptyChoiceAndSelectsEachSetChoice)
{
    Open();
    UseEntries({{Control::kListId, kAlarmsId}});
    ASSERT_EQ(Toolkit().InitParamDisplay(kFirst), S_OK);
    EXPECT_EQ(BoxTexts(Control::kListId, false), (std::vector<std::wstring>{L"Alarm", L"Warning", L"Info"}));
    EXPECT_EQ(BoxData(Control::kListId, false), (std::vector<LRESULT>{1, 2, 4}));

    EXPECT_EQ(Toolkit().DisplayBitEnumParameterByIndex(kFirst, CComVariant(5u)), S_OK);
    EXPECT_EQ(ListSelection(), (std::vector<LRESULT>{0, 2}));
    CComVariant value;
    ASSERT_EQ(Toolkit().ReadBitEnumParameterDisplayByIndex(kFirst, &value), S_OK);
    EXPECT_EQ(value.vt, VT_UI4);
    EXPECT_EQ(value.ulVal, 5u);

    EXPECT_EQ(Toolkit().DisplayBitEnumParameterByIndex(kFirst, CComVariant(0u)), S_OK);
    EXPECT_TRUE(ListSelection().empty());
}

TEST_F(EnumerationsTest, ListBoxChoicesSharingBitsReadBackAsTheValueShown)
{
    Open();
    UseEntries({{Control::kListId, kFlagsId}});
    ASSERT_EQ(Toolkit().InitParamDisplay(kFirst), S_OK);
    // Info (1), High (2) and Both (3) are all shown for 3; together they are 3, not their sum 6.
    ASSERT_EQ(Toolkit().DisplayBitEnumParameterByIndex(kFirst, CComVariant(3u)), S_OK);
    EXPECT_EQ(ListSelection(), (std::vector<LRESULT>{0, 1, 2}));
    CComVariant value;
    ASSERT_EQ(Toolkit().ReadBitEnumParameterDisplayByIndex(kFirst, &value), S_OK);
    EXPECT_EQ(value.ulVal, 3u);
}

TEST_F(EnumerationsTest, BitEnumerationInEditJoinsTheTextsOfTheSetChoices)
{
    Open();
    UseEntries({{Control::kBitEditId, kAlarmsId}, {Control::kEnumEditId, kFlagsId}});
    const struct {
        ULONG index;
        CComVariant value;
        const wchar_t* text;
    } cases[] = {
        {kFirst, CComVariant(5u), L"Alarm | Info"},
        {kFirst, CComVariant(0u), L""},
        {kFirst, CComVariant(7), L"Alarm | Warning | Info"},
        {kFirst + 1, CComVariant(0x80000001u), L"Info | Top"},
        {kFirst + 1, CComVariant(static_cast<int>(0x80000000u)), L"Top"},
        {kFirst + 1, CComVariant(3u), L"Info | High | Both"},
    };
    for (const auto& c : cases) {
        const int id = m_control->GetParamMap()[c.index].nControlId;
        EXPECT_EQ(Toolkit().DisplayBitEnumParameterByIndex(c.index, c.value), S_OK) << c.text;
        EXPECT_EQ(ItemText(id), c.text);
    }
}

TEST_F(EnumerationsTest, BitEnumerationTextReadsEachPieceAsOneWholeChoice)
{
    Open();
    UseEntries({{Control::kBitEditId, kAlarmsId}, {Control::kEnumEditId, kFlagsId}});
    const struct {
        ULONG index;
        const wchar_t* text;
        ULONG value;
    } cases[] = {
        {kFirst, L"Alarm | Info", 5},
        {kFirst, L"Info | Alarm", 5},
        {kFirst, L"", 0},
        {kFirst, L"Alarm | ", 1},
        {kFirst, L" | ", 0},
        {kFirst, L"Alarms | Info", 4},
        {kFirst, L"AlarmInfo", 0},
        {kFirst + 1, L"Info text", 8},
        {kFirst + 1, L"Info | Top", 0x80000001u},
        {kFirst + 1, L"Both", 3},
    };
    for (const auto& c : cases) {
        SetText(m_control->GetParamMap()[c.index].nControlId, c.text);
        CComVariant value;
        ASSERT_EQ(Toolkit().ReadBitEnumParameterDisplayByIndex(c.index, &value), S_OK) << c.text;
        EXPECT_EQ(value.vt, VT_UI4);
        EXPECT_EQ(value.ulVal, c.value) << c.text;
    }
}

TEST_F(EnumerationsTest, GroupDisplayGetsTheValueAndTheLanguageOncePerPass)
{
    Open();
    UseEntries({{Control::kHeaderId, kSwitchId}, {Control::kHeaderId, kAlarmsId}});
    CComPtr<ParamGroupDisplayControl> header = Header();
    ASSERT_TRUE(header);
    header->Recorder().ClearCalls();
    EXPECT_EQ(Toolkit().DisplayEnumParameterByIndex(kFirst, CComVariant(1u)), S_OK);
    ASSERT_NE(header->Parameter(kSwitchId), nullptr);
    EXPECT_EQ(header->Parameter(kSwitchId)->value.ulVal, 1u);

    Toolkit().ResetLastGroupControl();
    EXPECT_EQ(Toolkit().InitParamDisplay(kFirst), S_OK);
    EXPECT_EQ(Toolkit().InitParamDisplay(kFirst + 1), S_OK);
    EXPECT_EQ(header->Recorder().CallCount(L"OnLanguageChanged"), 1u);
    Toolkit().ResetLastGroupControl();
    EXPECT_EQ(Toolkit().InitParamDisplay(kFirst + 1), S_OK);
    EXPECT_EQ(header->Recorder().CallCount(L"OnLanguageChanged"), 2u);
}

TEST_F(EnumerationsTest, UnitTextComesFromTheDtmOrFromTheChoiceOfTheUnitParameter)
{
    Open();
    UseEntries({{Control::kEnumEditId, kLengthId, Control::kUnitId}, {Control::kBitEditId, kPressureId}});
    const struct {
        ULONG id;
        ULONG unitValue;
        const wchar_t* text;
    } cases[] = {{kLengthId, 1, L"inch"}, {kLengthId, 0, L"mm"}, {kLengthId, 7, L"7"}, {kPressureId, 1, L"bar"}};
    for (const auto& c : cases) {
        m_dtm->Device().FindParameter(kLengthUnitId)->dataSetValue = CComVariant(c.unitValue);
        CComBSTR unit;
        EXPECT_EQ(Toolkit().GetUnitString(c.id, &unit), S_OK);
        EXPECT_EQ(unit.Str(), c.text);
    }
    m_dtm->Device().FindParameter(kLengthUnitId)->dataSetValue = CComVariant(1u);
    EXPECT_EQ(Toolkit().DisplayUnitByID(kLengthId), S_OK);
    EXPECT_EQ(ItemText(Control::kUnitId), L"inch");

    // Online, the unit parameter's value is the device's.
    m_dtm->Device().FindParameter(kLengthUnitId)->onlineValue = CComVariant(0u);
    m_control->SetDialogType(VQFDT_DLG_ONLINE);
    CComBSTR online;
    EXPECT_EQ(Toolkit().GetUnitString(kLengthId, &online), S_OK);
    EXPECT_EQ(online.Str(), L"mm");
}

TEST_F(EnumerationsTest, ParameterWithoutUnitLeavesTheUnitItemAlone)
{
    Open();
    UseEntries({{Control::kEnumEditId, kCountId, Control::kUnitId}});
    CComBSTR unit;
    EXPECT_EQ(Toolkit().GetUnitString(kCountId, &unit), S_FALSE);
    EXPECT_FALSE(unit);
    EXPECT_EQ(Toolkit().DisplayUnitByID(kCountId), S_OK);
    EXPECT_EQ(ItemText(Control::kUnitId), L"unit");
    EXPECT_EQ(Toolkit().GetUnitString(kCountId, nullptr), E_INVALIDARG);
    // A unit parameter for a parameter outside the table: no entry says where its value is read.
    m_dtm->Device().FindParameter(kSwitchId)->unitParameter = kLengthUnitId;
    CComBSTR outside;
    EXPECT_EQ(Toolkit().GetUnitString(kSwitchId, &outside), E_INVALIDARG);
}

TEST_F(EnumerationsTest, TranslatingAParameterWithoutChoicesDoesNothing)
{
    Open();
    UseEntries({{Control::kEnumEditId, kCountId}});
    m_dtm->ClearCalls();
    EXPECT_EQ(Toolkit().TranslateParamDisplay(kFirst), S_OK);
    EXPECT_EQ(Toolkit().TranslateParamDisplay(kFirst + 5), S_OK);
    EXPECT_TRUE(m_dtm->Calls().empty());
}

TEST_F(EnumerationsTest, TranslatingAnEnumerationFillsTheChoicesOfTheNewLanguageWithTheSameValueShown)
{
    Open();
    UseEntries({{Control::kComboId, kSwitchId}, {Control::kListId, kAlarmsId}});
    ASSERT_EQ(Toolkit().InitParamDisplay(kFirst), S_OK);
    ASSERT_EQ(Toolkit().InitParamDisplay(kFirst + 1), S_OK);
    ASSERT_EQ(Toolkit().DisplayParameterByID(kSwitchId, CComVariant(1u)), S_OK);
    ASSERT_EQ(Toolkit().DisplayParameterByID(kAlarmsId, CComVariant(6u)), S_OK);
    m_dtm->Device().FindParameter(kSwitchId)->enumEntries = {L"0;Aus", L"1;Ein"};
    m_dtm->Device().FindParameter(kAlarmsId)->enumEntries = {L"0;Keine", L"1;Alarm", L"2;Warnung", L"4;Hinweis"};

    EXPECT_EQ(Toolkit().TranslateParamDisplay(kFirst), S_OK);
    EXPECT_EQ(Toolkit().TranslateParamDisplay(kFirst + 1), S_OK);
    EXPECT_EQ(BoxTexts(Control::kComboId, true), (std::vector<std::wstring>{L"Aus", L"Ein"}));
    EXPECT_EQ(::SendMessage(Item(Control::kComboId), CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(BoxTexts(Control::kListId, false), (std::vector<std::wstring>{L"Alarm", L"Warnung", L"Hinweis"}));
    EXPECT_EQ(ListSelection(), (std::vector<LRESULT>{1, 2}));
}

}  // namespace
