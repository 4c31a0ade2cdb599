#pragma once
// Values in the page: the page entries of the Parameter Map (index 6 and up) are shown in and read back
// from the page's HTML elements and embedded display controls; read-back text becomes the parameter's
// value type; a parameter's status and stored value come from the DTM's EDD services. Entries 0 to 5 stay
// with the toolkit's dialog items.
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/browser/MsHtml.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Variant.h"
#include "platform/win/WinTypes.h"

// What a password input shows in place of the value, which never reaches the page.
inline constexpr const wchar_t* kPasswordPlaceholder = L"mask5907";

// "nan" shows as "NaN", "inf" and "+inf" as ">>>", "-inf" as "<<<" (compared without regard to case);
// any other value is left as it is. E_UNEXPECTED without a value.
HRESULT ConvertSpecialFloatText(VARIANT* value);

// The key of an enumerator in its tooltip's id, escaped as the page stylesheets escape it.
std::wstring TooltipKey(std::wstring_view value);

template <class T>
class CPageValues {
public:
    // The page element whose id is the number's decimal text. E_INVALIDARG without the out argument,
    // E_UNEXPECTED without a browser, E_NOINTERFACE without a page document, E_FAIL when there is none.
    HRESULT GetHtmlElement(ULONG number, IHTMLElement** element);
    // Writes a value into an HTML value element by its kind; the XML id names the select whose tooltip
    // follows the new value.
    HRESULT WriteValueToHtmlElement(IHTMLElement* element, VARIANT value, ULONG xmlId);
    // The control's display and read-back of a Parameter Map entry (the toolkit's for entries 0 to 5).
    HRESULT DisplayPageParameterByIndex(ULONG index, VARIANT value);
    HRESULT ReadPageParameterDisplayByIndex(ULONG index, VARIANT* value);
    // Every entry with the id, in table order, found through the table's index: what a scan by id does.
    // Display stops at the first failure; the status goes to every entry and the last answer counts.
    HRESULT DisplayPageParameterByID(ULONG id, VARIANT value);
    HRESULT SetPageParameterStatusByID(ULONG id, ULONG status);
    // Read-back text in the parameter's value type; E_FAIL without a DTM.
    HRESULT ConvertTextToParameterType(ULONG id, BSTR text, const wchar_t* format, VARIANT* value);
    // A parameter's status word and stored value from the DTM's EDD services.
    HRESULT GetPageParamStatus(ULONG id, ULONG* status);
    HRESULT GetPageParamValue(ULONG id, VARIANT* value);
    // Tells the display control that shows the parameter to apply its value.
    HRESULT ApplyParamGroupControl(ULONG id);
    // Renews the tooltip call of the select with that ParId (-1: of every select with one) to name its
    // selected value.
    void VerifyEnumerationTooltip(LONG xmlId);
    // A new page is in the browser: the selects are found afresh.
    void ForgetPageSelects() { m_selects.clear(), m_firstSelectOfKey.clear(), m_selectsIndexed = false; }

protected:
    CPageValues() = default;
    ~CPageValues() = default;

private:
    T& Control() { return static_cast<T&>(*this); }
    HRESULT FindPageElement(ULONG number, IHTMLElement** element);
    void IndexPageSelects();
    HRESULT RenewTooltip(IHTMLElement* select);
    HRESULT ReadPassword(ULONG id, VARIANT* value);

    // The page's selects that carry a ParId, in document order, and the first of each ParId.
    std::vector<std::pair<std::wstring, CComPtr<IHTMLElement>>> m_selects;
    std::unordered_map<std::wstring, size_t> m_firstSelectOfKey;
    bool m_selectsIndexed = false;
};
