/*
 * Prepares libxml2 and libxslt for the DOM classes and converts between their UTF-8 text and
 * BSTRs. The set-up is process-wide and runs once, while error silencing is scoped: an object
 * swaps the handlers in its constructor and puts the structured one back in its destructor. The
 * text helpers return copies, so no result points into a tree.
 */
#include "LibxmlSupport.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxslt/documents.h>
#include <libxslt/security.h>
#include <libxslt/xsltutils.h>

#include <mutex>

namespace msxml {

namespace {

void IgnoreStructuredError(void*, xmlErrorPtr) {}
void IgnoreGenericError(void*, const char*, ...) {}

// Stylesheets never load other documents: imports, includes and document() are refused.
xmlDocPtr RefuseDocumentLoad(const xmlChar*, xmlDictPtr, int, void*, xsltLoadType) { return nullptr; }

}  // namespace

void EnsureLibrariesReady()
{
    // Concurrent first callers wait here until the set-up has finished, so none goes on with
    // half-set preferences.
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        xsltSetLoaderFunc(RefuseDocumentLoad);
        xsltSecurityPrefsPtr prefs = xsltNewSecurityPrefs();
        xsltSetSecurityPrefs(prefs, XSLT_SECPREF_READ_FILE, xsltSecurityForbid);
        xsltSetSecurityPrefs(prefs, XSLT_SECPREF_WRITE_FILE, xsltSecurityForbid);
        xsltSetSecurityPrefs(prefs, XSLT_SECPREF_CREATE_DIRECTORY, xsltSecurityForbid);
        xsltSetSecurityPrefs(prefs, XSLT_SECPREF_READ_NETWORK, xsltSecurityForbid);
        xsltSetSecurityPrefs(prefs, XSLT_SECPREF_WRITE_NETWORK, xsltSecurityForbid);
        // libxslt keeps this pointer rather than a copy, so prefs must not be freed here.
        xsltSetDefaultSecurityPrefs(prefs);
        xsltSetGenericErrorFunc(nullptr, IgnoreGenericError);
    });
}

LibxmlErrorsSilenced::LibxmlErrorsSilenced()
    : m_previousContext(xmlStructuredErrorContext),
      m_previousHandler(reinterpret_cast<void*>(xmlStructuredError))
{
    xmlSetStructuredErrorFunc(nullptr, IgnoreStructuredError);
    xmlSetGenericErrorFunc(nullptr, IgnoreGenericError);
}

LibxmlErrorsSilenced::~LibxmlErrorsSilenced()
{
    // Restores what the constructor saw, so nested objects must end in reverse order.
    xmlSetStructuredErrorFunc(m_previousContext, reinterpret_cast<xmlStructuredErrorFunc>(m_previousHandler));
    xmlSetGenericErrorFunc(nullptr, nullptr);
}

HRESULT NewBstr(std::string_view utf8, BSTR* out)
{
    RETURN_HR_IF(E_POINTER, out == nullptr);
    *out = Utf8ToBstr(utf8);
    return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT NewBstr(std::wstring_view text, BSTR* out)
{
    RETURN_HR_IF(E_POINTER, out == nullptr);
    *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

std::string QualifiedName(xmlNodePtr node)
{
    if (node == nullptr)
        return {};
    std::string name(Utf8View(node->name));
    // The type test comes first because other node structures, such as a document, hold something
    // else where ns lies. Prefix "a" and name "b" give "a:b".
    if ((node->type == XML_ELEMENT_NODE || node->type == XML_ATTRIBUTE_NODE) && node->ns && node->ns->prefix)
        return std::string(Utf8View(node->ns->prefix)) + ":" + name;
    return name;
}

std::string NodeText(xmlNodePtr node)
{
    xmlChar* content = xmlNodeGetContent(node);
    // Null content becomes an empty string; the copy must precede xmlFree.
    std::string text(Utf8View(content));
    xmlFree(content);
    return text;
}

bool IsWhitespaceOnly(std::string_view text)
{
    for (char c : text) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            return false;
    }
    // Empty text also counts as white space, but a no-break space does not.
    return true;
}

}  // namespace msxml
