// The object lists of grids, graphs and charts, the store's protocol shared by every list, and the small
// arrays of the member lists.
#include "control/display/DisplayObjectLists.h"

#include <string>

#include "FDT_Toolkit/values/FdtText.h"
#include "FDT_Toolkit/values/SafeArrayHolder.h"
#include "FDT_Toolkit/values/XMLNodeValues.h"
#include "control/LumivexCtrl.h"
#include "control/MenuVocabulary.h"

namespace {

// Three head entries from PutObjectHead plus label, help, handling and orientation: 3 + 4 = 7. A
// key added to PrepareGridList has to be counted here too, since the arrays are made once for this
// number.
constexpr ULONG kGridCapacity = 7;
// Three head entries, then label, help, cycle_time and x_axis, then the eight axis entries: 3 + 4
// + 8 = 15. A graph without an axis ID writes at most 7 of them.
constexpr ULONG kGraphCapacity = 15;
// PrepareChartList writes at most 3 + 7 = 10 entries; the slot left over is cut off by Shrink
// before the list is registered.
constexpr ULONG kChartCapacity = 11;

}  // namespace

template <class T>
HRESULT CDisplayObjectLists<T>::GetDisplayObjectStore(CComPtr<IvqFdtDisplayObjectStore>& store)
{
    // Emptied first, so a missing DTM leaves the caller with a null store rather than an earlier
    // one.
    store = nullptr;
    IvqFdtDataSet* dtm = Control().GetDataSet();
    RETURN_HR_IF(E_NOINTERFACE, dtm == nullptr);
    // A success code with a null pointer counts as a missing interface as well, so after S_OK the
    // callers use the store without a null test.
    RETURN_HR_IF(E_NOINTERFACE, FAILED(dtm->QueryInterface(&store)) || !store);
    return S_OK;
}

template <class T>
HRESULT CDisplayObjectLists<T>::RegisterEntries(IvqFdtDisplayObjectStore* store, BSTR name, const VARIANT& parent,
                                                CDisplayObjectListEntries& entries, VARIANT_BOOL* ok)
{
    // Has to come before Keys() and Values() are passed on: the arrays are made for the full
    // capacity, and without the cut the unused slots would reach the store as empty pairs.
    entries.Shrink();
    *ok = VARIANT_FALSE;
    return store->Register(CComVariant(name), parent, entries.Keys(), entries.Values(), ok);
}

template <class T>
HRESULT CDisplayObjectLists<T>::ClearMemberList(IvqFdtDisplayObjectStore* store, BSTR name)
{
    VARIANT_BOOL exists = VARIANT_FALSE;
    VARIANT_BOOL ok = VARIANT_FALSE;
    // The call's own HRESULT is not kept. Because ok starts as FALSE, a call that fails without
    // writing it ends as S_FALSE below, the answer for a store that cannot tell.
    store->Exists(CComVariant(name), &exists, &ok);
    if (!ok)
        return S_FALSE;
    // A name the store does not know needs no removal; this is the ordinary case for a list
    // described for the first time.
    if (!exists)
        return S_OK;
    // Exists has left TRUE here. Without the reset, a Remove that does not write ok would pass for
    // a success.
    ok = VARIANT_FALSE;
    RETURN_IF_FAILED(store->Remove(CComVariant(name), &ok));
    RETURN_HR_IF(E_FAIL, !ok);
    return S_OK;
}

template <class T>
HRESULT CDisplayObjectLists<T>::OpenMemberList(BSTR name, CComPtr<IvqFdtDisplayObjectStore>& store)
{
    RETURN_IF_FAILED(GetDisplayObjectStore(store));
    // S_FALSE is a success code and slips through a test for failure, so a builder that must not
    // go on without a cleared name has to compare the answer with S_OK.
    return ClearMemberList(store, name);
}

template <class T>
HRESULT CDisplayObjectLists<T>::PutMemberHead(CDisplayObjectListEntries& entries, IXMLDOMNode* node,
                                              const OLECHAR* typeKey, const OLECHAR* type)
{
    // The label and help are looked for first on the element around the node, so a member can
    // describe a waveform or source differently from the node's own text.
    const CComPtr<IXMLDOMNode> member = ParentElement(node);
    // ID and name are required: when one is missing the building ends here, before anything was
    // registered. The label and help at the end may be missing without harm.
    RETURN_IF_FAILED(entries.PutRequiredAttribute(L"ID", node, MenuVocabulary::kId));
    RETURN_IF_FAILED(entries.PutRequiredAttribute(L"name", node, MenuVocabulary::kName));
    RETURN_IF_FAILED(entries.PutText(typeKey, type));
    RETURN_IF_FAILED(entries.PutParentOrOwnAttribute(L"label", member, MenuVocabulary::kDescription, node,
                                                     MenuVocabulary::kLabel));
    return entries.PutParentOrOwnAttribute(L"help", member, MenuVocabulary::kHelp, node, MenuVocabulary::kHelp);
}

template <class T>
HRESULT CDisplayObjectLists<T>::SetListParameters(IvqFdtDisplayObjectStore* store, BSTR name,
                                                  SafeArrayHolder& references)
{
    // The references travel as one VARIANT that holds an array of VARIANTs; this local clears it
    // on each way out, after the store has answered.
    CComVariant array;
    MoveArrayInto(&array, references, VT_VARIANT);
    VARIANT_BOOL ok = VARIANT_FALSE;
    const HRESULT hr = store->SetParameters(CComVariant(name), array, &ok);
    RETURN_IF_FAILED(hr);
    // The call can succeed while the store says no; that case becomes E_FAIL, so the caller has a
    // single result to test.
    RETURN_HR_IF(E_FAIL, !ok);
    return hr;
}

template <class T>
HRESULT CDisplayObjectLists<T>::PutObjectHead(CDisplayObjectListEntries& entries, IXMLDOMNode* object, BSTR name,
                                              const OLECHAR* type)
{
    // The name comes from the argument and not from the object's attribute, so the entry matches
    // the name the list is registered under.
    RETURN_IF_FAILED(entries.PutText(L"name", name));
    RETURN_IF_FAILED(entries.PutRequiredAttribute(L"ID", object, MenuVocabulary::kId));
    RETURN_IF_FAILED(entries.PutText(L"type", type));
    return S_OK;
}

template <class T>
HRESULT CDisplayObjectLists<T>::RegisterObjectList(IvqFdtDisplayObjectStore* store, BSTR name,
                                                   CDisplayObjectListEntries& entries)
{
    VARIANT_BOOL ok = VARIANT_FALSE;
    // An object list that the store refuses still lets its members be described.
    RETURN_IF_FAILED(RegisterEntries(store, name, CComVariant(), entries, &ok));
    // Another success code from Register is turned into S_OK, so the object-list builders end with
    // S_OK or a failure.
    return S_OK;
}

template <class T>
HRESULT CDisplayObjectLists<T>::PrepareGridList(IXMLDOMNode* grid, BSTR name)
{
    RETURN_HR_IF(E_INVALIDARG, grid == nullptr);
    CComPtr<IvqFdtDisplayObjectStore> store;
    RETURN_IF_FAILED(GetDisplayObjectStore(store));
    CDisplayObjectListEntries entries;
    RETURN_IF_FAILED(entries.Create(kGridCapacity));
    RETURN_IF_FAILED(PutObjectHead(entries, grid, name, L"grid"));
    // An attribute that is missing takes no slot, so the list's length varies: a grid with a label
    // and none of the other three has 3 + 1 = 4 entries, and Shrink cuts the arrays from 7 to 4.
    RETURN_IF_FAILED(entries.PutOptionalAttribute(L"label", grid, MenuVocabulary::kLabel));
    RETURN_IF_FAILED(entries.PutOptionalAttribute(L"help", grid, MenuVocabulary::kHelp));
    RETURN_IF_FAILED(entries.PutOptionalAttribute(L"handling", grid, MenuVocabulary::kHandling));
    RETURN_IF_FAILED(entries.PutOptionalAttribute(L"orientation", grid, MenuVocabulary::kOrientation));
    return RegisterObjectList(store, name, entries);
}

template <class T>
HRESULT CDisplayObjectLists<T>::PrepareGraphList(IXMLDOMNode* graph, BSTR name)
{
    RETURN_HR_IF(E_INVALIDARG, graph == nullptr);
    CComPtr<IvqFdtDisplayObjectStore> store;
    RETURN_IF_FAILED(GetDisplayObjectStore(store));
    CDisplayObjectListEntries entries;
    RETURN_IF_FAILED(entries.Create(kGraphCapacity));
    RETURN_IF_FAILED(PutObjectHead(entries, graph, name, L"graph"));
    RETURN_IF_FAILED(entries.PutOptionalAttribute(L"label", graph, MenuVocabulary::kLabel));
    RETURN_IF_FAILED(entries.PutOptionalAttribute(L"help", graph, MenuVocabulary::kHelp));
    // Unlike the chart's, the graph's list always has a cycle time.
    CComBSTR cycleTime;
    // A missing attribute is a success with found left FALSE, and the list gets "0"; a read that
    // fails ends the build.
    bool found = false;
    RETURN_IF_FAILED(GetOptionalXMLNodeBSTR(&cycleTime, &found, graph, CComBSTR(MenuVocabulary::kCycleTime)));
    RETURN_IF_FAILED(entries.PutText(L"cycle_time", found ? cycleTime.m_str : L"0"));
    RETURN_IF_FAILED(entries.PutOptionalAttribute(L"x_axis", graph, MenuVocabulary::kXAxis));
    // The axis ID decides about the whole axis. Without it none of the eight entries is written;
    // with it the name becomes required, and a missing name fails the graph's list, which ends the
    // walk in InitializeDisplayObject.
    if (XMLNodeExists(graph, CComBSTR(MenuVocabulary::kAxisId))) {
        RETURN_IF_FAILED(entries.PutRequiredAttribute(L"XAxis_ID", graph, MenuVocabulary::kAxisId));
        RETURN_IF_FAILED(entries.PutRequiredAttribute(L"XAxis_name", graph, MenuVocabulary::kAxisName));
        RETURN_IF_FAILED(entries.PutOptionalAttribute(L"Axis_label", graph, MenuVocabulary::kAxisLabel));
        RETURN_IF_FAILED(entries.PutOptionalAttribute(L"Axis_unit", graph, MenuVocabulary::kAxisUnit));
        // The limits are the axis entries that are turned into numbers; label, unit, help and
        // scaling go to the store as text.
        RETURN_IF_FAILED(entries.PutOptionalLimit(L"XAxis_min", graph, MenuVocabulary::kAxisMin));
        RETURN_IF_FAILED(entries.PutOptionalLimit(L"XAxis_max", graph, MenuVocabulary::kAxisMax));
        RETURN_IF_FAILED(entries.PutOptionalAttribute(L"XAxis_help", graph, MenuVocabulary::kAxisHelp));
        RETURN_IF_FAILED(entries.PutOptionalAttribute(L"XAxis_scaling", graph, MenuVocabulary::kAxisScaling));
    }
    return RegisterObjectList(store, name, entries);
}

template <class T>
HRESULT CDisplayObjectLists<T>::PrepareChartList(IXMLDOMNode* chart, BSTR name)
{
    RETURN_HR_IF(E_INVALIDARG, chart == nullptr);
    CComPtr<IvqFdtDisplayObjectStore> store;
    RETURN_IF_FAILED(GetDisplayObjectStore(store));
    CDisplayObjectListEntries entries;
    RETURN_IF_FAILED(entries.Create(kChartCapacity));
    RETURN_IF_FAILED(PutObjectHead(entries, chart, name, L"chart"));
    // The head's "type" entry holds the kind of object, "chart"; this one holds the chart's own
    // type attribute. It is required, so a chart without it gets no list.
    RETURN_IF_FAILED(entries.PutRequiredAttribute(L"chart_type", chart, MenuVocabulary::kType));
    RETURN_IF_FAILED(entries.PutOptionalAttribute(L"label", chart, MenuVocabulary::kLabel));
    RETURN_IF_FAILED(entries.PutOptionalAttribute(L"help", chart, MenuVocabulary::kHelp));
    RETURN_IF_FAILED(entries.PutOptionalAttribute(L"cycle_time", chart, MenuVocabulary::kCycleTime));
    RETURN_IF_FAILED(entries.PutOptionalAttribute(L"length", chart, MenuVocabulary::kLength));
    RETURN_IF_FAILED(entries.PutOptionalAttribute(L"display_height", chart, MenuVocabulary::kDisplayHeight));
    RETURN_IF_FAILED(entries.PutOptionalAttribute(L"display_width", chart, MenuVocabulary::kDisplayWidth));
    return RegisterObjectList(store, name, entries);
}

// With count 3 and prefix "W" the elements are "W0", "W1" and "W2"; a null prefix gives "0", "1"
// and "2". A count of 0 skips the loop and gives an empty array.
template <class T>
bool CDisplayObjectLists<T>::CreateNumberedFormatArray(ULONG count, const OLECHAR* prefix, VARIANT* out)
{
    if (out == nullptr)
        return false;
    SafeArrayHolder array(SafeArrayCreateVector(VT_VARIANT, 0, count));
    if (!array)
        return false;
    // The prefix is data (a graph's waveform name), never a format.
    const std::wstring head(prefix != nullptr ? prefix : L"");
    for (ULONG i = 0; i < count; ++i) {
        const LONG index = static_cast<LONG>(i);
        // SafeArrayPutElement stores its own copy of the VARIANT, so this text may go at the end
        // of the turn.
        const CComVariant text((head + std::to_wstring(i)).c_str());
        SafeArrayPutElement(array.get(), &index, &text);
    }
    // The output is written last, when the array is filled; the false returns above leave it as it
    // was.
    MoveArrayInto(out, array, VT_VARIANT);
    return true;
}

template <class T>
bool CDisplayObjectLists<T>::MakeSingleValueArray(VARIANT* out, const OLECHAR* text)
{
    if (out == nullptr)
        return false;
    SafeArrayHolder array(SafeArrayCreateVector(VT_VARIANT, 0, 1));
    if (!array)
        return false;
    const LONG index = 0;
    const CComVariant value(text);
    // A text that cannot be stored, for want of memory for instance, answers false while the array
    // still belongs to the holder, which frees it.
    if (FAILED(SafeArrayPutElement(array.get(), &index, &value)))
        return false;
    MoveArrayInto(out, array, VT_VARIANT);
    return true;
}

// The control's header declares the area's instantiation extern; its members are defined in the area's
// sources, each of which instantiates its own.
using Lists = CDisplayObjectLists<CLumivexCtrl>;
// These lines give the other sources a symbol to link with. A member newly defined above needs its
// own line here; one defined in another source cannot be listed, because its body is not visible
// at this point.
template CLumivexCtrl& Lists::Control();
template HRESULT Lists::GetDisplayObjectStore(CComPtr<IvqFdtDisplayObjectStore>&);
template HRESULT Lists::RegisterEntries(IvqFdtDisplayObjectStore*, BSTR, const VARIANT&, CDisplayObjectListEntries&,
                                        VARIANT_BOOL*);
template HRESULT Lists::ClearMemberList(IvqFdtDisplayObjectStore*, BSTR);
template HRESULT Lists::OpenMemberList(BSTR, CComPtr<IvqFdtDisplayObjectStore>&);
template HRESULT Lists::PutMemberHead(CDisplayObjectListEntries&, IXMLDOMNode*, const OLECHAR*, const OLECHAR*);
template HRESULT Lists::SetListParameters(IvqFdtDisplayObjectStore*, BSTR, SafeArrayHolder&);
// TextOf, like Control, has its body in the header. It is listed all the same, because the extern
// declaration leaves the out-of-line copy to this source.
template const OLECHAR* Lists::TextOf(BSTR);
template HRESULT Lists::PutObjectHead(CDisplayObjectListEntries&, IXMLDOMNode*, BSTR, const OLECHAR*);
template HRESULT Lists::RegisterObjectList(IvqFdtDisplayObjectStore*, BSTR, CDisplayObjectListEntries&);
template HRESULT Lists::PrepareGridList(IXMLDOMNode*, BSTR);
template HRESULT Lists::PrepareGraphList(IXMLDOMNode*, BSTR);
template HRESULT Lists::PrepareChartList(IXMLDOMNode*, BSTR);
template bool Lists::CreateNumberedFormatArray(ULONG, const OLECHAR*, VARIANT*);
template bool Lists::MakeSingleValueArray(VARIANT*, const OLECHAR*);
