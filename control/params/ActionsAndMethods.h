#pragma once
// Actions and methods: the action lists of EDD items that the DTM runs within the call, the requests to
// run a METHOD, show a MENU or run an action list that the DTM reports the end of later, and the busy
// state of the dialog (disabled, wait cursor, method status item, progress messages) while such a run
// goes on.
#include "platform/com/Bstr.h"
#include "platform/msxml/MsXml.h"
#include "platform/win/WinTypes.h"

template <class T>
class CActionsAndMethods {
public:
    // One action list of the item a menu-document node describes: PRE_EDIT, INIT (only while a page is
    // being shown), REFRESH or EXIT; any other code is E_NOTIMPL.
    virtual HRESULT PerformAction(IXMLDOMNode* node, ULONG actionCode);
    // One action list of an item by id; post asks for the values-shown notification afterwards.
    virtual HRESULT PerformAction(ULONG itemId, ULONG actionCode, bool postValuesShown);
    // Asks the DTM to run the item's action list and enters the busy state; the DTM's 0x10012 ends it.
    virtual HRESULT ExecuteAction(ULONG itemId, ULONG actionCode);
    // Asks the DTM to run a METHOD (0x10000, the cyclic update stops meanwhile) or show a MENU (0x1001D);
    // the DTM's 0x10008 ends it.
    virtual HRESULT ExecuteMethod(ULONG itemId, ULONG requestCode);
    // Whether the node's attribute (such as "@POST_EDIT_ACTIONS") is true; absent or not a boolean: false.
    virtual bool NodeHasAction(IXMLDOMNode* node, BSTR actionAttribute);
    // The status item's value; for item 1024 also the busy state: a run starts (value not 0), something
    // still runs (0 while an operation state or a method is left), or the dialog is idle again.
    virtual HRESULT SetStatusbarFlag(ULONG item, LONG value);
    // DTM message 18 with the packed progress record.
    virtual HRESULT SendProgressEvent(BSTR text, SHORT value, bool flag);

    // A METHOD or MENU request runs; the DTM's end message clears it.
    bool IsMethodRunning() const { return m_bMethodRunning; }
    void SetMethodRunning(bool running) { m_bMethodRunning = running; }

protected:
    CActionsAndMethods() = default;
    ~CActionsAndMethods() = default;

private:
    T& Control() { return static_cast<T&>(*this); }
    // [VT_BSTR invoke id, VT_UI4 item id] as an address/document pair.
    HRESULT MakeRequestPair(ULONG itemId, VARIANT* pair);
    HRESULT SendStartProgress(const wchar_t* key, const wchar_t* fallback);
    // Disables the dialog and shows the wait cursor, keeping the cursor it replaces unless that is the
    // wait cursor itself (a run that starts while another runs), so that the end restores the arrow.
    void EnterBusy();

    bool m_bMethodRunning = false;
    HCURSOR m_hSavedCursor = nullptr;
};
