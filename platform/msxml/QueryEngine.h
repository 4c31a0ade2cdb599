#pragma once
// Runs selection queries against libxml2 nodes. A query is translated (XSL Patterns) and compiled
// once and then reused from a process-wide cache, since the system asks the same few dozen queries
// again for every node of every page.
#include <libxml/tree.h>

#include <string_view>
#include <vector>

#include "DomDocument.h"
#include "QueryContext.h"
#include "XslPatterns.h"

namespace msxml {

// The selected nodes in document order; XML_E_QUERY_SYNTAX for a query that does not parse, E_FAIL
// for one whose result is not a node set. names says how XSL Patterns name tests are written (XPath
// queries run as they stand); reusable, when given, is the evaluation context to run in.
HRESULT SelectNodeSet(xmlNodePtr context, std::string_view query, SelectionLanguage language, NameTests names,
                      QueryContext* reusable, std::vector<xmlNodePtr>* nodes);

}  // namespace msxml
