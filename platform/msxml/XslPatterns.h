#pragma once
// XSL Patterns, MSXML's default selection language, rewritten as XPath 1.0 for libxml2.
//  - A name test matches the name as the document writes it: "p:x" becomes *[name()='p:x'] and "@p:x"
//    becomes @*[name()='p:x'], so prefixes need no declaration and unprefixed names also match elements
//    under a default namespace; "p:*" becomes *[starts-with(name(),'p:')].
//  - "ancestor(P)" (P one step with optional predicates) is the nearest ancestor matching P:
//    ancestor::P[1].
//  - Where the document holds no namespaced node at all, an unprefixed name is the same as a plain
//    XPath name test, which libxml2 runs much faster: NameTests::Plain writes those as they stand.
//  - Everything else keeps its XPath meaning (paths, predicates, functions, operators). The "$op$"
//    operators of the old language are not supported and make the pattern fail.
#include <string>
#include <string_view>

namespace msxml {

enum class NameTests {
    AsWritten,  // every name test compares name(): right for any document
    Plain,      // unprefixed names as plain name tests: only for a document without namespaces
};

// False (and *xpath untouched) when the pattern does not parse as far as the translation reads it.
bool TranslateXslPattern(std::string_view pattern, std::string* xpath, NameTests names = NameTests::AsWritten);

}  // namespace msxml
