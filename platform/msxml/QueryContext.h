#pragma once
// One libxml2 XPath evaluation context kept for the queries of one document object: making a context
// registers every XPath function anew, which costs more than most of the system's queries themselves.
// The context holds no document between queries (documents may be freed meanwhile) and gets no
// namespace registrations; each query sets its document and node.
#include <libxml/xpath.h>

namespace msxml {

class QueryContext {
public:
    QueryContext() = default;
    ~QueryContext();
    QueryContext(const QueryContext&) = delete;
    QueryContext& operator=(const QueryContext&) = delete;

    // The context, made on first use, set up for a query from node as a fresh one would be; null when
    // out of memory. Done() must follow the query.
    xmlXPathContextPtr Begin(xmlNodePtr node);
    void Done();

private:
    xmlXPathContextPtr m_context = nullptr;
};

}  // namespace msxml
