#pragma once
// The menu display control: takes the DTM's menu document, turns its menus into pages and shows them.
// It stands on the toolkit's class stack (FDT_Toolkit/include); the DTM object, the invoke id, the FDT
// application id and the dialog type live there and are used from there.
//
// The class grows one area at a time. Each area has its own section below and its own source file:
//   Document intake     DocumentIntake.cpp
//   Page preparation    PagePreparation.cpp
//   Page layout         PageLayout.cpp
// Operations of areas that are not built yet are seams: virtual members with a minimal body, each saying
// which area fills it. Tests replace them in a derived class to watch the calls.
#include <atomic>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "FDT_Toolkit/interfaces/ILumivex.h"
#include "FDT_Toolkit/interfaces/IvqFdtEddServices.h"
#include "FDT_Toolkit/include/VqFdtTreeActiveXImpl.h"
// After the toolkit stack, whose interfaces it uses.
#include "FDT_Toolkit/include/VqFdtIDtmActiveXControlImpl.h"
#include "FDT_Toolkit/values/HTMLResourceText.h"
#include "LumivexConstants.h"
#include "LumivexDispatch.h"
#include "SValueRange.h"
#include "LumivexDialog.h"
#include "platform/atl/AxDialogImpl.h"
#include "platform/atl/DialogResize.h"
#include "platform/atl/SplitterWindow.h"
#include "platform/browser/MsHtml.h"
#include "platform/com/ComPtr.h"
#include "platform/msxml/MsXml.h"
#include "platform/win/CommonControls.h"
#include "platform/win/WinTypes.h"

class CLumivexCtrl : public CAxDialogImpl<CLumivexCtrl>,
                     public CvqFDT_TreeActiveXImpl<CLumivexCtrl>,
                     public CvqFDT_IDtmActiveXControlImpl<CLumivexCtrl>,
                     public CDialogResize<CLumivexCtrl>,
                     public CLumivexDispatch {
public:
    // The window: dialog 109 with its hosted items.
    using CompositeControl = CAxDialogImpl<CLumivexCtrl>;
    static constexpr WORD IDD = LUMIVEX_DIALOG_ID;
    // The toolkit's levels: tree, dialog frame, base.
    using Tree = CvqFDT_TreeActiveXImpl<CLumivexCtrl>;
    using Frame = CvqFDT_BaseActiveXImplEx<CLumivexCtrl>;
    using Toolkit = CvqFDT_BaseActiveXImpl<CLumivexCtrl>;
    using FdtInit = CvqFDT_IDtmActiveXControlImpl<CLumivexCtrl>;

    CLumivexCtrl();
    ~CLumivexCtrl() override;

    static CComPtr<CLumivexCtrl> Create();

    // ---- COM identity ------------------------------------------------------------------------------
    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override;
    // IDispatch: ILumivex and each of the toolkit's dual interfaces answer their own operations
    // (LumivexDispatch.h, VqFdtDispatch.h).

    // ---- Window and messages ----------------------------------------------------------------------------
    BEGIN_MSG_MAP(CLumivexCtrl)
        MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
        MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
        COMMAND_ID_HANDLER(IDC_BTN_CLOSE, OnCancel)
        NOTIFY_HANDLER(IDC_TREE, TVN_SELCHANGEDW, OnTreeTab)
        CHAIN_MSG_MAP(Tree)
        CHAIN_MSG_MAP(CDialogResize<CLumivexCtrl>)
    END_MSG_MAP()
    // How the items follow a change of the dialog's size (the toolbar keeps its first size).
    BEGIN_DLGRESIZE_MAP(CLumivexCtrl)
        DLGRESIZE_CONTROL(IDC_SPLITTER, DLSZ_SIZE_X | DLSZ_SIZE_Y)
        DLGRESIZE_CONTROL(IDC_FDTPARAMIDENTCTRL1, DLSZ_SIZE_X)
        DLGRESIZE_CONTROL(IDOK, DLSZ_MOVE_X | DLSZ_MOVE_Y)
        DLGRESIZE_CONTROL(IDCANCEL, DLSZ_MOVE_X | DLSZ_MOVE_Y)
        DLGRESIZE_CONTROL(IDC_BTN_CLOSE, DLSZ_MOVE_X | DLSZ_MOVE_Y)
        DLGRESIZE_CONTROL(VQFDT_BUTTON_ID_APPLY, DLSZ_MOVE_X | DLSZ_MOVE_Y)
        DLGRESIZE_CONTROL(IDC_BTN_HELP, DLSZ_MOVE_X | DLSZ_MOVE_Y)
        DLGRESIZE_CONTROL(IDC_BTN_OPTION1, DLSZ_MOVE_X | DLSZ_MOVE_Y)
        DLGRESIZE_CONTROL(IDC_BTN_OPTION1 + 1, DLSZ_MOVE_X | DLSZ_MOVE_Y)
        DLGRESIZE_CONTROL(IDC_BTN_OPTION1 + 2, DLSZ_MOVE_X | DLSZ_MOVE_Y)
        DLGRESIZE_CONTROL(IDC_BTN_OPTION1 + 3, DLSZ_MOVE_X | DLSZ_MOVE_Y)
        DLGRESIZE_CONTROL(IDC_BTN_OPTION1 + 4, DLSZ_MOVE_X | DLSZ_MOVE_Y)
        DLGRESIZE_CONTROL(IDC_BTN_OPTION1 + 5, DLSZ_MOVE_X | DLSZ_MOVE_Y)
        DLGRESIZE_CONTROL(IDC_BTN_OPTION1 + 6, DLSZ_MOVE_X | DLSZ_MOVE_Y)
        DLGRESIZE_CONTROL(IDC_FDTSTATUSBARCTRL1, DLSZ_SIZE_X | DLSZ_MOVE_Y)
        DLGRESIZE_CONTROL(IDC_BTN_RECONNECT, DLSZ_MOVE_Y)
    END_DLGRESIZE_MAP()
    // The dialog window in the parent (made once; the frame level shows it and sets up the status bar).
    HWND Create(HWND parent, LPARAM initParam = 0) { return Frame::Create(parent, initParam); }
    BOOL DestroyWindow() { return CompositeControl::DestroyWindow(); }
    // The hosted control of a dialog item.
    using CompositeControl::GetDlgControl;
    // The status-bar items of dialog 109.
    static const UINT* GetStatusBarMap(UINT* count);

    // ---- What the toolkit calls on the control ---------------------------------------------------------
    HRESULT SetDialogType(LONG type) override;
    HRESULT GetAllParamsFromDataSet();
    HRESULT Apply();
    // The container's ambient user mode and the activation that a mouse click asks for: the control alone
    // has no container (the user mode cannot be read, nothing to activate); the module's object has one.
    virtual HRESULT GetAmbientUserMode(BOOL& userMode);
    virtual HRESULT InPlaceActivate(LONG verb);
    // Tree texts after a language change, and the help file of F1 (filled by the translation area).
    virtual HRESULT UpdateOnLanguageChanged();
    virtual HRESULT TranslateHelpFile(BSTR* file);

    // ---- Document intake ---------------------------------------------------------------------------
    // ILumivex method 1: holds the text as the new menu document; builds no tree.
    HRESULT SetDisplay(BSTR text) override;
    // ILumivex method 2: the page's events (the page-event area fills it).
    HRESULT CallEventHandler(LONG id, BSTR eventName) override;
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
    BSTR MenuDocumentText() const { return m_bstrMenuDocument; }
    BSTR PreviousDocumentText() const { return m_bstrPreviousDocument; }
    BSTR ShownNodePath() const { return m_bstrShownNodePath; }
    HTREEITEM TreeRootItem() const { return m_hTreeRoot; }

    // ---- Page preparation --------------------------------------------------------------------------
    // Turns a menu node of the held document into the page document and hands out its root.
    HRESULT PrepareMenuNodeForDisplay(IXMLDOMNode* node, IXMLDOMNode** prepared);
    HRESULT GetValueObject(IXMLDOMNode* variable, ULONG* id);
    HRESULT AddDefaultEnumerator(IXMLDOMNode* variable);
    HRESULT PreparePageObjects(IXMLDOMNode* root);
    HRESULT PrepareImageObjects(IXMLDOMNode* root);
    const ValueRangeTable& ValueRanges() const { return m_mapValueRanges; }

    // ---- Page layout -------------------------------------------------------------------------------
    HRESULT LayoutGroupIntoTable(IXMLDOMNode* container, int* columns);
    HRESULT GetLayoutSpan(IXMLDOMNode* child, int* span, bool* ownCell, bool multiColumn);
    HRESULT CreateTableCell(IXMLDOMNode* container, bool row, int rowNumber, int column, int span,
                            IXMLDOMElement** element);
    static void StartNewLayoutRow(int* row, int* column, int columnRows[LUMIVEX_LAYOUT_COLUMNS]);
    bool NeedsMultiColumnLayout(IXMLDOMNode* container);

    // ---- Navigation tree (filled by the navigation-tree area) -----------------------------------------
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
    // Depth first over the descendants of the start item (not the start item itself).
    HTREEITEM FindTreeItemForGroup(HWND tree, HTREEITEM start, ULONG id);
    // Selects the item of a group; the selection notification shows its page.
    void NavigateTo(ULONG id);
    // TVN_SELCHANGEDW from the tree: turns a selection into a page.
    LRESULT OnTreeTab(int controlId, LPNMHDR header, BOOL& handled);
    // A DTM operation is pending (the DTM message handler's operation state fills it): the end of the busy
    // state clears m_bShowingPage then.
    virtual bool IsOperationPending() const { return false; }
    // The root menu of the last build, a node of the held document.
    IXMLDOMNode* TreeRootNode() const { return m_spTreeRootNode; }
    // A tree selection is being turned into a page; further selections are ignored meanwhile.
    bool m_bShowingPage = false;
    CComPtr<IXMLDOMNode> m_spTreeRootNode;
    // Indexes of one tree build and one removal pass (NavigationTree.cpp).
    struct STreeBuildState;
    std::shared_ptr<STreeBuildState> m_pTreeBuildState;
    void StartTreeBuild();
    HTREEITEM InsertTreeItemOnPath(HWND tree, const std::wstring& path, const std::wstring& label, LPARAM data,
                                   HTREEITEM after);
    HTREEITEM FindInsertPositionForGroup(HWND tree, ULONG groupId);
    HRESULT IndexDocumentIds(IXMLDOMDocument2* document);
    HRESULT FindNodeForTreeItem(IXMLDOMDocument2* document, LPARAM data, IXMLDOMNode** node);

    // ---- Group display pipeline (GroupDisplay.cpp) -------------------------------------------------
    // Finds, prepares and shows the group's page; S_FALSE when the id is not a node of the document.
    virtual HRESULT DisplayNewGroup(ULONG groupId);
    // Leaves the shown page: EXIT actions of its graphs' and charts' members, its embedded controls
    // stopped or released, the cyclic update stopped.
    virtual HRESULT StopDisplayGroup(ULONG groupId);
    HRESULT StopDisplayGroupObject(IHTMLElement* element, IXMLDOMNode* groupNode);
    // MenuDisplay: a menu that only wraps one sub-menu shows the sub-menu. S_OK when replaced.
    HRESULT CheckForMenuDisplay(IXMLDOMNode* node, ULONG* id, IXMLDOMNode** shown);
    // The shown group id of the tree level (-1: none).
    LONG ShownGroupId() const { return m_lShownGroupId; }
    void SetShownGroupId(LONG id) { m_lShownGroupId = id; }
    // Operations of later areas that the pipeline calls (PipelineSeams.cpp says which area fills each).
    virtual HRESULT InitParMapFromNode(IXMLDOMNode* page);
    virtual HRESULT InitializeGroupControls(IXMLDOMNode* page);
    virtual bool NodeHasAction(IXMLDOMNode* node, BSTR actionAttribute);
    virtual HRESULT ExecuteAction(ULONG itemId, ULONG action);
    virtual HRESULT UpdateDisplayParameter(IXMLDOMNode* page, bool startCyclicUpdate);
    virtual HRESULT RemarkCachedEdits();
    virtual HRESULT CallDeviceTextsOnBrowserControls();
    virtual HRESULT StopDynamicUpdate();
    virtual HRESULT TranslateHtmlElements();
    virtual HRESULT GetTranslatedString(const wchar_t* key, const wchar_t* fallback, BSTR* text);
    virtual HRESULT RemoveOutdatedCachedChanges(LONG dialogType, ULONG bound);
    // The timed method call of the page events (cleared when the shown group changes).
    UINT_PTR m_nMethodTimer = 0;
    ULONG m_nMethodRepeats = 0;
    ULONG m_nMethodItemId = 0;
    ULONG m_nMethodRequester = 0;

    // ---- Reading values (filled by the parameter-exchange area) ---------------------------------------
    virtual HRESULT DisplayDocumentValues(IXMLDOMNode* node, ULONG groupId, bool prepare);
    // ---- Cyclic update (filled by the parameter-exchange area) -----------------------------------------
    virtual HRESULT RegisterDynamicVariables(IXMLDOMNode* node);

    // ---- Buttons and options (filled by the buttons-and-options area) ----------------------------------
    virtual HRESULT DisplayOptions();

    // ---- Construction and start-up (Startup.cpp) ---------------------------------------------------
    // WM_INITDIALOG of dialog 109: toolbar, splitter, tree, browser host with "about:blank", the tree's
    // pictures and the browser's events; left unhandled so the chained maps see it too.
    LRESULT OnInitDialog(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    // The windows of OnInitDialog in the dialog window; E_NOINTERFACE without a browser.
    HRESULT InitDialogWindows(HWND dialog);
    // WM_DESTROY of the dialog: the browser goes with its window (a browser held past it would keep the
    // page's UI handler, this control, alive); left unhandled for the chained maps.
    LRESULT OnDestroy(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    // Disconnects the browser's events and lets go of the browser and its page; forgets the windows.
    void ReleaseBrowser();
    // The control's ActiveX_Initialize: buttons, the base level's start (the tree level's would ask the
    // browser item for a parameter display), status items, the first tree build, the browser and the
    // online start.
    HRESULT ActiveX_Initialize(IUnknown* dtm, VARIANT_BOOL* ok) override { return RunActiveXInitialize(dtm, ok); }
    HRESULT RunActiveXInitialize(IUnknown* dtm, VARIANT_BOOL* ok);
    // Operations of later areas that start-up calls (PipelineSeams.cpp).
    virtual HRESULT InitAdditionalStatusbarItems();
    virtual HRESULT InitializeStatus();
    virtual HRESULT SetOnlineParameterStatus();
    HWND m_hWndDialogWindow = nullptr;
    HWND m_hWndToolbar = nullptr;
    CSplitterWindow m_wndSplitter;
    HWND m_hWndBrowserHost = nullptr;
    OwnedImageList m_toolbarImages;
    OwnedImageList m_treeImages;
    // Takes the IWebBrowser2 of the browser host (item 3002) once and connects the browser's events.
    HRESULT AttachWebBrowser();
    // DocumentComplete of the browser: about:blank leads to the base page, the base page makes the view
    // ready. Only the top-level browser's completion of the expected URL counts.
    void OnDocumentCompleteExplorer1(IDispatch* frame, VARIANT* url);
    void OnNavigateComplete2Explorer1(IDispatch*, VARIANT*) {}
    void OnVisibleExplorer1(VARIANT_BOOL) {}
    // The dialog type from the FDT application id and the called function's name.
    void ChooseDialogType();
    // The module's file, which "res://" URLs of its resources name.
    virtual std::wstring ModuleFilePath() const;
    // The base page is loaded and the control is the browser's UI handler (the tree level's flag).
    bool IsBasePageReady() const { return m_bViewReady != 0; }
    bool m_bBasePageRequested = false;
    bool m_bReleasing = false;
    CComBSTR m_bstrBasePageUrl;
    // Connects the control's handlers to the browser's DocumentComplete, NavigateComplete2 and OnVisible.
    HRESULT ConnectBrowserEvents();
    DWORD m_dwBrowserEventCookie = 0;
    // The sink reaches the control through this, so a sink that outlives the control finds nobody.
    std::shared_ptr<CLumivexCtrl*> m_pBrowserEventTarget;

    // ---- Windows and HTML view -------------------------------------------------------------------------
    // Hides the tree and lets the splitter show only the page (the MenuDisplay function).
    virtual void ShowPageOnly();
    // The hosted browser is attached (its IWebBrowser2 is held).
    virtual bool IsBrowserAttached() const;
    HWND m_hWndTree = nullptr;
    // HTML view (HtmlView.cpp): the page document becomes HTML in the browser's body.
    HRESULT InitHtmlViewFromNode(IXMLDOMNode* page);
    void IsOnlineAccess(IXMLDOMNode* page);
    HRESULT DisplayNodeDocument(BSTR pageText);
    HRESULT TransformXMLDocumentToHTML(BSTR pageText, BSTR* html);
    static void FixKB92905Bug(HWND window);
    // The hosted browser (AttachWebBrowser) and its page's document.
    CComPtr<IWebBrowser2> m_spWebBrowser;
    CComPtr<IHTMLDocument2> m_spHTMLDocument;
    CComBSTR m_bstrPageText;
    CComPtr<IXMLDOMDocument2> m_spStyleSheet;
    bool m_bOnlineNode = true;
    LONG m_nOnlineSwitches = 0;

    // ---- Members shared by several areas -----------------------------------------------------------
    bool m_bKeepTree = false;
    bool m_bForceRedisplay = false;
    bool m_bValuesShownPosted = false;
    bool m_bReadDevice = true;
    bool m_bPreEditDone = false;
    HWND m_hWndSavedFocus = nullptr;

protected:
    // The DTM's EDD services from the DTM object given to ActiveX_Initialize: E_NOINTERFACE without a
    // DTM object or when it does not answer them.
    HRESULT GetEddServices(IvqFdtEddServices** services) const;
    // The module whose resources hold the stylesheets.
    virtual HMODULE ResourceModule() const;
    // Loads a text with the toolkit's loader. A text that does not load is E_FAIL, whatever the loader's
    // own answer, so that no caller takes a missing document for success.
    HRESULT LoadDocumentText(BSTR text, IXMLDOMDocument2** document);

    // Document intake.
    CComPtr<IXMLDOMDocument2> m_spMenuDocument;
    CComBSTR m_bstrMenuDocument;
    CComBSTR m_bstrPreviousDocument;
    CComBSTR m_bstrShownNodePath;
    ValueRangeTable m_mapValueRanges;

private:
    HRESULT LoadHeldDocument(BSTR text);
    HRESULT ReadHeldDocumentText(BSTR* text);
    // Page preparation steps.
    HRESULT ReadInheritedAccess(IXMLDOMNode* node, BSTR* access);
    HRESULT ReadParentQualifiers(IXMLDOMNode* node, BSTR* qualifiers);
    HRESULT CopyNodeIntoPageDocument(IXMLDOMNode* node, IXMLDOMDocument2** page, IXMLDOMNode** root);
    HRESULT PrepareVariables(IXMLDOMDocument2* page, IvqFdtEddServices** services);
    HRESULT PrepareVariable(IXMLDOMDocument2* page, IXMLDOMNode* variable, ULONG position,
                            IvqFdtEddServices** services, bool* stop);
    // Page layout: the multi-column answer and whether a group laid out later in the same page is sure
    // to get the same one (see PageLayout.cpp).
    void EvaluateMultiColumnLayout(IXMLDOMNode* container, bool* multiColumn, bool* sameForWholePage);

    std::atomic<ULONG> m_references{0};
    // The multi-column answer of the page being laid out, computed once for the page root and reused by
    // every group in it (the queries search the whole page document either way).
    std::optional<bool> m_layoutMultiColumn;
    int m_layoutDepth = 0;
};
