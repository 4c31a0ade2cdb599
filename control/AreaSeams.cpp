// The seams of the areas still to come. Each says which area fills it; until then it answers as a page
// without such content would.
#include "control/LumivexCtrl.h"

#include "FDT_Toolkit/values/XMLNodeValues.h"
#include "platform/win/WinUser.h"

template <class T>
HRESULT CAreaSeams<T>::CacheChangedValues()
{
    // The apply area takes the DTM's list of changed values into the change cache.
    return S_OK;
}

template <class T>
HRESULT CAreaSeams<T>::UpdateTreeStatus()
{
    // The tree-status area marks the tree items of changed and invalid values.
    return S_OK;
}

template <class T>
HRESULT CAreaSeams<T>::CallDeviceTextsOnBrowserControls()
{
    // The embedded-controls area gives tag, device type, picture and manufacturer to every control.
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
