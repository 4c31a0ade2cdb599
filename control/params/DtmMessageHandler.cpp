// The control's handler of DTM messages.
#include "control/LumivexCtrl.h"

#include <string_view>
#include <vector>

#include "FDT_Toolkit/interfaces/DtmMessageIds.h"
#include "FDT_Toolkit/values/FdtVariantConversion.h"
#include "FDT_Toolkit/values/XMLNodeValues.h"
#include "control/MenuVocabulary.h"
#include "platform/com/ComVariant.h"
#include "platform/com/SafeArray.h"

namespace {

// Sorts incoming DTM messages by id, brings the page, the held document and the change cache in
// line with them and passes some on to the toolkit's chain. Reported values replace cached edits,
// and invalid ones go back into the cache. The stored operation state and the method-running flag
// decide when a delayed action may run: OnOperationState and OnRunFinished change them,
// OnDelayedAction reads them. Several handlers just clear a once-guard and hand an action to a
// worker, so that the action comes back later as a message of its own.
constexpr ULONG kKeptOperationBits = 7;
constexpr ULONG kTransferBits = LUMIVEX_OPERATION_UPLOAD | LUMIVEX_OPERATION_DOWNLOAD;
constexpr ULONG kDelayedCyclicStart = 1;
constexpr SHORT kProgressDone = 100;
// The text stops before the closing quote because it is compared as a prefix: a name such as
// MenuDisplay2 also matches.
constexpr std::wstring_view kMenuDisplayStart = L"<MENU ID=\"0\" name=\"MenuDisplay";
constexpr ULONG kDelayedValuesShown = 2;

}  // namespace

// For a message that also goes to the chain, the chain's result is the one returned; the results
// of the control's own steps around it are not reported.
template <class T>
HRESULT CDtmMessageHandler<T>::HandleDtmMessage(ULONG id, VARIANT data)
{
    switch (id) {
    case VQFDT_MSG_PARAM_EDITED:
        return OnParamEdited(data);
    case LUMIVEX_MSG_DELAYED_ACTION:
        return OnDelayedAction(data);
    case VQFDT_MSG_LANGUAGE: {
        // The chain translates the tree, the dialog and the status bar and keeps the new language; the
        // status item's texts and the page's embedded controls follow in it.
        const HRESULT hr = Control().T::Tree::ActiveXMessage(id, data);
        Control().TranslateAdditionalStatusbarItems();
        Control().TranslateBrowserControls();
        return hr;
    }
    case VQFDT_MSG_DATASET_CHANGED:
        // The change an apply makes itself is not an outside change.
        if (!Control().IsOwnDataSetWrite() && Control().GetDialogType() == VQFDT_DLG_OFFLINE)
            AcceptChangedParameter(data);
        return Control().T::Tree::ActiveXMessage(id, data);
    case VQFDT_MSG_ENABLE_DISPLAYS:
        if (Control().GetDialogType() == VQFDT_DLG_ONLINE && Control().GetDTMState() == LUMIVEX_DTM_STATE_CONNECTED &&
            Control().GetDataSet() != nullptr) {
            Control().GetAllParamsFromDevice();
            // The guard is cleared before the hand-over, otherwise an earlier start would make
            // OnDelayedAction skip this one.
            Control().SetCyclicStartDone(false);
            Control().HandDelayedActionToWorker(kDelayedCyclicStart);
        }
        return Control().T::Tree::ActiveXMessage(id, data);
    case VQFDT_MSG_STORE_TEXT: {
        CComVariant text;
        if (SUCCEEDED(ChangeFdtVariantType(&text, &data, VT_BSTR)) && text.vt == VT_BSTR)
            m_bstrStoredText = text.bstrVal;
        return S_OK;
    }
    case VQFDT_MSG_ONLINE_VALUE_CHANGED: {
        if (!Control().IsOwnDataSetWrite() && Control().GetDialogType() == VQFDT_DLG_ONLINE)
            AcceptChangedParameter(data);
        const HRESULT hr = Control().T::Tree::ActiveXMessage(id, data);
        Control().SetReadDevice(true);
        Control().PostDelayedDtmNotification();
        return hr;
    }
    case LUMIVEX_MSG_NEW_DOCUMENT:
    case LUMIVEX_MSG_NEW_DOCUMENT_KEEP_TREE:
        return OnNewDocument(id, data);
    case LUMIVEX_MSG_METHOD_DONE:
    case LUMIVEX_MSG_ACTION_DONE:
        return OnRunFinished(id, data);
    case LUMIVEX_MSG_DEVICE_VALUE:
        return OnDeviceValue(data);
    case LUMIVEX_MSG_REPLACE_DOCUMENT:
        return OnReplaceDocument(data);
    case LUMIVEX_MSG_OPERATION_STATE:
        return OnOperationState(data);
    default:
        return Control().T::Tree::ActiveXMessage(id, data);
    }
}

template <class T>
HRESULT CDtmMessageHandler<T>::OnNewDocument(ULONG id, const VARIANT& data)
{
    RETURN_HR_IF(E_FAIL, data.vt != VT_BSTR);
    // SysStringLen gives 0 for a null BSTR, so a null document is an empty view here.
    const std::wstring_view text(data.bstrVal ? data.bstrVal : L"", SysStringLen(data.bstrVal));
    // The menu-display function takes only its own kind of document; the DTM still hears that the
    // values are shown.
    if (Control().GetApplicationId() == LUMIVEX_FUNCTION_MENU_DISPLAY && text.substr(0, kMenuDisplayStart.size()) != kMenuDisplayStart) {
        Control().PostDelayedDtmNotification();
        return S_OK;
    }
    Control().SetReadDevice(!Control().ValuesShownPosted());
    // Set before the document is handed over, since the document intake reads the flag.
    Control().SetKeepTree(id == LUMIVEX_MSG_NEW_DOCUMENT_KEEP_TREE);
    Control().SetNewDocument(data.bstrVal);
    return S_OK;
}

template <class T>
HRESULT CDtmMessageHandler<T>::OnReplaceDocument(const VARIANT& data)
{
    Control().SetReadDevice(false);
    RETURN_HR_IF(E_FAIL, data.vt != VT_BSTR);
    Control().SetKeepTree(false);
    Control().SetNewDocument(data.bstrVal);
    return S_OK;
}

template <class T>
HRESULT CDtmMessageHandler<T>::OnRunFinished(ULONG id, const VARIANT& data)
{
    // Done before the payload is looked at: a malformed answer still means that a run ended, and
    // the changed values are cached.
    Control().CacheChangedValues();
    if (id == LUMIVEX_MSG_ACTION_DONE && Control().PreEditDone())
        Control().PostDelayedDtmNotification();
    RETURN_HR_IF(E_POINTER, (data.vt & VT_ARRAY) == 0 || data.parray == nullptr);
    // Elements are read as VARIANTs: an array of anything else cannot be read as the request's answer.
    RETURN_HR_IF(DISP_E_TYPEMISMATCH, data.vt != (VT_ARRAY | VT_VARIANT));
    LONG lower = 0;
    LONG upper = -1;
    RETURN_IF_FAILED(SafeArrayGetLBound(data.parray, 1, &lower));
    RETURN_IF_FAILED(SafeArrayGetUBound(data.parray, 1, &upper));
    RETURN_HR_IF(DISP_E_BADINDEX, upper < lower);
    CComVariant requester;
    // The first element names the requester; for LUMIVEX_MSG_METHOD_DONE the second holds the item
    // id. With bounds 0 to 1 both are read; with 0 to 0 the item id is missing, the browser
    // controls get no result and the rest still runs.
    RETURN_IF_FAILED(SafeArrayGetElement(data.parray, &lower, &requester));
    const CComBSTR& invokeId = Control().m_bstrInvokeId;
    // An answer that carries another requester's invoke id leaves the running flag, on which
    // OnDelayedAction waits, as it is.
    if (requester.vt == VT_BSTR &&
        std::wstring_view(requester.bstrVal ? requester.bstrVal : L"", SysStringLen(requester.bstrVal)) ==
            invokeId.View()) {
        // The control's own request has ended.
        Control().SetMethodRunning(false);
        Control().SetStatusbarFlag(LUMIVEX_STATUS_ITEM_METHOD, 0);
        CComBSTR empty(L"");
        Control().SendProgressEvent(empty, kProgressDone, false);
    }
    if (id != LUMIVEX_MSG_METHOD_DONE)
        return S_OK;
    CComVariant item;
    CComVariant itemId;
    const LONG second = lower + 1;
    if (upper >= second && SUCCEEDED(SafeArrayGetElement(data.parray, &second, &item)) &&
        SUCCEEDED(ChangeFdtVariantType(&itemId, &item, VT_UI4)) && itemId.vt == VT_UI4 &&
        itemId.ulVal == Control().MethodItemId())
        Control().CallFunctionOnBrowserControls(&CBrowserControlCommands<T>::SetMethodResultOnControl);
    Control().SetCyclicStartDone(false);
    Control().HandDelayedActionToWorker(kDelayedCyclicStart);
    return S_OK;
}

template <class T>
void CDtmMessageHandler<T>::AcceptChangedParameter(const VARIANT& data)
{
    CComVariant address;
    CComVariant value;
    if (FAILED(T::UnPackAddressedMsgDoc(data, &address, &value)))
        return;
    // Done before the id is looked up, so the document also follows for a parameter that the page
    // does not show.
    UpdateVariableValueInDocument(address, value);
    CComVariant converted;
    if (FAILED(ChangeFdtVariantType(&converted, &address, VT_UI4)) || converted.vt != VT_UI4)
        return;
    const ULONG id = converted.ulVal;
    if (Control().FindParamIndex(id) > 0) {
        if (id == m_nAcceptingId || id < LUMIVEX_PARAM_ID_OFFSET)
            return;
        // Marks the id for as long as the validation runs: a report for the same parameter that
        // arrives from within it stops at the test above instead of starting a second round.
        m_nAcceptingId = id;
        const LONG dialogType = Control().GetDialogType();
        CComVariant cachedValue;
        ULONG cachedFlags = 0;
        // The old status must be read before the entry is removed; the new one is compared with it
        // below.
        const bool wasCached =
            SUCCEEDED(Control().ChangeCache().GetParamFromCache(dialogType, id, &cachedValue, &cachedFlags));
        RemoveParamFromCacheAndCheckDirtyFlag(id);
        ULONG status = 0;
        Control().ValidateParameterValue(id, value, &status);
        if (wasCached && status != cachedFlags)
            Control().UpdateTreeStatus();
        // An invalid outside value waits in the cache like an edit: Apply refuses to run over it.
        if ((status & VQFDT_PS_INVALID) != 0)
            Control().ChangeCache().SetParamToCache(dialogType, id, value, status, LUMIVEX_CACHE_STAMP_REPORTED);
        m_nAcceptingId = static_cast<ULONG>(-1);
        return;
    }
    CComPtr<IvqFdtEddServices> services;
    IUnknown* dtm = Control().m_spDtmObject;
    if (dtm == nullptr || FAILED(dtm->QueryInterface(&services)) || !services)
        return;
    ULONG status = 0;
    CComBSTR invokeId(Control().m_bstrInvokeId);
    services->ValidateValue(invokeId, CComVariant(id), value, &status);
}

template <class T>
void CDtmMessageHandler<T>::UpdateVariableValueInDocument(const VARIANT& id, const VARIANT& value)
{
    if (Control().GetDialogType() == VQFDT_DLG_ONLINE)
        return;
    CComVariant text;
    if (FAILED(ChangeFdtVariantType(&text, &value, VT_BSTR)) || text.vt != VT_BSTR)
        return;
    CComVariant number;
    if (FAILED(ChangeFdtVariantType(&number, &id, VT_I4)) || number.vt != VT_I4)
        return;
    // Parameter ids are the document's variable IDs plus the offset, so the offset is taken off
    // again for the lookup, the reverse of OnParamEdited.
    const std::vector<CComPtr<IXMLDOMElement>>* holders =
        VariableValueHolders(number.lVal - static_cast<LONG>(LUMIVEX_PARAM_ID_OFFSET));
    if (holders == nullptr)
        return;
    CComBSTR name(L"value");
    for (const CComPtr<IXMLDOMElement>& holder : *holders) {
        // The attribute is fetched just to see that it exists: an element without a value
        // attribute is left without one.
        CComPtr<IXMLDOMAttribute> attribute;
        if (FAILED(holder->getAttributeNode(name, &attribute)) || !attribute)
            continue;
        holder->setAttribute(name, text);
    }
}

template <class T>
const std::vector<CComPtr<IXMLDOMElement>>* CDtmMessageHandler<T>::VariableValueHolders(LONG variableId)
{
    IXMLDOMDocument2* document = Control().MenuDocument();
    if (document == nullptr)
        return nullptr;
    // One walk per held document: a value changed outside finds its elements without a walk of its own.
    if (m_spIndexedDocument != document) {
        m_variableHolders.clear();
        // The pointer holds a reference, so a later document cannot get the same address and pass
        // for the indexed one. It is set before the walk, so a failed selection leaves an empty
        // index that stands until the document changes.
        m_spIndexedDocument = document;
        CComPtr<IXMLDOMNodeList> variables;
        if (SUCCEEDED(document->selectNodes(CComBSTR(MenuVocabulary::kHeldVariables), &variables)) && variables) {
            LONG count = 0;
            variables->get_length(&count);
            for (LONG i = 0; i < count; ++i) {
                CComPtr<IXMLDOMNode> variable;
                CComPtr<IXMLDOMNode> parent;
                if (FAILED(variables->get_item(i, &variable)) || !variable ||
                    FAILED(variable->get_parentNode(&parent)) || !parent)
                    continue;
                LONG id = 0;
                CComQIPtr<IXMLDOMElement> holder(parent);
                // The same variable can sit under several elements, so each ID keeps a list; a
                // variable whose ID cannot be read is left out.
                if (holder && SUCCEEDED(GetXMLNodeLong(&id, variable, CComBSTR(MenuVocabulary::kId))))
                    m_variableHolders[id].push_back(holder);
            }
        }
    }
    const auto found = m_variableHolders.find(variableId);
    // Points into the index, which is cleared when another document is indexed, so the caller must
    // not keep it.
    return found == m_variableHolders.end() ? nullptr : &found->second;
}

template <class T>
void CDtmMessageHandler<T>::RemoveParamFromCacheAndCheckDirtyFlag(ULONG id)
{
    const LONG dialogType = Control().GetDialogType();
    Control().ChangeCache().RemoveParamFromCache(dialogType, id);
    ULONG* ids = nullptr;
    ULONG count = 0;
    const HRESULT listed = Control().ChangeCache().GetCachedParamIDs(dialogType, &ids, &count);
    // The list is needed just for its count, and the array is freed here on success and failure
    // alike; delete[] accepts null.
    delete[] ids;
    // With two cached ids, removing one leaves a count of 1 and the control stays dirty; removing
    // the second gives 0 and clears it. A failed listing proves nothing and leaves the state
    // alone.
    if (SUCCEEDED(listed) && count == 0 && Control().IsDirty())
        Control().SetDirty(FALSE);
}

template <class T>
HRESULT CDtmMessageHandler<T>::OnDeviceValue(const VARIANT& data)
{
    RETURN_HR_IF(E_FAIL, data.vt != (VT_ARRAY | VT_VARIANT));
    RETURN_HR_IF(E_POINTER, data.parray == nullptr);
    LONG lower = 0;
    LONG upper = -1;
    RETURN_IF_FAILED(SafeArrayGetLBound(data.parray, 1, &lower));
    RETURN_IF_FAILED(SafeArrayGetUBound(data.parray, 1, &upper));
    // Three elements are needed: bounds 0 to 2 differ by 2 and pass, 0 to 1 differ by 1 and are
    // refused.
    RETURN_HR_IF(E_FAIL, upper - lower < 2);
    CComVariant elements[3];
    for (LONG i = 0; i < 3; ++i) {
        const LONG position = lower + i;
        RETURN_IF_FAILED(SafeArrayGetElement(data.parray, &position, &elements[i]));
    }
    CComVariant idValue;
    RETURN_IF_FAILED(ChangeFdtVariantType(&idValue, &elements[0], VT_UI4));
    RETURN_HR_IF(E_FAIL, idValue.vt != VT_UI4);
    RETURN_HR_IF(E_UNEXPECTED, elements[2].vt != VT_BSTR);
    // A value that another requester asked for.
    const CComBSTR& invokeId = Control().m_bstrInvokeId;
    if (std::wstring_view(elements[2].bstrVal ? elements[2].bstrVal : L"", SysStringLen(elements[2].bstrVal)) !=
        invokeId.View())
        return S_OK;

    const ULONG id = idValue.ulVal;
    const LONG dialogType = Control().GetDialogType();
    // The device value wins over a cached edit, so the entry goes before the value is shown and
    // its status taken.
    Control().ChangeCache().RemoveParamFromCache(dialogType, id);
    Control().DisplayParameterByID(id, elements[1]);
    ULONG status = 0;
    Control().GetParamStatus(id, &status);
    Control().SetParameterStatusByID(id, status);
    // An invalid value goes back into the cache and the method ends here, so the dirty state is
    // not cleared.
    if ((status & VQFDT_PS_INVALID) != 0) {
        Control().ChangeCache().SetParamToCache(dialogType, id, elements[1], status, LUMIVEX_CACHE_STAMP_REPORTED);
        Control().UpdateTreeStatus(Control().TreeWindow());
        return S_OK;
    }
    ULONG* ids = nullptr;
    ULONG count = 0;
    if (SUCCEEDED(Control().ChangeCache().GetCachedParamIDs(dialogType, &ids, &count)) && count == 0 &&
        Control().IsDirty())
        Control().SetDirty(FALSE);
    delete[] ids;
    return S_OK;
}

template <class T>
HRESULT CDtmMessageHandler<T>::OnOperationState(const VARIANT& data)
{
    CComVariant state;
    // A state that cannot be read counts as 0, which is the idle state.
    const ULONG reported =
        SUCCEEDED(ChangeFdtVariantType(&state, &data, VT_UI4)) && state.vt == VT_UI4 ? state.ulVal : 0;
    if (reported == LUMIVEX_OPERATION_WRITE_ENDED)
        Control().FinishApply();
    const LONG dialogType = Control().GetDialogType();
    // Detects the end of a transfer: the stored state still has an upload or download bit, the
    // reported one has neither. This needs the old state, so the new one must be stored after the
    // block.
    if ((m_nOperationState & kTransferBits) != 0 && (reported & kTransferBits) == 0 &&
        dialogType == VQFDT_DLG_OFFLINE) {
        // The values of an up- or download win over the changes cached before it.
        Control().SetForceRedisplay(true);
        Control().SendDtmMessage(LUMIVEX_DTMMSG_TRANSFER_ENDED, CComVariant(Control().m_bstrInvokeId));
        // Dropped before CacheChangedValues runs, so that what it caches is not subject to this
        // removal.
        Control().RemoveOutdatedCachedChanges(dialogType, LUMIVEX_CACHE_STAMP_CHECK);
        Control().CacheChangedValues();
        Control().PostDelayedDtmNotification();
    }
    // Bits above the lowest three are cut off: a reported 8 gives 8 & 7 = 0, so the end of a write
    // leaves no pending operation, while 4 stays 4.
    m_nOperationState = reported & kKeptOperationBits;
    Control().SetStatusbarFlag(LUMIVEX_STATUS_ITEM_METHOD, 0);
    return S_OK;
}

template <class T>
HRESULT CDtmMessageHandler<T>::OnParamEdited(const VARIANT& data)
{
    CComVariant elementId;
    if (FAILED(ChangeFdtVariantType(&elementId, &data, VT_I4)) || elementId.vt != VT_I4)
        return S_OK;
    const ULONG id = static_cast<ULONG>(elementId.lVal) + LUMIVEX_PARAM_ID_OFFSET;
    const LONG index = Control().FindParamIndex(id);
    if (index < 0)
        return S_OK;
    VARIANT_BOOL valid = VARIANT_FALSE;
    // The valid flag is not looked at: an edit counts once the call succeeds and the entry's
    // status, read after it, shows a change, so an invalid edit can make the control dirty as
    // well.
    if (SUCCEEDED(Control().ValidateValueByID(id, &valid)) &&
        (Control().GetParamMap()[index].ulStatus & (VQFDT_PS_CHANGED | VQFDT_PS_DIFFERS)) != 0)
        Control().SetDirty(TRUE);
    return S_OK;
}

template <class T>
HRESULT CDtmMessageHandler<T>::OnDelayedAction(const VARIANT& data)
{
    // A worker of a control that is being released ends at once instead of asking again.
    if (Control().IsReleasing() || Control().AreWorkersEnding())
        return E_ABORT;
    if (m_nOperationState != 0 || Control().IsMethodRunning())
        return S_FALSE;
    CComVariant action;
    // An unreadable action gets S_OK rather than S_FALSE, as asking again would not make it
    // readable.
    if (FAILED(ChangeFdtVariantType(&action, &data, VT_UI4)) || action.vt != VT_UI4)
        return S_OK;
    if (action.ulVal == kDelayedCyclicStart && !Control().CyclicStartDone()) {
        // The guard is set before the action runs, so a second worker that calls in meanwhile
        // finds it done.
        Control().SetCyclicStartDone(true);
        Control().StartDynamicUpdate();
    } else if (action.ulVal == kDelayedValuesShown && !Control().ValuesShownDone()) {
        Control().SetValuesShownDone(true);
        Control().SendDtmMessage(LUMIVEX_DTMMSG_VALUES_SHOWN, CComVariant(Control().m_bstrInvokeId));
    }
    return S_OK;
}

template class CDtmMessageHandler<CLumivexCtrl>;
