// Operations of later areas that the page pipeline and the HTML view call. Each says which area fills it;
// until then they answer as a page without such content would.
#include "LumivexCtrl.h"

#include "FDT_Toolkit/values/XMLNodeValues.h"

HRESULT CLumivexCtrl::InitParMapFromNode(IXMLDOMNode*)
{
    // The parameter-table area builds the page's Parameter Map.
    return S_OK;
}

HRESULT CLumivexCtrl::InitializeGroupControls(IXMLDOMNode*)
{
    // The embedded-controls area initialises the page's graphs, charts, grids and group displays.
    return S_OK;
}

bool CLumivexCtrl::NodeHasAction(IXMLDOMNode* node, BSTR actionAttribute)
{
    // The actions area decides; an attribute that is present is an action list.
    return node != nullptr && XMLNodeExists(node, actionAttribute);
}

HRESULT CLumivexCtrl::ExecuteAction(ULONG, ULONG)
{
    // The actions area asks the DTM to run the action list.
    return S_OK;
}

HRESULT CLumivexCtrl::UpdateDisplayParameter(IXMLDOMNode*, bool)
{
    // The reading-values area shows the values from the data set or the device.
    return S_OK;
}

HRESULT CLumivexCtrl::RemarkCachedEdits()
{
    // The change-cache area marks the edits that wait to be applied.
    return S_OK;
}

HRESULT CLumivexCtrl::CallDeviceTextsOnBrowserControls()
{
    // The embedded-controls area gives tag, device type, picture and manufacturer to every control.
    return S_OK;
}

HRESULT CLumivexCtrl::StopDynamicUpdate()
{
    // The cyclic-update area parks the cycle times and tells the DTM.
    return S_OK;
}

HRESULT CLumivexCtrl::TranslateHtmlElements()
{
    // The translation area translates the page's texts.
    return S_OK;
}

HRESULT CLumivexCtrl::GetTranslatedString(const wchar_t*, const wchar_t* fallback, BSTR* text)
{
    // The translation area looks the key up in the localisation texts; until then the default.
    RETURN_HR_IF(E_POINTER, text == nullptr);
    *text = SysAllocString(fallback ? fallback : L"");
    return *text ? S_OK : E_OUTOFMEMORY;
}

HRESULT CLumivexCtrl::RemoveOutdatedCachedChanges(LONG, ULONG)
{
    // The change-cache area drops the cached edits of the dialog type being left.
    return S_OK;
}

HRESULT CLumivexCtrl::InitAdditionalStatusbarItems()
{
    // The method-state area adds status item 1024.
    return S_OK;
}

HRESULT CLumivexCtrl::InitializeStatus()
{
    // The tree-status area sets the tree pictures from the parameter status.
    return S_OK;
}

HRESULT CLumivexCtrl::SetOnlineParameterStatus()
{
    // The online-state area enables the parameters that the connected device offers.
    return S_OK;
}

HRESULT CLumivexCtrl::UpdateOnLanguageChanged()
{
    // The translation area renews the tree texts and the shown page in the new language.
    return S_OK;
}

HRESULT CLumivexCtrl::TranslateHelpFile(BSTR*)
{
    // The translation area looks the help file up through the DTM; until then the name stays as given.
    return S_OK;
}
