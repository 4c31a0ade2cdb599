#pragma once
// A control on the whole toolkit stack with the translation class beside it, and a dialog that shows
// parameters in ordinary controls: edits, a static, a combo box, a multiple-selection list box, a unit
// static and a picture static, beside the buttons, the header control (3014) and the status bar.
#include <atomic>

#include "TestTranslatedClass.h"

#include "FDT_Toolkit/include/VqFdtTreeActiveXImpl.h"
// After the toolkit stack, whose interfaces they use.
#include "FDT_Toolkit/include/VqFdtActiveXTranslationImpl.h"
#include "FDT_Toolkit/include/VqFdtIDtmActiveXControlImpl.h"
#include "platform/atl/AxDialogImpl.h"
#include "platform/com/ComObject.h"

class CTestTranslatedControl : public CAxDialogImpl<CTestTranslatedControl>,
                               public CvqFDT_TreeActiveXImpl<CTestTranslatedControl>,
                               public CvqFDT_IDtmActiveXControlImpl<CTestTranslatedControl>,
                               public CvqFDT_ActiveXTranslationImpl<CTestTranslatedControl> {
public:
    using CompositeControl = CAxDialogImpl<CTestTranslatedControl>;
    using Tree = CvqFDT_TreeActiveXImpl<CTestTranslatedControl>;
    using Frame = CvqFDT_BaseActiveXImplEx<CTestTranslatedControl>;
    using Base = CvqFDT_BaseActiveXImpl<CTestTranslatedControl>;
    using Translation = CvqFDT_ActiveXTranslationImpl<CTestTranslatedControl>;

    static constexpr WORD IDD = 112;
    static constexpr WORD kTreeId = 1200;
    static constexpr WORD kDisplayId = 3002;
    static constexpr WORD kHeaderId = 3014;
    static constexpr WORD kStatusBarId = 3015;
    static constexpr WORD kEnumEditId = 1301;
    static constexpr WORD kEnumStaticId = 1302;
    static constexpr WORD kComboId = 1303;
    static constexpr WORD kListId = 1304;
    static constexpr WORD kBitEditId = 1305;
    static constexpr WORD kUnitId = 1306;
    static constexpr WORD kLogoId = 3020;
    static constexpr WORD kHelpId = 9;

    CTestTranslatedControl();
    ~CTestTranslatedControl() override;
    static CComPtr<CTestTranslatedControl> Make();
    static void RegisterDialog();

    // The interfaces in lookup order; the first answers IUnknown and IDispatch.
    using Interfaces = InterfaceList<IvqFdtActiveX2, IvqFdtActiveXInfo, IvqFDTParamGroupDisplayEvent,
                                     IDtmActiveXControl, IvqFdtTranslationEvent>;
    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override;

    BEGIN_MSG_MAP(CTestTranslatedControl)
        CHAIN_MSG_MAP(Tree)
    END_MSG_MAP()

    HWND Create(HWND parent, LPARAM initParam = 0) { return Frame::Create(parent, initParam); }
    BOOL DestroyWindow() { return CompositeControl::DestroyWindow(); }
    using CompositeControl::GetDlgControl;
    static const UINT* GetStatusBarMap(UINT* count);
    // No container: the user mode cannot be read, and there is nothing to activate.
    HRESULT GetAmbientUserMode(BOOL& userMode)
    {
        userMode = TRUE;
        return E_FAIL;
    }
    HRESULT InPlaceActivate(LONG) { return S_FALSE; }
    // The tree texts after a language change: this control's tree has none of its own.
    HRESULT UpdateOnLanguageChanged() { return S_OK; }
    static const SVqFdtTranslationMapEntry* GetTranslationMap();
    static const CLSID& GetObjectCLSID();

    // What the toolkit calls on the control.
    HRESULT GetAllParamsFromDataSet() { return S_OK; }
    HRESULT Apply() { return S_OK; }
    HRESULT TranslateHelpFile(BSTR*) { return S_OK; }
    HRESULT DisplayNewGroup(ULONG) { return S_OK; }
    HRESULT StopDisplayGroup(ULONG) { return S_OK; }
    void BuildTree(HWND) {}

    void SetParamMapForTest(std::unique_ptr<SParamEntry[]> entries, ULONG count)
    {
        SetParamMap(std::move(entries), count);
        BuildParameterAndValueList();
    }
    INT DisplayGuard() const { return m_bDisplayGuard; }

private:
    std::atomic<ULONG> m_references{0};
};
