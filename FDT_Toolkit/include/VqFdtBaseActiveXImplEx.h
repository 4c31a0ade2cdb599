#pragma once
// The dialog frame of the toolkit: the window of the user interface with its OK, Cancel and Apply buttons,
// the keys, the close request to the DTM and the maker's status bar. It sits between the tree level and the
// base in the class stack (control -> CvqFDT_TreeActiveXImpl -> this class -> CvqFDT_BaseActiveXImpl).
//
// What the frame calls on the final class T, beyond what the base needs (a missing one fails the build,
// the static_asserts of the constructor name what is missing):
//   HWND m_hWnd                                       the dialog window (of the platform's composite control;
//                                                     null while there is none: the frame does nothing then)
//   using CompositeControl = ...                      the platform's dialog-based control; Create runs its Create
//   static const UINT* GetStatusBarMap(UINT* count)   dialog item ids of the status-bar controls (none: no bar)
//   HRESULT GetAmbientUserMode(BOOL& userMode)        the container's ambient user mode (fails: cannot be read)
//   HRESULT InPlaceActivate(LONG verb)                the activation of mouse activation (OLEIVERB_UIACTIVATE)
//   HRESULT Apply()                                   the apply of OK and Apply
//   HRESULT TranslateHelpFile(BSTR* file)             the help file of F1
//   FireSendCloseActiveX()                            the close request (CvqFDT_IDtmActiveXControlImpl)
//   GetFunctionCallDocument(BSTR*)                    the function-call document of Init
// The key hooks OnTabKey / OnReturnKey / OnEscapeKey(LPMSG, BOOL& handled) are virtual operations of this
// class (they leave the key unhandled); T overrides them.
#include <concepts>
#include <iterator>

#include "VqFdtBaseActiveXImpl.h"
#include "FDT_Toolkit/interfaces/IvqFdtStatusBar.h"
#include "FDT_Toolkit/interfaces/IvqFdtTranslationService.h"
#include "platform/atl/AxWindow.h"
#include "platform/atl/MessageMap.h"
#include "platform/atl/OleControlInterfaces.h"
#include "platform/win/ControlMessages.h"
#include "platform/win/Dialogs.h"
#include "platform/win/Gdi.h"
#include "platform/win/WindowResources.h"
#include "platform/win/WinUser.h"

// The private message that carries a close request past the button handler that asked for it.
constexpr UINT WM_VQFDT_CLOSE = 0x1600;
constexpr WORD VQFDT_BUTTON_ID_APPLY = 102;

// Panes of the maker's status bar.
constexpr LONG VQFDT_PANE_DTM_STATE = 1;
constexpr LONG VQFDT_PANE_CYCLIC_UPDATE = 2;
constexpr LONG VQFDT_PANE_DIALOG_TYPE = 3;
constexpr LONG VQFDT_PANE_4 = 4;
constexpr LONG VQFDT_PANE_5 = 5;
constexpr LONG VQFDT_PANE_WRITE_ON_FOCUS_LOSS = 6;
constexpr LONG VQFDT_PANE_USER_VALUE = 0x100;
constexpr LONG VQFDT_PANE_ACCESS_STATE = 0x200;

// Options that switch the optional panes on.
constexpr ULONG VQFDT_SBO_USER_VALUE = 0x100;
// These are bits for m_ulStatusBarOptions. Two of them have the same numbers as the pane ids
// above, but a pane id goes to SetPaneValue and an option only decides whether a pane is shown and
// fed.
constexpr ULONG VQFDT_SBO_ACCESS_STATE = 0x200;
constexpr ULONG VQFDT_SBO_RESERVED = 0x400;

template <class T>
class CvqFDT_BaseActiveXImplEx : public CvqFDT_BaseActiveXImpl<T> {
public:
    using Base = CvqFDT_BaseActiveXImpl<T>;
    static constexpr int kHelpTextRoom = 256;

    CvqFDT_BaseActiveXImplEx();
    ~CvqFDT_BaseActiveXImplEx() override = default;

    // The composite control's window.
    HWND Create(HWND parent, LPARAM initParam = 0);
    void SendClose();

    // Operations of the composite control's table.
    virtual HRESULT EnableApplyButton(BOOL enable);
    virtual HRESULT SetDialogType(LONG type);
    virtual HRESULT TranslateStatusBar(VARIANT ignored = VARIANT{});
    virtual HRESULT SetInstanceDataSetOnStatusBar(LONG pane, LONG value);

    HRESULT SetDTMState(LONG state) override;
    // An override hides the base's other overloads of the same name; the using declaration below
    // brings them back into view.
    HRESULT ActiveXMessage(ULONG id, VARIANT data) override;
    using Base::ActiveXMessage;
    HRESULT GetActiveXInformation(VARIANT kind, VARIANT* information) override;
    LRESULT OnChangeParam(WORD code, WORD id, HWND control, BOOL& handled) override;

    HRESULT InitializeControls();
    virtual HRESULT ShowHelpDialog(BSTR help);
    // Hooks of Tab, Return and Escape in PreTranslateAccelerator; the frame's leave the key unhandled.
    virtual void OnTabKey(LPMSG msg, BOOL& handled);
    virtual void OnReturnKey(LPMSG msg, BOOL& handled);
    virtual void OnEscapeKey(LPMSG msg, BOOL& handled);
    BOOL PreTranslateAccelerator(LPMSG msg, HRESULT& result);
    HRESULT SetBackgroundColorFromAmbient();
    HRESULT OnAmbientPropertyChange(DISPID dispid);

    // Button handlers, reached through the tree level's map.
    LRESULT OnOk(WORD code, WORD id, HWND control, BOOL& handled);
    LRESULT OnCancel(WORD code, WORD id, HWND control, BOOL& handled);
    LRESULT OnApply(WORD code, WORD id, HWND control, BOOL& handled);

    LRESULT OnMouseActivate(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnF1Help(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnVqFdtClose(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);

    BEGIN_MSG_MAP(CvqFDT_BaseActiveXImplEx)
        MESSAGE_HANDLER(WM_VQFDT_CLOSE, OnVqFdtClose)
        MESSAGE_HANDLER(WM_MOUSEACTIVATE, OnMouseActivate)
        MESSAGE_HANDLER(WM_HELP, OnF1Help)
        CHAIN_MSG_MAP(Base)
    END_MSG_MAP()

    HBRUSH BackgroundBrush() const { return this->GetBackgroundBrush(); }
    ULONG GetStatusBarOptions() const { return m_ulStatusBarOptions; }

    // Written by the apply (data set written, device write requested), read at release.
    BYTE m_bDataSetChanged = 0;
    BYTE m_bDeviceChanged = 0;

    // Null while the dialog has not been made.
    HWND DialogWindow() { return Control().m_hWnd; }

protected:
    T& Control() { return static_cast<T&>(*this); }
    template <class Action>
    HRESULT ForEachStatusBar(Action action);
    BOOL TranslateKey(LPMSG msg);

    WORD m_nApplyButtonId = VQFDT_BUTTON_ID_APPLY;
    ULONG m_ulStatusBarOptions = 0;
    UINT m_nHelpStringId = 0;
};

template <class T>
CvqFDT_BaseActiveXImplEx<T>::CvqFDT_BaseActiveXImplEx()
{
    // T is complete here: what the frame calls on it is checked once, by name and signature.
    static_assert(requires(T& control) { { control.m_hWnd } -> std::convertible_to<HWND>; },
                  "the control class needs HWND m_hWnd, the window of its composite control");
    static_assert(requires(UINT* count) { { T::GetStatusBarMap(count) } -> std::same_as<const UINT*>; },
                  "the control class needs static const UINT* GetStatusBarMap(UINT* count)");
    static_assert(requires(T& control, BOOL& mode) { { control.GetAmbientUserMode(mode) } -> std::same_as<HRESULT>; },
                  "the control class needs HRESULT GetAmbientUserMode(BOOL& userMode)");
    static_assert(requires(T& control, LONG verb) { { control.InPlaceActivate(verb) } -> std::same_as<HRESULT>; },
                  "the control class needs HRESULT InPlaceActivate(LONG verb)");
}

// ---- Window ------------------------------------------------------------------------------------------------

template <class T>
HWND CvqFDT_BaseActiveXImplEx<T>::Create(HWND parent, LPARAM initParam)
{
    using Composite = typename T::CompositeControl;
    // The cast picks the composite control's Create by type. Calling Create by name on T could
    // come back to this function instead.
    HWND dialog = static_cast<Composite&>(Control()).Create(parent, initParam);
    if (dialog == nullptr)
        return nullptr;
    // Done before the window is shown, so the brush and the hosted controls have their colour by
    // the first paint.
    SetBackgroundColorFromAmbient();
    ::ShowWindow(dialog, SW_SHOWNOACTIVATE);
    const ULONG options = m_ulStatusBarOptions;
    // An option bit that is clear hides its pane explicitly, so the bar's own default does not
    // matter. With options 0x300 the user value and access state panes are shown and the reserved
    // pane is hidden.
    ForEachStatusBar([options](IvqFdtStatusBar* statusBar) {
        statusBar->ShowUserValuePane((options & VQFDT_SBO_USER_VALUE) ? VARIANT_TRUE : VARIANT_FALSE);
        statusBar->ShowAccessStatePane((options & VQFDT_SBO_ACCESS_STATE) ? VARIANT_TRUE : VARIANT_FALSE);
        return statusBar->ShowReservedPane((options & VQFDT_SBO_RESERVED) ? VARIANT_TRUE : VARIANT_FALSE);
    });
    return dialog;
}

template <class T>
void CvqFDT_BaseActiveXImplEx<T>::SendClose()
{
    // Posted, so the close request runs after the button handler has returned. The handler acts on the
    // dialog's own control, so the message carries no pointer.
    if (HWND dialog = DialogWindow())
        ::PostMessage(dialog, WM_VQFDT_CLOSE, 0, 0);
}

template <class T>
LRESULT CvqFDT_BaseActiveXImplEx<T>::OnVqFdtClose(UINT, WPARAM, LPARAM, BOOL& handled)
{
    // The DTM may release the control while it decides about closing.
    CComPtr<IUnknown> keepAlive(this->ControlUnknown());
    Control().FireSendCloseActiveX();
    handled = TRUE;
    return TRUE;
}

template <class T>
HRESULT CvqFDT_BaseActiveXImplEx<T>::SetBackgroundColorFromAmbient()
{
    COLORREF buttonFace = 0;
    constexpr OLE_COLOR kSystemColour = 0x80000000u;
    RETURN_IF_FAILED(OleTranslateColor(kSystemColour | COLOR_BTNFACE, nullptr, &buttonFace));
    // The base's one background brush, which the colour handlers also hand out.
    this->ChangeBrushColor(buttonFace);
    HWND dialog = DialogWindow();
    if (dialog == nullptr)
        return S_OK;
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        CComPtr<IUnknown> host;
        if (FAILED(AtlAxGetHost(child, &host)) || !host)
            continue;
        CComPtr<IAxWinAmbientDispatch> ambient;
        if (SUCCEEDED(host->QueryInterface(&ambient)) && ambient)
            ambient->put_BackColor(buttonFace);
    }
    return S_OK;
}

template <class T>
HRESULT CvqFDT_BaseActiveXImplEx<T>::OnAmbientPropertyChange(DISPID dispid)
{
    if (dispid == DISPID_AMBIENT_BACKCOLOR) {
        SetBackgroundColorFromAmbient();
        if (HWND dialog = DialogWindow())
            ::RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    }
    // The platform's composite control has no handling of its own to follow.
    return S_OK;
}

template <class T>
LRESULT CvqFDT_BaseActiveXImplEx<T>::OnMouseActivate(UINT, WPARAM, LPARAM, BOOL& handled)
{
    BOOL userMode = TRUE;
    if (FAILED(Control().GetAmbientUserMode(userMode)) || userMode)
        Control().InPlaceActivate(OLEIVERB_UIACTIVATE);
    if (HWND dialog = DialogWindow()) {
        if (HWND grandParent = ::GetParent(::GetParent(dialog)))
            ::BringWindowToTop(grandParent);
    }
    // The default activation follows.
    handled = FALSE;
    return 0;
}

template <class T>
LRESULT CvqFDT_BaseActiveXImplEx<T>::OnF1Help(UINT, WPARAM, LPARAM, BOOL& handled)
{
    // The room counts the terminating zero, so at most 255 characters are taken and a longer
    // string is cut. If no string is loaded, for instance with id 0, the help text starts out
    // empty.
    wchar_t text[kHelpTextRoom] = {};
    ::LoadString(AtlGetResourceInstance(), m_nHelpStringId, text, kHelpTextRoom);
    CComBSTR help(text);
    Control().TranslateHelpFile(&help);
    ShowHelpDialog(help);
    handled = TRUE;
    return 0;
}

template <class T>
HRESULT CvqFDT_BaseActiveXImplEx<T>::ShowHelpDialog(BSTR)
{
    // The default shows nothing. A derived class overrides this to open its help; until then F1
    // still counts as handled, because OnF1Help does not look at the result.
    return E_NOTIMPL;
}

template <class T>
void CvqFDT_BaseActiveXImplEx<T>::OnTabKey(LPMSG, BOOL& handled)
{
    handled = FALSE;
}

template <class T>
void CvqFDT_BaseActiveXImplEx<T>::OnReturnKey(LPMSG, BOOL& handled)
{
    handled = FALSE;
}

template <class T>
void CvqFDT_BaseActiveXImplEx<T>::OnEscapeKey(LPMSG, BOOL& handled)
{
    handled = FALSE;
}

// ---- Buttons -----------------------------------------------------------------------------------------------

template <class T>
LRESULT CvqFDT_BaseActiveXImplEx<T>::OnOk(WORD, WORD, HWND, BOOL& handled)
{
    // A failed apply leaves the dialog open, so the user's entries stay on screen. Any success
    // code closes it, S_FALSE included.
    if (SUCCEEDED(Control().Apply()))
        SendClose();
    handled = TRUE;
    return 0;
}

template <class T>
LRESULT CvqFDT_BaseActiveXImplEx<T>::OnCancel(WORD, WORD, HWND, BOOL& handled)
{
    SendClose();
    handled = TRUE;
    return 0;
}

template <class T>
LRESULT CvqFDT_BaseActiveXImplEx<T>::OnApply(WORD, WORD, HWND, BOOL& handled)
{
    Control().Apply();
    handled = TRUE;
    return 0;
}

template <class T>
HRESULT CvqFDT_BaseActiveXImplEx<T>::EnableApplyButton(BOOL enable)
{
    if (m_nApplyButtonId == 0)
        return S_OK;
    HWND dialog = DialogWindow();
    HWND button = dialog ? ::GetDlgItem(dialog, m_nApplyButtonId) : nullptr;
    if (button == nullptr)
        return S_OK;
    // Read before EnableWindow, because disabling a window can take the focus away from it and the
    // question could no longer be answered afterwards.
    const bool hadFocus = ::GetFocus() == button;
    ::EnableWindow(button, enable);
    if (!enable) {
        ::RedrawWindow(button, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        // A disabled button must not keep the focus; elsewhere the focus stays where the user put it.
        if (hadFocus) {
            // The search starts at the button and goes forward in tab order, so the keyboard user
            // continues at the next control.
            if (HWND next = ::GetNextDlgTabItem(dialog, button, FALSE))
                ::SetFocus(next);
        }
    }
    return S_OK;
}

// ---- Status bar --------------------------------------------------------------------------------------------

template <class T>
template <class Action>
HRESULT CvqFDT_BaseActiveXImplEx<T>::ForEachStatusBar(Action action)
{
    UINT count = 0;
    const UINT* map = T::GetStatusBarMap(&count);
    HRESULT hr = S_OK;
    for (UINT i = 0; map != nullptr && i < count && map[i] != 0; ++i) {
        CComPtr<IvqFdtStatusBar> statusBar;
        if (FAILED(Control().GetDlgControl(static_cast<int>(map[i]), __uuidof(IvqFdtStatusBar),
                                           reinterpret_cast<void**>(&statusBar))) ||
            !statusBar)
            continue;
        hr = action(statusBar.p);
    }
    return hr;
}

template <class T>
HRESULT CvqFDT_BaseActiveXImplEx<T>::SetInstanceDataSetOnStatusBar(LONG pane, LONG value)
{
    // State may be set before the dialog exists; that is not an error. InitializeControls sends
    // the dialog type again later, so its panes catch up.
    if (DialogWindow() == nullptr)
        return S_OK;
    return ForEachStatusBar([pane, value](IvqFdtStatusBar* statusBar) { return statusBar->SetPaneValue(pane, value); });
}

template <class T>
HRESULT CvqFDT_BaseActiveXImplEx<T>::TranslateStatusBar(VARIANT)
{
    // The object from GetDataSet is asked for the translation service. Without the object or the
    // service the bar is left as it is and S_OK is returned. The VARIANT argument plays no part.
    IUnknown* dtm = this->GetDataSet();
    return ForEachStatusBar([dtm](IvqFdtStatusBar* statusBar) {
        CComPtr<IvqFdtTranslationService> service;
        if (dtm == nullptr || FAILED(dtm->QueryInterface(&service)) || !service)
            return S_OK;
        return statusBar->SetTranslationService(service);
    });
}

template <class T>
HRESULT CvqFDT_BaseActiveXImplEx<T>::SetDialogType(LONG type)
{
    Base::SetDialogType(type);
    constexpr LONG kOn = 1;
    constexpr LONG kOff = 2;
    Control().SetInstanceDataSetOnStatusBar(VQFDT_PANE_WRITE_ON_FOCUS_LOSS,
                                            (type & VQFDT_DLG_WRITE_ON_FOCUS_LOSS) ? kOn : kOff);
    const bool enabled = this->AreDisplaysEnabled();
    // The pane number joins the kind of dialog with the state of the displays: online 4 or 8,
    // offline 1 or 2, mixed 5 or 10, where the second number means displays off. Without any of
    // the three flags it stays 11. Online is tested first and wins if several flags are set:
    // online plus offline with displays off gives 8.
    LONG typePane = 11;
    if (type & VQFDT_DLG_ONLINE)
        typePane = enabled ? 4 : 8;
    else if (type & VQFDT_DLG_OFFLINE)
        typePane = enabled ? 1 : 2;
    else if (type & VQFDT_DLG_MIXED)
        typePane = enabled ? 5 : 10;
    return Control().SetInstanceDataSetOnStatusBar(VQFDT_PANE_DIALOG_TYPE, typePane);
}

template <class T>
HRESULT CvqFDT_BaseActiveXImplEx<T>::SetDTMState(LONG state)
{
    Base::SetDTMState(state);
    // 4 stands for every state not named below. State 10 gives pane value 1, state 11 gives 3 and
    // the connected state gives 2; the numbers do not follow the order of the states.
    LONG statePane = 4;
    if (state == 10)
        statePane = 1;
    else if (state == 11)
        statePane = 3;
    else if (state == LUMIVEX_DTM_STATE_CONNECTED)
        statePane = 2;
    Control().SetInstanceDataSetOnStatusBar(VQFDT_PANE_DTM_STATE, statePane);
    // Runs after the base has taken the new state, and its result is the one the caller gets.
    return this->CheckCyclicUpdate();
}

template <class T>
HRESULT CvqFDT_BaseActiveXImplEx<T>::InitializeControls()
{
    const HRESULT hr = Base::InitializeControls();
    // Comes after the base's initialization, so a button enabled during it is switched off again
    // and the dialog opens with nothing to apply. This and the next step run even if the base
    // failed; its result is still returned.
    Control().EnableApplyButton(FALSE);
    // Sets the type it already has, for the side effect of filling the dialog type and
    // write-on-focus-loss panes.
    Control().SetDialogType(this->GetDialogType());
    return hr;
}

// ---- Messages and information ------------------------------------------------------------------------------

template <class T>
HRESULT CvqFDT_BaseActiveXImplEx<T>::ActiveXMessage(ULONG id, VARIANT data)
{
    // The base goes first and its failure ends the call, so the bars never show a message the base
    // refused.
    const HRESULT hr = Base::ActiveXMessage(id, data);
    RETURN_IF_FAILED(hr);
    switch (id) {
    case VQFDT_MSG_LANGUAGE:
        return Control().TranslateStatusBar(data);
    case VQFDT_MSG_ACCESS_STATE: {
        if ((m_ulStatusBarOptions & VQFDT_SBO_ACCESS_STATE) == 0)
            return hr;
        CComVariant value;
        // 7 is the answer for any other value and for data that cannot be converted to a LONG. The
        // cases compare whole values, not bits: 8 gives pane 4, but 3 (1 and 2 together) gives 7.
        LONG pane = 7;
        if (SUCCEEDED(ChangeFdtVariantType(&value, &data, VT_I4))) {
            switch (value.lVal) {
            case 1: pane = 1; break;
            case 2: pane = 2; break;
            case 4: pane = 3; break;
            case 8: pane = 4; break;
            case 0x10000: pane = 5; break;
            case 0x20000: pane = 6; break;
            default: break;
            }
        }
        return Control().SetInstanceDataSetOnStatusBar(VQFDT_PANE_ACCESS_STATE, pane);
    }
    case VQFDT_MSG_ENABLE_DISPLAYS:
        RETURN_HR_IF(E_INVALIDARG, data.vt != VT_BOOL);
        // The type itself has not changed, but its pane number depends on whether displays are
        // enabled: an online dialog moves between 4 and 8.
        return Control().SetDialogType(this->GetDialogType());
    case VQFDT_MSG_PANE4_STATE: {
        RETURN_HR_IF(E_INVALIDARG, data.vt != VT_UI2);
        // Indexed by the message value: 0 gives 4, 1 gives 2, 2 gives 3 and 3 gives 1. The check
        // below must stay ahead of the lookup; from 4 upwards the message is ignored and the
        // base's result returned.
        static constexpr LONG kPane4Values[] = {4, 2, 3, 1};
        if (data.uiVal >= std::size(kPane4Values))
            return hr;
        return Control().SetInstanceDataSetOnStatusBar(VQFDT_PANE_4, kPane4Values[data.uiVal]);
    }
    case VQFDT_MSG_PANE5_STATE:
        RETURN_HR_IF(E_INVALIDARG, data.vt != VT_BOOL);
        return Control().SetInstanceDataSetOnStatusBar(VQFDT_PANE_5, data.boolVal == VARIANT_TRUE ? 1 : 2);
    case VQFDT_MSG_USER_PANE_VALUE:
        RETURN_HR_IF(E_INVALIDARG, data.vt != VT_UI2);
        // Without the option the pane is hidden, so a well-typed value is dropped quietly. The
        // type check comes before, so wrong data is refused either way.
        if ((m_ulStatusBarOptions & VQFDT_SBO_USER_VALUE) == 0)
            return hr;
        return Control().SetInstanceDataSetOnStatusBar(VQFDT_PANE_USER_VALUE, static_cast<LONG>(data.uiVal));
    default:
        return hr;
    }
}

template <class T>
HRESULT CvqFDT_BaseActiveXImplEx<T>::GetActiveXInformation(VARIANT kind, VARIANT* information)
{
    CComVariant converted;
    RETURN_IF_FAILED(ChangeFdtVariantType(&converted, &kind, VT_I4));
    constexpr LONG kFunctionCallDocument = 1;
    // Every other kind goes to the base with the original VARIANT, not the converted copy. The
    // null check for the output comes only after this, so the base deals with its own arguments.
    if (converted.lVal != kFunctionCallDocument)
        return Base::GetActiveXInformation(kind, information);
    RETURN_HR_IF(E_POINTER, information == nullptr);
    CComBSTR document;
    RETURN_IF_FAILED(Control().GetFunctionCallDocument(&document));
    CComVariant answer(document);
    // Hands the string over without another copy; the caller then owns it. Detach clears the
    // target first, so the caller must pass in an initialized VARIANT.
    return answer.Detach(information);
}

// ---- Edits -------------------------------------------------------------------------------------------------

template <class T>
LRESULT CvqFDT_BaseActiveXImplEx<T>::OnChangeParam(WORD code, WORD id, HWND control, BOOL& handled)
{
    const LRESULT result = Base::OnChangeParam(code, id, control, handled);
    if (this->m_bDisplayGuard == 1 || this->m_bReadingGuard == 1)
        return result;
    // Only an edit of a parameter's control enables Apply; other clicks (Help, options) do not.
    if (handled)
        Control().EnableApplyButton(TRUE);
    return result;
}

// ---- Keys --------------------------------------------------------------------------------------------------

template <class T>
BOOL CvqFDT_BaseActiveXImplEx<T>::PreTranslateAccelerator(LPMSG msg, HRESULT& result)
{
    // The result stays S_OK on all paths; the return value alone says whether the message was
    // consumed.
    result = S_OK;
    if (msg == nullptr)
        return FALSE;
    const bool keyboard = msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST;
    const bool mouse = msg->message >= WM_MOUSEFIRST && msg->message <= WM_MOUSELAST;
    if (!keyboard && !mouse)
        return FALSE;
    HWND dialog = DialogWindow();
    if (dialog == nullptr)
        return FALSE;

    // A hosted control (the browser of a page, say) takes the keys its fields consume.
    HWND focus = ::GetFocus();
    // Climbs from the focus window to the child directly below the dialog, because that is the
    // window that hosts the control. With the focus on a field inside a page inside a host, the
    // message goes to the host. An answer of 1 means it was consumed.
    HWND directChild = focus;
    if (focus && ::IsChild(dialog, focus)) {
        while (directChild && ::GetParent(directChild) != dialog)
            directChild = ::GetParent(directChild);
    }
    if (directChild && ::SendMessage(directChild, WM_FORWARDMSG, 0, reinterpret_cast<LPARAM>(msg)) == 1)
        return TRUE;
    return TranslateKey(msg);
}

template <class T>
BOOL CvqFDT_BaseActiveXImplEx<T>::TranslateKey(LPMSG msg)
{
    HWND dialog = DialogWindow();
    if (msg->message == WM_KEYDOWN) {
        switch (msg->wParam) {
        case VK_CANCEL:
        case VK_EXECUTE:
            return FALSE;
        case VK_TAB: {
            BOOL handled = FALSE;
            OnTabKey(msg, handled);
            break;
        }
        case VK_RETURN: {
            BOOL handled = FALSE;
            OnReturnKey(msg, handled);
            if (handled)
                return TRUE;
            break;
        }
        case VK_ESCAPE: {
            BOOL handled = FALSE;
            OnEscapeKey(msg, handled);
            if (!handled) {
                BOOL cancelHandled = TRUE;
                OnCancel(0, static_cast<WORD>(IDCANCEL), nullptr, cancelHandled);
            }
            return TRUE;
        }
        default:
            break;
        }
    }
    if (msg->message == WM_CHAR && ::SendMessage(msg->hwnd, WM_GETDLGCODE, 0, 0) == 0)
        return FALSE;
    return ::IsDialogMessage(dialog, msg);
}
