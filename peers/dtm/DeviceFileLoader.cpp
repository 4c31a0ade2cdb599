/*
 * Parses device XML with libxml2 and builds a DeviceModel from the children of its Device root.
 * LoadFile reads the text and works out the folder, then LoadText does the rest, including files
 * that elements name relative to that folder. The model is filled in a local copy, checked once
 * more for references between elements, and handed over only at the end. The first failure stops
 * the load, with its text kept in m_error through Fail.
 */
#include "DeviceFileLoader.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "FDT_Toolkit/interfaces/DtmMessageIds.h"
#include "SimVariant.h"

namespace {

using XmlDocument = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

// NOCDATA turns CDATA sections into plain text nodes. NOERROR and NOWARNING keep libxml2 from
// printing, so a malformed document shows itself here only as a null document.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOCDATA | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

struct ActionName {
    const char* name;
    ULONG code;
};
// The codes run without a gap from 0x10009 to 0x10011, the same bounds that the Actions branch
// tests; a code added outside them needs that test changed too.
constexpr ActionName kActionNames[] = {
    {"PRE_EDIT", 0x10009},  {"POST_EDIT", 0x1000A}, {"PRE_READ", 0x1000B}, {"POST_READ", 0x1000C},
    {"PRE_WRITE", 0x1000D}, {"POST_WRITE", 0x1000E}, {"INIT", 0x1000F},    {"REFRESH", 0x10010},
    {"EXIT", 0x10011},
};

bool IsElement(xmlNode* node, const char* name)
{
    return node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, BAD_CAST name) == 0;
}

// Keeps a missing attribute (nullopt) apart from an empty one (an empty string). The number and
// value helpers below depend on this: only a missing attribute takes the fallback, an empty one
// goes to conversion.
std::optional<std::wstring> Attribute(xmlNode* node, const char* name)
{
    xmlChar* value = xmlGetProp(node, BAD_CAST name);
    if (value == nullptr)
        return std::nullopt;
    std::wstring text = Utf8ToWide(reinterpret_cast<const char*>(value));
    // xmlGetProp returns a copy that the caller owns, so it is released once the wide text exists.
    xmlFree(value);
    return text;
}

std::wstring AttributeOr(xmlNode* node, const char* name, const std::wstring& fallback = L"")
{
    return Attribute(node, name).value_or(fallback);
}

std::wstring Content(xmlNode* node)
{
    // Collects the text of the node and all its descendants into a new string, which has to be
    // freed here.
    xmlChar* value = xmlNodeGetContent(node);
    std::wstring text = value ? Utf8ToWide(reinterpret_cast<const char*>(value)) : L"";
    xmlFree(value);
    return text;
}

std::string Serialize(xmlDoc* document, xmlNode* node)
{
    xmlBuffer* buffer = xmlBufferCreate();
    // Level 0 and format 0 add no indentation. Only the node is written, without an XML
    // declaration.
    xmlNodeDump(buffer, document, node, 0, 0);
    std::string text(reinterpret_cast<const char*>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
    xmlBufferFree(buffer);
    return text;
}

xmlNode* FirstElementChild(xmlNode* node)
{
    // Whitespace between tags is a text node of its own in libxml2, so the first child is often
    // not an element.
    for (xmlNode* child = node->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE)
            return child;
    }
    return nullptr;
}

// Files named by the device file stay inside its folder.
bool IsSafeRelativePath(const std::string& path)
{
    // Judges the path by its text alone, before anything is opened. An empty name, a leading slash
    // or any backslash is refused.
    if (path.empty() || path[0] == '/' || path.find('\\') != std::string::npos)
        return false;
    std::stringstream parts(path);
    std::string part;
    while (std::getline(parts, part, '/')) {
        // Compares whole parts: "texts/../menu.xml" is refused although it would end up inside the
        // folder, while "menu..xml" passes.
        if (part == "..")
            return false;
    }
    return true;
}

bool ReadWholeFile(const std::string& path, std::string* text)
{
    // Binary mode keeps the bytes as they are, without line-end translation.
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::ostringstream content;
    content << file.rdbuf();
    *text = content.str();
    // An empty file also counts as read: inserting nothing sets the fail bit on content, which is
    // not tested, and the text is empty.
    return true;
}

}  // namespace

// Returns the code it was given, so that a caller can store the message and leave in one
// statement.
HRESULT DeviceFileLoader::Fail(HRESULT hr, const std::string& error)
{
    m_error = error;
    return hr;
}

HRESULT DeviceFileLoader::LoadFile(const std::string& path, DeviceModel* model)
{
    std::string text;
    if (!ReadWholeFile(path, &text))
        return Fail(STG_E_FILENOTFOUND, "cannot read " + path);
    // "sim/pump.xml" gives the folder "sim", and "pump.xml" gives ".". "/pump.xml" gives an empty
    // folder, which still works because a slash is put before each relative name.
    const auto slash = path.find_last_of('/');
    return LoadText(text, slash == std::string::npos ? "." : path.substr(0, slash), model);
}

HRESULT DeviceFileLoader::LoadText(const std::string& text, const std::string& folder, DeviceModel* model)
{
    RETURN_HR_IF(E_POINTER, model == nullptr);
    // Drops the message of an earlier load, so that one loader can be used again.
    m_error.clear();
    // The name "device.xml" is only a label for the parser; the content comes from memory. The
    // smart pointer frees the document on every return below, so nodes must not be kept beyond
    // this method.
    XmlDocument document(xmlReadMemory(text.data(), static_cast<int>(text.size()), "device.xml", nullptr, kParseOptions),
                         &xmlFreeDoc);
    if (!document)
        return Fail(E_INVALIDARG, "the device file is not well-formed XML");
    xmlNode* root = xmlDocGetRootElement(document.get());
    if (root == nullptr || !IsElement(root, "Device"))
        return Fail(E_INVALIDARG, "the root element must be Device");

    // Everything is collected here first, so a failed load leaves the caller's model as it was.
    DeviceModel loaded;
    loaded.name = AttributeOr(root, "name");
    loaded.displayFlag = AttributeOr(root, "displayFlag") == L"true";

    // Yields UTF-8 text from one of two sources. A file attribute wins, and the file's content is
    // taken unparsed; otherwise the first element inside the node is serialized and any further
    // ones are ignored.
    auto readText = [&](xmlNode* node, std::string* out) -> HRESULT {
        if (auto file = Attribute(node, "file")) {
            const std::string relative = WideToUtf8(*file);
            if (!IsSafeRelativePath(relative))
                return Fail(E_INVALIDARG, "file outside the device folder: " + relative);
            if (!ReadWholeFile(folder + "/" + relative, out))
                return Fail(STG_E_FILENOTFOUND, "cannot read " + folder + "/" + relative);
            return S_OK;
        }
        xmlNode* inner = FirstElementChild(node);
        if (inner == nullptr)
            return Fail(E_INVALIDARG, std::string("element ") + reinterpret_cast<const char*>(node->name) +
                                          " needs a file or an element inside");
        *out = Serialize(document.get(), inner);
        return S_OK;
    };
    // The fallback applies only when the attribute is missing; one that is present but does not
    // convert fails the load.
    auto number = [&](xmlNode* node, const char* name, ULONG fallback, ULONG* out) -> HRESULT {
        auto text = Attribute(node, name);
        if (!text) {
            *out = fallback;
            return S_OK;
        }
        auto value = dtmsim::ToULong(CComVariant(text->c_str()));
        if (!value)
            return Fail(E_INVALIDARG, std::string("not a number: ") + name + "=\"" + WideToUtf8(*text) + "\"");
        *out = *value;
        return S_OK;
    };

    for (xmlNode* node = root->children; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        if (IsElement(node, "Parameter")) {
            SimParameter parameter;
            RETURN_IF_FAILED(number(node, "id", 0, &parameter.id));
            // A missing id reads as 0 through the fallback, so this refuses both a missing id and
            // id="0".
            if (parameter.id == 0)
                return Fail(E_INVALIDARG, "a Parameter needs a non-zero id");
            // The current parameter joins the list only at the end of this branch, so a match here
            // is an earlier element.
            if (loaded.FindParameter(parameter.id))
                return Fail(E_INVALIDARG, "parameter id given twice: " + std::to_string(parameter.id));
            parameter.name = AttributeOr(node, "name");
            const std::wstring typeName = AttributeOr(node, "type", L"VT_R4");
            auto type = dtmsim::VartypeFromName(typeName);
            // Kept values are the simulator's own; one by reference would point into a caller's memory.
            if (!type || (*type & VT_BYREF) != 0)
                return Fail(E_INVALIDARG, "unknown type " + WideToUtf8(typeName));
            parameter.type = *type;
            // Converts by parameter.type, which therefore has to be set first. A missing attribute
            // leaves the variant VT_EMPTY, which the fallbacks below test for and which means "no
            // limit" for min and max.
            auto value = [&](const char* name, CComVariant* out) -> HRESULT {
                auto text = Attribute(node, name);
                if (!text)
                    return S_OK;
                auto converted = dtmsim::FromText(*text, parameter.type);
                if (!converted)
                    return Fail(E_INVALIDARG, std::string("parameter ") + std::to_string(parameter.id) + ": " + name +
                                                  "=\"" + WideToUtf8(*text) + "\" is no " + WideToUtf8(typeName));
                *out = *converted;
                return S_OK;
            };
            RETURN_IF_FAILED(value("dataSet", &parameter.dataSetValue));
            RETURN_IF_FAILED(value("device", &parameter.deviceValue));
            RETURN_IF_FAILED(value("stored", &parameter.storedValue));
            RETURN_IF_FAILED(value("min", &parameter.minimum));
            RETURN_IF_FAILED(value("max", &parameter.maximum));
            RETURN_IF_FAILED(value("default", &parameter.defaultValue));
            // The order of these fallbacks matters: online takes the device value, so that one
            // must be settled first. With only dataSet="5", the device, online and stored values
            // all become 5. With dataSet="5" device="7", online becomes 7 and stored stays 5.
            if (parameter.deviceValue.vt == VT_EMPTY)
                parameter.deviceValue = parameter.dataSetValue;
            RETURN_IF_FAILED(value("online", &parameter.onlineValue));
            if (parameter.onlineValue.vt == VT_EMPTY)
                parameter.onlineValue = parameter.deviceValue;
            if (parameter.storedValue.vt == VT_EMPTY)
                parameter.storedValue = parameter.dataSetValue;
            parameter.unit = AttributeOr(node, "unit");
            RETURN_IF_FAILED(number(node, "unitParameter", 0, &parameter.unitParameter));
            RETURN_IF_FAILED(number(node, "handling", 0, &parameter.handling));
            RETURN_IF_FAILED(number(node, "status", 0x11, &parameter.status));
            RETURN_IF_FAILED(number(node, "valueObject", 0, &parameter.valueObject));
            parameter.help = AttributeOr(node, "help");
            // Falls back to the name, which has to be read before this.
            parameter.invalidName = AttributeOr(node, "invalidName", parameter.name);
            parameter.invalidDetail = AttributeOr(node, "invalidDetail");
            parameter.usesValueCheck = AttributeOr(node, "valueCheck") == L"true";
            parameter.changed = AttributeOr(node, "changed") == L"true";
            for (xmlNode* child = node->children; child; child = child->next) {
                if (!IsElement(child, "Enum"))
                    continue;
                // An Enum without a kind is a plain enumeration. With several Enum children the
                // entries add up, while the last kind wins.
                ULONG kind = 1;
                RETURN_IF_FAILED(number(child, "kind", 1, &kind));
                parameter.enumKind = static_cast<LONG>(kind);
                for (xmlNode* entry = child->children; entry; entry = entry->next) {
                    if (IsElement(entry, "Entry"))
                        parameter.enumEntries.push_back(Content(entry));
                }
            }
            loaded.parameters.push_back(std::move(parameter));
        } else if (IsElement(node, "Item")) {
            ULONG id = 0;
            RETURN_IF_FAILED(number(node, "id", 0, &id));
            const std::wstring typeName = AttributeOr(node, "type", L"VT_UI4");
            auto type = dtmsim::VartypeFromName(typeName);
            // An unknown type name and a text that does not fit the type both end as nullopt and
            // share one error.
            auto info = type ? dtmsim::FromText(AttributeOr(node, "info"), *type) : std::nullopt;
            if (!info)
                return Fail(E_INVALIDARG, "item " + std::to_string(id) + ": info is no " + WideToUtf8(typeName));
            // A later Item with the same id replaces the earlier one.
            loaded.itemInfo[id] = *info;
        } else if (IsElement(node, "MenuDocument")) {
            std::string menu;
            RETURN_IF_FAILED(readText(node, &menu));
            loaded.menuDocument = Utf8ToWide(menu);
        } else if (IsElement(node, "Method") || IsElement(node, "ShowMenu") || IsElement(node, "Actions")) {
            // These three elements differ only in how the action code is found; duration, fails
            // and the Set children are read alike.
            SimRun run;
            RETURN_IF_FAILED(number(node, "item", 0, &run.itemId));
            run.actionCode = IsElement(node, "Method") ? LUMIVEX_DTMMSG_RUN_METHOD : LUMIVEX_DTMMSG_SHOW_MENU;
            if (IsElement(node, "Actions")) {
                // Zero marks "no name matched", which works because no entry in kActionNames has
                // the code 0.
                run.actionCode = 0;
                const std::wstring code = AttributeOr(node, "code");
                for (const ActionName& action : kActionNames) {
                    if (WideToUtf8(code) == action.name)
                        run.actionCode = action.code;
                }
                // A code that is not a known name is tried as a number: 65546 is 0x1000A, the same
                // as POST_EDIT. A missing code becomes 0 and fails the range test below.
                if (run.actionCode == 0)
                    RETURN_IF_FAILED(number(node, "code", 0, &run.actionCode));
                if (run.actionCode < 0x10009 || run.actionCode > 0x10011)
                    return Fail(E_INVALIDARG, "unknown action code " + WideToUtf8(code));
            }
            ULONG duration = 0;
            RETURN_IF_FAILED(number(node, "duration", 0, &duration));
            run.durationMs = duration;
            run.fails = AttributeOr(node, "fails") == L"true";
            for (xmlNode* child = node->children; child; child = child->next) {
                if (!IsElement(child, "Set"))
                    continue;
                ULONG parameterId = 0;
                RETURN_IF_FAILED(number(child, "parameter", 0, &parameterId));
                // The value stays text and the parameter is not looked up yet, because its
                // Parameter element may come later in the file.
                run.sets.emplace_back(parameterId, AttributeOr(child, "value"));
            }
            loaded.runs.push_back(std::move(run));
        } else if (IsElement(node, "Image")) {
            loaded.images[AttributeOr(node, "name")] = AttributeOr(node, "path");
        } else if (IsElement(node, "Localization")) {
            ULONG language = 0;
            RETURN_IF_FAILED(number(node, "language", 0x409, &language));
            std::string localization;
            RETURN_IF_FAILED(readText(node, &localization));
            // Stays UTF-8, unlike the menu and functions documents, which are widened. A second
            // element for the same language replaces the first.
            loaded.localizations[language] = localization;
        } else if (IsElement(node, "Function")) {
            SimFunction function;
            ULONG id = 0;
            RETURN_IF_FAILED(number(node, "id", 0, &id));
            function.functionId = static_cast<LONG>(id);
            function.name = AttributeOr(node, "name");
            function.applicationId = AttributeOr(node, "applicationId");
            function.standard = AttributeOr(node, "standard") == L"true";
            loaded.functions.push_back(std::move(function));
        } else if (IsElement(node, "FunctionsDocument")) {
            std::string functions;
            RETURN_IF_FAILED(readText(node, &functions));
            loaded.functionsDocument = Utf8ToWide(functions);
        } else {
            // Unknown elements directly under Device fail the load, so a misspelled one is
            // noticed; unknown children inside a Parameter or a run are passed over.
            return Fail(E_INVALIDARG, std::string("unknown element ") + reinterpret_cast<const char*>(node->name));
        }
    }
    // Runs after all elements are read, so a Set may refer to a Parameter on either side of it.
    // The conversion is only a trial: its result is dropped and the run keeps the text.
    for (const SimRun& run : loaded.runs) {
        for (const auto& [parameterId, text] : run.sets) {
            const SimParameter* parameter = loaded.FindParameter(parameterId);
            // The null test must come first, as the conversion needs the parameter's type.
            if (parameter == nullptr || !dtmsim::FromText(text, parameter->type))
                return Fail(E_INVALIDARG, "item " + std::to_string(run.itemId) + " sets parameter " +
                                              std::to_string(parameterId) + " to a value it cannot take");
        }
    }
    *model = std::move(loaded);
    return S_OK;
}
