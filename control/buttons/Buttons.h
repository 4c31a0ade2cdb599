#pragma once
// The dialog's own buttons and keys beyond the toolkit's frame: Help, Print, Reconnect, OK with its wait
// for the apply, the option buttons that replace OK, Cancel, Apply and Help when the root menu names
// options, Tab and Shift+Tab between tree, page and buttons, Delete for the page's fields, and the end of
// the control's life (PrepareToRelease and ActiveX_Release).
#include <string>
#include <vector>

#include "platform/apartment/ApartmentEvent.h"
#include "platform/com/Bstr.h"
#include "platform/win/WinTypes.h"

// One option of the root menu and the button that shows it (0 until shown).
struct SOptionEntry {
    std::wstring text;
    int buttonId = 0;
};

template <class T>
class CButtons {
public:
    LRESULT OnBnClickedBtnHelp(WORD code, WORD id, HWND control, BOOL& handled);
    LRESULT OnBnClickedBtnPrint(WORD code, WORD id, HWND control, BOOL& handled);
    LRESULT OnBnClickedBtnReconnect(WORD code, WORD id, HWND control, BOOL& handled);
    LRESULT OnBnClickedBtnOption(WORD code, WORD id, HWND control, BOOL& handled);
    // OK: the apply, a wait of at most 15000 ms in all for its end, then the close request.
    LRESULT OkClicked(WORD code, WORD id, HWND control, BOOL& handled);
    // Apply and Cancel, refused while a device write of an apply is pending.
    LRESULT ApplyClicked(WORD code, WORD id, HWND control, BOOL& handled);
    LRESULT CancelClicked(WORD code, WORD id, HWND control, BOOL& handled);
    // The option buttons of the root menu's options, in place of the ones shown before.
    virtual HRESULT DisplayOptions();
    // Waits for the event while the apartment's messages are handled; timeout INFINITE waits for ever.
    // The time-out is the whole wait's.
    virtual BOOL WaitWithMessageLoop(ApartmentEvent& event, DWORD timeoutMs);
    // The control's keyboard hook before the dialog's own processing.
    BOOL TranslateControlKeys(LPMSG msg, HRESULT& result);
    // The control's PrepareToRelease and ActiveX_Release.
    HRESULT RunPrepareToRelease(VARIANT_BOOL* ok);
    HRESULT RunActiveXRelease(VARIANT_BOOL* ok);

    const std::vector<SOptionEntry>& Options() const { return m_options; }
    // The control is being released: page events, DocumentComplete and DTM state changes are ignored.
    bool IsReleasing() const { return m_bReleasing; }
    void SetReleasing(bool releasing) { m_bReleasing = releasing; }

protected:
    CButtons() = default;
    ~CButtons() = default;

private:
    T& Control() { return static_cast<T&>(*this); }
    // Offers a key to the focus window and its parents below the dialog; true when one took it.
    bool ForwardToFocus(LPMSG msg);
    // Tab and Shift+Tab between tree, page and buttons; true when the focus was moved here.
    bool MoveTabFocus(LPMSG msg);
    void ShowStandardButtons(bool show);
    HWND Item(int id);

    std::vector<SOptionEntry> m_options;
    bool m_bOptionsShown = false;
    bool m_bReleasing = false;
    bool m_bInRelease = false;
};
