// The DOM: a document from outside loaded, then queried in both selection languages, the answers read,
// copied and edited. Input: two query lines, then the document.
#include "FuzzGlobals.h"
#include "FuzzInput.h"
#include "FDT_Toolkit/values/XMLDocumentText.h"
#include "platform/msxml/MsXml.h"

namespace {

// Bounds each list, not the whole input: Query reads up to two lists and runs twice, so at most
// 128 nodes are read.
constexpr LONG kNodesRead = 32;

// Accepts a null list, which Query passes when its nested selection fails. The length is taken
// once, before the edits below, and an entry that cannot be fetched is skipped.
void ReadNodes(IXMLDOMNodeList* nodes, IXMLDOMDocument2* document)
{
    LONG length = 0;
    if (!nodes || FAILED(nodes->get_length(&length)))
        return;
    for (LONG i = 0; i < length && i < kNodesRead; ++i) {
        CComPtr<IXMLDOMNode> node;
        if (FAILED(nodes->get_item(i, &node)) || !node)
            continue;
        CComBSTR xml;
        CComBSTR text;
        node->get_xml(&xml);
        node->get_text(&text);
        CComPtr<IXMLDOMNode> copy;
        node->cloneNode(VARIANT_TRUE, &copy);
        // A copy moved under the root and taken away again: the edits the control makes on its pages.
        CComPtr<IXMLDOMElement> root;
        if (copy && SUCCEEDED(document->get_documentElement(&root)) && root) {
            CComPtr<IXMLDOMNode> appended;
            // Some kinds of node, such as attributes, cannot be children of an element; the append
            // then fails and there is nothing to take away.
            if (SUCCEEDED(root->appendChild(copy, &appended)) && appended) {
                CComPtr<IXMLDOMNode> removed;
                root->removeChild(appended, &removed);
            }
        }
    }
}

void Query(IXMLDOMDocument2* document, const std::wstring& query)
{
    CComPtr<IXMLDOMNodeList> nodes;
    if (SUCCEEDED(document->selectNodes(CComBSTR(query.c_str()), &nodes)))
        ReadNodes(nodes, document);
    CComPtr<IXMLDOMNode> single;
    // A query without a match can succeed and still give no node, hence the null check. The same
    // query then runs from the first match: a relative one looks below that node, while one
    // starting with // searches from the document's root again.
    if (SUCCEEDED(document->selectSingleNode(CComBSTR(query.c_str()), &single)) && single) {
        CComPtr<IXMLDOMNodeList> below;
        single->selectNodes(CComBSTR(query.c_str()), &below);
        ReadNodes(below, document);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzGlobals::SetUpOnce([] {});
    FuzzRun run;
    FuzzInput input(data, size);
    const std::wstring patternQuery = input.Line();
    const std::wstring pathQuery = input.Line();
    const std::string_view rest = input.Rest();
    // Built from a terminated string, so the document ends at its first NUL character.
    CComBSTR text(Utf8ToWide(rest).c_str());
    CComPtr<IXMLDOMDocument2> document;
    VARIANT_BOOL loaded = VARIANT_FALSE;
    if (FAILED(ParseXMLText(text, &document, &loaded)) || !loaded || !document)
        return 0;
    Query(document, patternQuery);
    // Must stay between the two queries: the property belongs to the document, so from here on its
    // selections, nested ones included, are read as XPath.
    document->setProperty(CComBSTR(L"SelectionLanguage"), CComVariant(L"XPath"));
    Query(document, pathQuery);
    CComBSTR saved;
    document->get_xml(&saved);
    return 0;
}
