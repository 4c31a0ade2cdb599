/*
 * Gives a test a live control that fills a real tree view without showing real pages. SetUp
 * installs the virtual clock, loads the schemas and creates the parent window and its tree;
 * TearDown undoes this in an order that matters. A test calls Hold to give the control a menu
 * document, then Build to fill the tree from it, and reads the outcome through the tree or the
 * recorded calls.
 */
#pragma once
// The control with a tree view of its own (in a window that hands the tree's notifications to the
// control's handlers) and the group display replaced by a recorder that shows a page at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FDT_Toolkit/include/VqFdtTreeActiveXImpl.h"
#include "control/LumivexCtrl.h"
#include "platform/apartment/Apartment.h"
#include "platform/apartment/ApartmentClock.h"
#include "platform/apartment/VirtualClock.h"
#include "platform/win/WindowStyles.h"

inline std::string TreeSourcePath(const std::string& relative)
{
    const char* root = std::getenv("LUMIVEX_SOURCE_DIR");
    return std::string(root != nullptr ? root : LUMIVEX_TEST_SOURCE_DIR) + "/" + relative;
}

// Widens char by char, so the text has to be ASCII: a multi-byte UTF-8 character would come out as
// several wide ones.
inline std::wstring TreeWide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

class TreeTestControl : public CLumivexCtrl {
public:
    static CComPtr<TreeTestControl> Make() { return CComPtr<TreeTestControl>(new TreeTestControl()); }

    // While operationPending is set, the showing-page state stays on, which lets a test hold the
    // control in the middle of a page change.
    HRESULT DisplayNewGroup(ULONG id) override
    {
        calls.push_back(L"DisplayNewGroup " + std::to_wstring(id));
        m_lShownGroupId = static_cast<LONG>(id);
        // The page is shown with no DTM operation pending.
        if (!operationPending)
            SetShowingPage(false);
        return S_OK;
    }
    HRESULT StopDisplayGroup(ULONG id) override
    {
        calls.push_back(L"StopDisplayGroup " + std::to_wstring(id));
        return S_OK;
    }
    // This override and the next answer success without leaving a trace in calls.
    HRESULT DisplayDocumentValues(IXMLDOMNode*, ULONG, bool) override { return S_OK; }
    HRESULT RegisterDynamicVariables(IXMLDOMNode*) override { return S_OK; }
    bool IsOperationPending() const override { return operationPending; }

    void SetApplicationIdForTest(LONG id) { m_lApplicationId = id; }
    void SetViewReady(bool ready) { m_bViewReady = ready ? 1 : 0; }

    // In the order made, with the id in decimal, such as "DisplayNewGroup 101".
    std::vector<std::wstring> calls;
    bool operationPending = false;
};

class TreeTest : public ::testing::Test {
protected:
    static LRESULT NotifierProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    void SetUp() override
    {
        SetApartmentClock(m_clock);
        m_apartment = Apartment::Current();
        ASSERT_EQ(m_control->InitializeSchemaCache(CComBSTR(TreeWide(TreeSourcePath("peers/frame/schemas")).c_str())),
                  S_OK);
        RegisterNotifierClass();
        // The window carries the control as a property, a plain pointer without a reference. It is
        // set before the tree exists, so it is in place for the tree's first notifications.
        m_parent = ::CreateWindowEx(0, L"LumivexTreeTestParent", L"", WS_VISIBLE, 0, 0, 300, 300, nullptr, nullptr,
                                    nullptr, nullptr);
        ::SetProp(m_parent, L"LumivexTreeTestControl", m_control.p);
        m_control->SetTreeWindow(::CreateWindowEx(0, WC_TREEVIEW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 300, m_parent,
                                                  reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(1200)), nullptr,
                                                  nullptr));
        ASSERT_NE(m_control->TreeWindow(), nullptr);
    }

    // The window goes first, while the control its property points to is still alive. Work left
    // pending by the release is pumped before the apartment ends, and the clock is taken away
    // last.
    void TearDown() override
    {
        ::DestroyWindow(m_parent);
        m_control.Release();
        m_apartment->PumpPending();
        m_apartment.reset();
        Apartment::EndCurrent();
        SetApartmentClock(nullptr);
    }

    // Runs for every test; registering the name again fails, and that result is ignored because
    // the class is already there.
    static void RegisterNotifierClass()
    {
        WNDCLASSEX windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = NotifierProcedure;
        windowClass.lpszClassName = L"LumivexTreeTestParent";
        ::RegisterClassEx(&windowClass);
    }

    HRESULT Hold(const std::wstring& text) { return m_control->SetDisplay(CComBSTR(text.c_str())); }
    // Needs a document from an earlier Hold.
    HRESULT Build(LONG applicationId)
    {
        m_control->SetApplicationIdForTest(applicationId);
        return m_control->InitTreeFromDocument(m_control->MenuDocument());
    }
    HWND Tree() const { return m_control->TreeWindow(); }

    // One line per item: indentation by depth, the text and the item data.
    std::wstring Dump() const;
    HTREEITEM ItemOf(LPARAM data) const;
    // Null when nothing is selected.
    HTREEITEM Selected() const
    {
        return reinterpret_cast<HTREEITEM>(::SendMessage(Tree(), TVM_GETNEXTITEM, TVGN_CARET, 0));
    }
    void Select(HTREEITEM item) const
    {
        ::SendMessage(Tree(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    }

    std::shared_ptr<VirtualClock> m_clock = std::make_shared<VirtualClock>();
    std::shared_ptr<Apartment> m_apartment;
    // Made with the fixture, so before SetUp installs the clock.
    CComPtr<TreeTestControl> m_control = TreeTestControl::Make();
    HWND m_parent = nullptr;
};
