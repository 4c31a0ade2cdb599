// Page and display-control events.
#include "control/LumivexCtrl.h"
#include "control/MenuVocabulary.h"

#include <atomic>
#include <cwctype>

#include "FDT_Toolkit/interfaces/DtmMessageIds.h"
#include "FDT_Toolkit/values/FdtText.h"
#include "FDT_Toolkit/values/FdtVariantConversion.h"
#include "control/params/SendMessageHelper.h"
#include "platform/com/Locale.h"
#include "platform/com/OleAuto.h"
#include "platform/com/SafeArray.h"
#include "platform/win/WinUser.h"

namespace {

// Kinds of a display control's report handled here.
constexpr LONG kValueChangedInControl = 3;
constexpr LONG kRefreshRequest = 5;
constexpr LONG kValueRequest = 6;
constexpr LONG kTimedMethodCall = 7;
constexpr LONG kTimedMethodElements = 3;

// The page's event names, in the order they are compared.
enum class PageEvent {
    Change,
    SelectChange,
    MethodCall,
    ShowMenu,
    InitActionCall,
    RefreshActionCall,
    ExitActionCall,
    ReceivedFocus,
    LostFocus,
    MethodSet,
    NavigateTo,
    Unknown,
};

constexpr struct {
    const wchar_t* name;
    PageEvent event;
} kPageEvents[] = {
    {L"onchange", PageEvent::Change},
    {L"OnSelectChange", PageEvent::SelectChange},
    {L"MethodCall", PageEvent::MethodCall},
    {L"ShowMenu", PageEvent::ShowMenu},
    {L"InitActionCall", PageEvent::InitActionCall},
    {L"RefreshActionCall", PageEvent::RefreshActionCall},
    {L"ExitActionCall", PageEvent::ExitActionCall},
    {L"OnReceivedFocus", PageEvent::ReceivedFocus},
    {L"OnLostFocus", PageEvent::LostFocus},
    {L"MethodSet", PageEvent::MethodSet},
    {L"NavigateTo", PageEvent::NavigateTo},
};

bool SameNameIgnoringCase(const wchar_t* a, const wchar_t* b)
{
    for (; *a != L'\0' && *b != L'\0'; ++a, ++b) {
        if (std::towlower(static_cast<wint_t>(*a)) != std::towlower(static_cast<wint_t>(*b)))
            return false;
    }
    return *a == *b;
}

PageEvent EventOfName(BSTR name)
{
    if (name == nullptr)
        return PageEvent::Unknown;
    for (const auto& entry : kPageEvents) {
        if (SameNameIgnoringCase(name, entry.name))
            return entry.event;
    }
    return PageEvent::Unknown;
}

// Equal values: the same type and equal under the user's default locale; two VT_NULL are equal.
bool SameShownValue(const VARIANT& a, const VARIANT& b)
{
    if (a.vt != b.vt)
        return false;
    if (a.vt == VT_NULL)
        return true;
    return VarCmp(const_cast<VARIANT*>(&a), const_cast<VARIANT*>(&b), LOCALE_USER_DEFAULT, 0) == VARCMP_EQ;
}

// Timer ids of the method timers, one per control instance.
std::atomic<UINT_PTR> g_nextMethodTimerId{0x4D00};

}  // namespace

template <class T>
bool CPageEvents<T>::IsOnlineReady() const
{
    const T& control = static_cast<const T&>(*this);
    return control.GetDialogType() == VQFDT_DLG_ONLINE && control.GetDTMState() == LUMIVEX_DTM_STATE_CONNECTED;
}

template <class T>
void CPageEvents<T>::SetEntryCycle(ULONG index, ULONG cycleTime)
{
    Control().GetParamMap()[index].ulCycleTime = cycleTime;
    Control().SendDtmMessage(VQFDT_DTMMSG_CYCLE_CHANGED, CComVariant(Control().m_bstrInvokeId));
}

template <class T>
HRESULT CPageEvents<T>::HandEditToWorker(LONG elementId)
{
    auto* work = new (std::nothrow) SendMessageHelper(CComVariant(static_cast<LONG>(VQFDT_MSG_PARAM_EDITED)),
                                                      CComVariant(elementId));
    RETURN_HR_IF(E_OUTOFMEMORY, work == nullptr);
    return Control().StartActXWorker(work);
}

template <class T>
HRESULT CPageEvents<T>::HandlePageEvent(LONG elementId, BSTR eventName)
{
    if (Control().IsReleasing())
        return S_OK;
    // A DTM call inside a handler can let the browser deliver more events of the same element.
    for (LONG running : m_eventElements) {
        if (running == elementId)
            return S_OK;
    }
    m_eventElements.push_back(elementId);
    struct Leave {
        std::vector<LONG>& running;
        ~Leave() { running.pop_back(); }
    } leave{m_eventElements};

    const bool displaysEnabled = Control().AreDisplaysEnabled();
    const bool onlineReady = IsOnlineReady();
    const ULONG itemId = static_cast<ULONG>(elementId);
    switch (EventOfName(eventName)) {
    case PageEvent::Change:
        OnChange(elementId, onlineReady);
        break;
    case PageEvent::SelectChange:
        return OnSelectChange(elementId, onlineReady);
    case PageEvent::MethodCall:
        if (displaysEnabled)
            Control().ExecuteMethod(itemId, LUMIVEX_DTMMSG_RUN_METHOD);
        break;
    case PageEvent::ShowMenu:
        if (displaysEnabled)
            Control().ExecuteMethod(itemId, LUMIVEX_DTMMSG_SHOW_MENU);
        break;
    case PageEvent::InitActionCall:
        if (displaysEnabled && onlineReady)
            Control().ExecuteAction(itemId, LUMIVEX_ACTION_INIT);
        break;
    case PageEvent::RefreshActionCall:
        if (displaysEnabled && onlineReady)
            Control().ExecuteAction(itemId, LUMIVEX_ACTION_REFRESH);
        break;
    case PageEvent::ExitActionCall:
        if (displaysEnabled && onlineReady)
            Control().ExecuteAction(itemId, LUMIVEX_ACTION_EXIT);
        break;
    case PageEvent::ReceivedFocus:
        if (onlineReady)
            OnReceivedFocus(elementId);
        break;
    case PageEvent::LostFocus:
        Control().FinishParameterEdit(elementId, onlineReady);
        break;
    case PageEvent::MethodSet:
        // The page stays clickable while the device writes: like OK and Apply, no second apply then.
        if (displaysEnabled && onlineReady && !Control().IsDeviceWritePending())
            Control().Apply();
        break;
    case PageEvent::NavigateTo:
        Control().NavigateTo(itemId);
        break;
    case PageEvent::Unknown:
        break;
    }
    return S_OK;
}

template <class T>
HRESULT CPageEvents<T>::OnChange(LONG elementId, bool onlineReady)
{
    const ULONG id = static_cast<ULONG>(elementId) + LUMIVEX_PARAM_ID_OFFSET;
    const LONG index = Control().FindParamIndex(id);
    if (index >= 0) {
        const SParamEntry& entry = Control().GetParamMap()[index];
        // The DTM does not read a value periodically while the user edits it.
        if ((entry.ulClass & VQFDT_PC_DYNAMIC) != 0 && entry.ulCycleTime != 0)
            SetEntryCycle(static_cast<ULONG>(index), 0);
    }
    HandEditToWorker(elementId);
    Control().VerifyEnumerationTooltip(elementId);
    if (index < 0)
        return S_OK;
    CComPtr<IHTMLElement> element;
    if (SUCCEEDED(Control().GetHtmlElement(static_cast<ULONG>(Control().GetParamMap()[index].nControlId), &element)) &&
        element) {
        CComBSTR tag;
        element->get_tagName(&tag);
        if (tag.View() == L"SELECT") {
            VARIANT_BOOL valid = VARIANT_FALSE;
            if (SUCCEEDED(Control().ValidateValueByID(id, &valid)) &&
                (Control().GetParamMap()[index].ulStatus & (VQFDT_PS_CHANGED | VQFDT_PS_DIFFERS)) != 0)
                Control().SetDirty(TRUE);
            Control().FinishParameterEdit(elementId, onlineReady);
        }
    }
    return S_OK;
}

template <class T>
HRESULT CPageEvents<T>::ReadDtmValue(ULONG id, VARTYPE idType, VARIANT* value)
{
    CComPtr<IvqFdtEddServices> services;
    RETURN_IF_FAILED(Control().GetEddServices(&services));
    CComVariant idValue;
    if (idType == VT_I4)
        idValue = CComVariant(static_cast<LONG>(id));
    else
        idValue = CComVariant(id);
    if (Control().GetDialogType() == VQFDT_DLG_OFFLINE)
        return services->GetValue(idValue, CComBSTR(L" "), value);
    return services->GetOnlineValue(idValue, value);
}

template <class T>
HRESULT CPageEvents<T>::OnSelectChange(LONG elementId, bool onlineReady)
{
    const ULONG id = static_cast<ULONG>(elementId) + LUMIVEX_PARAM_ID_OFFSET;
    const LONG index = Control().FindParamIndex(id);
    if (index < 0)
        return S_OK;
    CComVariant shown;
    Control().ReadParameterDisplayByIndex(static_cast<ULONG>(index), &shown);
    CComVariant reference;
    if (FAILED(Control().ChangeCache().GetParamFromCache(Control().GetDialogType(), id, &reference, nullptr)))
        RETURN_IF_FAILED(ReadDtmValue(id, VT_I4, &reference));
    VARIANT_BOOL valid = VARIANT_FALSE;
    if (SUCCEEDED(Control().ValidateValueByID(id, &valid)) &&
        (Control().GetParamMap()[index].ulStatus & (VQFDT_PS_CHANGED | VQFDT_PS_DIFFERS)) != 0)
        Control().SetDirty(TRUE);
    if (!SameShownValue(shown, reference))
        Control().FinishParameterEdit(elementId, onlineReady);
    return S_OK;
}

template <class T>
HRESULT CPageEvents<T>::OnReceivedFocus(LONG elementId)
{
    const ULONG id = static_cast<ULONG>(elementId) + LUMIVEX_PARAM_ID_OFFSET;
    const LONG index = Control().FindParamIndex(id);
    if (index < 0)
        return S_OK;
    const SParamEntry& entry = Control().GetParamMap()[index];
    if ((entry.ulClass & VQFDT_PC_DYNAMIC) == 0)
        return S_OK;
    SetEntryCycle(static_cast<ULONG>(index), 0);
    Control().SetParameterStatusByIndex(static_cast<ULONG>(index), Control().GetParamMap()[index].ulStatus);
    return S_OK;
}

template <class T>
HRESULT CPageEvents<T>::FinishParameterEdit(LONG elementId, bool onlineReady)
{
    const ULONG id = static_cast<ULONG>(elementId) + LUMIVEX_PARAM_ID_OFFSET;
    const LONG index = Control().FindParamIndex(id);
    RETURN_HR_IF(E_UNEXPECTED, index < 0);
    if ((Control().GetParamMap()[index].ulStatus & VQFDT_PS_POST_EDIT) != 0 &&
        Control().PerformAction(static_cast<ULONG>(elementId), LUMIVEX_ACTION_POST_EDIT, true) != S_OK) {
        // The DTM refused the edit's POST_EDIT actions: the edit is given up for the DTM's value.
        CComVariant value;
        RETURN_IF_FAILED(ReadDtmValue(id, VT_UI4, &value));
        Control().RemoveParamFromCacheAndCheckDirtyFlag(id);
        Control().DisplayParameterByID(id, value);
        HandEditToWorker(elementId);
        return S_OK;
    }
    if (onlineReady && (Control().GetParamMap()[index].ulClass & VQFDT_PC_DYNAMIC) != 0) {
        VARIANT_BOOL valid = VARIANT_FALSE;
        Control().ValidateValueByID(id, &valid);
        if ((Control().GetParamMap()[index].ulStatus & (VQFDT_PS_CHANGED | VQFDT_PS_INVALID | VQFDT_PS_DIFFERS)) == 0)
            SetEntryCycle(static_cast<ULONG>(index), LUMIVEX_DYNAMIC_CYCLE_MS);
    }
    return S_OK;
}

template <class T>
HRESULT CPageEvents<T>::HandleDisplayEvent(LONG controlId, LONG kind, VARIANT data)
{
    switch (kind) {
    case kValueChangedInControl:
        return OnValueChangedInControl(data);
    case kRefreshRequest:
        return OnRefreshRequest(data);
    case kValueRequest:
        return OnValueRequest(data);
    case kTimedMethodCall:
        return OnTimedMethodRequest(controlId, data);
    default:
        return Control().T::Toolkit::OnDisplayEvent(controlId, kind, data);
    }
}

template <class T>
HRESULT CPageEvents<T>::OnValueChangedInControl(const VARIANT& data)
{
    CComVariant id;
    if (FAILED(ChangeFdtVariantType(&id, &data, VT_UI4)) || id.vt != VT_UI4)
        return S_OK;
    VARIANT_BOOL valid = VARIANT_FALSE;
    const LONG index = Control().FindParamIndex(id.ulVal);
    if (FAILED(Control().ValidateValueByID(id.ulVal, &valid)) || index < 0 ||
        (Control().GetParamMap()[index].ulStatus & (VQFDT_PS_CHANGED | VQFDT_PS_DIFFERS)) == 0)
        return S_OK;
    Control().SetDirty(TRUE);
    CComVariant value;
    if (SUCCEEDED(Control().ReadParameterDisplayByID(id.ulVal, &value)))
        Control().DisplayParameterByID(id.ulVal, value);
    return S_OK;
}

template <class T>
HRESULT CPageEvents<T>::OnRefreshRequest(const VARIANT& data)
{
    CComPtr<IXMLDOMNode> node;
    const HRESULT found = GetSourceWaveformNodeFromId(data, &node);
    if (found != S_OK)
        return found;
    const HRESULT performed = Control().PerformAction(node, LUMIVEX_ACTION_REFRESH);
    Control().PostDelayedDtmNotification();
    return performed;
}

template <class T>
HRESULT CPageEvents<T>::OnValueRequest(const VARIANT& data)
{
    CComPtr<IvqFdtEddServices> services;
    RETURN_IF_FAILED(Control().GetEddServices(&services));
    CComVariant id;
    const bool numbered = SUCCEEDED(ChangeFdtVariantType(&id, &data, VT_UI4)) && id.vt == VT_UI4;
    CComVariant value;
    HRESULT hr = S_OK;
    const LONG index = numbered ? Control().FindParamIndex(id.ulVal) : -1;
    if (Control().GetDialogType() != VQFDT_DLG_OFFLINE && index >= 0 && Control().GetParamMap()[index].ulCycleTime != 0)
        hr = services->GetOnlineValue(data, &value);
    else
        hr = services->GetValue(data, Control().m_bstrInvokeId, &value);
    if (SUCCEEDED(hr) && numbered)
        Control().DisplayParameterByID(id.ulVal, value);
    return hr;
}

template <class T>
void CPageEvents<T>::KillMethodTimer()
{
    if (m_nMethodTimer != 0 && Control().m_hWnd)
        ::KillTimer(Control().m_hWnd, m_nMethodTimer);
    m_nMethodTimer = 0;
}

template <class T>
HRESULT CPageEvents<T>::OnTimedMethodRequest(LONG controlId, const VARIANT& data)
{
    CComPtr<IvqFdtEddServices> services;
    RETURN_IF_FAILED(Control().GetEddServices(&services));
    RETURN_HR_IF(E_POINTER, data.vt != (VT_ARRAY | VT_VARIANT) || data.parray == nullptr ||
                                SafeArrayGetDim(data.parray) != 1);
    LONG lower = 0;
    LONG upper = -1;
    RETURN_IF_FAILED(SafeArrayGetLBound(data.parray, 1, &lower));
    RETURN_IF_FAILED(SafeArrayGetUBound(data.parray, 1, &upper));
    RETURN_HR_IF(E_POINTER, upper - lower + 1 != kTimedMethodElements);
    CComVariant elements[kTimedMethodElements];
    for (LONG i = 0; i < kTimedMethodElements; ++i) {
        const LONG position = lower + i;
        RETURN_IF_FAILED(SafeArrayGetElement(data.parray, &position, &elements[i]));
    }
    ULONG interval = 0;
    ULONG calls = 0;
    RETURN_IF_FAILED(T::VariantTo32Bits(elements[0], &interval));
    RETURN_IF_FAILED(T::VariantTo32Bits(elements[1], &calls));
    m_varMethodData = elements[2];
    m_nMethodRepeats = calls;

    if (calls == 0) {
        KillMethodTimer();
        Control().SetStatusbarFlag(LUMIVEX_STATUS_ITEM_METHOD, 0);
        m_nMethodRequester = 0;
        m_nMethodItemId = 0;
        return S_OK;
    }
    CComVariant answer;
    RETURN_IF_FAILED(services->GetItemInfo(CComVariant(controlId), &answer));
    if (answer.vt != VT_UI4)
        return S_OK;
    KillMethodTimer();
    m_nMethodRequester = static_cast<ULONG>(controlId);
    m_nMethodItemId = answer.ulVal;
    Control().ExecuteMethod(m_nMethodItemId, LUMIVEX_DTMMSG_RUN_METHOD);
    --m_nMethodRepeats;
    if (m_nMethodRepeats != 0 && Control().m_hWnd) {
        if (m_nMethodTimerId == 0)
            m_nMethodTimerId = g_nextMethodTimerId++;
        m_nMethodTimer = ::SetTimer(Control().m_hWnd, m_nMethodTimerId, interval, nullptr);
    }
    return S_OK;
}

template <class T>
LRESULT CPageEvents<T>::OnTimer(UINT, WPARAM timerId, LPARAM, BOOL& handled)
{
    handled = TRUE;
    if (m_nMethodTimer == 0 || timerId != m_nMethodTimer) {
        if (Control().m_hWnd)
            ::InvalidateRect(Control().m_hWnd, nullptr, TRUE);
        return 0;
    }
    if (m_nMethodRepeats != 0) {
        // A tick while the last call still runs starts no second one and uses none of the calls up.
        if (Control().IsMethodRunning())
            return 0;
        --m_nMethodRepeats;
        Control().ExecuteMethod(m_nMethodItemId, LUMIVEX_DTMMSG_RUN_METHOD);
        return 0;
    }
    KillMethodTimer();
    Control().SetStatusbarFlag(LUMIVEX_STATUS_ITEM_METHOD, 0);
    return 0;
}

template <class T>
void CPageEvents<T>::EndTimedMethodCall(HWND dialog)
{
    if (m_nMethodTimer != 0 && dialog)
        ::KillTimer(dialog, m_nMethodTimer);
    m_nMethodTimer = 0;
    m_nMethodRepeats = 0;
    m_nMethodItemId = 0;
    m_nMethodRequester = 0;
    m_varMethodData.Clear();
}

template <class T>
HRESULT CPageEvents<T>::GetSourceWaveformNodeFromId(VARIANT id, IXMLDOMNode** node)
{
    RETURN_HR_IF(E_INVALIDARG, node == nullptr);
    *node = nullptr;
    // Only a number enters the query: a text id could change what the query selects.
    CComVariant number;
    if (FAILED(ChangeFdtVariantType(&number, &id, VT_UI4)) || number.vt != VT_UI4)
        return S_FALSE;
    IXMLDOMNode* root = Control().TreeRootNode();
    CComPtr<IXMLDOMNode> document;
    if (root == nullptr && Control().MenuDocument()) {
        Control().MenuDocument()->QueryInterface(&document);
        root = document;
    }
    if (root == nullptr)
        return S_FALSE;
    for (const wchar_t* format : {static_cast<const wchar_t*>(MenuVocabulary::kWaveformById),
                                  static_cast<const wchar_t*>(MenuVocabulary::kSourceById)}) {
        CComBSTR query;
        RETURN_IF_FAILED(FormatFdtBSTR(&query, format, number.ulVal));
        CComPtr<IXMLDOMNode> found;
        RETURN_IF_FAILED(root->selectSingleNode(query, &found));
        if (found) {
            *node = found.Detach();
            return S_OK;
        }
    }
    return S_FALSE;
}

template class CPageEvents<CLumivexCtrl>;
