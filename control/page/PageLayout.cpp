#include <algorithm>
#include <cwctype>
#include <deque>
#include <map>
#include <string>
#include <utility>

#include "FDT_Toolkit/values/XMLNodeValues.h"
#include "control/LumivexCtrl.h"
#include "control/MenuVocabulary.h"

namespace {

constexpr int kLastColumn = LUMIVEX_LAYOUT_COLUMNS;
constexpr int kFullWidthSpan = LUMIVEX_LAYOUT_COLUMNS;

std::wstring UpperCase(BSTR text)
{
    std::wstring upper(text ? text : L"", SysStringLen(text));
    std::transform(upper.begin(), upper.end(), upper.begin(), [](wchar_t c) { return std::towupper(c); });
    return upper;
}

std::wstring NameOf(IXMLDOMNode* node)
{
    CComBSTR name;
    if (node == nullptr || FAILED(node->get_nodeName(&name)))
        return {};
    return std::wstring(name.View());
}

std::wstring OptionalText(IXMLDOMNode* node, const wchar_t* query, bool* found)
{
    CComBSTR text;
    *found = false;
    if (FAILED(GetOptionalXMLNodeBSTR(&text, found, node, CComBSTR(query))) || !*found) {
        *found = false;
        return {};
    }
    return std::wstring(text.View());
}

int ChartSpan(const std::wstring& width)
{
    if (width == L"XX_SMALL" || width == L"X_SMALL")
        return 1;
    if (width == L"SMALL")
        return 2;
    if (width == L"MEDIUM")
        return 3;
    if (width == L"LARGE")
        return 4;
    return kFullWidthSpan;
}

// The working state of one container's layout.
struct LayoutState {
    int column = 1;
    int row = 0;
    int columnRows[LUMIVEX_LAYOUT_COLUMNS] = {};
    bool cellOpen = false;
    int columnsUsed = 1;
    CComPtr<IXMLDOMElement> cell;
};

// The cells among a container's children by their Column and Row texts, in document order, so that the
// row pass finds each without searching the children again; a cell leaves the index when it moves.
class CellIndex {
public:
    explicit CellIndex(IXMLDOMNode* container)
    {
        CComPtr<IXMLDOMNode> child;
        container->get_firstChild(&child);
        while (child) {
            if (NameOf(child) == L"TD") {
                bool hasColumn = false;
                bool hasRow = false;
                std::wstring column = OptionalText(child, MenuVocabulary::kColumn, &hasColumn);
                std::wstring row = OptionalText(child, MenuVocabulary::kRow, &hasRow);
                if (hasColumn && hasRow)
                    m_cells[{std::move(column), std::move(row)}].push_back(child);
            }
            CComPtr<IXMLDOMNode> next;
            child->get_nextSibling(&next);
            child = next;
        }
    }

    CComPtr<IXMLDOMNode> Take(int column, int row)
    {
        auto found = m_cells.find({std::to_wstring(column), std::to_wstring(row)});
        if (found == m_cells.end() || found->second.empty())
            return {};
        CComPtr<IXMLDOMNode> cell = found->second.front();
        found->second.pop_front();
        return cell;
    }

private:
    std::map<std::pair<std::wstring, std::wstring>, std::deque<CComPtr<IXMLDOMNode>>> m_cells;
};

}  // namespace

template <class T>
void CPageLayout<T>::StartNewLayoutRow(int* row, int* column, int columnRows[LUMIVEX_LAYOUT_COLUMNS])
{
    int highest = *row;
    for (int i = 0; i < LUMIVEX_LAYOUT_COLUMNS; ++i)
        highest = std::max(highest, columnRows[i]);
    *row = highest;
    for (int i = 0; i < LUMIVEX_LAYOUT_COLUMNS; ++i)
        columnRows[i] = highest;
    *column = 1;
}

template <class T>
void CPageLayout<T>::EvaluateMultiColumnLayout(IXMLDOMNode* container, bool* multiColumn, bool* sameForWholePage)
{
    const bool columnBreak = XMLNodeExists(container, CComBSTR(MenuVocabulary::kAnyColumnBreak));
    bool inlineImage = false;
    bool inlineImageInItem = false;
    CComPtr<IXMLDOMNodeList> images;
    LONG count = 0;
    if (SUCCEEDED(container->selectNodes(CComBSTR(MenuVocabulary::kAllImages), &images)) && images)
        images->get_length(&count);
    for (LONG i = 0; i < count && !inlineImageInItem; ++i) {
        CComPtr<IXMLDOMNode> image;
        CComPtr<IXMLDOMNode> parent;
        if (FAILED(images->get_item(i, &image)) || !image || FAILED(image->get_parentNode(&parent)) || !parent)
            continue;
        bool found = false;
        if (OptionalText(parent, MenuVocabulary::kQualifier, &found) != L"INLINE")
            continue;
        inlineImage = true;
        inlineImageInItem = NameOf(parent) == L"ITEM";
    }
    *multiColumn = columnBreak || inlineImage;
    // The layout moves only the children of the containers it lays out, into new cells without a
    // qualifier. So the answer changes during the page only when it rests on a picture that stands
    // directly in a container marked INLINE; an ITEM's children never move.
    *sameForWholePage = !*multiColumn || columnBreak || inlineImageInItem;
}

template <class T>
bool CPageLayout<T>::NeedsMultiColumnLayout(IXMLDOMNode* container)
{
    if (container == nullptr)
        return false;
    bool multiColumn = false;
    bool sameForWholePage = false;
    EvaluateMultiColumnLayout(container, &multiColumn, &sameForWholePage);
    return multiColumn;
}

template <class T>
HRESULT CPageLayout<T>::GetLayoutSpan(IXMLDOMNode* child, int* span, bool* ownCell, bool multiColumn)
{
    RETURN_HR_IF(E_INVALIDARG, child == nullptr);
    RETURN_HR_IF(E_POINTER, span == nullptr || ownCell == nullptr);
    const std::wstring name = NameOf(child);
    if (name == L"COLUMNBREAK" || name == L"ROWBREAK") {
        *span = 0;
        return S_OK;
    }
    if (name != L"ITEM") {
        *span = 1;
        return S_OK;
    }

    CComPtr<IXMLDOMNode> entry;
    child->get_firstChild(&entry);
    if (!entry) {
        *span = 1;
        return S_OK;
    }
    bool found = false;
    if (OptionalText(entry, MenuVocabulary::kValidity, &found) != L"true") {
        *span = 1;
        *ownCell = false;
        return S_OK;
    }

    const std::wstring entryName = NameOf(entry);
    if (entryName == L"GUI_ELEMENT") {
        CComBSTR guitype;
        bool typed = false;
        GetOptionalXMLNodeBSTR(&guitype, &typed, entry, CComBSTR(MenuVocabulary::kGuiType));
        if (typed && UpperCase(guitype) == L"GROUP") {
            *ownCell = true;
            const HRESULT hr = LayoutGroupIntoTable(entry, span);
            LONG width = 0;
            bool numeric = false;
            // A width below one column would hide the group or step the grid backwards; such a group
            // keeps its own column count, as one whose width is a word.
            const CComBSTR widthQuery(MenuVocabulary::kDisplayWidth);
            if (SUCCEEDED(GetOptionalXMLNodeLong(&width, &numeric, entry, widthQuery)) && numeric && width >= 1)
                *span = static_cast<int>(std::min<LONG>(width, kFullWidthSpan));
            return hr;
        }
        *span = 1;
        *ownCell = false;
    }

    if (!multiColumn) {
        *span = 1;
        *ownCell = false;
        return S_OK;
    }
    if (entryName == L"IMAGE") {
        bool qualified = false;
        *span = OptionalText(child, MenuVocabulary::kQualifier, &qualified) == L"INLINE" ? 1 : kFullWidthSpan;
        *ownCell = true;
        return S_OK;
    }
    if (entryName == L"GRAPH" || entryName == L"CHART" || entryName == L"GRID") {
        *ownCell = true;
        CComBSTR width;
        bool hasWidth = false;
        GetOptionalXMLNodeBSTR(&width, &hasWidth, entry, CComBSTR(MenuVocabulary::kDisplayWidth));
        *span = hasWidth ? ChartSpan(UpperCase(width)) : 1;
        return S_OK;
    }
    *span = 1;
    return S_OK;
}

template <class T>
HRESULT CPageLayout<T>::CreateTableCell(IXMLDOMNode* container, bool row, int rowNumber, int column, int span,
                                      IXMLDOMElement** element)
{
    RETURN_HR_IF(E_INVALIDARG, container == nullptr);
    RETURN_HR_IF(E_POINTER, element == nullptr);
    CComPtr<IXMLDOMDocument> document;
    RETURN_HR_IF(E_NOINTERFACE, FAILED(container->get_ownerDocument(&document)) || !document);
    CComPtr<IXMLDOMElement> created;
    RETURN_IF_FAILED(document->createElement(CComBSTR(row ? L"TR" : L"TD"), &created));
    RETURN_HR_IF(E_NOINTERFACE, !created);
    CComPtr<IXMLDOMNode> appended;
    container->appendChild(created, &appended);
    RETURN_HR_IF(E_NOINTERFACE, !appended);
    RETURN_IF_FAILED(AddXMLAttribute(created, document, CComBSTR(L"Column"), CComVariant(column)));
    RETURN_IF_FAILED(AddXMLAttribute(created, document, CComBSTR(L"Row"), CComVariant(rowNumber)));
    RETURN_IF_FAILED(AddXMLAttribute(created, document, CComBSTR(L"Span"), CComVariant(span)));
    if (*element != nullptr)
        (*element)->Release();
    *element = created.Detach();
    return S_OK;
}

template <class T>
HRESULT CPageLayout<T>::LayoutGroupIntoTable(IXMLDOMNode* container, int* columns)
{
    RETURN_HR_IF(E_INVALIDARG, container == nullptr);
    RETURN_HR_IF(E_POINTER, columns == nullptr);
    CComPtr<IXMLDOMNodeList> children;
    LONG count = 0;
    if (SUCCEEDED(container->get_childNodes(&children)) && children)
        children->get_length(&count);
    if (count == 0)
        return S_OK;

    // The multi-column queries search the whole page document: asked once for the page, their answer
    // serves every group laid out inside it.
    bool multiColumn = false;
    if (m_layoutDepth == 0) {
        bool sameForWholePage = false;
        EvaluateMultiColumnLayout(container, &multiColumn, &sameForWholePage);
        m_layoutMultiColumn = sameForWholePage ? std::optional<bool>(multiColumn) : std::nullopt;
    } else {
        multiColumn = m_layoutMultiColumn ? *m_layoutMultiColumn : NeedsMultiColumnLayout(container);
    }
    struct DepthGuard {
        CPageLayout& control;
        explicit DepthGuard(CPageLayout& owner) : control(owner) { ++control.m_layoutDepth; }
        ~DepthGuard()
        {
            if (--control.m_layoutDepth == 0)
                control.m_layoutMultiColumn.reset();
        }
    } depthGuard(*this);

    LayoutState state;
    CComPtr<IXMLDOMNode> child;
    container->get_firstChild(&child);
    for (LONG i = 0; i < count && child; ++i) {
        CComPtr<IXMLDOMNode> next;
        child->get_nextSibling(&next);

        int span = 1;
        bool ownCell = false;
        HRESULT hr = GetLayoutSpan(child, &span, &ownCell, multiColumn);
        if (state.column + span > LUMIVEX_LAYOUT_COLUMNS + 1) {
            StartNewLayoutRow(&state.row, &state.column, state.columnRows);
            state.cellOpen = false;
        }
        if (!state.cellOpen || ownCell) {
            ++state.row;
            state.columnRows[state.column - 1] = state.row;
            // A group's own layout result is replaced by the cell's: a failing group does not stop the page.
            hr = CreateTableCell(container, false, state.row, state.column, span, &state.cell);
            state.cellOpen = !ownCell;
            state.columnsUsed = std::max(state.columnsUsed, state.column + span - 1);
        }
        if (FAILED(hr))
            break;
        for (int c = state.column; c <= state.column + span - 1 && c <= kLastColumn; ++c)
            state.columnRows[c - 1] = state.row;

        const std::wstring name = NameOf(child);
        if (name == L"COLUMNBREAK") {
            if (state.column == kLastColumn) {
                state.columnsUsed = kLastColumn;
                StartNewLayoutRow(&state.row, &state.column, state.columnRows);
            } else {
                ++state.column;
                state.row = state.columnRows[state.column - 1];
            }
            state.cellOpen = false;
        } else if (name == L"ROWBREAK") {
            StartNewLayoutRow(&state.row, &state.column, state.columnRows);
            state.cellOpen = false;
        }

        CComPtr<IXMLDOMNode> moved;
        if (state.cell)
            state.cell->appendChild(child, &moved);
        RETURN_HR_IF(E_FAIL, !moved);
        child = next;
    }

    int highestRow = 0;
    for (int rowOfColumn : state.columnRows)
        highestRow = std::max(highestRow, rowOfColumn);
    CellIndex cells(container);
    const CComBSTR spanQuery(MenuVocabulary::kSpan);
    for (int r = 1; r <= highestRow; ++r) {
        CComPtr<IXMLDOMElement> tableRow;
        RETURN_HR_IF(E_FAIL, FAILED(CreateTableCell(container, true, r, 0, 0, &tableRow)));
        int c = 1;
        while (c <= state.columnsUsed) {
            CComPtr<IXMLDOMNode> cell = cells.Take(c, r);
            if (cell) {
                CComPtr<IXMLDOMNode> moved;
                tableRow->appendChild(cell, &moved);
                RETURN_HR_IF(E_FAIL, !moved);
                LONG cellSpan = 1;
                if (FAILED(GetXMLNodeLong(&cellSpan, cell, spanQuery)))
                    cellSpan = 1;
                c += static_cast<int>(cellSpan);
                continue;
            }
            CComPtr<IXMLDOMElement> filler;
            RETURN_HR_IF(E_FAIL, FAILED(CreateTableCell(container, false, r, c, 1, &filler)));
            CComPtr<IXMLDOMNode> moved;
            tableRow->appendChild(filler, &moved);
            RETURN_HR_IF(E_FAIL, !moved);
            ++c;
        }
    }
    *columns = state.columnsUsed;
    return S_OK;
}

template class CPageLayout<CLumivexCtrl>;
