#include "TestTranslatedControl.h"

#include <mutex>
#include <new>
#include <string>

#include "FDT_Toolkit/interfaces/ControlClassIds.h"
#include "platform/win/WindowResources.h"
#include "platform/win/WindowStyles.h"

namespace {

constexpr UINT kStatusBarMap[] = {CTestTranslatedControl::kStatusBarId, 0};
constexpr UINT kStatusBarMapCount = 2;

constexpr SVqFdtTranslationMapEntry kTranslationMap[] = {
    {IDOK, L"IDOK"},
    {IDCANCEL, L"IDCANCEL"},
    {VQFDT_BUTTON_ID_APPLY, L"VQFDT_BUTTON_ID_APPLY"},
    {CTestTranslatedControl::kHeaderId, L"IDC_FDTPARAMIDENTCTRL1"},
    {CTestTranslatedControl::kLogoId, L"IDC_LOGO"},
    {0, nullptr},
};

DialogItemTemplate Item(const std::wstring& className, const wchar_t* text, WORD id, DWORD style, short x, short y)
{
    DialogItemTemplate item;
    item.className = className;
    item.text = text;
    item.id = id;
    item.style = WS_CHILD | WS_VISIBLE | style;
    item.x = x;
    item.y = y;
    item.cx = 50;
    item.cy = 14;
    return item;
}

}  // namespace

void CTestTranslatedControl::RegisterDialog()
{
    static std::once_flag once;
    std::call_once(once, [] {
        DialogTemplate dialog;
        dialog.style = WS_CHILD | WS_VISIBLE;
        dialog.cx = 461;
        dialog.cy = 301;
        dialog.items.push_back(Item(WC_TREEVIEW, L"", kTreeId, WS_TABSTOP, 0, 0));
        dialog.items.push_back(Item(WC_EDIT, L"", kEnumEditId, WS_TABSTOP, 60, 0));
        dialog.items.push_back(Item(WC_STATIC, L"", kEnumStaticId, 0, 60, 20));
        dialog.items.push_back(Item(WC_COMBOBOX, L"", kComboId, WS_TABSTOP | CBS_DROPDOWNLIST, 60, 40));
        dialog.items.push_back(Item(WC_LISTBOX, L"", kListId, WS_TABSTOP | LBS_MULTIPLESEL, 60, 60));
        dialog.items.push_back(Item(WC_EDIT, L"", kBitEditId, WS_TABSTOP, 60, 80));
        dialog.items.push_back(Item(WC_STATIC, L"unit", kUnitId, 0, 120, 0));
        dialog.items.push_back(Item(WC_STATIC, L"", kLogoId, SS_BITMAP, 120, 20));
        dialog.items.push_back(Item(L"Button", L"OK", IDOK, WS_TABSTOP | BS_DEFPUSHBUTTON, 199, 262));
        dialog.items.push_back(Item(L"Button", L"Cancel", IDCANCEL, WS_TABSTOP, 262, 262));
        dialog.items.push_back(Item(L"Button", L"Apply", VQFDT_BUTTON_ID_APPLY, WS_TABSTOP, 325, 262));
        dialog.items.push_back(Item(L"Button", L"Help", kHelpId, WS_TABSTOP, 388, 262));
        dialog.items.push_back(Item(GuidToString(CLSID_vqHeaderControl), L"", kDisplayId, 0, 0, 100));
        dialog.items.push_back(Item(GuidToString(CLSID_vqHeaderControl), L"", kHeaderId, 0, 0, 120));
        dialog.items.push_back(Item(GuidToString(CLSID_vqStatusBarControl), L"", kStatusBarId, 0, 0, 280));
        RegisterDialogResource(AtlGetResourceInstance(), IDD, std::move(dialog));
    });
}

CTestTranslatedControl::CTestTranslatedControl()
{
    SetControlIds(kTreeId, kDisplayId, IDOK, IDCANCEL, VQFDT_BUTTON_ID_APPLY, kHelpId);
}

CTestTranslatedControl::~CTestTranslatedControl()
{
    if (m_hWnd)
        CompositeControl::DestroyWindow();
}

CComPtr<CTestTranslatedControl> CTestTranslatedControl::Make()
{
    return CComPtr<CTestTranslatedControl>(new (std::nothrow) CTestTranslatedControl());
}

HRESULT CTestTranslatedControl::QueryInterface(REFIID riid, void** object)
{
    const HRESULT hr = Interfaces::Query(this, riid, object);
    // The translation service is the DTM's, handed out for the control.
    if (hr != E_NOINTERFACE || !IsEqualIID(riid, __uuidof(IvqFdtTranslationService)))
        return hr;
    return Translation::GetTransPtrFunc(this, riid, object);
}

ULONG CTestTranslatedControl::Release()
{
    const ULONG left = --m_references;
    if (left == 0)
        delete this;
    return left;
}

const UINT* CTestTranslatedControl::GetStatusBarMap(UINT* count)
{
    *count = kStatusBarMapCount;
    return kStatusBarMap;
}

const SVqFdtTranslationMapEntry* CTestTranslatedControl::GetTranslationMap() { return kTranslationMap; }

const CLSID& CTestTranslatedControl::GetObjectCLSID() { return kTestTranslatedClassId; }
