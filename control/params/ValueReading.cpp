// Reading values into the shown page.
#include "control/LumivexCtrl.h"
#include "control/MenuVocabulary.h"

#include <cwchar>

#include "FDT_Toolkit/interfaces/DtmMessageIds.h"
#include "FDT_Toolkit/interfaces/IvqFdtParamInfo.h"
#include "FDT_Toolkit/values/FdtEnumList.h"
#include "FDT_Toolkit/values/SafeArrayHolder.h"
#include "FDT_Toolkit/values/XMLNodeValues.h"
#include "platform/com/ComVariant.h"
#include "platform/win/MessageBox.h"

namespace {

// Fills a page's displays from the data set, the device or the VALUE elements of a document.
// UpdateDisplayParameter first caches what the user has changed, then goes to the data set or to
// the device. Both ways walk the control's parameter table up to its count or the first entry
// without a name, and put a cached edit over what they showed. The device way only sends a request
// for the values; it does not take them in. While a walk runs, m_bReadingGuard is set, and each
// notification posted here is preceded by setting m_bValuesShownPosted.
constexpr ULONG kPageIdOffset = 1000;
// Refresh actions are run for entry ids from 1000 to 499999. Taking 1000 off gives the id that
// actions and documents use, so entry 1025 belongs to id 25.
constexpr ULONG kDisplayIdStart = 500000;
constexpr ULONG kDeviceParameter = 0x1;
constexpr ULONG kOperationRead = 4;
constexpr ULONG kDelayedCyclicStart = 1;
constexpr const wchar_t* kReadRefusedKey = L"DeviceReadRefused";
constexpr const wchar_t* kReadRefusedText = L"The values could not be read from the device.";
constexpr const wchar_t* kErrorCaptionKey = L"Error";
constexpr const wchar_t* kErrorCaptionText = L"Error";

// Runs the action when the scope is left, on every way out.
template <class F>
struct ScopeExit {
    // The action must not throw, because a destructor is noexcept by default and an exception
    // would end the program. A copy of the object would run the action a second time.
    ~ScopeExit() { action(); }
    F action;
};
// ScopeExit has no constructor to deduce F from, so C++17 needs this guide for a declaration such
// as ScopeExit guard{lambda}.
template <class F>
ScopeExit(F) -> ScopeExit<F>;

// The enumerator a document's value names: by its text, or, for a document that writes the number
// itself, by that number when it is one of the enumerators; 0 otherwise.
LONG EnumeratorOfDocumentText(const VARIANT& list, BSTR text)
{
    ULONG position = 0;
    LONG enumerator = 0;
    if (text == nullptr)
        return 0;
    // The text is tried before the number, so an enumerator with value 3 and the label "10" is
    // found by its label and gives 3, not 10.
    if (FindEnumListEntryByText(list, text, &position, &enumerator))
        return enumerator;
    // The whole text has to be a number: "12" passes, while "12 bar" stops at the blank and an
    // empty text leaves end at the start, so both give 0.
    wchar_t* end = nullptr;
    const long number = std::wcstol(text, &end, 10);
    CComBSTR found;
    if (end != text && end != nullptr && *end == L'\0' &&
        FindEnumListEntryByValue(list, static_cast<LONG>(number), &position, &found))
        return static_cast<LONG>(number);
    return 0;
}

}  // namespace

// Fails as soon as a pre-read action, the read itself or a post-read action fails; the cyclic
// start is then not handed over. The REFRESH actions are different: their results do not stop the
// update.
template <class T>
HRESULT CValueReading<T>::UpdateDisplayParameter(IXMLDOMNode* page, bool startCyclicUpdate)
{
    bool refreshed = false;
    for (ULONG i = 0; Control().GetParamMap() && i < Control().GetParamCount(); ++i) {
        // The reference is used only up to the call of PerformAction, since an action may put
        // another table in place.
        const SParamEntry& entry = Control().GetParamMap()[i];
        if (entry.pszName == nullptr)
            break;
        if ((entry.ulStatus & VQFDT_PS_REFRESH) != 0 && entry.ulParamId >= kPageIdOffset &&
            entry.ulParamId < kDisplayIdStart) {
            Control().PerformAction(entry.ulParamId - kPageIdOffset, LUMIVEX_ACTION_REFRESH, false);
            refreshed = true;
        }
    }
    // One notification is enough for all the refresh actions that ran.
    if (refreshed && Control().IsShowingPage()) {
        m_bValuesShownPosted = true;
        Control().PostDelayedDtmNotification();
    }
    // This has to come before the reading below, which looks in the cache for each entry; an edit
    // not yet cached would be overwritten by the value read.
    Control().CacheChangedValues();
    const bool online = Control().GetDialogType() == VQFDT_DLG_ONLINE &&
                        Control().GetDTMState() == LUMIVEX_DTM_STATE_CONNECTED && Control().IsShownNodeOnline();
    if (!online)
        return Control().GetAllParamsFromDataSet();
    // SetReadDevice(false) skips one online read only, as the flag is set again below. An offline
    // update returns earlier and leaves the flag as it is.
    if (m_bReadDevice) {
        // Without a page node the pre-read and post-read actions are skipped, but the device is
        // still read.
        if (page && Control().NodeHasAction(page, CComBSTR(MenuVocabulary::kPreReadActions)))
            RETURN_IF_FAILED(Control().ExecuteAction(static_cast<ULONG>(Control().ShownGroupId()), LUMIVEX_ACTION_PRE_READ));
        RETURN_IF_FAILED(Control().GetAllParamsFromDevice());
        if (page && Control().NodeHasAction(page, CComBSTR(MenuVocabulary::kPostReadActions)))
            RETURN_IF_FAILED(Control().ExecuteAction(static_cast<ULONG>(Control().ShownGroupId()), LUMIVEX_ACTION_POST_READ));
    }
    m_bReadDevice = true;
    // Reached online whether or not the device was read this time, so a skipped read does not also
    // skip the cyclic start.
    if (startCyclicUpdate) {
        Control().SetCyclicStartDone(false);
        Control().HandDelayedActionToWorker(kDelayedCyclicStart);
    }
    return S_OK;
}

// The index must lie inside the current table. Only S_OK counts as consent: another success code
// such as S_FALSE makes the entry read-only just as an error does.
template <class T>
void CValueReading<T>::RunPreEditAction(ULONG index)
{
    const ULONG id = Control().GetParamMap()[index].ulParamId;
    if (Control().PerformAction(id - kPageIdOffset, LUMIVEX_ACTION_PRE_EDIT, false) == S_OK)
        return;
    // Fetched after the action, not before it, because a reference into a table that the action
    // replaced would no longer be valid.
    SParamEntry& entry = Control().GetParamMap()[index];
    entry.ulStatusMask &= ~VQFDT_PS_EDITABLE;
    entry.ulStatus &= ~VQFDT_PS_EDITABLE;
    Control().SetParameterStatusByIndex(index, entry.ulStatus);
}

// The order for each entry is data-set value, pre-edit action, cached edit. The cached edit comes
// last so that its value and flags stand over what the first two steps set.
template <class T>
HRESULT CValueReading<T>::GetAllParamsFromDataSet()
{
    RETURN_HR_IF(E_INVALIDARG, !Control().m_spDataSet);
    // The toolkit's reading guard: edit notifications of the displays being filled are no edits.
    Control().m_bReadingGuard = 1;
    Control().ResetLastGroupControl();
    // Clears the guard on the early return inside the loop too; otherwise later edits by the user
    // would still be taken for filling.
    ScopeExit guard{[this] { Control().m_bReadingGuard = 0; }};
    const LONG dialogType = Control().GetDialogType();
    bool preEditRan = false;
    // The table is read afresh at every step: the operations called may put another one in place.
    for (ULONG i = 0; Control().GetParamMap() && i < Control().GetParamCount(); ++i) {
        if (Control().GetParamMap()[i].pszName == nullptr)
            break;
        // The id is copied because the entry may have moved by the time the cache is asked for it.
        const ULONG id = Control().GetParamMap()[i].ulParamId;
        // One unreadable entry does not end the walk. It is hidden and marked invalid and
        // editable, with its changed mark removed; only a failure to set that status is returned.
        if (FAILED(Control().InitDisplayFromDataSet(i))) {
            const ULONG status = (Control().GetParamMap()[i].ulStatus | VQFDT_PS_INVALID | VQFDT_PS_EDITABLE |
                                  VQFDT_PS_HIDDEN) & ~VQFDT_PS_CHANGED;
            RETURN_IF_FAILED(Control().SetParameterStatusByID(id, status));
        }
        // Showing the value may have brought in a shorter table, so the index is checked again
        // before it is used.
        if (i >= Control().GetParamCount())
            break;
        if ((Control().GetParamMap()[i].ulStatus & VQFDT_PS_PRE_EDIT) != 0) {
            preEditRan = true;
            RunPreEditAction(i);
        }
        CComVariant cached;
        ULONG flags = 0;
        if (SUCCEEDED(Control().ChangeCache().GetParamFromCache(dialogType, id, &cached, &flags))) {
            Control().DisplayParameterByIndex(i, cached);
            Control().SetParameterStatusByIndex(i, flags);
        }
    }
    if (preEditRan && Control().IsShowingPage()) {
        m_bValuesShownPosted = true;
        Control().PostDelayedDtmNotification();
    }
    return S_OK;
}

// Builds the inner id array first and then the three-part outer one. With the ids 1001 and 1002
// and read true, the result holds the invoke id, {1001, 1002} and VARIANT_TRUE. The caller's
// request is written only in the last step, so a failure before that leaves it untouched.
template <class T>
HRESULT CValueReading<T>::MakeDeviceTransferRequest(const std::vector<ULONG>& ids, bool read, VARIANT* request)
{
    RETURN_HR_IF(E_POINTER, request == nullptr);
    SafeArrayHolder idArray(SafeArrayCreateVector(VT_UI4, 0, static_cast<ULONG>(ids.size())));
    RETURN_HR_IF(E_OUTOFMEMORY, !idArray);
    for (size_t i = 0; i < ids.size(); ++i) {
        const LONG position = static_cast<LONG>(i);
        RETURN_IF_FAILED(SafeArrayPutElement(idArray.get(), &position, &ids[i]));
    }
    SafeArrayHolder elements(SafeArrayCreateVector(VT_VARIANT, 0, 3));
    RETURN_HR_IF(E_OUTOFMEMORY, !elements);
    // A BSTR may be a null pointer; the replacement makes sure the variant is built from a real
    // string.
    CComVariant invokeId(Control().m_bstrInvokeId.m_str ? Control().m_bstrInvokeId.m_str : L"");
    CComVariant idList;
    MoveArrayInto(&idList, idArray, VT_UI4);
    CComVariant direction(read);
    const VARIANT* parts[] = {&invokeId, &idList, &direction};
    // SafeArrayPutElement copies each variant, so the three locals keep their own contents and
    // free them on return.
    for (LONG position = 0; position < 3; ++position)
        RETURN_IF_FAILED(SafeArrayPutElement(elements.get(), &position, parts[position]));
    MoveArrayInto(request, elements, VT_VARIANT);
    return S_OK;
}

// Works in two passes. The first puts data-set values on a page being shown and marks them as not
// read; the second runs the pre-edit actions, shows cached edits and collects the ids to ask for.
template <class T>
HRESULT CValueReading<T>::RequestDeviceValues()
{
    RETURN_HR_IF(E_INVALIDARG, !Control().m_spDataSet);
    RETURN_HR_IF(E_UNEXPECTED, Control().GetDialogType() != VQFDT_DLG_ONLINE);
    // The toolkit's reading guard: edit notifications of the displays being filled are no edits.
    Control().m_bReadingGuard = 1;
    Control().ResetLastGroupControl();
    ScopeExit guard{[this] { Control().m_bReadingGuard = 0; }};
    const LONG dialogType = Control().GetDialogType();

    if (Control().IsShowingPage()) {
        for (ULONG i = 0; Control().GetParamMap() && i < Control().GetParamCount(); ++i) {
            if (Control().GetParamMap()[i].pszName == nullptr)
                break;
            // The result is not looked at: an entry whose display fails here still goes through
            // the second pass and can be requested.
            Control().InitDisplayFromDataSet(i);
            if (i >= Control().GetParamCount())
                break;
            const ULONG status = Control().GetParamMap()[i].ulStatus;
            // Hidden entries keep their status, as there is no display on which a not-read mark
            // could be seen.
            if ((status & VQFDT_PS_HIDDEN) == 0)
                Control().SetParameterStatusByIndex(i, status | VQFDT_PS_NOT_READ);
        }
    }

    std::vector<ULONG> ids;
    for (ULONG i = 0; Control().GetParamMap() && i < Control().GetParamCount(); ++i) {
        // Asked again for each entry because the connection can end during the walk; ids collected
        // until then are kept.
        if (Control().GetDTMState() != LUMIVEX_DTM_STATE_CONNECTED)
            break;
        if (Control().GetParamMap()[i].pszName == nullptr)
            break;
        const ULONG id = Control().GetParamMap()[i].ulParamId;
        CComVariant cached;
        ULONG flags = 0;
        // Looked up before the pre-edit action runs, so the answer reflects the cache as it was
        // before that action.
        const bool isCached = SUCCEEDED(Control().ChangeCache().GetParamFromCache(dialogType, id, &cached, &flags));
        if ((Control().GetParamMap()[i].ulStatus & VQFDT_PS_PRE_EDIT) != 0)
            RunPreEditAction(i);
        if (i >= Control().GetParamCount())
            break;
        const SParamEntry& entry = Control().GetParamMap()[i];
        if (isCached) {
            Control().DisplayParameterByIndex(i, cached);
            Control().SetParameterStatusByIndex(i, flags);
        } else if ((entry.ulClass & kDeviceParameter) != 0 && entry.ulCycleTime == 0) {
            // Class bit 0x1 with cycle time 0 is requested; the same class with cycle time 500 is
            // left out.
            ids.push_back(id);
        }
    }
    // Without this, a page with nothing to read would enter the read state and send an empty
    // request.
    if (ids.empty())
        return S_OK;

    CComVariant request;
    if (FAILED(MakeDeviceTransferRequest(ids, true, &request)))
        return S_OK;
    // Set before sending, so that the read state is already in place if answers arrive while the
    // message is still being handled.
    Control().SetOperationState(kOperationRead);
    Control().SetStatusbarFlag(LUMIVEX_STATUS_ITEM_METHOD, 0);
    if (FAILED(Control().SendDtmMessage(LUMIVEX_DTMMSG_DEVICE_TRANSFER, request))) {
        // No end of the transfer will come: the busy state ends here, the user learns why the page shows
        // the data set's values, and the page goes on being built.
        Control().SetOperationState(0);
        Control().SetStatusbarFlag(LUMIVEX_STATUS_ITEM_METHOD, 0);
        CComBSTR text;
        CComBSTR caption;
        Control().GetTranslatedString(kReadRefusedKey, kReadRefusedText, &text);
        Control().GetTranslatedString(kErrorCaptionKey, kErrorCaptionText, &caption);
        Control().UserMessageBox(text, caption, MB_OK | MB_ICONWARNING);
    }
    // A refused request also ends in S_OK, which lets UpdateDisplayParameter go on to the
    // post-read action and the cyclic start.
    return S_OK;
}

// Each VALUE element takes one of two ways: shown as a parameter of its own, or written to its
// page element as a member of a larger value object. An error part-way leaves the values already
// shown in place.
template <class T>
HRESULT CValueReading<T>::DisplayDocumentValues(IXMLDOMNode* node, ULONG groupId, bool prepare)
{
    RETURN_HR_IF(E_INVALIDARG, node == nullptr);
    CComPtr<IXMLDOMNode> page(node);
    if (prepare) {
        ULONG shownId = groupId;
        CComPtr<IXMLDOMNode> subMenu;
        IXMLDOMNode* chosen = node;
        // The call is handed shownId to write to, so groupId is put back whenever no sub-menu is
        // used.
        if (Control().CheckForMenuDisplay(node, &shownId, &subMenu) == S_OK && subMenu)
            chosen = subMenu;
        else
            shownId = groupId;
        Control().SetShownGroupId(static_cast<LONG>(shownId));
        CComBSTR path;
        GetXMLNodeXPath(chosen, &path);
        Control().SetShownNodePath(path);
        // The pointer has to be empty before its address is passed as an output, or the reference
        // it holds would be lost.
        page.Release();
        RETURN_IF_FAILED(Control().PrepareMenuNodeForDisplay(chosen, &page));
        RETURN_HR_IF(E_FAIL, !page);
    }
    // The VALUE elements of each item in turn: one list per item, in document order.
    std::vector<CComPtr<IXMLDOMNodeList>> lists;
    if (FAILED(CMenuDocumentIndex::SelectBelowEach(page, MenuVocabulary::kPageValueItems,
                                                   MenuVocabulary::kValuesBelow, &lists)))
        return S_OK;
    CComPtr<IvqFdtEddServices> services;
    RETURN_HR_IF(E_NOINTERFACE, FAILED(Control().GetEddServices(&services)) || !services);
    const LONG dialogType = Control().GetDialogType();

    CComPtr<IXMLDOMNode> valueElement;
    for (const CComPtr<IXMLDOMNodeList>& values : lists) {
        while (values->nextNode(&valueElement) == S_OK && valueElement) {
            CComPtr<IXMLDOMNode> variable;
            // The variable is expected as the first child of its VALUE element; an element without
            // one ends the whole run with E_UNEXPECTED.
            RETURN_HR_IF(E_UNEXPECTED, valueElement->get_firstChild(&variable) != S_OK || !variable);
            ULONG variableId = 0;
            ULONG valueObject = 0;
            ULONG displayId = 0;
            RETURN_IF_FAILED(GetXMLNodeULong(&variableId, variable, CComBSTR(MenuVocabulary::kId)));
            RETURN_IF_FAILED(GetXMLNodeULong(&valueObject, valueElement, CComBSTR(MenuVocabulary::kValueObject)));
            RETURN_IF_FAILED(GetXMLNodeULong(&displayId, variable, CComBSTR(MenuVocabulary::kDisplayId)));
            CComPtr<IHTMLElement> element;
            Control().GetHtmlElement(displayId, &element);
            CComVariant value;
            RETURN_IF_FAILED(GetXMLNodeTypedValue(&value, valueElement, CComBSTR(MenuVocabulary::kValue)));

            // Variable 25 with value object 25 is shown under id 1025. Variable 26 with value
            // object 25 is a member and takes the other branch, provided the page has an element
            // for it.
            if (!element || variableId == valueObject) {
                const ULONG shownId = valueObject + kPageIdOffset;
                CComVariant cached;
                ULONG flags = 0;
                // An edit waiting in the cache wins; it is kept under the id the value is shown under.
                if (valueObject == 0 ||
                    SUCCEEDED(Control().ChangeCache().GetParamFromCache(dialogType, shownId, &cached, &flags))) {
                    // Released before going on, because nextNode writes into the same pointer.
                    valueElement.Release();
                    continue;
                }
                CComBSTR type;
                RETURN_IF_FAILED(GetXMLNodeBSTR(&type, variable, CComBSTR(MenuVocabulary::kType)));
                // Documents give an enumeration as text while the display gets its number. If 2 is
                // labelled "Open", both "Open" and "2" become 2, and an unknown text becomes 0.
                if (type == L"ENUMERATED") {
                    CComPtr<IvqFdtParamInfo> info;
                    RETURN_HR_IF(E_POINTER, FAILED(Control().m_spDataSet->QueryInterface(&info)) || !info);
                    CComVariant list;
                    // The list is asked for under the variable's id, although the value is shown
                    // under that of the value object.
                    RETURN_IF_FAILED(info->GetInfo(CComVariant(variableId + kPageIdOffset),
                                                   CComVariant(static_cast<LONG>(VQFDT_INFO_ENUM_LIST)), &list));
                    CComVariant text;
                    // If the conversion fails, text stays empty, a null string is passed on and
                    // the value becomes 0.
                    VariantChangeType(&text, &value, 0, VT_BSTR);
                    value = CComVariant(EnumeratorOfDocumentText(list, text.vt == VT_BSTR ? text.bstrVal : nullptr));
                }
                Control().DisplayParameterByID(shownId, value);
            } else {
                CComBSTR xml;
                RETURN_IF_FAILED(valueElement->get_xml(&xml));
                ULONG memberObject = 0;
                // The services find the member's own value object from the element's XML. A result
                // of 40 is stored in the data set as 1040, while the page element is written under
                // the variable's id.
                RETURN_IF_FAILED(services->GetValueObject(xml, &memberObject));
                Control().m_spDataSet->SetValue(CComVariant(memberObject + kPageIdOffset), value);
                Control().WriteValueToHtmlElement(element, value, variableId);
            }
            valueElement.Release();
        }
    }
    return S_OK;
}

// The member definitions are visible only in this source file, so other files could not link
// against them without this instantiation.
template class CValueReading<CLumivexCtrl>;

// The qualified name inside is essential: an unqualified call would find this same method and
// recurse without end.
HRESULT CLumivexCtrl::GetAllParamsFromDataSet()
{
    return CValueReading::GetAllParamsFromDataSet();
}
