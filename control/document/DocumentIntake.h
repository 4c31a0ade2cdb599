#pragma once
// Document intake: the menu document the DTM gives as text is parsed and held; a changed text is merged
// into the tree and the shown page is rebuilt or only its values refreshed.
#include "control/document/MenuDocumentIndex.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComPtr.h"
#include "platform/msxml/MsXml.h"
#include "platform/win/WinTypes.h"

template <class T>
class CDocumentIntake {
public:
    // The document messages 0x4E20, 0x1001B and 0x1001F; S_FALSE when nothing changed.
    virtual HRESULT SetNewDocument(BSTR text);
    HRESULT MarkOfflineMenus();
    bool ValueRangesUnchanged();
    // Compares a node of the held document with the node at the shown node path in the previous text,
    // values left out.
    bool NodeIsDifferent(IXMLDOMNode* node);
    // Merges the held document into the tree and shows or refreshes the page.
    void BuildTree(HWND tree);

    IXMLDOMDocument2* MenuDocument() const { return m_spMenuDocument; }
    // The lookups in the held document (node search, graphs and charts by id); whatever edits the held
    // document calls its Forget.
    CMenuDocumentIndex& MenuDocumentIndex() { return m_menuIndex; }
    BSTR MenuDocumentText() const { return m_bstrMenuDocument; }
    BSTR PreviousDocumentText() const { return m_bstrPreviousDocument; }
    // The release lets go of the held document and both of its texts.
    void ForgetHeldDocuments()
    {
        m_spMenuDocument.Release();
        m_bstrMenuDocument.Empty();
        m_bstrPreviousDocument.Empty();
    }
    // The node path of the shown page in the held document (empty: none); the group display sets it.
    const CComBSTR& ShownNodePath() const { return m_bstrShownNodePath; }
    void SetShownNodePath(const wchar_t* path) { m_bstrShownNodePath = path; }

protected:
    CDocumentIntake() = default;
    ~CDocumentIntake() = default;
    // ILumivex::SetDisplay: holds the text as the new menu document; builds no tree.
    HRESULT HoldDisplayDocument(BSTR text);

private:
    T& Control() { return static_cast<T&>(*this); }
    HRESULT LoadHeldDocument(BSTR text);
    // E_INVALIDARG, with a message that names the limit, for a parsed document beyond the control's
    // nesting or text limits.
    HRESULT CheckDocumentLimits(IXMLDOMDocument2* document);
    HRESULT ReadHeldDocumentText(BSTR* text);

    CComPtr<IXMLDOMDocument2> m_spMenuDocument;
    CMenuDocumentIndex m_menuIndex;
    CComBSTR m_bstrMenuDocument;
    CComBSTR m_bstrPreviousDocument;
    CComBSTR m_bstrShownNodePath;
};
