#pragma once
// A small control on the whole toolkit stack (tree level, frame, base) with a dialog of its own: the
// buttons, an edit field, a tree view, the status bar (3015) and the parameter display (3002) as ActiveX
// items. It records what the toolkit calls on the control.
#include <string>
#include <vector>

#include "TestToolkitControl.h"

class CTestFrameControl : public CTestToolkitControl<CTestFrameControl> {
public:
    static constexpr WORD IDD = 109;
    static constexpr WORD kEditId = 1300;
    // Parameter controls without tab stops: a drop-down combo box, a list box, a static, a unit field and a
    // progress bar.
    static constexpr WORD kComboId = 1301;
    static constexpr WORD kListId = 1302;
    static constexpr WORD kStaticId = 1303;
    static constexpr WORD kUnitId = 1304;
    static constexpr WORD kProgressId = 1305;

    ~CTestFrameControl() override;
    // The dialog resource of this control, once per process.
    static void RegisterDialog();

    // The interfaces in lookup order; the first answers IUnknown and IDispatch.
    using Interfaces = InterfaceList<IvqFdtActiveX2, IvqFdtActiveXInfo, IvqFDTParamGroupDisplayEvent,
                                     IDtmActiveXControl>;
    HRESULT QueryInterface(REFIID riid, void** object) override { return Interfaces::Query(this, riid, object); }

    BEGIN_MSG_MAP(CTestFrameControl)
        CHAIN_MSG_MAP(Tree)
    END_MSG_MAP()

    // What the toolkit calls on the control.
    HRESULT GetAllParamsFromDataSet() { return S_OK; }
    HRESULT Apply();
    HRESULT TranslateHelpFile(BSTR* file);
    HRESULT UpdateOnLanguageChanged();
    HRESULT DisplayNewGroup(ULONG groupId);
    HRESULT StopDisplayGroup(ULONG groupId);
    void BuildTree(HWND tree);
    HRESULT ShowHelpDialog(BSTR help) override;
    HRESULT SetParamToDataSet(ULONG id) override;
    HRESULT WriteParamToDevice(ULONG id) override;
    void OnEscapeKey(LPMSG, BOOL& handled) override { handled = m_bEscapeHookHandles; }
    void OnReturnKey(LPMSG, BOOL& handled) override { handled = m_bReturnHookHandles; }
    // No container: the user mode cannot be read; activations are counted.
    HRESULT GetAmbientUserMode(BOOL& userMode) { userMode = m_bUserMode; return m_hrUserMode; }
    HRESULT InPlaceActivate(LONG verb)
    {
        m_activations.push_back(verb);
        return S_OK;
    }

    // State for the tests.
    void SetViewReady(bool ready) { m_bViewReady = ready ? 1 : 0; }
    void SetStatusBarOptions(ULONG options) { m_ulStatusBarOptions = options; }
    void SetDisplaysEnabledFlag(bool enabled) { m_bDisplaysEnabled = enabled ? 1 : 0; }
    void SetDisplayGuard(INT guard) { m_bDisplayGuard = guard; }
    void AddGroup(LONG id, const wchar_t* help, std::vector<LONG> params);
    void SetNoValueList(bool off) { m_bNoValueList = off ? 1 : 0; }

    std::vector<std::wstring> m_calls;
    HRESULT m_hrApply = S_OK;
    bool m_bEscapeHookHandles = false;
    bool m_bReturnHookHandles = false;
    std::wstring m_translatedHelp;
    HRESULT m_hrUserMode = E_FAIL;
    BOOL m_bUserMode = TRUE;
    std::vector<LONG> m_activations;
};
