#pragma once
// The page grid: the items of a page's groups laid out into TR/TD cells of up to five columns.
#include <optional>

#include "control/LumivexConstants.h"
#include "platform/msxml/MsXml.h"

template <class T>
class CPageLayout {
public:
    HRESULT LayoutGroupIntoTable(IXMLDOMNode* container, int* columns);
    HRESULT GetLayoutSpan(IXMLDOMNode* child, int* span, bool* ownCell, bool multiColumn);
    HRESULT CreateTableCell(IXMLDOMNode* container, bool row, int rowNumber, int column, int span,
                            IXMLDOMElement** element);
    static void StartNewLayoutRow(int* row, int* column, int columnRows[LUMIVEX_LAYOUT_COLUMNS]);
    bool NeedsMultiColumnLayout(IXMLDOMNode* container);

protected:
    CPageLayout() = default;
    ~CPageLayout() = default;

private:
    // The multi-column answer and whether a group laid out later in the same page is sure to get the
    // same one (see PageLayout.cpp).
    void EvaluateMultiColumnLayout(IXMLDOMNode* container, bool* multiColumn, bool* sameForWholePage);

    // The multi-column answer of the page being laid out, computed once for the page root and reused by
    // every group in it (the queries search the whole page document either way).
    std::optional<bool> m_layoutMultiColumn;
    int m_layoutDepth = 0;
};
