/*
 * Hosts the control against a simulated DTM and saves the page behind each item of its navigation
 * tree as HTML that a browser can read. Run prepares the output folder, the registry, the DTM and
 * the frame in a fixed order; RenderPages then selects the tree items one by one, waits for rest
 * and takes each page from the hosted browser. A page passes through DisplayPlots, PictureWriter
 * and WithNavigation before it is written. Failures go through Fail, which keeps the message in
 * m_error. Written lists the files in a marker, by which PrepareOutFolder clears the folder on the
 * next run.
 */
#include "PageRenderer.h"
#include "DialogDump.h"
#include "DisplayPlots.h"
#include "HostWindows.h"

#include <charconv>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <fstream>
#include <sstream>
#include <thread>

#include <libxml/parser.h>

#include "control/LumivexConstants.h"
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
#include "platform/browser/ResourceUrl.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComVariant.h"
#include "platform/htmlhelp/HtmlHelp.h"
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

// The same id is given to InitControl and to BringOnline, so both calls speak of one opened user
// interface.
constexpr const wchar_t* kInvokeId = L"{4C554D49-5645-5800-0000-000000000001}";
// The display-object store's registrations: the lists a page bound its graphs, charts and grids to.
constexpr const char* kRegisterCall = "IvqFdtDisplayObjectStore::Register";
// These ids must agree with the control's dialog. Without the browser item the render fails;
// without the status bar item no dialog is found, so Help is not pressed.
constexpr int kBrowserHostId = 3002;
constexpr int kStatusBarId = 3015;
constexpr int kHelpButtonId = 9;
constexpr int kHostWidth = 1024;
constexpr int kHostHeight = 768;
// The address of the start page ends so; RenderPages waits for that ending before it touches the
// tree.
constexpr std::wstring_view kBasePageEnd = L"/209";
// Marks an output folder as written by lumivex; lists the files it wrote there, one a line.
constexpr const char* kMarkerName = ".lumivex-render";
// The leading '#' matters: PrepareOutFolder passes over such lines when it reads the marker as a
// list of files to remove.
constexpr const char* kMarkerHeader = "# lumivex render: the files below were written by it and go with the next run";


std::string JsonText(std::wstring_view text)
{
    std::string json = "\"";
    for (char c : WideToUtf8(text)) {
        if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            // Six characters and the terminator fit in eight bytes.
            char escaped[8];
            std::snprintf(escaped, sizeof(escaped), "\\u%04x", static_cast<unsigned>(c));
            json += escaped;
        } else {
            json += c;
        }
    }
    return json + "\"";
}

// A list's value or reference as JSON: texts as strings, numbers and booleans as themselves, a missing
// point as null.
std::string JsonValue(const VARIANT& value)
{
    char number[32];
    switch (value.vt) {
    case VT_EMPTY:
    case VT_NULL: return "null";
    case VT_BOOL: return value.boolVal ? "true" : "false";
    case VT_UI4: return std::to_string(value.ulVal);
    case VT_I4: return std::to_string(value.lVal);
    case VT_R4:
    case VT_R8: {
        // A float is widened first, so 0.1f is written with the digits of its double value,
        // 0.10000000149011612. to_chars gives the shortest text that reads back as the same double
        // and ignores the locale.
        const double real = value.vt == VT_R4 ? value.fltVal : value.dblVal;
        const auto written = std::to_chars(number, number + sizeof(number), real);
        return std::string(number, written.ptr);
    }
    case VT_BSTR: return JsonText(value.bstrVal ? value.bstrVal : L"");
    // Other types are written as the text that the automation conversion makes of them, and as
    // null when it makes none.
    default: {
        CComVariant text;
        return SUCCEEDED(text.ChangeType(VT_BSTR, &value)) ? JsonText(text.bstrVal ? text.bstrVal : L"") : "null";
    }
    }
}

// The lists one page registered in the DTM's display-object store, in the order it registered them.
std::string DisplayListsJson(const DtmSimulator& dtm, const std::vector<std::wstring>& names)
{
    std::string json = "{\n  \"lists\": [";
    // The flag changes only once a list has been written, so names that the DTM does not know
    // leave no stray comma, even at the start.
    bool first = true;
    for (const std::wstring& name : names) {
        const DisplayObjectList* list = dtm.DisplayList(name);
        if (list == nullptr)
            continue;
        json += first ? "\n" : ",\n";
        first = false;
        json += "    {\"name\": " + JsonText(list->name) + ", \"parent\": " + JsonValue(list->parent) + ",\n";
        json += "     \"entries\": {";
        // Keys and values are paired by position, and the shorter of the two ends the object.
        for (size_t i = 0; i < list->keys.size() && i < list->values.size(); ++i)
            json += (i == 0 ? "" : ", ") + JsonText(list->keys[i]) + ": " + JsonValue(list->values[i]);
        json += "},\n     \"references\": [";
        for (size_t i = 0; i < list->references.size(); ++i)
            json += (i == 0 ? "" : ", ") + JsonValue(list->references[i]);
        json += "]}";
    }
    return json + "\n  ]\n}\n";
}

// Used for the labels in the index, which stand in element content. A single quote is left as it
// is, so the result does not belong in an attribute quoted with single quotes.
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

// Replaces the file's content, byte for byte in binary mode. The flush comes before the result is
// read, so a write that fails only when the buffer is emptied is reported too.
bool WriteFile(const fs::path& file, const std::string& text)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out.flush());
}

// A module picture is addressed by a resource id without a file extension, so the extension is
// told from the first bytes of its data.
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

// A saved page is read without the control, so the page's calls of window.external get a stand-in:
// a navigation event (a group button, a sub-menu, a picture with a menu) opens the saved page of that
// menu, every other event does nothing. Inside the control the real window.external stays. The map is
// written from numbers and the host's own file names only, so nothing from the device reaches the script.
constexpr const char* kNavigationScript = "navigation.js";

// Writes the script that all saved pages share. An entry 1001 -> "page-002.html" becomes the line
// "1001": "page-002.html", and the script looks up the id of the event in that table before it
// changes the address.
std::string NavigationScript(const std::map<unsigned long, std::string>& pageOfMenu)
{
    std::string map;
    for (const auto& [id, file] : pageOfMenu)
        map += std::string(map.empty() ? "" : ",") + "\n    \"" + std::to_string(id) + "\": \"" + file + "\"";
    // The script leaves at once when a real CallEventHandler exists. String(Number(id)) brings an
    // id given as text or number to the form of the table's keys, so "012" finds "12". A browser
    // may ignore the plain assignment to window.external or throw on it, so the script checks
    // whether it took and otherwise defines the property.
    return "// Written by lumivex render: lets the saved pages navigate in a browser.\n"
           "(function () {\n"
           "  \"use strict\";\n"
           "  var pages = {" + map + "\n  };\n"
           "  if (window.external && typeof window.external.CallEventHandler === \"function\")\n"
           "    return;\n"
           "  var standIn = {\n"
           "    CallEventHandler: function (id, name) {\n"
           "      var event = String(name).toLowerCase();\n"
           "      var key = String(Number(id));\n"
           "      if ((event === \"navigateto\" || event === \"showmenu\") && Object.prototype.hasOwnProperty.call(pages, key))\n"
           "        window.location.href = pages[key];\n"
           "    }\n"
           "  };\n"
           "  try {\n"
           "    window.external = standIn;\n"
           "  } catch (e) {\n"
           "  }\n"
           "  if (window.external !== standIn)\n"
           "    Object.defineProperty(window, \"external\", { value: standIn, configurable: true });\n"
           "})();\n";
}

// The stand-in and a way back to the index, placed at the end of the page's body.
std::string WithNavigation(const std::string& page)
{
    const std::string added = std::string("<p class=\"lumivex-index\"><a href=\"index.html\">Back to the index</a></p>\n") +
                              "<script src=\"" + kNavigationScript + "\"></script>\n";
    std::string result = page;
    // The last closing tag is taken, because the same characters may stand earlier in the page's
    // text or scripts. A page without one gets the addition at its very end.
    size_t end = result.rfind("</body>");
    if (end == std::string::npos)
        end = result.rfind("</BODY>");
    if (end == std::string::npos)
        return result + "\n" + added;
    return result.insert(end, added);
}

// The pictures a page names become files in the output's pictures/ folder, and the page names the file:
// the module's pictures ("res:/CUS/#220", "private:/CUS/#220") and the device's own (a path relative to
// the device folder, "pictures/valve.png"). A device picture must lie inside the device folder.
class PictureWriter {
public:
    using Written = std::function<void(const std::string& relative)>;
    using Warning = std::function<void(const std::string& text)>;

    // The folder is only worked out here and is made when the first picture is written, so a
    // device without pictures gets none. The written callback receives paths relative to the
    // output folder, in the form the marker lists.
    PictureWriter(fs::path out, fs::path device, std::wstring modulePath, Written written, Warning warning)
        : m_folder(out / kPictureFolder), m_device(std::move(device)), m_module(std::move(modulePath)),
          m_record(std::move(written)), m_warn(std::move(warning))
    {
    }

    // Copies the page and exchanges the value of each src attribute written in lower case with
    // double quotes. The pieces between the values are copied unchanged, and a value without a
    // closing quote ends the search with the rest copied as it stands.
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
            // The closing quote belongs to the next piece. In <img src="a.png"> the value runs
            // from 10 to 15, so the copy goes on at 15 with the quote and the bracket.
            at = end;
        }
        result.append(html, at, std::string::npos);
        return result;
    }

    static constexpr const char* kPictureFolder = "pictures";

private:
    // Gives the text to put in the attribute: a path under pictures/ when the picture was written,
    // otherwise the url itself, so a page keeps a reference that could not be resolved.
    std::string Replacement(const std::string& url)
    {
        if (auto known = m_written.find(url); known != m_written.end())
            return known->second;
        const size_t colon = url.find(':');
        // A colon counts as the end of a scheme only before the first slash: "res:/CUS/#220" has
        // one, "pictures/a:b.png" has none and is a device path.
        const bool hasScheme = colon != std::string::npos && url.find('/') > colon;
        const std::string replaced = hasScheme ? ModulePicture(url) : DevicePicture(url);
        // Only successes are remembered. A picture that failed is tried again, and its warning
        // repeated, each time a page names it.
        if (replaced != url)
            m_written[url] = replaced;
        return replaced;
    }

    // For "res:/CUS/#220" the rest is "/CUS/#220", which is asked of the control's own module and
    // written as CUS__220 with the extension its bytes call for. Other schemes, such as http,
    // leave rest empty and the url unchanged.
    std::string ModulePicture(const std::string& url)
    {
        std::string rest;
        for (const char* scheme : {"res:", "private:"}) {
            if (url.rfind(scheme, 0) == 0 && url.size() > std::string(scheme).size() && url[std::string(scheme).size()] == '/')
                rest = url.substr(std::string(scheme).size());
        }
        // Two slashes mean that the address already names a module or host of its own, so the
        // control's module path must not be put before it.
        if (rest.empty() || rest.rfind("//", 0) == 0)
            return url;
        std::string bytes;
        if (ResolveBrowserUrl(L"res://" + m_module + Utf8ToWide(rest), &bytes) != ResourceUrlAnswer::Found)
            return url;
        std::string name;
        // Slashes and '#' would split the name or end the path in a link, so everything but
        // letters and digits becomes an underscore.
        for (char c : rest.substr(1))
            name += (std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
        name += PictureExtension(bytes);
        fs::create_directories(m_folder);
        WriteFile(m_folder / name, bytes);
        const std::string relative = std::string(kPictureFolder) + "/" + name;
        m_record(relative);
        return relative;
    }

    // A path inside the device folder is copied into pictures/ (a leading "pictures/" is not doubled).
    std::string DevicePicture(const std::string& url)
    {
        // An empty value or a bare fragment names no file.
        if (url.empty() || url[0] == '#')
            return url;
        // Normalising first folds inner steps together, so "a/../../x.png" becomes "../x.png" and
        // shows its leading ".." to the test below.
        const fs::path relative = fs::path(url).lexically_normal();
        std::error_code error;
        // Both paths have their symbolic links resolved, so a link within the device folder that
        // points elsewhere is compared by its target.
        const fs::path deviceRoot = fs::weakly_canonical(m_device, error);
        const fs::path source = fs::weakly_canonical(m_device / relative, error);
        // Compares whole path parts, not characters, so /data/dev10 does not count as inside
        // /data/dev1. The root itself is not inside either, as something must be left of the path
        // after it.
        const auto inside = [](const fs::path& root, const fs::path& path) {
            const auto mismatch = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
            return mismatch.first == root.end() && mismatch.second != path.end();
        };
        // The test for an empty path must stand before the look at the first part, which an empty
        // path does not have.
        if (relative.is_absolute() || relative.empty() || *relative.begin() == ".." || error ||
            !inside(deviceRoot, source)) {
            m_warn("the page names the picture '" + url + "', which is not inside the device folder: not copied");
            return url;
        }
        if (!fs::is_regular_file(source, error)) {
            m_warn("the page names the picture '" + url + "', which the device folder does not hold");
            return url;
        }
        fs::path inPictures;
        auto part = relative.begin();
        // "pictures/valve.png" loses its first part and goes to pictures/valve.png, while
        // "icons/valve.png" goes to pictures/icons/valve.png.
        if (*part == kPictureFolder)
            ++part;
        for (; part != relative.end(); ++part)
            inPictures /= *part;
        const fs::path target = m_folder / inPictures;
        // The target is checked again because dropping the first part made a new path: a file
        // named just "pictures" would leave nothing to write to.
        if (inPictures.empty() || !inside(m_folder.lexically_normal(), target.lexically_normal())) {
            m_warn("the page names the picture '" + url + "', which cannot go into " + std::string(kPictureFolder) +
                   "/: not copied");
            return url;
        }
        fs::create_directories(target.parent_path(), error);
        if (error || !fs::copy_file(source, target, fs::copy_options::overwrite_existing, error)) {
            m_warn("the picture '" + url + "' cannot be copied: " + error.message());
            return url;
        }
        // The generic form has forward slashes, as a link in a page needs.
        const std::string written = std::string(kPictureFolder) + "/" + inPictures.generic_string();
        m_record(written);
        return written;
    }

    fs::path m_folder;
    fs::path m_device;
    std::wstring m_module;
    Written m_record;
    Warning m_warn;
    // From the url as the page wrote it to the path under pictures/. One writer serves all pages
    // of a run, so a picture that many pages share is fetched or copied once.
    std::map<std::string, std::string> m_written;
};

// The parser names its limits by the option that lifts them; say which limit it is instead.
std::string ParserLimitInOurWords(const std::string& reason)
{
    // With "Excessive depth in document: 256 use XML_PARSE_HUGE option" the digits after the
    // prefix give the limit 256, and the rest of the message is dropped. A message that names no
    // option is returned as it came.
    constexpr std::string_view kDepth = "Excessive depth in document: ";
    constexpr std::string_view kOption = "XML_PARSE_HUGE";
    if (reason.rfind(kDepth, 0) == 0) {
        const std::string rest = reason.substr(kDepth.size());
        const size_t digits = rest.find_first_not_of("0123456789");
        const std::string limit = rest.substr(0, digits);
        if (!limit.empty())
            return "the elements nest deeper than " + limit + " levels, the most the parser takes";
    }
    // For other limits the text is cut at the option's name, and the words that led up to it are
    // trimmed from the end.
    const size_t option = reason.find(kOption);
    if (option == std::string::npos)
        return reason;
    std::string text = reason.substr(0, option);
    for (const char* filler : {" use ", ", use ", " use", ","}) {
        const std::string tail(filler);
        if (text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0) {
            text.erase(text.size() - tail.size());
            break;
        }
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == ':'))
        text.pop_back();
    return text + " (beyond a limit of the parser)";
}

// A menu document that is not well-formed XML is named with its first error, before anything starts.
bool MenuDocumentError(const std::wstring& menu, std::string* error)
{
    const std::string text = WideToUtf8(menu);
    // True means that an error was found and described. The parse has a context of its own, so the
    // error read below comes from this document and not from an earlier one.
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    if (!context)
        return false;
    // The options keep the parser off the network and stop it from printing errors itself; the
    // caller reports them instead.
    xmlDocPtr document = xmlCtxtReadMemory(context, text.data(), static_cast<int>(text.size()), nullptr, "UTF-8",
                                           XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    bool failed = document == nullptr;
    if (failed) {
        // The error belongs to the context, so its message is copied before the context is freed.
        // libxml2 ends its messages with a line break, which would split the sentence built here.
        const xmlError* last = xmlCtxtGetLastError(context);
        std::string reason = last && last->message ? last->message : "not well-formed";
        while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' '))
            reason.pop_back();
        *error = "line " + std::to_string(last ? last->line : 0) + ": " + ParserLimitInOurWords(reason);
    }
    xmlFreeDoc(document);
    xmlFreeParserCtxt(context);
    return failed;
}

// The deepest nesting below node (node counting as one) and the longest text in it, in characters.
void MeasureMenuNode(xmlNodePtr node, unsigned depth, unsigned* deepest, size_t* longestText)
{
    // Visits node and its later siblings at the same depth and recurses for children. For <A><B
    // x="hello"/></A>, started at depth 1, the result is two levels and a longest text of five
    // characters.
    for (; node; node = node->next) {
        if (node->type == XML_ELEMENT_NODE) {
            *deepest = std::max(*deepest, depth);
            // Attribute values count as texts too. They hang below the attribute as nodes of their
            // own, outside the element's children, so the recursion does not reach them.
            for (xmlAttrPtr attribute = node->properties; attribute; attribute = attribute->next) {
                for (xmlNodePtr value = attribute->children; value; value = value->next) {
                    if (value->content)
                        *longestText = std::max(*longestText, static_cast<size_t>(xmlUTF8Strlen(value->content)));
                }
            }
            MeasureMenuNode(node->children, depth + 1, deepest, longestText);
        } else if ((node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) && node->content) {
            *longestText = std::max(*longestText, static_cast<size_t>(xmlUTF8Strlen(node->content)));
        }
    }
}

// A menu document beyond what the control takes (README, "Limits") is named with the limit.
bool MenuDocumentTooLarge(const std::wstring& menu, std::string* error)
{
    // Needs no parsing, so it can run first and keep an oversized document away from the parser. A
    // document of exactly the limit passes.
    if (menu.size() > LUMIVEX_MAX_MENU_DOCUMENT_CHARACTERS) {
        *error = "it has " + std::to_string(menu.size()) + " characters; the control takes at most " +
                 std::to_string(LUMIVEX_MAX_MENU_DOCUMENT_CHARACTERS);
        return true;
    }
    return false;
}
// A document that does not parse gives false here, because MenuDocumentError has to run before
// this and names that case.
bool MenuDocumentBeyondLimits(const std::wstring& menu, std::string* error)
{
    const std::string text = WideToUtf8(menu);
    xmlDocPtr document = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, "UTF-8",
                                       XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!document)
        return false;
    unsigned deepest = 0;
    size_t longestText = 0;
    // The count starts at 1 for the root element. The parse above runs with the parser's own depth
    // limit in force, which also bounds the recursion of the measurement.
    MeasureMenuNode(xmlDocGetRootElement(document), 1, &deepest, &longestText);
    xmlFreeDoc(document);
    if (deepest > LUMIVEX_MAX_MENU_DEPTH) {
        *error = "its elements nest " + std::to_string(deepest) + " levels deep; the control takes at most " +
                 std::to_string(LUMIVEX_MAX_MENU_DEPTH);
        return true;
    }
    if (longestText > LUMIVEX_MAX_MENU_TEXT_CHARACTERS) {
        *error = "it has a text of " + std::to_string(longestText) + " characters; the control takes at most " +
                 std::to_string(LUMIVEX_MAX_MENU_TEXT_CHARACTERS) + " in one text";
        return true;
    }
    return false;
}

// The menu file that the device file's MenuDocument names; empty when it names none.
std::string MenuFileOf(const fs::path& deviceFile)
{
    // A device file that cannot be parsed gives the same answer as one that names no menu.
    xmlDocPtr document = xmlReadFile(deviceFile.string().c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!document)
        return std::string();
    std::string file;
    xmlNodePtr root = xmlDocGetRootElement(document);
    // Looks at the direct children of the root and goes on past a MenuDocument without a file
    // name, until one has been found.
    for (xmlNodePtr node = root ? root->children : nullptr; node && file.empty(); node = node->next) {
        if (node->type != XML_ELEMENT_NODE || xmlStrcmp(node->name, BAD_CAST "MenuDocument") != 0)
            continue;
        // xmlGetProp hands over a copy that the caller has to free.
        if (xmlChar* value = xmlGetProp(node, BAD_CAST "file")) {
            file = reinterpret_cast<const char*>(value);
            xmlFree(value);
        }
    }
    xmlFreeDoc(document);
    return file;
}

// An absent attribute and an empty one both give an empty string. The copy made by libxml2 is
// freed here, so callers have nothing to release.
std::string Attribute(xmlNodePtr node, const char* name)
{
    xmlChar* value = xmlGetProp(node, BAD_CAST name);
    std::string text = value ? reinterpret_cast<const char*>(value) : "";
    if (value)
        xmlFree(value);
    return text;
}

// The elements the navigation tree's walk visits, in its order: from the top menu, the MENU, then the
// EDIT_DISPLAY, then the group GUI_ELEMENT children of each node's ITEMs; an invalid one is passed over with
// everything below it, a never-shown one after its ID is read.
void CollectMenuWalk(xmlNodePtr node, std::vector<xmlNodePtr>* walk)
{
    if (Attribute(node, "validity") == "false")
        return;
    // The element is added before the never-shown names are checked, because the ID of such an
    // element is still read and can end the walk.
    walk->push_back(node);
    static const char* const kNeverShown[] = {"Menu_File", "Menu_Options", "Menu_Help", "OnlineDialog_Device_NodeAddress"};
    const std::string name = Attribute(node, "name");
    for (const char* never : kNeverShown) {
        if (name == never)
            return;
    }
    // The element kinds are three separate passes over all ITEMs, so the order differs from the
    // document's: with a group in the first ITEM and a MENU in the second, the MENU and all below
    // it come first.
    for (const char* element : {"MENU", "EDIT_DISPLAY", "GUI_ELEMENT"}) {
        for (xmlNodePtr item = node->children; item; item = item->next) {
            if (item->type != XML_ELEMENT_NODE || xmlStrcmp(item->name, BAD_CAST "ITEM") != 0)
                continue;
            for (xmlNodePtr child = item->children; child; child = child->next) {
                if (child->type != XML_ELEMENT_NODE || xmlStrcmp(child->name, BAD_CAST element) != 0)
                    continue;
                // Other GUI elements, such as plain texts or pictures, make no node of the tree.
                if (std::string_view(element) == "GUI_ELEMENT" && Attribute(child, "guitype") != "Group")
                    continue;
                CollectMenuWalk(child, walk);
            }
        }
    }
}

// Asks the automation conversion to an unsigned number, so what counts as a number follows its
// rules and not a check of digits made here.
bool IsTreeId(const std::string& text)
{
    CComVariant given(Utf8ToWide(text).c_str());
    CComVariant number;
    return SUCCEEDED(VariantChangeType(&number, &given, 0, VT_UI4));
}

// Filled by FindMenuWalkStop only when it returns true, and turned into the warning by
// WarnAboutMenuWalk. The texts are copies, so they outlive the parsed document.
struct MenuWalkStop {
    std::string element;
    std::string name;
    std::string id;
    long line = 0;
    size_t lacking = 0;  // elements of the walk from the one that stops it on that the tree does not show
};

// Prepares a label for comparison with the tree's texts: "R&un" becomes "Run". Both uses in
// FindMenuWalkStop must go through here, or labels with a mark would count as not shown.
std::wstring WithoutAmpersands(const std::string& label)
{
    std::wstring text;
    for (wchar_t c : Utf8ToWide(label)) {
        if (c != L'&')
            text += c;
    }
    return text;
}

// The first element of the walk whose ID the tree cannot read as a number, among those the tree does not
// show (the walk here starts at the top menu, the control's may start lower): the walk, and so the tree,
// ends there.
bool FindMenuWalkStop(const std::wstring& menuDocument, const std::set<std::wstring>& shown, MenuWalkStop* stop)
{
    const std::string text = WideToUtf8(menuDocument);
    xmlDocPtr document = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, "UTF-8",
                                       XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!document)
        return false;
    std::vector<xmlNodePtr> walk;
    // A document with another root leaves the walk empty, and so no stop is reported.
    if (xmlNodePtr root = xmlDocGetRootElement(document); root && xmlStrcmp(root->name, BAD_CAST "MENU") == 0)
        CollectMenuWalk(root, &walk);
    bool found = false;
    for (size_t i = 0; i < walk.size() && !found; ++i) {
        const std::string id = Attribute(walk[i], "ID");
        // An unreadable ID does not count when the tree shows the element's label, since the
        // control's walk evidently got past it.
        if (IsTreeId(id) || shown.count(WithoutAmpersands(Attribute(walk[i], "label"))) > 0)
            continue;
        found = true;
        stop->element = reinterpret_cast<const char*>(walk[i]->name);
        stop->name = Attribute(walk[i], "name");
        stop->id = id;
        stop->line = xmlGetLineNo(walk[i]);
        // Counts from the stopping element on, and only labels that the tree does not show. With
        // five elements, a stop at the third and the fifth label shown elsewhere in the tree, the
        // count is 2.
        for (size_t j = i; j < walk.size(); ++j)
            stop->lacking += shown.count(WithoutAmpersands(Attribute(walk[j], "label"))) == 0 ? 1 : 0;
    }
    // The walk holds pointers into the document, so it is freed only after the last of them has
    // been read.
    xmlFreeDoc(document);
    return found;
}

}  // namespace

// Always returns false, so a step can store its message and leave with one return statement.
bool PageRenderer::Fail(const std::string& message)
{
    m_error = message;
    return false;
}

bool PageRenderer::Fail(const std::string& step, HRESULT hr)
{
    // The recorded origin is taken only when it carries the same code as the failure at hand;
    // otherwise it may stem from an earlier call that has nothing to do with it.
    if (const FailureOrigin& origin = LastFailureOrigin(); origin.IsSet() && origin.hr == hr)
        m_failureOrigin = origin.Describe();
    return Fail(step + " failed (" + Hex(hr) + ")");
}

// The order of the steps is part of the work: the folder before the registry file in it, the
// module's registration before the control is looked up, and the checks of the menu document
// before the control is made. The result is false with the message in m_error.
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
    if (!PrepareOutFolder())
        return false;

    // The registry lives in the output folder, so a run never touches another's.
    const fs::path registryFile = out / "registry.txt";
    // PrepareOutFolder has already removed the files that the last run listed, registry.txt among
    // them, so old registrations do not carry over into this run.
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
    // Registration is what fills the registry, and the control's class factory is looked up
    // through that further down. A module that loads but cannot register is therefore of no use
    // here.
    if (!module->registerServer)
        return Fail("the control's module has no DllRegisterServer");
    if (HRESULT hr = module->registerServer(); FAILED(hr))
        return Fail("registering the control's module", hr);
    if (!registry.SaveToFile(registryFile.string()))
        return Fail("'" + registryFile.string() + "' cannot be written");
    Written("registry.txt");
    m_progress << "registered the control's module " << Narrow(modulePath) << " in this run's registry "
               << registryFile.string() << " (nothing outside the output folder)\n";

    // These classes have to be known before the control is created. RenderPages later looks for a
    // window of the ATL host class and expects the web browser inside it.
    RegisterPeerControlClasses();
    RegisterWebBrowserClass();
    AtlAxWinInit();
    // When a host window is given an address in place of a class, this makes the browser that
    // shows it.
    AtlAxSetUrlControlFactory([](LPCOLESTR url, IUnknown** control) { return CreateWebBrowser(url, control); });

    CComPtr<DtmSimulator> dtm = MakeComObject<DtmSimulator>();
    if (FAILED(dtm->LoadDeviceFile(deviceFile.string())))
        return Fail("the device file '" + deviceFile.string() + "' does not load: " + dtm->LoadError());
    // The values that `lumivex set` applied earlier; a render shows them and changes none.
    if (FAILED(dtm->KeepValuesIn((device / KeptValuesFile::kFileName).string(), false)))
        return Fail(dtm->LoadError());
    // Separates a menu file that is named but empty from a device file that names none, so that
    // the message points at the right file.
    if (dtm->Device().menuDocument.empty()) {
        const std::string menuFile = MenuFileOf(deviceFile);
        if (!menuFile.empty())
            return Fail("the menu file '" + (device / menuFile).string() + "' that '" + deviceFile.string() +
                        "' names is empty");
        return Fail("the device file '" + deviceFile.string() + "' names no menu document");
    }
    // The three checks build on each other: size without parsing, then well-formedness with the
    // parser's error, then nesting and text length in a document known to parse.
    if (std::string reason; MenuDocumentTooLarge(dtm->Device().menuDocument, &reason))
        return Fail("the menu document of '" + deviceFile.string() + "' is refused: " + reason);
    if (std::string reason; MenuDocumentError(dtm->Device().menuDocument, &reason))
        return Fail("the menu document of '" + deviceFile.string() + "' is not well-formed (" + reason + ")");
    if (std::string reason; MenuDocumentBeyondLimits(dtm->Device().menuDocument, &reason))
        return Fail("the menu document of '" + deviceFile.string() + "' is refused: " + reason);
    const std::vector<SimFunction>& functions = dtm->Device().functions;
    if (functions.empty())
        return Fail("the device offers no function");
    // Without a choice the first function is taken. The pointer refers into the DTM's own list, so
    // that list must not change while it is in use.
    const SimFunction* function = &functions.front();
    if (m_options.functionId) {
        // Cleared first, so an unknown id ends in the error below and does not fall back to the
        // first function. The loop runs to the end to collect the whole offer for that message.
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
    // The window has no parent and stays for the whole run. The control is activated inside it,
    // and later searches for its browser, tree and status bar start from it.
    HWND host = ::CreateWindowEx(0, L"Static", L"lumivex", WS_VISIBLE, 0, 0, kHostWidth, kHostHeight, nullptr, nullptr,
                                 nullptr, nullptr);
    if (!host)
        return Fail("the host window cannot be made");
    FdtFrame frame;
    // Activates the control in place with the host window as its parent, filling the window's
    // whole area. A control without IOleObject is reported as E_NOINTERFACE.
    frame.SetActivationHook([host](IUnknown* control) -> HRESULT {
        CComQIPtr<IOleObject> object(control);
        RETURN_HR_IF(E_NOINTERFACE, !object);
        RECT rect{0, 0, kHostWidth, kHostHeight};
        return object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, nullptr, 0, host, &rect);
    });
    // The handler borrows frame by reference, so it may be called only while Run is still active.
    dtm->SetCloseRequestHandler([&frame](const std::wstring& invokeId) {
        VARIANT_BOOL accepted = VARIANT_FALSE;
        CComBSTR id(invokeId);
        frame.RequestClose(id, &accepted);
    });
    // Each call relies on the one before it: the control must exist to be activated, and it gets
    // its container and its menu document before Init.
    if (HRESULT hr = frame.CreateControl(factory); FAILED(hr))
        return Fail("creating the control", hr);
    if (HRESULT hr = frame.ActivateControl(); FAILED(hr))
        return Fail("activating the control in place", hr);
    if (HRESULT hr = frame.HandOverContainer(); FAILED(hr))
        return Fail("handing the container to the control", hr);
    // Forgets failures that were recorded while the control was being set up, so that Fail names
    // an origin from the steps that follow.
    ResetFailureOrigin();
    // A failure code is an error of the call. Any success code but S_OK, such as S_FALSE, is taken
    // as the control's refusal of the document, which FAILED alone would let through.
    if (HRESULT hr = dtm->SetDisplay(frame.Control(), dtm->Device().menuDocument); FAILED(hr))
        return Fail("handing the device's menu document to the control", hr);
    else if (hr != S_OK)
        return Fail("the control refused the device's menu document (" + Hex(hr) + ")");
    VARIANT_BOOL initialised = VARIANT_FALSE;
    const std::wstring functionCall = WriteFunctionCallDocument(function->functionId, L"");
    if (HRESULT hr = frame.InitControl(static_cast<IDtm*>(dtm), kInvokeId, functionCall, &initialised); FAILED(hr))
        return Fail("Init of the control", hr);
    // The call can succeed and still report that the control declined, so the flag is checked as
    // well as the HRESULT.
    if (!initialised)
        return Fail("the control refused Init");
    if (m_options.language) {
        // As a DTM does when its user picks a language: every control it opened hears of it.
        if (HRESULT hr = dtm->SetLanguage(*m_options.language); FAILED(hr))
            return Fail("sending the language " + std::to_string(*m_options.language) + " to the control", hr);
        m_progress << "language " << *m_options.language << "\n";
    }
    // The DTM connects the device once the user interface is up, so online pages read the device.
    if (HRESULT hr = dtm->BringOnline(kInvokeId); FAILED(hr))
        return Fail("connecting the device", hr);

    // A failed render does not return here: the control is still closed and its window destroyed,
    // and m_error keeps the message of the step that failed.
    const bool ok = RenderPages(frame, host, modulePath, *dtm);
    // The warning compares the menu document with m_treeLabels, which RenderPages fills, so it
    // makes sense only after a render that went through.
    if (ok)
        WarnAboutMenuWalk(dtm->Device().menuDocument);
    VARIANT_BOOL released = VARIANT_FALSE;
    frame.CloseUserInterface(&released);
    frame.PumpMessages();
    ::DestroyWindow(host);
    // The release ends the control's workers; their threads leave a moment later. One that still runs
    // after that would outlive the module.
    frame.PumpUntil([] { return GetLiveThreadCount() == 0; }, m_options.pageTimeoutMs);
    // Checked only after a good render, as this message would otherwise replace the one that tells
    // why the render failed.
    if (ok && GetLiveThreadCount() != 0)
        return Fail(std::to_string(GetLiveThreadCount()) + " worker threads still run after the release");
    return ok;
}

// Writes the tree, one page per tree item, the navigation script, the index and the dialog's text,
// in that order. The first failure ends the work and leaves the files written so far in place,
// listed in the marker.
bool PageRenderer::RenderPages(FdtFrame& frame, HWND host, const std::wstring& modulePath, DtmSimulator& dtm)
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
        // The state alone is not enough, since another document may be complete before the start
        // page is. The length is compared first because the subtraction below would wrap around
        // for a shorter address.
        return state == READYSTATE_COMPLETE && location.size() >= kBasePageEnd.size() &&
               location.substr(location.size() - kBasePageEnd.size()) == kBasePageEnd;
    };
    if (frame.PumpUntil(basePageLoaded, m_options.pageTimeoutMs) != WAIT_OBJECT_0)
        return Fail("the base page never loaded");
    // A loaded page does not mean that the control has finished, and the tree is read next, so
    // start-up has to come to rest first.
    if (!PumpUntilIdle(m_options.pageTimeoutMs))
        return Fail("the control did not come to rest after start-up");

    HWND tree = FindDescendant(host, WC_TREEVIEW);
    if (!tree)
        return Fail("the control shows no navigation tree");
    // Read once, before the first selection. The loop below selects by these item handles, so the
    // control must keep its tree items while the pages are walked.
    const std::vector<host_windows::TreeEntry> entries = host_windows::TreeEntries(tree);
    if (entries.empty())
        return Fail("the navigation tree is empty: the menu document names no menu");
    // Kept for WarnAboutMenuWalk, which runs after this method has returned.
    for (const TreeEntry& entry : entries)
        m_treeLabels.push_back(entry.text);

    const fs::path out(m_options.outFolder);
    std::string treeText;
    for (const TreeEntry& entry : entries)
        treeText += std::string(static_cast<size_t>(entry.depth) * 2, ' ') + Narrow(entry.text) + "\n";
    if (!WriteFile(out / "tree.txt", treeText))
        return Fail("'" + (out / "tree.txt").string() + "' cannot be written");
    Written("tree.txt");

    // One writer for all pages, so that its memory of written pictures covers the whole run.
    PictureWriter pictures(
        out, fs::path(m_options.deviceFolder), modulePath, [this](const std::string& relative) { Written(relative); },
        [this](const std::string& text) { m_progress << "lumivex: warning: " << text << "\n"; });
    // Lives across the pages because it keeps the last value the DTM told for a parameter, and a
    // later page may show a value that was told during an earlier one.
    DisplayPlots plots(dtm, dtm.Device().menuDocument);
    // Leaves other calls out of the log, which is read below for registrations alone.
    dtm.RecordOnly({kRegisterCall});
    // The page each menu id was written to; an id on several items goes to the first.
    std::map<unsigned long, std::string> pageOfMenu;
    std::string index = "<!DOCTYPE html>\n<html>\n<head><meta charset=\"utf-8\"><title>Lumivex pages</title></head>\n<body>\n";
    int openLists = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        const TreeEntry& entry = entries[i];
        // Only this page's registrations are read below; a log of every call kept over every page would
        // grow with the number of pages times the variables each show asks the DTM about.
        dtm.ClearCalls();
        const size_t callsBefore = dtm.Calls().size();
        ::SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(entry.item));
        // The selection only starts the change of page. Reading before the control rests could
        // catch the previous document or miss lists still to be registered.
        if (!PumpUntilIdle(m_options.pageTimeoutMs))
            return Fail("the page of '" + Narrow(entry.text) + "' did not finish within " +
                        std::to_string(m_options.pageTimeoutMs) + " ms");
        // The document is fetched anew for each item, since the browser may hold a different one
        // after each selection.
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
        // Numbers start at 1 and have at least three digits, so the files sort in tree order up to
        // page 999.
        std::snprintf(name, sizeof(name), "page-%03zu.html", i + 1);
        // What the page's graphs, charts and grids were bound to: the lists it registered.
        std::vector<std::wstring> registered;
        for (size_t call = callsBefore; call < dtm.Calls().size(); ++call) {
            const DtmCall& made = dtm.Calls()[call];
            if (made.method != kRegisterCall)
                continue;
            const std::wstring listName = made.ArgumentText(0);
            // A name registered twice is kept once, at its first place, so that its list is not
            // written twice.
            if (std::find(registered.begin(), registered.end(), listName) == registered.end())
                registered.push_back(listName);
        }
        // The display controls are empty boxes in a browser: the page shows them drawn.
        const std::string page = plots.Draw(WideToUtf8(html.View()), registered);
        // The plots are already in the page when the pictures are rewritten, and the navigation is
        // added last, so its own markup does not pass through either step. The outer HTML of the
        // root element carries no doctype, so one is put before it.
        if (!WriteFile(out / name, "<!DOCTYPE html>\n" + WithNavigation(pictures.Rewrite(page)) + "\n"))
            return Fail("'" + (out / name).string() + "' cannot be written");
        Written(name);
        if (entry.id >= 0)
            pageOfMenu.emplace(static_cast<unsigned long>(entry.id), name);
        if (!registered.empty()) {
            // Cuts the five characters of ".html": page-001.html gets page-001.lists.json beside
            // it.
            const std::string listsName = std::string(name, std::strlen(name) - 5) + ".lists.json";
            if (!WriteFile(out / listsName, DisplayListsJson(dtm, registered)))
                return Fail("'" + (out / listsName).string() + "' cannot be written");
            Written(listsName);
        }
        ++m_pagesWritten;
        m_progress << "[" << (i + 1) << "/" << entries.size() << "] " << Narrow(entry.text) << "\n";

        // An item at depth 0 needs one open list, at depth 1 two. For depths 0, 1, 0 the first
        // item opens a list, the second opens another inside it, and the third closes that one
        // again.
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
    // Closes what the last item left open, so the index ends outside all lists whatever its depth.
    while (openLists-- > 0)
        index += "</ul>\n";
    // Written after the loop, when the page of every menu is known. The pages name the script by a
    // fixed file name, so they could be written before it.
    if (!WriteFile(out / kNavigationScript, NavigationScript(pageOfMenu)))
        return Fail("'" + (out / kNavigationScript).string() + "' cannot be written");
    Written(kNavigationScript);
    index += "<p><a href=\"tree.txt\">The tree as text</a></p>\n";
    index += "<p><a href=\"dialog.txt\">The dialog's buttons and status bar as text</a></p>\n</body>\n</html>\n";
    if (!WriteFile(out / "index.html", index))
        return Fail("'" + (out / "index.html").string() + "' cannot be written");
    Written("index.html");

    // Help, pressed as a user would: the help viewer records what it was asked to open.
    HWND statusBarHost = FindDescendant(host, AX_HOST_WINDOW_CLASS, kStatusBarId);
    // The dialog is reached through its status bar, found by id, as the host window itself is only
    // a frame around it.
    HWND dialog = statusBarHost ? ::GetParent(statusBarHost) : nullptr;
    // Earlier requests are dropped, so the record holds what this one press asks for.
    ClearHtmlHelpRequests();
    // A hidden or disabled button is not pressed, as a user could not press it either.
    if (HWND help = dialog ? ::GetDlgItem(dialog, kHelpButtonId) : nullptr; help && ::IsWindowVisible(help) &&
                                                                             ::IsWindowEnabled(help)) {
        ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(kHelpButtonId, BN_CLICKED), reinterpret_cast<LPARAM>(help));
        PumpUntilIdle(m_options.pageTimeoutMs);
    }
    // Comes after the press of Help, so that its effect can still be seen in the text.
    if (!WriteFile(out / "dialog.txt", DumpDialog(dialog)))
        return Fail("'" + (out / "dialog.txt").string() + "' cannot be written");
    Written("dialog.txt");
    return true;
}

// Makes sure that the output folder is one this program may fill. It accepts a folder with the
// marker, an empty one or a missing one, and refuses a file or a folder with other content before
// anything in it is touched.
bool PageRenderer::PrepareOutFolder()
{
    const fs::path out(m_options.outFolder);
    const fs::path marker = out / kMarkerName;
    std::error_code error;
    if (fs::exists(out, error) && !fs::is_directory(out, error))
        return Fail("the output folder '" + out.string() + "' is a file");
    if (fs::is_regular_file(marker, error)) {
        // Only what the marker lists goes, each file on its own: nothing is removed recursively, and a
        // line that leaves the folder is passed over.
        std::ifstream listed(marker);
        std::string line;
        while (std::getline(listed, line)) {
            const fs::path relative = fs::path(line).lexically_normal();
            // The path is normalised before it is judged, so "pages/../../x" shows its leading
            // ".." and is passed over. The header and empty lines fall out here too.
            if (line.empty() || line[0] == '#' || relative.is_absolute() || relative.empty() || *relative.begin() == "..")
                continue;
            fs::remove(out / relative, error);
        }
        fs::remove(out / PictureWriter::kPictureFolder, error);  // only when it is empty now
    } else if (fs::is_directory(out, error) && !fs::is_empty(out, error)) {
        return Fail("the output folder '" + out.string() + "' holds files that lumivex did not write (it has no " +
                    kMarkerName + "): name a new or empty folder");
    }
    fs::create_directories(out, error);
    if (error)
        return Fail("the output folder '" + out.string() + "' cannot be made: " + error.message());
    // Written appends to this path, so it must be set before the first file is recorded.
    m_marker = marker.string();
    // Starts the list afresh only after the old entries have been used for removal; the other way
    // round, the earlier files would stay without an owner.
    if (!WriteFile(marker, std::string(kMarkerHeader) + "\n"))
        return Fail("'" + m_marker + "' cannot be written");
    return true;
}

// Opens and closes the marker on each call, so a run that stops halfway leaves a list of the files
// recorded up to then, and the next run can still clear them.
void PageRenderer::Written(const std::string& relative)
{
    std::ofstream(m_marker, std::ios::binary | std::ios::app) << relative << "\n";
}

void PageRenderer::WarnAboutMenuWalk(const std::wstring& menuDocument)
{
    MenuWalkStop stop;
    // A set of the tree's texts, as the search only asks whether a label is shown. Two items with
    // the same text count as one.
    const std::set<std::wstring> shown(m_treeLabels.begin(), m_treeLabels.end());
    if (!FindMenuWalkStop(menuDocument, shown, &stop))
        return;
    // Only a note in the progress output: the pages are complete for the tree as the control shows
    // it, so the run still counts as good.
    m_progress << "lumivex: warning: the " << stop.element << " '" << stop.name << "' on line " << stop.line
               << " of the menu document has the ID '" << stop.id
               << "', which is not a number: the tree's walk ends there, so the tree lacks " << stop.lacking
               << (stop.lacking == 1 ? " menu" : " menus") << " (this one and those after it)\n";
}
