/*
 * Runs stylesheets over documents held in memory and compares the text that comes out. Both sides
 * are loaded from literals and handed to transformNode, or to TransformNodeToUtf8 for the same
 * text in UTF-8. A stylesheet is itself a document that can be edited between two transforms, so
 * several tests transform repeatedly to show that a compiled form is reused only while it matches
 * the current tree.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>

#include "XmlTestSupport.h"

namespace {

// The template matches MENU directly and writes one table row for each ITEM. It contains no line
// breaks of its own.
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
    // The line breaks come from the html output method, not from the stylesheet. The letter U+00C4
    // has to arrive as a character and not as an entity.
    EXPECT_EQ(L"<table>\n<tr><td>A</td></tr>\n<tr><td>\u00c4</td></tr>\n</table>\n", result.Str());
    // The compiled stylesheet is reused; the same call gives the same text.
    CComBSTR again;
    ASSERT_EQ(S_OK, document->transformNode(stylesheet, &again));
    EXPECT_EQ(result.Str(), again.Str());
    // As UTF-8 the same text, of the document or of one element.
    std::string utf8;
    ASSERT_EQ(S_OK, TransformNodeToUtf8(document, stylesheet, &utf8));
    EXPECT_EQ(WideToUtf8(result.m_str), utf8);
    // For an element the expected text is not spelled out: the UTF-8 result only has to agree with
    // what transformNode gives for the same node.
    CComPtr<IXMLDOMNode> menu = SelectOne(document, L"MENU");
    CComBSTR ofElement;
    ASSERT_EQ(S_OK, menu->transformNode(stylesheet, &ofElement));
    ASSERT_EQ(S_OK, TransformNodeToUtf8(menu, stylesheet, &utf8));
    EXPECT_EQ(WideToUtf8(ofElement.m_str), utf8);
    EXPECT_EQ(E_INVALIDARG, TransformNodeToUtf8(document, nullptr, &utf8));
}

TEST(TransformTest, OutputMethodIsHonoured)
{
    CComPtr<IXMLDOMDocument2> document = LoadDocument(L"<a>x</a>");
    CComPtr<IXMLDOMDocument2> stylesheet = LoadDocument(
        L"<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
        L"<xsl:output method=\"text\"/><xsl:template match=\"/\">[<xsl:value-of select=\"a\"/>]</xsl:template>"
        L"</xsl:stylesheet>");
    CComBSTR result;
    // With the text method neither tags nor an XML declaration are written, so the value "x"
    // between the literal brackets gives exactly "[x]".
    ASSERT_EQ(S_OK, document->transformNode(stylesheet, &result));
    EXPECT_EQ(L"[x]", result.Str());
}

TEST(TransformTest, StylesheetsCannotReadFiles)
{
    std::string path = testing::TempDir() + "lumivex_xslt_secret_" + std::to_string(::getpid()) + ".xml";
    {
        // The inner block closes the stream, so the content is on disk before the stylesheet asks
        // for it.
        std::ofstream file(path);
        file << "<secret>SECRET-CONTENT</secret>";
    }
    CComPtr<IXMLDOMDocument2> document = LoadDocument(L"<a/>");
    std::wstring text = L"<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                        L"<xsl:output method=\"text\"/><xsl:template match=\"/\">[<xsl:value-of select=\"document('" +
                        Utf8ToWide(path) + L"')\"/>]</xsl:template></xsl:stylesheet>";
    CComPtr<IXMLDOMDocument2> stylesheet = LoadDocument(text.c_str());
    CComBSTR result;
    // The result code is only printed on a mismatch. Whether the transform fails or runs with an
    // empty value is left open; what counts is that the file's content does not appear.
    HRESULT hr = document->transformNode(stylesheet, &result);
    EXPECT_EQ(std::wstring::npos, result.Str().find(L"SECRET")) << hr;
    std::remove(path.c_str());
}

TEST(TransformTest, AnEditedStylesheetIsCompiledAgainAndAReloadOfTheSameTextIsNot)
{
    // Each bracket sits in an xsl:text of its own, so an edit at either end shows in the result.
    // Unedited, the labels A and B give "[AB]".
    constexpr const wchar_t* kLabels =
        L"<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
        L"<xsl:output method=\"text\"/><xsl:template match=\"/MENU\"><xsl:text>[</xsl:text>"
        L"<xsl:for-each select=\"ITEM\"><xsl:value-of select=\"@label\"/></xsl:for-each>"
        L"<xsl:text>]</xsl:text></xsl:template></xsl:stylesheet>";
    CComPtr<IXMLDOMDocument2> document = LoadDocument(L"<MENU><ITEM label=\"A\" name=\"a\"/><ITEM label=\"B\" name=\"b\"/></MENU>");
    auto transformed = [&](IXMLDOMNode* stylesheet) {
        CComBSTR result;
        EXPECT_EQ(S_OK, document->transformNode(stylesheet, &result));
        return result.Str();
    };
    struct Case {
        const char* edit;
        std::function<void(IXMLDOMDocument2*)> apply;
        const wchar_t* result;
    };
    // SelectOne is expected to give the first match in document order, so the edits of xsl:text
    // hit the opening bracket: replacing it gives "<AB]", with the "<" unescaped under the text
    // method, and removing it gives "AB]". An ASSERT that fails in one of these functions leaves
    // only that function, and the loop goes on.
    const Case cases[] = {
        {"none", [](IXMLDOMDocument2*) {}, L"[AB]"},
        {"attribute set",
         [](IXMLDOMDocument2* s) {
             CComQIPtr<IXMLDOMElement> valueOf(SelectOne(s, L"//xsl:value-of"));
             ASSERT_EQ(S_OK, valueOf->setAttribute(CComBSTR(L"select"), CComVariant(L"@name")));
         },
         L"[ab]"},
        {"text replaced",
         [](IXMLDOMDocument2* s) { ASSERT_EQ(S_OK, SelectOne(s, L"//xsl:text")->put_text(CComBSTR(L"<"))); },
         L"<AB]"},
        {"node removed",
         [](IXMLDOMDocument2* s) {
             CComPtr<IXMLDOMNode> first = SelectOne(s, L"//xsl:text");
             CComPtr<IXMLDOMNode> parent;
             ASSERT_EQ(S_OK, first->get_parentNode(&parent));
             CComPtr<IXMLDOMNode> removed;
             ASSERT_EQ(S_OK, parent->removeChild(first, &removed));
         },
         L"AB]"},
        {"node appended",
         [](IXMLDOMDocument2* s) {
             CComPtr<IXMLDOMNode> text = SelectOne(s, L"//xsl:text");
             CComPtr<IXMLDOMNode> copy;
             // The copy has to be deep. A shallow one would be an empty xsl:text, and the result
             // would stay "[AB]" instead of "[AB][".
             ASSERT_EQ(S_OK, text->cloneNode(VARIANT_TRUE, &copy));
             CComPtr<IXMLDOMNode> appended;
             ASSERT_EQ(S_OK, SelectOne(s, L"//xsl:template")->appendChild(copy, &appended));
         },
         L"[AB]["},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit);
        CComPtr<IXMLDOMDocument2> stylesheet = LoadDocument(kLabels);
        // The edits select with the prefix xsl, which has to be bound before they run.
        stylesheet->setProperty(CComBSTR(L"SelectionNamespaces"),
                                CComVariant(L"xmlns:xsl='http://www.w3.org/1999/XSL/Transform'"));
        // Transforming before the edit matters: it lets a compiled form come into being that the
        // edit then has to make obsolete.
        EXPECT_EQ(L"[AB]", transformed(stylesheet));
        c.apply(stylesheet);
        EXPECT_EQ(c.result, transformed(stylesheet));
        // Loaded again from the same text, the stylesheet is the unedited one.
        CComPtr<IXMLDOMDocument2> reloaded = LoadDocument(kLabels);
        EXPECT_EQ(L"[AB]", transformed(reloaded));
        VARIANT_BOOL loaded = VARIANT_FALSE;
        // Here the edited object itself takes the original text again, so the result has to follow
        // its new content and not the edit.
        ASSERT_EQ(S_OK, stylesheet->loadXML(CComBSTR(kLabels), &loaded));
        EXPECT_EQ(L"[AB]", transformed(stylesheet));
    }
}

TEST(TransformTest, NoStylesheetFails)
{
    CComPtr<IXMLDOMDocument2> document = LoadDocument(L"<a/>");
    // A root element outside the XSLT namespace could serve as a stylesheet only with an
    // xsl:version attribute, which this one lacks. Any failure code will do.
    CComPtr<IXMLDOMDocument2> notAStylesheet = LoadDocument(L"<b/>");
    CComBSTR result;
    EXPECT_TRUE(FAILED(document->transformNode(notAStylesheet, &result)));
}

}  // namespace
