// Reading a parameter back through the tree level: a displayed value is read from its display and kept in
// the parameter/value list; a parameter without a display answers from that list.
#include "FrameFixture.h"
#include "peers/controls/ParamGroupDisplayControl.h"

namespace {

constexpr ULONG kLevelId = 1050;  // after the fixed entries, shown by the parameter display
constexpr ULONG kDeviceTypeId = 1;  // entry 0, no display
constexpr ULONG kLevelIndex = 6;

class TreeReadBackTest : public FrameFixture {
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        CreateDialog();
        CComPtr<IUnknown> unknown;
        m_control->GetDlgControl(CTestFrameControl::kDisplayId, IID_IUnknown, reinterpret_cast<void**>(&unknown));
        m_display = ParamGroupDisplayControl::FromUnknown(unknown);
        ASSERT_TRUE(m_display);
    }

    // The six fixed entries, then the given ones; the parameter/value list follows the table when asked.
    void UseEntries(std::initializer_list<SParamEntry> entries, bool rebuildList)
    {
        ULONG count = 0;
        std::unique_ptr<SParamEntry[]> fixed(GetDefaultParameterMap(&count, true));
        auto table = std::make_unique<SParamEntry[]>(count + entries.size() + 1);
        for (ULONG i = 0; i < count; ++i)
            table[i] = fixed[i];
        for (const SParamEntry& entry : entries)
            table[count++] = entry;
        if (rebuildList)
            m_control->SetParamMapForTest(std::move(table), count);
        else
            m_control->SetParamMap(std::move(table), count);
    }

    static SParamEntry Entry(ULONG id, int controlId)
    {
        return SParamEntry(id, L"P", 0, controlId, L"%s", VQFDT_PS_NEW_ENTRY, VQFDT_PC_NEW_ENTRY, nullptr, nullptr, 0,
                           VQFDT_PS_MASK_ALL, 0, 0);
    }

    const CComVariant& Kept(size_t index) { return Toolkit().ParameterValueList()[index]->varLastValue; }

    CComPtr<ParamGroupDisplayControl> m_display;
};

TEST_F(TreeReadBackTest, AParameterWithoutADisplayAnswersFromTheValueList)
{
    CComVariant value(L"untouched");
    EXPECT_EQ(Toolkit().ReadParameterDisplayByID(kDeviceTypeId, &value), S_OK);
    EXPECT_EQ(value.vt, VT_EMPTY);
    EXPECT_EQ(Toolkit().DisplayParameterByID(kDeviceTypeId, CComVariant(L"TT-1")), S_OK);
    EXPECT_EQ(Toolkit().ReadParameterDisplayByID(kDeviceTypeId, &value), S_OK);
    EXPECT_EQ(std::wstring(value.bstrVal), L"TT-1");
    EXPECT_EQ(Toolkit().ReadParameterDisplayByID(12345, &value), E_INVALIDARG);
}

TEST_F(TreeReadBackTest, TheValueListMustHoldTheEntryUnderItsId)
{
    // An entry beyond the list's length.
    UseEntries({Entry(1060, 0)}, false);
    CComVariant value;
    EXPECT_EQ(Toolkit().ReadParameterDisplayByID(1060, &value), E_FAIL);
    // An entry whose node carries another id.
    auto table = std::make_unique<SParamEntry[]>(2);
    table[0] = Entry(4242, 0);
    m_control->SetParamMap(std::move(table), 1);
    EXPECT_EQ(Toolkit().ReadParameterDisplayByID(4242, &value), E_FAIL);
}

TEST_F(TreeReadBackTest, ADisplayedValueIsReadFromItsDisplayAndKept)
{
    UseEntries({Entry(kLevelId, CTestFrameControl::kDisplayId)}, true);
    m_display->EnterValue(kLevelId, CComVariant(L"4.5"));
    CComVariant value;
    EXPECT_EQ(Toolkit().ReadParameterDisplayByID(kLevelId, &value), S_OK);
    EXPECT_EQ(std::wstring(value.bstrVal), L"4.5");
    ASSERT_EQ(Kept(kLevelIndex).vt, VT_BSTR);
    EXPECT_EQ(std::wstring(Kept(kLevelIndex).bstrVal), L"4.5");

    // A display that cannot give its value stays unreadable; the list keeps the last value read.
    m_display->Recorder().FailCall(L"GetValue", E_UNEXPECTED);
    CComVariant unreadable;
    EXPECT_EQ(Toolkit().ReadParameterDisplayByID(kLevelId, &unreadable), S_FALSE);
    EXPECT_EQ(unreadable.vt, VT_EMPTY);
    EXPECT_EQ(std::wstring(Kept(kLevelIndex).bstrVal), L"4.5");
}

TEST_F(TreeReadBackTest, WithoutTheValueListOnlyTheDisplaysAnswer)
{
    UseEntries({Entry(kLevelId, CTestFrameControl::kDisplayId)}, true);
    EXPECT_EQ(Toolkit().DisplayParameterByID(kDeviceTypeId, CComVariant(L"TT-1")), S_OK);
    m_control->SetNoValueList(true);
    m_display->EnterValue(kLevelId, CComVariant(L"6.5"));
    CComVariant value;
    EXPECT_EQ(Toolkit().ReadParameterDisplayByID(kLevelId, &value), S_OK);
    EXPECT_EQ(std::wstring(value.bstrVal), L"6.5");
    EXPECT_EQ(Kept(kLevelIndex).vt, VT_EMPTY);
    CComVariant noDisplay(L"untouched");
    EXPECT_EQ(Toolkit().ReadParameterDisplayByID(kDeviceTypeId, &noDisplay), S_OK);
    EXPECT_EQ(std::wstring(noDisplay.bstrVal), L"untouched");
}

}  // namespace
