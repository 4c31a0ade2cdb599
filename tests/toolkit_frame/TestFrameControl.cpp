#include "TestFrameControl.h"

#include <mutex>

void CTestFrameControl::RegisterDialog()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const auto item = [](const std::wstring& className, const wchar_t* text, WORD id, DWORD style, short x) {
            return TestDialogItem(className, text, id, style, x, 262);
        };
        DialogTemplate dialog = DialogFrame();
        dialog.items.push_back(item(WC_TREEVIEW, L"", kTreeId, WS_TABSTOP, 0));
        dialog.items.push_back(item(L"Edit", L"", kEditId, WS_TABSTOP, 60));
        AddButtons(&dialog);
        dialog.items.push_back(item(L"ComboBox", L"", kComboId, CBS_DROPDOWN, 120));
        dialog.items.push_back(item(L"ListBox", L"", kListId, 0, 0));
        dialog.items.push_back(item(L"Static", L"", kStaticId, 0, 60));
        dialog.items.push_back(item(L"Edit", L"", kUnitId, 0, 120));
        dialog.items.push_back(item(PROGRESS_CLASS, L"", kProgressId, 0, 180));
        dialog.items.push_back(item(GuidToString(CLSID_vqHeaderControl), L"", kDisplayId, 0, 0));
        dialog.items.push_back(item(GuidToString(CLSID_vqStatusBarControl), L"", kStatusBarId, 0, 0));
        RegisterDialogResource(AtlGetResourceInstance(), IDD, std::move(dialog));
    });
}

CTestFrameControl::~CTestFrameControl()
{
    // The window must go while the object still exists, because its messages are handled by this
    // object.
    if (m_hWnd)
        CompositeControl::DestroyWindow();
}

HRESULT CTestFrameControl::Apply()
{
    m_calls.push_back(L"Apply");
    return m_hrApply;
}

HRESULT CTestFrameControl::TranslateHelpFile(BSTR* file)
{
    m_calls.push_back(L"TranslateHelpFile");
    // An empty replacement leaves the caller's string alone. Otherwise the old string is freed
    // first, because the pointer to it is overwritten and the caller frees only the new one.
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
    // The group counts as shown from here on. Without this the toolkit could not tell a repeated
    // selection from a new one, and help would find no group.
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
    // A null string is recorded as an empty name, since a std::wstring cannot be built from a null
    // pointer.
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
