// The lists of a graph's waveforms: the waveform list, its key-point list and the value lists of its type.
#include <string>

#include "control/display/DisplayObjectLists.h"
#include "FDT_Toolkit/values/FdtText.h"
#include "FDT_Toolkit/values/SafeArrayHolder.h"
#include "FDT_Toolkit/values/XMLNodeValues.h"
#include "control/LumivexCtrl.h"
#include "control/MenuVocabulary.h"

namespace {

constexpr ULONG kWaveformCapacity = 19;

}  // namespace

template <class T>
HRESULT CDisplayObjectLists<T>::PrepareWaveformParamList(IXMLDOMNode* waveform, VARIANT parent, BSTR name,
                                                         BSTR /*graphName*/, ULONG /*memberIndex*/)
{
    RETURN_HR_IF(E_INVALIDARG, waveform == nullptr);
    CComPtr<IvqFdtDisplayObjectStore> store;
    const HRESULT opened = OpenMemberList(name, store);
    if (opened != S_OK)
        return opened;

    CDisplayObjectListEntries entries;
    RETURN_IF_FAILED(entries.Create(kWaveformCapacity));
    RETURN_IF_FAILED(PutMemberHead(entries, waveform, L"list_type", L"waveform"));
    RETURN_IF_FAILED(entries.PutOptionalAttribute(L"handling", waveform, MenuVocabulary::kHandling));
    RETURN_IF_FAILED(entries.PutOptionalAttribute(L"emphasis", waveform, MenuVocabulary::kEmphasis));
    RETURN_IF_FAILED(entries.PutOptionalAttribute(L"line_type", waveform, MenuVocabulary::kLineType));
    RETURN_IF_FAILED(entries.PutOptionalAttribute(L"line_color", waveform, MenuVocabulary::kLineColor));
    RETURN_IF_FAILED(entries.PutOptionalAttribute(L"y_axis", waveform, MenuVocabulary::kYAxis));
    if (XMLNodeExists(waveform, CComBSTR(MenuVocabulary::kNumberOfPoints)))
        RETURN_IF_FAILED(entries.PutRequiredAttribute(L"NUMBER_OF_POINTS", waveform, MenuVocabulary::kNumberOfPoints));
    if (XMLNodeExists(waveform, CComBSTR(MenuVocabulary::kAxisId))) {
        RETURN_IF_FAILED(entries.PutRequiredAttribute(L"AXIS_ID", waveform, MenuVocabulary::kAxisId));
        RETURN_IF_FAILED(entries.PutRequiredAttribute(L"Axis_name", waveform, MenuVocabulary::kAxisName));
        RETURN_IF_FAILED(entries.PutOptionalAttribute(L"Axis_label", waveform, MenuVocabulary::kAxisLabel));
        RETURN_IF_FAILED(entries.PutOptionalAttribute(L"Axis_help", waveform, MenuVocabulary::kAxisHelp));
        RETURN_IF_FAILED(entries.PutOptionalAttribute(L"Axis_scaling", waveform, MenuVocabulary::kAxisScaling));
        RETURN_IF_FAILED(entries.PutOptionalAttribute(L"Axis_unit", waveform, MenuVocabulary::kAxisUnit));
        RETURN_IF_FAILED(entries.PutOptionalLimit(L"Axis_min", waveform, MenuVocabulary::kAxisMin));
        RETURN_IF_FAILED(entries.PutOptionalLimit(L"Axis_max", waveform, MenuVocabulary::kAxisMax));
    }
    VARIANT_BOOL ok = VARIANT_FALSE;
    RETURN_IF_FAILED(RegisterEntries(store, name, parent, entries, &ok));
    RETURN_HR_IF(E_UNEXPECTED, !ok);

    if (XMLNodeExists(waveform, CComBSTR(MenuVocabulary::kKeyPoints)))
        RETURN_IF_FAILED(AddKeyPointsToWaveform(waveform, name));

    CComBSTR type;
    RETURN_IF_FAILED(GetXMLNodeBSTR(&type, waveform, CComBSTR(MenuVocabulary::kType)));
    RETURN_IF_FAILED(type.ToUpper());
    // A value list that the store could not look up (S_FALSE) does not fail the waveform.
    if (type == L"XY")
        RETURN_IF_FAILED(PrepareXYParamList(waveform, name));
    else if (type == L"YT")
        RETURN_IF_FAILED(PrepareYTParamList(waveform, name));
    else if (type == L"HORIZONTAL")
        RETURN_IF_FAILED(PrepareHorParamList(waveform, name));
    else if (type == L"VERTICAL")
        RETURN_IF_FAILED(PrepareVerParamList(waveform, name));
    return S_OK;
}

template <class T>
HRESULT CDisplayObjectLists<T>::PrepareXYParamList(IXMLDOMNode* waveform, BSTR name)
{
    const CComPtr<IXMLDOMNodeList> xPoints =
        SelectedNodesOrElse(waveform, MenuVocabulary::kXyXValues, MenuVocabulary::kXyXData);
    const CComPtr<IXMLDOMNodeList> yPoints =
        SelectedNodesOrElse(waveform, MenuVocabulary::kXyYValues, MenuVocabulary::kXyYData);
    // The graph pairs the i-th X with the i-th Y point.
    RETURN_HR_IF(E_UNEXPECTED, SelectionLength(xPoints) != SelectionLength(yPoints));
    RETURN_IF_FAILED(PrepareParamList(xPoints, L"XY", name, L"valuesXY", true));
    return PrepareParamList(yPoints, L"XY", name, L"valuesXY", false);
}

template <class T>
HRESULT CDisplayObjectLists<T>::PrepareYTParamList(IXMLDOMNode* waveform, BSTR name)
{
    const CComPtr<IXMLDOMNodeList> points =
        SelectedNodesOrElse(waveform, MenuVocabulary::kYtYValues, MenuVocabulary::kYtYData);
    RETURN_IF_FAILED(PrepareParamList(points, L"YT", name, L"valuesYT", false));
    CComBSTR listName(L"YT_Y_");
    RETURN_IF_FAILED(listName.Append(TextOf(name)));
    RETURN_IF_FAILED(AddListProperty(listName, waveform, MenuVocabulary::kYtInitial, L"X_INITIAL"));
    return AddListProperty(listName, waveform, MenuVocabulary::kYtIncrement, L"X_INCREMENT");
}

template <class T>
HRESULT CDisplayObjectLists<T>::PrepareHorParamList(IXMLDOMNode* waveform, BSTR name)
{
    const CComPtr<IXMLDOMNodeList> points =
        SelectedNodesOrElse(waveform, MenuVocabulary::kHorizontalYValues, MenuVocabulary::kHorizontalYData);
    return PrepareParamList(points, L"HORIZONTAL", name, L"valuesHOR", false);
}

template <class T>
HRESULT CDisplayObjectLists<T>::PrepareVerParamList(IXMLDOMNode* waveform, BSTR name)
{
    const CComPtr<IXMLDOMNodeList> points =
        SelectedNodesOrElse(waveform, MenuVocabulary::kVerticalXValues, MenuVocabulary::kVerticalXData);
    return PrepareParamList(points, L"VERTICAL", name, L"valuesVER", true);
}

template <class T>
HRESULT CDisplayObjectLists<T>::AddListProperty(BSTR name, IXMLDOMNode* waveform, const OLECHAR* query,
                                                const OLECHAR* key)
{
    CComBSTR text;
    RETURN_IF_FAILED(GetXMLNodeBSTR(&text, waveform, CComBSTR(query)));
    CComVariant keys;
    CComVariant values;
    RETURN_HR_IF(E_OUTOFMEMORY, !MakeSingleValueArray(&keys, key) || !MakeSingleValueArray(&values, text));
    CComPtr<IvqFdtDisplayObjectStore> store;
    RETURN_IF_FAILED(GetDisplayObjectStore(store));
    VARIANT_BOOL ok = VARIANT_FALSE;
    const HRESULT hr = store->AddProperties(CComVariant(name), keys, values, &ok);
    RETURN_IF_FAILED(hr);
    RETURN_HR_IF(E_FAIL, !ok);
    return hr;
}

template <class T>
HRESULT CDisplayObjectLists<T>::PrepareParamList(IXMLDOMNodeList* points, const OLECHAR* type, BSTR name,
                                                 const OLECHAR* listKey, bool x)
{
    CComBSTR listName(type);
    RETURN_IF_FAILED(listName.Append(x ? L"_X_" : L"_Y_"));
    RETURN_IF_FAILED(listName.Append(TextOf(name)));
    CComPtr<IvqFdtDisplayObjectStore> store;
    const HRESULT opened = OpenMemberList(listName, store);
    if (opened != S_OK)
        return opened;

    CDisplayObjectListEntries entries;
    RETURN_IF_FAILED(entries.Create(1));
    RETURN_IF_FAILED(entries.PutText(L"list_type", type));
    VARIANT_BOOL ok = VARIANT_FALSE;
    RETURN_IF_FAILED(RegisterEntries(store, listName, CComVariant(name), entries, &ok));
    RETURN_HR_IF(E_UNEXPECTED, !ok);

    const LONG count = SelectionLength(points);
    SafeArrayHolder references(SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(count)));
    RETURN_HR_IF(E_OUTOFMEMORY, !references);
    for (LONG i = 0; i < count; ++i) {
        CComPtr<IXMLDOMNode> point;
        if (FAILED(points->get_item(i, &point)) || !point)
            continue;
        CComVariant reference;
        RETURN_IF_FAILED(GetParID(point, name, listKey, static_cast<ULONG>(i), &reference));
        RETURN_IF_FAILED(SafeArrayPutElement(references.get(), &i, &reference));
        if (i != 0)
            continue;
        // The DTM learns the unit of the list's first point, which the graph shows at its axis.
        CComBSTR unit;
        bool found = false;
        const HRESULT unitRead =
            GetOptionalXMLNodeBSTR(&unit, &found, point, CComBSTR(MenuVocabulary::kPointVariableUnit));
        if (FAILED(unitRead) || !found)
            continue;
        CComPtr<IvqFdtParamInfo> info;
        IvqFdtDataSet* dtm = Control().GetDataSet();
        RETURN_HR_IF(E_POINTER, dtm == nullptr || FAILED(dtm->QueryInterface(&info)) || !info);
        info->SetInfo(reference, CComVariant(static_cast<int>(VQFDT_INFO_UNIT)), CComVariant(unit));
    }

    return SetListParameters(store, listName, references);
}

template <class T>
HRESULT CDisplayObjectLists<T>::GetParID(IXMLDOMNode* point, BSTR name, const OLECHAR* listKey, ULONG index,
                                         VARIANT* reference)
{
    RETURN_HR_IF(E_POINTER, reference == nullptr);
    RETURN_HR_IF(E_INVALIDARG, point == nullptr);
    ULONG id = 0;
    bool found = false;
    // A value object that is no number counts as none.
    if (FAILED(GetOptionalXMLNodeULong(&id, &found, point, CComBSTR(MenuVocabulary::kValueObject))))
        found = false;
    if (!found)
        RETURN_IF_FAILED(GetOptionalXMLNodeULong(&id, &found, point, CComBSTR(MenuVocabulary::kPointVariableId)));
    CComVariant answer;
    if (found) {
        answer = CComVariant(id + LUMIVEX_PARAM_ID_OFFSET);
    } else {
        // The point has no parameter: the graph finds it by this name.
        CComBSTR text;
        RETURN_IF_FAILED(FormatFdtBSTR(&text, L"%s\\%s\\%u", TextOf(name), listKey, index));
        answer = CComVariant(text);
    }
    VariantClear(reference);
    return answer.Detach(reference);
}

template <class T>
HRESULT CDisplayObjectLists<T>::AddKeyPointsToWaveform(IXMLDOMNode* waveform, BSTR name)
{
    CComBSTR listName(TextOf(name));
    RETURN_IF_FAILED(listName.Append(L"\\keypoints"));
    CComVariant keys;
    CComVariant values;
    RETURN_HR_IF(E_OUTOFMEMORY,
                 !MakeSingleValueArray(&keys, L"list_type") || !MakeSingleValueArray(&values, L"keypoints"));
    CComPtr<IvqFdtDisplayObjectStore> store;
    RETURN_IF_FAILED(GetDisplayObjectStore(store));
    // Registered again on every page display; the store replaces the earlier list.
    VARIANT_BOOL ok = VARIANT_FALSE;
    if (FAILED(store->Register(CComVariant(listName), CComVariant(name), keys, values, &ok)) || !ok)
        return S_OK;

    const LONG count = SelectionLength(SelectedNodes(waveform, MenuVocabulary::kKeyPointList));
    CComBSTR prefix(listName);
    RETURN_IF_FAILED(prefix.Append(L"\\"));
    // Without the array the store still hears of the list, with no references.
    CComVariant references;
    CreateNumberedFormatArray(static_cast<ULONG>(count), prefix, &references);
    ok = VARIANT_FALSE;
    store->SetParameters(CComVariant(listName), references, &ok);
    return S_OK;
}

using Lists = CDisplayObjectLists<CLumivexCtrl>;
template HRESULT Lists::PrepareWaveformParamList(IXMLDOMNode*, VARIANT, BSTR, BSTR, ULONG);
template HRESULT Lists::PrepareXYParamList(IXMLDOMNode*, BSTR);
template HRESULT Lists::PrepareYTParamList(IXMLDOMNode*, BSTR);
template HRESULT Lists::PrepareHorParamList(IXMLDOMNode*, BSTR);
template HRESULT Lists::PrepareVerParamList(IXMLDOMNode*, BSTR);
template HRESULT Lists::PrepareParamList(IXMLDOMNodeList*, const OLECHAR*, BSTR, const OLECHAR*, bool);
template HRESULT Lists::GetParID(IXMLDOMNode*, BSTR, const OLECHAR*, ULONG, VARIANT*);
template HRESULT Lists::AddKeyPointsToWaveform(IXMLDOMNode*, BSTR);
template HRESULT Lists::AddListProperty(BSTR, IXMLDOMNode*, const OLECHAR*, const OLECHAR*);
