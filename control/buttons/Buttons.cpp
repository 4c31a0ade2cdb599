// The dialog's buttons, options, keys and the release of the control.
#include "control/LumivexCtrl.h"

#include <algorithm>

#include "FDT_Toolkit/interfaces/DtmMessageIds.h"
#include "FDT_Toolkit/interfaces/IvqFdtHostedControl.h"
#include "FDT_Toolkit/values/VAPacker.h"
#include "FDT_Toolkit/values/XMLNodeValues.h"
#include "control/MenuVocabulary.h"
#include "platform/apartment/Apartment.h"
#include "platform/com/ComVariant.h"
#include "platform/htmlhelp/HtmlHelp.h"
#include "platform/win/WinUser.h"

namespace {

// The longest time an OK click waits for the apply to end before the dialog is handed back to the
// user.
constexpr DWORD kApplyWaitMs = 15000;
// A piece of the option list that fills the text room of an option is left out.
constexpr size_t kOptionTextRoom = 500;
// The same count as the macro, as size_t, so that it compares with a vector index without mixing
// signs.
constexpr size_t kOptionButtons = LUMIVEX_OPTION_BUTTONS;
// Caps the shift used when the options are laid out. Up to six options leave the last button free;
// a seventh goes onto it because the shift no longer grows.
constexpr size_t kMostOptionsEndingAtTheLastButtonButOne = 6;
// Holds only while the ids of the option buttons are consecutive, starting at IDC_BTN_OPTION1. The
// clearing loop and the layout in DisplayOptions count on the same.
constexpr int kLastOptionButton = IDC_BTN_OPTION1 + LUMIVEX_OPTION_BUTTONS - 1;
constexpr UINT kMessageBoxOk = 0;
constexpr UINT kMessageBoxOkCancel = 1;
constexpr LONG kAnswerOk = 1;

constexpr const wchar_t* kOptionSupportKey = L"OptionSupport";
constexpr const wchar_t* kOptionSupportText = L"This implementation supports only up to 7 Options";
constexpr const wchar_t* kInvalidValueKey = L"InvalidValueForMenuDisplay";
constexpr const wchar_t* kInvalidValueText =
    L"Page contains invalid value(s)! Option executing may result in unexpected parameter values!&#10;&#10; "
    L"Execute selected option anyway?";

// Everything that makes room for the options, Reconnect included. ShowStandardButtons hides and
// shows these as one group.
constexpr int kStandardButtons[] = {IDOK, IDCANCEL, VQFDT_BUTTON_ID_APPLY, IDC_BTN_HELP, IDC_BTN_RECONNECT};
// The buttons in tab order: the first and last enabled ones are the two ends at which MoveTabFocus
// leaves the button row. Reconnect is not one of these ends.
constexpr int kTabButtons[] = {IDOK, IDCANCEL, VQFDT_BUTTON_ID_APPLY, IDC_BTN_HELP};

// The texts keep the markup's line breaks as "&#10;"; a message box shows them as breaks.
std::wstring WithLineBreaks(std::wstring_view text)
{
    // Copies character by character and swaps each five-character break mark for one newline, so
    // two marks in a row give two newlines. Near the end substr returns fewer than five
    // characters, which cannot match, so no extra bounds check is needed.
    std::wstring shown;
    constexpr std::wstring_view kBreak = L"&#10;";
    for (size_t i = 0; i < text.size();) {
        if (text.substr(i, kBreak.size()) == kBreak) {
            shown += L'\n';
            i += kBreak.size();
        } else {
            shown += text[i++];
        }
    }
    return shown;
}

}  // namespace

// Null both when there is no dialog window and when the dialog has no such button. Callers test
// the result and pass over that button.
template <class T>
HWND CButtons<T>::Item(int id)
{
    HWND dialog = Control().DialogWindow();
    return dialog ? ::GetDlgItem(dialog, id) : nullptr;
}

// ---- Buttons -----------------------------------------------------------------------------------------

template <class T>
LRESULT CButtons<T>::OnBnClickedBtnHelp(WORD, WORD, HWND, BOOL& handled)
{
    handled = TRUE;
    CComBSTR file;
    if (FAILED(Control().TranslateHelpFile(&file)) || file.IsEmpty())
        return 0;
    // Folder and file name are joined as they are, with no separator put between them, so the
    // folder text has to bring its own trailing one.
    CComBSTR folder;
    Control().GetResourcePath(&folder);
    const std::wstring path = folder.Str() + file.Str();
    ::HtmlHelp(nullptr, path.c_str(), HH_DISPLAY_TOPIC, 0);
    return 0;
}

template <class T>
LRESULT CButtons<T>::OnBnClickedBtnPrint(WORD, WORD, HWND, BOOL& handled)
{
    handled = TRUE;
    IWebBrowser2* browser = Control().WebBrowser();
    if (browser == nullptr)
        return 0;
    // The browser prints the shown page with its own print dialog.
    browser->ExecWB(OLECMDID_PRINT, OLECMDEXECOPT_DODEFAULT, nullptr, nullptr);
    return 0;
}

template <class T>
LRESULT CButtons<T>::OnBnClickedBtnReconnect(WORD, WORD, HWND, BOOL& handled)
{
    handled = TRUE;
    Control().SendDtmMessage(LUMIVEX_DTMMSG_RECONNECT, CComVariant());
    return 0;
}

template <class T>
LRESULT CButtons<T>::OnBnClickedBtnOption(WORD, WORD id, HWND, BOOL& handled)
{
    handled = TRUE;
    // A failure here means that the page holds an invalid value. The user may still go on; an
    // answer other than OK returns before anything is sent, and the dialog stays open.
    if (FAILED(Control().SelectInvalidParam())) {
        CComBSTR text;
        Control().GetTranslatedString(kInvalidValueKey, kInvalidValueText, &text);
        CComBSTR shown(WithLineBreaks(text.View()).c_str());
        CComBSTR caption(L"");
        if (Control().UserMessageBox(shown, caption, kMessageBoxOkCancel) != kAnswerOk)
            return 0;
    }
    // The button id is looked up in the list because the same button stands for different options
    // depending on how many are shown. The DTM gets the zero-based position in m_options: the
    // second entry is sent as 1, whatever button shows it.
    const auto clicked = std::find_if(m_options.begin(), m_options.end(),
                                      [id](const SOptionEntry& entry) { return entry.buttonId == id; });
    const ULONG index = clicked == m_options.end() ? 0 : static_cast<ULONG>(clicked - m_options.begin());
    // A null id is replaced before the variant is built, so that the message carries a string in
    // either case.
    CComVariant invokeId(Control().m_bstrInvokeId.m_str ? Control().m_bstrInvokeId.m_str : L"");
    CComVariant packed;
    if (PackAddressedMsgDoc(invokeId, CComVariant(index), &packed))
        Control().SendDtmMessage(LUMIVEX_DTMMSG_OPTION, packed);
    // The option takes the place of OK and Apply: the DTM expects the dialog to close without a prompt.
    Control().m_bDirty = 0;
    Control().SendClose();
    return 0;
}

// Closes the dialog only after the apply has been started with S_OK and its finished event has
// come within the wait. Any other answer of Apply, S_FALSE included, leaves the dialog open.
template <class T>
LRESULT CButtons<T>::OkClicked(WORD, WORD, HWND, BOOL& handled)
{
    handled = TRUE;
    // A second OK (or Apply) during the wait for the device is not another apply.
    if (Control().IsDeviceWritePending())
        return 0;
    if (Control().Apply() != S_OK)
        return 0;
    // Messages are handled during this wait, so further clicks can enter these handlers while this
    // call is still on the stack. That is why OK, Apply and Cancel each test IsDeviceWritePending
    // first.
    if (WaitWithMessageLoop(Control().ApplyFinishedEvent(), kApplyWaitMs)) {
        Control().SendClose();
        return 0;
    }
    // The device did not answer in time: the dialog is usable again; the apply ends when it does.
    Control().EndDeviceWriteWait();
    return 0;
}

// Starts the apply and returns without waiting for it; the dialog stays open whatever the outcome.
template <class T>
LRESULT CButtons<T>::ApplyClicked(WORD, WORD, HWND, BOOL& handled)
{
    handled = TRUE;
    if (!Control().IsDeviceWritePending())
        Control().Apply();
    return 0;
}

template <class T>
LRESULT CButtons<T>::CancelClicked(WORD code, WORD id, HWND control, BOOL& handled)
{
    handled = TRUE;
    if (Control().IsDeviceWritePending())
        return 0;
    // The qualified name calls the frame's own OnCancel directly, without virtual dispatch. The
    // same form is used below for the accelerator and the two release calls, to reach the base
    // step from the code that extends it.
    return Control().T::Frame::OnCancel(code, id, control, handled);
}

// TRUE only when the event itself ended the wait; a time-out and any other outcome both give
// FALSE. The current apartment is used straight away, so the calling thread must have one.
template <class T>
BOOL CButtons<T>::WaitWithMessageLoop(ApartmentEvent& event, DWORD timeoutMs)
{
    return Apartment::Current()->WaitPumping(event, timeoutMs) == WAIT_OBJECT_0;
}

// ---- Options -----------------------------------------------------------------------------------------

template <class T>
void CButtons<T>::ShowStandardButtons(bool show)
{
    for (int id : kStandardButtons) {
        if (HWND button = Item(id))
            ::ShowWindow(button, show ? SW_SHOW : SW_HIDE);
    }
}

template <class T>
HRESULT CButtons<T>::DisplayOptions()
{
    IXMLDOMDocument2* document = Control().MenuDocument();
    if (document == nullptr)
        return S_OK;
    // A failed read, a value that is no string and a null string all leave the text empty, which
    // is then treated as a menu without options.
    CComVariant read;
    std::wstring text;
    if (SUCCEEDED(GetXMLNodeValue(document, CComBSTR(MenuVocabulary::kMenuOptions), &read, VT_BSTR)) &&
        read.vt == VT_BSTR)
        text = read.bstrVal ? std::wstring(read.bstrVal, SysStringLen(read.bstrVal)) : std::wstring();

    // Each call shows the document's options in place of those shown before: buttons left over from an
    // earlier list would send the DTM the wrong option.
    m_options.clear();
    // All option buttons are hidden first, since a shorter list uses fewer of them and would not
    // touch the rest.
    for (int i = 0; i < LUMIVEX_OPTION_BUTTONS; ++i) {
        if (HWND button = Item(IDC_BTN_OPTION1 + i))
            ::ShowWindow(button, SW_HIDE);
    }
    if (text.empty()) {
        // The standard buttons are brought back only if options had replaced them. Otherwise a
        // menu without options leaves their visibility as it is.
        if (m_bOptionsShown)
            ShowStandardButtons(true);
        m_bOptionsShown = false;
        return S_OK;
    }
    // The loop below cuts a piece at each semicolon, so the last piece needs one too: "A;B"
    // becomes "A;B;" and gives A and B, while "A;B;" is left alone and gives the same two.
    if (text.back() != L';')
        text += L';';
    size_t start = 0;
    for (size_t end = text.find(L';'); end != std::wstring::npos; start = end + 1, end = text.find(L';', start)) {
        std::wstring piece = text.substr(start, end - start);
        // The longest text kept has 499 characters.
        if (piece.size() >= kOptionTextRoom)
            continue;
        // The id 0 means that no button shows the entry yet; the layout below fills it in.
        m_options.push_back({std::move(piece), 0});
    }
    if (m_options.empty())
        return S_OK;

    ShowStandardButtons(false);
    m_bOptionsShown = true;
    // Sets where the row starts. Three options get the ids last-3, last-2 and last-1, so they sit
    // next to the free last button. With seven, the shift stays at 6 and the ids run from last-6
    // to last.
    const size_t shown = std::min(m_options.size(), kMostOptionsEndingAtTheLastButtonButOne);
    for (size_t i = 0; i < m_options.size(); ++i) {
        // Entries beyond the buttons stay in m_options with the id 0, and the message appears once
        // for each of them.
        if (i < kOptionButtons) {
            const int id = kLastOptionButton - static_cast<int>(shown) + static_cast<int>(i);
            m_options[i].buttonId = id;
            if (HWND button = Item(id)) {
                ::SetWindowText(button, m_options[i].text.c_str());
                ::ShowWindow(button, SW_SHOW);
            }
            continue;
        }
        CComBSTR message;
        Control().GetTranslatedString(kOptionSupportKey, kOptionSupportText, &message);
        CComBSTR caption(L"");
        Control().UserMessageBox(message, caption, kMessageBoxOk);
    }
    return S_OK;
}

// ---- Keys --------------------------------------------------------------------------------------------

template <class T>
bool CButtons<T>::ForwardToFocus(LPMSG msg)
{
    HWND dialog = Control().DialogWindow();
    // Walks from the focus window up through its parents and stops below the dialog, so the dialog
    // itself is not sent the message. A nonzero answer to WM_FORWARDMSG means that the window has
    // used the key.
    for (HWND window = ::GetFocus(); window && window != dialog; window = ::GetParent(window)) {
        if (::SendMessage(window, WM_FORWARDMSG, 0, reinterpret_cast<LPARAM>(msg)) != 0)
            return true;
    }
    return false;
}

// The forward ring is tree, page, first button, then from the last button back to the tree; Shift
// reverses it. Only the crossings between these areas are handled here. Between two middle buttons
// no target is found, and false leaves the key to the frame.
template <class T>
bool CButtons<T>::MoveTabFocus(LPMSG msg)
{
    HWND tree = Control().TreeWindow();
    HWND browser = Control().Splitter().GetSplitterPane(1);
    HWND first = nullptr;
    HWND last = nullptr;
    // Disabled buttons are passed over, as they cannot take the focus. With OK disabled and Cancel
    // enabled, Cancel becomes the first stop after the page.
    for (int id : kTabButtons) {
        HWND button = Item(id);
        if (button == nullptr || !::IsWindowEnabled(button))
            continue;
        if (first == nullptr)
            first = button;
        last = button;
    }
    // The focused window is asked before the focus is moved, so Tab can step through the fields
    // inside a page and leaves the page only when nothing there takes it.
    if (ForwardToFocus(msg))
        return true;

    HWND focus = ::GetFocus();
    HWND splitter = Control().Splitter().m_hWnd;
    HWND pane = nullptr;
    // Finds the direct child of the splitter that holds the focus, because the focus is usually on
    // a window deep inside the pane. It stays null when the focus is outside the splitter, as on a
    // button.
    for (HWND window = focus; window && splitter; window = ::GetParent(window)) {
        if (::GetParent(window) == splitter) {
            pane = window;
            break;
        }
    }
    const bool shift = (::GetKeyState(static_cast<int>(VK_SHIFT)) & 0x8000) != 0;
    HWND target = nullptr;
    if (!shift && focus && focus == last)
        target = tree;
    else if (shift && pane && pane == browser)
        target = tree;
    else if (!shift && pane && pane == browser)
        target = first;
    else if (shift && pane && pane == tree)
        target = last;
    else if (!shift && pane && pane == tree)
        target = browser;
    else if (shift && focus && focus == first)
        target = browser;
    // Also reached when the target window does not exist, for example when every tab button is
    // missing or disabled.
    if (target == nullptr)
        return false;
    ::SetFocus(target);
    return true;
}

// TRUE means that the key is used up and must not be processed further; the result is then S_OK.
// Delete and Tab go on to the frame when nobody takes them, as do all other keys.
template <class T>
BOOL CButtons<T>::TranslateControlKeys(LPMSG msg, HRESULT& result)
{
    result = S_OK;
    if (msg == nullptr)
        return FALSE;
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_DELETE) {
        // The focused field deletes the character after the caret itself: the key reaches it unchanged.
        if (ForwardToFocus(msg))
            return TRUE;
    } else if (msg->message == WM_KEYDOWN && msg->wParam == VK_TAB) {
        if (MoveTabFocus(msg))
            return TRUE;
    }
    return Control().T::Frame::PreTranslateAccelerator(msg, result);
}

// ---- Release -----------------------------------------------------------------------------------------

template <class T>
HRESULT CButtons<T>::RunPrepareToRelease(VARIANT_BOOL* ok)
{
    RETURN_HR_IF(E_INVALIDARG, ok == nullptr);
    *ok = VARIANT_FALSE;
    // Set before the toolkit's step runs, so that page events arriving during it are already
    // ignored. It is taken back if the release is refused, since the control then lives on; after
    // a success it stays set.
    m_bReleasing = true;
    const HRESULT hr = Control().T::FdtInit::PrepareToRelease(ok);
    if (!*ok)
        m_bReleasing = false;
    return hr;
}

template <class T>
HRESULT CButtons<T>::RunActiveXRelease(VARIANT_BOOL* ok)
{
    RETURN_HR_IF(E_INVALIDARG, ok == nullptr);
    *ok = VARIANT_FALSE;
    // Something called during the release may call back into it. The nested call gets S_FALSE and
    // a false ok, and tears nothing down a second time.
    if (m_bInRelease)
        return S_FALSE;
    m_bInRelease = true;
    // Clears the flag on every way out of the function, after the toolkit's own release has
    // returned.
    struct InRelease {
        bool& flag;
        ~InRelease() { flag = false; }
    } inRelease{m_bInRelease};

    // The order matters from here on: display and workers stop first, then the embedded header
    // control is released, the online switches are undone, and only then do browser and documents
    // go. The toolkit's release comes last.
    Control().StopDisplayGroup(static_cast<ULONG>(Control().ShownGroupId()));
    // No worker may call the control once it has let go of the DTM.
    Control().EndActXWorkers();
    CComPtr<IvqFdtHostedControl> header;
    if (SUCCEEDED(Control().GetDlgControl(IDC_FDTPARAMIDENTCTRL1, __uuidof(IvqFdtHostedControl),
                                          reinterpret_cast<void**>(&header))) &&
        header) {
        VARIANT_BOOL released = VARIANT_FALSE;
        header->ReleaseControl(&released);
    }
    // One leave message is sent for each switch still counted: with a count of 2, two go out. They
    // have to go before the toolkit's release below ends the control's tie to the DTM.
    while (Control().OnlineSwitches() > 0) {
        Control().SendDtmMessage(LUMIVEX_DTMMSG_LEAVE_ONLINE, CComVariant());
        Control().CountOnlineSwitch(-1);
    }
    // The browser's events end with it, and so does its page.
    Control().ReleaseBrowser();
    // The page's lists it indexed hold their document, and through its events the control itself.
    Control().ForgetPageSelects();
    Control().ForgetHeldDocuments();
    Control().ForgetStyleSheet();
    Control().SetTreeRootNode(nullptr);
    Control().m_lApplicationId = 0;
    return Control().T::Toolkit::ActiveX_Release(ok);
}

// The member bodies live in this source file, so the template has to be instantiated here for the
// one control class that uses it.
template class CButtons<CLumivexCtrl>;
