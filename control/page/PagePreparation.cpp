#include <algorithm>
#include <cwctype>
#include <string>
#include <vector>

#include "FDT_Toolkit/values/XMLNodeValues.h"
#include "control/LumivexCtrl.h"
#include "control/MenuVocabulary.h"

namespace {

constexpr std::wstring_view kGroupElementOpen = L"<GUI_ELEMENT";
constexpr std::wstring_view kGroupElementClose = L"</GUI_ELEMENT>";

std::wstring UpperCase(BSTR text)
{
    std::wstring upper(text ? text : L"", SysStringLen(text));
    std::transform(upper.begin(), upper.end(), upper.begin(), [](wchar_t c) { return std::towupper(c); });
    return upper;
}

bool IsElement(IXMLDOMNode* node)
{
    DOMNodeType type = NODE_INVALID;
    return node != nullptr && SUCCEEDED(node->get_nodeType(&type)) && type == NODE_ELEMENT;
}

HRESULT SelectRoot(IXMLDOMDocument2* page, const wchar_t* query, IXMLDOMNode** root)
{
    return page->selectSingleNode(CComBSTR(query), root);
}

}  // namespace

template <class T>
HRESULT CPagePreparation<T>::ReadInheritedAccess(IXMLDOMNode* node, BSTR* access)
{
    CComPtr<IXMLDOMNode> outermost;
    node->selectSingleNode(CComBSTR(MenuVocabulary::kOutermostAccessMenu), &outermost);
    if (outermost)
        return GetXMLNodeBSTR(access, outermost, CComBSTR(MenuVocabulary::kAccess));
    CComBSTR online(L"online");
    *access = online.Detach();
    return S_OK;
}

template <class T>
HRESULT CPagePreparation<T>::ReadParentQualifiers(IXMLDOMNode* node, BSTR* qualifiers)
{
    CComPtr<IXMLDOMNodeList> items;
    CComBSTR joined(L"");
    node->selectNodes(CComBSTR(MenuVocabulary::kQualifiedItems), &items);
    LONG count = 0;
    if (items)
        RETURN_IF_FAILED(items->get_length(&count));
    const CComBSTR qualifierQuery(MenuVocabulary::kQualifier);
    for (LONG i = 0; i < count; ++i) {
        CComPtr<IXMLDOMNode> item;
        RETURN_IF_FAILED(items->get_item(i, &item));
        CComBSTR qualifier;
        RETURN_IF_FAILED(GetXMLNodeBSTR(&qualifier, item, qualifierQuery));
        if (i > 0)
            joined += L"|";
        joined += qualifier;
    }
    *qualifiers = joined.Detach();
    return S_OK;
}

template <class T>
HRESULT CPagePreparation<T>::CopyNodeIntoPageDocument(IXMLDOMNode* node, IXMLDOMDocument2** page, IXMLDOMNode** root)
{
    CComBSTR text;
    RETURN_IF_FAILED(node->get_xml(&text));
    CComPtr<IXMLDOMDocument2> copy;
    RETURN_IF_FAILED(Control().LoadDocumentText(text, &copy));

    CComPtr<IXMLDOMNode> found;
    SelectRoot(copy, MenuVocabulary::kTopMenu, &found);
    if (!found)
        SelectRoot(copy, MenuVocabulary::kTopEditDisplay, &found);
    if (!found && XMLNodeExists(copy, CComBSTR(MenuVocabulary::kTopGroup))) {
        // A Group becomes a MENU of the same content, so that the page stylesheets see a page root.
        const std::wstring_view xml = text.View();
        const size_t cut = kGroupElementOpen.size() + kGroupElementClose.size();
        // An empty element ("<GUI_ELEMENT .../>") cannot be re-wrapped: what is left does not load.
        std::wstring wrapped = L"<MENU";
        if (xml.size() >= cut)
            wrapped.append(xml.substr(kGroupElementOpen.size(), xml.size() - cut));
        wrapped += L"</MENU>";
        copy.Release();
        RETURN_IF_FAILED(Control().LoadDocumentText(CComBSTR(wrapped.c_str()), &copy));
        SelectRoot(copy, MenuVocabulary::kTopMenu, &found);
    }
    RETURN_HR_IF(E_POINTER, !found);
    *page = copy.Detach();
    *root = found.Detach();
    return S_OK;
}

template <class T>
HRESULT CPagePreparation<T>::PrepareMenuNodeForDisplay(IXMLDOMNode* node, IXMLDOMNode** prepared)
{
    RETURN_HR_IF(E_INVALIDARG, node == nullptr);
    RETURN_HR_IF(E_POINTER, prepared == nullptr);
    // The table describes the page being prepared; a second preparation of the same page must not
    // append its ranges again.
    m_mapValueRanges.clear();

    CComBSTR access;
    bool ownAccess = false;
    RETURN_IF_FAILED(GetOptionalXMLNodeBSTR(&access, &ownAccess, node, CComBSTR(MenuVocabulary::kAccess)));
    if (!ownAccess)
        RETURN_IF_FAILED(ReadInheritedAccess(node, &access));
    CComBSTR qualifiers;
    RETURN_IF_FAILED(ReadParentQualifiers(node, &qualifiers));

    CComPtr<IXMLDOMDocument2> page;
    CComPtr<IXMLDOMNode> root;
    RETURN_IF_FAILED(CopyNodeIntoPageDocument(node, &page, &root));

    if (!ownAccess)
        RETURN_IF_FAILED(AddXMLAttribute(root, page, CComBSTR(L"access"), CComVariant(access)));
    if (!qualifiers.IsEmpty())
        RETURN_IF_FAILED(AddXMLAttribute(root, page, CComBSTR(L"parentQualifier"), CComVariant(qualifiers)));

    CComPtr<IvqFdtEddServices> services;
    RETURN_IF_FAILED(PrepareVariables(page, &services));

    CComBSTR guitype;
    bool hasGuitype = false;
    GetOptionalXMLNodeBSTR(&guitype, &hasGuitype, root, CComBSTR(MenuVocabulary::kGuiType));
    if (hasGuitype && UpperCase(guitype) == L"PAGE")
        PreparePageObjects(root);
    RETURN_IF_FAILED(PrepareImageObjects(root));

    int columns = 1;
    Control().LayoutGroupIntoTable(root, &columns);
    *prepared = root.Detach();
    return S_OK;
}

template <class T>
HRESULT CPagePreparation<T>::PrepareVariables(IXMLDOMDocument2* page, IvqFdtEddServices** services)
{
    CComPtr<IXMLDOMNodeList> variables;
    RETURN_IF_FAILED(page->selectNodes(CComBSTR(MenuVocabulary::kAllVariables), &variables));
    LONG count = 0;
    if (variables)
        RETURN_IF_FAILED(variables->get_length(&count));
    for (LONG i = 0; i < count; ++i) {
        CComPtr<IXMLDOMNode> variable;
        RETURN_IF_FAILED(variables->get_item(i, &variable));
        bool stop = false;
        const HRESULT hr = PrepareVariable(page, variable, static_cast<ULONG>(i), services, &stop);
        if (stop)
            return hr;
    }
    return S_OK;
}

template <class T>
HRESULT CPagePreparation<T>::PrepareVariable(IXMLDOMDocument2* page, IXMLDOMNode* variable, ULONG position,
                                      IvqFdtEddServices** services, bool* stop)
{
    // Failures of the attribute writes end the preparation as the DTM's refusals do.
    *stop = true;
    RETURN_IF_FAILED(AddXMLAttribute(variable, page, CComBSTR(L"displayId"),
                                     CComVariant(LUMIVEX_DISPLAY_ID_BASE + position)));
    *stop = false;

    CComBSTR type;
    bool typed = false;
    GetOptionalXMLNodeBSTR(&type, &typed, variable, CComBSTR(MenuVocabulary::kType));
    if (!typed)
        return S_OK;
    if (type == L"ENUMERATED" || type == L"INDEX")
        AddDefaultEnumerator(variable);

    ULONG id = 0;
    if (!Control().m_spDataSet || FAILED(GetXMLNodeULong(&id, variable, CComBSTR(MenuVocabulary::kId))))
        return S_OK;
    *stop = true;
    // Asked once per page: every variable that reaches here needs the same services.
    if (*services == nullptr)
        RETURN_HR_IF(E_NOINTERFACE, FAILED(Control().GetEddServices(services)));

    CComPtr<IXMLDOMNode> parent;
    RETURN_IF_FAILED(variable->get_parentNode(&parent));
    RETURN_HR_IF(E_FAIL, !parent);
    const CComBSTR valueObjectName(L"value_object");
    ULONG valueObject = 0;
    if (SUCCEEDED(GetValueObject(variable, &valueObject))) {
        if (valueObject != id) {
            CComBSTR parentText;
            RETURN_IF_FAILED(parent->get_xml(&parentText));
            ULONG answered = 0;
            RETURN_IF_FAILED((*services)->GetValueObject(parentText, &answered));
            id = answered;
            RETURN_IF_FAILED(AddXMLAttribute(parent, page, valueObjectName, CComVariant(id)));
        }
    } else {
        RETURN_IF_FAILED(AddXMLAttribute(parent, page, valueObjectName, CComVariant(id)));
    }

    CComVariant value;
    CComVariant minimum;
    CComVariant maximum;
    CComVariant defaultValue;
    (*services)->GetValueRange(Control().m_bstrInvokeId, CComVariant(id + LUMIVEX_PARAM_ID_OFFSET), &value, &minimum,
                               &maximum, &defaultValue);
    const bool hasDefault = defaultValue.vt != VT_EMPTY;
    const bool hasRange = !ValueRangeValuesEqual(minimum, maximum);
    if (hasDefault)
        RETURN_IF_FAILED(AddXMLAttribute(variable, page, CComBSTR(L"default"), defaultValue));
    if (hasDefault || hasRange)
        m_mapValueRanges.emplace_back(id + LUMIVEX_PARAM_ID_OFFSET, SValueRange(minimum, maximum, defaultValue));
    if (hasRange) {
        RETURN_IF_FAILED(AddXMLAttribute(variable, page, CComBSTR(L"minimum"), minimum));
        RETURN_IF_FAILED(AddXMLAttribute(variable, page, CComBSTR(L"maximum"), maximum));
    }
    *stop = false;
    return S_OK;
}

template <class T>
HRESULT CPagePreparation<T>::GetValueObject(IXMLDOMNode* variable, ULONG* id)
{
    RETURN_HR_IF(E_INVALIDARG, variable == nullptr || id == nullptr);
    CComPtr<IXMLDOMNode> current;
    RETURN_IF_FAILED(variable->get_parentNode(&current));
    const CComBSTR valueObjectQuery(MenuVocabulary::kValueObject);
    while (true) {
        RETURN_HR_IF(E_FAIL, !IsElement(current));
        CComBSTR name;
        RETURN_HR_IF(E_FAIL, FAILED(current->get_nodeName(&name)));
        const std::wstring upper = UpperCase(name);
        if (upper == L"VALUE" || upper == L"STRUCT" || upper == L"ARRAY" || upper == L"BIT_VALUE") {
            ULONG found = 0;
            bool readable = false;
            if (SUCCEEDED(GetOptionalXMLNodeULong(&found, &readable, current, valueObjectQuery)) && readable) {
                *id = found;
                return S_OK;
            }
        }
        // The value object belongs to the enclosing menu, group or display member; never beyond it.
        if (upper == L"MENU" || upper == L"GUI_ELEMENT" || upper == L"WAVEFORM" || upper == L"VECTOR")
            return E_FAIL;
        CComPtr<IXMLDOMNode> parent;
        RETURN_HR_IF(E_FAIL, FAILED(current->get_parentNode(&parent)) || !parent);
        current = parent;
    }
}

template <class T>
HRESULT CPagePreparation<T>::AddDefaultEnumerator(IXMLDOMNode* variable)
{
    RETURN_HR_IF(E_INVALIDARG, variable == nullptr);
    if (XMLNodeExists(variable, CComBSTR(L"ENUMERATOR")))
        return S_OK;
    CComBSTR value;
    RETURN_HR_IF(E_FAIL, FAILED(GetXMLNodeBSTR(&value, variable, CComBSTR(MenuVocabulary::kValue))));
    RETURN_HR_IF(E_FAIL, !Control().MenuDocument());
    CComPtr<IXMLDOMElement> enumerator;
    RETURN_HR_IF(E_FAIL, FAILED(Control().MenuDocument()->createElement(CComBSTR(L"ENUMERATOR"), &enumerator)) ||
                             !enumerator);
    const CComVariant text(value);
    RETURN_IF_FAILED(enumerator->setAttribute(CComBSTR(L"value"), text));
    RETURN_IF_FAILED(enumerator->setAttribute(CComBSTR(L"description"), text));
    CComPtr<IXMLDOMNode> appended;
    return variable->appendChild(enumerator, &appended);
}

template <class T>
HRESULT CPagePreparation<T>::PreparePageObjects(IXMLDOMNode* root)
{
    RETURN_HR_IF(E_INVALIDARG, root == nullptr);
    CComPtr<IXMLDOMNodeList> subMenus;
    RETURN_IF_FAILED(root->selectNodes(CComBSTR(MenuVocabulary::kPageSubMenus), &subMenus));
    if (!Control().MenuDocument() || !subMenus)
        return S_OK;
    LONG count = 0;
    RETURN_IF_FAILED(subMenus->get_length(&count));

    // The stylesheet is read and parsed once for all sub-menus of the page.
    CComPtr<IXMLDOMDocument2> stylesheet;
    const CComBSTR groupQuery(MenuVocabulary::kTopGuiElement);
    const CComBSTR guitypeQuery(MenuVocabulary::kGuiType);
    const CComVariant group(L"Group");
    for (LONG i = 0; i < count; ++i) {
        CComPtr<IXMLDOMNode> subMenu;
        RETURN_IF_FAILED(subMenus->get_item(i, &subMenu));
        if (!stylesheet) {
            CComBSTR stylesheetText;
            RETURN_IF_FAILED(
                GetHTMLResourceText(LUMIVEX_RESOURCE_MENU_TO_GROUP, &stylesheetText, Control().ResourceModule()));
            RETURN_IF_FAILED(Control().LoadDocumentText(stylesheetText, &stylesheet));
        }
        CComBSTR transformed;
        RETURN_IF_FAILED(subMenu->transformNode(stylesheet, &transformed));
        CComPtr<IXMLDOMDocument2> result;
        RETURN_IF_FAILED(Control().LoadDocumentText(transformed, &result));
        CComPtr<IXMLDOMNode> converted;
        RETURN_IF_FAILED(result->selectSingleNode(groupQuery, &converted));
        RETURN_HR_IF(E_FAIL, !converted);
        // The stylesheet lets a menu's own guitype replace the written one.
        RETURN_IF_FAILED(SetXMLNodeTypedValue(converted, guitypeQuery, group));
        CComPtr<IXMLDOMNode> item;
        RETURN_IF_FAILED(subMenu->get_parentNode(&item));
        RETURN_HR_IF(E_FAIL, !item);
        CComPtr<IXMLDOMNode> replaced;
        RETURN_IF_FAILED(item->replaceChild(converted, subMenu, &replaced));
    }
    return S_OK;
}

template <class T>
HRESULT CPagePreparation<T>::PrepareImageObjects(IXMLDOMNode* root)
{
    RETURN_HR_IF(E_INVALIDARG, root == nullptr);
    // The pictures with an empty path, as "//IMAGE[@path=\"\"]" selects them; the query with its predicate
    // tests every node of the page, every picture is found in one walk.
    CComPtr<IXMLDOMNodeList> images;
    RETURN_IF_FAILED(root->selectNodes(CComBSTR(MenuVocabulary::kAllImages), &images));
    const CComBSTR pathQuery(MenuVocabulary::kPath);
    std::vector<CComPtr<IXMLDOMNode>> withoutPath;
    for (;;) {
        CComPtr<IXMLDOMNode> image;
        if (!images || FAILED(images->nextNode(&image)) || !image)
            break;
        CComBSTR path;
        bool found = false;
        RETURN_IF_FAILED(GetOptionalXMLNodeBSTR(&path, &found, image, pathQuery));
        if (found && path.Length() == 0)
            withoutPath.push_back(image);
    }
    // Only a picture whose file the DTM must name needs the DTM; a page without one prepares without it.
    if (withoutPath.empty())
        return S_OK;
    CComPtr<IvqFdtEddServices> services;
    RETURN_HR_IF(E_UNEXPECTED, FAILED(Control().GetEddServices(&services)));

    const CComBSTR nameQuery(MenuVocabulary::kName);
    for (auto image = withoutPath.rbegin(); image != withoutPath.rend(); ++image) {
        CComBSTR name;
        RETURN_IF_FAILED(GetXMLNodeBSTR(&name, *image, nameQuery));
        CComBSTR path;
        RETURN_IF_FAILED(services->GetImagePath(Control().m_bstrInvokeId, name, &path));
        RETURN_IF_FAILED(SetXMLNodeTypedValue(*image, pathQuery, CComVariant(path)));
    }
    return S_OK;
}

template class CPagePreparation<CLumivexCtrl>;
