// Status pictures.
#include "control/LumivexCtrl.h"

#include <cwchar>
#include <iterator>

#include "FDT_Toolkit/values/FdtVariantConversion.h"
#include "platform/com/ComVariant.h"

namespace {

constexpr ULONG kPeriodicCycle = 5000;
constexpr LONG kDtmStateConnected = 12;
constexpr ULONG kClassQualityUnknown = 0x1;

constexpr SStatusPictureRule kInvalid{L"res:/CUS/#221", L"InvalidValue", L"Invalid Value: ", L"white", true, false};
constexpr SStatusPictureRule kModified{L"res:/CUS/#223", L"Valuemodified", L"Value modified.", L"yellow", false, false};
constexpr SStatusPictureRule kLocal{L"res:/CUS/#220", L"LocalVariable", L"Local Variable", L"white", false, false};
constexpr SStatusPictureRule kQualityUnknown{L"res:/CUS/#222", L"Qualityofvalueunknown", L"Quality of value unknown.",
                                             L"white", false, false};
constexpr SStatusPictureRule kPeriodicOutOfRange{L"res:/CUS/#221", L"InvalidValueperiodicallyupdated",
                                                 L"Value periodically updated (%d ms), but currently out of range!",
                                                 L"white", false, true};
constexpr SStatusPictureRule kPeriodic{L"res:/CUS/#224", L"Valueperiodicallyupdated",
                                       L"Value periodically updated. (%d ms)", L"white", false, true};
constexpr SStatusPictureRule kBlank{L"res:/CUS/#220", nullptr, L"", L"white", false, false};
constexpr const wchar_t* kWriteOnlyPicture = L"res:/CUS/#230";
constexpr const wchar_t* kWriteOnlyKey = L"WriteOnlyParameter";
constexpr const wchar_t* kWriteOnlyText = L"WriteOnly Parameter";

std::wstring TextOf(const VARIANT& value)
{
    if (value.vt != VT_BSTR || value.bstrVal == nullptr)
        return std::wstring();
    return std::wstring(value.bstrVal, SysStringLen(value.bstrVal));
}

// The elements of a collection with the tag, as a collection; null when there is none.
CComPtr<IHTMLElementCollection> Tagged(IDispatch* children, const wchar_t* tag)
{
    CComQIPtr<IHTMLElementCollection> collection(children);
    if (!collection)
        return nullptr;
    CComPtr<IDispatch> tagged;
    if (FAILED(collection->tags(CComVariant(tag), &tagged)) || !tagged)
        return nullptr;
    return CComQIPtr<IHTMLElementCollection>(tagged);
}

CComPtr<IHTMLElement> ItemAt(IHTMLElementCollection* collection, LONG position)
{
    CComPtr<IDispatch> item;
    if (collection == nullptr || FAILED(collection->item(CComVariant(position), CComVariant(0), &item)) || !item)
        return nullptr;
    return CComQIPtr<IHTMLElement>(item);
}

CComPtr<IDispatch> ChildrenOf(IHTMLElement* element)
{
    CComPtr<IDispatch> children;
    if (element == nullptr || FAILED(element->get_children(&children)))
        return nullptr;
    return children;
}

}  // namespace

SStatusPictureRule ChooseStatusPictureRule(ULONG status, ULONG classFlags, ULONG cycleTime, LONG dialogType,
                                           LONG dtmState)
{
    SStatusPictureRule rule = kBlank;
    const bool periodic =
        (classFlags & VQFDT_PC_DYNAMIC) != 0 && cycleTime == kPeriodicCycle && dtmState == kDtmStateConnected;
    const bool notReadOnline = (status & VQFDT_PS_NOT_READ) != 0 && dialogType != VQFDT_DLG_OFFLINE;
    if ((status & VQFDT_PS_INVALID) != 0)
        rule = kInvalid;
    else if ((status & (VQFDT_PS_CHANGED | VQFDT_PS_DIFFERS)) != 0)
        rule = kModified;
    else if (notReadOnline)
        rule = (classFlags & kClassQualityUnknown) != 0 ? kQualityUnknown : kLocal;
    else if (periodic)
        rule = (status & VQFDT_PS_OUT_OF_RANGE) != 0 ? kPeriodicOutOfRange : kPeriodic;
    if ((status & VQFDT_PS_READABLE) == 0) {
        rule.picture = kWriteOnlyPicture;
        rule.titleKey = kWriteOnlyKey;
        rule.titleText = kWriteOnlyText;
        rule.showsValue = false;
        rule.showsCycle = false;
    }
    return rule;
}

std::wstring ReplaceFirstNumberMark(std::wstring text, ULONG number)
{
    const size_t mark = text.find(L"%d");
    if (mark != std::wstring::npos)
        text.replace(mark, 2, std::to_wstring(number));
    return text;
}

template <class T>
std::wstring CStatusPictures<T>::InvalidValueText(IHTMLElement* element, ULONG id, bool fromCache)
{
    // A password is never shown, not even in a tooltip.
    CComVariant type;
    if (element != nullptr && SUCCEEDED(element->getAttribute(CComBSTR(L"type"), 0, &type)) &&
        TextOf(type) == L"password")
        return std::wstring();
    CComVariant value;
    ULONG flags = 0;
    // The rejected edit, which the DTM does not keep; without one, the DTM's value.
    const bool cached =
        SUCCEEDED(Control().ChangeCache().GetParamFromCache(Control().GetDialogType(), id, &value, &flags));
    if (!cached) {
        value.Clear();
        if (fromCache || FAILED(Control().GetParamValue(id, &value)))
            return std::wstring();
    }
    CComVariant text;
    if (FAILED(ChangeFdtVariantType(&text, &value, VT_BSTR, 0, 0)))
        return std::wstring();
    return TextOf(text);
}

template <class T>
void CStatusPictures<T>::ApplyStatusPicture(IHTMLElement* picture, IHTMLElement* element, long index, bool fromCache)
{
    const SParamEntry& entry = Control().GetParamMap()[index];
    const ULONG id = entry.ulParamId;
    const SStatusPictureRule rule = ChooseStatusPictureRule(entry.ulStatus, entry.ulClass, entry.ulCycleTime,
                                                            Control().GetDialogType(), Control().GetDTMState());
    std::wstring title;
    if (rule.titleKey != nullptr) {
        CComBSTR translated;
        Control().GetTranslatedString(rule.titleKey, rule.titleText, &translated);
        title.assign(translated.m_str ? translated.m_str : L"", translated.Length());
    }
    if (rule.showsCycle)
        title = ReplaceFirstNumberMark(std::move(title), entry.ulCycleTime);
    if (rule.showsValue)
        title += InvalidValueText(element, id, fromCache);

    picture->setAttribute(CComBSTR(L"src"), CComVariant(rule.picture), 1);
    picture->setAttribute(CComBSTR(L"title"), CComVariant(title.c_str()), 1);
    CComPtr<IHTMLStyle> style;
    if (SUCCEEDED(element->get_style(&style)) && style)
        style->put_backgroundColor(CComVariant(rule.background));
}

template <class T>
HRESULT CStatusPictures<T>::UpdateStatusPicture(IHTMLElement* element, long index)
{
    RETURN_HR_IF(E_FAIL, element == nullptr);
    RETURN_HR_IF(E_INVALIDARG, Control().GetParamMap() == nullptr || index < 0 ||
                                   static_cast<ULONG>(index) >= Control().GetParamCount());
    CComPtr<IHTMLElement> parent;
    RETURN_HR_IF(E_FAIL, FAILED(element->get_parentElement(&parent)) || !parent);
    CComPtr<IDispatch> siblings = ChildrenOf(parent);
    RETURN_HR_IF(E_FAIL, !siblings);
    CComPtr<IHTMLElementCollection> spans = Tagged(siblings, L"span");
    RETURN_HR_IF(E_FAIL, !spans);
    CComPtr<IHTMLElement> span = ItemAt(spans, 0);
    RETURN_HR_IF(E_FAIL, !span);
    CComPtr<IDispatch> spanChildren = ChildrenOf(span);
    RETURN_HR_IF(E_FAIL, !spanChildren);
    CComPtr<IHTMLElementCollection> labels = Tagged(spanChildren, L"label");
    LONG count = 0;
    if (!labels || FAILED(labels->get_length(&count)))
        count = 0;
    for (LONG i = 0; i < count; ++i) {
        CComPtr<IHTMLElement> label = ItemAt(labels, i);
        CComPtr<IDispatch> labelChildren = ChildrenOf(label);
        CComPtr<IHTMLElement> picture = ItemAt(Tagged(labelChildren, L"IMG"), 0);
        if (picture)
            ApplyStatusPicture(picture, element, index, false);
    }
    return S_OK;
}

template <class T>
HRESULT CStatusPictures<T>::UpdateStatusImageById(IHTMLElement* element, long index)
{
    RETURN_HR_IF(E_INVALIDARG, Control().GetParamMap() == nullptr || index < 0 ||
                                   static_cast<ULONG>(index) >= Control().GetParamCount());
    RETURN_HR_IF(E_POINTER, element == nullptr);
    IWebBrowser2* browser = Control().WebBrowser();
    RETURN_HR_IF(E_UNEXPECTED, browser == nullptr);
    CComPtr<IDispatch> dispatch;
    RETURN_IF_FAILED(browser->get_Document(&dispatch));
    CComQIPtr<IHTMLDocument3> document(dispatch);
    RETURN_HR_IF(E_NOINTERFACE, !document);
    wchar_t id[32];
    std::swprintf(id, std::size(id), L"%u_Status",
                  static_cast<unsigned>(Control().GetParamMap()[index].nControlId));
    CComPtr<IHTMLElement> picture;
    RETURN_IF_FAILED(document->getElementById(CComBSTR(id), &picture));
    if (!picture)
        return S_OK;
    ApplyStatusPicture(picture, element, index, true);
    return S_OK;
}

template class CStatusPictures<CLumivexCtrl>;
