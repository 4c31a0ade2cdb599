#pragma once
// Lookups in the held menu document that would otherwise search it whole for every call: the node
// search of the group display (FindNodeByID's walk from a start node) and the first graph or chart of
// an id. Each index is made on its first use after the document was taken, in one walk, and gives the
// node the search gives; it is forgotten whenever the document is taken again or the control edits it.
#include <unordered_map>
#include <vector>

#include "platform/com/ComPtr.h"
#include "platform/msxml/MsXml.h"

class CMenuDocumentIndex {
public:
    // The document is replaced or edited: every index goes.
    void Forget();

    // Whether node is a node of the document (not the document itself).
    static bool IsNodeOf(IXMLDOMNode* node, IXMLDOMDocument2* document);

    // The walk of FindNodeByID from start: the start, then pattern by pattern depth first over the child
    // menus, edit displays and groups; a node whose ID does not read as a number hides itself and
    // everything below it, and the first node of an id in the walk is the one found. E_FAIL when no
    // node has the id; the start's own failure when its ID does not read.
    HRESULT FindNodeByID(IXMLDOMNode* start, ULONG id, IXMLDOMNode** found);

    // What selectSingleNode of the query ("//GRAPH[@ID=%u]" with id filled in) gives in the document:
    // the first element of the name in document order whose ID equals id as a number.
    HRESULT FindFirstElementById(IXMLDOMDocument2* document, const wchar_t* byIdQuery, const wchar_t* allQuery,
                                 ULONG id, IXMLDOMNode** found);

    // What selectNodes of the path outer + "/" + inner gives below node, as one list per node of outer
    // (inner run from each): for an outer path of child steps alone, whose nodes never lie below one
    // another, the lists in their order hold the path's nodes in document order. The whole path from many
    // nodes merges node sets at a cost that grows with the square of the page; this does not. The outer
    // selection's failure is answered; an inner one that fails adds no list.
    static HRESULT SelectBelowEach(IXMLDOMNode* node, const wchar_t* outerQuery, const wchar_t* innerQuery,
                                   std::vector<CComPtr<IXMLDOMNodeList>>* lists);

private:
    struct WalkIndex {
        CComPtr<IUnknown> start;
        HRESULT startFailure = S_OK;
        std::unordered_map<ULONG, CComPtr<IXMLDOMNode>> first;
    };
    struct ElementIndex {
        const wchar_t* allQuery = nullptr;
        // Some ID reads as a number only the query itself can tell (an exponent, many digits).
        bool needsQuery = false;
        std::unordered_map<long long, CComPtr<IXMLDOMNode>> first;
    };

    // Records node, whose ID read as ownId, and walks on below it.
    static void Walk(IXMLDOMNode* node, ULONG ownId, WalkIndex* index);
    static HRESULT IndexElements(IXMLDOMDocument2* document, ElementIndex* index);

    std::vector<WalkIndex> m_walks;
    std::vector<ElementIndex> m_elements;
};
