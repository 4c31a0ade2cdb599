/*
 * Sets device parameters by driving the real control the way a user would. Run prepares a private
 * registry, loads the device into the DTM simulator, picks a parameterize function and opens the
 * control in a frame, then hands over to SetValues. SetValues resolves the assigned names through
 * the menu document, finds each field in the pages of the tree, edits it, and reads the verdict
 * from the simulator's call log before it presses OK. What was applied is told by comparing the
 * simulator's values before and after. Failures leave one message through Fail, while results go
 * to m_out as they occur.
 */
#include "ParameterSetter.h"

#include "HostWindows.h"

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

#include <libxml/parser.h>

#include "control/module/LumivexClassIds.h"
#include "peers/controls/PeerControlClasses.h"
#include "peers/dtm/DtmSimulator.h"
#include "peers/dtm/KeptValuesFile.h"
#include "peers/frame/FdtFrame.h"
#include "peers/frame/FunctionCallDocument.h"
#include "peers/frame/ModuleLoader.h"
#include "platform/apartment/Apartment.h"
#include "platform/apartment/ApartmentThread.h"
#include "platform/atl/AxHostWindow.h"
#include "platform/atl/AxWindow.h"
#include "platform/browser/BrowserStandIn.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComVariant.h"
#include "platform/registry/RegistryStore.h"
#include "platform/win/CommonControls.h"
#include "platform/win/ControlMessages.h"
#include "platform/win/WinUser.h"
#include "platform/win/WindowStyles.h"

namespace fs = std::filesystem;
using host_windows::FindDescendant;
using host_windows::Hex;
using host_windows::Narrow;
using host_windows::PumpUntilIdle;
using host_windows::TreeEntry;

namespace {

// Init and BringOnline are both given this id, so the dialog and the connection belong to the same
// invocation.
constexpr const wchar_t* kInvokeId = L"{4C554D49-5645-5800-0000-000000000002}";
constexpr const wchar_t* kOfflineParameterize = L"fdtOfflineParameterize";
constexpr const wchar_t* kOnlineParameterize = L"fdtOnlineParameterize";
// The control's two ActiveX host windows share one window class, so these child ids tell the
// browser's host from the status bar's.
constexpr int kBrowserHostId = 3002;
constexpr int kStatusBarId = 3015;
constexpr int kHostWidth = 1024;
constexpr int kHostHeight = 768;
// The Win32 value of IDNO, the answer of a user who presses No in a message box.
constexpr LONG kAnswerNo = 7;

// Folds byte by byte, so both sides of a comparison must go through it. The cast to unsigned char
// is needed because tolower is undefined for negative values, which bytes of UTF-8 text can be
// where char is signed.
std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A missing attribute and an empty one both come back as an empty string, so callers cannot tell
// them apart. xmlGetProp returns a copy that the caller owns, hence the xmlFree once the text is
// taken.
std::string Attribute(xmlNodePtr node, const char* name)
{
    xmlChar* value = xmlGetProp(node, BAD_CAST name);
    std::string text = value ? reinterpret_cast<const char*>(value) : "";
    if (value)
        xmlFree(value);
    return text;
}

// Checks form, not range: ten digits is the length of 4294967295, but 9999999999 passes too. The
// empty string is no number.
bool IsDigits(const std::string& text)
{
    return !text.empty() && text.size() <= 10 && text.find_first_not_of("0123456789") == std::string::npos;
}

// A whole unsigned 32-bit number, decimal or with 0x.
bool ParseNumber(const std::string& text, ULONG* value)
{
    // The first character must be a digit because strtoull would also take leading blanks and a
    // sign. Ten characters are enough for both 4294967295 and 0xFFFFFFFF.
    if (text.empty() || text.size() > 10 || !std::isdigit(static_cast<unsigned char>(text[0])))
        return false;
    // The end pointer must reach the end of the text, so that "12x" is refused, and so is a bare
    // "0x", of which strtoull reads just the 0. On failure *value is left as it was.
    char* end = nullptr;
    errno = 0;
    const unsigned long long number = std::strtoull(text.c_str(), &end, 0);
    if (errno != 0 || *end != '\0' || number > 0xFFFFFFFFull)
        return false;
    *value = static_cast<ULONG>(number);
    return true;
}

// A variable of the menu document as the page knows it: the key its field carries (the value object of
// its VALUE, else its own ID) and the label a user reads.
struct MenuVariable {
    std::string key;
    std::string label;
    std::vector<std::pair<std::string, ULONG>> bits;  // a bit enumeration's texts and bit values
};

// Walks the tree depth first, which lists the variables in document order; FindVariable relies on
// that when several match. The node pointers belong to the document and are valid only until it is
// freed.
void CollectVariables(xmlNodePtr node, std::vector<std::pair<xmlNodePtr, MenuVariable>>* variables)
{
    for (xmlNodePtr child = node->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        if (xmlStrcmp(child->name, BAD_CAST "VARIABLE") == 0) {
            MenuVariable variable;
            // A value object counts only when the VARIABLE sits directly inside a VALUE element.
            // If it is absent or not made of digits, the variable's own ID becomes the key.
            const std::string valueObject = child->parent && xmlStrcmp(child->parent->name, BAD_CAST "VALUE") == 0
                                                ? Attribute(child->parent, "value_object")
                                                : std::string();
            variable.key = IsDigits(valueObject) ? valueObject : Attribute(child, "ID");
            // The ampersand marks a keyboard shortcut and is not part of what the user reads:
            // "&Range" is kept as "Range".
            for (char c : Attribute(child, "label")) {
                if (c != '&')
                    variable.label += c;
            }
            // An enumerator whose value is not a 32-bit number is left out, so its text can be
            // neither typed nor offered later.
            for (xmlNodePtr bit = child->children; bit; bit = bit->next) {
                ULONG value = 0;
                if (bit->type == XML_ELEMENT_NODE && xmlStrcmp(bit->name, BAD_CAST "BITENUMERATOR") == 0 &&
                    ParseNumber(Attribute(bit, "value"), &value))
                    variable.bits.emplace_back(Attribute(bit, "description"), value);
            }
            variables->emplace_back(child, variable);
        }
        CollectVariables(child, variables);
    }
}

// The key of the variable that the user's word names: its name or label (in any letter case), its ID or
// its key. Empty when the menu document has none.
MenuVariable FindVariable(const std::wstring& menuDocument, const std::string& word)
{
    // The text is handed to the parser as UTF-8 with the encoding named explicitly, because it was
    // converted from a wide string. A document that does not parse gives the same empty result as
    // an unknown name.
    const std::string text = WideToUtf8(menuDocument);
    xmlDocPtr document = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, "UTF-8",
                                       XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!document)
        return MenuVariable();
    std::vector<std::pair<xmlNodePtr, MenuVariable>> variables;
    if (xmlNodePtr root = xmlDocGetRootElement(document))
        CollectVariables(root, &variables);
    MenuVariable found;
    // Name and label are compared in lower case, ID and key exactly as typed. The first variable
    // in document order that matches in any of the four ways wins, even if a later one matches
    // too.
    const std::string wanted = Lower(word);
    for (const auto& [node, variable] : variables) {
        if (Lower(Attribute(node, "name")) == wanted || Lower(variable.label) == wanted ||
            Attribute(node, "ID") == word || variable.key == word) {
            found = variable;
            break;
        }
    }
    // The result is a copy holding its own strings, so the document can go now. The node pointers
    // in the list are dangling from here on and must not be read.
    xmlFreeDoc(document);
    return found;
}

// A bit enumeration's value from what the user typed: a number, or bit texts joined by '+'.
bool BitsValue(const MenuVariable& variable, const std::string& typed, ULONG* value, std::string* offered)
{
    // The offer is put together before anything is parsed, so the caller has it for its message
    // when the text is refused.
    for (const auto& [text, bit] : variable.bits)
        *offered += (offered->empty() ? "" : ", ") + text + " (" + std::to_string(bit) + ")";
    // A plain number is taken as it stands, even if it has bits the enumeration does not name.
    // SetValues later checks it against the bits the page shows.
    if (ParseNumber(typed, value))
        return true;
    *value = 0;
    size_t start = 0;
    // The comparison includes the end so that an empty last part is looked at too. "A+B" gives
    // start 0 with part "a", then start 2 with part "b", then start 4 ends the loop. "A+" yields
    // an empty second part, which is refused unless a bit has an empty text.
    while (start <= typed.size()) {
        const size_t plus = std::min(typed.find('+', start), typed.size());
        const std::string part = Lower(typed.substr(start, plus - start));
        bool known = false;
        for (const auto& [text, bit] : variable.bits) {
            if (Lower(text) == part) {
                *value |= bit;
                known = true;
                break;
            }
        }
        if (!known)
            return false;
        start = plus + 1;
    }
    return true;
}

// Reads an attribute as text whatever type the page holds it in. A failed call, a null and a value
// that has no text form all give an empty string, which callers take as "not there".
std::wstring ElementAttribute(IHTMLElement* element, const wchar_t* name)
{
    CComVariant value;
    CComBSTR attribute(name);
    if (FAILED(element->getAttribute(attribute, HTML_ATTRIBUTE_ANY_CASE, &value)) || value.vt == VT_NULL)
        return std::wstring();
    if (FAILED(value.ChangeType(VT_BSTR)) || !value.bstrVal)
        return std::wstring();
    return value.bstrVal;
}

// A state attribute of a form field (checked, disabled) as the page holds it.
bool ElementFlag(IHTMLElement* element, const wchar_t* name)
{
    CComVariant value;
    if (FAILED(element->getAttribute(CComBSTR(name), HTML_ATTRIBUTE_ANY_CASE, &value)))
        return false;
    // The page may answer with a boolean or with the text "true"; anything else, a missing
    // attribute included, counts as not set.
    if (value.vt == VT_BOOL)
        return value.boolVal != VARIANT_FALSE;
    return value.vt == VT_BSTR && value.bstrVal && std::wstring_view(value.bstrVal) == L"true";
}

// The callers compare with upper-case names such as L"INPUT", so the tag must come in that form. A
// failed call leaves an empty name, which matches none of them.
std::wstring TagName(IHTMLElement* element)
{
    CComBSTR tag;
    element->get_tagName(&tag);
    return std::wstring(tag.View());
}

// The field of the shown page that edits the parameter with this key: its text box or its list.
// The shown page's elements that carry the parameter's key, in the page's order.
std::vector<CComPtr<IHTMLElement>> ElementsOfKey(IWebBrowser2* browser, const std::wstring& key)
{
    // The document is fetched anew on each call because selecting a tree item changes the page. A
    // browser without a document yet gives an empty list, not an error.
    std::vector<CComPtr<IHTMLElement>> found;
    CComPtr<IDispatch> dispatch;
    browser->get_Document(&dispatch);
    CComQIPtr<IHTMLDocument2> document(dispatch);
    CComPtr<IHTMLElementCollection> all;
    if (!document || FAILED(document->get_all(&all)) || !all)
        return found;
    LONG length = 0;
    all->get_length(&length);
    for (LONG i = 0; i < length; ++i) {
        CComPtr<IDispatch> item;
        all->item(CComVariant(static_cast<int>(i)), CComVariant(), &item);
        CComQIPtr<IHTMLElement> element(item);
        if (element && ElementAttribute(element, L"ParId") == key)
            found.push_back(CComPtr<IHTMLElement>(element));
    }
    return found;
}

bool IsCheckBox(IHTMLElement* element)
{
    return TagName(element) == L"INPUT" && ElementAttribute(element, L"type") == L"checkbox";
}

// The field a value is typed or picked into: a list, a text area or an input other than a check box.
CComPtr<IHTMLElement> FindField(IWebBrowser2* browser, const std::wstring& key)
{
    // The first suitable element in page order is taken. Whether it is disabled or read-only is
    // not looked at here; SetValues refuses such a field after it is found.
    for (const CComPtr<IHTMLElement>& element : ElementsOfKey(browser, key)) {
        const std::wstring tag = TagName(element);
        if (tag == L"SELECT" || tag == L"TEXTAREA" || (tag == L"INPUT" && !IsCheckBox(element)))
            return element;
    }
    return nullptr;
}

// The check boxes of a bit enumeration's field, one a bit.
std::vector<CComPtr<IHTMLElement>> FindBitBoxes(IWebBrowser2* browser, const std::wstring& key)
{
    std::vector<CComPtr<IHTMLElement>> boxes;
    for (const CComPtr<IHTMLElement>& element : ElementsOfKey(browser, key)) {
        // A check box without a numeric bitid is passed over. That is why SetValues can parse the
        // bitid of these boxes again without testing the result.
        ULONG bit = 0;
        if (IsCheckBox(element) && ParseNumber(Narrow(ElementAttribute(element, L"bitid")), &bit))
            boxes.push_back(element);
    }
    return boxes;
}

// A list's option value for what the user typed: an option's text (in any letter case) or its value.
bool OptionValue(IHTMLElement* select, const std::string& typed, std::wstring* value, std::string* offered)
{
    CComPtr<IDispatch> dispatch;
    select->get_children(&dispatch);
    CComQIPtr<IHTMLElementCollection> options(dispatch);
    LONG length = 0;
    if (options)
        options->get_length(&length);
    // The loop goes on after a match so that the offer lists every option, while the found flag
    // keeps the first match. An option's text is matched in any letter case, its value exactly.
    bool found = false;
    for (LONG i = 0; i < length; ++i) {
        CComPtr<IDispatch> item;
        options->item(CComVariant(static_cast<int>(i)), CComVariant(), &item);
        CComQIPtr<IHTMLElement> option(item);
        if (!option)
            continue;
        CComBSTR text;
        option->get_innerText(&text);
        const std::wstring optionValue = ElementAttribute(option, L"value");
        *offered += (offered->empty() ? "" : ", ") + Narrow(text.View()) + " (" + Narrow(optionValue) + ")";
        if (!found && (Lower(Narrow(text.View())) == Lower(typed) || Narrow(optionValue) == typed)) {
            *value = optionValue;
            found = true;
        }
    }
    return found;
}

// The values of the simulator's data set and device, as texts, to tell what an apply changed.
std::map<std::wstring, std::pair<std::wstring, std::wstring>> ValuesOf(const DtmSimulator& dtm)
{
    // A value that cannot be turned into text is shown as empty, so a change between two such
    // values would not be seen in the comparison.
    const auto text = [](const CComVariant& value) {
        CComVariant copy;
        return SUCCEEDED(copy.ChangeType(VT_BSTR, &value)) && copy.bstrVal ? std::wstring(copy.bstrVal) : std::wstring();
    };
    std::map<std::wstring, std::pair<std::wstring, std::wstring>> values;
    // In each pair the first text is the data set's value and the second the device's. SetValues
    // depends on this order when it reports changes.
    for (const SimParameter& parameter : dtm.Device().parameters)
        values[parameter.name] = {text(parameter.dataSetValue), text(parameter.deviceValue)};
    return values;
}

}  // namespace

bool ParseAssignment(const std::string& text, ParameterAssignment* assignment)
{
    // The split is at the first equals sign, so "Tag=a=b" sets Tag to "a=b", and "Tag=" asks for
    // an empty value. An empty name is refused: missing attributes read as empty, so in
    // FindVariable it would match a variable that has no name.
    const size_t equals = text.find('=');
    if (equals == std::string::npos || equals == 0)
        return false;
    assignment->parameter = text.substr(0, equals);
    assignment->value = text.substr(equals + 1);
    return true;
}

// Returns false so that a caller can write "return Fail(...)". A later call replaces the message,
// which is why Run avoids failing again once SetValues has failed.
bool ParameterSetter::Fail(const std::string& message)
{
    m_error = message;
    return false;
}

bool ParameterSetter::Fail(const std::string& step, HRESULT hr) { return Fail(step + " failed (" + Hex(hr) + ")"); }

// The order matters: the registry must be loaded before the module registers itself, and the
// module registered before the control's class is looked up. Up to the making of the frame a
// failure returns at once; after it, failures go through the shared closing steps.
bool ParameterSetter::Run()
{
    const fs::path device(m_options.deviceFolder);
    const fs::path deviceFile = device / "device.xml";
    // Passing an error code keeps the file system calls from throwing; a path that cannot be
    // examined counts as absent.
    std::error_code error;
    if (!fs::is_directory(device, error))
        return Fail("no device folder '" + m_options.deviceFolder + "'");
    if (!fs::is_regular_file(deviceFile, error))
        return Fail("no device file '" + deviceFile.string() + "'");

    // The module is registered in a registry of this run's own, in a folder that goes with it.
    std::string scratchName = (fs::temp_directory_path(error) / "lumivex-set-XXXXXX").string();
    // mkdtemp makes the folder and overwrites the six X's in place, so scratchName holds the real
    // folder name only after this call.
    if (!mkdtemp(scratchName.data()))
        return Fail("no folder for this run's registry can be made");
    const fs::path scratch(scratchName);
    // Removes the folder on every way out of Run from here on. Being declared before the simulator
    // and the frame, it is destroyed after them. The error code keeps the destructor from
    // throwing.
    struct ScratchRemoval {
        fs::path folder;
        ~ScratchRemoval()
        {
            std::error_code ignored;
            fs::remove_all(folder, ignored);
        }
    } removal{scratch};
    RegistryStore& registry = RegistryStore::Global();
    if (!registry.LoadFromFile((scratch / "registry.txt").string()))
        return Fail("this run's registry cannot be made");
    // realpath gives an absolute path with links resolved and fails when the file does not exist.
    // The buffer must hold PATH_MAX bytes.
    char resolved[PATH_MAX];
    if (!realpath(m_options.moduleFile.c_str(), resolved))
        return Fail("the control's module '" + m_options.moduleFile + "' does not exist");
    const std::wstring modulePath = Utf8ToWide(resolved);
    const ComModule* module = nullptr;
    std::string loadError;
    if (HRESULT hr = LoadComModule(modulePath, &module, &loadError); FAILED(hr))
        return Fail("the control's module '" + Narrow(modulePath) + "' cannot be loaded: " + loadError);
    // The entry point is optional in a loaded module, so the pointer is tested before it is
    // called.
    if (!module->registerServer)
        return Fail("the control's module has no DllRegisterServer");
    if (HRESULT hr = module->registerServer(); FAILED(hr))
        return Fail("registering the control's module", hr);

    RegisterPeerControlClasses();
    RegisterWebBrowserClass();
    AtlAxWinInit();
    // Lets an ActiveX host window that is given a URL create its browser through CreateWebBrowser.
    // It is set before the control exists because the control brings its own host windows.
    AtlAxSetUrlControlFactory([](LPCOLESTR url, IUnknown** control) { return CreateWebBrowser(url, control); });

    CComPtr<DtmSimulator> dtm = MakeComObject<DtmSimulator>();
    if (FAILED(dtm->LoadDeviceFile(deviceFile.string())))
        return Fail("the device file '" + deviceFile.string() + "' does not load: " + dtm->LoadError());
    // What an apply writes stays in the device folder for the next start (and the next render).
    if (FAILED(dtm->KeepValuesIn((device / KeptValuesFile::kFileName).string(), true)))
        return Fail(dtm->LoadError());
    // The menu document is needed twice: SetValues finds the parameters in it, and the control
    // gets it as its display.
    if (dtm->Device().menuDocument.empty())
        return Fail("the device file '" + deviceFile.string() + "' names no menu document");

    // Points into the simulator's own list of functions, so it is valid only as long as the
    // simulator lives and that list is not changed.
    const SimFunction* function = nullptr;
    std::string offered;
    for (const SimFunction& candidate : dtm->Device().functions) {
        const bool parameterize =
            candidate.applicationId == kOfflineParameterize || candidate.applicationId == kOnlineParameterize;
        if (!parameterize)
            continue;
        offered += (offered.empty() ? "" : ", ") + std::to_string(candidate.functionId) + " " + Narrow(candidate.name);
        // With a function id given, that id decides, online or offline. Without one the first
        // offline function is taken: of 1 online, 2 offline and 3 offline, it is 2. An online
        // function therefore has to be named.
        if (m_options.functionId ? candidate.functionId == *m_options.functionId
                                 : (!function && candidate.applicationId == kOfflineParameterize))
            function = &candidate;
    }
    if (!function && m_options.functionId)
        return Fail("the device has no parameterize function " + std::to_string(*m_options.functionId) +
                    (offered.empty() ? " (it offers none)" : " (it offers " + offered + ")"));
    if (!function)
        return Fail("the device has no offline parameterize function" +
                    (offered.empty() ? std::string() : "; name one with --function (it offers " + offered + ")"));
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
    // The frame activates the control through this hook, in place inside the host window and over
    // its whole area. A control without IOleObject cannot be activated and gives E_NOINTERFACE.
    frame.SetActivationHook([host](IUnknown* control) -> HRESULT {
        CComQIPtr<IOleObject> object(control);
        RETURN_HR_IF(E_NOINTERFACE, !object);
        RECT rect{0, 0, kHostWidth, kHostHeight};
        return object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, nullptr, 0, host, &rect);
    });
    // Passes the DTM's wish to close on to the frame. The handler holds the frame by reference, so
    // it can be used only during this call of Run.
    dtm->SetCloseRequestHandler([&frame](const std::wstring& invokeId) {
        VARIANT_BOOL accepted = VARIANT_FALSE;
        CComBSTR id(invokeId);
        frame.RequestClose(id, &accepted);
    });
    // Each step needs the one before it, so the chain stops at the first failure. It sets ok
    // instead of returning, because the control, the host window and the threads still have to be
    // closed below.
    bool ok = true;
    // Init has two answers: the call itself may fail, or it may succeed while the control
    // declines. Both end the run, with different messages.
    VARIANT_BOOL initialised = VARIANT_FALSE;
    if (HRESULT hr = frame.CreateControl(factory); FAILED(hr))
        ok = Fail("creating the control", hr);
    else if (HRESULT hr = frame.ActivateControl(); FAILED(hr))
        ok = Fail("activating the control in place", hr);
    else if (HRESULT hr = frame.HandOverContainer(); FAILED(hr))
        ok = Fail("handing the container to the control", hr);
    else if (HRESULT hr = dtm->SetDisplay(frame.Control(), dtm->Device().menuDocument); hr != S_OK)
        ok = Fail("handing the device's menu document to the control", hr);
    else if (HRESULT hr = frame.InitControl(static_cast<IDtm*>(dtm), kInvokeId,
                                            WriteFunctionCallDocument(function->functionId, L""), &initialised);
             FAILED(hr))
        ok = Fail("Init of the control", hr);
    else if (!initialised)
        ok = Fail("the control refused Init");
    else if (HRESULT hr = dtm->BringOnline(kInvokeId); FAILED(hr))
        ok = Fail("connecting the device", hr);
    if (ok)
        ok = SetValues(frame, host, *dtm);
    // Runs after a failure too, if the control was created at all. These steps do not call Fail,
    // so the message of the first failure is kept.
    if (frame.HasControl()) {
        VARIANT_BOOL released = VARIANT_FALSE;
        frame.CloseUserInterface(&released);
    }
    frame.PumpMessages();
    ::DestroyWindow(host);
    // Gives the threads still alive up to one page timeout to end before the frame and the
    // simulator are destroyed.
    frame.PumpUntil([] { return GetLiveThreadCount() == 0; }, m_options.pageTimeoutMs);
    // Looked at only after success, so that a problem in keeping the values does not replace an
    // earlier message.
    if (ok && !dtm->KeptValuesError().empty())
        return Fail("the applied values could not be kept: " + dtm->KeptValuesError());
    return ok;
}

// Works in three passes: resolve all names, edit and judge each value in the order given, then
// press OK once for all of them. It may return at any point, since Run does the closing.
bool ParameterSetter::SetValues(FdtFrame& frame, HWND host, DtmSimulator& dtm)
{
    HWND browserHost = FindDescendant(host, AX_HOST_WINDOW_CLASS, kBrowserHostId);
    CComPtr<IUnknown> hosted;
    if (browserHost)
        AtlAxGetControl(browserHost, &hosted);
    CComQIPtr<IWebBrowser2> browser(hosted);
    CComQIPtr<IBrowserStandIn> standIn(hosted);
    if (!browser || !standIn)
        return Fail("the control shows no browser");
    if (!PumpUntilIdle(m_options.pageTimeoutMs))
        return Fail("the control did not come to rest after start-up");
    HWND tree = FindDescendant(host, WC_TREEVIEW);
    if (!tree)
        return Fail("the control shows no navigation tree");
    // Taken once and used for every search below, so the item handles must stay valid while the
    // values are set.
    const std::vector<host_windows::TreeEntry> entries = host_windows::TreeEntries(tree);

    // Must be taken before the first edit, as it is the baseline for the report at the end.
    const auto before = ValuesOf(dtm);
    // A refused value keeps the whole set from being applied. A given-up edit affects that field
    // alone: the others can still be applied, but the run ends in failure.
    size_t refused = 0;
    size_t givenUp = 0;
    // Every name is known before anything is typed.
    std::vector<MenuVariable> variables;
    // The list runs parallel to the assignments, one entry each at the same index. An unknown name
    // ends the run here, with every field untouched.
    for (const ParameterAssignment& assignment : m_options.assignments) {
        variables.push_back(FindVariable(dtm.Device().menuDocument, assignment.parameter));
        if (variables.back().key.empty())
            return Fail("the menu document has no parameter '" + assignment.parameter + "'");
    }
    for (size_t which = 0; which < m_options.assignments.size(); ++which) {
        const ParameterAssignment& assignment = m_options.assignments[which];
        const MenuVariable& variable = variables[which];
        const std::wstring wideKey = Utf8ToWide(variable.key);
        // The page that holds the field: the shown one, else the first in the tree's order.
        CComPtr<IHTMLElement> field = FindField(browser, wideKey);
        std::vector<CComPtr<IHTMLElement>> boxes = field ? std::vector<CComPtr<IHTMLElement>>() : FindBitBoxes(browser, wideKey);
        // Skipped when the shown page already has the field or its boxes. Otherwise pages are
        // selected from the top of the tree until one has them, and that page stays shown for the
        // edit.
        for (size_t i = 0; !field && boxes.empty() && i < entries.size(); ++i) {
            ::SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(entries[i].item));
            if (!PumpUntilIdle(m_options.pageTimeoutMs))
                return Fail("the page of '" + Narrow(entries[i].text) + "' did not finish");
            field = FindField(browser, wideKey);
            if (!field)
                boxes = FindBitBoxes(browser, wideKey);
        }
        if (!field && boxes.empty())
            return Fail("no page of this function lets '" + assignment.parameter + "' be edited");

        // Noted after the page has been found, so that calls made while pages were loading are not
        // taken for answers to this edit.
        const size_t callsBefore = dtm.Calls().size();
        if (field) {
            std::wstring value = Utf8ToWide(assignment.value);
            const bool list = TagName(field) == L"SELECT";
            // The page's list works with option values, not texts: if "High" has the value 2,
            // typing "high" puts 2 into the field.
            if (list) {
                std::string offered;
                if (!OptionValue(field, assignment.value, &value, &offered))
                    return Fail("'" + assignment.parameter + "' takes one of " + offered + ", not '" + assignment.value +
                                "'");
            }
            if (ElementFlag(field, L"disabled") || !ElementAttribute(field, L"readonly").empty())
                return Fail("'" + assignment.parameter + "' cannot be edited on its page");

            // As a user's hands do it: into the field, the value, the change, out of the field.
            CComBSTR text(value);
            // The order is part of the edit: the focus enters, the value is set, the event tells
            // the page of it, then the focus leaves. The event comes after the value so that the
            // page's handler finds the new one.
            standIn->FocusElement(field);
            if (list) {
                CComQIPtr<IHTMLSelectElement> select(field);
                if (select)
                    select->put_value(text);
            } else {
                field->setAttribute(CComBSTR(L"value"), CComVariant(text), HTML_ATTRIBUTE_ANY_CASE);
            }
            standIn->FirePageEvent(field, list ? L"change" : L"keypress");
            standIn->FocusElement(nullptr);
        } else {
            ULONG wanted = 0;
            std::string offered;
            if (!BitsValue(variable, assignment.value, &wanted, &offered))
                return Fail("'" + assignment.parameter + "' takes a number or bit texts joined by '+' of " + offered +
                            ", not '" + assignment.value + "'");
            // Collects the bits that have a box on this page. With boxes for 1 and 4 the mask is
            // 5; a wanted 6 leaves 6 & ~5 = 2, which cannot be set here, so the edit is refused
            // before any box is clicked.
            ULONG shown = 0;
            std::string shownTexts;
            for (const CComPtr<IHTMLElement>& box : boxes) {
                // One disabled box is enough to refuse the edit, even if its bit would not change.
                if (ElementFlag(box, L"disabled"))
                    return Fail("'" + assignment.parameter + "' cannot be edited on its page");
                ULONG bit = 0;
                ParseNumber(Narrow(ElementAttribute(box, L"bitid")), &bit);
                shown |= bit;
                shownTexts += (shownTexts.empty() ? "" : ", ") + std::to_string(bit);
            }
            // A page may show only some of the bits; the others keep what the DTM holds.
            if ((wanted & ~shown) != 0)
                return Fail("the page of '" + assignment.parameter + "' shows only the bits " + shownTexts +
                            ": it cannot set " + std::to_string(wanted & ~shown));
            // A click on each box whose bit is to change.
            for (const CComPtr<IHTMLElement>& box : boxes) {
                ULONG bit = 0;
                ParseNumber(Narrow(ElementAttribute(box, L"bitid")), &bit);
                // Boxes already in the wanted state are left alone, as a click means a change. For
                // a wanted 5 with 1 and 2 checked, box 2 is cleared, box 4 is set and box 1 is not
                // touched.
                const bool set = (wanted & bit) != 0;
                if (set == ElementFlag(box, L"checked"))
                    continue;
                standIn->FocusElement(box);
                box->setAttribute(CComBSTR(L"checked"), CComVariant(set), HTML_ATTRIBUTE_ANY_CASE);
                standIn->FirePageEvent(box, L"click");
            }
            standIn->FocusElement(nullptr);
        }
        // The verdict below is read from the call log, so the calls that the edit set off must
        // have been made first.
        if (!PumpUntilIdle(m_options.pageTimeoutMs))
            return Fail("the validation of '" + assignment.parameter + "' did not come back");

        // The DTM's answer to the control's last question about this value, and what the control said.
        std::string verdict = "accepted";
        std::string messages;
        const auto& calls = dtm.Calls();
        for (size_t i = callsBefore; i < calls.size(); ++i) {
            const DtmCall& call = calls[i];
            if (call.method == "IvqFdtActiveXRegistration::MessageBox")
                messages += (messages.empty() ? "" : "; ") + Narrow(call.ArgumentText(0));
        }
        // This outcome goes before the validation result: once the verdict is no longer
        // "accepted", the next loop does not run.
        for (size_t i = callsBefore; i < calls.size(); ++i) {
            // The DTM's actions after an edit may refuse it; the control then shows the DTM's value again.
            const DtmCall& call = calls[i];
            if (call.method == "IvqFdtEddServices::ExecuteActions" && FAILED(call.result)) {
                verdict = "given up: the device's DTM refused the edit's actions (" + Hex(call.result) +
                          "), the field shows its value again";
                break;
            }
        }
        // Goes backwards to find the last validation, since a field may be checked more than once.
        // The same question is put to the simulator again to learn its status. If nothing was
        // asked, the value counts as accepted.
        for (size_t i = calls.size(); verdict == "accepted" && i > callsBefore; --i) {
            // Copied rather than referenced, so the arguments stay intact even if asking again
            // adds an entry to the log.
            const DtmCall call = calls[i - 1];
            ULONG status = 0;
            HRESULT hr = S_OK;
            if (call.method == "IvqFdtEddServices::ValidateValue" && call.arguments.size() == 3)
                hr = dtm.ValidateValue(call.arguments[0].bstrVal, call.arguments[1], call.arguments[2], &status);
            else if (call.method == "IvqFdtValueCheck::CheckValue" && call.arguments.size() == 2)
                hr = dtm.CheckValue(call.arguments[0], call.arguments[1], &status);
            else
                continue;
            if (FAILED(hr) || status != 0)
                verdict = "refused by the device's DTM (status " + Hex(static_cast<HRESULT>(FAILED(hr) ? hr : status)) + ")";
            break;
        }
        // The counting goes by the verdict's first words, so the texts "given up" and "accepted"
        // must not be changed without changing these tests.
        if (verdict.rfind("given up", 0) == 0)
            ++givenUp;
        else if (verdict != "accepted")
            ++refused;
        m_out << assignment.parameter << " = " << assignment.value << ": " << verdict;
        if (!messages.empty())
            m_out << ": " << messages;
        m_out << "\n";
    }

    // OK, as the user presses it; with a refused value the control applies nothing. The prompts that
    // follow are answered No: an offline set writes the data set, never the device behind it.
    dtm.SetDefaultMessageBoxAnswer(kAnswerNo);
    // The dialog is found as the parent of the status bar's host, and the OK button by its
    // standard id within it.
    HWND statusBarHost = FindDescendant(host, AX_HOST_WINDOW_CLASS, kStatusBarId);
    HWND dialog = statusBarHost ? ::GetParent(statusBarHost) : nullptr;
    HWND okButton = dialog ? ::GetDlgItem(dialog, IDOK) : nullptr;
    if (!okButton)
        return Fail("the dialog has no OK button");
    ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(okButton));
    // After a refusal the dialog is expected to stay open, so waiting for it to close would just
    // use up the timeout.
    if (!refused)
        frame.PumpUntil([&frame] { return frame.RequestedCloseResult().has_value(); }, m_options.pageTimeoutMs);
    PumpUntilIdle(m_options.pageTimeoutMs);

    // Taken after the control has come to rest, so that what OK set off is in the values. Each
    // entry is looked up by name in the earlier map, where at() throws if the name is missing.
    const auto after = ValuesOf(dtm);
    std::string changed;
    for (const auto& [name, values] : after) {
        const auto& old = before.at(name);
        if (values.first != old.first)
            changed += "  " + Narrow(name) + ": " + Narrow(old.first) + " -> " + Narrow(values.first) + "\n";
        if (values.second != old.second)
            changed += "  " + Narrow(name) + " (device): " + Narrow(old.second) + " -> " + Narrow(values.second) + "\n";
    }
    // Tested before the closing of the dialog, which was not waited for in this case. A change
    // despite a refusal gets its own message, because the control should have applied nothing.
    if (refused) {
        if (!changed.empty())
            return Fail("a value was refused, yet the control applied:\n" + changed);
        return Fail(std::to_string(refused) + (refused == 1 ? " value was" : " values were") +
                    " refused: nothing was applied");
    }
    if (!frame.RequestedCloseResult())
        return Fail("OK did not close the dialog");
    m_out << (changed.empty() ? "nothing changed\n" : "applied:\n" + changed);
    // The values that were applied have already been written out above; the failure makes sure a
    // partly applied set is not taken for a complete one.
    if (givenUp)
        return Fail(std::to_string(givenUp) + (givenUp == 1 ? " edit was" : " edits were") +
                    " given up by the device's DTM: not applied");
    return true;
}
