/*
 * Parses XML text into a tree and then reshapes it in a fixed order: entity references give way to
 * copies of their entities' content, the document type is dropped, and blank text is removed
 * unless it is to be preserved. The order matters, because entities are looked up in the document
 * type and text can be judged blank only after expansion has joined neighbouring pieces.
 * ParseXmlText drives the steps and owns the tree until they are done; on failure it frees the
 * tree and leaves the caller's pointer null. On success the caller owns the tree.
 */
#include "XmlLoader.h"

#include <libxml/entities.h>
#include <libxml/parser.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "LibxmlSupport.h"
#include "MsXml.h"

namespace msxml {

namespace {

// XML_PARSE_NOENT is absent, so references to declared entities stay in the tree as nodes for
// ExpandEntityReferences to count and replace. With XML_PARSE_NODICT the names are separate
// allocations; names from a shared dictionary would tie a node to the document it came from.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NODICT | XML_PARSE_NOERROR | XML_PARSE_NOWARNING |
                              XML_PARSE_IGNORE_ENC;
// Nodes and text bytes that entity expansion may add to one document; beyond either the text does not
// load (a short text can name a large entity many times).
constexpr size_t kEntityExpansionBudget = 100000;
constexpr size_t kEntityTextBudget = 8 * 1024 * 1024;
// Element nesting as deep as the parser itself lets a text nest; expanded entities may not go deeper.
constexpr int kMaxElementDepth = 257;

std::wstring LineOfText(std::string_view text, int line)
{
    size_t start = 0;
    for (int current = 1; current < line && start < text.size(); ++current) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            return {};
        start = end + 1;
    }
    size_t end = text.find('\n', start);
    std::string_view found = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!found.empty() && found.back() == '\r')
        found.remove_suffix(1);
    return Utf8ToWide(found);
}

ParseErrorInfo ErrorFromContext(xmlParserCtxtPtr context, std::string_view text)
{
    ParseErrorInfo info;
    info.code = XML_E_NOT_WELL_FORMED;
    // The error belongs to the context, so what is needed from it must be copied before the caller
    // frees the context. For parser errors libxml2 keeps the column in int2.
    const xmlError& error = context->lastError;
    std::string message = error.message ? error.message : "The text is not well-formed XML.";
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
        message.pop_back();
    info.reason = Utf8ToWide(message);
    info.line = error.line;
    info.linePosition = error.int2;
    info.sourceText = LineOfText(text, error.line);
    return info;
}

void LinkBefore(xmlNodePtr reference, xmlNodePtr node)
{
    // The node's old sibling links are overwritten, so the caller must have saved its successor.
    // The parent's last pointer needs no change, because the reference stays behind the new node.
    // xmlAddPrevSibling behaves differently: it may merge a text node into its neighbour and free
    // it.
    node->parent = reference->parent;
    node->next = reference;
    node->prev = reference->prev;
    if (reference->prev)
        reference->prev->next = node;
    else if (reference->parent)
        reference->parent->children = node;
    reference->prev = node;
}

// Each run of adjacent text nodes becomes its first node, its text set once (appending piece by piece
// would copy the growing text again for every piece).
void MergeAdjacentText(xmlNodePtr parent)
{
    xmlNodePtr child = parent->children;
    while (child) {
        if (child->type != XML_TEXT_NODE || child->next == nullptr || child->next->type != XML_TEXT_NODE) {
            child = child->next;
            continue;
        }
        std::string merged(Utf8View(child->content));
        // A CDATA section is another node type and ends the run: the texts "a" and "b", a CDATA
        // section and the text "d" become "ab", the section and "d".
        while (child->next && child->next->type == XML_TEXT_NODE) {
            xmlNodePtr next = child->next;
            merged += Utf8View(next->content);
            xmlUnlinkNode(next);
            xmlFreeNode(next);
        }
        xmlNodeSetContent(child, XmlText(merged));
        child = child->next;
    }
}

bool NestsTooDeep(xmlDocPtr doc)
{
    int depth = 0;
    xmlNodePtr node = xmlDocGetRootElement(doc);
    while (node) {
        // The depth is the number of elements open here. One without children is counted and
        // uncounted at once, one with children stays counted until the walk climbs out of it. For
        // an a holding an empty b it goes 1, 2, 1, 0. Level 257 still passes and level 258 does
        // not.
        if (node->type == XML_ELEMENT_NODE && ++depth > kMaxElementDepth)
            return true;
        if (node->type == XML_ELEMENT_NODE && node->children) {
            node = node->children;
            continue;
        }
        if (node->type == XML_ELEMENT_NODE)
            --depth;
        // The climb stops below the document node, so after the root element the walk goes on to
        // what follows it, such as a comment, and then ends.
        while (node->next == nullptr && node->parent && node->parent->type == XML_ELEMENT_NODE) {
            node = node->parent;
            --depth;
        }
        node = node->next;
    }
    return false;
}

// MSXML expands internal entities in place; external ones are never read, so their references go.
bool ExpandEntityReferences(xmlDocPtr doc)
{
    // References are gathered first, because replacing nodes during the walk would change the
    // links it follows.
    std::vector<xmlNodePtr> pending;
    ForEachNodeInSubtree(reinterpret_cast<xmlNodePtr>(doc), [&](xmlNodePtr node) {
        if (node->type == XML_ENTITY_REF_NODE)
            pending.push_back(node);
    });
    size_t added = 0;
    size_t addedText = 0;
    std::vector<xmlNodePtr> touchedParents;
    while (!pending.empty()) {
        xmlNodePtr reference = pending.back();
        pending.pop_back();
        xmlEntityPtr entity = xmlGetDocEntity(doc, reference->name);
        // References that fail this test get no copies and are simply removed below.
        if (entity && entity->etype == XML_INTERNAL_GENERAL_ENTITY && entity->children) {
            xmlNodePtr copies = xmlDocCopyNodeList(doc, entity->children);
            for (xmlNodePtr copy = copies; copy;) {
                xmlNodePtr next = copy->next;
                // References inside a copy join the pending stack, so nested entities need no
                // recursion here. Since a copied list adds at least one node, entities that lead
                // back to themselves would run into the budget rather than loop for ever.
                ForEachNodeInSubtree(copy, [&](xmlNodePtr node) {
                    ++added;
                    if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE)
                        addedText += Utf8View(node->content).size();
                    if (node->type == XML_ENTITY_REF_NODE)
                        pending.push_back(node);
                });
                copy->next = nullptr;
                copy->prev = nullptr;
                LinkBefore(reference, copy);
                copy = next;
            }
            // Tested after the copies are linked, so that freeing the document frees them too.
            // With an entity of exactly 1 MiB of text, eight references reach the limit of 8 MiB
            // and still pass; the ninth fails.
            if (added > kEntityExpansionBudget || addedText > kEntityTextBudget)
                return false;
        }
        if (reference->parent)
            touchedParents.push_back(reference->parent);
        xmlUnlinkNode(reference);
        // The children of a reference node belong to the entity, and xmlFreeNode leaves them
        // alone.
        xmlFreeNode(reference);
    }
    // One merge per parent, however many references it held.
    std::sort(touchedParents.begin(), touchedParents.end());
    touchedParents.erase(std::unique(touchedParents.begin(), touchedParents.end()), touchedParents.end());
    for (xmlNodePtr parent : touchedParents)
        MergeAdjacentText(parent);
    // If nothing was added, the tree nests no deeper than the parser allowed and need not be
    // walked.
    return added == 0 || !NestsTooDeep(doc);
}

void RemoveDocumentType(xmlDocPtr doc)
{
    for (xmlDtdPtr* subset : {&doc->intSubset, &doc->extSubset}) {
        if (*subset == nullptr)
            continue;
        xmlDtdPtr dtd = *subset;
        xmlUnlinkNode(reinterpret_cast<xmlNodePtr>(dtd));
        *subset = nullptr;
        // Both fields may hold the same document type. It is freed when neither points to it any
        // more, and therefore once. Unlinking it beforehand also takes it out of the document's
        // list of children.
        if (doc->intSubset != dtd && doc->extSubset != dtd)
            xmlFreeDtd(dtd);
    }
}

// MSXML drops whitespace-only text at load, so "first child" and child counts mean the markup.
void RemoveWhitespaceText(xmlDocPtr doc)
{
    std::vector<xmlNodePtr> blank;
    ForEachNodeInSubtree(reinterpret_cast<xmlNodePtr>(doc), [&](xmlNodePtr node) {
        // A blank attribute value is data and stays. The nodes are freed after the walk, which
        // would otherwise have to step on from freed memory.
        if (node->type == XML_TEXT_NODE && node->parent && node->parent->type != XML_ATTRIBUTE_NODE &&
            IsWhitespaceOnly(Utf8View(node->content)))
            blank.push_back(node);
    });
    for (xmlNodePtr node : blank) {
        xmlUnlinkNode(node);
        xmlFreeNode(node);
    }
}

}  // namespace

ParseErrorInfo ParseXmlText(std::string_view utf8, const LoadOptions& options, xmlDocPtr* doc)
{
    EnsureLibrariesReady();
    *doc = nullptr;
    ParseErrorInfo info;
    // xmlCtxtReadMemory takes the length as an int, so a larger size would not survive the cast.
    if (utf8.size() > static_cast<size_t>(INT_MAX)) {
        info.code = XML_E_NOT_WELL_FORMED;
        info.reason = L"The text is too large.";
        return info;
    }
    LibxmlErrorsSilenced silenced;
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    if (context == nullptr) {
        info.code = E_OUTOFMEMORY;
        info.reason = L"Out of memory.";
        return info;
    }
    // When the encoding is to be detected, the declaration in the text has to count again: the
    // ignore flag is taken out and no encoding is named. Otherwise the bytes are read as UTF-8
    // whatever the declaration says.
    xmlDocPtr parsed = options.detectEncoding
                           ? xmlCtxtReadMemory(context, utf8.data(), static_cast<int>(utf8.size()), nullptr, nullptr,
                                               kParseOptions & ~XML_PARSE_IGNORE_ENC)
                           : xmlCtxtReadMemory(context, utf8.data(), static_cast<int>(utf8.size()), nullptr, "UTF-8",
                                               kParseOptions);
    if (parsed == nullptr || !context->wellFormed) {
        info = ErrorFromContext(context, utf8);
        if (parsed)
            xmlFreeDoc(parsed);
        xmlFreeParserCtxt(context);
        return info;
    }
    xmlFreeParserCtxt(context);

    if (!ExpandEntityReferences(parsed)) {
        xmlFreeDoc(parsed);
        info.code = XML_E_NOT_WELL_FORMED;
        info.reason = L"Entity expansion exceeds the allowed size or nesting depth.";
        return info;
    }
    RemoveDocumentType(parsed);
    // With x as "1" and y as "2", "&x; &y;" is by now the single text "1 2". Removing blank text
    // before expansion would have made it "12".
    if (!options.preserveWhiteSpace)
        RemoveWhitespaceText(parsed);
    *doc = parsed;
    return info;
}

}  // namespace msxml
