/*
 * Checks how a collection of XML schemas takes in files and how documents are validated against it
 * on loading. The fixture writes two small schemas, one referring to the other, into a folder of
 * its own and creates an empty collection for each test. Tests add files to the collection, attach
 * it to a document, load text and then read the code and reason of the parse error. A schema has
 * to be in the collection before the load that needs it, and so does the schema it refers to.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "XmlTestSupport.h"

namespace {

// The value list is split at blanks, so phase may be "engineering" or "runtime". It is declared at
// the top level, where kCallSchema can refer to it as t:phase.
constexpr const char* kTypesSchema =
    "<Schema name=\"Types\" xmlns=\"urn:schemas-microsoft-com:xml-data\" "
    "xmlns:dt=\"urn:schemas-microsoft-com:datatypes\">"
    "<AttributeType name=\"phase\" dt:type=\"enumeration\" dt:values=\"engineering runtime\"/>"
    "<AttributeType name=\"tag\" dt:type=\"string\"/>"
    "</Schema>";

// The prefix t stands for the namespace x-schema:Types.xml, so t:phase can be resolved only once
// that schema is in the cache. The declaration of id belongs to Call alone, while kind is declared
// for the whole schema.
constexpr const char* kCallSchema =
    "<Schema name=\"Call\" xmlns=\"urn:schemas-microsoft-com:xml-data\" "
    "xmlns:dt=\"urn:schemas-microsoft-com:datatypes\" xmlns:t=\"x-schema:Types.xml\">"
    "<AttributeType name=\"kind\" dt:type=\"enumeration\" dt:values=\"a b\"/>"
    "<ElementType name=\"Call\" content=\"eltOnly\" model=\"closed\">"
    "<AttributeType name=\"id\" dt:type=\"ui4\"/>"
    "<attribute type=\"id\" required=\"yes\"/><attribute type=\"kind\" required=\"no\"/>"
    "<attribute type=\"t:phase\" required=\"no\"/>"
    "</ElementType></Schema>";

class SchemaCacheTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test programs that run at the same time from sharing a folder.
        m_folder = std::filesystem::path(testing::TempDir()) / ("lumivex_schemas_" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_folder);
        Write("Types.xml", kTypesSchema);
        Write("Call.xml", kCallSchema);
        ASSERT_EQ(S_OK, CoCreateInstance(CLSID_XMLSchemaCache, nullptr, CLSCTX_INPROC_SERVER, &m_cache));
    }
    // Also removes the files that single tests wrote. The cache itself is released later, when the
    // fixture is destroyed.
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    void Write(const char* name, const char* text)
    {
        // The stream is closed on return, so an Add that follows reads the complete text. An
        // existing file of that name is replaced.
        std::ofstream file(m_folder / name, std::ios::binary);
        file << text;
    }
    // Locations arrive the platform's way, with a backslash before the file name.
    CComVariant Location(const char* name) const
    {
        // The folder itself has forward slashes here, so the location is mixed, such as
        // "/tmp/folder\Call.xml", and the collection has to cope with that.
        return CComVariant(CComBSTR(Utf8ToWide(m_folder.string() + "\\" + name)));
    }
    // The result is handed back unchecked because some tests expect a particular failure.
    HRESULT Add(const wchar_t* ns, const char* name) { return m_cache->add(CComBSTR(ns), Location(name)); }

    // The document refers to the fixture's cache, so a schema added after this call still counts
    // at the next load. The check is an EXPECT because an ASSERT cannot be used in a function that
    // returns a value.
    CComPtr<IXMLDOMDocument2> DocumentWithCache()
    {
        CComPtr<IXMLDOMDocument2> document = NewDocument();
        CComVariant cache(static_cast<IUnknown*>(m_cache.p));
        EXPECT_EQ(S_OK, document->putref_schemas(cache));
        return document;
    }

    // Text that is refused gives S_FALSE, which is no failure code, so FAILED would miss it. The
    // cause has to be read from the document's parse error afterwards.
    HRESULT Load(IXMLDOMDocument2* document, const wchar_t* text)
    {
        VARIANT_BOOL loaded = VARIANT_FALSE;
        return document->loadXML(CComBSTR(text), &loaded);
    }

    std::filesystem::path m_folder;
    CComPtr<IXMLDOMSchemaCollection> m_cache;
};

TEST_F(SchemaCacheTest, AddReadsTheFileWhateverItRefersTo)
{
    // Call.xml goes in while Types.xml is still absent: adding does not resolve references, only a
    // later load does.
    EXPECT_EQ(S_OK, Add(L"x-schema:Call.xml", "Call.xml"));
    EXPECT_EQ(S_OK, Add(L"x-schema:Types.xml", "Types.xml"));
    // Adding a namespace a second time succeeds but makes no second entry, so three calls leave a
    // length of 2.
    EXPECT_EQ(S_OK, Add(L"x-schema:Call.xml", "Call.xml"));
    LONG length = 0;
    m_cache->get_length(&length);
    EXPECT_EQ(2, length);
    // From here on the refusals differ by cause: no such file, text that is not well formed, a
    // well-formed file whose root is no Schema, and a location that is a number instead of a
    // string.
    EXPECT_EQ(XML_E_RESOURCE_NOT_FOUND, Add(L"x-schema:None.xml", "None.xml"));
    Write("Broken.xml", "<Schema");
    EXPECT_EQ(XML_E_NOT_WELL_FORMED, Add(L"x-schema:Broken.xml", "Broken.xml"));
    Write("Plain.xml", "<NotASchema/>");
    EXPECT_EQ(E_FAIL, Add(L"x-schema:Plain.xml", "Plain.xml"));
    EXPECT_EQ(E_INVALIDARG, m_cache->add(CComBSTR(L"x-schema:X.xml"), CComVariant(3)));
}

TEST_F(SchemaCacheTest, MissingSchemaFailsWithResourceNotFoundNamingIt)
{
    CComPtr<IXMLDOMDocument2> document = DocumentWithCache();
    EXPECT_EQ(S_FALSE, Load(document, L"<Call xmlns=\"x-schema:Call.xml\" id=\"1\"/>"));
    EXPECT_EQ(XML_E_RESOURCE_NOT_FOUND, ParseErrorCode(document));
    EXPECT_NE(std::wstring::npos, ParseErrorReason(document).find(L"Call.xml"));

    // The schema is there, but not the one it refers to.
    ASSERT_EQ(S_OK, Add(L"x-schema:Call.xml", "Call.xml"));
    // The text uses only id and never t:phase, yet the load fails: the reference inside Call.xml
    // is enough to make Types.xml necessary.
    EXPECT_EQ(S_FALSE, Load(document, L"<Call xmlns=\"x-schema:Call.xml\" id=\"1\"/>"));
    EXPECT_EQ(XML_E_RESOURCE_NOT_FOUND, ParseErrorCode(document));
    EXPECT_NE(std::wstring::npos, ParseErrorReason(document).find(L"'x-schema:Types.xml'"));

    ASSERT_EQ(S_OK, Add(L"x-schema:Types.xml", "Types.xml"));
    // The same document object loads the same text once both schemas are there, so the earlier
    // failures leave nothing behind.
    EXPECT_EQ(S_OK, Load(document, L"<Call xmlns=\"x-schema:Call.xml\" id=\"1\"/>"));
}

TEST_F(SchemaCacheTest, DocumentsAreCheckedAgainstTheDeclaredSubset)
{
    ASSERT_EQ(S_OK, Add(L"x-schema:Types.xml", "Types.xml"));
    ASSERT_EQ(S_OK, Add(L"x-schema:Call.xml", "Call.xml"));
    // The refused texts lack the required id, give kind a value outside "a b", use an element the
    // schema does not declare, or give t:phase the value "later". The last text has no namespace,
    // so no schema applies and it passes.
    struct Case {
        const wchar_t* text;
        HRESULT expected;
    } cases[] = {
        {L"<Call xmlns=\"x-schema:Call.xml\" id=\"1\" kind=\"a\"/>", S_OK},
        {L"<Call xmlns=\"x-schema:Call.xml\" kind=\"a\"/>", XML_E_SCHEMA_INVALID},
        {L"<Call xmlns=\"x-schema:Call.xml\" id=\"1\" kind=\"c\"/>", XML_E_SCHEMA_INVALID},
        {L"<Other xmlns=\"x-schema:Call.xml\"/>", XML_E_SCHEMA_INVALID},
        {L"<c:Call xmlns:c=\"x-schema:Call.xml\" xmlns:t=\"x-schema:Types.xml\" id=\"1\" t:phase=\"runtime\"/>", S_OK},
        {L"<c:Call xmlns:c=\"x-schema:Call.xml\" xmlns:t=\"x-schema:Types.xml\" id=\"1\" t:phase=\"later\"/>",
         XML_E_SCHEMA_INVALID},
        {L"<Free a=\"1\"><Any/></Free>", S_OK},
    };
    for (const Case& c : cases) {
        CComPtr<IXMLDOMDocument2> document = DocumentWithCache();
        HRESULT hr = Load(document, c.text);
        // Every refusal looks the same in the result of loadXML, namely S_FALSE; the table's code
        // is compared with the parse error below.
        EXPECT_EQ(c.expected == S_OK ? S_OK : S_FALSE, hr) << WideToUtf8(std::wstring_view(c.text));
        if (c.expected != S_OK) {
            EXPECT_EQ(c.expected, ParseErrorCode(document)) << WideToUtf8(std::wstring_view(c.text));
        }
    }
}

TEST_F(SchemaCacheTest, LoadReportsTheFirstFindingInDocumentOrderAndEntityFailuresBeforeAny)
{
    ASSERT_EQ(S_OK, Add(L"x-schema:Types.xml", "Types.xml"));
    ASSERT_EQ(S_OK, Add(L"x-schema:Call.xml", "Call.xml"));
    const std::wstring manyReferences = [] {
        std::wstring text;
        for (int i = 0; i < 2000; ++i)
            text += L"&e;";
        return text;
    }();
    // With 2000 references to an entity of 10000 characters, some 16,000 characters of source
    // would expand to 20,000,000.
    const std::wstring bigEntity = L"<!DOCTYPE r [<!ENTITY e \"" + std::wstring(10000, L'x') + L"\">]>";
    // The texts hold rival errors to fix which one is reported. In the first, one Call lacks id
    // and the next has a bad kind, and only the missing id shows. In the last, merely declaring
    // the prefix m asks for its schema, and that comes before the missing id of the Call inside.
    struct Case {
        const char* name;
        std::wstring text;
        HRESULT code;
        const wchar_t* reasonPart;
    } cases[] = {
        {"the first invalid element names the reason",
         L"<r><Call xmlns=\"x-schema:Call.xml\" kind=\"a\"/><Call xmlns=\"x-schema:Call.xml\" id=\"1\" kind=\"c\"/></r>",
         XML_E_SCHEMA_INVALID, L"Required attribute 'id'"},
        {"an element from an entity is checked where it lands",
         L"<!DOCTYPE r [<!ENTITY bad \"<Call xmlns='x-schema:Call.xml' id='1' kind='c'/>\">]><r>&bad;</r>",
         XML_E_SCHEMA_INVALID, L"enumerated values"},
        {"an attribute value from an entity is checked expanded",
         L"<!DOCTYPE r [<!ENTITY k \"a\">]><r><Call xmlns=\"x-schema:Call.xml\" id=\"1\" kind=\"&k;\"/></r>", S_OK,
         nullptr},
        {"an entity beyond its budget fails before an earlier invalid element",
         bigEntity + L"<r><Call xmlns=\"x-schema:Call.xml\"/>" + manyReferences + L"</r>", XML_E_NOT_WELL_FORMED,
         L"Entity expansion"},
        {"a missing schema is found before the elements below it",
         L"<r xmlns:m=\"x-schema:Missing.xml\"><Call xmlns=\"x-schema:Call.xml\"/></r>", XML_E_RESOURCE_NOT_FOUND,
         L"x-schema:Missing.xml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CComPtr<IXMLDOMDocument2> document = DocumentWithCache();
        EXPECT_EQ(c.code == S_OK ? S_OK : S_FALSE, Load(document, c.text.c_str()));
        EXPECT_EQ(c.code, ParseErrorCode(document));
        // A null part marks the text that loads and so has no reason to search.
        if (c.reasonPart) {
            const std::wstring reason = ParseErrorReason(document);
            EXPECT_NE(std::wstring::npos, reason.find(c.reasonPart)) << WideToUtf8(reason);
        }
    }
}

TEST_F(SchemaCacheTest, WithoutExternalResolutionMissingSchemasAreNotLookedFor)
{
    // This document gets no cache. Its Call lacks the required id, so the S_OK also shows that
    // nothing was validated.
    CComPtr<IXMLDOMDocument2> document = NewDocument();
    ASSERT_EQ(S_OK, document->put_resolveExternals(VARIANT_FALSE));
    EXPECT_EQ(S_OK, Load(document, L"<Call xmlns=\"x-schema:Call.xml\"/>"));
}

}  // namespace
