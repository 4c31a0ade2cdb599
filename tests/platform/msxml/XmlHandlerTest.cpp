/*
 * Tests the handler that loads XML documents against schema files kept in a folder, together with
 * free functions that parse text, transform it and read HTML resources. The fixture fills a folder
 * with five minimal schemas; a test passes that folder to InitializeSchemaCache, which has to come
 * before any load. When a document needs a schema that is not cached, the handler looks for the
 * file, adds it and loads again, for a limited number of rounds. Problems are reported as text
 * through a callback, which the tests collect. The registry store is shared by the whole process,
 * so it is emptied around each fixture test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "FDT_Toolkit/values/CvqFDTXMLHandlerImpl.h"
#include "FDT_Toolkit/values/HTMLResourceText.h"
#include "FDT_Toolkit/values/XMLDocumentText.h"
#include "XmlTestSupport.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryStore.h"

namespace {

// Every file made from this text declares the same two elements. Extra is there for the test that
// loads a document with a schema added later.
constexpr const char* kSchemaTemplate =
    "<Schema name=\"%NAME%\" xmlns=\"urn:schemas-microsoft-com:xml-data\" "
    "xmlns:dt=\"urn:schemas-microsoft-com:datatypes\">"
    "<ElementType name=\"FDT\" content=\"eltOnly\" model=\"open\"/>"
    "<ElementType name=\"Extra\" content=\"empty\"/></Schema>";

// InitializeSchemaCache reports each expected file it cannot load, so this list has to be complete
// for the tests that want no messages.
const char* const kFdtSchemas[] = {"FDTDataTypesSchema.xml", "FDTApplicationIdSchema.xml", "DTMFunctionsSchema.xml",
                                   "DTMFunctionCallSchema.xml", "FDTOperationPhaseSchema.xml"};

// The handler with its error output collected.
class TestedHandler : public CvqFDTXMLHandlerImpl {
public:
    TestedHandler()
    {
        // The callback is tied to this one object through the captured pointer, and each text is
        // copied into the list as it arrives.
        SetErrorOutput([this](BSTR text) { messages.push_back(CComBSTR(text).Str()); });
    }
    std::vector<std::wstring> messages;
};

class XmlHandlerTest : public testing::Test {
protected:
    void SetUp() override
    {
        RegistryStore::Global().Clear();
        // One folder per process: the build trees of several checkouts run this program at the same time.
        m_folder = std::filesystem::path(testing::TempDir()) / ("lumivex_fdt_schemas_" + std::to_string(::getpid()));
        // Process ids are reused, so a folder left by an earlier run could still hold files that a
        // test expects to be absent.
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        for (const char* name : kFdtSchemas)
            WriteSchema(m_folder, name);
    }
    void TearDown() override
    {
        std::filesystem::remove_all(m_folder);
        RegistryStore::Global().Clear();
    }

    static void WriteSchema(const std::filesystem::path& folder, const std::string& name)
    {
        std::string text = kSchemaTemplate;
        // The 6 is the length of "%NAME%", which occurs once. The name put in its place includes
        // the ".xml".
        text.replace(text.find("%NAME%"), 6, name);
        // Lets a test name a folder that does not exist yet; for an existing one this does
        // nothing.
        std::filesystem::create_directories(folder);
        std::ofstream(folder / name, std::ios::binary) << text;
    }
    CComBSTR Folder(const wchar_t* ending = L"") const { return CComBSTR(Utf8ToWide(m_folder.string()) + ending); }

    HRESULT Load(const wchar_t* text, CComPtr<IXMLDOMDocument2>& document, VARIANT_BOOL* loaded)
    {
        // The pointer is passed on as the caller left it, so a test can see whether a failed load
        // changes it.
        return m_handler.LoadXMLDocument(CComBSTR(text), &document, loaded, true);
    }

    std::filesystem::path m_folder;
    // New for each test and without a schema cache until the test calls InitializeSchemaCache.
    TestedHandler m_handler;
};

TEST_F(XmlHandlerTest, NothingLoadsBeforeTheSchemaCacheExists)
{
    CComPtr<IXMLDOMDocument2> document;
    // Starts as true so that the false below proves the call sets it even when it fails.
    VARIANT_BOOL loaded = VARIANT_TRUE;
    EXPECT_EQ(E_POINTER, Load(L"<a/>", document, &loaded));
    EXPECT_EQ(VARIANT_FALSE, loaded);
    EXPECT_EQ(nullptr, document.p);
}

TEST_F(XmlHandlerTest, FolderWithOrWithoutTrailingSeparatorLoadsTheFiveSchemas)
{
    for (const wchar_t* ending : {L"", L"\\", L"/"}) {
        // A new handler for each ending keeps schemas cached for one from hiding a failure with
        // the next.
        TestedHandler handler;
        ASSERT_EQ(S_OK, handler.InitializeSchemaCache(Folder(ending)));
        EXPECT_TRUE(handler.messages.empty()) << WideToUtf8(std::wstring_view(ending));
    }
}

TEST_F(XmlHandlerTest, MissingSchemasAreReportedAndTheOthersStillLoad)
{
    std::filesystem::remove(m_folder / "DTMFunctionsSchema.xml");
    // A schema that cannot be loaded does not fail the whole call. The message is the only sign of
    // it, and the 00000001 in its text is the value of S_FALSE.
    ASSERT_EQ(S_OK, m_handler.InitializeSchemaCache(Folder()));
    ASSERT_EQ(1u, m_handler.messages.size());
    EXPECT_EQ(L"::InitializeSchemaCache\nProblems while loading schema \"DTMFunctionsSchema.xml\".\n"
              L",IXMLDOMSchemaCollection->add() returns 00000001.",
              m_handler.messages[0]);
}

TEST_F(XmlHandlerTest, PlainAndBrokenDocuments)
{
    ASSERT_EQ(S_OK, m_handler.InitializeSchemaCache(Folder()));
    CComPtr<IXMLDOMDocument2> document;
    VARIANT_BOOL loaded = VARIANT_FALSE;
    EXPECT_EQ(S_OK, Load(L"<MENU ID=\"0\"/>", document, &loaded));
    EXPECT_EQ(VARIANT_TRUE, loaded);
    ASSERT_TRUE(document);

    // Holds a second reference for the comparison below: a failed load leaves the caller's earlier
    // document in place.
    CComPtr<IXMLDOMDocument2> kept = document;
    // Broken text still returns S_OK, so callers have to look at the loaded flag and not only at
    // the result.
    EXPECT_EQ(S_OK, Load(L"<MENU>", document, &loaded));
    EXPECT_EQ(VARIANT_FALSE, loaded);
    EXPECT_EQ(kept.p, document.p);
    ASSERT_EQ(1u, m_handler.messages.size());
    // Finding the text at position 0 makes this a test of the beginning; the column is left open.
    EXPECT_EQ(0u, m_handler.messages[0].find(L"::LoadXMLDocument (ParseError)\nError 0xc00ce501\nLine 1, Column "))
        << WideToUtf8(std::wstring_view(m_handler.messages[0]));

    // A missing input text and a missing place for the output give different codes.
    EXPECT_EQ(E_INVALIDARG, m_handler.LoadXMLDocument(nullptr, &document, &loaded, true));
    EXPECT_EQ(E_POINTER, m_handler.LoadXMLDocument(CComBSTR(L"<a/>"), nullptr, &loaded, true));
}

TEST_F(XmlHandlerTest, MissingSchemaIsFoundInTheFolderOnTheSecondRound)
{
    ASSERT_EQ(S_OK, m_handler.InitializeSchemaCache(Folder()));
    // Written only after the cache was filled, so the load cannot succeed at once: the handler has
    // to find the file and add it itself.
    WriteSchema(m_folder, "ExtraSchema.xml");
    CComPtr<IXMLDOMDocument2> document;
    VARIANT_BOOL loaded = VARIANT_FALSE;
    EXPECT_EQ(S_OK, Load(L"<Extra xmlns=\"x-schema:ExtraSchema.xml\"/>", document, &loaded));
    EXPECT_EQ(VARIANT_TRUE, loaded);
    EXPECT_TRUE(document);
}

TEST_F(XmlHandlerTest, RetryRoundsEndWhenNothingCanBeAdded)
{
    ASSERT_EQ(S_OK, m_handler.InitializeSchemaCache(Folder()));
    // The reason names no ".xml" file; and a file in a sub-folder is added under another namespace
    // every round, so only the bound ends that one.
    WriteSchema(m_folder, "Foo.xml");
    // The third text does name an ".xml" file, but no folder holds it, so there is nothing to add.
    for (const wchar_t* text : {L"<a xmlns=\"x-schema:NoFileName\"/>", L"<a xmlns=\"x-schema:sub/Foo.xml\"/>",
                                L"<a xmlns=\"x-schema:Absent.xml\"/>"}) {
        CComPtr<IXMLDOMDocument2> document;
        VARIANT_BOOL loaded = VARIANT_TRUE;
        // One handler serves all three texts, so the list is emptied to make the count below apply
        // to a single load.
        m_handler.messages.clear();
        EXPECT_EQ(S_OK, Load(text, document, &loaded)) << WideToUtf8(std::wstring_view(text));
        EXPECT_EQ(VARIANT_FALSE, loaded);
        EXPECT_EQ(nullptr, document.p);
        // However many rounds were tried, the failure is reported once.
        ASSERT_EQ(1u, m_handler.messages.size());
        EXPECT_NE(std::wstring::npos, m_handler.messages[0].find(L"Error 0x800c0006"));
    }
}

TEST_F(XmlHandlerTest, EmptyFolderAddsNothing)
{
    ASSERT_EQ(S_OK, m_handler.InitializeSchemaCache(CComBSTR(L"")));
    CComPtr<IXMLDOMDocument2> document = NewDocument();
    VARIANT_BOOL loaded = VARIANT_FALSE;
    // The document is loaded without the handler, because its failed load supplies the parse error
    // from which AddMissingSchemas works.
    ASSERT_EQ(S_FALSE, document->loadXML(CComBSTR(L"<a xmlns=\"x-schema:FDTDataTypesSchema.xml\"/>"), &loaded));
    VARIANT_BOOL added = VARIANT_TRUE;
    EXPECT_EQ(S_FALSE, m_handler.AddMissingSchemas(document, &added));
    EXPECT_EQ(VARIANT_FALSE, added);
}

TEST_F(XmlHandlerTest, RegistryFolderIsUsedWhenTheStoredOneLacksTheFile)
{
    // It lies inside the fixture's folder, so TearDown removes it too. The file exists only here,
    // and the handler's own folder does not have it.
    std::filesystem::path second = m_folder / "second";
    WriteSchema(second, "OnlyThere.xml");
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyEx(HKEY_LOCAL_MACHINE, L"Software\\Omrek\\vq FDT Toolkit\\XML\\SchemaPaths", 0,
                                            nullptr, 0, KEY_WRITE, nullptr, &key, nullptr));
    std::wstring folder = Utf8ToWide(second.string());
    // The size is in bytes and includes the terminating null, hence the one added before
    // multiplying.
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueEx(key, L"value0", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                                           static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t))));
    RegCloseKey(key);

    ASSERT_EQ(S_OK, m_handler.InitializeSchemaCache(Folder()));
    bool added = false;
    EXPECT_EQ(S_OK, m_handler.AddSchema(CComBSTR(L"OnlyThere.xml"), &added));
    EXPECT_TRUE(added);
    // The flag is still true from the call before, so the false below shows that it is written
    // when nothing is found, too. S_FALSE marks that case as no failure.
    EXPECT_EQ(S_FALSE, m_handler.AddSchema(CComBSTR(L"Nowhere.xml"), &added));
    EXPECT_FALSE(added);
}

TEST_F(XmlHandlerTest, ParseErrorTextHasCodeLineColumnAndReason)
{
    ASSERT_EQ(S_OK, m_handler.InitializeSchemaCache(Folder()));
    CComPtr<IXMLDOMDocument2> document = NewDocument();
    VARIANT_BOOL loaded = VARIANT_FALSE;
    document->loadXML(CComBSTR(L"<a>\n<b></a>"), &loaded);
    // Filled beforehand to show that the former content is replaced and not added to.
    CComBSTR text(L"former");
    ASSERT_EQ(S_OK, m_handler.GetParseError(document, &text));
    EXPECT_EQ(0u, text.Str().find(L"Error 0xc00ce501\nLine 2, Column ")) << WideToUtf8(text.View());
    EXPECT_EQ(E_POINTER, m_handler.GetParseError(nullptr, &text));
}

TEST(XmlTextTest, ParseAndTransformTexts)
{
    CComPtr<IXMLDOMDocument2> document;
    VARIANT_BOOL loaded = VARIANT_FALSE;
    EXPECT_EQ(E_INVALIDARG, ParseXMLText(CComBSTR(L"<a/>"), nullptr, &loaded));
    // Unlike a load through the handler, this one accepts a namespace whose schema is nowhere to
    // be found.
    EXPECT_EQ(S_OK, ParseXMLText(CComBSTR(L"<a xmlns=\"x-schema:NotInAnyCache.xml\"/>"), &document, &loaded));
    EXPECT_EQ(VARIANT_TRUE, loaded);

    CComBSTR xsl(L"<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                 L"<xsl:output method=\"text\"/><xsl:template match=\"/\">id=<xsl:value-of select=\"a/@id\"/>"
                 L"</xsl:template></xsl:stylesheet>");
    CComBSTR result;
    EXPECT_EQ(S_OK, TransformXMLText(CComBSTR(L"<a id=\"4\"/>"), xsl, &result));
    EXPECT_EQ(CComBSTR(L"id=4"), result);
    CComBSTR none;
    // A stylesheet or document that is not well formed still gives S_OK. Callers recognise the
    // failure by the null string, while a null input is refused with a code.
    EXPECT_EQ(S_OK, TransformXMLText(CComBSTR(L"<a/>"), CComBSTR(L"<xsl:stylesheet"), &none));
    EXPECT_EQ(nullptr, none.m_str);
    EXPECT_EQ(S_OK, TransformXMLText(CComBSTR(L"<a"), xsl, &none));
    EXPECT_EQ(nullptr, none.m_str);
    EXPECT_EQ(E_INVALIDARG, TransformXMLText(nullptr, xsl, &none));
}

TEST(HtmlResourceTextTest, TextIsTheResourceBytesUpToItsSize)
{
    // The last two bytes are U+00E4 in UTF-8, so five bytes become four characters. With no null
    // behind them, reading past the given size would show.
    static const unsigned char page[] = {'<', 'p', '>', 0xC3, 0xA4};  // no terminator after the bytes
    // The size is 3, but the text ends at the null inside, leaving "a".
    static const unsigned char withNull[] = {'a', 0, 'b'};
    // An array cannot have zero elements, so it holds one byte and the entry gives the size as 0.
    static const unsigned char empty[] = {0};
    // Entry 208 has the same bytes as 205 but a named type instead of the number 23, so looking it
    // up as HTML has to fail.
    static const ModuleResourceEntry entries[] = {
        {23, nullptr, 205, page, sizeof(page)},
        {23, nullptr, 206, withNull, sizeof(withNull)},
        {23, nullptr, 207, empty, 0},
        {0, L"CUS", 208, page, sizeof(page)},
    };
    // The count has to match the entries. They are static, as is the module, so they remain valid
    // after the test returns.
    static const HMODULE module = RegisterModuleResources(entries, 4, false);
    CComBSTR text;
    ASSERT_EQ(S_OK, GetHTMLResourceText(205, &text, module));
    EXPECT_EQ(L"<p>\u00e4", text.Str());
    CComBSTR cut;
    ASSERT_EQ(S_OK, GetHTMLResourceText(206, &cut, module));
    EXPECT_EQ(L"a", cut.Str());
    CComBSTR none;
    EXPECT_EQ(E_FAIL, GetHTMLResourceText(207, &none, module));
    EXPECT_EQ(E_FAIL, GetHTMLResourceText(208, &none, module));
    EXPECT_EQ(E_FAIL, GetHTMLResourceText(999, &none, module));
    EXPECT_EQ(nullptr, none.m_str);
}

}  // namespace
