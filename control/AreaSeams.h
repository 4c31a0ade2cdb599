#pragma once
// The seams of the areas still to come: the operations the landed areas call on them, each with the
// minimal answer of a page without such content, and the flags the Parts give those areas. Each
// operation and flag moves into its area's folder when that area lands; tests replace the operations in
// a derived class to watch the calls.
#include "platform/com/Bstr.h"
#include "platform/msxml/MsXml.h"
#include "platform/win/WinTypes.h"

template <class T>
class CAreaSeams {
public:
    // Parameter table from the page.
    virtual HRESULT InitParMapFromNode(IXMLDOMNode* page);
    // Embedded controls: the device texts.
    virtual HRESULT CallDeviceTextsOnBrowserControls();
    // Actions and methods: one action list of the item a node describes, run by the DTM within the call.
    virtual HRESULT PerformAction(IXMLDOMNode* node, ULONG actionCode);
    virtual bool NodeHasAction(IXMLDOMNode* node, BSTR actionAttribute);
    virtual HRESULT ExecuteAction(ULONG itemId, ULONG action);
    // Reading values.
    virtual HRESULT UpdateDisplayParameter(IXMLDOMNode* page, bool startCyclicUpdate);
    virtual HRESULT DisplayDocumentValues(IXMLDOMNode* node, ULONG groupId, bool prepare);
    // Cyclic update.
    virtual HRESULT RegisterDynamicVariables(IXMLDOMNode* node);
    virtual HRESULT StopDynamicUpdate();
    // Change cache.
    virtual HRESULT RemarkCachedEdits();
    virtual HRESULT RemoveOutdatedCachedChanges(LONG dialogType, ULONG bound);
    // Translation and help: the page's texts, a key's text, the tree after a language change, F1's file.
    virtual HRESULT TranslateHtmlElements();
    virtual HRESULT GetTranslatedString(const wchar_t* key, const wchar_t* fallback, BSTR* text);
    virtual HRESULT UpdateOnLanguageChanged();
    virtual HRESULT TranslateHelpFile(BSTR* file);
    // Method-state status item, tree status, online state.
    virtual HRESULT InitAdditionalStatusbarItems();
    virtual HRESULT InitializeStatus();
    virtual HRESULT SetOnlineParameterStatus();
    // Buttons and options.
    virtual HRESULT DisplayOptions();
    // DTM message handler: a DTM operation is pending; the end of the busy state clears the tree's
    // showing-page flag then.
    virtual bool IsOperationPending() const { return false; }

    // The next online update reads the device (reading values).
    bool ReadsDevice() const { return m_bReadDevice; }
    void SetReadDevice(bool read) { m_bReadDevice = read; }
    // A values-shown notification was posted while a page was built (actions and methods).
    bool ValuesShownPosted() const { return m_bValuesShownPosted; }
    void SetValuesShownPosted(bool posted) { m_bValuesShownPosted = posted; }
    // The next document shows the page again although its text did not change, and a document that
    // arrives does not touch the tree (DTM message handler).
    bool ForcesRedisplay() const { return m_bForceRedisplay; }
    void SetForceRedisplay(bool force) { m_bForceRedisplay = force; }
    bool KeepsTree() const { return m_bKeepTree; }
    void SetKeepTree(bool keep) { m_bKeepTree = keep; }
    // The control is being released (buttons and release).
    bool IsReleasing() const { return m_bReleasing; }
    void SetReleasing(bool releasing) { m_bReleasing = releasing; }
    // Ends the timed method call of the page events (its timer on the dialog window, if any).
    void EndTimedMethodCall(HWND dialog);

protected:
    CAreaSeams() = default;
    ~CAreaSeams() = default;

private:
    bool m_bReadDevice = true;
    bool m_bValuesShownPosted = false;
    bool m_bForceRedisplay = false;
    bool m_bKeepTree = false;
    bool m_bReleasing = false;
    UINT_PTR m_nMethodTimer = 0;
    ULONG m_nMethodRepeats = 0;
    ULONG m_nMethodItemId = 0;
    ULONG m_nMethodRequester = 0;
};
