#include "ControlRig.h"

#include "FuzzGlobals.h"
#include "control/LumivexDialog.h"
#include "peers/controls/PeerControlClasses.h"
#include "peers/dtm/DeviceFileLoader.h"
#include "peers/frame/FunctionCallDocument.h"
#include "platform/atl/AxHostWindow.h"
#include "platform/atl/AxWindow.h"
#include "platform/atl/Window.h"
#include "platform/browser/BrowserStandIn.h"
#include "platform/win/CommonControls.h"
#include "platform/win/WinUser.h"
#include "platform/win/WindowStyles.h"
#include "resources/LumivexResources.h"

namespace {

constexpr int kHostWidth = 1024;
constexpr int kHostHeight = 768;

BOOL FindTree(HWND hwnd, LPARAM lParam)
{
    wchar_t name[64] = {};
    ::GetClassName(hwnd, name, 64);
    if (std::wstring_view(name) == WC_TREEVIEW) {
        *reinterpret_cast<HWND*>(lParam) = hwnd;
        return FALSE;
    }
    return TRUE;
}

HTREEITEM Next(HWND tree, HTREEITEM item, WPARAM relation)
{
    return reinterpret_cast<HTREEITEM>(::SendMessage(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item)));
}

void Collect(HWND tree, HTREEITEM item, size_t limit, std::vector<HTREEITEM>* items)
{
    for (; item && items->size() < limit; item = Next(tree, item, TVGN_NEXT)) {
        items->push_back(item);
        Collect(tree, Next(tree, item, TVGN_CHILD), limit, items);
    }
}

}  // namespace

void ControlRig::SetUpProcess()
{
    RegisterPeerControlClasses();
    RegisterWebBrowserClass();
    AtlAxWinInit();
    AtlAxSetUrlControlFactory([](LPCOLESTR url, IUnknown** control) { return CreateWebBrowser(url, control); });
    RegisterLumivexDialogResources(AtlGetResourceInstance());
    CComPtr<CLumivexCtrl> probe = CLumivexCtrl::Create();
    RegisterBrowserModule(probe->ModuleFilePath(), LumivexResourceModule());
}

const DeviceModel& ControlRig::SampleDevice()
{
    static const DeviceModel device = [] {
        DeviceModel model;
        DeviceFileLoader loader;
        loader.LoadFile(LUMIVEX_SOURCE_DIR "/examples/pressure-transmitter/device.xml", &model);
        return model;
    }();
    return device;
}

ControlRig::ControlRig(FuzzRun& run) : m_run(run), m_dtm(MakeComObject<DtmSimulator>())
{
    m_host = ::CreateWindowEx(0, L"Static", L"fuzz host", WS_VISIBLE, 0, 0, kHostWidth, kHostHeight, nullptr, nullptr,
                              nullptr, nullptr);
    m_frame.SetActivationHook([this](IUnknown*) -> HRESULT {
        RETURN_HR_IF(E_UNEXPECTED, m_control == nullptr);
        return m_control->Create(m_host) ? S_OK : E_FAIL;
    });
    m_frame.SetDeactivationHook([this](IUnknown*) {
        if (m_control && ::IsWindow(m_control->m_hWnd))
            m_control->DestroyWindow();
    });
    m_dtm->SetCloseRequestHandler([this](const std::wstring& invokeId) {
        VARIANT_BOOL accepted = VARIANT_FALSE;
        CComBSTR id(invokeId.c_str());
        m_frame.RequestClose(id, &accepted);
    });
}

ControlRig::~ControlRig()
{
    Close();
    ::DestroyWindow(m_host);
    m_run.Drain();
}

bool ControlRig::Open(DeviceModel device)
{
    const std::wstring menu = device.menuDocument;
    if (FAILED(m_dtm->LoadDevice(std::move(device))) || m_dtm->Device().functions.empty())
        return false;
    const FdtFrame::ControlFactory factory = [this](REFIID riid, void** object) -> HRESULT {
        CComPtr<CLumivexCtrl> created = CLumivexCtrl::Create();
        RETURN_HR_IF(E_OUTOFMEMORY, !created);
        m_control = created;
        return created->QueryInterface(riid, object);
    };
    if (FAILED(m_frame.CreateControl(factory)) || FAILED(m_frame.ActivateControl()) ||
        FAILED(m_frame.HandOverContainer()))
        return false;
    m_run.Drain();
    if (m_dtm->SetDisplay(m_frame.Control(), menu) != S_OK)
        return false;
    VARIANT_BOOL initialised = VARIANT_FALSE;
    const std::wstring call = WriteFunctionCallDocument(m_dtm->Device().functions.front().functionId, L"");
    if (FAILED(m_frame.InitControl(static_cast<IDtm*>(m_dtm.p), m_invokeId, call, &initialised)) || !initialised)
        return false;
    m_run.Settle();
    ::EnumChildWindows(m_host, &FindTree, reinterpret_cast<LPARAM>(&m_tree));
    return true;
}

std::vector<HTREEITEM> ControlRig::TreeItems(size_t limit) const
{
    std::vector<HTREEITEM> items;
    if (m_tree)
        Collect(m_tree, Next(m_tree, nullptr, TVGN_ROOT), limit, &items);
    return items;
}

void ControlRig::Select(HTREEITEM item)
{
    if (!m_tree)
        return;
    ::SendMessage(m_tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    m_run.Settle(2);
}

std::wstring ControlRig::PageBody() const
{
    if (!m_control || !m_control->WebBrowser())
        return L"";
    CComPtr<IDispatch> dispatch;
    m_control->WebBrowser()->get_Document(&dispatch);
    CComQIPtr<IHTMLDocument2> document(dispatch);
    CComPtr<IHTMLElement> body;
    if (document)
        document->get_body(&body);
    CComBSTR html;
    if (body)
        body->get_innerHTML(&html);
    return html.m_str ? std::wstring(html.m_str, html.Length()) : L"";
}

void ControlRig::Close()
{
    if (m_frame.HasControl()) {
        VARIANT_BOOL released = VARIANT_FALSE;
        m_frame.CloseUserInterface(&released);
        m_run.Drain();
        if (m_frame.HasControl()) {
            // A control that refuses to go is still let go at the end of the input.
            m_control = nullptr;
        }
    }
    m_control = nullptr;
}
