#pragma once
// The navigation tree: the root menu by application id, the walk of the menu document into tree items,
// the removal of items whose node is gone or invalid, and the selection that shows a menu's page.
#include <memory>
#include <string>

#include "platform/com/ComPtr.h"
#include "platform/msxml/MsXml.h"
#include "platform/win/CommonControls.h"
#include "platform/win/WinTypes.h"

template <class T>
class CNavigationTree {
public:
    // Merges the held document into the existing tree items.
    virtual HRESULT InitTreeFromDocument(IXMLDOMDocument2* document);
    // The toolkit's tree selection handler (OnTreeTab) for the tree's control id without a notification;
    // true when it showed a group other than the shown one.
    virtual bool RunTreeSelectionHandler();
    HRESULT SelectRootMenu(IXMLDOMDocument2* document, IXMLDOMNode** root);
    // S_FALSE when the node is invalid (validity "false"): neither it nor anything below gets an item.
    HRESULT BuildSubTreeNode(IXMLDOMNode* node, BSTR path, ULONG* previousId, unsigned level);
    HRESULT BuildSubTreeNodes(IXMLDOMNode* node, BSTR path, BSTR pattern, unsigned level);
    HRESULT RemoveAllInvalidTreeNodes(IXMLDOMDocument2* document);
    // The item and its following siblings, each with its children.
    HRESULT RemoveInvalidTreeNodes(HWND tree, HTREEITEM item, IXMLDOMDocument2* document);
    // Depth first over the walk patterns; E_FAIL when no node below the start has the id.
    HRESULT FindNodeByID(IXMLDOMNode* start, ULONG id, IXMLDOMNode** found);
    // The same walk made on the spot, for a start outside the held document.
    HRESULT WalkForNodeByID(IXMLDOMNode* start, ULONG id, IXMLDOMNode** found);
    // Depth first over the descendants of the start item (not the start item itself).
    HTREEITEM FindTreeItemForGroup(HWND tree, HTREEITEM start, ULONG id);
    // Selects the item of a group; the selection notification shows its page.
    void NavigateTo(ULONG id);
    // The tree's root item after the last build (the tree level's), null before the first.
    HTREEITEM TreeRootItem() const { return static_cast<const T&>(*this).m_hTreeRoot; }
    // The root menu of the last build, a node of the held document.
    IXMLDOMNode* TreeRootNode() const { return m_spTreeRootNode; }
    // A tree selection is being turned into a page; further selections are ignored meanwhile. The page
    // that is shown clears it, or the end of the busy state when a DTM operation is pending.
    bool IsShowingPage() const { return m_bShowingPage; }
    void SetShowingPage(bool showing) { m_bShowingPage = showing; }

protected:
    CNavigationTree() = default;
    ~CNavigationTree() = default;
    // TVN_SELCHANGEDW from the tree (the control's OnTreeTab): turns a selection into a page.
    LRESULT TreeSelectionChanged(int controlId, LPNMHDR header, BOOL& handled);
    // A root menu without a build, for a measurement that shows pages of a document it never walked.
    void SetTreeRootNode(IXMLDOMNode* root) { m_spTreeRootNode = root; }

private:
    T& Control() { return static_cast<T&>(*this); }
    // Indexes of one tree build and one removal pass.
    struct STreeBuildState;
    void StartTreeBuild();
    HTREEITEM InsertTreeItemOnPath(HWND tree, const std::wstring& path, const std::wstring& label, LPARAM data,
                                   HTREEITEM after);
    HTREEITEM FindInsertPositionForGroup(HWND tree, ULONG groupId);
    HRESULT IndexDocumentIds(IXMLDOMDocument2* document);
    HRESULT FindNodeForTreeItem(IXMLDOMDocument2* document, LPARAM data, IXMLDOMNode** node);

    bool m_bShowingPage = false;
    CComPtr<IXMLDOMNode> m_spTreeRootNode;
    std::shared_ptr<STreeBuildState> m_pTreeBuildState;
};
