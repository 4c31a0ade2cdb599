#include "TestTranslatedControl.h"

#include <mutex>

namespace {

constexpr SVqFdtTranslationMapEntry kTranslationMap[] = {
    {IDOK, L"IDOK"},
    {IDCANCEL, L"IDCANCEL"},
    {VQFDT_BUTTON_ID_APPLY, L"VQFDT_BUTTON_ID_APPLY"},
    {CTestTranslatedControl::kHeaderId, L"IDC_FDTPARAMIDENTCTRL1"},
    {CTestTranslatedControl::kLogoId, L"IDC_LOGO"},
    {0, nullptr},
};

}  // namespace

void CTestTranslatedControl::RegisterDialog()
{
    static std::once_flag once;
    std::call_once(once, [] {
        DialogTemplate dialog = DialogFrame();
        dialog.items.push_back(TestDialogItem(WC_TREEVIEW, L"", kTreeId, WS_TABSTOP, 0, 0));
        dialog.items.push_back(TestDialogItem(WC_EDIT, L"", kEnumEditId, WS_TABSTOP, 60, 0));
        dialog.items.push_back(TestDialogItem(WC_STATIC, L"", kEnumStaticId, 0, 60, 20));
        dialog.items.push_back(TestDialogItem(WC_COMBOBOX, L"", kComboId, WS_TABSTOP | CBS_DROPDOWNLIST, 60, 40));
        dialog.items.push_back(TestDialogItem(WC_LISTBOX, L"", kListId, WS_TABSTOP | LBS_MULTIPLESEL, 60, 60));
        dialog.items.push_back(TestDialogItem(WC_EDIT, L"", kBitEditId, WS_TABSTOP, 60, 80));
        dialog.items.push_back(TestDialogItem(WC_STATIC, L"unit", kUnitId, 0, 120, 0));
        dialog.items.push_back(TestDialogItem(WC_STATIC, L"", kLogoId, SS_BITMAP, 120, 20));
        AddButtons(&dialog);
        dialog.items.push_back(TestDialogItem(GuidToString(CLSID_vqHeaderControl), L"", kDisplayId, 0, 0, 100));
        dialog.items.push_back(TestDialogItem(GuidToString(CLSID_vqHeaderControl), L"", kHeaderId, 0, 0, 120));
        dialog.items.push_back(TestDialogItem(GuidToString(CLSID_vqStatusBarControl), L"", kStatusBarId, 0, 0, 280));
        RegisterDialogResource(AtlGetResourceInstance(), IDD, std::move(dialog));
    });
}

CTestTranslatedControl::~CTestTranslatedControl()
{
    if (m_hWnd)
        CompositeControl::DestroyWindow();
}

HRESULT CTestTranslatedControl::QueryInterface(REFIID riid, void** object)
{
    const HRESULT hr = Interfaces::Query(this, riid, object);
    // The translation service is the DTM's, handed out for the control.
    if (hr != E_NOINTERFACE || !IsEqualIID(riid, __uuidof(IvqFdtTranslationService)))
        return hr;
    return Translation::GetTransPtrFunc(this, riid, object);
}

const SVqFdtTranslationMapEntry* CTestTranslatedControl::GetTranslationMap() { return kTranslationMap; }

const CLSID& CTestTranslatedControl::GetObjectCLSID() { return kTestTranslatedClassId; }
