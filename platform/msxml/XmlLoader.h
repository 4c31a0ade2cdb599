#pragma once
// Turns text into a libxml2 tree the way documents load here: the declared encoding is ignored (the
// text is already decoded), nothing outside the text is read (no external entities, no DTD loading,
// no network, no XInclude), nesting is bounded by the parser's limit of 257 elements, internal entities
// are expanded within a budget of nodes, text and nesting, the document type declaration is dropped,
// and whitespace-only text nodes are removed unless white space is preserved; all of it in one walk,
// which can also check each element against the schemas.
#include <libxml/tree.h>

#include <string>
#include <string_view>

#include "ParseErrorInfo.h"
#include "SchemaValidator.h"

namespace msxml {

struct LoadOptions {
    bool preserveWhiteSpace = false;
    // Text from a file is bytes whose encoding the parser detects; text from a BSTR is already UTF-8.
    bool detectEncoding = false;
    // Checked on each element of the settled tree in document order; its first failure fails the load
    // (after any failure of entity expansion).
    ElementCheck checkElement;
};

// A new document (without a name dictionary, so nodes can move between documents) in *doc, or null
// with the error filled in.
ParseErrorInfo ParseXmlText(std::string_view utf8, const LoadOptions& options, xmlDocPtr* doc);
// The same for a wide text (a BSTR), read as UTF-8 piece by piece without a converted copy of it whole.
ParseErrorInfo ParseXmlText(std::wstring_view text, const LoadOptions& options, xmlDocPtr* doc);

}  // namespace msxml
