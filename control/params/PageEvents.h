#pragma once
// Page and display-control events: the page's calls through window.external and the embedded display
// controls' reports become edits, the periodic read paused and resumed around them, methods, menus and
// action lists, an apply, navigation, and a method repeated on a timer for a display control.
#include <vector>

#include "platform/com/ComVariant.h"
#include "platform/msxml/MsXml.h"
#include "platform/win/WinTypes.h"

template <class T>
class CPageEvents {
public:
    // The page's event call (the control's CallEventHandler). An element whose event is already being
    // handled is not handled again; an event of another element is.
    HRESULT HandlePageEvent(LONG elementId, BSTR eventName);
    // The end of an edit: the POST_EDIT actions, and the periodic read resumed for a DYNAMIC parameter.
    virtual HRESULT FinishParameterEdit(LONG elementId, bool onlineReady);
    // A display control's report (the control's OnDisplayEvent): kinds 3, 5, 6 and 7 here, the others
    // go to the toolkit.
    HRESULT HandleDisplayEvent(LONG controlId, LONG kind, VARIANT data);
    // The WAVEFORM, else the SOURCE, of the held document with the id; S_FALSE when there is none or the
    // id is no unsigned number.
    HRESULT GetSourceWaveformNodeFromId(VARIANT id, IXMLDOMNode** node);
    // WM_TIMER of the dialog: the timed method's ticks; any other timer redraws the control.
    LRESULT OnTimer(UINT message, WPARAM timerId, LPARAM lParam, BOOL& handled);

    // Ends the timed method call (its timer on the dialog window, if any): another page is shown.
    void EndTimedMethodCall(HWND dialog);
    // Calls of the timed method still to make, and its request data, as the embedded controls are told.
    ULONG MethodRepeats() const { return m_nMethodRepeats; }
    const CComVariant& MethodData() const { return m_varMethodData; }
    // The EDD method of the timed call, the display control that asked for it, its window timer (0: none).
    ULONG MethodItemId() const { return m_nMethodItemId; }
    ULONG TimedMethodRequester() const { return m_nMethodRequester; }
    UINT_PTR TimedMethodTimer() const { return m_nMethodTimer; }
    // The page element whose event is being handled (the innermost), -1 when none.
    LONG EventElementId() const { return m_eventElements.empty() ? -1 : m_eventElements.back(); }

protected:
    CPageEvents() = default;
    ~CPageEvents() = default;

private:
    T& Control() { return static_cast<T&>(*this); }
    bool IsOnlineReady() const;
    HRESULT OnChange(LONG elementId, bool onlineReady);
    HRESULT OnSelectChange(LONG elementId, bool onlineReady);
    HRESULT OnReceivedFocus(LONG elementId);
    HRESULT OnValueChangedInControl(const VARIANT& data);
    HRESULT OnRefreshRequest(const VARIANT& data);
    HRESULT OnValueRequest(const VARIANT& data);
    HRESULT OnTimedMethodRequest(LONG controlId, const VARIANT& data);
    // The value the DTM keeps for the parameter: offline the data set's, otherwise the online value.
    HRESULT ReadDtmValue(ULONG id, VARTYPE idType, VARIANT* value);
    // The edit's validation, a moment later through the worker.
    HRESULT HandEditToWorker(LONG elementId);
    // The DTM stops or resumes reading the entry periodically.
    void SetEntryCycle(ULONG index, ULONG cycleTime);
    void KillMethodTimer();

    // The elements whose events are running, innermost last: a nested event of another element leaves
    // the outer element guarded.
    std::vector<LONG> m_eventElements;
    ULONG m_nMethodRepeats = 0;
    ULONG m_nMethodItemId = 0;
    UINT_PTR m_nMethodTimer = 0;
    ULONG m_nMethodRequester = 0;
    CComVariant m_varMethodData;
    UINT_PTR m_nMethodTimerId = 0;
};
