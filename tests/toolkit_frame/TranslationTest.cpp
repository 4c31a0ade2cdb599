// Translation of the dialog through the DTM's translation service: texts, pictures and tooltips of the
// dialog items, help texts of the parameters, and hosted controls told the language.
#include <string>

#include "FDT_Toolkit/include/VqFdtResourceNames.h"
#include "TranslatedFixture.h"
#include "platform/win/Gdi.h"

namespace {

using Control = CTestTranslatedControl;

// The class name has to equal the classname attribute in the localisation documents. Queries are
// compared as whole strings, so the spacing matters too: none around this equals sign, one space
// on each side in the two paths below.
const std::wstring kClassPath = L"localization/ActiveXList/ActiveX[@classname=\"Test Translated Ctrl\"]";

// ById(2) ends in /Control[@resId = "2"]; a test appends /Text or /Tooltip to get the full query.
std::wstring ById(int id) { return kClassPath + L"/Control[@resId = \"" + std::to_wstring(id) + L"\"]"; }
std::wstring ByName(const wchar_t* name) { return kClassPath + L"/Control[@name = \"" + name + L"\"]"; }

// Adds the tooltip reading and the scripted answers. Translate goes the whole way through the DTM;
// tests that need the result of the translation itself call OnLanguageChanged directly.
class TranslationTest : public TranslatedFixture {
protected:
    std::wstring TooltipText(int id)
    {
        HWND control = Item(id);
        HWND tooltip = Translation().GetTooltipWindow(control);
        // Keeps a missing tooltip window apart from one with an empty text.
        if (tooltip == nullptr)
            return L"(none)";
        wchar_t text[128] = {};
        // The tool is identified by its window and an id of 0, which the braces set. The tooltip
        // writes its text into the buffer that lpszText points to.
        TOOLINFO tool{};
        tool.cbSize = sizeof(tool);
        tool.hwnd = control;
        tool.lpszText = text;
        ::SendMessage(tooltip, TTM_GETTEXTW, std::size(text), reinterpret_cast<LPARAM>(&tool));
        return text;
    }
    // The DTM answers the text query of one path with the given text.
    void AnswerText(const std::wstring& query, const std::wstring& text)
    {
        InjectedAnswer answer;
        answer.answer = CComVariant(text.c_str());
        answer.ok = true;
        // The query is captured by value because the condition is called long after this method
        // has returned. Only that exact path is answered here; other paths still get their text
        // from the document.
        answer.when = [query](const DtmCall& call) { return call.ArgumentText(0) == query; };
        m_dtm->Inject("IvqFdtTranslationService::GetText", answer);
    }
    void Translate(LCID language)
    {
        ASSERT_EQ(m_dtm->SetLanguage(language), S_OK);
    }
};

TEST_F(TranslationTest, ItemsAreLookedUpByIdThenByNameAndTakeTheirTexts)
{
    Open();
    // Opening already translates once, into English, and those calls would spoil the exact list
    // below.
    m_dtm->ClearCalls();
    Translate(0x407);
    // The apply button appears twice because the document has no entry under its id, so the name
    // is tried next. The other items are found by id and need no second query. The help button is
    // not asked for and keeps its text.
    EXPECT_EQ(CallTexts("IvqFdtTranslationService::NodeExists"),
              (std::vector<std::wstring>{ById(IDOK), ById(IDCANCEL), ById(VQFDT_BUTTON_ID_APPLY),
                                         ByName(L"VQFDT_BUTTON_ID_APPLY"), ById(Control::kLogoId)}));
    const std::vector<std::wstring> texts = CallTexts("IvqFdtTranslationService::GetText");
    // Stops the test before the four indexed reads if fewer queries were made.
    ASSERT_GE(texts.size(), 4u);
    EXPECT_EQ(texts[0], ById(IDOK) + L"/Text");
    EXPECT_EQ(texts[1], ById(IDOK) + L"/Tooltip");
    EXPECT_EQ(texts[2], ById(IDCANCEL) + L"/Text");
    // The tooltip is asked for although the document has none for this item, and no tooltip window
    // comes of it.
    EXPECT_EQ(texts[3], ById(IDCANCEL) + L"/Tooltip");

    EXPECT_EQ(ItemText(IDOK), L"OK-de");
    EXPECT_EQ(ItemText(IDCANCEL), L"Abbrechen");
    EXPECT_EQ(ItemText(VQFDT_BUTTON_ID_APPLY), L"Übernehmen");
    EXPECT_EQ(ItemText(Control::kHelpId), L"Help");
    EXPECT_EQ(TooltipText(IDOK), L"Schließen und übernehmen");
    EXPECT_EQ(TooltipText(VQFDT_BUTTON_ID_APPLY), L"Änderungen schreiben");
    EXPECT_EQ(TooltipText(IDCANCEL), L"(none)");
}

TEST_F(TranslationTest, HeaderControlIsToldTheLanguageInsteadOfGivenAText)
{
    Open();
    CComPtr<ParamGroupDisplayControl> header = Header();
    ASSERT_TRUE(header);
    Translate(0x407);
    EXPECT_EQ(header->Language(), 0x407);
    // The document does hold a text for the header, so a query would have succeeded. Searching for
    // the bare node path catches both /Text and /Tooltip.
    for (const std::wstring& query : CallTexts("IvqFdtTranslationService::GetText"))
        EXPECT_EQ(query.find(ById(Control::kHeaderId)), std::wstring::npos) << query;
}

TEST_F(TranslationTest, AnswerThatIsThePathItselfChangesNothing)
{
    Open();
    // Two forms of an echo are tried: the path of the node alone, and the full query with its
    // /Text ending. Neither may be shown as a text.
    AnswerText(ById(IDOK) + L"/Text", ById(IDOK));
    AnswerText(ById(IDOK) + L"/Tooltip", ById(IDOK));
    AnswerText(ById(IDCANCEL) + L"/Text", ById(IDCANCEL) + L"/Text");
    const HWND englishTip = Translation().GetTooltipWindow(Item(IDOK));
    Translate(0x407);
    EXPECT_EQ(ItemText(IDOK), L"OK");
    EXPECT_EQ(ItemText(IDCANCEL), L"Cancel");
    EXPECT_EQ(Translation().GetTooltipWindow(Item(IDOK)), englishTip);
    EXPECT_EQ(TooltipText(IDOK), L"Close and keep");
    // This item has no scripted answer, so its German text shows that the pass really ran and went
    // on past the echoes.
    EXPECT_EQ(ItemText(VQFDT_BUTTON_ID_APPLY), L"Übernehmen");
}

TEST_F(TranslationTest, SecondTranslationUpdatesTheTooltipWindowsItMadeBefore)
{
    Open();
    const HWND tooltip = Translation().GetTooltipWindow(Item(IDOK));
    ASSERT_NE(tooltip, nullptr);
    EXPECT_EQ(TooltipText(IDOK), L"Close and keep");
    Translate(0x407);
    Translate(0x407);
    EXPECT_EQ(Translation().GetTooltipWindow(Item(IDOK)), tooltip);
    // A second tool in the same window would mean that the repeated translation added instead of
    // updating.
    EXPECT_EQ(::SendMessage(tooltip, TTM_GETTOOLCOUNT, 0, 0), 1);
    EXPECT_EQ(TooltipText(IDOK), L"Schließen und übernehmen");

    // The language 0 lets them go; the next language makes new ones.
    EXPECT_EQ(Translation().OnLanguageChanged(0), S_OK);
    EXPECT_EQ(Translation().GetTooltipWindow(Item(IDOK)), nullptr);
    EXPECT_FALSE(::IsWindow(tooltip));
    Translate(0x407);
    EXPECT_NE(Translation().GetTooltipWindow(Item(IDOK)), nullptr);
    EXPECT_EQ(TooltipText(IDOK), L"Schließen und übernehmen");
}

TEST_F(TranslationTest, HelpTextsBecomeTooltipsOnlyOfItemsThatHaveAWindow)
{
    Open();
    m_dtm->Device().FindParameter(kSwitchId)->help = L"Schaltzustand";
    m_dtm->Device().FindParameter(kCountId)->help = L"Anzahl";
    ULONG fixedCount = 0;
    // The caller owns the returned array, hence the unique_ptr.
    std::unique_ptr<SParamEntry[]> fixed(GetDefaultParameterMap(&fixedCount, true));
    // Two entries are added and one default entry stays behind them: with n fixed entries the
    // array has n + 3 places and the control is told n + 2.
    auto table = std::make_unique<SParamEntry[]>(fixedCount + 3);
    for (ULONG i = 0; i < fixedCount; ++i)
        table[i] = fixed[i];
    table[fixedCount] = SParamEntry(kSwitchId, L"Switch", 0, Control::kEnumEditId, L"", VQFDT_PS_NEW_ENTRY,
                                    VQFDT_PC_NEW_ENTRY, nullptr, nullptr, 0, VQFDT_PS_MASK_ALL, 0, 0);
    // A page entry: its control id is a display reference, not a dialog item.
    table[fixedCount + 1] = SParamEntry(kCountId, L"Count", 0, 500001, L"", VQFDT_PS_NEW_ENTRY, VQFDT_PC_NEW_ENTRY,
                                        nullptr, nullptr, 0, VQFDT_PS_MASK_ALL, 0, 0);
    m_control->SetParamMapForTest(std::move(table), fixedCount + 2);

    EXPECT_EQ(Translation().UpdateParameterControls(), S_OK);
    EXPECT_EQ(TooltipText(Control::kEnumEditId), L"Schaltzustand");
    // The page entry has no dialog item, so its window would be null; no tooltip may be kept under
    // that key.
    EXPECT_EQ(Translation().GetTooltipWindow(nullptr), nullptr);
    EXPECT_EQ(Translation().ReleaseTooltips(), S_OK);
    EXPECT_EQ(Translation().GetTooltipWindow(Item(Control::kEnumEditId)), nullptr);
}

TEST_F(TranslationTest, MissingBitmapEndsTheItemBeforeItsTooltip)
{
    Open();
    SendResourceFolder();
    Translate(0x407);
    // The call through the DTM above succeeds all the same; only the direct call shows that the
    // picture failed.
    EXPECT_EQ(Translation().OnLanguageChanged(0x407), E_FAIL);
    EXPECT_EQ(::SendMessage(Item(Control::kLogoId), STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
    // The document has a tooltip for the logo, so its absence shows that the item ended at the
    // failed picture.
    EXPECT_EQ(TooltipText(Control::kLogoId), L"(none)");
}

TEST_F(TranslationTest, BitmapOfTheResourceFolderReplacesAndFreesThePreviousOne)
{
    Open();
    SendResourceFolder();
    Translate(0x407);
    WriteBitmapFile(ResourceFolder() / "logo.bmp", 16, 8);
    ASSERT_EQ(Translation().OnLanguageChanged(0x407), S_OK);
    const LRESULT first = ::SendMessage(Item(Control::kLogoId), STM_GETIMAGE, IMAGE_BITMAP, 0);
    EXPECT_NE(first, 0);
    EXPECT_EQ(TooltipText(Control::kLogoId), L"Firmenzeichen");
    // Counted with one picture in place. An equal count after the next translation means that one
    // bitmap was made and one freed.
    const int objects = GetLiveGdiObjectCount();
    ASSERT_EQ(Translation().OnLanguageChanged(0x407), S_OK);
    EXPECT_NE(::SendMessage(Item(Control::kLogoId), STM_GETIMAGE, IMAGE_BITMAP, 0), first);
    EXPECT_EQ(GetLiveGdiObjectCount(), objects);
}

TEST_F(TranslationTest, BitmapNamesThatLeaveTheResourceFolderAreRefused)
{
    Open();
    SendResourceFolder();
    // The file exists outside the folder: only the name check keeps it out.
    WriteBitmapFile(m_folder / "outside.bmp", 4, 4);
    // The folder must exist for sub/../../outside.bmp to lead to the real file; otherwise the name
    // would fail merely because nothing is there.
    std::filesystem::create_directories(ResourceFolder() / "sub");
    const std::wstring absolute = (m_folder / "outside.bmp").wstring();
    for (const std::wstring& name : {std::wstring(L"../outside.bmp"), std::wstring(L"sub/../../outside.bmp"),
                                     std::wstring(L"..\\outside.bmp"), absolute}) {
        // Drops the answer for the previous name, so that each round is served its own.
        m_dtm->ClearInjections();
        AnswerText(ById(Control::kLogoId) + L"/Text", name);
        CComBSTR path(ById(Control::kLogoId));
        // The code differs from the E_FAIL of a missing bitmap, so the refusal cannot be mistaken
        // for a file that was not found.
        EXPECT_EQ(Translation().TranslateControl(Control::kLogoId, path), E_ACCESSDENIED) << name;
        EXPECT_EQ(::SendMessage(Item(Control::kLogoId), STM_GETIMAGE, IMAGE_BITMAP, 0), 0) << name;
    }
}

TEST(ResourceNames, OnlyNamesThatStayInsideTheFolderPass)
{
    // Dots count only as a whole path part: "..logo.bmp" is a plain file name. "a/../../logo.bmp"
    // enters one folder and leaves two, ending above the start. "a/.." ends at the folder itself
    // and names no file in it. "C:logo.bmp" has no separator but still names a drive.
    const struct {
        const wchar_t* name;
        bool inside;
    } cases[] = {
        {L"logo.bmp", true},        {L"pictures/logo.bmp", true}, {L"pictures\\logo.bmp", true},
        {L"./logo.bmp", true},      {L"logo..bmp", true},         {L"..logo.bmp", true},
        {L"", false},               {L"..", false},               {L"../logo.bmp", false},
        {L"a/../../logo.bmp", false}, {L"a\\..\\..\\logo.bmp", false}, {L"a/..", false},
        {L"/etc/logo.bmp", false},  {L"\\\\server\\logo.bmp", false}, {L"C:\\logo.bmp", false},
        {L"C:logo.bmp", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsNameInsideResourceFolder(c.name), c.inside) << c.name;
}

TEST_F(TranslationTest, UnregisteredClassTranslatesNothing)
{
    Open();
    // Puts the German text on the button, which the next line sets back by hand; any later
    // translation would then show as "OK-de".
    Translate(0x407);
    ::SetWindowText(Item(IDOK), L"OK");
    CComBSTR name;
    EXPECT_EQ(Translation().GetFullUserTypeName(&name), S_OK);
    EXPECT_EQ(name.Str(), kTestTranslatedUserType);
    EXPECT_EQ(Translation().GetFullUserTypeName(nullptr), E_POINTER);
    UnregisterTestTranslatedClass();
    EXPECT_EQ(Translation().OnLanguageChanged(0x407), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(ItemText(IDOK), L"OK");
}

TEST_F(TranslationTest, TranslationServiceIsTheDtmsHandedOutForTheControl)
{
    // Stays a raw pointer because each call that receives it is expected to fail, leaving no
    // reference to release.
    void* service = nullptr;
    // Before Open the control has no DTM to take the service from.
    EXPECT_EQ(Control::Translation::GetTransPtrFunc(m_control.p, __uuidof(IvqFdtTranslationService), &service),
              E_NOINTERFACE);
    Open();
    CComPtr<IvqFdtTranslationService> answered;
    ASSERT_EQ(m_control->QueryInterface(__uuidof(IvqFdtTranslationService), reinterpret_cast<void**>(&answered)), S_OK);
    // The cast picks the DTM's pointer for this one interface; an object with several interfaces
    // can have a different address for each.
    EXPECT_EQ(answered.p, static_cast<IvqFdtTranslationService*>(m_dtm.p));
    // With a DTM present, a different interface id is still refused: the function answers for the
    // translation service, not for whatever the DTM implements.
    EXPECT_EQ(Control::Translation::GetTransPtrFunc(m_control.p, __uuidof(IvqFdtParamInfo), &service), E_NOINTERFACE);
    EXPECT_EQ(Control::Translation::GetTransPtrFunc(m_control.p, __uuidof(IvqFdtTranslationService), nullptr),
              E_INVALIDARG);
    EXPECT_EQ(Control::Translation::GetTransPtrFunc(nullptr, __uuidof(IvqFdtTranslationService), &service),
              E_NOINTERFACE);
}

}  // namespace
