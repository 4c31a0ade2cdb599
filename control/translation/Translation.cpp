// Translation and help: named strings and the help file from the DTM's localisation document, the shown
// page's fixed texts, and the tree and page after a change of language.
#include "control/translation/Translation.h"

#include "control/LumivexCtrl.h"
#include "control/translation/NamedStrings.h"

#include "FDT_Toolkit/include/VqFdtResourceNames.h"
#include "FDT_Toolkit/interfaces/IvqFdtTranslationService.h"
#include "FDT_Toolkit/values/FdtText.h"
#include "platform/com/ComVariant.h"

namespace {

constexpr const wchar_t* kStringListPath = L"localization/StringList/%s";
constexpr const wchar_t* kIdentificationAttribute = L"Identification";
constexpr const wchar_t* kRuntimeErrorTag = L"h3";

// The help file's node by FDT application id.
const wchar_t* HelpFileNode(LONG application)
{
    switch (application) {
    case 8: return L"/HelpFile_Observe";
    case 10: return L"/HelpFile_OfflineParameterize";
    case 12: return L"/HelpFile_OnlineParameterize";
    case 13: return L"/HelpFile_MainOperation";
    default: return L"/HelpFile";
    }
}

}  // namespace

template <class T>
HRESULT CTranslation<T>::GetTranslatedString(BSTR key, BSTR* text)
{
    RETURN_HR_IF(E_INVALIDARG, text == nullptr);
    IvqFdtDataSet* dtm = Control().GetDataSet();
    CComPtr<IvqFdtTranslationService> service;
    if (dtm == nullptr || FAILED(dtm->QueryInterface(&service)) || !service)
        return E_NOINTERFACE;
    CComBSTR path;
    RETURN_IF_FAILED(FormatFdtBSTR(&path, kStringListPath, key ? key : L""));
    VARIANT_BOOL found = VARIANT_FALSE;
    CComBSTR answer;
    const HRESULT hr = service->GetText(path, &answer, &found);
    // A text the service did not find is no translation, whatever the call answered.
    if (!found)
        return E_INVALIDARG;
    RETURN_IF_FAILED(hr);
    *text = answer.Detach();
    return hr;
}

template <class T>
HRESULT CTranslation<T>::GetTranslatedString(const wchar_t* key, const wchar_t* fallback, BSTR* text)
{
    RETURN_HR_IF(E_POINTER, text == nullptr);
    *text = nullptr;
    CComBSTR keyText(key ? key : L"");
    CComBSTR translated;
    if (FAILED(Control().GetTranslatedString(static_cast<BSTR>(keyText), &translated)) || !translated)
        translated = fallback ? fallback : L"";
    *text = translated.Detach();
    return *text ? S_OK : E_OUTOFMEMORY;
}

template <class T>
HRESULT CTranslation<T>::TranslateHelpFile(BSTR* file)
{
    RETURN_HR_IF(E_POINTER, file == nullptr);
    IvqFdtDataSet* dtm = Control().GetDataSet();
    CComPtr<IvqFdtTranslationService> service;
    if (dtm == nullptr || FAILED(dtm->QueryInterface(&service)) || !service)
        return S_OK;
    CComBSTR className;
    const HRESULT named = Control().GetFullUserTypeName(&className);
    if (FAILED(named) || !className)
        return named;
    // The class name is put in as text: it is never read as a format.
    const std::wstring path = L"localization/ActiveXList/ActiveX[@classname=\"" + className.Str() + L"\"]" +
                              HelpFileNode(Control().GetApplicationId());
    VARIANT_BOOL found = VARIANT_FALSE;
    CComBSTR answer;
    if (FAILED(service->GetText(CComBSTR(path), &answer, &found)) || !found || !answer)
        return S_OK;
    // The name comes from the DTM's document and is opened from the resource folder: it may not leave it.
    RETURN_HR_IF(E_ACCESSDENIED, !IsNameInsideResourceFolder(answer.View()));
    SysFreeString(*file);
    *file = answer.Detach();
    return S_OK;
}

template <class T>
HRESULT CTranslation<T>::TranslateHtmlElements()
{
    IHTMLDocument2* document = Control().PageDocument();
    RETURN_HR_IF(E_UNEXPECTED, document == nullptr);
    CComPtr<IHTMLElementCollection> all;
    if (FAILED(document->get_all(&all)) || !all)
        return S_OK;
    TranslateHtmlElement(all, CComBSTR(kRuntimeErrorTag), CComBSTR(NamedStrings::kRuntimeError.key),
                         CComBSTR(NamedStrings::kRuntimeError.text));
    return S_OK;
}

template <class T>
HRESULT CTranslation<T>::TranslateHtmlElement(IHTMLElementCollection* all, BSTR tag, BSTR key, BSTR defaultText)
{
    RETURN_HR_IF(E_POINTER, all == nullptr);
    CComPtr<IDispatch> tagged;
    if (FAILED(all->tags(CComVariant(tag ? tag : L""), &tagged)) || !tagged)
        return S_OK;
    CComQIPtr<IHTMLElementCollection> elements(tagged);
    LONG count = 0;
    if (!elements || FAILED(elements->get_length(&count)) || count <= 0)
        return S_OK;
    CComBSTR text;
    if (FAILED(Control().GetTranslatedString(key, &text)) || !text)
        text = defaultText ? defaultText : L"";
    const CComBSTR attribute(kIdentificationAttribute);
    const std::wstring_view wanted = key ? std::wstring_view(key, SysStringLen(key)) : std::wstring_view();
    for (LONG index = 0; index < count; ++index) {
        CComPtr<IDispatch> item;
        elements->item(CComVariant(static_cast<int>(index)), CComVariant(0), &item);
        CComQIPtr<IHTMLElement> element(item);
        if (!element)
            continue;
        CComVariant identification;
        if (FAILED(element->getAttribute(attribute, 0, &identification)) || identification.vt != VT_BSTR)
            continue;
        // The translation is text from the DTM's document, never markup for the page.
        if (CComBSTR(identification.bstrVal).View() == wanted)
            element->put_innerText(text);
    }
    return S_OK;
}

template <class T>
HRESULT CTranslation<T>::UpdateOnLanguageChanged()
{
    return TranslateTreeFromDocument(Control().MenuDocument());
}

template <class T>
HRESULT CTranslation<T>::TranslateTreeFromDocument(IXMLDOMDocument2* document)
{
    CComPtr<IXMLDOMNode> root;
    Control().SelectRootMenu(document, &root);
    if (!root)
        return S_OK;
    // The removal pass renews every remaining item's text from its node's label.
    RETURN_IF_FAILED(Control().RemoveAllInvalidTreeNodes(document));
    Control().SetTreeRootNode(root);
    // The shown page is built again in the new language. It is left first, as every other road to a page
    // leaves the old one: its embedded controls are stopped or released and their EXIT actions run before
    // the new page's INIT actions, and the cyclic update is stopped before it starts again.
    const LONG shown = Control().ShownGroupId();
    if (shown != -1 && Control().PageDocument() != nullptr)
        Control().StopDisplayGroup(static_cast<ULONG>(shown));
    return Control().DisplayNewGroup(static_cast<ULONG>(shown));
}

template class CTranslation<CLumivexCtrl>;
