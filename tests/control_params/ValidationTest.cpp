// An edit judged by the DTM, compared with the value the DTM keeps, cached, and its status word carried
// to the page element.
#include "SampleMenus.h"

#include "FDT_Toolkit/interfaces/IDtm.h"

namespace {

constexpr ULONG kLevel = 1001;   // FLOAT, a text input
constexpr ULONG kCode = 1004;    // PASSWORD
constexpr ULONG kNotes = 1005;   // multi-line text
constexpr ULONG kLocal = 1007;   // INTEGER

class ValidationTest : public ParamsTest {
protected:
    // The offline page, the stored values of the device given and the level limited to 0..10.
    void ShowOfflinePage(LONG dialogType = VQFDT_DLG_OFFLINE)
    {
        DeviceModel device = ValueDevice();
        for (SimParameter& parameter : device.parameters)
            parameter.storedValue = parameter.dataSetValue;
        device.parameters[0].minimum = CComVariant(0.0f);
        device.parameters[0].maximum = CComVariant(10.0f);
        // The level is kept offline only: its edits are compared with the stored value.
        device.parameters[0].handling = VQFDT_PC_OFFLINE;
        Connect(std::move(device), dialogType);
        ASSERT_EQ(S_OK, Show(dialogType == VQFDT_DLG_OFFLINE ? kOfflinePage : kOnlinePage));
        control->SetDisplaysEnabledForTest(true);
        for (ULONG i = 6; i < control->GetParamCount(); ++i)
            control->Entry(i).ulStatus = VQFDT_PS_EDITABLE | VQFDT_PS_READABLE;
    }
    void Type(const wchar_t* name, const wchar_t* text)
    {
        Named(name)->setAttribute(CComBSTR(L"value"), CComVariant(text), 1);
    }
    ULONG Status(ULONG id) { return control->Entry(static_cast<ULONG>(IndexOf(id))).ulStatus; }
    bool Cached(ULONG id, ULONG* flags = nullptr, CComVariant* value = nullptr)
    {
        CComVariant kept;
        ULONG keptFlags = 0;
        const bool found =
            SUCCEEDED(control->ChangeCache().GetParamFromCache(control->GetDialogType(), id, &kept, &keptFlags));
        if (flags)
            *flags = keptFlags;
        if (value)
            *value = kept;
        return found;
    }
};

TEST_F(ValidationTest, OfflineEditIsJudgedComparedWithTheStoredValueAndCached)
{
    ShowOfflinePage();
    const struct {
        const wchar_t* typed;
        VARIANT_BOOL valid;
        bool changed;
        bool invalid;
    } cases[] = {
        {L"1.5", VARIANT_TRUE, false, false},  // the stored value again
        {L"2.5", VARIANT_TRUE, true, false},
        {L"11", VARIANT_FALSE, true, true},  // beyond the maximum: the DTM's verdict
        {L"1.5", VARIANT_TRUE, false, false},
    };
    for (const auto& c : cases) {
        Type(L"level", c.typed);
        VARIANT_BOOL valid = VARIANT_FALSE;
        ASSERT_EQ(S_OK, control->ValidateValueByID(kLevel, &valid)) << c.typed;
        EXPECT_EQ(c.valid, valid) << c.typed;
        EXPECT_EQ(c.changed, (Status(kLevel) & VQFDT_PS_CHANGED) != 0) << c.typed;
        EXPECT_EQ(c.invalid, (Status(kLevel) & VQFDT_PS_INVALID) != 0) << c.typed;
        ULONG flags = 0;
        CComVariant kept;
        ASSERT_TRUE(Cached(kLevel, &flags, &kept)) << c.typed;
        EXPECT_EQ(Status(kLevel), flags);
        CComVariant text;
        ASSERT_EQ(S_OK, VariantChangeType(&text, &kept, 0, VT_BSTR));
        EXPECT_STREQ(c.typed, text.bstrVal);
    }
}

TEST_F(ValidationTest, ReadOnlyParameterKeepsItsInvalidBitWhateverTheVerdict)
{
    ShowOfflinePage();
    const LONG index = IndexOf(kLevel);
    for (ULONG invalidBit : {ULONG{0}, VQFDT_PS_INVALID}) {
        control->Entry(static_cast<ULONG>(index)).ulStatus = VQFDT_PS_READABLE | invalidBit;
        Type(L"level", L"11");
        VARIANT_BOOL valid = VARIANT_TRUE;
        ASSERT_EQ(S_OK, control->ValidateValueByID(kLevel, &valid));
        EXPECT_EQ(invalidBit, Status(kLevel) & VQFDT_PS_INVALID);
        // The comparison still runs and the result is cached.
        EXPECT_NE(0u, Status(kLevel) & VQFDT_PS_CHANGED);
        EXPECT_TRUE(Cached(kLevel));
    }
}

TEST_F(ValidationTest, OnlineValueIsComparedAfterConversionToTheReportedType)
{
    ShowOfflinePage();
    SimParameter* local = simulator->Device().FindParameter(kLocal);
    const LONG index = IndexOf(kLocal);
    control->Entry(static_cast<ULONG>(index)).ulClass |= VQFDT_PC_ONLINE;
    const struct {
        const wchar_t* device;
        bool differs;
    } cases[] = {{L"5", false}, {L"6", true}, {L"5", false}};
    for (const auto& c : cases) {
        local->onlineValue = CComVariant(c.device);
        Type(L"local", L"5");
        VARIANT_BOOL valid = VARIANT_FALSE;
        ASSERT_EQ(S_OK, control->ValidateValueByID(kLocal, &valid));
        EXPECT_EQ(VARIANT_TRUE, valid);
        EXPECT_EQ(c.differs, (Status(kLocal) & VQFDT_PS_DIFFERS) != 0) << c.device;
        // Changed is the verdict's: the stored value is not looked at.
        EXPECT_EQ(0u, Status(kLocal) & VQFDT_PS_CHANGED) << c.device;
    }
}

TEST_F(ValidationTest, ValueWithoutDisplayReferenceComesFromTheDataSet)
{
    ShowOfflinePage();
    const LONG index = IndexOf(kLocal);
    control->Entry(static_cast<ULONG>(index)).nControlId = 0;
    simulator->Device().FindParameter(kLocal)->dataSetValue = CComVariant(9);
    VARIANT_BOOL valid = VARIANT_FALSE;
    ASSERT_EQ(S_OK, control->ValidateValueByID(kLocal, &valid));
    CComVariant kept;
    ASSERT_TRUE(Cached(kLocal, nullptr, &kept));
    CComVariant number;
    ASSERT_EQ(S_OK, VariantChangeType(&number, &kept, 0, VT_I4));
    EXPECT_EQ(9, number.lVal);
    EXPECT_NE(0u, Status(kLocal) & VQFDT_PS_CHANGED);
}

TEST_F(ValidationTest, AnEditThatCannotBeComparedIsKeptAsChanged)
{
    // Without the value the DTM keeps (or its handling of the parameter) the edit is still the user's: it
    // is cached and marked changed, so Apply writes it, instead of staying on the page unseen by Apply.
    const struct {
        const char* label;
        std::function<void(DtmSimulator*)> arrange;
    } cases[] = {
        {"no parameter information", [](DtmSimulator* dtm) { dtm->WithholdInterface(__uuidof(IvqFdtParamInfo)); }},
        {"information fails", [](DtmSimulator* dtm) { dtm->Fail("IvqFdtParamInfo::GetInfo", E_ACCESSDENIED); }},
        {"the stored value alone fails",
         [](DtmSimulator* dtm) {
             InjectedAnswer failure;
             failure.result = E_FAIL;
             failure.when = [](const DtmCall& call) { return call.ArgumentText(1) == L"128"; };
             dtm->Inject("IvqFdtParamInfo::GetInfo", failure);
         }},
    };
    for (const auto& c : cases) {
        ShowOfflinePage();
        c.arrange(simulator);
        Type(L"level", L"2.5");
        VARIANT_BOOL valid = VARIANT_FALSE;
        EXPECT_EQ(S_OK, control->ValidateValueByID(kLevel, &valid)) << c.label;
        EXPECT_EQ(VARIANT_TRUE, valid) << c.label;
        EXPECT_NE(0u, Status(kLevel) & VQFDT_PS_CHANGED) << c.label;
        ULONG flags = 0;
        CComVariant kept;
        ASSERT_TRUE(Cached(kLevel, &flags, &kept)) << c.label;
        EXPECT_EQ(Status(kLevel), flags) << c.label;
        CComVariant text;
        ASSERT_EQ(S_OK, VariantChangeType(&text, &kept, 0, VT_BSTR));
        EXPECT_STREQ(L"2.5", text.bstrVal) << c.label;
        simulator->ClearInjections();
    }
}

TEST_F(ValidationTest, UnreadableValueIsInvalidAtOnceAndNotCached)
{
    ShowOfflinePage();
    Type(L"local", L"12abc");
    VARIANT_BOOL valid = VARIANT_TRUE;
    // The integer's text reads back as no value of the type; the text itself is then judged.
    ASSERT_EQ(S_OK, control->ValidateValueByID(kLocal, &valid));
    // An element that is gone cannot be read back at all.
    Named(L"level")->put_outerHTML(CComBSTR(L""));
    valid = VARIANT_TRUE;
    ASSERT_EQ(S_OK, control->ValidateValueByID(kLevel, &valid));
    EXPECT_EQ(VARIANT_FALSE, valid);
    EXPECT_NE(0u, Status(kLevel) & VQFDT_PS_INVALID);
    EXPECT_FALSE(Cached(kLevel));
}

TEST_F(ValidationTest, HiddenParameterIsNeverValidated)
{
    ShowOfflinePage();
    control->Entry(static_cast<ULONG>(IndexOf(kLevel))).ulStatus |= VQFDT_PS_HIDDEN;
    simulator->ClearCalls();
    VARIANT_BOOL valid = VARIANT_TRUE;
    ASSERT_EQ(S_OK, control->ValidateValueByID(kLevel, &valid));
    EXPECT_EQ(VARIANT_FALSE, valid);
    EXPECT_EQ(0u, simulator->CountCalls("IvqFdtValueCheck::CheckValue"));
    EXPECT_FALSE(Cached(kLevel));
}

TEST_F(ValidationTest, VerdictComesFromTheEddServicesOfInitElseTheValueCheck)
{
    ShowOfflinePage();
    const struct {
        bool init;
        bool withholdCheck;
        const char* expectedCall;
        ULONG verdict;
    } cases[] = {
        {true, false, "IvqFdtEddServices::ValidateValue", VQFDT_PS_INVALID},
        {false, false, "IvqFdtValueCheck::CheckValue", VQFDT_PS_INVALID},
        {false, true, nullptr, VQFDT_PS_INVALID},
    };
    for (const auto& c : cases) {
        ShowOfflinePage();
        if (c.init) {
            control->KeepIDtmForTest(static_cast<IDtm*>(simulator.p));
        }
        if (c.withholdCheck)
            simulator->WithholdInterface(__uuidof(IvqFdtValueCheck));
        simulator->ClearCalls();
        ULONG verdict = 0;
        // Beyond the maximum: invalid whoever judges it, and invalid when nobody can.
        ASSERT_EQ(S_OK, control->ValidateParameterValue(CComVariant(kLevel), CComVariant(11.0f), &verdict));
        EXPECT_EQ(c.verdict, verdict);
        if (c.expectedCall != nullptr) {
            EXPECT_EQ(1u, simulator->CountCalls(c.expectedCall)) << c.expectedCall;
        } else {
            EXPECT_EQ(0u, simulator->CountCalls("IvqFdtValueCheck::CheckValue"));
            EXPECT_EQ(0u, simulator->CountCalls("IvqFdtEddServices::ValidateValue"));
        }
        verdict = 7;
        ASSERT_EQ(S_OK, control->ValidateParameterValue(CComVariant(kLevel), CComVariant(2.0f), &verdict));
        EXPECT_EQ(c.expectedCall != nullptr ? 0u : VQFDT_PS_INVALID, verdict);
    }
    EXPECT_EQ(E_INVALIDARG, control->ValidateParameterValue(CComVariant(kLevel), CComVariant(2.0f), nullptr));
}

TEST_F(ValidationTest, StatusWordKeepsTheBitsOutsideItsMask)
{
    ShowOfflinePage();
    const ULONG index = static_cast<ULONG>(IndexOf(kLevel));
    control->Entry(index).ulStatus = 0x411;
    control->Entry(index).ulStatusMask = 0xFFFFFBFF;
    ASSERT_EQ(S_OK, control->SetParameterStatusByIndex(index, 0x005));
    EXPECT_EQ(0x405u, control->Entry(index).ulStatus);
    ASSERT_EQ(S_OK, control->SetParameterStatusByIndex(index, 0x411));
    EXPECT_EQ(0x411u, control->Entry(index).ulStatus);
    EXPECT_EQ(E_INVALIDARG, control->SetParameterStatusByIndex(control->GetParamCount(), 0));
}

TEST_F(ValidationTest, ElementIsEnabledOnlyWhereEditingIsAllowed)
{
    const struct {
        LONG dialogType;
        LONG dtmState;
        bool displaysEnabled;
        ULONG status;
        bool disabled;
    } cases[] = {
        {VQFDT_DLG_OFFLINE, 9, true, VQFDT_PS_EDITABLE | VQFDT_PS_READABLE, false},
        {VQFDT_DLG_OFFLINE, 9, true, VQFDT_PS_READABLE, true},
        {VQFDT_DLG_OFFLINE, 9, false, VQFDT_PS_EDITABLE | VQFDT_PS_READABLE, true},
        {VQFDT_DLG_ONLINE, 12, true, VQFDT_PS_EDITABLE | VQFDT_PS_READABLE, false},
        {VQFDT_DLG_ONLINE, 9, true, VQFDT_PS_EDITABLE | VQFDT_PS_READABLE, true},
        {VQFDT_DLG_WRITE_ON_FOCUS_LOSS, 12, true, VQFDT_PS_EDITABLE | VQFDT_PS_READABLE, true},
    };
    ShowOfflinePage();
    const ULONG index = static_cast<ULONG>(IndexOf(kLevel));
    for (const auto& c : cases) {
        control->SetDialogTypeForTest(c.dialogType);
        control->SetDtmStateForTest(c.dtmState);
        control->SetDisplaysEnabledForTest(c.displaysEnabled);
        ASSERT_EQ(S_OK, control->SetParameterStatusByIndex(index, c.status));
        EXPECT_EQ(c.disabled ? L"true" : L"false", Attribute(Named(L"level"), L"disabled"))
            << c.dialogType << " " << c.dtmState << " " << c.displaysEnabled << " " << c.status;
    }
}

TEST_F(ValidationTest, HiddenParameterIsHiddenByAttributeAndStyle)
{
    ShowOfflinePage();
    const ULONG index = static_cast<ULONG>(IndexOf(kLevel));
    for (const auto& [status, shown] : {std::pair{VQFDT_PS_HIDDEN | VQFDT_PS_READABLE, L"hidden"},
                                        std::pair{VQFDT_PS_READABLE | VQFDT_PS_EDITABLE, L"visible"}}) {
        ASSERT_EQ(S_OK, control->SetParameterStatusByIndex(index, status));
        EXPECT_EQ(shown, Attribute(Named(L"level"), L"visibility"));
        CComPtr<IHTMLStyle> style;
        ASSERT_EQ(S_OK, Named(L"level")->get_style(&style));
        CComBSTR visibility;
        style->get_visibility(&visibility);
        EXPECT_EQ(std::wstring(shown), visibility.Str());
    }
}

TEST_F(ValidationTest, MultiLineTextNeverGetsDisabled)
{
    ShowOfflinePage();
    const ULONG index = static_cast<ULONG>(IndexOf(kNotes));
    for (ULONG status : {VQFDT_PS_READABLE, VQFDT_PS_READABLE | VQFDT_PS_EDITABLE}) {
        ASSERT_EQ(S_OK, control->SetParameterStatusByIndex(index, status));
        EXPECT_EQ(L"false", Attribute(Named(L"notes"), L"disabled"));
    }
    // A password input is an ordinary input.
    ASSERT_EQ(S_OK, control->SetParameterStatusByIndex(static_cast<ULONG>(IndexOf(kCode)), VQFDT_PS_READABLE));
    EXPECT_EQ(L"true", Attribute(Named(L"code"), L"disabled"));
}

TEST_F(ValidationTest, WithoutBrowserTheStatusIsKeptButNotShown)
{
    ShowOfflinePage();
    const ULONG index = static_cast<ULONG>(IndexOf(kLevel));
    control->UseWebBrowser(nullptr);
    EXPECT_EQ(E_UNEXPECTED, control->SetParameterStatusByIndex(index, VQFDT_PS_READABLE));
    // The word itself is not lost.
    EXPECT_EQ(VQFDT_PS_READABLE, control->Entry(index).ulStatus);
    control->Entry(index).nControlId = 0;
    EXPECT_EQ(S_OK, control->SetParameterStatusByIndex(index, VQFDT_PS_READABLE | VQFDT_PS_CHANGED));
    // The identification entries stay with the toolkit.
    EXPECT_EQ(S_OK, control->SetParameterStatusByIndex(0, VQFDT_PS_READABLE));
}

TEST_F(ValidationTest, InvalidValueOnTheShownPageIsFocusedInThePage)
{
    ShowOfflinePage();
    EXPECT_EQ(S_OK, control->SelectInvalidParam());
    const ULONG index = static_cast<ULONG>(IndexOf(kLocal));
    // A hidden or read-only invalid value is passed over.
    control->Entry(static_cast<ULONG>(IndexOf(kLevel))).ulStatus = VQFDT_PS_INVALID | VQFDT_PS_HIDDEN | VQFDT_PS_EDITABLE;
    control->Entry(static_cast<ULONG>(IndexOf(kNotes))).ulStatus = VQFDT_PS_INVALID | VQFDT_PS_READABLE;
    EXPECT_EQ(S_OK, control->SelectInvalidParam());
    control->Entry(index).ulStatus = VQFDT_PS_INVALID | VQFDT_PS_EDITABLE | VQFDT_PS_READABLE;
    EXPECT_EQ(E_FAIL, control->SelectInvalidParam());
    CComQIPtr<IBrowserStandIn> standIn(browser);
    CComPtr<IHTMLElement> focused;
    ASSERT_EQ(S_OK, standIn->get_FocusedElement(&focused));
    ASSERT_TRUE(focused);
    CComBSTR id;
    focused->get_id(&id);
    EXPECT_EQ(std::to_wstring(control->Entry(index).nControlId), id.Str());
}

}  // namespace
