#include "TestFrameControl.h"

#include <mutex>
#include <new>

#include "FDT_Toolkit/interfaces/ControlClassIds.h"
#include "platform/win/WindowResources.h"
#include "platform/win/WindowStyles.h"

namespace {

constexpr UINT kStatusBarMap[] = {CTestFrameControl::kStatusBarId, 0};
constexpr UINT kStatusBarMapCount = 2;

std::wstring BracedClassId(const CLSID& id)
{
    wchar_t text[64] = {};
    std::swprintf(text, std::size(text), L"{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(id.Data1), id.Data2, id.Data3, id.Data4[0], id.Data4[1], id.Data4[2],
                  id.Data4[3], id.Data4[4], id.Data4[5], id.Data4[6], id.Data4[7]);
    return text;
}

DialogItemTemplate Item(const wchar_t* className, const wchar_t* text, WORD id, DWORD style, short x)
{
    DialogItemTemplate item;
    item.className = className;
    item.text = text;
    item.id = id;
    item.style = WS_CHILD | WS_VISIBLE | style;
    item.x = x;
    item.y = 262;
    item.cx = 50;
    item.cy = 14;
    return item;
}

}  // namespace

void CTestFrameControl::RegisterDialog()
{
    static std::once_flag once;
    std::call_once(once, [] {
        DialogTemplate dialog;
        dialog.style = WS_CHILD | WS_VISIBLE;
        dialog.cx = 461;
        dialog.cy = 301;
        dialog.items.push_back(Item(WC_TREEVIEW, L"", kTreeId, WS_TABSTOP, 0));
        dialog.items.push_back(Item(L"Edit", L"", kEditId, WS_TABSTOP, 60));
        dialog.items.push_back(Item(L"Button", L"OK", IDOK, WS_TABSTOP | BS_DEFPUSHBUTTON, 199));
        dialog.items.push_back(Item(L"Button", L"Cancel", IDCANCEL, WS_TABSTOP, 262));
        dialog.items.push_back(Item(L"Button", L"Apply", VQFDT_BUTTON_ID_APPLY, WS_TABSTOP, 325));
        dialog.items.push_back(Item(L"Button", L"Help", kHelpId, WS_TABSTOP, 388));
        dialog.items.push_back(Item(L"ComboBox", L"", kComboId, CBS_DROPDOWN, 120));
        dialog.items.push_back(Item(L"ListBox", L"", kListId, 0, 0));
        dialog.items.push_back(Item(L"Static", L"", kStaticId, 0, 60));
        dialog.items.push_back(Item(L"Edit", L"", kUnitId, 0, 120));
        dialog.items.push_back(Item(PROGRESS_CLASS, L"", kProgressId, 0, 180));
        dialog.items.push_back(Item(BracedClassId(CLSID_vqHeaderControl).c_str(), L"", kDisplayId, 0, 0));
        dialog.items.push_back(Item(BracedClassId(CLSID_vqStatusBarControl).c_str(), L"", kStatusBarId, 0, 0));
        RegisterDialogResource(AtlGetResourceInstance(), IDD, std::move(dialog));
    });
}

CTestFrameControl::CTestFrameControl()
{
    SetControlIds(kTreeId, kDisplayId, IDOK, IDCANCEL, VQFDT_BUTTON_ID_APPLY, kHelpId);
}

CTestFrameControl::~CTestFrameControl()
{
    if (m_hWnd)
        CompositeControl::DestroyWindow();
}

CComPtr<CTestFrameControl> CTestFrameControl::Make()
{
    return CComPtr<CTestFrameControl>(new (std::nothrow) CTestFrameControl());
}

ULONG CTestFrameControl::Release()
{
    const ULONG left = --m_references;
    if (left == 0)
        delete this;
    return left;
}

const UINT* CTestFrameControl::GetStatusBarMap(UINT* count)
{
    *count = kStatusBarMapCount;
    return kStatusBarMap;
}

HRESULT CTestFrameControl::Apply()
{
    m_calls.push_back(L"Apply");
    return m_hrApply;
}

HRESULT CTestFrameControl::TranslateHelpFile(BSTR* file)
{
    m_calls.push_back(L"TranslateHelpFile");
    if (!m_translatedHelp.empty()) {
        SysFreeString(*file);
        *file = SysAllocString(m_translatedHelp.c_str());
    }
    return S_OK;
}

HRESULT CTestFrameControl::UpdateOnLanguageChanged()
{
    m_calls.push_back(L"UpdateOnLanguageChanged");
    return S_OK;
}

HRESULT CTestFrameControl::DisplayNewGroup(ULONG groupId)
{
    m_calls.push_back(L"DisplayNewGroup " + std::to_wstring(groupId));
    m_lShownGroupId = static_cast<LONG>(groupId);
    return S_OK;
}

HRESULT CTestFrameControl::StopDisplayGroup(ULONG groupId)
{
    m_calls.push_back(L"StopDisplayGroup " + std::to_wstring(groupId));
    return S_OK;
}

void CTestFrameControl::BuildTree(HWND)
{
    m_calls.push_back(L"BuildTree");
}

HRESULT CTestFrameControl::ShowHelpDialog(BSTR help)
{
    m_calls.push_back(L"ShowHelpDialog " + std::wstring(help ? help : L""));
    return Frame::ShowHelpDialog(help);
}

HRESULT CTestFrameControl::SetParamToDataSet(ULONG id)
{
    m_calls.push_back(L"SetParamToDataSet " + std::to_wstring(id));
    return Base::SetParamToDataSet(id);
}

HRESULT CTestFrameControl::WriteParamToDevice(ULONG id)
{
    m_calls.push_back(L"WriteParamToDevice " + std::to_wstring(id));
    return Base::WriteParamToDevice(id);
}

void CTestFrameControl::AddGroup(LONG id, const wchar_t* help, std::vector<LONG> params)
{
    SGroupRecord group;
    group.lGroupId = id;
    group.bstrHelp = help;
    group.paramIds = std::move(params);
    m_groups.push_back(std::move(group));
}
