// A control on the whole toolkit stack that lacks the operation LUMIVEX_LEAVE_OUT names (0: none). Built with
// 0 it must compile; with any other number the build must stop, naming what is missing (see CMakeLists.txt).
#include "FDT_Toolkit/include/VqFdtTreeActiveXImpl.h"
// After the toolkit stack, whose interfaces it uses.
#include "FDT_Toolkit/include/VqFdtIDtmActiveXControlImpl.h"
#include "platform/atl/AxDialogImpl.h"

#ifndef LUMIVEX_LEAVE_OUT
#define LUMIVEX_LEAVE_OUT 0
#endif

class CMissingOperationControl : public CAxDialogImpl<CMissingOperationControl>,
                                 public CvqFDT_TreeActiveXImpl<CMissingOperationControl>,
                                 public CvqFDT_IDtmActiveXControlImpl<CMissingOperationControl> {
public:
    using CompositeControl = CAxDialogImpl<CMissingOperationControl>;
    static constexpr WORD IDD = 109;

    CMissingOperationControl() = default;

    HRESULT QueryInterface(REFIID, void** object) override
    {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }

    BEGIN_MSG_MAP(CMissingOperationControl)
        CHAIN_MSG_MAP(CvqFDT_TreeActiveXImpl<CMissingOperationControl>)
    END_MSG_MAP()

#if LUMIVEX_LEAVE_OUT != 1
    static const UINT* GetStatusBarMap(UINT* count)
    {
        *count = 0;
        return nullptr;
    }
#endif
#if LUMIVEX_LEAVE_OUT != 2
    HRESULT GetAmbientUserMode(BOOL& userMode)
    {
        userMode = TRUE;
        return S_OK;
    }
#endif
#if LUMIVEX_LEAVE_OUT != 3
    HRESULT InPlaceActivate(LONG) { return S_OK; }
#endif
#if LUMIVEX_LEAVE_OUT != 4
    HRESULT UpdateOnLanguageChanged() { return S_OK; }
#else
    // The name the tree level calls, with another signature: the build must stop all the same.
    void UpdateOnLanguageChanged(int) {}
#endif
    HRESULT GetAllParamsFromDataSet() { return S_OK; }
    HRESULT Apply() { return S_OK; }
    HRESULT TranslateHelpFile(BSTR*) { return S_OK; }
    HRESULT DisplayNewGroup(ULONG) { return S_OK; }
    HRESULT StopDisplayGroup(ULONG) { return S_OK; }
    void BuildTree(HWND) {}
};

// Makes the class and its table of virtual operations, so every level's checks run.
CMissingOperationControl* MakeMissingOperationControl() { return new CMissingOperationControl(); }
