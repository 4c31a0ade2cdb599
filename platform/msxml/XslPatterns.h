#pragma once
// XSL Patterns, MSXML's default selection language, rewritten as XPath 1.0 for libxml2.
//  - A name test matches the name as the document writes it: "p:x" becomes *[name()='p:x'] and "@p:x"
//    becomes @*[name()='p:x'], so prefixes need no declaration and unprefixed names also match elements
//    under a default namespace; "p:*" becomes *[starts-with(name(),'p:')].
//  - "ancestor(P)" (P one step with optional predicates) is the nearest ancestor matching P:
//    ancestor::P[1].
//  - Everything else keeps its XPath meaning (paths, predicates, functions, operators). The "$op$"
//    operators of the old language are not supported and make the pattern fail.
#include <string>
#include <string_view>

namespace msxml {

// False (and *xpath untouched) when the pattern does not parse as far as the translation reads it.
bool TranslateXslPattern(std::string_view pattern, std::string* xpath);

}  // namespace msxml
