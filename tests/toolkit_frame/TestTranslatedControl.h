#pragma once
// A control on the whole toolkit stack with the translation class beside it, and a dialog that shows
// parameters in ordinary controls: edits, a static, a combo box, a multiple-selection list box, a unit
// static and a picture static, beside the buttons, the header control (3014) and the status bar.
#include "TestTranslatedClass.h"
#include "TestToolkitControl.h"
// After the toolkit stack, whose interfaces it uses.
#include "FDT_Toolkit/include/VqFdtActiveXTranslationImpl.h"

class CTestTranslatedControl : public CTestToolkitControl<CTestTranslatedControl>,
                               public CvqFDT_ActiveXTranslationImpl<CTestTranslatedControl> {
public:
    using Translation = CvqFDT_ActiveXTranslationImpl<CTestTranslatedControl>;

    static constexpr WORD IDD = 112;
    static constexpr WORD kHeaderId = 3014;
    static constexpr WORD kEnumEditId = 1301;
    static constexpr WORD kEnumStaticId = 1302;
    static constexpr WORD kComboId = 1303;
    static constexpr WORD kListId = 1304;
    static constexpr WORD kBitEditId = 1305;
    static constexpr WORD kUnitId = 1306;
    static constexpr WORD kLogoId = 3020;

    ~CTestTranslatedControl() override;
    static void RegisterDialog();

    // The interfaces in lookup order; the first answers IUnknown and IDispatch.
    using Interfaces = InterfaceList<IvqFdtActiveX2, IvqFdtActiveXInfo, IvqFDTParamGroupDisplayEvent,
                                     IDtmActiveXControl, IvqFdtTranslationEvent>;
    HRESULT QueryInterface(REFIID riid, void** object) override;
    // The translation class's interfaces count on the same references.
    ULONG AddRef() override { return CTestToolkitControl::AddRef(); }
    ULONG Release() override { return CTestToolkitControl::Release(); }

    BEGIN_MSG_MAP(CTestTranslatedControl)
        CHAIN_MSG_MAP(Tree)
    END_MSG_MAP()

    using CompositeControl::GetDlgControl;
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

    INT DisplayGuard() const { return m_bDisplayGuard; }
};
