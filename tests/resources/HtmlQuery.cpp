/*
 * Parses a page once with libxml2 and answers XPath queries from that tree until the destructor
 * frees it. If parsing gave no document, queries answer 0 or an empty text, so a caller that must
 * tell this from "nothing found" asks Parsed() first.
 */
#include "tests/resources/HtmlQuery.h"

HtmlQuery::HtmlQuery(const std::string& html)
{
    m_document = htmlReadMemory(html.data(), static_cast<int>(html.size()), "page.html", "UTF-8",
                                HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
    if (m_document)
        m_context = xmlXPathNewContext(m_document);
}

HtmlQuery::~HtmlQuery()
{
    // The context points into the document, so it is freed first.
    if (m_context)
        xmlXPathFreeContext(m_context);
    if (m_document)
        xmlFreeDoc(m_document);
}

int HtmlQuery::Count(const std::string& expression) const
{
    if (!m_context)
        return 0;
    xmlXPathObjectPtr result = xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(expression.c_str()), m_context);
    int count = 0;
    if (result && result->type == XPATH_NODESET && result->nodesetval)
        count = result->nodesetval->nodeNr;
    xmlXPathFreeObject(result);
    return count;
}

std::string HtmlQuery::Text(const std::string& expression) const
{
    if (!m_context)
        return "";
    // For a node set, string() gives the text of the first node in document order; numbers and
    // booleans become text too.
    const std::string wrapped = "string(" + expression + ")";
    xmlXPathObjectPtr result = xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(wrapped.c_str()), m_context);
    std::string text;
    if (result && result->type == XPATH_STRING && result->stringval)
        text = reinterpret_cast<const char*>(result->stringval);
    xmlXPathFreeObject(result);
    return text;
}
