/*
 * Drives a real control through a simulated frame and DTM so that fuzz inputs can reach its tree,
 * pages and scripting interface. SetUpProcess has to run first, since the window classes, dialog
 * and browser factory it registers are what a control's window is built from. Open then takes the
 * control through creation, activation, menu document and Init, and finds its tree window; the
 * selection and page helpers build on that state. They answer with null or empty results when
 * there is no tree, browser or page. Close lets the frame release the control before the host
 * window is destroyed.
 */
#include "ControlRig.h"

#include <cstdio>

#include "FuzzGlobals.h"
#include "control/LumivexDialog.h"
#include "control/module/CLumivexCtrlObject.h"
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

// Callback for EnumChildWindows, which also visits nested descendants, so the tree is found inside
// the dialog's splitter. lParam points to the HWND to fill; returning FALSE ends the search at the
// first match.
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

// Walks depth first: an item, its children, then its next sibling. The limit holds across the
// recursion because all levels share one vector. With A holding B and C, followed by D, a limit of
// 3 gives A, B, C. Each level adds an item before descending, so the limit bounds the depth too.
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

const DeviceModel& ControlRig::SampleDevice() { return Sample(0); }

const DeviceModel& ControlRig::Sample(size_t index)
{
    static const char* const kFiles[kSampleCount] = {
        LUMIVEX_SOURCE_DIR "/examples/pressure-transmitter/device.xml",
        LUMIVEX_SOURCE_DIR "/examples/valve-positioner/device.xml",
        LUMIVEX_SOURCE_DIR "/examples/flow-meter/device.xml",
    };
    // Loaded on the first call and kept for the process, so returned references stay valid across
    // rigs. An index of 4 gives 4 % 3 = 1, the valve positioner.
    static const std::vector<DeviceModel> devices = [] {
        std::vector<DeviceModel> models(kSampleCount);
        for (size_t i = 0; i < kSampleCount; ++i) {
            DeviceFileLoader loader;
            if (FAILED(loader.LoadFile(kFiles[i], &models[i])))
                __builtin_trap();  // the samples are part of the tree
        }
        return models;
    }();
    return devices[index % kSampleCount];
}

ControlRig::ControlRig(FuzzRun& run) : m_run(run), m_dtm(MakeComObject<DtmSimulator>())
{
    m_host = ::CreateWindowEx(0, L"Static", L"fuzz host", WS_VISIBLE, 0, 0, kHostWidth, kHostHeight, nullptr, nullptr,
                              nullptr, nullptr);
    // Runs while the frame activates the control, so the factory must have set m_control by then;
    // otherwise activation fails with E_UNEXPECTED.
    m_frame.SetActivationHook([this](IUnknown*) -> HRESULT {
        RETURN_HR_IF(E_UNEXPECTED, m_control == nullptr);
        return m_control->Create(m_host) ? S_OK : E_FAIL;
    });
    // The window may already be gone by now, hence the IsWindow check.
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
    // Must come before the host is destroyed: destroying a parent window takes its children along,
    // and the control would lose its window before the frame's close sequence.
    Close();
    ::DestroyWindow(m_host);
    m_run.Drain();
}

bool ControlRig::Open(DeviceModel device, size_t function)
{
    // Copied before the device is moved into the DTM, after which its members can't be relied on.
    const std::wstring menu = device.menuDocument;
    // Refusing a device without functions also keeps the modulo below from dividing by zero.
    if (FAILED(m_dtm->LoadDevice(std::move(device))) || m_dtm->Device().functions.empty())
        return false;
    const FdtFrame::ControlFactory factory = [this](REFIID riid, void** object) -> HRESULT {
        CComPtr<IvqFdtActiveX> created;
        RETURN_IF_FAILED(CLumivexCtrlObject::CreateInstance(nullptr, __uuidof(IvqFdtActiveX),
                                                            reinterpret_cast<void**>(&created)));
        RETURN_HR_IF(E_OUTOFMEMORY, !created);
        // A plain pointer without a reference of its own; the reference handed out through object
        // is what keeps the control alive after created is released.
        m_control = static_cast<CLumivexCtrl*>(created.p);
        return created->QueryInterface(riid, object);
    };
    // The order is fixed: creation sets m_control, which the activation hook needs to make the
    // window.
    if (FAILED(m_frame.CreateControl(factory)) || FAILED(m_frame.ActivateControl()) ||
        FAILED(m_frame.HandOverContainer()))
        return false;
    m_run.Drain();
    // Compared with S_OK and not tested with FAILED, so a success code such as S_FALSE counts as a
    // refusal too.
    if (m_dtm->SetDisplay(m_frame.Control(), menu) != S_OK)
        return false;
    VARIANT_BOOL initialised = VARIANT_FALSE;
    const std::vector<SimFunction>& functions = m_dtm->Device().functions;
    // The index wraps: function 7 on a device with three functions picks 7 % 3 = 1.
    const std::wstring call = WriteFunctionCallDocument(functions[function % functions.size()].functionId, L"");
    if (FAILED(m_frame.InitControl(static_cast<IDtm*>(m_dtm.p), m_invokeId, call, &initialised)) || !initialised)
        return false;
    m_run.Settle();
    ::EnumChildWindows(m_host, &FindTree, reinterpret_cast<LPARAM>(&m_tree));
    return true;
}

void ControlRig::BringOnline()
{
    m_dtm->BringOnline(m_invokeId);
    m_run.Settle();
}

// The handles are valid only while their items exist, so collect them again after anything that
// rebuilds the tree.
std::vector<HTREEITEM> ControlRig::TreeItems(size_t limit) const
{
    std::vector<HTREEITEM> items;
    if (m_tree)
        Collect(m_tree, Next(m_tree, nullptr, TVGN_ROOT), limit, &items);
    return items;
}

// Setting the caret item makes the tree view notify its parent, which is how the selection reaches
// the control.
void ControlRig::Select(HTREEITEM item)
{
    if (!m_tree)
        return;
    ::SendMessage(m_tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    m_run.Settle(2);
}

CComPtr<IHTMLDocument3> ControlRig::PageDocument() const
{
    if (!m_control || !m_control->WebBrowser())
        return nullptr;
    CComPtr<IDispatch> dispatch;
    m_control->WebBrowser()->get_Document(&dispatch);
    return CComQIPtr<IHTMLDocument3>(dispatch);
}

CComPtr<IBrowserStandIn> ControlRig::BrowserStandIn() const
{
    if (!m_control || !m_control->WebBrowser())
        return nullptr;
    return CComQIPtr<IBrowserStandIn>(m_control->WebBrowser());
}

std::vector<CComPtr<IHTMLElement>> ControlRig::PageElements(size_t limit, const wchar_t* tagName) const
{
    std::vector<CComPtr<IHTMLElement>> elements;
    const CComPtr<IHTMLDocument3> document = PageDocument();
    const CComQIPtr<IHTMLDocument2> whole(document);
    CComPtr<IHTMLElementCollection> found;
    if (!document || !whole)
        return elements;
    const HRESULT listed = tagName ? document->getElementsByTagName(CComBSTR(tagName), &found) : whole->get_all(&found);
    if (FAILED(listed) || !found)
        return elements;
    LONG count = 0;
    found->get_length(&count);
    // Entries that are not IHTMLElement are passed over and do not count towards the limit.
    for (LONG i = 0; i < count && elements.size() < limit; ++i) {
        CComPtr<IDispatch> item;
        found->item(CComVariant(static_cast<int>(i)), CComVariant(), &item);
        CComQIPtr<IHTMLElement> element(item);
        if (element)
            elements.push_back(element);
    }
    return elements;
}

// The result holds a counted reference, so the control object lives at least as long as the caller
// keeps it.
CComPtr<IDispatch> ControlRig::External() const
{
    CComPtr<IDispatch> external;
    if (m_control)
        m_control->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&external));
    return external;
}

std::wstring ControlRig::PageBody() const
{
    const CComQIPtr<IHTMLDocument2> document(PageDocument());
    CComPtr<IHTMLElement> body;
    if (document)
        document->get_body(&body);
    CComBSTR html;
    if (body)
        body->get_innerHTML(&html);
    // Built with the explicit length, so a null character inside the HTML does not cut it short.
    return html.m_str ? std::wstring(html.m_str, html.Length()) : L"";
}

// Pass the number of calls recorded so far to print only later ones. Just the first argument of
// each call is shown.
void ControlRig::TraceDtmCalls(size_t first) const
{
    const std::vector<DtmCall>& calls = m_dtm->Calls();
    for (size_t i = first; i < calls.size(); ++i)
        std::fprintf(stderr, "  DTM: %s(%s)\n", calls[i].method.c_str(), WideToUtf8(calls[i].ArgumentText(0)).c_str());
}

// May be called repeatedly: once the frame has no control, only the pointer is cleared. The
// destructor relies on this after an explicit Close.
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
    // Cleared only after the frame has closed, because the deactivation hook uses this pointer to
    // destroy the window.
    m_control = nullptr;
}
