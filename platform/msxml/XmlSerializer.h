#pragma once
// The `xml` text of a node: from its start tag to its end tag, no declaration, no added white space,
// empty elements self-closing ("<X a=\"1\"/>"), characters as UTF-8 rather than references. An
// attribute is written as name="value"; a document or fragment as its children one after another.
#include <libxml/tree.h>

#include <string>

namespace msxml {

std::string SerializeNode(xmlNodePtr node);

}  // namespace msxml
