// Translation and help: named strings, the help file by function, the page's runtime-error heading and a
// change of language, against the DTM simulator and the browser stand-in.
#include "TranslationFixture.h"

#include "FDT_Toolkit/interfaces/DtmMessageIds.h"
#include "control/translation/NamedStrings.h"
#include "peers/controls/DisplayObjectControl.h"
#include "peers/controls/PeerControlClasses.h"

using namespace translation_test;

namespace {

constexpr ULONG kBrokenMenu = 29;  // the flow meter's menu whose page shows the runtime-error heading

// The heading text escapes its angle brackets, so once the XML is parsed it reads "<b>Menue</b>"
// as plain characters, and the tests expect exactly those characters. There is no OptionSupport
// string, which the lookup of a missing name relies on. The ActiveX entry is found by its
// classname, which has to equal the class name registered in SetUp.
const std::string kGermanDocument = R"(<localization>
  <StringList>
    <RuntimeError>Laufzeitfehler: &lt;b&gt;Menue&lt;/b&gt; nicht darstellbar</RuntimeError>
    <Applychanges>Aenderungen uebernehmen?</Applychanges>
  </StringList>
  <ActiveXList>
    <ActiveX classname="VARNHEL Lumivex Ctrl">
      <HelpFile>general.chm</HelpFile>
      <HelpFile_Observe>observe.chm</HelpFile_Observe>
      <HelpFile_OfflineParameterize>offline.chm</HelpFile_OfflineParameterize>
      <HelpFile_OnlineParameterize>help/online.chm</HelpFile_OnlineParameterize>
      <HelpFile_MainOperation>main.chm</HelpFile_MainOperation>
    </ActiveX>
  </ActiveXList>
</localization>)";

// Each test gets a browser, a control and a simulator that are already connected, with the German
// document loaded and the main operation function (application id 13) chosen. No group is shown
// yet, so a test that needs a page calls DisplayNewGroup itself.
class TranslationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The help file lookup reads the class name from the registry and compares it with the
        // classname of the document, so this registration decides whether the ActiveX entry is
        // found.
        RegisterClassName(LUMIVEX_CLASSNAME);
        RegisterBrowserModule(kModulePath, LumivexResourceModule());
        CComPtr<IUnknown> made;
        ASSERT_EQ(S_OK, CreateWebBrowser((std::wstring(L"res://") + kModulePath + L"/209").c_str(), &made));
        browser = CComQIPtr<IWebBrowser2>(made);
        // Runs until the queue is empty, so that work posted while the browser was created is
        // finished before the control is attached to it.
        while (Apartment::Current()->PumpPending() > 0) {
        }
        NewControl(13);
    }
    // The control is released before the simulator it was given through UseDtm. Both registrations
    // are undone so that the next SetUp starts from its own.
    void TearDown() override
    {
        control.Release();
        simulator.Release();
        RevokeBrowserModule(kModulePath);
        UnregisterClass();
    }

    // Builds a fresh control and simulator around the browser that SetUp made. The order matters:
    // the simulator must have loaded its device before the menu document can be taken from it, and
    // the DTM and the application id are in place before SetDisplay hands that document over.
    void NewControl(LONG application, const std::string& device = "examples/flow-meter/device.xml")
    {
        control = TranslationControl::Make();
        ASSERT_EQ(S_OK, control->InitializeSchemaCache(CComBSTR(SourcePath("peers/frame/schemas").c_str())));
        // Detach gives up the reference without releasing it and Attach takes it over without
        // adding one, so the count stays balanced.
        simulator.Attach(MakeComObject<DtmSimulator>().Detach());
        ASSERT_EQ(S_OK, simulator->LoadDeviceFile(SourcePath(device))) << simulator->LoadError();
        UseGerman(simulator, kGermanDocument);
        control->UseDtm(static_cast<IvqFdtDataSet*>(simulator.p));
        control->SetApplication(application);
        ASSERT_EQ(S_OK, control->SetDisplay(CComBSTR(simulator->Device().menuDocument.c_str())));
        control->Attach(browser);
        // Drops what the setup itself recorded, so a test can compare the whole call list with
        // what its own steps caused.
        control->calls.clear();
    }

    // The texts of the page's h3 headings, in document order.
    std::vector<std::wstring> Headings()
    {
        std::vector<std::wstring> texts;
        CComPtr<IHTMLElementCollection> all;
        control->PageDocument()->get_all(&all);
        CComPtr<IDispatch> tagged;
        all->tags(CComVariant(L"h3"), &tagged);
        CComQIPtr<IHTMLElementCollection> headings(tagged);
        LONG count = 0;
        headings->get_length(&count);
        for (LONG i = 0; i < count; ++i) {
            CComPtr<IDispatch> item;
            // An integer as the first argument is a zero-based position in the collection; the
            // second argument matters for lookups by name.
            headings->item(CComVariant(static_cast<int>(i)), CComVariant(0), &item);
            CComQIPtr<IHTMLElement> heading(item);
            CComBSTR text;
            // innerText gives the characters as displayed, so markup that was inserted as text
            // comes back with its angle brackets, while a real element inside the heading would
            // add just its content.
            heading->get_innerText(&text);
            texts.push_back(text.Str());
        }
        return texts;
    }
    // Replaces the whole body, so the headings of the page shown before are gone and Headings()
    // returns just the ones given here. A page has to be shown first, otherwise there is no
    // document to change.
    void SetBody(const wchar_t* html)
    {
        CComPtr<IHTMLElement> body;
        control->PageDocument()->get_body(&body);
        ASSERT_TRUE(body);
        ASSERT_EQ(S_OK, body->put_innerHTML(CComBSTR(html)));
    }

    CComPtr<IWebBrowser2> browser;
    CComPtr<TranslationControl> control;
    CComPtr<DtmSimulator> simulator;
};

TEST_F(TranslationTest, NamedStringsComeFromTheStringListOrTheCallersDefault)
{
    CComBSTR text;
    EXPECT_EQ(S_OK, control->GetTranslatedString(CComBSTR(L"Applychanges"), &text));
    EXPECT_EQ(L"Aenderungen uebernehmen?", text.Str());

    CComBSTR missing;
    // The name is not in the string list: the call fails and leaves the output null, so the caller
    // can tell a missing text from an empty one.
    EXPECT_EQ(E_INVALIDARG, control->GetTranslatedString(CComBSTR(L"OptionSupport"), &missing));
    EXPECT_FALSE(missing);
    EXPECT_EQ(E_INVALIDARG, control->GetTranslatedString(CComBSTR(L"Applychanges"), nullptr));
    // A service that fails without finding the text answers as one that did not find it.
    simulator->Fail("IvqFdtTranslationService::GetText", E_ACCESSDENIED);
    CComBSTR failed;
    EXPECT_EQ(E_INVALIDARG, control->GetTranslatedString(CComBSTR(L"Applychanges"), &failed));
    EXPECT_FALSE(failed);
    // Without this the fallback below would meet the injected failure instead of a name that is
    // really missing.
    simulator->ClearInjections();

    // The callers' form: the default on any failure.
    CComBSTR fallback;
    EXPECT_EQ(S_OK, control->GetTranslatedString(NamedStrings::kOptionSupport.key, NamedStrings::kOptionSupport.text,
                                                 &fallback));
    EXPECT_EQ(NamedStrings::kOptionSupport.text, fallback.Str());

    // Without a DTM there is no translation service.
    control->UseDtm(nullptr);
    CComBSTR none;
    // The result differs from the E_INVALIDARG of a missing text, so a caller can tell that there
    // was no service to ask.
    EXPECT_EQ(E_NOINTERFACE, control->GetTranslatedString(CComBSTR(L"Applychanges"), &none));
    CComBSTR english;
    // The form with a default still succeeds here, where the form without one has just failed.
    EXPECT_EQ(S_OK, control->GetTranslatedString(NamedStrings::kApplyChanges.key, NamedStrings::kApplyChanges.text,
                                                 &english));
    EXPECT_EQ(L"Apply Changes?", english.Str());
}

TEST_F(TranslationTest, TheRuntimeErrorHeadingIsTranslatedAsText)
{
    ASSERT_EQ(S_OK, control->DisplayNewGroup(kBrokenMenu));
    const std::vector<std::wstring> headings = Headings();
    // Stops the test here if there is no heading, since the next check reads the first element.
    ASSERT_EQ(1u, headings.size());
    // The markup of the DTM's text shows as text; it makes no element of the page.
    EXPECT_EQ(L"Laufzeitfehler: <b>Menue</b> nicht darstellbar", headings[0]);
    CComPtr<IHTMLElementCollection> all;
    control->PageDocument()->get_all(&all);
    CComPtr<IDispatch> bold;
    all->tags(CComVariant(L"b"), &bold);
    CComQIPtr<IHTMLElementCollection> bolds(bold);
    LONG count = 0;
    bolds->get_length(&count);
    // The page may have bold elements of its own, so their number proves nothing. Had the heading
    // been inserted as HTML, one of them would have the text "Menue", and that is what the loop
    // rules out.
    for (LONG i = 0; i < count; ++i) {
        CComPtr<IDispatch> item;
        bolds->item(CComVariant(static_cast<int>(i)), CComVariant(0), &item);
        CComQIPtr<IHTMLElement> element(item);
        CComBSTR text;
        element->get_innerText(&text);
        EXPECT_NE(L"Menue", text.Str());
    }
}

TEST_F(TranslationTest, OnlyHeadingsIdentifiedByTheKeyChange)
{
    ASSERT_EQ(S_OK, control->DisplayNewGroup(kBrokenMenu));
    // Four h3 headings are set. The first and the last carry the exact key and change; "plain" has
    // no key and "case" has it in lower case, so the comparison is case sensitive and both keep
    // their text.
    SetBody(L"<h3 Identification=\"RuntimeError\">one</h3><h3>plain</h3><h3 Identification=\"runtimeerror\">case</h3>"
            L"<h3 Identification=\"RuntimeError\">two</h3><p Identification=\"RuntimeError\">para</p>");
    ASSERT_EQ(S_OK, control->TranslateHtmlElements());
    const std::wstring german = L"Laufzeitfehler: <b>Menue</b> nicht darstellbar";
    EXPECT_EQ((std::vector<std::wstring>{german, L"plain", L"case", german}), Headings());

    // A document without the key: the built-in English heading.
    UseGerman(simulator, "<localization><StringList/></localization>");
    SetBody(L"<h3 Identification=\"RuntimeError\">one</h3>");
    ASSERT_EQ(S_OK, control->TranslateHtmlElements());
    EXPECT_EQ((std::vector<std::wstring>{L"Runtime error: Menu can not be shown"}), Headings());
}

TEST_F(TranslationTest, TranslatingAPageNeedsAPage)
{
    // SetUp attached a browser but showed no group, and that alone does not count as a page.
    EXPECT_EQ(E_UNEXPECTED, control->TranslateHtmlElements());
}

TEST_F(TranslationTest, TheHelpFileFollowsTheFunction)
{
    // Ids 8, 10, 12 and 13 each have an entry of their own. Ids 5 and 1 have none and fall back to
    // the general HelpFile entry. The name comes back as written, including a subfolder as in
    // "help/online.chm".
    const struct {
        LONG application;
        const wchar_t* file;
    } cases[] = {{8, L"observe.chm"}, {10, L"offline.chm"}, {12, L"help/online.chm"},
                 {13, L"main.chm"},   {5, L"general.chm"},  {1, L"general.chm"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.application);
        control->SetApplication(c.application);
        // The string is both input and output, so each round starts again from a name that none of
        // the entries contains.
        CComBSTR file(L"given.chm");
        EXPECT_EQ(S_OK, control->TranslateHelpFile(&file));
        EXPECT_EQ(c.file, file.Str());
    }
}

TEST_F(TranslationTest, AHelpFileWithoutEntryOrServiceKeepsTheGivenName)
{
    UseGerman(simulator, "<localization/>");
    CComBSTR file(L"given.chm");
    EXPECT_EQ(S_OK, control->TranslateHelpFile(&file));
    EXPECT_EQ(L"given.chm", file.Str());

    control->UseDtm(nullptr);
    // A missing service is a success here, unlike in GetTranslatedString without a default,
    // because the given name is a usable answer.
    EXPECT_EQ(S_OK, control->TranslateHelpFile(&file));
    EXPECT_EQ(L"given.chm", file.Str());
    EXPECT_EQ(E_POINTER, control->TranslateHelpFile(nullptr));
}

TEST_F(TranslationTest, AnUnregisteredClassFindsNoHelpFile)
{
    UnregisterClass();
    CComBSTR file(L"given.chm");
    EXPECT_EQ(REGDB_E_CLASSNOTREG, control->TranslateHelpFile(&file));
    EXPECT_EQ(L"given.chm", file.Str());

    // Another name in the registry finds no entry of the document.
    RegisterClassName(L"Another Ctrl");
    // A class name without a matching entry counts as a missing translation and succeeds; a class
    // that is not registered at all is an error. The given name survives in both cases.
    EXPECT_EQ(S_OK, control->TranslateHelpFile(&file));
    EXPECT_EQ(L"given.chm", file.Str());
}

TEST_F(TranslationTest, HelpFileNamesThatLeaveTheResourceFolderAreRefused)
{
    // Covers absolute paths, parent steps at the start, in the middle and at the end, both kinds
    // of slash, a drive letter and a network share. Even "help/.." is refused, although it leads
    // back to the folder itself.
    const wchar_t* refused[] = {L"/etc/passwd", L"../secret.chm", L"help/../../secret.chm", L"..\\secret.chm",
                                L"C:\\Windows\\help.chm", L"\\\\server\\share\\help.chm", L"help/.."};
    for (const wchar_t* name : refused) {
        SCOPED_TRACE(std::wstring(name));
        CComBSTR escaped;
        // SetUp chose application id 13, so the name has to stand in the main operation entry to
        // be read. None of the names contains a character that XML would need escaped.
        std::string xml = "<localization><ActiveXList><ActiveX classname=\"VARNHEL Lumivex Ctrl\"><HelpFile_MainOperation>";
        xml += WideToUtf8(name);
        xml += "</HelpFile_MainOperation></ActiveX></ActiveXList></localization>";
        UseGerman(simulator, xml);
        CComBSTR file(L"given.chm");
        EXPECT_EQ(E_ACCESSDENIED, control->TranslateHelpFile(&file));
        // A refusal leaves the caller's name as it was.
        EXPECT_EQ(L"given.chm", file.Str());
    }
}

TEST_F(TranslationTest, ALanguageChangeWithoutAPageRenewsTheTreeOnly)
{
    ASSERT_EQ(-1, control->ShownGroupId());
    // S_FALSE is still a success code: the tree was renewed, but there was no page to show again.
    EXPECT_EQ(S_FALSE, control->UpdateOnLanguageChanged());
    // The page build for no group finds nothing; nothing was left.
    EXPECT_EQ((std::vector<std::wstring>{L"DisplayNewGroup -1"}), control->calls);
    EXPECT_EQ(-1, control->ShownGroupId());
    // The root node exists although no page was shown, so renewing the tree does not depend on a
    // page.
    ASSERT_NE(nullptr, control->TreeRootNode());
    CComBSTR name;
    CComPtr<IXMLDOMNode> attribute;
    control->TreeRootNode()->selectSingleNode(CComBSTR(L"@name"), &attribute);
    ASSERT_TRUE(attribute);
    attribute->get_text(&name);
    EXPECT_EQ(L"MenuDisplay", name.Str());
}

TEST_F(TranslationTest, ALanguageChangeLeavesTheShownPageAndShowsItAgain)
{
    ASSERT_EQ(S_OK, control->DisplayNewGroup(kBrokenMenu));
    // The first display was recorded too; without clearing it the list below would start with an
    // extra entry.
    control->calls.clear();
    EXPECT_EQ(S_OK, control->UpdateOnLanguageChanged());
    // The page is left before it is shown again, and under the same id, so the user stays on the
    // same group.
    EXPECT_EQ((std::vector<std::wstring>{L"StopDisplayGroup 29", L"DisplayNewGroup 29"}), control->calls);
    EXPECT_EQ(static_cast<LONG>(kBrokenMenu), control->ShownGroupId());
    EXPECT_EQ(L"Laufzeitfehler: <b>Menue</b> nicht darstellbar", Headings().at(0));
}

TEST_F(TranslationTest, TheLanguageMessageReachesTheTreeBeforeTheToolkit)
{
    ASSERT_EQ(S_OK, control->DisplayNewGroup(kBrokenMenu));
    control->calls.clear();
    EXPECT_EQ(S_OK, control->ActiveXMessage(VQFDT_MSG_LANGUAGE, CComVariant(static_cast<int>(kGerman))));
    EXPECT_EQ((std::vector<std::wstring>{L"StopDisplayGroup 29", L"DisplayNewGroup 29"}), control->calls);
    // The toolkit's own handling ran as well: the control now reports the language that the
    // message carried.
    EXPECT_EQ(static_cast<LCID>(kGerman), control->GetLanguage());
}

TEST_F(TranslationTest, TheLanguageMessageEndsWithThePagesControlsInTheNewLanguage)
{
    constexpr ULONG kProcessPage = 21;  // the flow meter's page with embedded charts
    // The classes have to be registered before the page is shown, since the page creates its
    // embedded controls from them.
    RegisterPeerControlClasses();
    ASSERT_EQ(S_OK, control->DisplayNewGroup(kProcessPage));
    EXPECT_EQ(S_OK, control->ActiveXMessage(VQFDT_MSG_LANGUAGE, CComVariant(static_cast<int>(kGerman))));
    // The page was built again before the toolkit kept the new language; its controls hear it after.
    CComQIPtr<IHTMLDocument3> document(control->PageDocument());
    ASSERT_TRUE(document);
    CComPtr<IHTMLElement> chart;
    // The chart is looked up after the message, because the language change built the page again
    // and an element fetched earlier would belong to the old one.
    ASSERT_EQ(S_OK, document->getElementById(CComBSTR(L"400"), &chart));
    CComPtr<DisplayObjectControl> peer = DisplayObjectControl::FromUnknown(CComQIPtr<IvqFDTDisplayObject>(chart));
    ASSERT_TRUE(peer);
    const RecordedCall* told = peer->Recorder().LastCall(L"OnLanguageChanged");
    ASSERT_NE(nullptr, told);
    ASSERT_FALSE(told->arguments.empty());
    CComVariant language;
    // The argument is converted first, so the check does not depend on which integer type the
    // variant holds.
    ASSERT_EQ(S_OK, language.ChangeType(VT_I4, &told->arguments[0]));
    EXPECT_EQ(static_cast<LONG>(kGerman), language.lVal);
    // The controls hold the control as their event sink until the page is left.
    EXPECT_EQ(S_OK, control->StopDisplayGroup(kProcessPage));
}

TEST_F(TranslationTest, NoMenuDocumentNoTreeAndNoPage)
{
    // Replaces the control of SetUp by one that gets a DTM but no SetDisplay call. With no menu
    // document the update succeeds and does nothing, whereas a control with a document but no page
    // answers S_FALSE.
    control = TranslationControl::Make();
    control->UseDtm(static_cast<IvqFdtDataSet*>(simulator.p));
    EXPECT_EQ(S_OK, control->UpdateOnLanguageChanged());
    EXPECT_TRUE(control->calls.empty());
    EXPECT_EQ(nullptr, control->TreeRootNode());
}

}  // namespace
