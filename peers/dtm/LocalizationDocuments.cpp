/*
 * Holds one parsed XML document per language and answers XPath queries on it with the text of the
 * first selected node. Add parses and stores a document, and Lookup evaluates against the stored
 * tree without changing it. While a query runs, Lookup swaps libxml2's structured error handler
 * for a silent one and then restores it.
 */
#include "LocalizationDocuments.h"

#include <libxml/parser.h>
#include <libxml/xpath.h>

#include "platform/com/Bstr.h"

namespace {

// libxml2 reports XPath errors through a global handler; the answer here is the HRESULT.
void IgnoreXmlError(void*, const xmlError*) {}

}  // namespace

void LocalizationDocuments::FreeDocument::operator()(_xmlDoc* document) const { xmlFreeDoc(document); }

LocalizationDocuments::LocalizationDocuments() = default;
LocalizationDocuments::~LocalizationDocuments() = default;

HRESULT LocalizationDocuments::Add(LCID language, const std::string& utf8Text)
{
    xmlDoc* document = xmlReadMemory(utf8Text.data(), static_cast<int>(utf8Text.size()), "localization.xml", nullptr,
                                     XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    RETURN_HR_IF(E_INVALIDARG, document == nullptr);
    // Reached only after a successful parse, so bad text leaves the language's earlier document in
    // place; a good one replaces and frees it.
    m_documents[language].reset(document);
    return S_OK;
}

bool LocalizationDocuments::Has(LCID language) const { return m_documents.count(language) != 0; }

HRESULT LocalizationDocuments::Lookup(LCID language, const std::wstring& xpath, std::wstring* text) const
{
    RETURN_HR_IF(E_POINTER, text == nullptr);
    text->clear();
    std::wstring query = xpath;
    // "localization/status/" becomes "localization/status"; a query of slashes alone ends up empty
    // and is refused, even for a language that has no document.
    while (!query.empty() && query.back() == L'/')
        query.pop_back();
    RETURN_HR_IF(E_INVALIDARG, query.empty());
    auto found = m_documents.find(language);
    if (found == m_documents.end())
        return S_FALSE;

    xmlXPathContext* context = xmlXPathNewContext(found->second.get());
    RETURN_HR_IF(E_OUTOFMEMORY, context == nullptr);
    context->node = reinterpret_cast<xmlNode*>(found->second.get());
    // Whoever installed a handler before gets it back.
    void* previousContext = xmlStructuredErrorContext;
    const xmlStructuredErrorFunc previousHandler = xmlStructuredError;
    xmlSetStructuredErrorFunc(nullptr, reinterpret_cast<xmlStructuredErrorFunc>(IgnoreXmlError));
    const std::string utf8 = WideToUtf8(query);
    xmlXPathObject* result = xmlXPathEvalExpression(BAD_CAST utf8.c_str(), context);
    // Restored before the result is looked at, so no return path leaves the silent handler
    // installed.
    xmlSetStructuredErrorFunc(previousContext, previousHandler);
    xmlXPathFreeContext(context);
    if (result == nullptr)
        return E_INVALIDARG;

    HRESULT hr = S_FALSE;
    // An expression that yields a number, string or truth value, such as count(...), is not a node
    // set and also answers S_FALSE.
    if (result->type == XPATH_NODESET && result->nodesetval != nullptr && result->nodesetval->nodeNr > 0) {
        // Returns an allocated copy of the node's text, including that of its descendants, which
        // is why it is freed separately from the result object.
        xmlChar* content = xmlNodeGetContent(result->nodesetval->nodeTab[0]);
        *text = content ? Utf8ToWide(reinterpret_cast<const char*>(content)) : L"";
        xmlFree(content);
        hr = S_OK;
    }
    xmlXPathFreeObject(result);
    return hr;
}
