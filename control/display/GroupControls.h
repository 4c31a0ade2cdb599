#pragma once
// The display controls a shown page embeds as OBJECT elements, tied to the DTM once the page's HTML is in
// the browser: graphs, charts and grids are initialised, their objects and members described to the DTM's
// display-object store and the controls bound to the object's name; parameter-group controls get the
// parameters, ranges and enumerator help texts of their PARAM children; every control then gets the
// language and the DTM's item information and display flag.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "FDT_Toolkit/interfaces/IvqFDTParamProperties.h"
#include "control/document/MenuDocumentIndex.h"
#include "platform/browser/MsHtml.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/msxml/MsXml.h"

// What an OBJECT's id names in the page document.
enum class DisplayObjectKind : LONG { Grid = 0, Graph = 1, Chart = 2, None = 3 };

template <class T>
class CGroupControls {
public:
    // Walks the shown page's OBJECT elements in document order. A control that refuses Init, SetItem or
    // Bind ends the walk with that answer; so do a store that cannot tell or clear an object's name, an
    // object list that fails and a bound object's value without parameter or text.
    virtual HRESULT InitializeGroupControls(IXMLDOMNode* page);
    // The object and member queries of the GRID, GRAPH or CHART whose ID is the item id, tried in that
    // order; DisplayObjectKind::None when none has it (the queries are then not set). During the walk
    // the page document's index answers where the query would search the whole page for every OBJECT.
    void GetDisplayObjectType(IXMLDOMNode* page, ULONG itemId, BSTR* objectQuery, BSTR* memberQuery,
                              DisplayObjectKind* kind);
    // A vector's label, a waveform's or source's name.
    HRESULT GetObjectName(IXMLDOMNode* member, DisplayObjectKind kind, BSTR* name);
    // The help texts of the enumerators of the first page VARIABLE whose ID is the parameter's, for a
    // control that takes parameter properties.
    HRESULT AddParamProperties(IUnknown* objectControl, IXMLDOMNode* page, const VARIANT& id);
    HRESULT AddEnumProperties(IvqFDTParamProperties* properties, IXMLDOMNode* variable, const VARIANT& parameterId);

protected:
    CGroupControls() = default;
    ~CGroupControls() = default;

private:
    // How an OBJECT's steps end: with the closing steps, without them, or with the walk's answer.
    enum class Outcome { Close, Skip, EndWalk };

    T& Control() { return static_cast<T&>(*this); }
    Outcome InitializeDisplayObject(IHTMLElement* element, IXMLDOMNode* page, ULONG itemId, BSTR objectQuery,
                                    BSTR memberQuery, DisplayObjectKind kind, HRESULT* result);
    // The members of a described object; true when at least one was described.
    HRESULT PrepareMembers(IHTMLElement* element, IXMLDOMNode* object, BSTR name, BSTR memberQuery,
                           DisplayObjectKind kind, bool* prepared);
    // The bound object's values shown in its control.
    HRESULT DisplayObjectValues(IXMLDOMNode* object);
    Outcome InitializeParamGroup(IHTMLElement* element, IXMLDOMNode* page, ULONG itemId, HRESULT* result);
    void CloseObject(IHTMLElement* element, ULONG itemId, VARIANT_BOOL displayFlag);
    struct SObjectQueries {
        const wchar_t* object;
        const wchar_t* all;
        const wchar_t* members;
        DisplayObjectKind kind;
    };
    // Grid, graph and chart. The bound is written here: clang does not take it from the definition when
    // it instantiates a use of the array.
    static constexpr size_t kObjectKinds = 3;
    static const SObjectQueries kObjectQueries[kObjectKinds];
    // The first element the kind's query (by id, the id filled in) selects in the page node's document:
    // from the walk's index while it covers that document, else by the query.
    CComPtr<IXMLDOMNode> FindPageObject(IXMLDOMNode* page, const SObjectQueries& queries, ULONG itemId, BSTR query);
    // The page's VARIABLEs by ID, built once per page for the PARAM children of its controls.
    HRESULT IndexPageVariables(IXMLDOMNode* page);

    struct SVariableIndex {
        CComPtr<IXMLDOMNode> page;
        std::vector<CComPtr<IXMLDOMNode>> variables;
        std::unordered_map<ULONG, size_t> firstById;
        // The first VARIABLE whose ID could not be read, and the reader's answer.
        size_t firstFailure = SIZE_MAX;
        HRESULT failure = S_OK;
    };
    SVariableIndex m_variableIndex;
    // The first grid, graph and chart of each id in the walked page's document; forgotten when the walk
    // ends and whenever a member's actions ran (they may edit the page).
    CMenuDocumentIndex m_pageObjects;
    CComPtr<IXMLDOMDocument2> m_spIndexedPage;
};

// A range PARAM's value as the user's locale reads it, unless the text is a whole number written with a
// decimal point that reads otherwise there; the text itself when neither reads it.
CComVariant ReadRangeValue(const VARIANT& text);
