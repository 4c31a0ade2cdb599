#pragma once
// What the test controls on the whole toolkit stack share: the stack (tree level, frame, base and the FDT
// initialisation), the ids of the dialog items every one of them has, a reference count of its own, the
// status-bar map, and the frame and buttons of the dialog each registers.
#include <atomic>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "FDT_Toolkit/include/VqFdtTreeActiveXImpl.h"
// After the toolkit stack, whose interfaces it uses.
#include "FDT_Toolkit/include/VqFdtIDtmActiveXControlImpl.h"
#include "FDT_Toolkit/interfaces/ControlClassIds.h"
#include "platform/atl/AxDialogImpl.h"
#include "platform/com/ComObject.h"
#include "platform/win/WindowResources.h"
#include "platform/win/WindowStyles.h"

template <class T>
class CTestToolkitControl : public CAxDialogImpl<T>,
                            public CvqFDT_TreeActiveXImpl<T>,
                            public CvqFDT_IDtmActiveXControlImpl<T> {
public:
    using CompositeControl = CAxDialogImpl<T>;
    using Tree = CvqFDT_TreeActiveXImpl<T>;
    using Frame = CvqFDT_BaseActiveXImplEx<T>;
    using Base = CvqFDT_BaseActiveXImpl<T>;
    using FdtInit = CvqFDT_IDtmActiveXControlImpl<T>;

    static constexpr WORD kTreeId = 1200;
    static constexpr WORD kDisplayId = 3002;
    static constexpr WORD kStatusBarId = 3015;
    static constexpr WORD kHelpId = 9;

    static CComPtr<T> Make() { return CComPtr<T>(new (std::nothrow) T()); }

    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override
    {
        const ULONG left = --m_references;
        if (left == 0)
            delete static_cast<T*>(this);
        return left;
    }

    HWND Create(HWND parent, LPARAM initParam = 0) { return Frame::Create(parent, initParam); }
    BOOL DestroyWindow() { return CompositeControl::DestroyWindow(); }
    static const UINT* GetStatusBarMap(UINT* count)
    {
        *count = static_cast<UINT>(std::size(kStatusBarMap));
        return kStatusBarMap;
    }

    void SetParamMapForTest(std::unique_ptr<SParamEntry[]> entries, ULONG count)
    {
        this->SetParamMap(std::move(entries), count);
        this->BuildParameterAndValueList();
    }

protected:
    CTestToolkitControl() { this->SetControlIds(kTreeId, kDisplayId, IDOK, IDCANCEL, VQFDT_BUTTON_ID_APPLY, kHelpId); }
    // The control destroys its window in its own destructor, while the whole of it still stands.
    ~CTestToolkitControl() override = default;

    // A visible item of 50 x 14 dialog units.
    static DialogItemTemplate TestDialogItem(std::wstring className, const wchar_t* text, WORD id, DWORD style, short x,
                                         short y)
    {
        DialogItemTemplate item;
        item.className = std::move(className);
        item.text = text;
        item.id = id;
        item.style = WS_CHILD | WS_VISIBLE | style;
        item.x = x;
        item.y = y;
        item.cx = 50;
        item.cy = 14;
        return item;
    }
    // The dialog's frame, without items.
    static DialogTemplate DialogFrame()
    {
        DialogTemplate dialog;
        dialog.style = WS_CHILD | WS_VISIBLE;
        dialog.cx = 461;
        dialog.cy = 301;
        return dialog;
    }
    // The buttons along the dialog's foot, in their tab order: OK (the default), Cancel, Apply and Help.
    static void AddButtons(DialogTemplate* dialog)
    {
        dialog->items.push_back(TestDialogItem(L"Button", L"OK", IDOK, WS_TABSTOP | BS_DEFPUSHBUTTON, 199, 262));
        dialog->items.push_back(TestDialogItem(L"Button", L"Cancel", IDCANCEL, WS_TABSTOP, 262, 262));
        dialog->items.push_back(TestDialogItem(L"Button", L"Apply", VQFDT_BUTTON_ID_APPLY, WS_TABSTOP, 325, 262));
        dialog->items.push_back(TestDialogItem(L"Button", L"Help", kHelpId, WS_TABSTOP, 388, 262));
    }

private:
    static constexpr UINT kStatusBarMap[] = {kStatusBarId, 0};
    std::atomic<ULONG> m_references{0};
};
