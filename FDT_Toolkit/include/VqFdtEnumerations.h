/*
 * Moves enumerated values between the DTM, the Parameter Map and the dialog.
 * GetEnumInfoFromDataSet must run first: it stores the kind and the choice list in the entry, and
 * filling, showing and reading all depend on them. InitParamDisplay then fills the boxes and
 * attaches each choice's number as item data, which the read methods later take back. Both display
 * methods begin with BeginEnumDisplay, which raises the display guard and hands group controls
 * their value directly. Reading ends by converting the number to the parameter's own type, and the
 * overloads with a validity flag also ask the DTM to check it.
 */
#pragma once
// Enumerated and bit-enumerated parameters in dialog controls, and unit texts: the choices loaded from the
// DTM into the Parameter Map, filled into combo and list boxes, shown as a choice's text or as the selected
// choices, and read back. Calls to other operations of the table go through it, so the control's
// replacements run.
#include <cwchar>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VqFdtBaseActiveXImpl.h"
#include "VqFdtControlKinds.h"
#include "FDT_Toolkit/values/FdtEnumList.h"
#include "platform/com/OleAuto.h"
#include "platform/win/ControlMessages.h"
#include "platform/win/WinUser.h"

namespace VqFdtEnumerations {

constexpr const wchar_t* kOutOfRangeText = L"<Out of Range>";
constexpr std::wstring_view kBitTextSeparator = L" | ";

// A rich edit is not among these kinds, so the methods below neither write choice texts to it nor
// read them from it.
inline bool ShowsText(LONG kind) { return kind == VQFDT_CONTROL_STATIC || kind == VQFDT_CONTROL_EDIT; }

// Sets a display guard for the lifetime of the scope, so a control's change notifications during a write
// are not taken for edits.
class CDisplayGuardScope {
public:
    // Scopes on the same guard must not nest: the end of the inner one writes 0, not the earlier
    // value, and would open the guard for the rest of the outer one.
    explicit CDisplayGuardScope(INT& guard) : m_guard(guard) { m_guard = 1; }
    ~CDisplayGuardScope() { m_guard = 0; }
    CDisplayGuardScope(const CDisplayGuardScope&) = delete;
    CDisplayGuardScope& operator=(const CDisplayGuardScope&) = delete;

private:
    // A reference, so the guarded member has to outlive the scope.
    INT& m_guard;
};

inline std::wstring WindowText(HWND window)
{
    if (window == nullptr)
        return {};
    const int length = ::GetWindowTextLength(window);
    // One more character than the text, because GetWindowText also writes a terminator. For "abc"
    // the buffer holds 4, 3 are reported as copied, and the resize drops the rest. The reported
    // length may exceed the real one, so the copied count decides.
    std::wstring text(static_cast<size_t>(length > 0 ? length : 0) + 1, L'\0');
    const int copied = ::GetWindowText(window, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<size_t>(copied > 0 ? copied : 0));
    return text;
}

// A format that converts exactly one integer (%d, %i, %u, %x, %X, %o, with width and an optional l), so
// that scanning writes nothing but one number; "%%" stands for itself.
inline bool IsSingleIntegerFormat(std::wstring_view format, bool* isLong)
{
    int conversions = 0;
    *isLong = false;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != L'%')
            continue;
        // The increment steps onto the character after the percent sign, so "%%" is consumed as a
        // pair and its second sign does not start a conversion.
        if (++i < format.size() && format[i] == L'%')
            continue;
        while (i < format.size() && format[i] >= L'0' && format[i] <= L'9')
            ++i;
        if (i < format.size() && format[i] == L'l') {
            *isLong = true;
            ++i;
        }
        // Whatever is not plain width, one l and an integer letter is refused: "%s", "%-5d",
        // "%.2d" and "%lld" all fail here, as does a percent sign at the end of the format.
        if (i >= format.size() || std::wstring_view(L"diuxXo").find(format[i]) == std::wstring_view::npos)
            return false;
        ++conversions;
    }
    // Literal text around the field is fine: "Nr %03d" and "%d %%" pass, while "%d/%d" with two
    // fields and a format with none do not.
    return conversions == 1;
}

// The number that the entry's format reads from the text; E_FAIL unless exactly one field converts.
inline HRESULT ScanFormattedNumber(const std::wstring& text, const wchar_t* format, LONG* number)
{
    bool isLong = false;
    // The format must not be null; both callers test that first. Checking it before the scan
    // matters because swscanf would write through arguments it was never given.
    RETURN_HR_IF(E_FAIL, !IsSingleIntegerFormat(format, &isLong));
    int converted = 0;
    // The variable's type has to match the format, since %ld stores a long and %d an int.
    if (isLong) {
        long value = 0;
        converted = std::swscanf(text.c_str(), format, &value);
        *number = static_cast<LONG>(value);
    } else {
        int value = 0;
        converted = std::swscanf(text.c_str(), format, &value);
        *number = static_cast<LONG>(value);
    }
    // With "%d mA", the text "20 mA" gives 20 and "abc" fails. Only converted fields are counted,
    // so different text after the number goes unnoticed.
    RETURN_HR_IF(E_FAIL, converted != 1);
    return S_OK;
}

// The pieces of a bit-enumeration text as the display joins them.
inline std::vector<std::wstring_view> SplitBitText(std::wstring_view text)
{
    // The pieces are views into the given text, which must outlive them.
    std::vector<std::wstring_view> pieces;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(kBitTextSeparator, start);
        pieces.push_back(text.substr(start, end == std::wstring_view::npos ? std::wstring_view::npos : end - start));
        if (end == std::wstring_view::npos)
            return pieces;
        // The separator is 3 characters long: in "A | B" it is found at 1 and the next piece
        // starts at 4. An empty text gives one empty piece, which the caller skips.
        start = end + kBitTextSeparator.size();
    }
}

}  // namespace VqFdtEnumerations

template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::GetEnumInfoFromDataSet(ULONG index)
{
    RETURN_HR_IF(E_POINTER, !m_spDataSet);
    RETURN_HR_IF(E_INVALIDARG, index >= m_nParamCount);
    CComPtr<IvqFdtParamInfo> info;
    if (!QueryDtm(info))
        return E_POINTER;
    const ULONG id = m_pParamMap[index].ulParamId;
    CComVariant kind;
    RETURN_IF_FAILED(info->GetInfo(CComVariant(id), CComVariant(static_cast<ULONG>(VQFDT_INFO_ENUM_KIND)), &kind));
    ULONG kindBits = 0;
    RETURN_IF_FAILED(VariantTo32Bits(kind, &kindBits));
    m_pParamMap[index].usEnumKind = static_cast<USHORT>(kindBits);
    // Without choices there is no list to ask for; a list already stored in the entry stays.
    if (m_pParamMap[index].usEnumKind == VQFDT_ENUM_NONE)
        return S_OK;
    CComVariant list;
    RETURN_IF_FAILED(info->GetInfo(CComVariant(id), CComVariant(static_cast<ULONG>(VQFDT_INFO_ENUM_LIST)), &list));
    // An answer of another type is not stored, yet the call succeeds. If no list was stored
    // before, InitParamDisplay then skips the entry and the display methods refuse it with
    // E_INVALIDARG.
    if (list.vt == (VT_ARRAY | VT_BSTR))
        RETURN_IF_FAILED(m_pParamMap[index].varEnumList.Copy(&list));
    return S_OK;
}

template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::InitParamDisplay(ULONG index)
{
    using namespace VqFdtEnumerations;
    RETURN_HR_IF(E_INVALIDARG, index >= m_nParamCount);
    const SParamEntry& entry = m_pParamMap[index];
    if (entry.nControlId != 0 && IsParamGroup(entry.nControlId)) {
        // Each group display gets the language once per pass.
        if (entry.nControlId == m_nLastGroupControl)
            return S_OK;
        // Just the last group is remembered, so the entries of a group must follow one another in
        // the map for it to be notified once.
        m_nLastGroupControl = entry.nControlId;
        CComPtr<IvqFdtTranslationEvent> translation;
        Control().GetDlgControl(entry.nControlId, __uuidof(IvqFdtTranslationEvent),
                                reinterpret_cast<void**>(&translation));
        RETURN_HR_IF(E_UNEXPECTED, !translation);
        RETURN_IF_FAILED(translation->OnLanguageChanged(static_cast<LONG>(m_lcidLanguage)));
        return S_OK;
    }
    // The stored list serves here as a sign that the entry has choices; the texts for the box are
    // fetched anew below.
    if (entry.nControlId == 0 || entry.varEnumList.vt == VT_EMPTY)
        return S_OK;

    CComPtr<IvqFdtParamInfo> info;
    if (!QueryDtm(info))
        return E_NOINTERFACE;
    const LONG kind = GetDlgItemControlType(entry.nControlId);
    // Statics and edit fields have nothing to fill; they get their text when a value is displayed.
    if (kind != VQFDT_CONTROL_COMBOBOX && kind != VQFDT_CONTROL_LISTBOX)
        return S_OK;
    CComVariant list;
    if (FAILED(info->GetInfo(CComVariant(entry.ulParamId), CComVariant(VQFDT_INFO_ENUM_LIST), &list)))
        return S_OK;
    ULONG count = 0;
    RETURN_IF_FAILED(GetEnumListCount(list, &count));

    HWND box = VqFdtDialogItem(Control(), entry.nControlId);
    // The box is emptied before it is filled, so a repeated call, such as after a language change,
    // does not double the choices.
    const bool combo = kind == VQFDT_CONTROL_COMBOBOX;
    ::SendMessage(box, combo ? CB_RESETCONTENT : LB_RESETCONTENT, 0, 0);
    for (ULONG i = 0; i < count; ++i) {
        LONG value = 0;
        CComBSTR text;
        RETURN_IF_FAILED(GetEnumListEntry(list, i, &value, &text));
        // A bit enumeration's "nothing set" is no choice of its own.
        if (entry.usEnumKind == VQFDT_ENUM_BITS && value == 0)
            continue;
        const LRESULT position = ::SendMessage(box, combo ? CB_ADDSTRING : LB_ADDSTRING, 0,
                                               reinterpret_cast<LPARAM>(text ? text.m_str : L""));
        // The item data goes to the position the box returned, because a sorting box may insert
        // the string elsewhere. A negative position means that the string was not added.
        if (position >= 0)
            ::SendMessage(box, combo ? CB_SETITEMDATA : LB_SETITEMDATA, static_cast<WPARAM>(position),
                          static_cast<LPARAM>(value));
    }
    return S_OK;
}

template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::TranslateParamDisplay(ULONG index)
{
    if (index >= m_nParamCount)
        return S_OK;
    const USHORT kind = m_pParamMap[index].usEnumKind;
    if (kind != VQFDT_ENUM_LIST && kind != VQFDT_ENUM_BITS)
        return S_OK;
    const ULONG id = m_pParamMap[index].ulParamId;
    // The choice shown now is shown again among the choices of the new language.
    CComVariant value;
    // The read must come before the reload: a text display is matched against the stored list,
    // which still holds the old language's texts.
    const HRESULT read = ReadParameterDisplayByID(id, &value);
    GetEnumInfoFromDataSet(index);
    InitParamDisplay(index);
    // If nothing could be read, for instance because no item was selected, the refilled box is
    // left without a selection.
    if (read == S_OK)
        DisplayParameterByID(id, value);
    return S_OK;
}

template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::BeginEnumDisplay(ULONG index, VARIANT value,
                                                    std::optional<VqFdtEnumerations::CDisplayGuardScope>& guard,
                                                    CComVariant* list)
{
    // Common start of both display methods. S_OK means that the caller goes on to write the
    // display from the list, S_FALSE that nothing is left to do, and a failure code ends the
    // display.
    RETURN_HR_IF(E_INVALIDARG, index >= m_nParamCount);
    const SParamEntry& entry = m_pParamMap[index];
    RETURN_HR_IF(E_INVALIDARG, entry.varEnumList.vt != (VT_ARRAY | VT_BSTR));
    // The guard lives in the caller's variable, so it stays set while the caller writes to the
    // control and not just until this method returns.
    guard.emplace(m_bDisplayGuard);
    if (IsParamGroup(entry.nControlId)) {
        CComPtr<IvqFDTParamGroupDisplay> display;
        Control().GetDlgControl(entry.nControlId, __uuidof(IvqFDTParamGroupDisplay), reinterpret_cast<void**>(&display));
        RETURN_HR_IF(E_UNEXPECTED, !display);
        RETURN_IF_FAILED(display->SetValue(entry.ulParamId, value));
        return S_FALSE;
    }
    CComPtr<IvqFdtParamInfo> info;
    if (!QueryDtm(info))
        return E_NOINTERFACE;
    // A DTM that gives no list leaves the display as it is, and the caller reports success.
    if (FAILED(info->GetInfo(CComVariant(entry.ulParamId), CComVariant(VQFDT_INFO_ENUM_LIST), list)))
        return S_FALSE;
    return S_OK;
}

template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::DisplayEnumParameterByIndex(ULONG index, VARIANT value)
{
    using namespace VqFdtEnumerations;
    std::optional<CDisplayGuardScope> guard;
    CComVariant list;
    if (const HRESULT begun = BeginEnumDisplay(index, value, guard, &list); begun != S_OK)
        return FAILED(begun) ? begun : S_OK;
    CComVariant number;
    RETURN_IF_FAILED(ChangeFdtVariantType(&number, &value, VT_I4));

    const SParamEntry& entry = m_pParamMap[index];
    const LONG kind = GetDlgItemControlType(entry.nControlId);
    HWND item = VqFdtDialogItem(Control(), entry.nControlId);
    ULONG position = 0;
    CComBSTR text;
    const bool found = FindEnumListEntryByValue(list, number.lVal, &position, &text);
    // A number that is no choice shows the out-of-range text here; a box has its selection cleared
    // with -1 instead.
    if (ShowsText(kind)) {
        ::SetWindowText(item, found ? (text ? text.m_str : L"") : kOutOfRangeText);
    } else if (kind == VQFDT_CONTROL_COMBOBOX || kind == VQFDT_CONTROL_LISTBOX) {
        const bool combo = kind == VQFDT_CONTROL_COMBOBOX;
        if (::SendMessage(item, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0) != -1) {
            // The position in the list serves as the index in the box. That holds while the box
            // keeps the order in which InitParamDisplay added the choices; a sorting box would
            // select another one.
            const WPARAM selection = found ? static_cast<WPARAM>(position) : static_cast<WPARAM>(-1);
            ::SendMessage(item, combo ? CB_SETCURSEL : LB_SETCURSEL, selection, 0);
        }
    }
    return S_OK;
}

template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::DisplayBitEnumParameterByIndex(ULONG index, VARIANT value)
{
    using namespace VqFdtEnumerations;
    std::optional<CDisplayGuardScope> guard;
    CComVariant list;
    if (const HRESULT begun = BeginEnumDisplay(index, value, guard, &list); begun != S_OK)
        return FAILED(begun) ? begun : S_OK;
    // The value's 32 bits, whether it came signed or not, so that a choice in bit 31 is shown too.
    ULONG bits = 0;
    RETURN_IF_FAILED(VariantTo32Bits(value, &bits));
    // All bits of a choice must be set. For the value 5, the choices 1, 4 and 5 are shown, but 6
    // is not, since 5 & 6 is 4. Choice 0 is left out, as it would match every value.
    const auto isShown = [bits](ULONG choice) { return choice != 0 && (bits & choice) == choice; };

    const SParamEntry& entry = m_pParamMap[index];
    const LONG kind = GetDlgItemControlType(entry.nControlId);
    HWND item = VqFdtDialogItem(Control(), entry.nControlId);
    if (ShowsText(kind)) {
        ULONG count = 0;
        GetEnumListCount(list, &count);
        // With A = 1, B = 2 and C = 4, the value 5 becomes "A | C". The separator is added only
        // once something is there, so none leads or trails.
        std::wstring shown;
        for (ULONG i = 0; i < count; ++i) {
            LONG choice = 0;
            CComBSTR text;
            RETURN_IF_FAILED(GetEnumListEntry(list, i, &choice, &text));
            if (!isShown(static_cast<ULONG>(choice)))
                continue;
            if (!shown.empty())
                shown += kBitTextSeparator;
            shown += text.View();
        }
        ::SetWindowText(item, shown.c_str());
    } else if (kind == VQFDT_CONTROL_LISTBOX) {
        const LRESULT count = ::SendMessage(item, LB_GETCOUNT, 0, 0);
        // The message with -1 deselects every item first, because the loop only adds selections.
        if (count != LB_ERR) {
            ::SendMessage(item, LB_SETSEL, FALSE, -1);
            for (LRESULT i = 0; i < count; ++i) {
                // Choices are recognised by item data, not position, since the box lacks the zero
                // choice and its positions can differ from the list's.
                const auto choice = static_cast<ULONG>(::SendMessage(item, LB_GETITEMDATA, static_cast<WPARAM>(i), 0));
                if (isShown(choice))
                    ::SendMessage(item, LB_SETSEL, TRUE, static_cast<LPARAM>(i));
            }
        }
    }
    return S_OK;
}

template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::ReadEnumParameterDisplayByIndex(ULONG index, VARIANT* value)
{
    using namespace VqFdtEnumerations;
    RETURN_HR_IF(E_POINTER, value == nullptr);
    if (index >= m_nParamCount)
        return S_FALSE;
    const SParamEntry& entry = m_pParamMap[index];
    if (entry.usEnumKind != VQFDT_ENUM_LIST || entry.varEnumList.vt != (VT_ARRAY | VT_BSTR))
        return S_FALSE;
    const ULONG id = entry.ulParamId;

    LONG number = 0;
    HWND item = VqFdtDialogItem(Control(), entry.nControlId);
    // An entry with a format shows a plain number, so it is scanned whatever the control's kind,
    // and the choices are not consulted.
    if (entry.pszFormat != nullptr && entry.pszFormat[0] != L'\0') {
        RETURN_IF_FAILED(ScanFormattedNumber(WindowText(item), entry.pszFormat, &number));
    } else {
        const LONG kind = GetDlgItemControlType(entry.nControlId);
        if (ShowsText(kind)) {
            CComBSTR text(WindowText(item).c_str());
            ULONG position = 0;
            // A text that is no choice, such as the out-of-range text, yields no value rather than
            // an error.
            if (!FindEnumListEntryByText(entry.varEnumList, text, &position, &number))
                return S_FALSE;
        } else if (kind == VQFDT_CONTROL_COMBOBOX || kind == VQFDT_CONTROL_LISTBOX) {
            const bool combo = kind == VQFDT_CONTROL_COMBOBOX;
            const LRESULT selected = ::SendMessage(item, combo ? CB_GETCURSEL : LB_GETCURSEL, 0, 0);
            if (selected < 0)
                return S_FALSE;
            number = static_cast<LONG>(
                ::SendMessage(item, combo ? CB_GETITEMDATA : LB_GETITEMDATA, static_cast<WPARAM>(selected), 0));
        } else {
            return S_FALSE;
        }
    }

    VARTYPE type = VT_EMPTY;
    RETURN_IF_FAILED(GetParamType(id, &type));
    CComVariant typed(number);
    // A number that does not fit the parameter's type, such as 300 for a one-byte type, fails
    // here, and the caller's variant is still untouched.
    RETURN_IF_FAILED(VariantChangeType(&typed, &typed, 0, type));
    // Releases what the variant held before the result moves in, so callers must pass an
    // initialised one.
    VariantClear(value);
    return typed.Detach(value);
}

template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::ReadBitEnumParameterDisplayByIndex(ULONG index, VARIANT* value)
{
    using namespace VqFdtEnumerations;
    RETURN_HR_IF(E_POINTER, value == nullptr);
    if (index >= m_nParamCount)
        return S_FALSE;
    const SParamEntry& entry = m_pParamMap[index];
    if (entry.usEnumKind != VQFDT_ENUM_BITS || entry.varEnumList.vt != (VT_ARRAY | VT_BSTR))
        return S_FALSE;
    const ULONG id = entry.ulParamId;

    ULONG bits = 0;
    HWND item = VqFdtDialogItem(Control(), entry.nControlId);
    if (entry.pszFormat != nullptr && entry.pszFormat[0] != L'\0') {
        LONG number = 0;
        RETURN_IF_FAILED(ScanFormattedNumber(WindowText(item), entry.pszFormat, &number));
        bits = static_cast<ULONG>(number);
    } else {
        const LONG kind = GetDlgItemControlType(entry.nControlId);
        if (kind == VQFDT_CONTROL_LISTBOX) {
            const LRESULT count = ::SendMessage(item, LB_GETCOUNT, 0, 0);
            // An error from the box gives up the whole read; a partial set of bits would look like
            // a real value.
            if (count == LB_ERR)
                return S_FALSE;
            for (LRESULT i = 0; i < count; ++i) {
                const LRESULT selected = ::SendMessage(item, LB_GETSEL, static_cast<WPARAM>(i), 0);
                if (selected == LB_ERR)
                    return S_FALSE;
                // Choices may share bits (a "both" choice beside its parts): they combine, never add up.
                if (selected > 0)
                    bits |= static_cast<ULONG>(::SendMessage(item, LB_GETITEMDATA, static_cast<WPARAM>(i), 0));
            }
        } else if (ShowsText(kind)) {
            ULONG count = 0;
            RETURN_IF_FAILED(GetEnumListCount(entry.varEnumList, &count));
            // Each piece between the separators names one whole choice; a choice's text inside another's
            // ("Info" in "Info text") must not count.
            const std::wstring text = WindowText(item);
            // "A | C" with A = 1 and C = 4 gives 5. Pieces that name no choice are passed over,
            // and an empty text reads as 0, a valid value with nothing set.
            for (std::wstring_view piece : SplitBitText(text)) {
                if (piece.empty())
                    continue;
                CComBSTR pieceText(piece);
                ULONG position = 0;
                LONG choice = 0;
                if (FindEnumListEntryByText(entry.varEnumList, pieceText, &position, &choice))
                    bits |= static_cast<ULONG>(choice);
            }
        } else {
            return S_FALSE;
        }
    }

    VARTYPE type = VT_EMPTY;
    RETURN_IF_FAILED(GetParamType(id, &type));
    CComVariant typed(bits);
    RETURN_IF_FAILED(VariantChangeType(&typed, &typed, 0, type));
    VariantClear(value);
    return typed.Detach(value);
}

template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::ReadCheckedEnumDisplay(ULONG index, VARIANT* value, bool* valid,
                                                          HRESULT (CvqFDT_BaseActiveXImpl::*read)(ULONG, VARIANT*))
{
    RETURN_HR_IF(E_INVALIDARG, index >= m_nParamCount);
    RETURN_HR_IF(E_POINTER, valid == nullptr || value == nullptr);
    *valid = false;
    // A failed read and a display without a value both come back as S_FALSE, with the flag already
    // false.
    if ((this->*read)(index, value) != S_OK)
        return S_FALSE;
    CComPtr<IvqFdtValueCheck> check;
    if (!QueryDtm(check))
        return S_FALSE;
    ULONG status = 0;
    // S_OK from this method just says that a value was read and the DTM was asked. The flag
    // carries the verdict, and a check that itself fails counts as not valid.
    const HRESULT hr = check->CheckValue(CComVariant(m_pParamMap[index].ulParamId), *value, &status);
    *valid = SUCCEEDED(hr) && (status & VQFDT_PS_INVALID) == 0;
    return S_OK;
}

template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::ReadEnumParameterDisplayByIndex(ULONG index, VARIANT* value, bool* valid)
{
    // The parameter type of the shared method picks the two-argument overload here, so this does
    // not call itself.
    return ReadCheckedEnumDisplay(index, value, valid, &CvqFDT_BaseActiveXImpl::ReadEnumParameterDisplayByIndex);
}

template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::ReadBitEnumParameterDisplayByIndex(ULONG index, VARIANT* value, bool* valid)
{
    return ReadCheckedEnumDisplay(index, value, valid, &CvqFDT_BaseActiveXImpl::ReadBitEnumParameterDisplayByIndex);
}

template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::GetUnitString(ULONG id, BSTR* unit)
{
    RETURN_HR_IF(E_INVALIDARG, unit == nullptr);
    *unit = nullptr;
    CComPtr<IvqFdtParamInfo> info;
    if (!QueryDtm(info))
        return E_NOINTERFACE;
    CComVariant answer;
    RETURN_IF_FAILED(info->GetInfo(CComVariant(id), CComVariant(VQFDT_INFO_UNIT), &answer));
    // The DTM answers in one of three ways: empty for no unit, a string for a fixed unit, or the
    // number of the parameter that holds the unit. Other types succeed with a null string.
    if (answer.vt == VT_EMPTY)
        return S_FALSE;
    if (answer.vt == VT_BSTR) {
        // The caller receives its own copy and has to free it.
        CComBSTR text(answer.bstrVal);
        *unit = text.Detach();
        return S_OK;
    }
    if (answer.vt != VT_UI4)
        return S_OK;

    // The unit is the current choice of another parameter, read from where this parameter's value lives.
    const ULONG unitId = answer.ulVal;
    // Looks up the parameter being displayed, not the unit parameter, because its online class
    // decides the source; the unit parameter need not be in the map.
    const LONG index = GetParamIndex(id);
    RETURN_HR_IF(E_INVALIDARG, index == -1);
    const bool online = (m_lDialogType & VQFDT_DLG_ONLINE) != 0 ||
                        ((m_lDialogType & VQFDT_DLG_MIXED) != 0 && (m_pParamMap[index].ulClass & VQFDT_PC_ONLINE) != 0);
    CComVariant unitValue;
    if (online)
        RETURN_IF_FAILED(info->GetInfo(CComVariant(unitId), CComVariant(VQFDT_INFO_ONLINE_VALUE), &unitValue));
    else
        RETURN_IF_FAILED(m_spDataSet->GetValue(CComVariant(unitId), &unitValue));
    CComVariant text;
    // The value as plain text is the fallback. If the unit parameter is a list enumeration and has
    // a matching choice, that text replaces it: 1 becomes "bar" if the list says so, while an
    // unlisted 9 stays "9".
    RETURN_IF_FAILED(ChangeFdtVariantType(&text, &unitValue, VT_BSTR));
    CComBSTR unitText(text.bstrVal);

    CComVariant kind;
    RETURN_IF_FAILED(info->GetInfo(CComVariant(unitId), CComVariant(VQFDT_INFO_ENUM_KIND), &kind));
    ULONG kindBits = 0;
    RETURN_IF_FAILED(VariantTo32Bits(kind, &kindBits));
    if (static_cast<USHORT>(kindBits) == VQFDT_ENUM_LIST) {
        CComVariant list;
        RETURN_IF_FAILED(info->GetInfo(CComVariant(unitId), CComVariant(VQFDT_INFO_ENUM_LIST), &list));
        CComVariant number;
        ULONG position = 0;
        CComBSTR choice;
        if (SUCCEEDED(ChangeFdtVariantType(&number, &unitValue, VT_I4)) &&
            FindEnumListEntryByValue(list, number.lVal, &position, &choice))
            unitText.Attach(choice.Detach());
    }
    *unit = unitText.Detach();
    return S_OK;
}

template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::DisplayUnitByID(ULONG id)
{
    CComBSTR unit;
    RETURN_IF_FAILED(GetUnitString(id, &unit));
    const LONG index = GetParamIndex(id);
    // A parameter without a unit arrives here with a null string, as S_FALSE is no failure, and
    // the unit control keeps its present text.
    if (index == -1 || m_pParamMap[index].nUnitControlId == 0 || !unit)
        return S_OK;
    ::SetWindowText(VqFdtDialogItem(Control(), m_pParamMap[index].nUnitControlId), unit);
    return S_OK;
}
