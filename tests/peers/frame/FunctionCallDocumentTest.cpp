/*
 * Parses the text written by WriteFunctionCallDocument with libxml2 and checks function id, phase
 * and escaping by XPath. No schema is loaded, so these tests cover the markup and its namespaces
 * alone. Parse hands the tree to an owning pointer, and Select borrows that tree to return the
 * first match as UTF-8 text.
 */
#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <memory>

#include "peers/frame/FunctionCallDocument.h"
#include "platform/com/Bstr.h"

namespace {

struct DocumentDeleter {
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};
using Document = std::unique_ptr<xmlDoc, DocumentDeleter>;

// Gives null when the text is not well-formed, because no recovery option is set; the tests assert
// on the pointer before they query.
Document Parse(const std::wstring& text)
{
    const std::string utf8 = WideToUtf8(text);
    return Document(xmlReadMemory(utf8.data(), static_cast<int>(utf8.size()), nullptr, nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
}

// The text of the first node the query selects, with the document's own prefixes; "<none>" if nothing.
std::string Select(xmlDoc* document, const char* query)
{
    std::unique_ptr<xmlXPathContext, decltype(&xmlXPathFreeContext)> context(xmlXPathNewContext(document),
                                                                            xmlXPathFreeContext);
    // In XPath 1.0 a name without prefix means no namespace, so elements under the document's
    // default namespace need the prefix call. Matching goes by URI, whatever prefix the document
    // itself uses.
    xmlXPathRegisterNs(context.get(), BAD_CAST "call", BAD_CAST "x-schema:DTMFunctionCallSchema.xml");
    xmlXPathRegisterNs(context.get(), BAD_CAST "func", BAD_CAST "x-schema:DTMFunctionsSchema.xml");
    xmlXPathRegisterNs(context.get(), BAD_CAST "ops", BAD_CAST "x-schema:FDTOperationPhaseSchema.xml");
    std::unique_ptr<xmlXPathObject, decltype(&xmlXPathFreeObject)> result(
        xmlXPathEvalExpression(BAD_CAST query, context.get()), xmlXPathFreeObject);
    if (!result || !result->nodesetval || result->nodesetval->nodeNr == 0)
        return "<none>";
    // libxml2 returns an allocated copy, which is freed once the string has taken its text.
    xmlChar* content = xmlNodeGetContent(result->nodesetval->nodeTab[0]);
    std::string text(reinterpret_cast<const char*>(content));
    xmlFree(content);
    return text;
}

TEST(FunctionCallDocumentTest, NamesTheFunctionAndThePhaseUnderTheirSchemas)
{
    Document document = Parse(WriteFunctionCallDocument(12, L"commissioning"));
    ASSERT_TRUE(document);
    EXPECT_EQ("12", Select(document.get(), "/call:FDT/call:FDTFunctionCall/@func:functionId"));
    EXPECT_EQ("commissioning", Select(document.get(), "/call:FDT/call:FDTFunctionCall/@ops:operationPhase"));
}

TEST(FunctionCallDocumentTest, PhaseIsLeftOutWhenEmpty)
{
    const std::wstring text = WriteFunctionCallDocument(-3, L"");
    // Searching the raw text finds a prefixed attribute; a bare xmlns:ops declaration would not
    // match, as no colon follows its ops.
    EXPECT_EQ(std::wstring::npos, text.find(L"ops:"));
    Document document = Parse(text);
    ASSERT_TRUE(document);
    EXPECT_EQ("-3", Select(document.get(), "/call:FDT/call:FDTFunctionCall/@func:functionId"));
    EXPECT_EQ("<none>", Select(document.get(), "//@ops:operationPhase"));
}

TEST(FunctionCallDocumentTest, PhaseTextCannotChangeTheDocument)
{
    // Written raw, the quote would end the attribute and the slash would close the element,
    // leaving Injected as an element of its own. Escaped, the same characters come back as the
    // attribute's value.
    Document document = Parse(WriteFunctionCallDocument(1, L"runtime\"/><Injected a=\"&'<"));
    ASSERT_TRUE(document);
    EXPECT_EQ("runtime\"/><Injected a=\"&'<", Select(document.get(), "//@ops:operationPhase"));
    EXPECT_EQ("<none>", Select(document.get(), "//call:Injected"));
}

}  // namespace
