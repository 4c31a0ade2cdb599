// Actions and methods, and the busy state of the dialog while the DTM runs what the control asked for.
#include "control/LumivexCtrl.h"
#include "control/MenuVocabulary.h"

#include "FDT_Toolkit/interfaces/DtmMessageIds.h"
#include "FDT_Toolkit/interfaces/IvqFdtDtmMessage.h"
#include "FDT_Toolkit/values/ProgressEvent.h"
#include "FDT_Toolkit/values/VAPacker.h"
#include "FDT_Toolkit/values/XMLNodeValues.h"
#include "platform/com/ComVariant.h"
#include "platform/win/Gdi.h"
#include "platform/win/WinUser.h"

namespace {

// States of the method status item.
constexpr LONG kStatusIdle = 0;
constexpr LONG kStatusMethodRunning = 20000;
constexpr LONG kStatusActionRunning = 20001;
constexpr LONG kStatusUpDownload = 20002;
constexpr LONG kStatusTimedMethod = 20003;
constexpr SHORT kProgressStarted = 50;
constexpr ULONG kDelayedCyclicStart = 1;

}  // namespace

template <class T>
bool CActionsAndMethods<T>::NodeHasAction(IXMLDOMNode* node, BSTR actionAttribute)
{
    if (node == nullptr || actionAttribute == nullptr)
        return false;
    bool has = false;
    return SUCCEEDED(GetXMLNodeBool(&has, node, actionAttribute)) && has;
}

// Maps the code to an attribute name, checks that attribute on the node and then passes the node's
// id to ExecuteActions. Past the switch, a missing attribute, id or DTM service gives S_OK, so
// S_OK does not prove that an action ran; a failure there comes from ExecuteActions itself.
template <class T>
HRESULT CActionsAndMethods<T>::PerformAction(IXMLDOMNode* node, ULONG actionCode)
{
    const wchar_t* attribute = nullptr;
    switch (actionCode) {
    case LUMIVEX_ACTION_PRE_EDIT: attribute = MenuVocabulary::kPreEditActions; break;
    case LUMIVEX_ACTION_INIT:
        // A node's INIT actions belong to the page being shown.
        if (!Control().IsShowingPage())
            return S_OK;
        attribute = MenuVocabulary::kInitActions;
        break;
    case LUMIVEX_ACTION_REFRESH: attribute = MenuVocabulary::kRefreshActions; break;
    case LUMIVEX_ACTION_EXIT: attribute = MenuVocabulary::kExitActions; break;
    default: return E_NOTIMPL;
    }
    if (!Control().NodeHasAction(node, CComBSTR(attribute)))
        return S_OK;
    ULONG itemId = 0;
    if (FAILED(GetXMLNodeULong(&itemId, node, CComBSTR(MenuVocabulary::kId))))
        return S_OK;
    CComPtr<IvqFdtEddServices> services;
    if (!Control().m_spDtmObject || FAILED(Control().m_spDtmObject->QueryInterface(&services)) || !services)
        return S_OK;
    return services->ExecuteActions(Control().m_bstrInvokeId, CComVariant(itemId),
                                    CComVariant(static_cast<LONG>(actionCode)));
}

// Unlike the node overload, this one checks no attribute first. The actions run before
// CacheChangedValues because that call fetches the DTM's list of changed values, which the actions
// may just have altered.
template <class T>
HRESULT CActionsAndMethods<T>::PerformAction(ULONG itemId, ULONG actionCode, bool postValuesShown)
{
    CComPtr<IvqFdtEddServices> services;
    if (!Control().m_spDtmObject || FAILED(Control().m_spDtmObject->QueryInterface(&services)) || !services)
        return S_OK;
    // A failure returns before the notification is posted and before the cache is refreshed.
    RETURN_IF_FAILED(services->ExecuteActions(Control().m_bstrInvokeId, CComVariant(itemId),
                                              CComVariant(static_cast<LONG>(actionCode))));
    if (postValuesShown) {
        Control().SetValuesShownPosted(true);
        Control().PostDelayedDtmNotification();
    }
    // Offline, the actions may have changed values that the DTM keeps: they are taken in and shown.
    return Control().CacheChangedValues();
}

template <class T>
HRESULT CActionsAndMethods<T>::MakeRequestPair(ULONG itemId, VARIANT* pair)
{
    CComVariant address(Control().m_bstrInvokeId);
    CComVariant document(itemId);
    // The type check catches an invoke id that did not become a string variant, so no pair is
    // packed with an unusable address.
    RETURN_HR_IF(E_OUTOFMEMORY, address.vt != VT_BSTR || !PackAddressedMsgDoc(address, document, pair));
    return S_OK;
}

// The fallback covers both a failed lookup and an empty translation. The callers ignore the
// result: the DTM has already accepted the run, and a lost progress text must not turn it into a
// failure.
template <class T>
HRESULT CActionsAndMethods<T>::SendStartProgress(const wchar_t* key, const wchar_t* fallback)
{
    CComBSTR text;
    if (FAILED(Control().GetTranslatedString(key, fallback, &text)) || text.Length() == 0)
        text = fallback;
    return Control().SendProgressEvent(text, kProgressStarted, true);
}

// The busy state is entered after the DTM has accepted the message, so a refused request leaves
// the dialog usable. m_bMethodRunning is not touched here, in contrast to ExecuteMethod.
template <class T>
HRESULT CActionsAndMethods<T>::ExecuteAction(ULONG itemId, ULONG actionCode)
{
    CComPtr<IvqFdtDtmMessage> message;
    RETURN_HR_IF(E_POINTER, !Control().m_spDtmObject || FAILED(Control().m_spDtmObject->QueryInterface(&message)) ||
                                !message);
    // A request that cannot be built is not sent: no end message would ever leave the busy state.
    CComVariant pair;
    RETURN_IF_FAILED(MakeRequestPair(itemId, &pair));
    RETURN_IF_FAILED(message->Message(CComVariant(actionCode), pair));
    Control().SetStatusbarFlag(LUMIVEX_STATUS_ITEM_METHOD, kStatusActionRunning);
    SendStartProgress(L"ActionExecutingMessage", L"Action execution running");
    return S_OK;
}

template <class T>
HRESULT CActionsAndMethods<T>::ExecuteMethod(ULONG itemId, ULONG requestCode)
{
    CComPtr<IvqFdtDtmMessage> message;
    RETURN_HR_IF(E_POINTER, !Control().m_spDtmObject || FAILED(Control().m_spDtmObject->QueryInterface(&message)) ||
                                !message);
    CComVariant pair;
    RETURN_IF_FAILED(MakeRequestPair(itemId, &pair));
    // Remembers whether an entry was being read periodically, so that a refused request restarts
    // the reading only if there was some. Cycle times of 0, 0 and 500 give true; all zero gives
    // false.
    bool cyclingStopped = false;
    if (requestCode == LUMIVEX_DTMMSG_RUN_METHOD) {
        for (ULONG i = 0; Control().GetParamMap() && i < Control().GetParamCount(); ++i) {
            const SParamEntry& entry = Control().GetParamMap()[i];
            // An entry without a name ends the table, even when the count is higher.
            if (entry.pszName == nullptr)
                break;
            cyclingStopped = cyclingStopped || entry.ulCycleTime != 0;
        }
        Control().StopDynamicUpdate();
    }
    const HRESULT sent = message->Message(CComVariant(requestCode), pair);
    if (FAILED(sent)) {
        // No method runs, so nothing will restart the periodic reading that was stopped for it.
        if (cyclingStopped) {
            Control().SetCyclicStartDone(false);
            Control().HandDelayedActionToWorker(kDelayedCyclicStart);
        }
        return sent;
    }
    Control().SetStatusbarFlag(LUMIVEX_STATUS_ITEM_METHOD, kStatusMethodRunning);
    SendStartProgress(L"MethodExecutingMessage", L"Method execution running");
    // While this is set, a later SetStatusbarFlag with 0 for the method item keeps the dialog
    // disabled and shows the method status again.
    m_bMethodRunning = true;
    return S_OK;
}

template <class T>
void CActionsAndMethods<T>::EnterBusy()
{
    if (HWND dialog = Control().m_hWnd)
        ::EnableWindow(dialog, FALSE);
    // LoadCursor returns the same shared handle for a system cursor each time, so comparing
    // handles tells whether the wait cursor was already showing. Arrow then wait saves the arrow;
    // a second call gets the wait cursor back and leaves the saved arrow alone.
    HCURSOR wait = ::LoadCursor(nullptr, IDC_WAIT);
    HCURSOR replaced = ::SetCursor(wait);
    if (replaced != wait)
        m_hSavedCursor = replaced;
}

// A value of 0 for the method item is a request to go idle, not an order: what still runs decides.
// Other items go straight to the status bar with their value unchanged.
template <class T>
HRESULT CActionsAndMethods<T>::SetStatusbarFlag(ULONG item, LONG value)
{
    if (item == LUMIVEX_STATUS_ITEM_METHOD) {
        if (value != kStatusIdle) {
            EnterBusy();
        } else if (Control().OperationState() != 0 || m_bMethodRunning) {
            EnterBusy();
            // A running method takes precedence over an operation state. With operation state 4
            // and no method, a passed 0 becomes 20002; with a method running as well it becomes
            // 20000.
            value = m_bMethodRunning ? kStatusMethodRunning : kStatusUpDownload;
        } else {
            if (HWND dialog = Control().m_hWnd)
                ::EnableWindow(dialog, TRUE);
            // The focus is restored after the dialog is enabled, because Windows does not give
            // keyboard input to a disabled window.
            if (Control().SavedFocus())
                ::SetFocus(Control().SavedFocus());
            Control().SetShowingPage(false);
            ::SetCursor(m_hSavedCursor ? m_hSavedCursor : ::LoadCursor(nullptr, IDC_ARROW));
            // Forgotten once restored, so that the next run does not end with a cursor saved for
            // this one.
            m_hSavedCursor = nullptr;
            // An idle dialog can still show a status: while MethodRepeats is not 0, the item reads
            // 20003 instead of 0, although the dialog is enabled.
            value = Control().MethodRepeats() != 0 ? kStatusTimedMethod : kStatusIdle;
        }
    }
    return Control().SetInstanceDataSetOnStatusBar(static_cast<LONG>(item), value);
}

template <class T>
HRESULT CActionsAndMethods<T>::SendProgressEvent(BSTR text, SHORT value, bool flag)
{
    SProgressEvent progress(text ? text : L"", value, flag);
    CComVariant packed;
    RETURN_HR_IF(E_FAIL, !progress.ToVariant(&packed));
    // A success code other than S_OK is not passed on; the caller gets S_OK or a failure.
    RETURN_IF_FAILED(Control().SendDtmMessage(VQFDT_DTMMSG_PROGRESS, packed));
    return S_OK;
}

// The member bodies are defined in this source file, so the class is instantiated here for the
// control; another control type would need its own line.
template class CActionsAndMethods<CLumivexCtrl>;
