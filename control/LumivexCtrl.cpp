/*
 * Sets up the control's dialog ids and starting dialog type, runs its lifetime by reference count,
 * and answers the toolkit's requests for fixed tables and ids. Create hands out the first
 * reference; the Release that drops the last one deletes the object, and the destructor takes a
 * remaining dialog window down. The areas share the helpers at the end, of which GetEddServices
 * works only while m_spDataSet is set.
 */
#include "LumivexCtrl.h"

#include <new>

#include "control/module/LumivexClassIds.h"
#include "resources/LumivexResources.h"

namespace {

constexpr UINT kStatusBarMap[] = {IDC_FDTSTATUSBARCTRL1, 0};
// Counts the closing 0 too: one status bar id plus the terminator makes 2.
constexpr UINT kStatusBarMapCount = 2;

constexpr SVqFdtTranslationMapEntry kTranslationMap[] = {
    {IDOK, L"IDOK"},
    {IDCANCEL, L"IDCANCEL"},
    {IDCLOSE, L"IDCLOSE"},
    {IDHELP, L"IDHELP"},
    {VQFDT_BUTTON_ID_APPLY, L"VQFDT_BUTTON_ID_APPLY"},
    {IDC_BTN_RECONNECT, L"IDC_BTN_RECONNECT"},
    {IDC_FDTPARAMIDENTCTRL1, L"IDC_FDTPARAMIDENTCTRL1"},
    {0, nullptr},
};

}  // namespace

CLumivexCtrl::CLumivexCtrl()
{
    SetControlIds(IDC_TREE, IDC_EXPLORER1, IDOK, IDCANCEL, VQFDT_BUTTON_ID_APPLY, IDC_BTN_HELP);
    // The pages read their values themselves; the tree level's parameter/value list is not used.
    m_bNoValueList = 1;
    // The control starts as an online dialog; Init chooses again from the called function.
    SetDialogType(VQFDT_DLG_ONLINE);
}

CLumivexCtrl::~CLumivexCtrl()
{
    // The dialog must not reach a control that is gone.
    if (m_hWnd)
        CompositeControl::DestroyWindow();
}

CComPtr<CLumivexCtrl> CLumivexCtrl::Create()
{
    // The count starts at 0 and the smart pointer raises it to 1; a failed allocation gives a null
    // pointer, which callers must check.
    return CComPtr<CLumivexCtrl>(new (std::nothrow) CLumivexCtrl());
}

// ---- COM identity ------------------------------------------------------------------------------------

ULONG CLumivexCtrl::Release()
{
    // Kept in a local because the member is gone after the delete.
    const ULONG left = --m_references;
    if (left == 0)
        delete this;
    return left;
}

// ---- What the toolkit calls on the control -------------------------------------------------------------

const UINT* CLumivexCtrl::GetStatusBarMap(UINT* count)
{
    if (count)
        *count = kStatusBarMapCount;
    return kStatusBarMap;
}

HRESULT CLumivexCtrl::GetAmbientUserMode(BOOL& userMode)
{
    userMode = TRUE;
    // The failure tells the caller not to rely on the TRUE set above.
    return E_FAIL;
}

HRESULT CLumivexCtrl::InPlaceActivate(LONG)
{
    // A success code, so FAILED() does not catch it.
    return S_FALSE;
}

const SVqFdtTranslationMapEntry* CLumivexCtrl::GetTranslationMap()
{
    return kTranslationMap;
}

const CLSID& CLumivexCtrl::GetObjectCLSID()
{
    return CLSID_LumivexCtrl;
}

// ---- Shared helpers ---------------------------------------------------------------------------------------

HRESULT CLumivexCtrl::GetEddServices(IvqFdtEddServices** services) const
{
    RETURN_HR_IF(E_POINTER, services == nullptr);
    *services = nullptr;
    RETURN_HR_IF(E_NOINTERFACE, !m_spDataSet);
    CComPtr<IvqFdtEddServices> answered;
    const HRESULT hr = m_spDataSet->QueryInterface(&answered);
    RETURN_HR_IF(E_NOINTERFACE, FAILED(hr) || !answered);
    *services = answered.Detach();
    return S_OK;
}

HMODULE CLumivexCtrl::ResourceModule() const
{
    return LumivexResourceModule();
}

HRESULT CLumivexCtrl::LoadDocumentText(BSTR text, IXMLDOMDocument2** document)
{
    RETURN_HR_IF(E_POINTER, document == nullptr);
    VARIANT_BOOL loaded = VARIANT_FALSE;
    CComPtr<IXMLDOMDocument2> loadedDocument;
    RETURN_IF_FAILED(LoadXMLDocument(text, &loadedDocument, &loaded, true));
    RETURN_HR_IF(E_FAIL, !loaded);
    RETURN_HR_IF(E_NOINTERFACE, !loadedDocument);
    // Replaced only after a successful load, so a failure leaves the caller's document untouched.
    // The pointer passed in must be null or own a reference, since it is released here.
    if (*document != nullptr)
        (*document)->Release();
    *document = loadedDocument.Detach();
    return S_OK;
}
