/*
 * Lets page tests run the control while its tree, group and option steps only log their calls.
 * PageTestControl's overrides append one text per call to `calls` and answer S_OK, so a test can
 * compare which steps ran and in what order. The ControlTest fixture makes the control and loads
 * the schemas; ConnectDevice then attaches a simulator, gives the control windows and a browser,
 * and initializes it. After that a test holds a document with Hold, prepares one of its nodes with
 * Prepare and reads the resulting page with Text and Count.
 */
#pragma once
// The control with its not-yet-built areas replaced by recorders, and a fixture that gives it a schema
// folder and, on request, the DTM simulator as its DTM (with the tree and the browser that Init asks for).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FDT_Toolkit/values/XMLNodeValues.h"
#include "control/LumivexCtrl.h"
#include "peers/dtm/DtmSimulator.h"
#include "platform/apartment/Apartment.h"
#include "platform/apartment/ApartmentClock.h"
#include "platform/apartment/VirtualClock.h"
#include "platform/browser/BrowserStandIn.h"
#include "platform/com/ComObject.h"
#include "platform/win/WindowStyles.h"

// The environment variable wins over the compiled-in folder, so a built test can be pointed at
// another source tree. With the root "/src", "peers/frame/schemas" becomes
// "/src/peers/frame/schemas".
inline std::string SourcePath(const std::string& relative)
{
    const char* root = std::getenv("LUMIVEX_SOURCE_DIR");
    return std::string(root != nullptr ? root : LUMIVEX_TEST_SOURCE_DIR) + "/" + relative;
}

// Each byte becomes one wide character without any UTF-8 decoding, so pass ASCII text only.
inline std::wstring Wide(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

class PageTestControl : public CLumivexCtrl {
public:
    static CComPtr<PageTestControl> Make() { return CComPtr<PageTestControl>(new PageTestControl()); }

    HRESULT InitTreeFromDocument(IXMLDOMDocument2*) override { return Record(L"InitTreeFromDocument"); }
    // Logged as "OnTreeTab", not under the method's own name; expected call lists must use that
    // text. The answer comes from treeHandlerShowsGroup, which a test sets beforehand.
    bool RunTreeSelectionHandler() override
    {
        Record(L"OnTreeTab");
        return treeHandlerShowsGroup;
    }
    HRESULT DisplayNewGroup(ULONG id) override { return Record(L"DisplayNewGroup " + std::to_wstring(id)); }
    HRESULT StopDisplayGroup(ULONG id) override { return Record(L"StopDisplayGroup " + std::to_wstring(id)); }
    // Id 25 with prepare gives "DisplayDocumentValues 25 prepare"; without it the text ends after
    // the id. The node is not part of the text.
    HRESULT DisplayDocumentValues(IXMLDOMNode*, ULONG id, bool prepare) override
    {
        return Record(L"DisplayDocumentValues " + std::to_wstring(id) + (prepare ? L" prepare" : L""));
    }
    HRESULT RegisterDynamicVariables(IXMLDOMNode*) override { return Record(L"RegisterDynamicVariables"); }
    HRESULT DisplayOptions() override { return Record(L"DisplayOptions"); }
    void ShowPageOnly() override { Record(L"ShowPageOnly"); }
    // Follows the flag alone: it stays false after GiveWindows has handed over a browser, until
    // the test sets browserAttached.
    bool IsBrowserAttached() const override { return browserAttached; }

    void SetInvokeId(const wchar_t* id) { m_bstrInvokeId = id; }
    void SetApplicationIdForTest(LONG id) { m_lApplicationId = id; }
    // Drops only the control's reference. The fixture's `simulator` keeps the object alive, so its
    // call log can still be read afterwards.
    void ForgetDtm() { m_spDataSet.Release(); }

    // The control's error output (its messages), in order.
    HRESULT SetOutputString(BSTR text) override
    {
        // A null text is kept as an empty entry, so the number of outputs still equals the number
        // of calls.
        outputs.push_back(text ? std::wstring(text, SysStringLen(text)) : std::wstring());
        return S_OK;
    }

    std::vector<std::wstring> calls;
    std::vector<std::wstring> outputs;
    bool treeHandlerShowsGroup = false;
    bool browserAttached = false;

private:
    // S_OK lets the calling code go on to its next step as if this one had worked.
    HRESULT Record(std::wstring call)
    {
        calls.push_back(std::move(call));
        return S_OK;
    }
};

class ControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetApartmentClock(clock);
        apartment = Apartment::Current();
        control = PageTestControl::Make();
        control->SetInvokeId(L"ui-1");
        // Without a schema folder the loader refuses every text.
        ASSERT_EQ(control->InitializeSchemaCache(CComBSTR(Wide(SourcePath("peers/frame/schemas")).c_str())), S_OK);
    }
    // Undoes SetUp backwards: the fixture's COM references go while the apartment still exists,
    // and the clock is taken away last.
    void TearDown() override
    {
        if (windows)
            ::DestroyWindow(windows);
        control.Release();
        simulator.Release();
        apartment.reset();
        Apartment::EndCurrent();
        SetApartmentClock(nullptr);
    }

    // The simulator with a device file (relative to the source tree) becomes the control's DTM.
    void ConnectDevice(const std::string& deviceFile)
    {
        // Detach and Attach hand over the one reference without counting it again; Attach also
        // releases a simulator from an earlier ConnectDevice.
        simulator.Attach(MakeComObject<DtmSimulator>().Detach());
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_EQ(simulator->LoadDeviceFile(SourcePath(deviceFile)), S_OK) << simulator->LoadError();
        ConnectSimulator();
    }
    void ConnectDevice(DeviceModel device)
    {
        simulator.Attach(MakeComObject<DtmSimulator>().Detach());
        ASSERT_EQ(simulator->LoadDevice(std::move(device)), S_OK);
        ConnectSimulator();
    }
    void ConnectSimulator()
    {
        GiveWindows();
        VARIANT_BOOL ok = VARIANT_FALSE;
        // Both answers are checked, since a refusal can come back as S_OK with `ok` FALSE. The
        // flag starts as FALSE, so one that was never written fails too.
        ASSERT_EQ(control->ActiveX_Initialize(static_cast<IvqFdtDataSet*>(simulator.p), &ok), S_OK);
        ASSERT_TRUE(ok);
    }

    // Init builds the tree into the control's tree window and takes the hosted browser, as in the dialog.
    // A test that makes a new control gives it new windows.
    void GiveWindows()
    {
        if (windows)
            ::DestroyWindow(windows);
        windows = ::CreateWindowEx(0, L"Static", L"", WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(windows, nullptr);
        // For a child window the menu argument carries the control id, here IDC_TREE. Destroying
        // the parent destroys the tree as well, so `windows` is the one handle the fixture has to
        // keep.
        control->SetTreeWindow(::CreateWindowEx(0, WC_TREEVIEW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 300, windows,
                                                reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(IDC_TREE)), nullptr,
                                                nullptr));
        ASSERT_NE(control->TreeWindow(), nullptr);
        CComPtr<IUnknown> made;
        ASSERT_EQ(CreateWebBrowser(nullptr, &made), S_OK);
        control->UseWebBrowser(CComQIPtr<IWebBrowser2>(made));
        ASSERT_TRUE(control->WebBrowser());
    }

    HRESULT Hold(const std::wstring& text) { return control->SetDisplay(CComBSTR(text.c_str())); }

    // A node of the held document (XPath).
    CComPtr<IXMLDOMNode> HeldNode(const wchar_t* query)
    {
        CComPtr<IXMLDOMNode> node;
        if (control->MenuDocument() != nullptr)
            control->MenuDocument()->selectSingleNode(CComBSTR(query), &node);
        // Null when no document is held or nothing matches.
        return node;
    }

    // Prepares the held node and switches the page document to XPath for the test's queries.
    CComPtr<IXMLDOMNode> Prepare(const wchar_t* query, HRESULT expected = S_OK)
    {
        CComPtr<IXMLDOMNode> node = HeldNode(query);
        EXPECT_TRUE(node) << "no node " << std::string(query, query + wcslen(query));
        CComPtr<IXMLDOMNode> page;
        EXPECT_EQ(control->PrepareMenuNodeForDisplay(node, &page), expected);
        if (page)
            UseXPath(page);
        return page;
    }

    static void UseXPath(IXMLDOMNode* node)
    {
        CComPtr<IXMLDOMDocument> document;
        node->get_ownerDocument(&document);
        CComQIPtr<IXMLDOMDocument2> document2(document);
        ASSERT_TRUE(document2);
        // The query language belongs to the document, so setting it once covers later queries from
        // every node in it.
        document2->setProperty(CComBSTR(L"SelectionLanguage"), CComVariant(L"XPath"));
    }

    // The text an XPath query selects below a node, or "<none>".
    static std::wstring Text(IXMLDOMNode* node, const wchar_t* query)
    {
        CComBSTR text;
        bool found = false;
        if (node == nullptr || FAILED(GetOptionalXMLNodeBSTR(&text, &found, node, CComBSTR(query))) || !found)
            return L"<none>";
        return std::wstring(text.View());
    }

    static LONG Count(IXMLDOMNode* node, const wchar_t* query)
    {
        CComPtr<IXMLDOMNodeList> nodes;
        LONG count = 0;
        // A null node and a failed query also count as 0.
        if (node != nullptr && SUCCEEDED(node->selectNodes(CComBSTR(query), &nodes)) && nodes)
            nodes->get_length(&count);
        return count;
    }

    size_t CountDtmCalls(const std::string& method) const { return simulator ? simulator->CountCalls(method) : 0; }

    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    std::shared_ptr<Apartment> apartment;
    CComPtr<PageTestControl> control;
    HWND windows = nullptr;
    CComPtr<DtmSimulator> simulator;
};
