#pragma once
// XSLT 1.0 through libxslt. A stylesheet is compiled once per distinct text and reused (a document
// loaded and not edited since is found again by the key of its text, without writing it out); the transform
// honours xsl:output, and no stylesheet can read or write files or reach the network (imports,
// includes and document() are refused).
#include <libxml/tree.h>

#include <string>

#include "platform/com/HResult.h"

namespace msxml {

// Transforms a copy of the source (a document, or an element taken as the root of one) with the
// stylesheet (a document or its root element). The result is the serialised output as UTF-8.
HRESULT TransformWithStylesheet(xmlNodePtr source, xmlNodePtr stylesheet, std::string* result);

}  // namespace msxml
