/*
 * Loads XML documents against the schemas of the frame's folder and checks that valid ones are
 * accepted and answer XPath queries, while broken ones are refused. The fixture fills a fresh
 * loader before each of its tests, so a document can be loaded straight away. The texts are
 * literals, the result of FunctionsDocument or the output of WriteFunctionCallDocument. Accepted
 * documents are read back through the static Select, which takes the document or a node as its
 * starting point.
 */
#include <gtest/gtest.h>

#include "FrameSchemaLoader.h"
#include "peers/frame/FrameSchemaFolder.h"
#include "peers/frame/FunctionCallDocument.h"

namespace {

// The two tabs between the attributes are plain white space to an XML parser and belong to neither
// value.
constexpr const wchar_t* kOperationPhaseDocument =
    L"<?xml version=\"1.0\" ?><FDT xmlns=\"x-schema:FDTOperationPhaseSchema.xml\"\t\toperationPhase=\"notSupported\"/>";

// Declares the prefixes fdt and appId on the root, so a body can use them without declaring them
// again. The body goes in unescaped and must therefore bring its own balanced markup.
std::wstring FunctionsDocument(const std::wstring& body)
{
    return L"<?xml version=\"1.0\"?><FDT xmlns=\"x-schema:DTMFunctionsSchema.xml\""
           L" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\" xmlns:appId=\"x-schema:FDTApplicationIdSchema.xml\">"
           L"<DtmFunctions>" +
           body + L"</DtmFunctions></FDT>";
}

// Function 21 sits inside function 20, not beside it, so a query has to search at any depth to
// find it.
const std::wstring kFunctions = FunctionsDocument(
    L"<StandardFunctions>"
    L"<StandardFunction functionId=\"1\" fdt:name=\"Offline parameterize\">"
    L"<appId:ApplicationId applicationId=\"fdtOfflineParameterize\"/></StandardFunction>"
    L"</StandardFunctions><Functions>"
    L"<Function functionId=\"20\" fdt:name=\"Diagnosis\"><appId:ApplicationId applicationId=\"fdtDiagnosis\"/>"
    L"<Function functionId=\"21\" fdt:name=\"Diagnosis details\"/></Function>"
    L"<Function functionId=\"30\" fdt:name=\"MainOperation\"/>"
    L"</Functions>");

class FrameSchemasTest : public ::testing::Test {
protected:
    // A failed ASSERT here makes gtest skip the test body, so no test runs against a loader
    // without its schemas.
    void SetUp() override
    {
        std::wstring failed;
        ASSERT_EQ(S_OK, loader.AddSchemas(FrameSchemaFolder(), &failed)) << WideToUtf8(failed);
    }

    // Drops the document and hands back the bare HRESULT, for cases where just acceptance or
    // refusal matters.
    HRESULT Load(const std::wstring& text)
    {
        CComPtr<IXMLDOMDocument2> document;
        return loader.Load(text, document);
    }

    FrameSchemaLoader loader;
};

TEST_F(FrameSchemasTest, OperationPhaseDocumentAsInitWritesItLoads)
{
    CComPtr<IXMLDOMDocument2> document;
    std::wstring reason;
    ASSERT_EQ(S_OK, loader.Load(kOperationPhaseDocument, document, &reason)) << WideToUtf8(reason);
    EXPECT_EQ(L"notSupported", FrameSchemaLoader::Select(document, L"FDT/@operationPhase"));
}

TEST_F(FrameSchemasTest, FunctionCallDocumentLoadsAndAnswersTheQueriesOfInit)
{
    for (const wchar_t* phase : {L"engineering", L"commissioning", L"runtime", L"notSupported", L""}) {
        CComPtr<IXMLDOMDocument2> document;
        std::wstring reason;
        ASSERT_EQ(S_OK, loader.Load(WriteFunctionCallDocument(12, phase), document, &reason)) << WideToUtf8(reason);
        EXPECT_EQ(L"12", FrameSchemaLoader::Select(document, L"FDT/FDTFunctionCall/@func:functionId"));
        EXPECT_EQ(*phase ? phase : L"<none>",
                  FrameSchemaLoader::Select(document, L"*/FDTFunctionCall/@ops:operationPhase"));
    }
}

TEST_F(FrameSchemasTest, FunctionsDocumentLoadsAndAnswersTheQueriesOfInit)
{
    CComPtr<IXMLDOMDocument2> document;
    std::wstring reason;
    ASSERT_EQ(S_OK, loader.Load(kFunctions, document, &reason)) << WideToUtf8(reason);

    CComPtr<IXMLDOMNode> standard;
    // selectSingleNode answers S_FALSE when nothing matches, so asserting S_OK also ensures that
    // the relative queries below start from a real node.
    ASSERT_EQ(S_OK, document->selectSingleNode(CComBSTR(L"//StandardFunction[@functionId=1]"), &standard));
    EXPECT_EQ(L"fdtOfflineParameterize", FrameSchemaLoader::Select(standard, L"appId:ApplicationId/@applicationId"));
    EXPECT_EQ(L"Offline parameterize", FrameSchemaLoader::Select(standard, L"@fdt:name"));
    EXPECT_EQ(L"Diagnosis details", FrameSchemaLoader::Select(document, L"//*[@functionId=21]/@fdt:name"));
    EXPECT_EQ(L"MainOperation", FrameSchemaLoader::Select(document, L"//Function[@functionId=30]/@fdt:name"));
}

// A case should be wrong in one respect alone, or it could be refused for a different reason than
// the one it names.
TEST_F(FrameSchemasTest, DocumentsThatBreakTheSchemasDoNotLoad)
{
    struct Case {
        const char* what;
        std::wstring text;
    };
    const Case cases[] = {
        {"unknown operation phase",
         L"<FDT xmlns=\"x-schema:FDTOperationPhaseSchema.xml\" operationPhase=\"someday\"/>"},
        {"operation phase missing", L"<FDT xmlns=\"x-schema:FDTOperationPhaseSchema.xml\"/>"},
        {"function call without function id",
         L"<FDT xmlns=\"x-schema:DTMFunctionCallSchema.xml\"><FDTFunctionCall/></FDT>"},
        {"function call with an unknown phase", WriteFunctionCallDocument(3, L"later")},
        {"standard function without id",
         FunctionsDocument(L"<StandardFunctions><StandardFunction fdt:name=\"x\"/></StandardFunctions>")},
        {"function without name", FunctionsDocument(L"<Functions><Function functionId=\"4\"/></Functions>")},
        {"undeclared element", FunctionsDocument(L"<Extras/>")},
        {"schema outside the folder", L"<FDT xmlns=\"x-schema:UnknownSchema.xml\"/>"},
    };
    // Comparing with S_OK lets S_FALSE count as a refusal too. EXPECT keeps the loop going, so one
    // accepted document does not hide the cases after it.
    for (const Case& c : cases)
        EXPECT_NE(S_OK, Load(c.text)) << c.what;
}

// Stands outside the fixture because SetUp would already have filled the loader from the right
// folder.
TEST(FrameSchemaFolderLoadingTest, SchemasDoNotLoadFromAnotherFolder)
{
    FrameSchemaLoader loader;
    EXPECT_EQ(XML_E_RESOURCE_NOT_FOUND, loader.AddSchemas(FrameSchemaFolder() + L"/missing"));
}

}  // namespace
