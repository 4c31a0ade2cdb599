// The lists of a chart's sources and of a grid's vectors.
#include "control/display/DisplayObjectLists.h"
#include "FDT_Toolkit/interfaces/IvqFDTParamProperties.h"
#include "FDT_Toolkit/values/FdtText.h"
#include "FDT_Toolkit/values/SafeArrayHolder.h"
#include "FDT_Toolkit/values/XMLNodeValues.h"
#include "control/LumivexCtrl.h"
#include "control/MenuVocabulary.h"

namespace {

constexpr ULONG kSourceCapacity = 17;

}  // namespace

template <class T>
HRESULT CDisplayObjectLists<T>::PrepareSourceParamList(IUnknown* objectControl, IXMLDOMNode* source, VARIANT parent,
                                                       BSTR name)
{
    RETURN_HR_IF(E_INVALIDARG, source == nullptr);
    CComPtr<IvqFdtDisplayObjectStore> store;
    const HRESULT opened = OpenMemberList(name, store);
    if (opened != S_OK)
        return opened;

    CDisplayObjectListEntries entries;
    RETURN_IF_FAILED(entries.Create(kSourceCapacity));
    RETURN_IF_FAILED(PutMemberHead(entries, source, L"type", L"source"));
    bool emphasis = false;
    bool found = false;
    RETURN_IF_FAILED(GetOptionalXMLNodeBool(&emphasis, &found, source, CComBSTR(MenuVocabulary::kEmphasis)));
    if (found)
        RETURN_IF_FAILED(entries.PutValue(L"emphasis", CComVariant(emphasis)));
    RETURN_IF_FAILED(entries.PutOptionalAttribute(L"line_type", source, MenuVocabulary::kLineType));
    RETURN_IF_FAILED(entries.PutOptionalAttribute(L"line_color", source, MenuVocabulary::kLineColor));
    RETURN_IF_FAILED(entries.PutOptionalAttribute(L"y_axis", source, MenuVocabulary::kYAxis));
    if (XMLNodeExists(source, CComBSTR(MenuVocabulary::kAxisId))) {
        RETURN_IF_FAILED(entries.PutRequiredAttribute(L"AXIS_ID", source, MenuVocabulary::kAxisId));
        RETURN_IF_FAILED(entries.PutRequiredAttribute(L"AXIS_name", source, MenuVocabulary::kAxisName));
        RETURN_IF_FAILED(entries.PutOptionalAttribute(L"AXIS_label", source, MenuVocabulary::kAxisLabel));
        RETURN_IF_FAILED(entries.PutOptionalAttribute(L"AXIS_help", source, MenuVocabulary::kAxisHelp));
        RETURN_IF_FAILED(entries.PutOptionalAttribute(L"AXIS_scaling", source, MenuVocabulary::kAxisScaling));
        // A constant unit of the axis, else the unit of the source's first variable.
        CComBSTR unit;
        found = false;
        RETURN_IF_FAILED(GetOptionalXMLNodeBSTR(&unit, &found, source, CComBSTR(MenuVocabulary::kAxisConstantUnit)));
        if (!found) {
            const CComPtr<IXMLDOMNodeList> variables = SelectedNodes(source, MenuVocabulary::kSourceVariables);
            CComPtr<IXMLDOMNode> first;
            if (SelectionLength(variables) > 0 && SUCCEEDED(variables->get_item(0, &first)) && first)
                RETURN_IF_FAILED(GetOptionalXMLNodeBSTR(&unit, &found, first, CComBSTR(MenuVocabulary::kUnit)));
        }
        if (found)
            RETURN_IF_FAILED(entries.PutText(L"unit", unit));
        RETURN_IF_FAILED(entries.PutOptionalLimit(L"min", source, MenuVocabulary::kAxisMin));
        RETURN_IF_FAILED(entries.PutOptionalLimit(L"max", source, MenuVocabulary::kAxisMax));
    }
    VARIANT_BOOL ok = VARIANT_FALSE;
    RegisterEntries(store, name, parent, entries, &ok);
    // A source the store refused still counts as described; it gets no references.
    if (!ok)
        return S_OK;

    const CComPtr<IXMLDOMNodeList> variables = SelectedNodes(source, MenuVocabulary::kSourceVariables);
    const LONG count = SelectionLength(variables);
    if (count == 0)
        return S_OK;
    SafeArrayHolder references(SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(count)));
    RETURN_HR_IF(E_OUTOFMEMORY, !references);
    for (LONG i = 0; i < count; ++i) {
        CComPtr<IXMLDOMNode> variable;
        if (FAILED(variables->get_item(i, &variable)) || !variable)
            continue;
        ULONG id = 0;
        RETURN_IF_FAILED(GetXMLNodeULong(&id, variable, CComBSTR(MenuVocabulary::kId)));
        const CComVariant reference(id + LUMIVEX_PARAM_ID_OFFSET);
        RETURN_IF_FAILED(SafeArrayPutElement(references.get(), &i, &reference));
        RETURN_IF_FAILED(SetVariableProperties(objectControl, variable, reference));
    }
    RETURN_IF_FAILED(SetListParameters(store, name, references));
    return S_OK;
}

template <class T>
HRESULT CDisplayObjectLists<T>::SetVariableProperties(IUnknown* objectControl, IXMLDOMNode* variable,
                                                      const VARIANT& reference)
{
    // The member that holds the variable's VALUE describes it.
    const CComPtr<IXMLDOMNode> grandparent = ParentElement(ParentElement(variable));
    if (!grandparent)
        return S_OK;
    CComQIPtr<IvqFDTParamProperties> properties(objectControl);
    if (!properties)
        return S_OK;
    CComBSTR description;
    bool found = false;
    RETURN_IF_FAILED(GetOptionalXMLNodeBSTR(&description, &found, grandparent, CComBSTR(MenuVocabulary::kDescription)));
    if (found)
        properties->SetParamProperty(reference, CComBSTR(L"description"), CComVariant(description));
    CComBSTR help;
    found = false;
    RETURN_IF_FAILED(GetOptionalXMLNodeBSTR(&help, &found, grandparent, CComBSTR(MenuVocabulary::kHelp)));
    if (!found)
        RETURN_IF_FAILED(GetOptionalXMLNodeBSTR(&help, &found, variable, CComBSTR(MenuVocabulary::kHelp)));
    if (found)
        properties->SetParamProperty(reference, CComBSTR(L"help"), CComVariant(help));
    return S_OK;
}

template <class T>
HRESULT CDisplayObjectLists<T>::PrepareVectorParamList(IXMLDOMNode* vector, VARIANT parent, BSTR label,
                                                       BSTR gridName, ULONG memberIndex)
{
    RETURN_HR_IF(E_INVALIDARG, vector == nullptr);
    CComBSTR name;
    RETURN_IF_FAILED(FormatFdtBSTR(&name, L"%i_%s", static_cast<int>(memberIndex), TextOf(label)));
    CComPtr<IvqFdtDisplayObjectStore> store;
    const HRESULT opened = OpenMemberList(name, store);
    if (opened != S_OK)
        return opened;

    CDisplayObjectListEntries entries;
    RETURN_IF_FAILED(entries.Create(1));
    RETURN_IF_FAILED(entries.PutRequiredAttribute(L"label", vector, MenuVocabulary::kLabel));
    VARIANT_BOOL ok = VARIANT_FALSE;
    RegisterEntries(store, name, parent, entries, &ok);
    if (!ok)
        return S_OK;

    // A vector's data elements, else the values anywhere below it.
    CComPtr<IXMLDOMNodeList> elements = SelectedNodes(vector, MenuVocabulary::kVectorData);
    if (!elements)
        return S_OK;
    if (SelectionLength(elements) == 0) {
        elements = SelectedNodes(vector, MenuVocabulary::kValuesBelow);
        if (!elements)
            return S_OK;
    }
    const LONG count = SelectionLength(elements);
    SafeArrayHolder references(SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(count)));
    RETURN_HR_IF(E_OUTOFMEMORY, !references);
    for (LONG i = 0; i < count; ++i) {
        CComPtr<IXMLDOMNode> element;
        if (FAILED(elements->get_item(i, &element)) || !element)
            continue;
        ULONG valueObject = 0;
        bool found = false;
        RETURN_IF_FAILED(
            GetOptionalXMLNodeULong(&valueObject, &found, element, CComBSTR(MenuVocabulary::kValueObject)));
        CComVariant reference;
        if (found) {
            reference = CComVariant(valueObject + LUMIVEX_PARAM_ID_OFFSET);
        } else {
            // A cell without a parameter: the grid finds it by grid, vector and position.
            CComBSTR text;
            RETURN_IF_FAILED(
                FormatFdtBSTR(&text, L"%s\\%u\\%u", TextOf(gridName), memberIndex, static_cast<ULONG>(i)));
            reference = CComVariant(text);
        }
        RETURN_IF_FAILED(SafeArrayPutElement(references.get(), &i, &reference));
    }
    RETURN_IF_FAILED(SetListParameters(store, name, references));
    return S_OK;
}

using Lists = CDisplayObjectLists<CLumivexCtrl>;
template HRESULT Lists::PrepareSourceParamList(IUnknown*, IXMLDOMNode*, VARIANT, BSTR);
template HRESULT Lists::PrepareVectorParamList(IXMLDOMNode*, VARIANT, BSTR, BSTR, ULONG);
template HRESULT Lists::SetVariableProperties(IUnknown*, IXMLDOMNode*, const VARIANT&);
