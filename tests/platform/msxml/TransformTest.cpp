#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "XmlTestSupport.h"

namespace {

constexpr const wchar_t* kStylesheet =
    L"<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
    L"<xsl:output method=\"html\"/>"
    L"<xsl:template match=\"/MENU\"><table><xsl:for-each select=\"ITEM\"><tr><td><xsl:value-of "
    L"select=\"@label\"/></td></tr></xsl:for-each></table></xsl:template></xsl:stylesheet>";

TEST(TransformTest, SmallDocumentBySmallStylesheet)
{
    CComPtr<IXMLDOMDocument2> document = LoadDocument(L"<MENU><ITEM label=\"A\"/><ITEM label=\"\u00c4\"/></MENU>");
    CComPtr<IXMLDOMDocument2> stylesheet = LoadDocument(kStylesheet);
    CComBSTR result;
    ASSERT_EQ(S_OK, document->transformNode(stylesheet, &result));
    EXPECT_EQ(L"<table>\n<tr><td>A</td></tr>\n<tr><td>\u00c4</td></tr>\n</table>\n", result.Str());
    // The compiled stylesheet is reused; the same call gives the same text.
    CComBSTR again;
    ASSERT_EQ(S_OK, document->transformNode(stylesheet, &again));
    EXPECT_EQ(result.Str(), again.Str());
}

TEST(TransformTest, OutputMethodIsHonoured)
{
    CComPtr<IXMLDOMDocument2> document = LoadDocument(L"<a>x</a>");
    CComPtr<IXMLDOMDocument2> stylesheet = LoadDocument(
        L"<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
        L"<xsl:output method=\"text\"/><xsl:template match=\"/\">[<xsl:value-of select=\"a\"/>]</xsl:template>"
        L"</xsl:stylesheet>");
    CComBSTR result;
    ASSERT_EQ(S_OK, document->transformNode(stylesheet, &result));
    EXPECT_EQ(L"[x]", result.Str());
}

TEST(TransformTest, StylesheetsCannotReadFiles)
{
    std::string path = testing::TempDir() + "lumivex_xslt_secret_" + std::to_string(::getpid()) + ".xml";
    {
        std::ofstream file(path);
        file << "<secret>SECRET-CONTENT</secret>";
    }
    CComPtr<IXMLDOMDocument2> document = LoadDocument(L"<a/>");
    std::wstring text = L"<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                        L"<xsl:output method=\"text\"/><xsl:template match=\"/\">[<xsl:value-of select=\"document('" +
                        Utf8ToWide(path) + L"')\"/>]</xsl:template></xsl:stylesheet>";
    CComPtr<IXMLDOMDocument2> stylesheet = LoadDocument(text.c_str());
    CComBSTR result;
    HRESULT hr = document->transformNode(stylesheet, &result);
    EXPECT_EQ(std::wstring::npos, result.Str().find(L"SECRET")) << hr;
    std::remove(path.c_str());
}

TEST(TransformTest, NoStylesheetFails)
{
    CComPtr<IXMLDOMDocument2> document = LoadDocument(L"<a/>");
    CComPtr<IXMLDOMDocument2> notAStylesheet = LoadDocument(L"<b/>");
    CComBSTR result;
    EXPECT_TRUE(FAILED(document->transformNode(notAStylesheet, &result)));
}

}  // namespace
