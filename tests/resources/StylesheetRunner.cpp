/*
 * Runs an XSLT stylesheet over a page document and returns either the serialized result or an
 * error text. Both entry points parse their document with the same options, one from a path and
 * one from memory, and pass the raw pointer to one shared helper. That helper takes ownership,
 * parses the stylesheet, strips whitespace text from both trees, compiles, transforms and
 * serializes. A step that fails ends the run with ok false and a text naming the step. A separate
 * helper builds paths below the source folder.
 */
#include "tests/resources/StylesheetRunner.h"

#include <cstdlib>
#include <memory>

#include <libxml/parser.h>
#include <libxslt/transform.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

namespace {

struct DocumentFree {
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};
struct StylesheetFree {
    void operator()(xsltStylesheet* stylesheet) const { xsltFreeStylesheet(stylesheet); }
};
using DocumentPtr = std::unique_ptr<xmlDoc, DocumentFree>;
using StylesheetPtr = std::unique_ptr<xsltStylesheet, StylesheetFree>;

// Page documents and stylesheets come from the module; nothing is fetched from outside.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOBLANKS;

bool WhitespaceOnly(const xmlChar* text)
{
    // Null content counts as whitespace, just as an empty string does.
    for (; text && *text; ++text)
        if (*text != ' ' && *text != '\t' && *text != '\n' && *text != '\r')
            return false;
    return true;
}

// The document loader drops every whitespace-only text node; so does this, so that a stylesheet
// relying on one fails here as it would in the module.
void DropWhitespaceText(xmlNode* node)
{
    for (xmlNode* child = node->children; child;) {
        // Read before the child may be freed, since its next pointer is gone afterwards.
        xmlNode* next = child->next;
        if (child->type == XML_TEXT_NODE && WhitespaceOnly(child->content)) {
            xmlUnlinkNode(child);
            xmlFreeNode(child);
        } else if (child->type == XML_ELEMENT_NODE) {
            DropWhitespaceText(child);
        }
        child = next;
    }
}

StylesheetResult Apply(const std::string& stylesheetPath, xmlDoc* rawDocument)
{
    // Takes ownership before the first return, so each way out frees the document.
    DocumentPtr document(rawDocument);
    if (!document)
        return {false, "page document does not parse"};
    DocumentPtr stylesheetDocument(xmlReadFile(stylesheetPath.c_str(), nullptr, kParseOptions));
    if (!stylesheetDocument)
        return {false, "stylesheet does not parse: " + stylesheetPath};
    DropWhitespaceText(reinterpret_cast<xmlNode*>(stylesheetDocument.get()));
    DropWhitespaceText(reinterpret_cast<xmlNode*>(document.get()));
    StylesheetPtr stylesheet(xsltParseStylesheetDoc(stylesheetDocument.get()));
    if (!stylesheet)
        return {false, "stylesheet does not compile: " + stylesheetPath};
    // libxslt takes the document over when compiling succeeds; on failure it stays with the
    // caller. The release therefore has to follow the null check.
    stylesheetDocument.release();  // owned by the stylesheet now
    DocumentPtr result(xsltApplyStylesheet(stylesheet.get(), document.get(), nullptr));
    if (!result)
        return {false, "transformation failed"};
    xmlChar* text = nullptr;
    int length = 0;
    if (xsltSaveResultToString(&text, &length, result.get(), stylesheet.get()) != 0)
        return {false, "result does not serialize"};
    // An empty result can leave text null with length 0, and a std::string must not be built from
    // null.
    std::string output(text ? reinterpret_cast<const char*>(text) : "", static_cast<size_t>(length));
    xmlFree(text);
    return {true, output};
}

}  // namespace

StylesheetResult ApplyStylesheetFile(const std::string& stylesheetPath, const std::string& documentPath)
{
    return Apply(stylesheetPath, xmlReadFile(documentPath.c_str(), nullptr, kParseOptions));
}

StylesheetResult ApplyStylesheetText(const std::string& stylesheetPath, const std::string& documentText)
{
    return Apply(stylesheetPath, xmlReadMemory(documentText.data(), static_cast<int>(documentText.size()),
                                               "page.xml", nullptr, kParseOptions));
}

std::string SourcePath(const std::string& relative)
{
    // A variable that is set but empty counts as unset.
    const char* root = std::getenv("LUMIVEX_SOURCE_DIR");
    return std::string(root && *root ? root : LUMIVEX_COMPILED_SOURCE_DIR) + "/" + relative;
}
