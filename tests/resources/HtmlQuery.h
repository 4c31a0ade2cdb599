#pragma once
// A generated page parsed as the browser's HTML parser sees it (names in lower case), with XPath.
#include <memory>
#include <string>

#include <libxml/HTMLparser.h>
#include <libxml/xpath.h>

class HtmlQuery {
public:
    explicit HtmlQuery(const std::string& html);
    ~HtmlQuery();
    HtmlQuery(const HtmlQuery&) = delete;
    HtmlQuery& operator=(const HtmlQuery&) = delete;

    bool Parsed() const { return m_document != nullptr; }
    // Number of nodes the expression selects (0 when it selects none or is no node set).
    int Count(const std::string& expression) const;
    // string() of the expression.
    std::string Text(const std::string& expression) const;

private:
    htmlDocPtr m_document = nullptr;
    xmlXPathContextPtr m_context = nullptr;
};
