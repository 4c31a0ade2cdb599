#pragma once
// The base of the toolkit's class stack: a template over the final control class, so that a toolkit
// operation can call the control's own operations directly. The stack, from the control down:
//   control class -> CvqFDT_TreeActiveXImpl -> CvqFDT_BaseActiveXImplEx (dialog frame) -> this class.
// Each level's ActiveXMessage calls the next one down (the tree level does its own work first).
//
// What the base calls on the final class T (the frame level supplies most of it):
//   HRESULT InitializeControls()                       the frame's wrapper of the base InitializeControls
//   HRESULT SetDialogType(LONG type)                   ends in this class's SetDialogType
//   HRESULT SetInstanceDataSetOnStatusBar(LONG pane, LONG value)
//   HRESULT GetDlgControl(int id, REFIID iid, void** control)   the hosted control of a dialog item
//   HRESULT GetAllParamsFromDataSet()                  fills the displays from the data set
//   HWND DialogWindow()                                the dialog window, null while there is none
//
// Operations 1 to 8 of the table are the COM methods of IvqFdtActiveX2; the virtual operations declared
// below follow them in the same order, so a control class replaces exactly the ones it overrides.
#include <array>
#include <cstdarg>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "FDT_Toolkit/interfaces/DtmMessageIds.h"
#include "FDT_Toolkit/interfaces/IFdtContainer.h"
#include "FDT_Toolkit/interfaces/IvqFDTParamGroupDisplay.h"
#include "FDT_Toolkit/interfaces/IvqFDTParamGroupDisplayEvent.h"
#include "FDT_Toolkit/interfaces/IvqFdtActiveX2.h"
#include "FDT_Toolkit/interfaces/IvqFdtActiveXInfo.h"
#include "FDT_Toolkit/interfaces/IvqFdtActiveXRegistration.h"
#include "FDT_Toolkit/interfaces/IvqFdtDataSet.h"
#include "FDT_Toolkit/interfaces/IvqFdtDeviceAccess.h"
#include "FDT_Toolkit/interfaces/IvqFdtDtmMessage.h"
#include "FDT_Toolkit/interfaces/IvqFdtHostedControl.h"
#include "FDT_Toolkit/interfaces/IvqFdtParamInfo.h"
#include "FDT_Toolkit/interfaces/IvqFdtTranslationEvent.h"
#include "FDT_Toolkit/interfaces/IvqFdtTranslationService.h"
#include "FDT_Toolkit/interfaces/IvqFdtValueCheck.h"
#include "SParamEntry.h"
#include "SStatusColor.h"
#include "VqFdtParamFlags.h"
#include "VqFdtToolkitTexts.h"
#include "VqFdtActiveXDispatch.h"
#include "VqFdtActiveXInfoDispatch.h"
#include "FDT_Toolkit/values/FdtText.h"
#include "FDT_Toolkit/values/FdtVariantConversion.h"
#include "FDT_Toolkit/values/ParamUpdateInfo.h"
#include "FDT_Toolkit/values/SafeArrayHolder.h"
#include "FDT_Toolkit/values/VAPacker.h"
#include "FDT_Toolkit/values/CvqFDTXMLHandlerImpl.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/SafeArray.h"
#include "platform/com/WideFormat.h"
#include "platform/atl/Brush.h"
#include "platform/atl/MessageMap.h"
#include "platform/win/ControlMessages.h"
#include "platform/win/Gdi.h"
#include "platform/win/WinTypes.h"

namespace VqFdtEnumerations {
class CDisplayGuardScope;
}

template <class T>
class CvqFDT_BaseActiveXImpl : public CvqFdtActiveXDispatch,
                               public IvqFDTParamGroupDisplayEvent,
                               public CvqFdtActiveXInfoDispatch,
                               public CvqFDTXMLHandlerImpl {
public:
    // LCID 0x409 is English (United States); it applies until another language is stored in
    // m_lcidLanguage.
    static constexpr LCID kDefaultLanguage = 0x409;
    static constexpr LONG kDefaultDialogType = VQFDT_DLG_OFFLINE;
    // Both rooms count wide characters, not bytes. The small one is a stack array in ErrorMsg, the
    // large one a heap buffer in OnError.
    static constexpr size_t kErrorMsgRoom = 512;
    static constexpr size_t kOnErrorRoom = 4096;
    // 35 is MB_YESNOCANCEL (3) plus MB_ICONQUESTION (32). The three ids that follow are the
    // Windows button ids such a box answers with.
    static constexpr UINT kMessageBoxYesNoCancelQuestion = 35;
    static constexpr LONG kIdCancel = 2;
    static constexpr LONG kIdYes = 6;
    static constexpr LONG kIdNo = 7;

    CvqFDT_BaseActiveXImpl();
    virtual ~CvqFDT_BaseActiveXImpl() = default;
    // The output hook set in the constructor captures this, so a copied hook would report to the
    // wrong object.
    CvqFDT_BaseActiveXImpl(const CvqFDT_BaseActiveXImpl&) = delete;
    CvqFDT_BaseActiveXImpl& operator=(const CvqFDT_BaseActiveXImpl&) = delete;

    // IDispatch: each dual interface answers its own operations through its shim (VqFdtActiveXDispatch.h, VqFdtActiveXInfoDispatch.h).

    // 1-8: IvqFdtActiveX and IvqFdtActiveX2.
    HRESULT SetDTMState(LONG state) override;
    HRESULT SetOutputString(BSTR text) override;
    // The VARIANT form only converts the index and passes on to the ULONG form, so a control that
    // wants to change the handling overrides the numeric one.
    HRESULT ErrorDevParResponse(VARIANT index, BSTR text, VARIANT data) override;
    HRESULT ActiveXMessage(VARIANT id, VARIANT data) override;
    HRESULT ActiveX_Initialize(IUnknown* dtm, VARIANT_BOOL* ok) override;
    HRESULT ActiveX_Release(VARIANT_BOOL* ok) override;
    HRESULT ErrorDevParResponse(ULONG index, BSTR text, VARIANT data) override;
    HRESULT ActiveXMessage(ULONG id, VARIANT data) override;

    // 9-61: the toolkit's further operations, defined in the area headers included at the end.
    virtual HRESULT InitDisplayFromDataSet(ULONG index);
    virtual HRESULT InitParamDisplay(ULONG index);
    virtual HRESULT TranslateParamDisplay(ULONG index);
    virtual HRESULT SetDirty(BOOL dirty);
    virtual HRESULT SelectInvalidParam();
    virtual HRESULT DisplayParameterByIndex(ULONG index, VARIANT value);
    virtual HRESULT DisplayParameterByID(ULONG id, VARIANT value);
    virtual HRESULT DisplayEnumParameterByIndex(ULONG index, VARIANT value);
    virtual HRESULT DisplayBitEnumParameterByIndex(ULONG index, VARIANT value);
    virtual HRESULT ReadParameterDisplayByIndex(ULONG index, VARIANT* value);
    virtual HRESULT ReadEnumParameterDisplayByIndex(ULONG index, VARIANT* value);
    virtual HRESULT ReadEnumParameterDisplayByIndex(ULONG index, VARIANT* value, bool* valid);
    virtual HRESULT ReadBitEnumParameterDisplayByIndex(ULONG index, VARIANT* value);
    virtual HRESULT ReadBitEnumParameterDisplayByIndex(ULONG index, VARIANT* value, bool* valid);
    virtual HRESULT ReadParameterDisplayByID(ULONG id, VARIANT* value);
    virtual HRESULT ValidateValueByIndex(ULONG index, VARIANT_BOOL* valid);
    virtual HRESULT ValidateEnumParamByIndex(ULONG index, VARIANT_BOOL* valid);
    virtual HRESULT ValidateBitEnumParamByIndex(ULONG index, VARIANT_BOOL* valid);
    virtual HRESULT ValidateValueByID(ULONG id, VARIANT_BOOL* valid);
    virtual HRESULT SetParameterStatusByIndex(ULONG index, ULONG status);
    virtual HRESULT SetParameterStatusByID(ULONG id, ULONG status);
    virtual HRESULT EnableParamDisplays(BOOL enable);
    virtual HRESULT GetParamFromDataSet(ULONG id);
    virtual HRESULT GetOnlineParamFromDataSet(ULONG id);
    virtual HRESULT SetParamToDataSet(ULONG id);
    virtual HRESULT SetParamToDataSetCache(ULONG id);
    virtual HRESULT GetEnumInfoFromDataSet(ULONG index);
    virtual HRESULT GetParamStatus(ULONG id, ULONG* status);
    virtual HRESULT GetParamValue(ULONG id, VARIANT* value);
    virtual HRESULT GetOnlineParamValue(ULONG id, VARIANT* value);
    virtual HRESULT SetParamValue(ULONG id, VARIANT value);
    virtual HRESULT GetParamRanges(ULONG id, VARIANT* minimum, VARIANT* maximum);
    virtual HRESULT GetParamType(ULONG id, VARTYPE* type);
    virtual HRESULT ReadParamFromDevice(ULONG id);
    virtual HRESULT WriteParamToDevice(ULONG id);
    virtual HRESULT FireReadDeviceParameter(ULONG index);
    virtual HRESULT FireWriteDeviceParameter(ULONG index);
    virtual HRESULT DisplayUnitByID(ULONG id);
    virtual HRESULT GetUnitString(ULONG id, BSTR* unit);
    virtual HRESULT ValidateUpdateStatus(ULONG id, VARIANT_BOOL* valid);
    virtual LRESULT OnKillFocusParam(WORD code, WORD id, HWND control, BOOL& handled);
    virtual LRESULT OnChangeParam(WORD code, WORD id, HWND control, BOOL& handled);
    virtual LRESULT OnSetFocus(WORD code, WORD id, HWND control, BOOL& handled);
    virtual LRESULT OnShowWindow(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    virtual LRESULT OnCtlColorEdit(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    virtual LRESULT OnCtlColorListBox(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    virtual LRESULT OnCtlColorStatic(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    virtual LRESULT OnDialogColor(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    virtual LRESULT OnDrawItem(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    virtual HRESULT SetColors();
    virtual HRESULT IsAddressEqual(VARIANT a, VARIANT b);
    virtual LONG GetControlType(HWND control);
    virtual LONG GetDlgItemControlType(int controlId);

    // IvqFDTParamGroupDisplayEvent.
    HRESULT OnDisplayEvent(LONG controlId, LONG kind, VARIANT data) override;
    // A parameter-group display control reports that the user selected one of its parameters.
    virtual HRESULT OnPgdeParameterSelectionChanged(ULONG id);

    // The dialog's colour, drawing and command messages; runs after the frame's map.
    BEGIN_MSG_MAP(CvqFDT_BaseActiveXImpl)
        MESSAGE_HANDLER(WM_SHOWWINDOW, OnShowWindow)
        MESSAGE_HANDLER(WM_CTLCOLOREDIT, OnCtlColorEdit)
        MESSAGE_HANDLER(WM_CTLCOLORLISTBOX, OnCtlColorListBox)
        MESSAGE_HANDLER(WM_CTLCOLORSTATIC, OnCtlColorStatic)
        MESSAGE_HANDLER(WM_CTLCOLORDLG, OnDialogColor)
        MESSAGE_HANDLER(WM_DRAWITEM, OnDrawItem)
        MESSAGE_HANDLER(WM_COMMAND, OnCommand)
        COMMAND_CODE_HANDLER(EN_CHANGE, OnChangeParam)
        COMMAND_CODE_HANDLER(BN_CLICKED, OnChangeParam)
        COMMAND_CODE_HANDLER(CBN_EDITCHANGE, OnChangeParam)
        COMMAND_CODE_HANDLER(CBN_SELCHANGE, OnChangeParam)
        COMMAND_CODE_HANDLER(EN_SETFOCUS, OnSetFocus)
        COMMAND_CODE_HANDLER(BN_SETFOCUS, OnSetFocus)
        COMMAND_CODE_HANDLER(CBN_SETFOCUS, OnSetFocus)
        COMMAND_CODE_HANDLER(LBN_SETFOCUS, OnSetFocus)
    END_MSG_MAP()

    // Focus losses of the parameters' controls go to OnKillFocusParam before the map's lines see them.
    LRESULT OnCommand(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);

    // IvqFdtActiveXInfo.
    HRESULT GetActiveXInformation(VARIANT kind, VARIANT* information) override;
    HRESULT SetActiveXInformation(VARIANT kind, VARIANT value) override;
    HRESULT SetContainer(IUnknown* container) override;

    // The base's share of what the frame level extends.
    HRESULT SetDialogType(LONG type);
    HRESULT InitializeControls();
    HRESULT ReleaseControls();

    // Parameter Map.
    LONG GetParamIndex(ULONG id) const;
    bool IsParamGroup(int controlId);
    HRESULT CheckCyclicUpdate();

    // Numbers in dialog items, and the lenient reader of floating-point text that their read-back uses.
    HRESULT SetDlgItemFloat(int controlId, const wchar_t* format, float number);
    HRESULT SetDlgItemDouble(int controlId, const wchar_t* format, double number);
    HRESULT GetDlgItemFloat(int controlId, const wchar_t* format, float* number);
    static HRESULT TextToFloat(const wchar_t* text, const wchar_t* format, float* number);

    // Status colours: a row's colour as the entry shows it, and the background brush in a new colour.
    COLORREF TranslateColor(ULONG index, COLORREF value) const;
    HRESULT ChangeBrushColor(COLORREF color);

    // Error output and texts.
    HRESULT OnError(const wchar_t* format, ...);
    HRESULT ErrorMsg(const wchar_t* format, ...);
    // text is an out argument: whatever it held is not freed here.
    HRESULT TranslateMessage(ULONG id, BSTR* text);
    HRESULT GetResourcePath(BSTR* path);

    // DTM messages.
    HRESULT SendDtmMessage(ULONG id, VARIANT data);
    LONG UserMessageBox(BSTR text, BSTR caption, ULONG style);
    static HRESULT UnPackAddressedMsgDoc(VARIANT message, VARIANT* address, VARIANT* document);

    // State that the other classes of the stack read.
    LONG GetDTMState() const { return m_lDTMState; }
    LONG GetDialogType() const { return m_lDialogType; }
    bool IsDirty() const { return m_bDirty != 0; }
    bool AreDisplaysLocked() const { return m_bDisplaysLocked != 0; }
    bool AreDisplaysEnabled() const { return m_bDisplaysEnabled != 0; }
    LCID GetLanguage() const { return m_lcidLanguage; }
    // The next pass of InitParamDisplay gives every group display the language again.
    void ResetLastGroupControl() { m_nLastGroupControl = 0; }
    IvqFdtDataSet* GetDataSet() const { return m_spDataSet; }
    IFdtContainer* GetFdtContainer() const { return m_spFdtContainer; }
    HBRUSH GetBackgroundBrush() const { return m_brushBackground; }
    // What a control held, and its entry's status word, when it last got the focus.
    const VARIANT& GetFocusValue() const { return m_varFocusValue; }
    ULONG GetFocusStatus() const { return m_ulFocusStatus; }
    SParamEntry* GetParamMap() const { return m_pParamMap.get(); }
    ULONG GetParamCount() const { return m_nParamCount; }
    // Puts a new table in place (entries 0 to count-1, the terminator at count); the former one is destroyed.
    void SetParamMap(std::unique_ptr<SParamEntry[]> entries, ULONG count);

protected:
    T& Control() { return static_cast<T&>(*this); }
    // The control's identity, for sinks and registrations.
    IUnknown* ControlUnknown() { return static_cast<IvqFdtActiveX2*>(this); }
    HRESULT HandleDataSetChanged(const VARIANT& data);
    HRESULT HandleStatusChanged(const VARIANT& data);
    HRESULT HandleOnlineValueChanged(const VARIANT& data);
    HRESULT InitializeParamGroupControl(const SParamEntry& entry, bool* keepGoing);
    // The first step of both enumeration display forms: the entry's checks (E_INVALIDARG), then, under the
    // display guard it sets for the caller, a group display takes the value itself (S_FALSE once it has);
    // otherwise the DTM's current choices for the entry (S_FALSE when it gives none).
    HRESULT BeginEnumDisplay(ULONG index, VARIANT value, std::optional<VqFdtEnumerations::CDisplayGuardScope>& guard,
                             CComVariant* list);
    // The read-back with its check by the DTM that both enumeration forms give: the display read (its S_FALSE
    // and failures as S_FALSE), then valid as the DTM's check of the value found.
    HRESULT ReadCheckedEnumDisplay(ULONG index, VARIANT* value, bool* valid,
                                   HRESULT (CvqFDT_BaseActiveXImpl::*read)(ULONG, VARIANT*));
    static HRESULT AddressOf(const VARIANT& message, ULONG* id);
    // False when no DTM object is held or it does not answer I.
    template <class I>
    bool QueryDtm(CComPtr<I>& dtmInterface) const;
    // Information kind 1 of a parameter; an answer that is no number counts as 0.
    static HRESULT GetHandlingFlags(IvqFdtParamInfo* info, ULONG id, ULONG* flags);
    // A DTM's 32-bit answer as its bits, whether it came signed or not: a VT_I4 class with the top bits set
    // or a VT_BOOL TRUE is not taken for 0.
    static HRESULT VariantTo32Bits(const VARIANT& value, ULONG* bits);
    // What every write path checks, in this order: in the map (E_INVALIDARG), not hidden (S_FALSE), somewhere
    // to write to (E_POINTER), editable by the entry and by the DTM (S_FALSE), a display value that validates
    // (S_FALSE; a validation that fails passes its failure on). S_OK hands out the value to write.
    HRESULT ReadWritableValue(ULONG id, bool haveTarget, VARIANT* value);
    // S_OK when a device request by index can go to the DTM; else the answer to give.
    HRESULT CheckDeviceRequest(ULONG index, const wchar_t* emptyMapText);
    // The index of the first entry that a dialog item's command names, or -1. Only entries whose control
    // window was found among the dialog's items count: a page's display references and the ids of the
    // controls embedded in a page are no dialog items, even where a button carries the same number.
    LONG EntryOfDialogItem(WORD controlId) const;
    bool IsChangedEntry(LONG index, ULONG id) const;
    // Whether a command's notification code is a focus loss of the control that sent it.
    static bool IsFocusLoss(WORD code, HWND control);
    // The row of the colour table for a status word, or -1.
    LONG StatusColorRow(ULONG status) const;
    // The entry whose control window is the window (or, with the container flag, holds it), or -1.
    LONG EntryOfControlWindow(HWND window, bool withContainers) const;
    LONG EntryOfMarkerWindow(HWND window) const;
    // Whether the entry's value belongs to the device side of the dialog.
    bool IsOnlineEntry(const SParamEntry& entry) const;
    LRESULT ColorControl(const SParamEntry& entry, LONG row, HDC dc, BOOL& handled);
    LRESULT ColorMarker(const SParamEntry& entry, LONG row, HDC dc, BOOL& handled);
    void CreateMarkerWindows(HWND dialog);

    std::unique_ptr<SParamEntry[]> m_pParamMap;
    // GetParamIndex's index: the first entry of each id before the terminator, for the table it was made
    // of (SetParamMap makes it afresh; a table put in place otherwise is indexed on first use).
    void IndexParamMap() const;
    mutable std::unordered_map<ULONG, LONG> m_paramIndex;
    mutable const SParamEntry* m_pIndexedParamMap = nullptr;
    CBrush m_brushBackground;
    CComPtr<IvqFdtDataSet> m_spDataSet;
    LONG m_lDTMState = 0;
    CComPtr<IFdtContainer> m_spFdtContainer;
    INT m_bDirty = 0;
    INT m_bReadingGuard = 0;
    INT m_bDisplayGuard = 0;
    INT m_bFirstShow = 1;
    INT m_bDisplaysEnabled = 1;
    INT m_nLastGroupControl = 0;
    INT m_bDisplaysLocked = 1;
    ULONG m_nParamCount = 0;
    LCID m_lcidLanguage = kDefaultLanguage;
    CComBSTR m_bstrResourcePath;
    LONG m_lDialogType = kDefaultDialogType;
    // Status colour table (SetColors).
    static constexpr size_t kColorRoom = 10;
    std::array<SStatusColor, kColorRoom> m_colorRows{};
    ULONG m_nColorRows = 0;
    const wchar_t* m_pszNotReadMarker = L"";
    COLORREF m_colorNotReadMarker = 0;
    // What a control held when it got the focus.
    CComVariant m_varFocusValue;
    ULONG m_ulFocusStatus = 0;
};

template <class T>
CvqFDT_BaseActiveXImpl<T>::CvqFDT_BaseActiveXImpl()
{
    // The copy has to be asked for: with false the function returns the process-wide fixed table,
    // which the unique_ptr would later delete. The new array has seven entries, six parameters and
    // the terminator, so count becomes 6 and index 6 is the terminator.
    ULONG count = 0;
    m_pParamMap.reset(GetDefaultParameterMap(&count, true));
    m_nParamCount = count;
    // The system's button-face colour is read once here and stays in the brush.
    m_brushBackground.CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    // The loader's texts reach the toolkit's output hook (through the table, once construction is over).
    SetErrorOutput([this](BSTR text) { SetOutputString(text); });
    // Virtual dispatch does not reach the control during construction: the base versions run.
    CvqFDT_BaseActiveXImpl::SetColors();
    CvqFDT_BaseActiveXImpl::SetDialogType(kDefaultDialogType);
}

template <class T>
void CvqFDT_BaseActiveXImpl<T>::SetParamMap(std::unique_ptr<SParamEntry[]> entries, ULONG count)
{
    m_pParamMap = std::move(entries);
    m_nParamCount = m_pParamMap ? count : 0;
    IndexParamMap();
}

template <class T>
void CvqFDT_BaseActiveXImpl<T>::IndexParamMap() const
{
    m_paramIndex.clear();
    m_pIndexedParamMap = m_pParamMap.get();
    for (ULONG i = 0; m_pParamMap && m_pParamMap[i].pszName != nullptr; ++i)
        m_paramIndex.emplace(m_pParamMap[i].ulParamId, static_cast<LONG>(i));
}

// ---- State, output and the start and end of the connection ----------------------------------------------

template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::SetDTMState(LONG state)
{
    // The state is only recorded; nothing is redrawn or sent from here.
    m_lDTMState = state;
    return S_OK;
}

template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::SetOutputString(BSTR)
{
    // The system has no output area: diagnostic texts are discarded.
    return E_NOTIMPL;
}

// An index that cannot be converted ends the call before any text is put out.
template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::ErrorDevParResponse(VARIANT index, BSTR text, VARIANT data)
{
    CComVariant converted;
    RETURN_IF_FAILED(ChangeFdtVariantType(&converted, &index, VT_UI4));
    // ulVal may be read only when the variant really holds a VT_UI4, so the type is checked even
    // after a successful conversion.
    RETURN_HR_IF(E_FAIL, converted.vt != VT_UI4);
    return ErrorDevParResponse(converted.ulVal, text, data);
}

// Index and data play no part at this level. The text goes in as an argument of %s because a
// percent sign in it, as in "50 %d", would otherwise make the formatter read an argument that was
// not passed. The answer is S_OK even when the output hook refuses the text.
template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::ErrorDevParResponse(ULONG, BSTR text, VARIANT)
{
    // The DTM's text is data, never a format.
    ErrorMsg(L"%s", text ? text : L"");
    return S_OK;
}

// Starts the connection in a fixed order: data set, controls, values, language. The group controls
// receive the data set in their Init, and the values need prepared displays, so neither step can
// move up.
template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::ActiveX_Initialize(IUnknown* dtm, VARIANT_BOOL* ok)
{
    // Set first so that each early return leaves FALSE behind; TRUE is written only after the
    // values have loaded.
    if (ok != nullptr)
        *ok = VARIANT_FALSE;
    RETURN_HR_IF(E_POINTER, ok == nullptr || dtm == nullptr);

    // The old reference goes before the query, since the query writes its result over the pointer
    // and would leak what was there.
    m_spDataSet.Release();
    RETURN_IF_FAILED(dtm->QueryInterface(&m_spDataSet));
    // Guards against an object that reports success but hands out no interface.
    RETURN_HR_IF(E_FAIL, !m_spDataSet);

    // The result is not looked at: a group control that fails to initialize does not stop the
    // connection. Only the loading of the values can still make it fail.
    Control().InitializeControls();
    RETURN_IF_FAILED(Control().GetAllParamsFromDataSet());
    ActiveXMessage(VQFDT_MSG_LANGUAGE, CComVariant(static_cast<int>(m_lcidLanguage)));
    *ok = VARIANT_TRUE;
    return S_OK;
}

// Ends the connection. The controls are told to let go while the data set is still held, and the
// data set is dropped afterwards whatever they answered.
template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::ActiveX_Release(VARIANT_BOOL* ok)
{
    // The control asks itself for the interface through its own QueryInterface, because this base
    // does not implement it; a control without it skips the step. Language 0 releases the
    // tooltips.
    CComPtr<IvqFdtTranslationEvent> translation;
    if (SUCCEEDED(ControlUnknown()->QueryInterface(&translation)) && translation)
        translation->OnLanguageChanged(0);
    RETURN_HR_IF(E_POINTER, ok == nullptr);
    *ok = VARIANT_FALSE;
    // Called without Control(), so this class's version runs even if T has one of the same name.
    const HRESULT hr = ReleaseControls();
    m_spDataSet.Release();
    *ok = VARIANT_TRUE;
    return hr;
}

template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::ReleaseControls()
{
    // Walks to the null name. A hosted control that lacks IvqFdtHostedControl is passed over, as
    // is an entry whose control id is 0.
    for (ULONG i = 0; m_pParamMap && m_pParamMap[i].pszName != nullptr; ++i) {
        const SParamEntry& entry = m_pParamMap[i];
        if (entry.nControlId == 0)
            continue;
        CComPtr<IvqFdtHostedControl> hosted;
        if (SUCCEEDED(Control().GetDlgControl(entry.nControlId, __uuidof(IvqFdtHostedControl),
                                              reinterpret_cast<void**>(&hosted))) &&
            hosted) {
            VARIANT_BOOL released = VARIANT_FALSE;
            // The control's answer is not used: one that refuses does not keep the others from
            // being asked.
            hosted->ReleaseControl(&released);
        }
    }
    return S_OK;
}

// Prepares the parameter-group controls in table order and stops at the first one that fails or
// answers FALSE. In the second case the HRESULT can still be S_OK, so success does not prove that
// the whole table was processed.
template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::InitializeControls()
{
    for (ULONG i = 0; m_pParamMap && m_pParamMap[i].pszName != nullptr; ++i) {
        const SParamEntry& entry = m_pParamMap[i];
        // Entries without a dialog item, or whose control is not a parameter group, need no
        // preparation here.
        if (entry.nControlId == 0 || !IsParamGroup(entry.nControlId))
            continue;
        bool keepGoing = true;
        const HRESULT hr = InitializeParamGroupControl(entry, &keepGoing);
        if (FAILED(hr) || !keepGoing)
            return hr;
    }
    return S_OK;
}

// Takes one control through four steps: data set, event sink, parameter, online property. Each of
// the first three has to succeed before the next is tried.
template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::InitializeParamGroupControl(const SParamEntry& entry, bool* keepGoing)
{
    CComPtr<IvqFDTParamGroupDisplay> display;
    // The result is judged by the pointer alone. The caller has just seen this control answer the
    // same interface, hence E_UNEXPECTED when it does not.
    Control().GetDlgControl(entry.nControlId, __uuidof(IvqFDTParamGroupDisplay), reinterpret_cast<void**>(&display));
    RETURN_HR_IF(E_UNEXPECTED, !display);

    // A failure or an ok of FALSE ends the whole walk with that step's answer.
    VARIANT_BOOL ok = VARIANT_FALSE;
    // Reads ok by reference, so it has to be called right after the step whose answer it judges.
    const auto stepDone = [&](HRESULT hr) {
        *keepGoing = SUCCEEDED(hr) && ok != VARIANT_FALSE;
        return *keepGoing;
    };
    HRESULT hr = display->Init(m_spDataSet, &ok);
    if (!stepDone(hr))
        return hr;
    // The control id doubles as the item id: the control reports it back as controlId in
    // OnDisplayEvent. The sink is passed as IUnknown and queried there for the event interface.
    hr = display->SetItem(static_cast<ULONG>(entry.nControlId), ControlUnknown(), &ok);
    if (!stepDone(hr))
        return hr;
    // The table holds plain wide strings, while the call needs BSTRs, which carry a length prefix.
    // A missing format is sent as an empty string.
    CComBSTR name(entry.pszName);
    CComBSTR format(entry.pszFormat ? entry.pszFormat : L"");
    hr = display->AddParameter(entry.ulParamId, name, format, &ok);
    if (!stepDone(hr))
        return hr;
    // The online bit of the dialog type counts for each parameter. With only the mixed bit set the
    // entry decides: one with VQFDT_PC_ONLINE gets 1, its neighbour without the flag gets 0.
    const bool online = (m_lDialogType & VQFDT_DLG_ONLINE) != 0 ||
                        ((m_lDialogType & VQFDT_DLG_MIXED) != 0 && (entry.ulClass & VQFDT_PC_ONLINE) != 0);
    hr = display->SetProperty(VQFDT_PGD_ONLINE, CComVariant(online ? 1 : 0), &ok);
    // Called for its effect on keepGoing; there is no further step to skip.
    stepDone(hr);
    return hr;
}

// Stores the type and does not pass it to controls that are already initialized. It has to be set
// before ActiveX_Initialize for them to get the matching online property.
template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::SetDialogType(LONG type)
{
    m_lDialogType = type;
    return S_OK;
}

// ---- Parameter Map lookups ----------------------------------------------------------------------------

template <class T>
LONG CvqFDT_BaseActiveXImpl<T>::GetParamIndex(ULONG id) const
{
    if (id == SParamEntry::kTerminatorId || !m_pParamMap)
        return -1;
    if (m_pIndexedParamMap != m_pParamMap.get())
        IndexParamMap();
    // A hit is checked against the entry, which a caller may have changed in place since; a miss is
    // confirmed by the scan, so an id given to an entry later is still found.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto found = m_paramIndex.find(id);
        if (found == m_paramIndex.end())
            break;
        const SParamEntry& entry = m_pParamMap[found->second];
        if (entry.ulParamId == id && entry.pszName != nullptr)
            return found->second;
        IndexParamMap();
    }
    for (ULONG i = 0; m_pParamMap[i].pszName != nullptr; ++i) {
        if (m_pParamMap[i].ulParamId == id)
            return static_cast<LONG>(i);
    }
    return -1;
}

template <class T>
bool CvqFDT_BaseActiveXImpl<T>::IsParamGroup(int controlId)
{
    // Tests by asking for the interface; the reference obtained is released on return.
    CComPtr<IvqFDTParamGroupDisplay> display;
    return SUCCEEDED(Control().GetDlgControl(controlId, __uuidof(IvqFDTParamGroupDisplay),
                                             reinterpret_cast<void**>(&display))) &&
           display;
}

// ---- Information ------------------------------------------------------------------------------------------

template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::GetActiveXInformation(VARIANT kind, VARIANT* information)
{
    CComVariant converted;
    // The kind is converted before the out pointer is checked, so a bad kind is reported first
    // when both are wrong.
    RETURN_IF_FAILED(ChangeFdtVariantType(&converted, &kind, VT_I4));
    RETURN_HR_IF(E_POINTER, information == nullptr);
    if (converted.lVal == VQFDT_AXINFO_PARAM_IDS) {
        // A vector with lower bound 0 and one VT_UI4 per parameter, in table order; the terminator
        // is not in it. Without parameters the caller gets an array of no elements.
        SafeArrayHolder ids(SafeArrayCreateVector(VT_UI4, 0, m_nParamCount));
        RETURN_HR_IF(E_FAIL, !ids);
        for (ULONG i = 0; i < m_nParamCount; ++i) {
            const LONG index = static_cast<LONG>(i);
            RETURN_IF_FAILED(SafeArrayPutElement(ids.get(), &index, &m_pParamMap[i].ulParamId));
        }
        MoveArrayInto(information, ids, VT_UI4);
        return S_OK;
    }
    if (converted.lVal == VQFDT_AXINFO_CYCLIC_LIST) {
        // A cycle time of 0 means that the parameter is not updated cyclically. Times of 0, 500
        // and 2000 ms thus give two records, for the second and third parameter.
        std::vector<SParamUpdateInfo> cyclic;
        for (ULONG i = 0; i < m_nParamCount; ++i) {
            if (m_pParamMap[i].ulCycleTime != 0)
                cyclic.emplace_back(m_pParamMap[i].ulParamId, m_pParamMap[i].ulCycleTime);
        }
        return PackVector(std::move(cyclic), information);
    }
    // Any other kind, VQFDT_AXINFO_FUNCTION_CALL included, is not answered here and information
    // stays unwritten. S_FALSE passes SUCCEEDED, so callers have to compare with S_OK.
    return S_FALSE;
}

// Takes no information at this level: a kind that converts gets S_FALSE, one that does not gets
// the conversion's error.
template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::SetActiveXInformation(VARIANT kind, VARIANT)
{
    CComVariant converted;
    RETURN_IF_FAILED(ChangeFdtVariantType(&converted, &kind, VT_UI4));
    return S_FALSE;
}

template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::SetContainer(IUnknown* container)
{
    // The former container is let go first, so passing null is the way to detach from the frame.
    m_spFdtContainer.Release();
    if (container != nullptr)
        container->QueryInterface(&m_spFdtContainer);
    // Covers both a null argument and an object without the container interface; neither counts as
    // an error.
    if (!m_spFdtContainer)
        return S_FALSE;
    CComBSTR schemaFolder;
    RETURN_IF_FAILED(m_spFdtContainer->GetXmlSchemaPath(&schemaFolder));
    // The XML schemas lie in a folder that the frame names, so the cache can be filled only once a
    // container is there. If it fails the container stays held.
    const HRESULT hr = InitializeSchemaCache(schemaFolder);
    if (FAILED(hr)) {
        OnError(L"InitializeSchemaCache returned 0x%X, maybe there is a problem with MSXML.", hr);
        return hr;
    }
    // S_FALSE also after the schemas have loaded: a caller can tell a failure from the answer, but
    // not whether a container was accepted.
    return S_FALSE;
}

// ---- Error output and texts ------------------------------------------------------------------------------

template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::OnError(const wchar_t* format, ...)
{
    // Filled with zeros, so a null format yields an empty text instead of undefined characters.
    std::vector<wchar_t> text(kOnErrorRoom, L'\0');
    if (format != nullptr) {
        va_list args;
        va_start(args, format);
        FormatWideV(text.data(), text.size(), format, args);
        va_end(args);
    }
    CComBSTR output(text.data());
    // The hook's own answer is returned, E_NOTIMPL unless it is overridden, so the result says
    // nothing about the error being reported. SetContainer therefore keeps its own HRESULT.
    return SetOutputString(output);
}

template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::ErrorMsg(const wchar_t* format, ...)
{
    wchar_t text[kErrorMsgRoom] = {};
    if (format != nullptr) {
        va_list args;
        va_start(args, format);
        // Longer output is cut at the room.
        FormatWideV(text, kErrorMsgRoom, format, args);
        va_end(args);
    }
    CComBSTR output(text);
    // Unlike in OnError, the hook's answer is dropped and the caller gets S_OK.
    SetOutputString(output);
    return S_OK;
}

// Looks in the DTM's localization document first and falls back to the built-in text, so messages
// also work before a DTM is connected. The caller owns the string it receives and frees it.
template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::TranslateMessage(ULONG id, BSTR* text)
{
    RETURN_HR_IF(E_POINTER, text == nullptr);
    CComPtr<IvqFdtTranslationService> service;
    if (QueryDtm(service)) {
        CComBSTR query;
        // Id 12 is looked up as localization/ToolkitMessages/Message[@id="12"]. The cast makes the
        // argument fit %d.
        if (SUCCEEDED(FormatFdtBSTR(&query, L"localization/ToolkitMessages/Message[@id=\"%d\"]",
                                    static_cast<int>(id)))) {
            CComBSTR translated;
            VARIANT_BOOL found = VARIANT_FALSE;
            // A lookup can succeed without finding anything, so found is tested as well as the
            // HRESULT; else an untranslated message would come out blank.
            if (SUCCEEDED(service->GetText(query, &translated, &found)) && found) {
                *text = translated.Detach();
                return S_OK;
            }
        }
    }
    CComBSTR builtIn(VqFdtToolkitMessageText(id));
    *text = builtIn.Detach();
    return S_OK;
}

template <class T>
template <class I>
bool CvqFDT_BaseActiveXImpl<T>::QueryDtm(CComPtr<I>& dtmInterface) const
{
    // The order matters: the data set is tested before it is used, and the last test catches a
    // success without a pointer. Callers pass an empty pointer, as the query overwrites it.
    return m_spDataSet && SUCCEEDED(m_spDataSet->QueryInterface(&dtmInterface)) && dtmInterface;
}

template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::GetResourcePath(BSTR* path)
{
    RETURN_HR_IF(E_POINTER, path == nullptr);
    // Hands out a copy that the caller frees; the stored path stays with this object.
    return m_bstrResourcePath.CopyTo(path);
}

// ---- Operations that later layers provide ------------------------------------------------------------------

template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::SetDirty(BOOL dirty)
{
    m_bDirty = dirty ? 1 : 0;
    return S_OK;
}

#include "VqFdtMessageChain.h"
#include "VqFdtParamAccess.h"
#include "VqFdtEnumerations.h"
#include "VqFdtValidation.h"
#include "VqFdtColors.h"
#include "VqFdtControlKinds.h"
#include "VqFdtParamDisplay.h"
