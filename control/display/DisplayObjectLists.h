#pragma once
// The control's display-object lists: the graphs, charts and grids of a page and their waveforms, sources
// and vectors, described to the DTM's display-object store as named lists of keys and values with the
// parameters that make up their data. The display controls are bound to these names and read the rest from
// the DTM, so every name, key and value below is read by others and stays exactly as written.
//
// Names are the store's only key. Two objects of one menu document may register the same member name: the
// first vector labelled Speed of any grid is "0_Speed", and waveforms of two graphs that share a name share
// their waveform and value lists; the list registered last is the one kept.
//
// Nothing of a list is kept here: each builder makes its arrays, hands them to the store and lets go.
#include "control/display/DisplayObjectListEntries.h"
#include "FDT_Toolkit/interfaces/IvqFdtDisplayObjectStore.h"
#include "FDT_Toolkit/interfaces/IvqFdtParamInfo.h"
#include "FDT_Toolkit/values/SafeArrayHolder.h"
#include "platform/com/ComPtr.h"
#include "platform/msxml/MsXml.h"

template <class T>
class CDisplayObjectLists {
public:
    // ---- Object lists ------------------------------------------------------------------------------
    // The list of one GRID, GRAPH or CHART under its name, without parent. The caller has cleared an
    // earlier list of the name. A failing Register is answered; the store's ok is not looked at.
    HRESULT PrepareGridList(IXMLDOMNode* grid, BSTR name);
    HRESULT PrepareGraphList(IXMLDOMNode* graph, BSTR name);
    HRESULT PrepareChartList(IXMLDOMNode* chart, BSTR name);
    // n texts, element i the prefix followed by i; false (out untouched) when the array cannot be made.
    static bool CreateNumberedFormatArray(ULONG count, const OLECHAR* prefix, VARIANT* out);
    // An array of one text into an empty out.
    static bool MakeSingleValueArray(VARIANT* out, const OLECHAR* text);

    // ---- Waveform lists ----------------------------------------------------------------------------
    // The waveform's list under its name W with the graph's name as parent, its key-point list and the
    // value lists its type asks for. S_FALSE when the store could not tell whether W exists. The graph's
    // name and the member index belong to the member builders' shared argument list; only vectors use them.
    HRESULT PrepareWaveformParamList(IXMLDOMNode* waveform, VARIANT parent, BSTR name, BSTR graphName,
                                     ULONG memberIndex);
    HRESULT PrepareXYParamList(IXMLDOMNode* waveform, BSTR name);
    HRESULT PrepareYTParamList(IXMLDOMNode* waveform, BSTR name);
    HRESULT PrepareHorParamList(IXMLDOMNode* waveform, BSTR name);
    HRESULT PrepareVerParamList(IXMLDOMNode* waveform, BSTR name);
    // One value list, type + "_X_" or "_Y_" + W, with one parameter reference per point.
    HRESULT PrepareParamList(IXMLDOMNodeList* points, const OLECHAR* type, BSTR name, const OLECHAR* listKey,
                             bool x);
    // The point's parameter id (VT_UI4), or a text naming it from W, the list key and its index.
    HRESULT GetParID(IXMLDOMNode* point, BSTR name, const OLECHAR* listKey, ULONG index, VARIANT* reference);
    // W + "\keypoints", registered again each time without a removal.
    HRESULT AddKeyPointsToWaveform(IXMLDOMNode* waveform, BSTR name);

    // ---- Source and vector lists -------------------------------------------------------------------
    // The source's list under its name with the chart's name as parent and the ids of its variables; the
    // chart control (the OBJECT's control) gets each variable's description and help.
    HRESULT PrepareSourceParamList(IUnknown* objectControl, IXMLDOMNode* source, VARIANT parent, BSTR name);
    // The vector's list under "<index>_<label>" with the grid's name as parent and one reference per data
    // element.
    HRESULT PrepareVectorParamList(IXMLDOMNode* vector, VARIANT parent, BSTR label, BSTR gridName,
                                   ULONG memberIndex);

protected:
    CDisplayObjectLists() = default;
    ~CDisplayObjectLists() = default;

private:
    T& Control() { return static_cast<T&>(*this); }
    // The store of the DTM object the toolkit holds; E_NOINTERFACE when there is none.
    HRESULT GetDisplayObjectStore(CComPtr<IvqFdtDisplayObjectStore>& store);
    // Shrinks the entries and registers them under name; the store's own answer and ok.
    static HRESULT RegisterEntries(IvqFdtDisplayObjectStore* store, BSTR name, const VARIANT& parent,
                                   CDisplayObjectListEntries& entries, VARIANT_BOOL* ok);
    // The member lists' first step: S_FALSE when the store cannot tell whether the name exists; a list of
    // the name is removed (its failure answered, ok FALSE as E_FAIL).
    static HRESULT ClearMemberList(IvqFdtDisplayObjectStore* store, BSTR name);
    // The entries every object list starts with.
    static HRESULT PutObjectHead(CDisplayObjectListEntries& entries, IXMLDOMNode* object, BSTR name,
                                 const OLECHAR* type);
    static HRESULT RegisterObjectList(IvqFdtDisplayObjectStore* store, BSTR name, CDisplayObjectListEntries& entries);
    // The member lists' start: the store, and a list of the name cleared (ClearMemberList's answers).
    HRESULT OpenMemberList(BSTR name, CComPtr<IvqFdtDisplayObjectStore>& store);
    // The entries a source and a waveform list start with: ID, name, the list's kind under typeKey, and the
    // label and help, the member's description and help before the node's own.
    static HRESULT PutMemberHead(CDisplayObjectListEntries& entries, IXMLDOMNode* node, const OLECHAR* typeKey,
                                 const OLECHAR* type);
    // The list's parameter references, handed to the store; its answer (ok FALSE as E_FAIL).
    static HRESULT SetListParameters(IvqFdtDisplayObjectStore* store, BSTR name, SafeArrayHolder& references);
    static const OLECHAR* TextOf(BSTR text) { return text != nullptr ? text : L""; }
    // Adds one property to a registered list (the YT value list's X_INITIAL and X_INCREMENT).
    HRESULT AddListProperty(BSTR name, IXMLDOMNode* waveform, const OLECHAR* query, const OLECHAR* key);
    // Tells the chart control a source variable's description and help.
    static HRESULT SetVariableProperties(IUnknown* objectControl, IXMLDOMNode* variable, const VARIANT& reference);
};
