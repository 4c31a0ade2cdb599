/*
 * Judges what the user entered and carries the verdict to the screen. An edit reaches
 * OnChangeParam, or OnDisplayEvent for values inside a group display; both validate through
 * ValidateUpdateStatus, which stores a new status word, and set the dirty state if the entry
 * counts as changed. The loss of focus later relies on that stored status to decide whether and
 * where to write. Status words pass through SetParameterStatusByIndex, which also adapts the
 * windows. Calls to the DTM or a display may exchange the parameter table, so indexes are looked
 * up or checked again afterwards.
 */
#pragma once
// Validation, status and focus: a parameter's display value judged by the DTM, status words set and carried
// to the parameter's controls, all displays enabled or disabled, the first invalid value focused, a value
// written when its control loses the focus, and the events of the parameter-group display controls.
#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <string_view>

#include "VqFdtBaseActiveXImpl.h"
#include "VqFdtControlKinds.h"
#include "platform/win/WinUser.h"

// ---- Validation --------------------------------------------------------------------------------------------

template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::ValidateValueByIndex(ULONG index, VARIANT_BOOL* valid)
{
    RETURN_HR_IF(E_INVALIDARG, index >= m_nParamCount);
    RETURN_HR_IF(E_POINTER, valid == nullptr);
    *valid = VARIANT_FALSE;
    // The work goes on by id, not by index, so the resulting status reaches every entry that
    // carries this id.
    return ValidateUpdateStatus(m_pParamMap[index].ulParamId, valid);
}

template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::ValidateEnumParamByIndex(ULONG index, VARIANT_BOOL* valid)
{
    RETURN_HR_IF(E_POINTER, valid == nullptr);
    // The index is tested first, so the table is not read past its end. An entry that is not a
    // list enumeration is refused rather than judged.
    RETURN_HR_IF(E_INVALIDARG, index >= m_nParamCount || m_pParamMap[index].usEnumKind != VQFDT_ENUM_LIST);
    *valid = VARIANT_FALSE;
    return ValidateUpdateStatus(m_pParamMap[index].ulParamId, valid);
}

template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::ValidateBitEnumParamByIndex(ULONG index, VARIANT_BOOL* valid)
{
    RETURN_HR_IF(E_POINTER, valid == nullptr);
    // The same guard for bit enumerations; a list enumeration gets E_INVALIDARG here.
    RETURN_HR_IF(E_INVALIDARG, index >= m_nParamCount || m_pParamMap[index].usEnumKind != VQFDT_ENUM_BITS);
    *valid = VARIANT_FALSE;
    return ValidateUpdateStatus(m_pParamMap[index].ulParamId, valid);
}

template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::ValidateValueByID(ULONG id, VARIANT_BOOL* valid)
{
    return ValidateUpdateStatus(id, valid);
}

// S_OK tells that the check ran to an end, not that the value is good; that answer is in *valid.
// It starts as VARIANT_FALSE, so each early return leaves it there, including the one for a hidden
// parameter, whose status is not touched.
template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::ValidateUpdateStatus(ULONG id, VARIANT_BOOL* valid)
{
    RETURN_HR_IF(E_FAIL, valid == nullptr);
    *valid = VARIANT_FALSE;
    LONG index = GetParamIndex(id);
    RETURN_HR_IF(E_INVALIDARG, index == -1);
    if ((m_pParamMap[index].ulStatus & VQFDT_PS_HIDDEN) != 0)
        return S_OK;
    RETURN_HR_IF(E_FAIL, !m_spDataSet);

    CComVariant value;
    // Without a control there is no display to ask, so the value comes from the data set. For the
    // others any answer but S_OK, S_FALSE included, counts as unreadable.
    if (m_pParamMap[index].nControlId == 0) {
        RETURN_IF_FAILED(m_spDataSet->GetValue(CComVariant(id), &value));
    } else if (ReadParameterDisplayByID(id, &value) != S_OK) {
        // A display that cannot be read marks its parameter invalid rather than failing.
        index = GetParamIndex(id);
        if (index != -1)
            SetParameterStatusByID(id, m_pParamMap[index].ulStatus | VQFDT_PS_INVALID);
        return S_OK;
    }

    // Starts as invalid, so an editable value is not accepted when the DTM offers no value check
    // or the check leaves the flags alone.
    ULONG check = VQFDT_PS_INVALID;
    CComPtr<IvqFdtValueCheck> valueCheck;
    if (QueryDtm(valueCheck))
        valueCheck->CheckValue(CComVariant(id), value, &check);

    // The display read may have put another table in place.
    index = GetParamIndex(id);
    RETURN_HR_IF(E_INVALIDARG, index == -1);
    ULONG status = m_pParamMap[index].ulStatus;
    const ULONG classFlags = m_pParamMap[index].ulClass;
    constexpr ULONG kJudged = VQFDT_PS_CHANGED | VQFDT_PS_INVALID;
    // Just the two judged bits are taken from the check; the rest of the status survives. An
    // editable entry marked invalid whose check yields CHANGED loses INVALID and gains CHANGED. An
    // entry that is not editable keeps its old bits.
    if ((status & VQFDT_PS_EDITABLE) != 0)
        status = (status & ~kJudged) | (check & kJudged);

    CComPtr<IvqFdtParamInfo> info;
    // From here to the end a failure returns before the new status is stored, so the entry keeps
    // its previous one.
    RETURN_HR_IF(E_POINTER, !QueryDtm(info));
    CComVariant handling;
    RETURN_IF_FAILED(info->GetInfo(CComVariant(id), CComVariant(VQFDT_INFO_HANDLING), &handling));
    ULONG handlingFlags = 0;
    // The flags must equal 1 exactly: 3 does not count although its lowest bit is set, and neither
    // does a variant that cannot be converted.
    const bool handlingIsOne = SUCCEEDED(VariantTo32Bits(handling, &handlingFlags)) && handlingFlags == 1;
    // In a mixed dialog the parameter's class decides; in an online dialog every parameter is on
    // this side.
    const bool onlineSide = (m_lDialogType & VQFDT_DLG_ONLINE) != 0 ||
                            ((m_lDialogType & VQFDT_DLG_MIXED) != 0 && (classFlags & VQFDT_PC_ONLINE) != 0);
    // Here CHANGED means "differs from the online value" and replaces the verdict of the value
    // check, also for entries that are not editable. INVALID is left as judged above.
    if (handlingIsOne && onlineSide) {
        CComVariant online;
        RETURN_IF_FAILED(info->GetInfo(CComVariant(id), CComVariant(VQFDT_INFO_ONLINE_VALUE), &online));
        if (AreFdtVariantsEqual(value, online))
            status &= ~VQFDT_PS_CHANGED;
        else
            status |= VQFDT_PS_CHANGED;
    }

    SetParameterStatusByID(id, status);
    *valid = (status & VQFDT_PS_INVALID) != 0 ? VARIANT_FALSE : VARIANT_TRUE;
    return S_OK;
}

// Both answers are success codes, so a caller has to compare with S_OK; SUCCEEDED is true for
// either.
template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::IsAddressEqual(VARIANT a, VARIANT b)
{
    // Equal addresses answer S_OK, different ones S_FALSE, as a COM caller reads an HRESULT.
    return AreFdtVariantsEqual(a, b) ? S_OK : S_FALSE;
}

// ---- Status words ------------------------------------------------------------------------------------------

template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::SetParameterStatusByIndex(ULONG index, ULONG status)
{
    RETURN_HR_IF(E_INVALIDARG, index >= m_nParamCount);
    SParamEntry& entry = m_pParamMap[index];
    // The masked word is what counts from here on, for the windows and the group display alike. It
    // is stored before any of them is touched, so a later failure does not undo it.
    entry.ulStatus = entry.MaskedStatus(status);
    if (entry.nControlId == 0)
        return S_OK;

    // Copies, so that the entry need not be read again after calls to displays and windows, which
    // can run other code.
    const ULONG newStatus = entry.ulStatus;
    const ULONG id = entry.ulParamId;
    HWND control = entry.hWndControl;
    HWND marker = entry.hWndMarker;
    const INT unitControlId = entry.nUnitControlId;
    const auto redraw = [](HWND window) {
        if (window != nullptr)
            ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    };

    // Values inside a group display have no window of their own to show or enable. The display
    // gets the status and draws it, and just the marker is repainted here.
    if (IsParamGroup(entry.nControlId)) {
        CComPtr<IvqFDTParamGroupDisplay> display;
        Control().GetDlgControl(entry.nControlId, __uuidof(IvqFDTParamGroupDisplay), reinterpret_cast<void**>(&display));
        RETURN_HR_IF(E_UNEXPECTED, !display);
        display->SetStatus(id, newStatus);
        redraw(marker);
        return S_OK;
    }

    // Only a control window found among the dialog's items at the first show is changed, so an id that
    // names no dialog item never reaches a window that happens to carry the same number.
    const int show = (newStatus & VQFDT_PS_HIDDEN) != 0 ? SW_HIDE : SW_SHOW;
    HWND dialog = Control().DialogWindow();
    HWND unit = (dialog != nullptr && unitControlId != 0) ? ::GetDlgItem(dialog, unitControlId) : nullptr;
    // The unit text follows its control, so a hidden value does not leave its unit standing alone.
    if (control != nullptr)
        ::ShowWindow(control, show);
    if (unit != nullptr)
        ::ShowWindow(unit, show);
    if (control != nullptr) {
        const bool editable = (newStatus & VQFDT_PS_EDITABLE) != 0;
        const LONG kind = GetControlType(control);
        const bool textField = kind == VQFDT_CONTROL_EDIT || kind == VQFDT_CONTROL_RICHEDIT;
        if (textField) {
            // A read-only text stays enabled, so it can still be selected and copied.
            ::EnableWindow(control, TRUE);
            ::SendMessage(control, EM_SETREADONLY, editable ? FALSE : TRUE, 0);
        } else {
            ::EnableWindow(control, editable ? TRUE : FALSE);
        }
        // An editable combo box has an inner edit window. When the box is disabled, that edit
        // stays enabled but read-only; when the box is enabled, it accepts typing. A box without
        // an inner edit passes through the loop unchanged.
        if (kind == VQFDT_CONTROL_COMBOBOX) {
            const BOOL disabled = ::IsWindowEnabled(control) ? FALSE : TRUE;
            for (HWND child = ::GetWindow(control, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
                if (GetControlType(child) != VQFDT_CONTROL_EDIT)
                    continue;
                ::EnableWindow(child, TRUE);
                ::SendMessage(child, EM_SETREADONLY, disabled, 0);
            }
        }
    }
    redraw(control);
    redraw(marker);
    return S_OK;
}

// One parameter may occupy several entries, and all of them get the status. The result is that of
// the last match, and an unknown id gives S_OK.
template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::SetParameterStatusByID(ULONG id, ULONG status)
{
    HRESULT hr = S_OK;
    for (ULONG i = 0; i < m_nParamCount; ++i) {
        if (m_pParamMap[i].ulParamId == id)
            hr = SetParameterStatusByIndex(i, status);
    }
    return hr;
}

// Disabling swaps EDITABLE for DISPLAYS_DISABLED, and enabling swaps it back, so the second flag
// remembers what was editable. With A editable and B read-only, disabling marks A alone, and
// enabling later gives A its editing back while B stays read-only. A second call in the same
// direction finds nothing to swap.
template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::EnableParamDisplays(BOOL enable)
{
    // The lock wins: while it is set, a request to enable is carried out as a request to disable.
    const bool enabling = enable != FALSE && !m_bDisplaysLocked;
    m_bDisplaysEnabled = enabling ? 1 : 0;
    for (ULONG i = 0; i < m_nParamCount; ++i) {
        const ULONG status = m_pParamMap[i].ulStatus;
        if (enabling && (status & VQFDT_PS_DISPLAYS_DISABLED) != 0)
            SetParameterStatusByID(m_pParamMap[i].ulParamId,
                                   (status & ~(VQFDT_PS_DISPLAYS_DISABLED | VQFDT_PS_EDITABLE)) | VQFDT_PS_EDITABLE);
        else if (!enabling && (status & VQFDT_PS_EDITABLE) != 0)
            SetParameterStatusByID(m_pParamMap[i].ulParamId,
                                   (status & ~VQFDT_PS_EDITABLE) | VQFDT_PS_DISPLAYS_DISABLED);
    }
    return S_OK;
}

// ---- Focus -------------------------------------------------------------------------------------------------

template <class T>
LONG CvqFDT_BaseActiveXImpl<T>::EntryOfDialogItem(WORD controlId) const
{
    for (ULONG i = 0; m_pParamMap && m_pParamMap[i].pszName != nullptr; ++i) {
        const SParamEntry& entry = m_pParamMap[i];
        // An entry without a window does not count, even if its control id matches, so a message
        // from an unrelated window with the same number is not taken for a parameter's.
        if (entry.nControlId == static_cast<INT>(controlId) && entry.hWndControl != nullptr)
            return static_cast<LONG>(i);
    }
    return -1;
}

template <class T>
bool CvqFDT_BaseActiveXImpl<T>::IsChangedEntry(LONG index, ULONG id) const
{
    // The validation may have put another table in place: the entry counts only while it is still there.
    return index >= 0 && static_cast<ULONG>(index) < m_nParamCount && m_pParamMap[index].ulParamId == id &&
           (m_pParamMap[index].ulStatus & VQFDT_PS_CHANGED) != 0;
}

// E_FAIL reports that an invalid value stands in the way, S_OK that none was found. Hidden and
// read-only entries are passed over, since the user could not correct them. The stored status is
// used, so the values must have been validated before.
template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::SelectInvalidParam()
{
    for (ULONG i = 0; i < m_nParamCount; ++i) {
        const SParamEntry& entry = m_pParamMap[i];
        const ULONG status = entry.ulStatus;
        if ((status & VQFDT_PS_INVALID) == 0 || (status & VQFDT_PS_HIDDEN) != 0 || (status & VQFDT_PS_EDITABLE) == 0)
            continue;
        // There is nothing to focus for such an entry, but it still has to be reported.
        RETURN_HR_IF(E_FAIL, entry.nControlId == 0);
        if (!IsParamGroup(entry.nControlId)) {
            // Only a dialog item takes the focus; a value shown elsewhere (a page element, a control
            // embedded in a page) is still reported as found.
            if (HWND control = entry.hWndControl) {
                ::SetFocus(control);
                ::SendMessage(control, EM_SETSEL, 0, static_cast<LPARAM>(-1));
            }
            return E_FAIL;
        }
        CComPtr<IvqFDTParamGroupDisplay> display;
        Control().GetDlgControl(entry.nControlId, __uuidof(IvqFDTParamGroupDisplay), reinterpret_cast<void**>(&display));
        RETURN_HR_IF(E_UNEXPECTED, !display);
        VARIANT_BOOL ok = VARIANT_FALSE;
        // A value inside a group display is selected by the display itself, and its answer decides
        // the result. The search ends with this entry either way.
        RETURN_IF_FAILED(display->SetProperty(VQFDT_PGD_SELECT, CComVariant(entry.ulParamId), &ok));
        return ok ? E_FAIL : S_OK;
    }
    return S_OK;
}

template <class T>
bool CvqFDT_BaseActiveXImpl<T>::IsFocusLoss(WORD code, HWND control)
{
    if (code == EN_KILLFOCUS)
        return true;
    if (code != CBN_KILLFOCUS && code != LBN_KILLFOCUS)
        return false;
    // Codes 4 and 5 mean a focus loss to one class and a focus gain or an edit to the other: a list box
    // that gets the focus must not write its value, and typing into a combo box is an edit.
    constexpr int kClassRoom = 100;
    // Zeroed, so a null control has an empty class name that matches neither class, and codes 4
    // and 5 then count as a focus loss.
    wchar_t className[kClassRoom] = {};
    if (control != nullptr)
        ::GetClassName(control, className, kClassRoom);
    // Window class names are not case-sensitive, so the comparison ignores case.
    const auto isClass = [&className](std::wstring_view name) {
        std::wstring_view actual(className);
        return actual.size() == name.size() &&
               std::equal(actual.begin(), actual.end(), name.begin(),
                          [](wchar_t a, wchar_t b) { return std::towlower(a) == std::towlower(b); });
    };
    // Code 4 from a list box is LBN_SETFOCUS and gives false, while from a combo box it is
    // CBN_KILLFOCUS and gives true. Code 5 from a combo box is CBN_EDITCHANGE and gives false,
    // while from a list box it is LBN_KILLFOCUS and gives true.
    return code == CBN_KILLFOCUS ? !isClass(L"ListBox") : !isClass(L"ComboBox");
}

template <class T>
LRESULT CvqFDT_BaseActiveXImpl<T>::OnCommand(UINT, WPARAM wParam, LPARAM lParam, BOOL& handled)
{
    const WORD code = HIWORD(wParam);
    HWND control = reinterpret_cast<HWND>(lParam);
    // Ends here because a button has no value to write. CBN_DROPDOWN has the same number, so a
    // combo box opening its list is answered here too.
    if (code == BN_KILLFOCUS) {
        handled = TRUE;
        return 0;
    }
    if (IsFocusLoss(code, control))
        return OnKillFocusParam(code, LOWORD(wParam), control, handled);
    handled = FALSE;
    return 0;
}

// Writes a value once its control is left, if the dialog type asks for that. It does not validate:
// it trusts the status that OnChangeParam or another validation stored, and a value that is
// unchanged, invalid or read-only is not written.
template <class T>
LRESULT CvqFDT_BaseActiveXImpl<T>::OnKillFocusParam(WORD, WORD id, HWND, BOOL& handled)
{
    const LONG index = EntryOfDialogItem(id);
    if (index == -1) {
        handled = FALSE;
        return 0;
    }
    handled = TRUE;
    if ((m_lDialogType & VQFDT_DLG_WRITE_ON_FOCUS_LOSS) == 0)
        return 0;

    // Taken before the DTM is asked, so the decision below does not depend on the table staying in
    // place.
    const ULONG paramId = m_pParamMap[index].ulParamId;
    const ULONG status = m_pParamMap[index].ulStatus;
    const ULONG classFlags = m_pParamMap[index].ulClass;
    CComPtr<IvqFdtParamInfo> info;
    if (!QueryDtm(info))
        return E_FAIL;
    ULONG handlingFlags = 0;
    if (const HRESULT hr = GetHandlingFlags(info, paramId, &handlingFlags); FAILED(hr))
        return hr;

    const bool writable = (status & VQFDT_PS_EDITABLE) != 0 && (status & VQFDT_PS_CHANGED) != 0 &&
                          (status & VQFDT_PS_INVALID) == 0;
    if (!writable)
        return 0;
    // Handling flags of 0 lead to the data set in any dialog. With flags of 1 in a mixed dialog, a
    // parameter of the offline class goes to the data set and one without that class to the
    // device.
    const bool toDataSet = handlingFlags == 0 || (m_lDialogType & VQFDT_DLG_OFFLINE) != 0 ||
                           ((m_lDialogType & VQFDT_DLG_MIXED) != 0 && (classFlags & VQFDT_PC_OFFLINE) != 0);
    return toDataSet ? SetParamToDataSet(paramId) : WriteParamToDevice(paramId);
}

// Remembers what the control held and which status its parameter had when the focus arrived. An
// edit gives its text, cut at 256 characters, and a combo box the index of its selection, -1 for
// none; other classes leave the remembered value empty.
template <class T>
LRESULT CvqFDT_BaseActiveXImpl<T>::OnSetFocus(WORD, WORD, HWND control, BOOL& handled)
{
    constexpr int kClassRoom = 100;
    constexpr int kTextRoom = 256;
    m_varFocusValue.Clear();
    wchar_t className[kClassRoom] = {};
    if (control != nullptr)
        ::GetClassName(control, className, kClassRoom);
    if (std::wcscmp(className, L"Edit") == 0) {
        wchar_t text[kTextRoom + 1] = {};
        ::GetWindowText(control, text, kTextRoom + 1);
        m_varFocusValue = text;
    } else if (std::wcscmp(className, L"ComboBox") == 0) {
        m_varFocusValue = static_cast<int>(::SendMessage(control, CB_GETCURSEL, 0, 0));
    }

    m_ulFocusStatus = 0;
    const int dialogId = control != nullptr ? ::GetDlgCtrlID(control) : 0;
    // Id 0 is left out because entries without a control carry 0 and would match. If no entry
    // fits, the remembered status stays 0.
    for (ULONG i = 0; dialogId != 0 && m_pParamMap && m_pParamMap[i].pszName != nullptr; ++i) {
        if (m_pParamMap[i].nControlId == dialogId) {
            m_ulFocusStatus = m_pParamMap[i].ulStatus;
            break;
        }
    }
    handled = TRUE;
    return 0;
}

// Validates after each edit and sets the dirty state if the entry now counts as changed. An
// invalid value makes the dialog dirty as well, since just CHANGED is looked at. The dirty state
// is not taken back here when a value returns to its original.
template <class T>
LRESULT CvqFDT_BaseActiveXImpl<T>::OnChangeParam(WORD, WORD id, HWND, BOOL& handled)
{
    handled = TRUE;
    // The system's own writes into a control are no edits.
    if (m_bDisplayGuard || m_bReadingGuard)
        return 0;
    const LONG index = EntryOfDialogItem(id);
    if (index == -1) {
        handled = FALSE;
        return 0;
    }
    const ULONG paramId = m_pParamMap[index].ulParamId;
    VARIANT_BOOL valid = VARIANT_FALSE;
    // A failed validation ends quietly: the message is still handled and the dirty state stays as
    // it was.
    if (FAILED(ValidateValueByID(paramId, &valid)))
        return 0;
    if (IsChangedEntry(index, paramId))
        SetDirty(TRUE);
    return 0;
}

// ---- Parameter-group display events ------------------------------------------------------------------------

template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::OnPgdeParameterSelectionChanged(ULONG)
{
    return S_OK;
}

// The form of data depends on kind: a plain VT_UI4 parameter id for a selection or a changed
// value, an array of variants for an entered one. Another form is refused with E_UNEXPECTED, while
// an unknown kind is ignored with S_OK.
template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::OnDisplayEvent(LONG controlId, LONG kind, VARIANT data)
{
    ULONG paramId = 0;
    CComVariant entered;
    switch (kind) {
    case VQFDT_PGDE_SELECTION:
        RETURN_HR_IF(E_UNEXPECTED, data.vt != VT_UI4);
        RETURN_IF_FAILED(OnPgdeParameterSelectionChanged(data.ulVal));
        return S_OK;
    case VQFDT_PGDE_VALUE_CHANGED:
        RETURN_HR_IF(E_UNEXPECTED, data.vt != VT_UI4);
        paramId = data.ulVal;
        break;
    case VQFDT_PGDE_VALUE_ENTERED: {
        // Element 0 is the parameter id and element 1 the value. Both are read by index, so an
        // array that lacks one of them returns the error of SafeArrayGetElement.
        RETURN_HR_IF(E_UNEXPECTED, data.vt != (VT_ARRAY | VT_VARIANT));
        RETURN_HR_IF(E_POINTER, data.parray == nullptr);
        CComVariant first;
        LONG element = 0;
        RETURN_IF_FAILED(SafeArrayGetElement(data.parray, &element, &first));
        RETURN_HR_IF(E_UNEXPECTED, first.vt != VT_UI4);
        element = 1;
        RETURN_IF_FAILED(SafeArrayGetElement(data.parray, &element, &entered));
        paramId = first.ulVal;
        break;
    }
    default:
        return S_OK;
    }

    // Control and parameter must match together, so a display cannot report a parameter that
    // belongs to another control; such an event gives E_FAIL.
    LONG index = -1;
    for (ULONG i = 0; index == -1 && i < m_nParamCount; ++i) {
        if (m_pParamMap[i].nControlId == controlId && m_pParamMap[i].ulParamId == paramId)
            index = static_cast<LONG>(i);
    }
    RETURN_HR_IF(E_FAIL, index == -1);
    VARIANT_BOOL valid = VARIANT_FALSE;
    if (SUCCEEDED(ValidateValueByID(paramId, &valid)) && IsChangedEntry(index, paramId))
        SetDirty(TRUE);
    // An entered value is also shown through the ordinary display operation, which at the tree
    // level stores it as the parameter's last value. Its result is not passed on.
    if (kind == VQFDT_PGDE_VALUE_ENTERED)
        DisplayParameterByID(paramId, entered);
    return S_OK;
}
