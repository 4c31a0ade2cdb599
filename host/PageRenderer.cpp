#include "PageRenderer.h"

#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <libxml/parser.h>

#include "control/module/LumivexClassIds.h"
#include "peers/controls/PeerControlClasses.h"
#include "peers/dtm/DtmSimulator.h"
#include "peers/frame/FdtFrame.h"
#include "peers/frame/FunctionCallDocument.h"
#include "peers/frame/ModuleLoader.h"
#include "platform/apartment/ApartmentThread.h"
#include "platform/atl/AxHostWindow.h"
#include "platform/atl/AxWindow.h"
#include "platform/browser/BrowserStandIn.h"
#include "platform/browser/ResourceUrl.h"
#include "platform/com/Bstr.h"
#include "platform/registry/RegistryStore.h"
#include "platform/win/CommonControls.h"
#include "platform/win/WinUser.h"
#include "platform/win/WindowStyles.h"

namespace fs = std::filesystem;

namespace {

constexpr const wchar_t* kInvokeId = L"{4C554D49-5645-5800-0000-000000000001}";
constexpr int kBrowserHostId = 3002;
constexpr int kHostWidth = 1024;
constexpr int kHostHeight = 768;
constexpr DWORD kQuietMs = 20;
constexpr int kTreeTextRoom = 1024;
constexpr std::wstring_view kBasePageEnd = L"/209";

std::string Hex(HRESULT hr)
{
    std::ostringstream text;
    text << "0x" << std::hex << static_cast<unsigned long>(static_cast<ULONG>(hr));
    return text.str();
}

std::string Narrow(std::wstring_view text) { return WideToUtf8(text); }

struct WindowSearch {
    const wchar_t* className = nullptr;
    int id = -1;
    HWND found = nullptr;
};

BOOL FindWindowOfClass(HWND hwnd, LPARAM lParam)
{
    auto* search = reinterpret_cast<WindowSearch*>(lParam);
    wchar_t name[64] = {};
    ::GetClassName(hwnd, name, 64);
    if (std::wstring_view(name) == search->className && (search->id < 0 || ::GetDlgCtrlID(hwnd) == search->id)) {
        search->found = hwnd;
        return FALSE;
    }
    return TRUE;
}

HWND FindDescendant(HWND root, const wchar_t* className, int id = -1)
{
    WindowSearch search{className, id, nullptr};
    ::EnumChildWindows(root, &FindWindowOfClass, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

struct TreeEntry {
    HTREEITEM item = nullptr;
    std::wstring text;
    int depth = 0;
};

void CollectTree(HWND tree, HTREEITEM item, int depth, std::vector<TreeEntry>* entries)
{
    for (; item; item = reinterpret_cast<HTREEITEM>(::SendMessage(tree, TVM_GETNEXTITEM, TVGN_NEXT,
                                                                   reinterpret_cast<LPARAM>(item)))) {
        wchar_t text[kTreeTextRoom] = {};
        TVITEM described{};
        described.mask = TVIF_TEXT;
        described.hItem = item;
        described.pszText = text;
        described.cchTextMax = kTreeTextRoom;
        ::SendMessage(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&described));
        entries->push_back(TreeEntry{item, text, depth});
        HTREEITEM child = reinterpret_cast<HTREEITEM>(::SendMessage(tree, TVM_GETNEXTITEM, TVGN_CHILD,
                                                                    reinterpret_cast<LPARAM>(item)));
        CollectTree(tree, child, depth + 1, entries);
    }
}

std::string HtmlEscaped(const std::string& text)
{
    std::string escaped;
    for (char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

bool WriteFile(const fs::path& file, const std::string& text)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out.flush());
}

std::string PictureExtension(const std::string& bytes)
{
    if (bytes.rfind("GIF8", 0) == 0)
        return ".gif";
    if (bytes.rfind("BM", 0) == 0)
        return ".bmp";
    if (bytes.rfind("\x89PNG", 0) == 0)
        return ".png";
    return ".bin";
}

// The module's pictures that a page names ("res:/CUS/#220", "private:/CUS/#220") become files beside
// the pages; the page names the file instead.
class PictureWriter {
public:
    PictureWriter(fs::path folder, std::wstring modulePath) : m_folder(std::move(folder)), m_module(std::move(modulePath)) {}

    std::string Rewrite(const std::string& html)
    {
        std::string result;
        size_t at = 0;
        while (true) {
            const size_t src = html.find("src=\"", at);
            if (src == std::string::npos)
                break;
            const size_t start = src + 5;
            const size_t end = html.find('"', start);
            if (end == std::string::npos)
                break;
            result.append(html, at, start - at);
            result += Replacement(html.substr(start, end - start));
            at = end;
        }
        result.append(html, at, std::string::npos);
        return result;
    }

private:
    std::string Replacement(const std::string& url)
    {
        std::string rest;
        for (const char* scheme : {"res:", "private:"}) {
            if (url.rfind(scheme, 0) == 0 && url.size() > std::string(scheme).size() && url[std::string(scheme).size()] == '/')
                rest = url.substr(std::string(scheme).size());
        }
        if (rest.empty() || rest.rfind("//", 0) == 0)
            return url;
        if (auto known = m_written.find(rest); known != m_written.end())
            return known->second;
        std::string bytes;
        if (ResolveBrowserUrl(L"res://" + m_module + Utf8ToWide(rest), &bytes) != ResourceUrlAnswer::Found)
            return url;
        std::string name;
        for (char c : rest.substr(1))
            name += (std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
        name += PictureExtension(bytes);
        fs::create_directories(m_folder);
        WriteFile(m_folder / name, bytes);
        const std::string relative = "pictures/" + name;
        m_written[rest] = relative;
        return relative;
    }

    fs::path m_folder;
    std::wstring m_module;
    std::map<std::string, std::string> m_written;
};

// Runs the queue until nothing has come for a while: the page and what it started are done.
bool PumpUntilIdle(FdtFrame& frame, DWORD timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int quietRounds = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        if (frame.PumpMessages() > 0) {
            quietRounds = 0;
            continue;
        }
        // A worker of the control will still call back (every 100 ms until the control is idle).
        if (GetLiveThreadCount() > 0) {
            quietRounds = 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        if (++quietRounds >= 3)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(kQuietMs));
    }
    return false;
}

// A menu document that is not well-formed XML is named with its first error, before anything starts.
bool MenuDocumentError(const std::wstring& menu, std::string* error)
{
    const std::string text = WideToUtf8(menu);
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    if (!context)
        return false;
    xmlDocPtr document = xmlCtxtReadMemory(context, text.data(), static_cast<int>(text.size()), nullptr, "UTF-8",
                                           XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    bool failed = document == nullptr;
    if (failed) {
        const xmlError* last = xmlCtxtGetLastError(context);
        std::string reason = last && last->message ? last->message : "not well-formed";
        while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' '))
            reason.pop_back();
        *error = "line " + std::to_string(last ? last->line : 0) + ": " + reason;
    }
    xmlFreeDoc(document);
    xmlFreeParserCtxt(context);
    return failed;
}

}  // namespace

bool PageRenderer::Fail(const std::string& message)
{
    m_error = message;
    return false;
}

bool PageRenderer::Fail(const std::string& step, HRESULT hr)
{
    if (const FailureOrigin& origin = LastFailureOrigin(); origin.IsSet() && origin.hr == hr)
        m_failureOrigin = origin.Describe();
    return Fail(step + " failed (" + Hex(hr) + ")");
}

bool PageRenderer::Run()
{
    const fs::path device(m_options.deviceFolder);
    const fs::path deviceFile = device / "device.xml";
    std::error_code error;
    if (!fs::is_directory(device, error))
        return Fail("no device folder '" + m_options.deviceFolder + "'");
    if (!fs::is_regular_file(deviceFile, error))
        return Fail("no device file '" + deviceFile.string() + "'");

    const fs::path out(m_options.outFolder);
    fs::create_directories(out, error);
    if (error)
        return Fail("the output folder '" + out.string() + "' cannot be made: " + error.message());

    // The registry lives in the output folder, so a run never touches another's.
    const fs::path registryFile = out / "registry.txt";
    RegistryStore& registry = RegistryStore::Global();
    if (!registry.LoadFromFile(registryFile.string()))
        return Fail("'" + registryFile.string() + "' is not a registry file");
    char resolved[PATH_MAX];
    if (!realpath(m_options.moduleFile.c_str(), resolved))
        return Fail("the control's module '" + m_options.moduleFile + "' does not exist");
    const std::wstring modulePath = Utf8ToWide(resolved);
    const ComModule* module = nullptr;
    std::string loadError;
    if (HRESULT hr = LoadComModule(modulePath, &module, &loadError); FAILED(hr))
        return Fail("the control's module '" + Narrow(modulePath) + "' cannot be loaded: " + loadError);
    if (!module->registerServer)
        return Fail("the control's module has no DllRegisterServer");
    if (HRESULT hr = module->registerServer(); FAILED(hr))
        return Fail("registering the control's module", hr);
    if (!registry.SaveToFile(registryFile.string()))
        return Fail("'" + registryFile.string() + "' cannot be written");
    m_progress << "registered " << Narrow(modulePath) << "\n";

    RegisterPeerControlClasses();
    RegisterWebBrowserClass();
    AtlAxWinInit();
    AtlAxSetUrlControlFactory([](LPCOLESTR url, IUnknown** control) { return CreateWebBrowser(url, control); });

    CComPtr<DtmSimulator> dtm = MakeComObject<DtmSimulator>();
    if (FAILED(dtm->LoadDeviceFile(deviceFile.string())))
        return Fail("the device file '" + deviceFile.string() + "' does not load: " + dtm->LoadError());
    if (dtm->Device().menuDocument.empty())
        return Fail("the device file '" + deviceFile.string() + "' names no menu document");
    if (std::string reason; MenuDocumentError(dtm->Device().menuDocument, &reason))
        return Fail("the menu document of '" + deviceFile.string() + "' is not well-formed (" + reason + ")");
    const std::vector<SimFunction>& functions = dtm->Device().functions;
    if (functions.empty())
        return Fail("the device offers no function");
    const SimFunction* function = &functions.front();
    if (m_options.functionId) {
        function = nullptr;
        std::string offered;
        for (const SimFunction& candidate : functions) {
            offered += (offered.empty() ? "" : ", ") + std::to_string(candidate.functionId) + " " + Narrow(candidate.name);
            if (candidate.functionId == *m_options.functionId)
                function = &candidate;
        }
        if (!function)
            return Fail("the device has no function " + std::to_string(*m_options.functionId) + " (it offers " + offered + ")");
    }
    m_progress << "device " << Narrow(dtm->Device().name) << ", function " << function->functionId << " "
               << Narrow(function->name) << "\n";

    FdtFrame::ControlFactory factory;
    if (HRESULT hr = ModuleFactoryForClass(CLSID_LumivexCtrl, &factory); FAILED(hr))
        return Fail("finding the control through the registry", hr);
    HWND host = ::CreateWindowEx(0, L"Static", L"lumivex", WS_VISIBLE, 0, 0, kHostWidth, kHostHeight, nullptr, nullptr,
                                 nullptr, nullptr);
    if (!host)
        return Fail("the host window cannot be made");
    FdtFrame frame;
    frame.SetActivationHook([host](IUnknown* control) -> HRESULT {
        CComQIPtr<IOleObject> object(control);
        RETURN_HR_IF(E_NOINTERFACE, !object);
        RECT rect{0, 0, kHostWidth, kHostHeight};
        return object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, nullptr, 0, host, &rect);
    });
    dtm->SetCloseRequestHandler([&frame](const std::wstring& invokeId) {
        VARIANT_BOOL accepted = VARIANT_FALSE;
        CComBSTR id(invokeId);
        frame.RequestClose(id, &accepted);
    });
    if (HRESULT hr = frame.CreateControl(factory); FAILED(hr))
        return Fail("creating the control", hr);
    if (HRESULT hr = frame.ActivateControl(); FAILED(hr))
        return Fail("activating the control in place", hr);
    if (HRESULT hr = frame.HandOverContainer(); FAILED(hr))
        return Fail("handing the container to the control", hr);
    ResetFailureOrigin();
    if (HRESULT hr = dtm->SetDisplay(frame.Control(), dtm->Device().menuDocument); FAILED(hr))
        return Fail("handing the device's menu document to the control", hr);
    else if (hr != S_OK)
        return Fail("the control refused the device's menu document (" + Hex(hr) + ")");
    VARIANT_BOOL initialised = VARIANT_FALSE;
    const std::wstring functionCall = WriteFunctionCallDocument(function->functionId, L"");
    if (HRESULT hr = frame.InitControl(static_cast<IDtm*>(dtm), kInvokeId, functionCall, &initialised); FAILED(hr))
        return Fail("Init of the control", hr);
    if (!initialised)
        return Fail("the control refused Init");
    // The DTM connects the device once the user interface is up, so online pages read the device.
    if (HRESULT hr = dtm->BringOnline(kInvokeId); FAILED(hr))
        return Fail("connecting the device", hr);

    const bool ok = RenderPages(frame, host, modulePath);
    VARIANT_BOOL released = VARIANT_FALSE;
    frame.CloseUserInterface(&released);
    frame.PumpMessages();
    ::DestroyWindow(host);
    // The release ends the control's workers; one that is still running would outlive the module.
    if (ok && GetLiveThreadCount() != 0)
        return Fail(std::to_string(GetLiveThreadCount()) + " worker threads still run after the release");
    return ok;
}

bool PageRenderer::RenderPages(FdtFrame& frame, HWND host, const std::wstring& modulePath)
{
    HWND browserHost = FindDescendant(host, AX_HOST_WINDOW_CLASS, kBrowserHostId);
    if (!browserHost)
        return Fail("the control shows no browser (no dialog item " + std::to_string(kBrowserHostId) + ")");
    CComPtr<IUnknown> hosted;
    AtlAxGetControl(browserHost, &hosted);
    CComQIPtr<IWebBrowser2> browser(hosted);
    if (!browser)
        return Fail("the control's browser item hosts no web browser");
    const auto basePageLoaded = [&browser] {
        CComBSTR url;
        READYSTATE state = READYSTATE_UNINITIALIZED;
        browser->get_LocationURL(&url);
        browser->get_ReadyState(&state);
        const std::wstring_view location = url.View();
        return state == READYSTATE_COMPLETE && location.size() >= kBasePageEnd.size() &&
               location.substr(location.size() - kBasePageEnd.size()) == kBasePageEnd;
    };
    if (frame.PumpUntil(basePageLoaded, m_options.pageTimeoutMs) != WAIT_OBJECT_0)
        return Fail("the base page never loaded");
    if (!PumpUntilIdle(frame, m_options.pageTimeoutMs))
        return Fail("the control did not come to rest after start-up");

    HWND tree = FindDescendant(host, WC_TREEVIEW);
    if (!tree)
        return Fail("the control shows no navigation tree");
    std::vector<TreeEntry> entries;
    CollectTree(tree, reinterpret_cast<HTREEITEM>(::SendMessage(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)), 0, &entries);
    if (entries.empty())
        return Fail("the navigation tree is empty: the menu document names no menu");

    const fs::path out(m_options.outFolder);
    std::string treeText;
    for (const TreeEntry& entry : entries)
        treeText += std::string(static_cast<size_t>(entry.depth) * 2, ' ') + Narrow(entry.text) + "\n";
    if (!WriteFile(out / "tree.txt", treeText))
        return Fail("'" + (out / "tree.txt").string() + "' cannot be written");

    PictureWriter pictures(out / "pictures", modulePath);
    std::string index = "<!DOCTYPE html>\n<html>\n<head><meta charset=\"utf-8\"><title>Lumivex pages</title></head>\n<body>\n";
    int openLists = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        const TreeEntry& entry = entries[i];
        ::SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(entry.item));
        if (!PumpUntilIdle(frame, m_options.pageTimeoutMs))
            return Fail("the page of '" + Narrow(entry.text) + "' did not finish within " +
                        std::to_string(m_options.pageTimeoutMs) + " ms");
        CComPtr<IDispatch> dispatch;
        browser->get_Document(&dispatch);
        CComQIPtr<IHTMLDocument3> document(dispatch);
        CComPtr<IHTMLElement> root;
        if (document)
            document->get_documentElement(&root);
        CComBSTR html;
        if (!root || FAILED(root->get_outerHTML(&html)))
            return Fail("the browser holds no page for '" + Narrow(entry.text) + "'");
        char name[32];
        std::snprintf(name, sizeof(name), "page-%03zu.html", i + 1);
        if (!WriteFile(out / name, "<!DOCTYPE html>\n" + pictures.Rewrite(WideToUtf8(html.View())) + "\n"))
            return Fail("'" + (out / name).string() + "' cannot be written");
        ++m_pagesWritten;
        m_progress << "[" << (i + 1) << "/" << entries.size() << "] " << Narrow(entry.text) << "\n";

        while (openLists < entry.depth + 1) {
            index += "<ul>\n";
            ++openLists;
        }
        while (openLists > entry.depth + 1) {
            index += "</ul>\n";
            --openLists;
        }
        index += "<li><a href=\"" + std::string(name) + "\">" + HtmlEscaped(Narrow(entry.text)) + "</a></li>\n";
    }
    while (openLists-- > 0)
        index += "</ul>\n";
    index += "<p><a href=\"tree.txt\">The tree as text</a></p>\n</body>\n</html>\n";
    if (!WriteFile(out / "index.html", index))
        return Fail("'" + (out / "index.html").string() + "' cannot be written");
    return true;
}
