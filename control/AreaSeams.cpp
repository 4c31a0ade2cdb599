// The seams of the areas still to come. Each says which area fills it; until then it answers as a page
// without such content would.
#include "control/LumivexCtrl.h"

#include "FDT_Toolkit/values/XMLNodeValues.h"
#include "platform/win/WinUser.h"

template <class T>
HRESULT CAreaSeams<T>::InitParMapFromNode(IXMLDOMNode*)
{
    // The parameter-table area builds the page's Parameter Map.
    return S_OK;
}

template <class T>
HRESULT CAreaSeams<T>::PerformAction(IXMLDOMNode*, ULONG)
{
    // The actions area asks the DTM to run the node's action list; a node without one succeeds.
    return S_OK;
}

template <class T>
bool CAreaSeams<T>::NodeHasAction(IXMLDOMNode* node, BSTR actionAttribute)
{
    // The actions area decides; an attribute that is present is an action list.
    return node != nullptr && XMLNodeExists(node, actionAttribute);
}

template <class T>
HRESULT CAreaSeams<T>::ExecuteAction(ULONG, ULONG)
{
    // The actions area asks the DTM to run the action list.
    return S_OK;
}

template <class T>
HRESULT CAreaSeams<T>::UpdateDisplayParameter(IXMLDOMNode*, bool)
{
    // The reading-values area shows the values from the data set or the device.
    return S_OK;
}

template <class T>
HRESULT CAreaSeams<T>::RemarkCachedEdits()
{
    // The change-cache area marks the edits that wait to be applied.
    return S_OK;
}

template <class T>
HRESULT CAreaSeams<T>::CallDeviceTextsOnBrowserControls()
{
    // The embedded-controls area gives tag, device type, picture and manufacturer to every control.
    return S_OK;
}

template <class T>
HRESULT CAreaSeams<T>::StopDynamicUpdate()
{
    // The cyclic-update area parks the cycle times and tells the DTM.
    return S_OK;
}

template <class T>
HRESULT CAreaSeams<T>::TranslateHtmlElements()
{
    // The translation area translates the page's texts.
    return S_OK;
}

template <class T>
HRESULT CAreaSeams<T>::GetTranslatedString(const wchar_t*, const wchar_t* fallback, BSTR* text)
{
    // The translation area looks the key up in the localisation texts; until then the default.
    RETURN_HR_IF(E_POINTER, text == nullptr);
    *text = SysAllocString(fallback ? fallback : L"");
    return *text ? S_OK : E_OUTOFMEMORY;
}

template <class T>
HRESULT CAreaSeams<T>::RemoveOutdatedCachedChanges(LONG, ULONG)
{
    // The change-cache area drops the cached edits of the dialog type being left.
    return S_OK;
}

template <class T>
HRESULT CAreaSeams<T>::InitAdditionalStatusbarItems()
{
    // The method-state area adds status item 1024.
    return S_OK;
}

template <class T>
HRESULT CAreaSeams<T>::InitializeStatus()
{
    // The tree-status area sets the tree pictures from the parameter status.
    return S_OK;
}

template <class T>
HRESULT CAreaSeams<T>::SetOnlineParameterStatus()
{
    // The online-state area enables the parameters that the connected device offers.
    return S_OK;
}

template <class T>
HRESULT CAreaSeams<T>::UpdateOnLanguageChanged()
{
    // The translation area renews the tree texts and the shown page in the new language.
    return S_OK;
}

template <class T>
HRESULT CAreaSeams<T>::TranslateHelpFile(BSTR*)
{
    // The translation area looks the help file up through the DTM; until then the name stays as given.
    return S_OK;
}

template <class T>
HRESULT CAreaSeams<T>::DisplayDocumentValues(IXMLDOMNode*, ULONG, bool)
{
    // The reading-values area shows the values the document carries.
    return S_OK;
}

template <class T>
HRESULT CAreaSeams<T>::RegisterDynamicVariables(IXMLDOMNode*)
{
    // The cyclic-update area registers the page's periodic parameters again.
    return S_OK;
}

template <class T>
HRESULT CAreaSeams<T>::DisplayOptions()
{
    // The buttons-and-options area shows the root menu's option buttons.
    return S_OK;
}

template <class T>
void CAreaSeams<T>::EndTimedMethodCall(HWND dialog)
{
    if (m_nMethodTimer == 0)
        return;
    if (dialog)
        ::KillTimer(dialog, m_nMethodTimer);
    m_nMethodTimer = 0;
    m_nMethodRepeats = 0;
    m_nMethodItemId = 0;
    m_nMethodRequester = 0;
}

template class CAreaSeams<CLumivexCtrl>;
