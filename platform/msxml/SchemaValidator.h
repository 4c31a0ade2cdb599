#pragma once
// Checks a loaded tree against the schema cache (the subset in XdrSchema.h). An "x-schema:" namespace
// that the document declares, or that a schema it uses refers to, and that the cache lacks fails with
// XML_E_RESOURCE_NOT_FOUND and a reason naming it, when missing schemas count (external resolution
// on); nothing is ever fetched to fill the gap.
#include <libxml/tree.h>

#include <functional>

#include "ParseErrorInfo.h"

namespace msxml {

class SchemaCache;

ParseErrorInfo ValidateAgainstSchemas(xmlDocPtr doc, const SchemaCache* cache, bool missingSchemaFails);

// The same check one element at a time, for a walk that visits the elements in document order; the
// first failure it answers is the one ValidateAgainstSchemas answers. The cache must outlive it.
using ElementCheck = std::function<ParseErrorInfo(xmlNodePtr element)>;
ElementCheck SchemaCheckOfElements(const SchemaCache* cache, bool missingSchemaFails);

}  // namespace msxml
