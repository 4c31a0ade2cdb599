#pragma once
// The menu display control: takes the DTM's menu document, turns its menus into pages and shows them.
// It stands on the toolkit's class stack (FDT_Toolkit/include); the DTM object, the invoke id, the FDT
// application id and the dialog type live there and are used from there.
//
// This header is the index of the control: its bases, message and resize maps, COM identity and the
// overrides of the toolkit's virtuals. Everything else lives in an area, a mixin base over this class
// with its own folder, operations and private state (docs/ARCHITECTURE.md):
//   control/document/DocumentIntake     the menu document as text, held and compared
//   control/document/NavigationTree     the tree of menus and the selection that shows a page
//   control/page/PagePreparation        a menu node made into the page document
//   control/page/PageLayout             the page grid
//   control/page/GroupDisplay           showing and leaving a page
//   control/page/HtmlView               the page as HTML in the browser, the online/offline switch
//   control/startup/Startup             the windows of dialog 109, the browser's base page, start-up
//   control/display/DisplayObjectLists  graphs, charts and grids described to the DTM's display-object store
//   control/params/ParameterTable       the page's Parameter Map, parked cycle times, the index by id
//   control/params/ChangeCache          edits waiting for Apply and values the DTM reported
//   control/params/PageValues           values shown in and read back from the page
//   control/params/ValueReading         a page's values from the data set and the device
//   control/params/DtmMessageHandler    the DTM's messages ahead of the toolkit's chain
//   control/params/Validation           validation and the status word carried to the page
//   control/params/StatusPictures       the status picture, title and colour beside each value
//   control/document/TreeStatus         the tree's marks and the search for invalid values
//   control/params/ActionsAndMethods    action lists, methods and menus run by the DTM; the busy state
//   control/params/CyclicUpdate         the cyclic update, delayed actions and the worker threads
//   control/params/PageEvents           the page's and the display controls' events, the timed method
//   control/params/OnlineState          the enabled state in the page, the DTM state, Reconnect
//   control/params/Apply                the cached edits written to the data set or the device
//   control/display/GroupControls       the page's embedded display controls initialised and bound
//   control/display/BrowserControlCommands  device texts, a method's result and the language to every control
//   control/translation/Translation     named strings, the help file, the page's texts, a language change
//   control/translation/MethodStateItem the status-bar item 1024 and its translated states
//   control/buttons/Buttons             Help, Print, Reconnect, OK, the options, Tab and Delete, release
#include <atomic>

#include "FDT_Toolkit/interfaces/ILumivex.h"
#include "FDT_Toolkit/interfaces/IvqFdtEddServices.h"
#include "FDT_Toolkit/include/VqFdtTreeActiveXImpl.h"
// After the toolkit stack, whose interfaces it uses.
#include "FDT_Toolkit/include/VqFdtIDtmActiveXControlImpl.h"
#include "FDT_Toolkit/include/VqFdtActiveXTranslationImpl.h"
#include "FDT_Toolkit/values/HTMLResourceText.h"
#include "control/LumivexConstants.h"
#include "control/LumivexDialog.h"
#include "control/LumivexDispatch.h"
#include "control/buttons/Buttons.h"
#include "control/display/BrowserControlCommands.h"
#include "control/display/DisplayObjectLists.h"
#include "control/display/GroupControls.h"
#include "control/document/DocumentIntake.h"
#include "control/document/NavigationTree.h"
#include "control/document/TreeStatus.h"
#include "control/page/GroupDisplay.h"
#include "control/page/HtmlView.h"
#include "control/page/PageLayout.h"
#include "control/page/PagePreparation.h"
#include "control/params/ActionsAndMethods.h"
#include "control/params/Apply.h"
#include "control/params/ChangeCache.h"
#include "control/params/CyclicUpdate.h"
#include "control/params/DtmMessageHandler.h"
#include "control/params/OnlineState.h"
#include "control/params/PageEvents.h"
#include "control/params/PageValues.h"
#include "control/params/StatusPictures.h"
#include "control/params/ParameterTable.h"
#include "control/params/ValueReading.h"
#include "control/params/Validation.h"
#include "control/startup/Startup.h"
#include "control/translation/MethodStateItem.h"
#include "control/translation/Translation.h"
#include "platform/atl/AxDialogImpl.h"
#include "platform/atl/DialogResize.h"
#include "platform/atl/SplitterWindow.h"
#include "platform/browser/MsHtml.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/msxml/MsXml.h"
#include "platform/win/CommonControls.h"
#include "platform/win/WinTypes.h"

class CLumivexCtrl : public CAxDialogImpl<CLumivexCtrl>,
                     public CvqFDT_TreeActiveXImpl<CLumivexCtrl>,
                     public CvqFDT_IDtmActiveXControlImpl<CLumivexCtrl>,
                     public CvqFDT_ActiveXTranslationImpl<CLumivexCtrl>,
                     public CDialogResize<CLumivexCtrl>,
                     public CLumivexDispatch,
                     // The control's areas, each in its folder.
                     public CDocumentIntake<CLumivexCtrl>,
                     public CNavigationTree<CLumivexCtrl>,
                     public CPagePreparation<CLumivexCtrl>,
                     public CPageLayout<CLumivexCtrl>,
                     public CGroupDisplay<CLumivexCtrl>,
                     public CHtmlView<CLumivexCtrl>,
                     public CStartup<CLumivexCtrl>,
                     public CDisplayObjectLists<CLumivexCtrl>,
                     public CParameterTable<CLumivexCtrl>,
                     public CChangeCache<CLumivexCtrl>,
                     public CPageValues<CLumivexCtrl>,
                     public CValueReading<CLumivexCtrl>,
                     public CDtmMessageHandler<CLumivexCtrl>,
                     public CValidation<CLumivexCtrl>,
                     public CStatusPictures<CLumivexCtrl>,
                     public CTreeStatus<CLumivexCtrl>,
                     public CActionsAndMethods<CLumivexCtrl>,
                     public CCyclicUpdate<CLumivexCtrl>,
                     public CPageEvents<CLumivexCtrl>,
                     public COnlineState<CLumivexCtrl>,
                     public CApply<CLumivexCtrl>,
                     public CButtons<CLumivexCtrl>,
                     public CGroupControls<CLumivexCtrl>,
                     public CBrowserControlCommands<CLumivexCtrl>,
                     public CTranslation<CLumivexCtrl>,
                     public CMethodStateItem<CLumivexCtrl> {
public:
    // The window: dialog 109 with its hosted items.
    using CompositeControl = CAxDialogImpl<CLumivexCtrl>;
    static constexpr WORD IDD = LUMIVEX_DIALOG_ID;
    // The toolkit's levels: tree, dialog frame, base.
    using Tree = CvqFDT_TreeActiveXImpl<CLumivexCtrl>;
    using Frame = CvqFDT_BaseActiveXImplEx<CLumivexCtrl>;
    using Toolkit = CvqFDT_BaseActiveXImpl<CLumivexCtrl>;
    using FdtInit = CvqFDT_IDtmActiveXControlImpl<CLumivexCtrl>;
    using Translation = CvqFDT_ActiveXTranslationImpl<CLumivexCtrl>;

    CLumivexCtrl();
    ~CLumivexCtrl() override;

    static CComPtr<CLumivexCtrl> Create();

    // ---- COM identity ------------------------------------------------------------------------------
    // The interfaces in lookup order: ILumivex first, so it answers IUnknown and IDispatch.
    using Interfaces = InterfaceList<ILumivex, IvqFdtActiveX2, IvqFdtActiveXInfo, IvqFDTParamGroupDisplayEvent,
                                     IDtmActiveXControl, IvqFdtTranslationEvent>;
    HRESULT QueryInterface(REFIID riid, void** object) override { return QueryFrom<Interfaces>(this, riid, object); }
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override;
    // IDispatch: ILumivex and each of the toolkit's dual interfaces answer their own operations
    // (LumivexDispatch.h, VqFdtActiveXDispatch.h).

protected:
    // A query answered from the table, then the translation service, which is the DTM's own handed out
    // for the control (with a reference on the DTM's), not an interface of the control.
    template <class Table, class Self>
    HRESULT QueryFrom(Self* self, REFIID riid, void** object)
    {
        const HRESULT hr = Table::Query(self, riid, object);
        if (hr != E_NOINTERFACE || !IsEqualIID(riid, __uuidof(IvqFdtTranslationService)))
            return hr;
        return Translation::GetTransPtrFunc(this, riid, object);
    }

public:
    // ---- Window and messages ----------------------------------------------------------------------------
    BEGIN_MSG_MAP(CLumivexCtrl)
        MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
        MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
        // The dialog's buttons before the tree level, which would take OK, Cancel and Apply itself.
        COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
        COMMAND_ID_HANDLER(IDC_BTN_CLOSE, OnCancel)
        COMMAND_ID_HANDLER(IDOK, OnOk)
        COMMAND_ID_HANDLER(VQFDT_BUTTON_ID_APPLY, OnApply)
        COMMAND_ID_HANDLER(IDC_BTN_HELP, OnBnClickedBtnHelp)
        COMMAND_ID_HANDLER(IDC_BTN_RECONNECT, OnBnClickedBtnReconnect)
        COMMAND_ID_HANDLER(IDC_BTN_PRINT, OnBnClickedBtnPrint)
        COMMAND_RANGE_HANDLER(IDC_BTN_OPTION1, IDC_BTN_OPTION1 + LUMIVEX_OPTION_BUTTONS - 1, OnBnClickedBtnOption)
        NOTIFY_HANDLER(IDC_TREE, TVN_SELCHANGEDW, OnTreeTab)
        // The timed method's ticks, before the toolkit's levels see the message.
        MESSAGE_HANDLER(WM_TIMER, OnTimer)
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
    // The dialog items that the DTM's localisation document translates, ended by id 0.
    static const SVqFdtTranslationMapEntry* GetTranslationMap();
    // The class whose registered name keys the control's localisation texts.
    static const CLSID& GetObjectCLSID();

    // ---- What the toolkit and the COM surface call on the control --------------------------------------
    HRESULT SetDialogType(LONG type) override;
    HRESULT ActiveX_Initialize(IUnknown* dtm, VARIANT_BOOL* ok) override { return RunActiveXInitialize(dtm, ok); }
    HRESULT GetAllParamsFromDataSet();
    // Apply writes the cached edits; the dirty state also marks the tree; no cyclic list while an apply runs.
    HRESULT Apply() { return RunApply(); }
    HRESULT SetDirty(BOOL dirty) override { return MarkDirty(dirty); }
    HRESULT GetActiveXInformation(VARIANT kind, VARIANT* information) override
    {
        return AnswerActiveXInformation(kind, information);
    }
    // The container's ambient user mode and the activation that a mouse click asks for: the control alone
    // has no container (the user mode cannot be read, nothing to activate); the module's object has one.
    virtual HRESULT GetAmbientUserMode(BOOL& userMode);
    virtual HRESULT InPlaceActivate(LONG verb);
    // The page's values: entries 6 and up live in the page, the status and stored value come from the
    // DTM's EDD services, lookups by id go through the table's index.
    HRESULT DisplayParameterByIndex(ULONG index, VARIANT value) override
    {
        return DisplayPageParameterByIndex(index, value);
    }
    // A device text also goes to every embedded control, then the value is shown by the page's index.
    HRESULT DisplayParameterByID(ULONG id, VARIANT value) override
    {
        return DisplayParameterWithDeviceTexts(id, value);
    }
    HRESULT ReadParameterDisplayByIndex(ULONG index, VARIANT* value) override
    {
        return ReadPageParameterDisplayByIndex(index, value);
    }
    HRESULT SetParameterStatusByID(ULONG id, ULONG status) override { return SetPageParameterStatusByID(id, status); }
    // Validation through the DTM, the status word carried to the page, the first invalid value found.
    HRESULT ValidateUpdateStatus(ULONG id, VARIANT_BOOL* valid) override { return ValidatePageParameter(id, valid); }
    HRESULT SetParameterStatusByIndex(ULONG index, ULONG status) override
    {
        return SetPageParameterStatusByIndex(static_cast<long>(index), status);
    }
    HRESULT SelectInvalidParam() override { return SelectInvalidPageParam(); }
    HRESULT GetParamStatus(ULONG id, ULONG* status) override { return GetPageParamStatus(id, status); }
    HRESULT GetParamValue(ULONG id, VARIANT* value) override { return GetPageParamValue(id, value); }
    HRESULT GetAllParamsFromDevice() override { return RequestDeviceValues(); }
    // DTM messages: the control's rows first, then the toolkit's chain.
    using Tree::ActiveXMessage;
    HRESULT ActiveXMessage(ULONG id, VARIANT data) override { return HandleDtmMessage(id, data); }
    // The enabled state reaches the page; the DTM state also decides the Reconnect button.
    HRESULT EnableParamDisplays(BOOL enable) override { return EnablePageDisplays(enable); }
    HRESULT SetDTMState(LONG state) override { return ChangeDtmState(state); }
    // The cyclic update starts with the parked cycle times of the shown page.
    HRESULT StartDynamicUpdate() override { return StartParkedCycles(); }
    // ILumivex method 1: holds the text as the new menu document; builds no tree.
    HRESULT SetDisplay(BSTR text) override { return HoldDisplayDocument(text); }
    // ILumivex method 2: the page's events.
    HRESULT CallEventHandler(LONG id, BSTR eventName) override { return HandlePageEvent(id, eventName); }
    // The embedded display controls' reports: the control's kinds first, the toolkit's after.
    HRESULT OnDisplayEvent(LONG controlId, LONG kind, VARIANT data) override
    {
        return HandleDisplayEvent(controlId, kind, data);
    }
    // OK, Apply and Cancel (busy while a device write of an apply is pending).
    LRESULT OnOk(WORD code, WORD id, HWND control, BOOL& handled) { return OkClicked(code, id, control, handled); }
    LRESULT OnApply(WORD code, WORD id, HWND control, BOOL& handled)
    {
        return ApplyClicked(code, id, control, handled);
    }
    LRESULT OnCancel(WORD code, WORD id, HWND control, BOOL& handled)
    {
        return CancelClicked(code, id, control, handled);
    }
    // The keys: Tab between tree, page and buttons, Delete to the page's fields, then the toolkit's.
    BOOL PreTranslateAccelerator(LPMSG msg, HRESULT& result) { return TranslateControlKeys(msg, result); }
    // The end of the control's life.
    HRESULT PrepareToRelease(VARIANT_BOOL* ok) override { return RunPrepareToRelease(ok); }
    HRESULT ActiveX_Release(VARIANT_BOOL* ok) override { return RunActiveXRelease(ok); }
    // TVN_SELCHANGEDW from the tree: the navigation tree turns a selection into a page (the toolkit's
    // handler of the same name runs inside it).
    LRESULT OnTreeTab(int controlId, LPNMHDR header, BOOL& handled)
    {
        return TreeSelectionChanged(controlId, header, handled);
    }

protected:
    // The DTM's EDD services from the DTM object given to ActiveX_Initialize: E_NOINTERFACE without a
    // DTM object or when it does not answer them.
    HRESULT GetEddServices(IvqFdtEddServices** services) const;
    // The module whose resources hold the stylesheets.
    virtual HMODULE ResourceModule() const;
    // Loads a text with the toolkit's loader. A text that does not load is E_FAIL, whatever the loader's
    // own answer, so that no caller takes a missing document for success.
    HRESULT LoadDocumentText(BSTR text, IXMLDOMDocument2** document);

private:
    // The areas reach the toolkit's state and the shared helpers through the control.
    friend class CDocumentIntake<CLumivexCtrl>;
    friend class CNavigationTree<CLumivexCtrl>;
    friend class CPagePreparation<CLumivexCtrl>;
    friend class CPageLayout<CLumivexCtrl>;
    friend class CGroupDisplay<CLumivexCtrl>;
    friend class CHtmlView<CLumivexCtrl>;
    friend class CStartup<CLumivexCtrl>;
    friend class CParameterTable<CLumivexCtrl>;
    friend class CChangeCache<CLumivexCtrl>;
    friend class CPageValues<CLumivexCtrl>;
    friend class CValueReading<CLumivexCtrl>;
    friend class CDtmMessageHandler<CLumivexCtrl>;
    friend class CValidation<CLumivexCtrl>;
    friend class CStatusPictures<CLumivexCtrl>;
    friend class CTreeStatus<CLumivexCtrl>;
    friend class CActionsAndMethods<CLumivexCtrl>;
    friend class CCyclicUpdate<CLumivexCtrl>;
    friend class CPageEvents<CLumivexCtrl>;
    friend class COnlineState<CLumivexCtrl>;
    friend class CApply<CLumivexCtrl>;
    friend class CButtons<CLumivexCtrl>;
    friend class CGroupControls<CLumivexCtrl>;
    friend class CBrowserControlCommands<CLumivexCtrl>;
    friend class CTranslation<CLumivexCtrl>;
    friend class CMethodStateItem<CLumivexCtrl>;

    std::atomic<ULONG> m_references{0};
};

// Each area's operations are compiled once, in the area's own source.
extern template class CDocumentIntake<CLumivexCtrl>;
extern template class CNavigationTree<CLumivexCtrl>;
extern template class CPagePreparation<CLumivexCtrl>;
extern template class CPageLayout<CLumivexCtrl>;
extern template class CGroupDisplay<CLumivexCtrl>;
extern template class CHtmlView<CLumivexCtrl>;
extern template class CStartup<CLumivexCtrl>;
extern template class CDisplayObjectLists<CLumivexCtrl>;
extern template class CParameterTable<CLumivexCtrl>;
extern template class CChangeCache<CLumivexCtrl>;
extern template class CPageValues<CLumivexCtrl>;
extern template class CValueReading<CLumivexCtrl>;
extern template class CDtmMessageHandler<CLumivexCtrl>;
extern template class CValidation<CLumivexCtrl>;
extern template class CStatusPictures<CLumivexCtrl>;
extern template class CTreeStatus<CLumivexCtrl>;
extern template class CActionsAndMethods<CLumivexCtrl>;
extern template class CCyclicUpdate<CLumivexCtrl>;
extern template class CPageEvents<CLumivexCtrl>;
extern template class COnlineState<CLumivexCtrl>;
extern template class CApply<CLumivexCtrl>;
extern template class CButtons<CLumivexCtrl>;
extern template class CGroupControls<CLumivexCtrl>;
extern template class CBrowserControlCommands<CLumivexCtrl>;
extern template class CTranslation<CLumivexCtrl>;
extern template class CMethodStateItem<CLumivexCtrl>;
