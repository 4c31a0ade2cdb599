// The commands that go to every embedded control of the shown page.
#include "control/display/BrowserControlCommands.h"

#include "FDT_Toolkit/interfaces/IvqFDTParamGroupDisplay.h"
#include "FDT_Toolkit/interfaces/IvqFdtTranslationEvent.h"
#include "FDT_Toolkit/values/VAPacker.h"
#include "control/LumivexCtrl.h"

namespace {

// The identification entries of the Parameter Map whose values are the device texts.
constexpr ULONG kTagId = 996;
constexpr ULONG kDeviceTypeId = 990;
constexpr ULONG kDevicePictureId = 980;
constexpr ULONG kManufacturerId = 981;

// The OBJECT elements of a page document; null when it has none.
CComPtr<IHTMLElementCollection> PageObjects(IHTMLDocument2* document)
{
    // Goes through the collection of all elements and filters it by tag name. If the filter fails,
    // the dispatch pointer stays null and the query on it gives null as well, so callers need one
    // test only.
    CComPtr<IHTMLElementCollection> all;
    if (document == nullptr || FAILED(document->get_all(&all)) || !all)
        return nullptr;
    CComPtr<IDispatch> objects;
    all->tags(CComVariant(L"OBJECT"), &objects);
    return CComQIPtr<IHTMLElementCollection>(objects);
}

}  // namespace

// Fetches the document from the browser on every call, so a walk sees the page shown at that
// moment. A missing browser or a document that is not HTML is an error, while a page without a
// collection of objects is a success with nothing to do. The operations return nothing, so their
// failures do not show in the result.
template <class T>
HRESULT CBrowserControlCommands<T>::CallFunctionOnBrowserControls(BrowserControlOperation operation)
{
    IWebBrowser2* browser = Control().WebBrowser();
    RETURN_HR_IF(E_UNEXPECTED, browser == nullptr);
    CComPtr<IDispatch> documentDispatch;
    RETURN_IF_FAILED(browser->get_Document(&documentDispatch));
    CComQIPtr<IHTMLDocument2> document(documentDispatch);
    RETURN_HR_IF(E_NOINTERFACE, !document);
    CComPtr<IHTMLElementCollection> objects = PageObjects(document);
    if (!objects)
        return S_OK;
    // Stays 0 if the length cannot be read, and the loop then does not run.
    LONG count = 0;
    objects->get_length(&count);
    for (LONG index = 0; index < count; ++index) {
        // Declared inside the loop so that each pass starts with an empty pointer and releases its
        // control at the end. An element that cannot be fetched is passed on as null, which the
        // operations must accept.
        CComPtr<IDispatch> control;
        if (FAILED(objects->item(CComVariant(static_cast<int>(index)), CComVariant(0), &control)))
            control = nullptr;
        (this->*operation)(control);
    }
    return S_OK;
}

// The query for the interface is the filter: a null control and an object of another kind both
// drop out here. The answer of SetProperty is not passed on, so one control that refuses the text
// does not keep it from the next.
template <class T>
void CBrowserControlCommands<T>::SetTextOnControl(IDispatch* control, LONG code, const CComBSTR& text)
{
    CComQIPtr<IvqFDTParamGroupDisplay> display(control);
    if (!display)
        return;
    VARIANT_BOOL ok = VARIANT_FALSE;
    // A text never set is a null pointer; it is replaced so that the control receives a string
    // variant in any case.
    display->SetProperty(code, CComVariant(text.m_str ? text.m_str : L""), &ok);
}

// This and the next three differ only in property code and member. They exist as separate methods
// because the walk takes a member pointer that accepts nothing but the control.
template <class T>
void CBrowserControlCommands<T>::SetTagOnControl(IDispatch* control)
{
    SetTextOnControl(control, VQFDT_PGD_TAG, m_bstrTag);
}

template <class T>
void CBrowserControlCommands<T>::SetDeviceTypeOnControl(IDispatch* control)
{
    SetTextOnControl(control, VQFDT_PGD_DEVICE_TYPE, m_bstrDeviceType);
}

template <class T>
void CBrowserControlCommands<T>::SetDevicePictureOnControl(IDispatch* control)
{
    SetTextOnControl(control, VQFDT_PGD_DEVICE_PICTURE, m_bstrDevicePicture);
}

template <class T>
void CBrowserControlCommands<T>::SetManufacturerOnControl(IDispatch* control)
{
    SetTextOnControl(control, VQFDT_PGD_MANUFACTURER, m_bstrManufacturer);
}

// Sends the repeat count and the method's data as one packed value. It is packed anew for each
// display of the walk, from what the control holds at that time.
template <class T>
void CBrowserControlCommands<T>::SetMethodResultOnControl(IDispatch* control)
{
    CComQIPtr<IvqFDTParamGroupDisplay> display(control);
    if (!display)
        return;
    CComVariant packed;
    if (!PackAddressedMsgDoc(CComVariant(Control().MethodRepeats()), Control().MethodData(), &packed))
        return;
    VARIANT_BOOL ok = VARIANT_FALSE;
    display->SetProperty(VQFDT_PGD_METHOD_RESULT, packed, &ok);
}

// Sends the texts as last kept, including those not set yet, so a newly shown page catches up with
// values that came before it. The results of the walks are dropped: without a browser the answer
// is still S_OK.
template <class T>
HRESULT CBrowserControlCommands<T>::CallDeviceTextsOnBrowserControls()
{
    CallFunctionOnBrowserControls(&CBrowserControlCommands::SetTagOnControl);
    CallFunctionOnBrowserControls(&CBrowserControlCommands::SetDeviceTypeOnControl);
    CallFunctionOnBrowserControls(&CBrowserControlCommands::SetDevicePictureOnControl);
    CallFunctionOnBrowserControls(&CBrowserControlCommands::SetManufacturerOnControl);
    return S_OK;
}

template <class T>
HRESULT CBrowserControlCommands<T>::DisplayParameterWithDeviceTexts(ULONG id, VARIANT value)
{
    // Ties each parameter id to the member that keeps its text and to the operation that sends it.
    // With the id 990 the second row matches: the value is kept in m_bstrDeviceType and
    // SetDeviceTypeOnControl runs on each object.
    const struct {
        ULONG id;
        CComBSTR CBrowserControlCommands::*text;
        BrowserControlOperation operation;
    } deviceTexts[] = {
        {kTagId, &CBrowserControlCommands::m_bstrTag, &CBrowserControlCommands::SetTagOnControl},
        {kDeviceTypeId, &CBrowserControlCommands::m_bstrDeviceType, &CBrowserControlCommands::SetDeviceTypeOnControl},
        {kDevicePictureId, &CBrowserControlCommands::m_bstrDevicePicture,
         &CBrowserControlCommands::SetDevicePictureOnControl},
        {kManufacturerId, &CBrowserControlCommands::m_bstrManufacturer,
         &CBrowserControlCommands::SetManufacturerOnControl},
    };
    for (const auto& deviceText : deviceTexts) {
        if (deviceText.id != id)
            continue;
        CComVariant text;
        // A value that is no text keeps the text shown so far.
        if (SUCCEEDED(text.ChangeType(VT_BSTR, &value))) {
            // The member must be set before the walk, because the operation reads the text from
            // there and has no parameter for it.
            this->*deviceText.text = text.bstrVal;
            CallFunctionOnBrowserControls(deviceText.operation);
        }
        break;
    }
    // Runs for every id, device texts included, and gets the value as it came in rather than the
    // converted text.
    return Control().DisplayPageParameterByID(id, value);
}

template <class T>
HRESULT CBrowserControlCommands<T>::TranslateBrowserControls()
{
    CComPtr<IHTMLElementCollection> objects = PageObjects(Control().PageDocument());
    if (!objects)
        return S_OK;
    // Remains S_OK when no object of the page takes the language.
    HRESULT result = S_OK;
    LONG count = 0;
    objects->get_length(&count);
    for (LONG index = 0; index < count; ++index) {
        CComPtr<IDispatch> control;
        objects->item(CComVariant(static_cast<int>(index)), CComVariant(0), &control);
        // An item that could not be fetched is null and is skipped, just like a control without
        // this interface.
        if (CComQIPtr<IvqFdtTranslationEvent> translation(control); translation)
            result = translation->OnLanguageChanged(static_cast<LONG>(Control().GetLanguage()));
    }
    return result;
}

// Makes the bodies above available to the other sources that use the control class.
template class CBrowserControlCommands<CLumivexCtrl>;
