// The walk over a shown page's embedded display controls.
#include "control/display/GroupControls.h"

#include <charconv>
#include <cstdint>
#include <string>

#include "FDT_Toolkit/interfaces/DtmMessageIds.h"
#include "FDT_Toolkit/interfaces/IvqFDTDisplayObject.h"
#include "FDT_Toolkit/interfaces/IvqFDTParamGroupDisplay.h"
#include "FDT_Toolkit/interfaces/IvqFdtDisplayObjectStore.h"
#include "FDT_Toolkit/interfaces/IvqFdtEddServices.h"
#include "FDT_Toolkit/interfaces/IvqFdtTranslationEvent.h"
#include "FDT_Toolkit/values/FdtText.h"
#include "FDT_Toolkit/values/SafeArrayHolder.h"
#include "FDT_Toolkit/values/XMLNodeValues.h"
#include "control/LumivexCtrl.h"
#include "control/MenuVocabulary.h"

namespace {

// The answers of GetItemInfo that the control hands on as its item information.
constexpr LONG kItemInfoNumber = 11;
// Stands for an answer of another type than VT_UI4, and also for no answer, as when the DTM has no
// EDD services.
constexpr LONG kItemInfoOther = 3;

// Null answers both for a missing DTM and for a DTM without the interface, so callers test one
// pointer; the code of the failed query is not passed on.
template <class I>
CComPtr<I> DtmInterface(IvqFdtDataSet* dtm)
{
    CComPtr<I> answered;
    if (dtm == nullptr || FAILED(dtm->QueryInterface(&answered)))
        return nullptr;
    return answered;
}

// An attribute of a page element, read without regard to case.
CComVariant ElementAttribute(IHTMLElement* element, const wchar_t* name)
{
    CComVariant value;
    // A failed read is turned into VT_EMPTY. ReadUnsigned and the range test treat VT_EMPTY and
    // VT_NULL alike as "no attribute", so callers need no separate error path.
    if (FAILED(element->getAttribute(CComBSTR(name), HTML_ATTRIBUTE_ANY_CASE, &value)))
        value.Clear();
    return value;
}

// The text "17" gives 17; a text that is no number answers false and leaves the output untouched.
bool ReadUnsigned(const VARIANT& value, ULONG* number)
{
    // Tested before the conversion, because VARIANT conversion turns VT_EMPTY into 0 with success:
    // an element without an ID would then name parameter 0.
    if (value.vt == VT_EMPTY || value.vt == VT_NULL)
        return false;
    CComVariant converted;
    if (FAILED(converted.ChangeType(VT_UI4, &value)))
        return false;
    *number = converted.ulVal;
    return true;
}

// The whole text as a number with '.' as decimal point, whatever the locale.
bool ReadPointNumber(const VARIANT& text, double* number)
{
    if (text.vt != VT_BSTR || text.bstrVal == nullptr)
        return false;
    std::string narrow;
    for (const wchar_t* c = text.bstrVal; *c != 0; ++c) {
        // Refused before the cast below, which would cut a wider character down to its low byte
        // and could turn it into an unrelated one.
        if (*c > 0x7F)
            return false;
        narrow += static_cast<char>(*c);
    }
    // Blanks and tabs are dropped at the two ends only. One inside the text stays and makes the
    // read stop early, which the last test refuses.
    const size_t first = narrow.find_first_not_of(" \t");
    const size_t last = narrow.find_last_not_of(" \t");
    // An empty or blank text has no first character to point at; last would be npos as well, so
    // the pointers below must not be formed.
    if (first == std::string::npos)
        return false;
    const char* begin = narrow.data() + first;
    const char* end = narrow.data() + last + 1;
    // std::from_chars accepts a leading minus but no plus, so "+2.5" is read from the 2 on.
    if (*begin == '+')
        ++begin;
    const std::from_chars_result read = std::from_chars(begin, end, *number);
    // The read must end exactly at the end of the text. "1,5" stops at the comma and "5 mA" after
    // the 5, so both are refused; a number outside the range of double is refused through ec.
    return read.ec == std::errc() && read.ptr == end;
}

}  // namespace

// The result is a VT_R4 number or, when neither reading succeeds, the value as it came. Where '.'
// groups thousands, the locale may read "1.5" as 15; the point reading gives 1.5, differs, and
// wins.
CComVariant ReadRangeValue(const VARIANT& text)
{
    CComVariant converted;
    const bool localeRead = SUCCEEDED(VariantChangeType(&converted, &text, 0, VT_R4));
    double point = 0;
    // A number that only a decimal point makes whole wins over the locale's reading; a text the locale
    // reads and the point does not ("1,5" where the comma is the separator) keeps the locale's value.
    const bool pointRead = ReadPointNumber(text, &point) && point != 0;
    // A point reading of 0 was counted as none above, so for a zero the locale's reading stands.
    if (localeRead) {
        // Compared as float, because the locale's value is a VT_R4. A double 0.1 never equals the
        // float 0.1, so without the cast equal readings would look different.
        if (pointRead && static_cast<float>(point) != converted.fltVal)
            return CComVariant(static_cast<float>(point));
        return converted;
    }
    // Where the locale reads nothing, a number is still taken only from the whole text: the front of "5 mA"
    // read as 5 would give the control a bound the page never wrote, so such a text goes as it stands.
    if (pointRead)
        return CComVariant(static_cast<float>(point));
    return CComVariant(text);
}

// The queries of an OBJECT's grid, graph or chart: by id (with the id filled in), all of the kind, and
// the members; in the order the kinds are tried.
template <class T>
const typename CGroupControls<T>::SObjectQueries CGroupControls<T>::kObjectQueries[kObjectKinds] = {
    {MenuVocabulary::kGridById, MenuVocabulary::kAllGrids, MenuVocabulary::kGridMembers, DisplayObjectKind::Grid},
    {MenuVocabulary::kGraphById, MenuVocabulary::kAllGraphs, MenuVocabulary::kGraphMembers, DisplayObjectKind::Graph},
    {MenuVocabulary::kChartById, MenuVocabulary::kAllCharts, MenuVocabulary::kChartMembers, DisplayObjectKind::Chart},
};

// Collects the page's OBJECT elements, then handles them one by one as a grid, graph or chart or
// as a parameter group. The answer is S_OK or what the handler stored in result when it ended the
// walk.
template <class T>
HRESULT CGroupControls<T>::InitializeGroupControls(IXMLDOMNode* page)
{
    IWebBrowser2* browser = Control().WebBrowser();
    RETURN_HR_IF(E_UNEXPECTED, browser == nullptr);
    CComPtr<IDispatch> documentDispatch;
    RETURN_IF_FAILED(browser->get_Document(&documentDispatch));
    CComQIPtr<IHTMLDocument2> document(documentDispatch);
    RETURN_HR_IF(E_NOINTERFACE, !document);
    CComPtr<IHTMLElementCollection> all;
    document->get_all(&all);
    // A page without elements has no controls to set up, which counts as success.
    if (!all)
        return S_OK;
    CComPtr<IDispatch> objectsDispatch;
    all->tags(CComVariant(L"OBJECT"), &objectsDispatch);
    CComQIPtr<IHTMLElementCollection> objects(objectsDispatch);
    // Asked once for the walk and handed to CloseObject for each element; it stays FALSE when the
    // DTM has no EDD services.
    VARIANT_BOOL displayFlag = VARIANT_FALSE;
    if (CComPtr<IvqFdtEddServices> services = DtmInterface<IvqFdtEddServices>(Control().GetDataSet()); services)
        services->GetDisplayFlag(&displayFlag);
    if (!objects)
        return S_OK;

    // The collection follows the page, and a control without members takes its OBJECT out of it; the
    // walk goes over the elements as they were.
    std::vector<CComPtr<IHTMLElement>> elements;
    // Stays 0 when get_length fails, so the loop below does not run.
    LONG count = 0;
    objects->get_length(&count);
    for (LONG index = 0; index < count; ++index) {
        CComPtr<IDispatch> item;
        objects->item(CComVariant(static_cast<int>(index)), CComVariant(0), &item);
        if (CComQIPtr<IHTMLElement> element(item); element)
            elements.push_back(element);
    }

    // The page's own document is indexed for the walk's object lookups.
    m_pageObjects.Forget();
    // Released before the test of page: with a null page, or a document that does not offer
    // IXMLDOMDocument2, it stays null and FindPageObject falls back to the plain query.
    m_spIndexedPage.Release();
    if (page) {
        CComPtr<IXMLDOMDocument> owner;
        if (SUCCEEDED(page->get_ownerDocument(&owner)) && owner)
            owner->QueryInterface(&m_spIndexedPage);
    }
    HRESULT result = S_OK;
    for (const CComPtr<IHTMLElement>& element : elements) {
        CComBSTR idText;
        element->get_id(&idText);
        ULONG itemId = 0;
        // An OBJECT without a numeric id names nothing the control could tie it to.
        if (!ReadUnsigned(CComVariant(idText), &itemId))
            continue;
        CComQIPtr<IvqFDTDisplayObject> display(element);
        // Asked for here only to choose the way below; InitializeDisplayObject queries both
        // interfaces again for its own use.
        CComPtr<IvqFdtDisplayObjectStore> store = DtmInterface<IvqFdtDisplayObjectStore>(Control().GetDataSet());
        CComBSTR objectQuery;
        CComBSTR memberQuery;
        DisplayObjectKind kind = DisplayObjectKind::None;
        // kind stays None when there is no page or when the id belongs to no grid, graph or chart
        // on it.
        GetDisplayObjectType(page, itemId, &objectQuery, &memberQuery, &kind);

        // The display-object way needs the DTM's store, a control with the display interface and a
        // matching object on the page. When one of the three is missing, the element is tried as a
        // parameter group.
        const Outcome outcome =
            store && display && kind != DisplayObjectKind::None
                ? InitializeDisplayObject(element, page, itemId, objectQuery, memberQuery, kind, &result)
                : InitializeParamGroup(element, page, itemId, &result);
        // EndWalk leaves the loop at once, so this element is not closed and later ones are not
        // touched. Close finishes the element; Skip goes on to the next one without closing it.
        if (outcome == Outcome::EndWalk)
            break;
        if (outcome == Outcome::Close)
            CloseObject(element, itemId, displayFlag);
    }
    // The indexes hold references to the page's nodes and answer for this page alone; dropping
    // them lets the nodes go and keeps a later walk from finding old ones.
    m_variableIndex = SVariableIndex{};
    m_pageObjects.Forget();
    m_spIndexedPage.Release();
    return result;
}

// The order matters: the control gets the DTM and its item, then the object list and the member
// lists are put in the store, and only then does Bind give the control the name under which it
// finds them. The parameter values follow at the end.
template <class T>
typename CGroupControls<T>::Outcome CGroupControls<T>::InitializeDisplayObject(IHTMLElement* element,
                                                                              IXMLDOMNode* page, ULONG itemId,
                                                                              BSTR objectQuery, BSTR memberQuery,
                                                                              DisplayObjectKind kind, HRESULT* result)
{
    // Neither pointer is tested here, because the caller takes this way only after it got both
    // interfaces.
    CComQIPtr<IvqFDTDisplayObject> display(element);
    CComPtr<IvqFdtDisplayObjectStore> store = DtmInterface<IvqFdtDisplayObjectStore>(Control().GetDataSet());
    // A control's refusal ends the walk with the answer of its call (a success code when it said FALSE).
    const auto refused = [result](HRESULT hr, const VARIANT_BOOL& ok) {
        *result = hr;
        // The answer is stored even when the control agreed, which is why S_OK is put back after
        // the calls that went well. ok comes by reference and is read after the control has
        // written it.
        return FAILED(hr) || !ok;
    };
    const auto endWith = [result](HRESULT hr) {
        *result = hr;
        return Outcome::EndWalk;
    };
    // Set to FALSE before each call, so a control that answers success without writing ok counts
    // as having refused.
    VARIANT_BOOL ok = VARIANT_FALSE;
    HRESULT hr = display->Init(Control().GetDataSet(), &ok);
    if (refused(hr, ok))
        return Outcome::EndWalk;
    ok = VARIANT_FALSE;
    hr = display->SetItem(itemId, Control().ControlUnknown(), &ok);
    if (refused(hr, ok))
        return Outcome::EndWalk;
    *result = S_OK;

    CComPtr<IXMLDOMNode> object;
    // The kind was found by GetDisplayObjectType; its table row is looked up again because the
    // index needs the row's queries as well as the finished query text.
    for (const SObjectQueries& queries : kObjectQueries) {
        if (queries.kind == kind)
            object = FindPageObject(page, queries, itemId, objectQuery);
    }
    // The control keeps its DTM and item but gets no lists and no Bind; it is still closed like
    // the others.
    if (!object)
        return Outcome::Close;
    CComBSTR name;
    hr = GetXMLNodeBSTR(&name, object, CComBSTR(MenuVocabulary::kName));
    if (FAILED(hr))
        return endWith(hr);

    VARIANT_BOOL exists = VARIANT_FALSE;
    ok = VARIANT_FALSE;
    // Only ok is looked at. A store that cannot tell ends the walk here, while ClearMemberList
    // answers the same case for a member with S_FALSE.
    store->Exists(CComVariant(name), &exists, &ok);
    if (!ok)
        return endWith(E_UNEXPECTED);
    // The builders below register without looking for an earlier list, so one left from a former
    // showing of the page is removed first.
    if (exists) {
        ok = VARIANT_FALSE;
        store->Remove(CComVariant(name), &ok);
        if (!ok)
            return endWith(E_UNEXPECTED);
    }
    // Chart is the remaining case: None does not get here, as the caller sends it to
    // InitializeParamGroup.
    hr = kind == DisplayObjectKind::Grid    ? Control().PrepareGridList(object, name)
                 : kind == DisplayObjectKind::Graph ? Control().PrepareGraphList(object, name)
                                                    : Control().PrepareChartList(object, name);
    if (FAILED(hr))
        return endWith(hr);

    bool prepared = false;
    // prepared is kept apart from the result, because an object whose members gave no list is no
    // failure.
    hr = PrepareMembers(element, object, name, memberQuery, kind, &prepared);
    if (FAILED(hr))
        return endWith(hr);
    if (!prepared) {
        // Nothing to draw: the control leaves the page; the object list stays in the store.
        element->put_outerHTML(CComBSTR(L""));
        return Outcome::Close;
    }
    ok = VARIANT_FALSE;
    // Comes after the lists are registered, since the control reads them from the store by this
    // name.
    hr = display->Bind(CComVariant(name), &ok);
    if (refused(hr, ok))
        return Outcome::EndWalk;
    *result = S_OK;
    hr = DisplayObjectValues(object);
    if (FAILED(hr))
        return endWith(hr);
    return Outcome::Close;
}

// prepared becomes TRUE when at least one member's list was made. A member that fails is passed
// over; the failure answered here is that of the member query.
template <class T>
HRESULT CGroupControls<T>::PrepareMembers(IHTMLElement* element, IXMLDOMNode* object, BSTR name, BSTR memberQuery,
                                          DisplayObjectKind kind, bool* prepared)
{
    *prepared = false;
    CComPtr<IXMLDOMNodeList> members;
    RETURN_IF_FAILED(object->selectNodes(memberQuery, &members));
    // A success without a list leaves prepared FALSE, and the caller then takes the control off
    // the page.
    if (!members)
        return S_OK;
    CComPtr<IvqFdtDisplayObjectStore> store = DtmInterface<IvqFdtDisplayObjectStore>(Control().GetDataSet());
    LONG count = 0;
    members->get_length(&count);
    for (LONG j = 0; j < count; ++j) {
        CComPtr<IXMLDOMNode> member;
        if (FAILED(members->get_item(j, &member)) || !member)
            continue;
        CComBSTR memberName;
        GetObjectName(member, kind, &memberName);
        // Actions that ran may have changed the page: its index is made again when next asked.
        if (Control().NodeHasAction(member, CComBSTR(MenuVocabulary::kInitActions)))
            m_pageObjects.Forget();
        // S_FALSE defers the member just as a failure does. No list is made for it in this walk,
        // and deferring does not set prepared.
        if (Control().PerformAction(member, LUMIVEX_ACTION_INIT) != S_OK) {
            // The DTM draws the member once its INIT actions have run.
            VARIANT_BOOL ok = VARIANT_FALSE;
            if (store)
                store->DeferMember(CComVariant(name), CComVariant(memberName), &ok);
            continue;
        }
        // The object's name becomes the parent of the member lists; it is what ties them to the
        // object list registered before.
        const CComVariant parent(name);
        // This is the position in the selection, not a count of the lists made, so skipped members
        // leave gaps. The third vector, labelled Speed, is "2_Speed" even if the first was
        // deferred.
        const ULONG index = static_cast<ULONG>(j);
        const HRESULT hr =
            kind == DisplayObjectKind::Grid
                ? Control().PrepareVectorParamList(member, parent, memberName, name, index)
            : kind == DisplayObjectKind::Graph
                ? Control().PrepareWaveformParamList(member, parent, memberName, name, index)
                : Control().PrepareSourceParamList(element, member, parent, memberName);
        // Compared with S_OK and not merely tested for success: S_FALSE says the store could not
        // tell whether the name exists, and then no list was made.
        if (hr == S_OK)
            *prepared = true;
    }
    return S_OK;
}

// Sends the values found below the object to the control's parameter display. The first entry
// whose id or text cannot be read ends the pass, and its failure ends the walk; values sent before
// it stay sent.
template <class T>
HRESULT CGroupControls<T>::DisplayObjectValues(IXMLDOMNode* object)
{
    CComPtr<IXMLDOMNodeList> values;
    object->selectNodes(CComBSTR(MenuVocabulary::kValuesBelow), &values);
    if (!values)
        return S_OK;
    LONG count = 0;
    values->get_length(&count);
    for (LONG i = 0; i < count; ++i) {
        CComPtr<IXMLDOMNode> value;
        if (FAILED(values->get_item(i, &value)) || !value)
            continue;
        ULONG valueObject = 0;
        RETURN_IF_FAILED(GetXMLNodeULong(&valueObject, value, CComBSTR(MenuVocabulary::kValueObject)));
        CComBSTR text;
        RETURN_IF_FAILED(GetXMLNodeBSTR(&text, value, CComBSTR(MenuVocabulary::kValue)));
        // Ids on the page are shifted by the offset to become parameter ids. AddParameter, the
        // range property and AddEnumProperties are given ids with the same shift, so they have to
        // change together.
        Control().DisplayParameterByID(valueObject + LUMIVEX_PARAM_ID_OFFSET, CComVariant(text));
    }
    return S_OK;
}

// The meaning lies in the order of the children. For a PARAM with ID 12 followed by RANGE values 0
// and 100, parameter 12 + offset is added first and then gets the range property {12 + offset, 0,
// 100}.
template <class T>
typename CGroupControls<T>::Outcome CGroupControls<T>::InitializeParamGroup(IHTMLElement* element,
                                                                           IXMLDOMNode* page, ULONG itemId,
                                                                           HRESULT* result)
{
    CComQIPtr<IvqFDTParamGroupDisplay> display(element);
    // An OBJECT of another kind is left alone, without language or flags and without touching
    // result.
    if (!display)
        return Outcome::Skip;
    VARIANT_BOOL ok = VARIANT_FALSE;
    HRESULT hr = display->Init(Control().GetDataSet(), &ok);
    if (FAILED(hr) || !ok) {
        *result = hr;
        return Outcome::EndWalk;
    }
    ok = VARIANT_FALSE;
    hr = display->SetItem(itemId, Control().ControlUnknown(), &ok);
    if (FAILED(hr) || !ok) {
        *result = hr;
        return Outcome::EndWalk;
    }
    *result = S_OK;

    CComPtr<IDispatch> childrenDispatch;
    element->get_children(&childrenDispatch);
    CComQIPtr<IHTMLElementCollection> children(childrenDispatch);
    // Without children there is nothing to add; the control stays initialised but is not closed.
    if (!children)
        return Outcome::Skip;

    // A range pair belongs to the parameter PARAM before it.
    bool haveCurrent = false;
    // Holds the page id without the offset, and counts only while haveCurrent is TRUE.
    ULONG current = 0;
    bool haveLower = false;
    bool haveUpper = false;
    CComVariant lower;
    CComVariant upper;
    LONG count = 0;
    children->get_length(&count);
    for (LONG index = 0; index < count; ++index) {
        CComPtr<IDispatch> item;
        children->item(CComVariant(static_cast<int>(index)), CComVariant(0), &item);
        CComQIPtr<IHTMLElement> child(item);
        if (!child)
            continue;
        ULONG id = 0;
        const bool hasId = ReadUnsigned(ElementAttribute(child, L"ID"), &id);
        CComVariant label = ElementAttribute(child, L"label");
        // label.bstrVal is read directly further down, so the VARIANT has to hold a string by
        // then; what cannot be converted, as VT_NULL for a missing attribute, becomes an empty
        // text.
        if (label.vt != VT_BSTR && FAILED(label.ChangeType(VT_BSTR)))
            label = CComVariant(L"");
        const CComVariant type = ElementAttribute(child, L"type");
        // A child whose type is not RANGE is taken as a PARAM in the other branch.
        if (type.vt == VT_BSTR && CComBSTR(type.bstrVal) == L"RANGE") {
            const CComVariant value = ElementAttribute(child, L"value");
            // A range without a value gives no bound.
            if (value.vt != VT_EMPTY && value.vt != VT_NULL) {
                // The first value is the lower bound and the second the upper, by position alone;
                // the two are not compared.
                if (!haveLower) {
                    lower = ReadRangeValue(value);
                    haveLower = true;
                } else if (!haveUpper) {
                    upper = ReadRangeValue(value);
                    haveUpper = true;
                }
            }
        } else {
            // A new PARAM drops a half-filled pair. In the order PARAM 1, RANGE 0, PARAM 2, RANGE
            // 5, RANGE 9, the 0 is forgotten and parameter 2 gets 5 to 9; without this it would
            // get 0 to 5.
            haveLower = false;
            haveUpper = false;
            // A PARAM without a numeric ID names no parameter, and ranges after it have none to go to.
            haveCurrent = hasId;
            if (hasId) {
                current = id;
                // Takes the id without the offset, because it looks the VARIABLE up on the page
                // and adds the offset itself. Its answer is not examined: a parameter without
                // enumerator help is still added.
                AddParamProperties(element, page, CComVariant(id));
                display->AddParameter(id + LUMIVEX_PARAM_ID_OFFSET, label.bstrVal, CComBSTR(L""), &ok);
            }
        }
        // Tested after each child, so the property is set as soon as the second bound is there. A
        // further pair after the same PARAM sets the property again.
        if (haveLower && haveUpper) {
            if (haveCurrent) {
                // The property's fixed layout: element 0 the parameter id, 1 the lower bound, 2
                // the upper.
                SafeArrayHolder range(SafeArrayCreateVector(VT_VARIANT, 0, 3));
                if (!range)
                    return Outcome::EndWalk;
                const CComVariant parameter(current + LUMIVEX_PARAM_ID_OFFSET);
                LONG at = 0;
                SafeArrayPutElement(range.get(), &at, &parameter);
                at = 1;
                SafeArrayPutElement(range.get(), &at, &lower);
                at = 2;
                SafeArrayPutElement(range.get(), &at, &upper);
                CComVariant array;
                MoveArrayInto(&array, range, VT_VARIANT);
                display->SetProperty(VQFDT_PGD_RANGE, array, &ok);
            }
            // Cleared also when the pair had no parameter to go to, so the next RANGE starts a new
            // pair.
            haveLower = false;
            haveUpper = false;
        }
    }
    return Outcome::Close;
}

// The last step for an element whose handler answered Close. Controls of both ways come here, so
// each interface is asked for, and one that is missing just leaves out its part.
template <class T>
void CGroupControls<T>::CloseObject(IHTMLElement* element, ULONG itemId, VARIANT_BOOL displayFlag)
{
    if (CComQIPtr<IvqFdtTranslationEvent> translation(element); translation)
        translation->OnLanguageChanged(static_cast<LONG>(Control().GetLanguage()));
    CComQIPtr<IvqFDTParamGroupDisplay> display(element);
    if (!display)
        return;
    // Stays VT_EMPTY when there is no service to ask, which gives kItemInfoOther below.
    CComVariant answer;
    if (CComPtr<IvqFdtEddServices> services = DtmInterface<IvqFdtEddServices>(Control().GetDataSet()); services)
        services->GetItemInfo(CComVariant(itemId), &answer);
    VARIANT_BOOL ok = VARIANT_FALSE;
    display->SetProperty(VQFDT_PGD_ITEM_INFO, CComVariant(answer.vt == VT_UI4 ? kItemInfoNumber : kItemInfoOther),
                         &ok);
    // Sent as a SHORT of -1 or 0, so the VARIANT is VT_I2 and not VT_BOOL.
    display->SetProperty(VQFDT_PGD_DISPLAY_FLAG, CComVariant(static_cast<SHORT>(displayFlag ? -1 : 0)), &ok);
}

// Tries grid, graph and chart in the table's order, and the first kind with an object of this id
// wins. The two query texts are written only on a match; otherwise kind is None and they stay as
// they were.
template <class T>
void CGroupControls<T>::GetDisplayObjectType(IXMLDOMNode* page, ULONG itemId, BSTR* objectQuery, BSTR* memberQuery,
                                             DisplayObjectKind* kind)
{
    *kind = DisplayObjectKind::None;
    if (page == nullptr)
        return;
    for (const SObjectQueries& candidate : kObjectQueries) {
        // Ids are unsigned: one above 2^31 must not read as a negative number.
        CComBSTR query;
        // A query that cannot be formatted rules out this kind only; the next one is still tried.
        if (FAILED(FormatFdtBSTR(&query, candidate.object, itemId)) || !FindPageObject(page, candidate, itemId, query))
            continue;
        *kind = candidate.kind;
        // Ownership of the text goes to the caller, who passes an empty string or null when the
        // query is not wanted.
        if (objectQuery != nullptr)
            *objectQuery = query.Detach();
        if (memberQuery != nullptr)
            *memberQuery = SysAllocString(candidate.members);
        return;
    }
}

// Finds the object through the index during a walk and by the plain query otherwise. Null means
// not found or failed; the two are not told apart.
template <class T>
CComPtr<IXMLDOMNode> CGroupControls<T>::FindPageObject(IXMLDOMNode* page, const SObjectQueries& queries, ULONG itemId,
                                                       BSTR query)
{
    CComPtr<IXMLDOMNode> found;
    // The query searches the page node's whole document; the walk's index answers for that document.
    CComPtr<IXMLDOMDocument2> document;
    if (m_spIndexedPage) {
        CComPtr<IXMLDOMDocument> owner;
        if (SUCCEEDED(page->get_ownerDocument(&owner)) && owner)
            owner->QueryInterface(&document);
    }
    // Compared by COM identity, since pointers to different interfaces of one document need not be
    // equal. A page of another document must not be answered from this index.
    if (document && m_spIndexedPage.IsEqualObject(document)) {
        // A miss in the index is final: the query is not tried after it.
        if (FAILED(m_pageObjects.FindFirstElementById(document, queries.object, queries.all, itemId, &found)))
            found.Release();
        return found;
    }
    if (FAILED(page->selectSingleNode(query, &found)))
        found.Release();
    return found;
}

template <class T>
HRESULT CGroupControls<T>::GetObjectName(IXMLDOMNode* member, DisplayObjectKind kind, BSTR* name)
{
    RETURN_HR_IF(E_POINTER, name == nullptr);
    // Vectors are known by their label, waveforms and sources by their name. None has no members
    // and answers E_FAIL without writing name.
    switch (kind) {
    case DisplayObjectKind::Grid: return GetXMLNodeBSTR(name, member, CComBSTR(MenuVocabulary::kLabel));
    case DisplayObjectKind::Graph:
    case DisplayObjectKind::Chart: return GetXMLNodeBSTR(name, member, CComBSTR(MenuVocabulary::kName));
    default: return E_FAIL;
    }
}

template <class T>
HRESULT CGroupControls<T>::IndexPageVariables(IXMLDOMNode* page)
{
    // The index holds a reference to its page, so the node cannot be freed and its address reused
    // by another page while this comparison is made.
    if (m_variableIndex.page && m_variableIndex.page.IsEqualObject(page))
        return S_OK;
    m_variableIndex = SVariableIndex{};
    // Set before the selection, so a page without variables counts as indexed and is not searched
    // again for each PARAM.
    m_variableIndex.page = page;
    CComPtr<IXMLDOMNodeList> variables;
    page->selectNodes(CComBSTR(MenuVocabulary::kVariablesBelow), &variables);
    if (!variables)
        return S_OK;
    LONG count = 0;
    variables->get_length(&count);
    for (LONG i = 0; i < count; ++i) {
        CComPtr<IXMLDOMNode> variable;
        if (FAILED(variables->get_item(i, &variable)) || !variable)
            continue;
        ULONG id = 0;
        const HRESULT hr = GetXMLNodeULong(&id, variable, CComBSTR(MenuVocabulary::kId));
        const size_t position = m_variableIndex.variables.size();
        // Stored even when the ID could not be read, so positions follow the order of the
        // selection and can be compared with firstFailure.
        m_variableIndex.variables.push_back(variable);
        if (FAILED(hr)) {
            // SIZE_MAX means no failure so far; only the first unreadable ID matters, because a
            // pass over the variables would have stopped there.
            if (m_variableIndex.firstFailure == SIZE_MAX) {
                m_variableIndex.firstFailure = position;
                m_variableIndex.failure = hr;
            }
            continue;
        }
        // emplace does not replace an entry: when the variables at positions 2 and 5 share an ID,
        // position 2 stays.
        m_variableIndex.firstById.emplace(id, position);
    }
    return S_OK;
}

template <class T>
HRESULT CGroupControls<T>::AddParamProperties(IUnknown* objectControl, IXMLDOMNode* page, const VARIANT& id)
{
    CComQIPtr<IvqFDTParamProperties> properties(objectControl);
    // A control that takes no parameter properties, or a missing page, is no failure; there is
    // just nothing to add.
    if (!properties || page == nullptr)
        return S_OK;
    ULONG wanted = 0;
    RETURN_HR_IF(E_INVALIDARG, !ReadUnsigned(id, &wanted));
    // One index per page instead of a pass over every VARIABLE for each PARAM; it answers as that pass:
    // the first VARIABLE with the ID, unless one before it has an ID that cannot be read.
    RETURN_IF_FAILED(IndexPageVariables(page));
    const auto found = m_variableIndex.firstById.find(wanted);
    const size_t position = found == m_variableIndex.firstById.end() ? SIZE_MAX : found->second;
    // With the wanted ID at position 5, a failure at 3 is answered and one at 8 is ignored. An ID
    // that was not found has position SIZE_MAX, so then any failure is answered.
    if (m_variableIndex.firstFailure < position)
        return m_variableIndex.failure;
    if (position == SIZE_MAX)
        return S_OK;
    AddEnumProperties(properties, m_variableIndex.variables[position],
                      CComVariant(wanted + LUMIVEX_PARAM_ID_OFFSET));
    return S_OK;
}

// Gives the control one help text per enumerator, under a key made from the enumerator itself.
// Properties set before a failure stay set.
template <class T>
HRESULT CGroupControls<T>::AddEnumProperties(IvqFDTParamProperties* properties, IXMLDOMNode* variable,
                                             const VARIANT& parameterId)
{
    RETURN_HR_IF(E_POINTER, properties == nullptr || variable == nullptr);
    // Plain enumerators are keyed by their description and bit enumerators by their value; the
    // loop below treats the two lists alike.
    const struct {
        const wchar_t* query;
        const wchar_t* keyAttribute;
    } lists[] = {{MenuVocabulary::kEnumeratorsBelow, MenuVocabulary::kDescription},
                 {MenuVocabulary::kBitEnumeratorsBelow, MenuVocabulary::kValue}};
    for (const auto& list : lists) {
        CComPtr<IXMLDOMNodeList> enumerators;
        variable->selectNodes(CComBSTR(list.query), &enumerators);
        // Stays 0 when the query gave no list, so get_item is never called on a null pointer.
        LONG count = 0;
        if (enumerators)
            enumerators->get_length(&count);
        for (LONG i = 0; i < count; ++i) {
            CComPtr<IXMLDOMNode> enumerator;
            if (FAILED(enumerators->get_item(i, &enumerator)) || !enumerator)
                continue;
            CComBSTR keyText;
            // The key attribute is required even for an enumerator without help; when it is
            // missing, the remaining enumerators of both lists are left out.
            RETURN_IF_FAILED(GetXMLNodeBSTR(&keyText, enumerator, CComBSTR(list.keyAttribute)));
            CComBSTR help;
            bool found = false;
            GetOptionalXMLNodeBSTR(&help, &found, enumerator, CComBSTR(MenuVocabulary::kHelp));
            // Without a help text no property is set, rather than an empty one.
            if (!found)
                continue;
            CComBSTR key;
            // A description "On" gives the key "help_On", a bit value 4 gives "help_4". The null
            // test is needed because an empty BSTR may be a null pointer, which %s must not get.
            RETURN_IF_FAILED(FormatFdtBSTR(&key, L"help_%s", keyText.m_str ? keyText.m_str : L""));
            properties->SetParamProperty(parameterId, key, CComVariant(help));
        }
    }
    return S_OK;
}

// The member definitions are in this source and not in a header, so the class is instantiated here
// for the control; other sources link with this copy.
template class CGroupControls<CLumivexCtrl>;
