#include "XmlLoader.h"

#include <libxml/entities.h>
#include <libxml/parser.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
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

// The same line of a wide text, as the UTF-8 text made of it would give it.
std::wstring LineOfWideText(std::wstring_view text, int line)
{
    size_t start = 0;
    for (int current = 1; current < line && start < text.size(); ++current) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring_view::npos)
            return {};
        start = end + 1;
    }
    size_t end = text.find(L'\n', start);
    std::wstring_view found = text.substr(start, end == std::wstring_view::npos ? std::wstring_view::npos : end - start);
    if (!found.empty() && found.back() == L'\r')
        found.remove_suffix(1);
    return Utf8ToWide(WideToUtf8(found));
}

ParseErrorInfo ErrorFromContext(xmlParserCtxtPtr context, const std::function<std::wstring(int line)>& lineOfText)
{
    ParseErrorInfo info;
    info.code = XML_E_NOT_WELL_FORMED;
    const xmlError& error = context->lastError;
    std::string message = error.message ? error.message : "The text is not well-formed XML.";
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
        message.pop_back();
    info.reason = Utf8ToWide(message);
    info.line = error.line;
    info.linePosition = error.int2;
    info.sourceText = lineOfText(error.line);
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

// One walk over a parsed tree that settles it the way documents load here. At each element (and the
// document, and each attribute) the children are settled before the walk goes down: internal entity
// references are expanded in place (external ones are never read, so their references go), the text
// they leave side by side is merged, then whitespace-only text is dropped; the element itself is
// checked against the schemas on the way. Entity expansion fails the load before any schema finding.
class TreeSettling {
public:
    TreeSettling(xmlDocPtr doc, const LoadOptions& options) : m_doc(doc), m_options(options) {}

    // False when entity expansion exceeds its budget or nesting depth.
    bool Run()
    {
        if (!WalkBelow(reinterpret_cast<xmlNodePtr>(m_doc), true))
            return false;
        // References inside the declarations count against the budget as they always did; the
        // declarations go with the document type afterwards.
        for (xmlNodePtr child = m_doc->children; child; child = child->next) {
            if (child->type == XML_DTD_NODE && !WalkBelow(child, false))
                return false;
        }
        return m_added == 0 || m_deepest <= kMaxElementDepth;
    }

    const ParseErrorInfo& SchemaFinding() const { return m_schemaFinding; }

private:
    bool WalkBelow(xmlNodePtr root, bool body)
    {
        if (!Settle(root, body))
            return false;
        int depth = 0;
        xmlNodePtr node = root->children;
        while (node) {
            bool descend = false;
            if (node->type == XML_ELEMENT_NODE) {
                ++depth;
                if (body)
                    m_deepest = std::max(m_deepest, depth);
                for (xmlAttrPtr attribute = node->properties; attribute; attribute = attribute->next) {
                    if (!Settle(reinterpret_cast<xmlNodePtr>(attribute), false))
                        return false;
                }
                if (body && m_options.checkElement && !m_schemaFinding.Failed())
                    m_schemaFinding = m_options.checkElement(node);
                if (!Settle(node, body))
                    return false;
                descend = node->children != nullptr;
            } else if (!body && node->children && node->type != XML_ENTITY_REF_NODE) {
                // A declaration's content, walked only for the references in it.
                if (!Settle(node, false))
                    return false;
                descend = true;
            }
            if (descend) {
                node = node->children;
                continue;
            }
            for (;;) {
                if (node->type == XML_ELEMENT_NODE)
                    --depth;
                if (node->next) {
                    node = node->next;
                    break;
                }
                node = node->parent;
                if (node == nullptr || node == root) {
                    node = nullptr;
                    break;
                }
            }
        }
        return true;
    }

    // The children of parent as they are kept: references expanded (also those that an expansion
    // brings to this level), merged text, and in the body whitespace-only text dropped.
    bool Settle(xmlNodePtr parent, bool body)
    {
        bool expanded = false;
        for (xmlNodePtr child = parent->children; child;) {
            if (child->type != XML_ENTITY_REF_NODE) {
                child = child->next;
                continue;
            }
            if (!Expand(child, &child))
                return false;
            expanded = true;
        }
        if (expanded)
            MergeAdjacentText(parent);
        const bool dropsWhitespace = body && !m_options.preserveWhiteSpace && parent->type != XML_ATTRIBUTE_NODE;
        if (!dropsWhitespace)
            return true;
        for (xmlNodePtr child = parent->children; child;) {
            xmlNodePtr next = child->next;
            if (child->type == XML_TEXT_NODE && IsWhitespaceOnly(Utf8View(child->content))) {
                xmlUnlinkNode(child);
                xmlFreeNode(child);
            }
            child = next;
        }
        return true;
    }

    // Puts copies of the entity's content before the reference and removes it; *resume is where the
    // walk of the children goes on (the first copy, whose own references are expanded in turn).
    bool Expand(xmlNodePtr reference, xmlNodePtr* resume)
    {
        *resume = reference->next;
        xmlEntityPtr entity = xmlGetDocEntity(m_doc, reference->name);
        if (entity && entity->etype == XML_INTERNAL_GENERAL_ENTITY && entity->children) {
            xmlNodePtr copies = xmlDocCopyNodeList(m_doc, entity->children);
            if (copies)
                *resume = copies;
            for (xmlNodePtr copy = copies; copy;) {
                xmlNodePtr next = copy->next;
                ForEachNodeInSubtree(copy, [&](xmlNodePtr node) {
                    ++m_added;
                    if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE)
                        m_addedText += Utf8View(node->content).size();
                });
                copy->next = nullptr;
                copy->prev = nullptr;
                LinkBefore(reference, copy);
                copy = next;
            }
            if (m_added > kEntityExpansionBudget || m_addedText > kEntityTextBudget)
                return false;
        }
        xmlUnlinkNode(reference);
        xmlFreeNode(reference);
        return true;
    }

    xmlDocPtr m_doc;
    const LoadOptions& m_options;
    size_t m_added = 0;
    size_t m_addedText = 0;
    int m_deepest = 0;
    ParseErrorInfo m_schemaFinding;
};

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

}  // namespace

namespace {

// What the parser made of its context: the tree settled, or the first error.
ParseErrorInfo FinishParse(xmlParserCtxtPtr context, xmlDocPtr parsed, const LoadOptions& options,
                           const std::function<std::wstring(int line)>& lineOfText, xmlDocPtr* doc)
{
    ParseErrorInfo info;
    if (parsed == nullptr || !context->wellFormed) {
        info = ErrorFromContext(context, lineOfText);
        if (parsed)
            xmlFreeDoc(parsed);
        xmlFreeParserCtxt(context);
        return info;
    }
    xmlFreeParserCtxt(context);

    TreeSettling settling(parsed, options);
    if (!settling.Run()) {
        xmlFreeDoc(parsed);
        info.code = XML_E_NOT_WELL_FORMED;
        info.reason = L"Entity expansion exceeds the allowed size or nesting depth.";
        return info;
    }
    RemoveDocumentType(parsed);
    if (settling.SchemaFinding().Failed()) {
        xmlFreeDoc(parsed);
        return settling.SchemaFinding();
    }
    *doc = parsed;
    return info;
}

xmlParserCtxtPtr NewContext(ParseErrorInfo* info)
{
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    if (context == nullptr) {
        info->code = E_OUTOFMEMORY;
        info->reason = L"Out of memory.";
    }
    return context;
}

// Hands the parser a wide text as UTF-8, a piece at a time, so that no converted copy of the whole
// text is made.
struct WideTextReader {
    const wchar_t* next;
    const wchar_t* end;

    static int Read(void* context, char* buffer, int room)
    {
        auto* reader = static_cast<WideTextReader*>(context);
        char* out = buffer;
        char* const limit = buffer + room;
        while (reader->next < reader->end) {
            const size_t piece = std::min<size_t>(static_cast<size_t>(reader->end - reader->next),
                                                  static_cast<size_t>(limit - out) / 4);
            if (piece == 0)
                break;
            const std::string utf8 = WideToUtf8(std::wstring_view(reader->next, piece));
            std::memcpy(out, utf8.data(), utf8.size());
            out += utf8.size();
            reader->next += piece;
        }
        return static_cast<int>(out - buffer);
    }
    static int Close(void*) { return 0; }
};

}  // namespace

ParseErrorInfo ParseXmlText(std::string_view utf8, const LoadOptions& options, xmlDocPtr* doc)
{
    EnsureLibrariesReady();
    *doc = nullptr;
    ParseErrorInfo info;
    if (utf8.size() > static_cast<size_t>(INT_MAX)) {
        info.code = XML_E_NOT_WELL_FORMED;
        info.reason = L"The text is too large.";
        return info;
    }
    LibxmlErrorsSilenced silenced;
    xmlParserCtxtPtr context = NewContext(&info);
    if (context == nullptr)
        return info;
    xmlDocPtr parsed = options.detectEncoding
                           ? xmlCtxtReadMemory(context, utf8.data(), static_cast<int>(utf8.size()), nullptr, nullptr,
                                               kParseOptions & ~XML_PARSE_IGNORE_ENC)
                           : xmlCtxtReadMemory(context, utf8.data(), static_cast<int>(utf8.size()), nullptr, "UTF-8",
                                               kParseOptions);
    return FinishParse(context, parsed, options, [utf8](int line) { return LineOfText(utf8, line); }, doc);
}

ParseErrorInfo ParseXmlText(std::wstring_view text, const LoadOptions& options, xmlDocPtr* doc)
{
    EnsureLibrariesReady();
    *doc = nullptr;
    ParseErrorInfo info;
    LibxmlErrorsSilenced silenced;
    xmlParserCtxtPtr context = NewContext(&info);
    if (context == nullptr)
        return info;
    WideTextReader reader{text.data(), text.data() + text.size()};
    xmlDocPtr parsed = xmlCtxtReadIO(context, &WideTextReader::Read, &WideTextReader::Close, &reader, nullptr, "UTF-8",
                                     kParseOptions);
    return FinishParse(context, parsed, options, [text](int line) { return LineOfWideText(text, line); }, doc);
}

}  // namespace msxml
