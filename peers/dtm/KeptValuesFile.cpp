/*
 * Saves a device model's data-set and device values as XML attributes and loads them back. Write
 * turns each value into text and leaves out what text cannot carry. Read matches entries to the
 * model's parameters by id, converts the text to the parameter's type, and brings the stored and
 * online values into line. It then patches the model's menu document from the parameters, so that
 * step has to come after the loop that fills them.
 */
#include "KeptValuesFile.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdio>
#include <memory>
#include <optional>

#include "SimVariant.h"
#include "platform/com/Bstr.h"

namespace {

using XmlDocument = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

// NONET keeps libxml2 off the network; the other two keep it from printing messages, so a bad
// document shows only as a null result.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
// The menu document numbers a parameter by its id less this.
constexpr unsigned long kPageIdOffset = 1000;

// Tells a missing attribute (nullopt) from an empty one (an empty string); ShownParameter and
// TakeValue both depend on that difference.
std::optional<std::wstring> Attribute(xmlNode* node, const char* name)
{
    xmlChar* value = xmlGetProp(node, BAD_CAST name);
    if (value == nullptr)
        return std::nullopt;
    std::wstring text = Utf8ToWide(reinterpret_cast<const char*>(value));
    // xmlGetProp hands out its own copy, which has to go back through libxml2's allocator once the
    // text is converted.
    xmlFree(value);
    return text;
}

// A value that text carries back unchanged: empty, numbers, truth values and texts.
bool IsKeepable(const VARIANT& value)
{
    // VT_EMPTY passes this test, so PutValue and ShowValues each check for it themselves.
    return (value.vt & (VT_ARRAY | VT_BYREF)) == 0 && value.vt != VT_UNKNOWN && value.vt != VT_DISPATCH &&
           value.vt != VT_NULL;
}

void PutValue(xmlNode* node, const char* name, const VARIANT& value)
{
    // With the attribute left out, TakeValue does not touch the parameter at the next Read; an
    // empty attribute would instead go to FromText as text.
    if (value.vt == VT_EMPTY || !IsKeepable(value))
        return;
    xmlSetProp(node, BAD_CAST name, BAD_CAST WideToUtf8(dtmsim::ValueText(value)).c_str());
}

void TakeValue(xmlNode* node, const char* name, VARTYPE type, CComVariant* kept)
{
    const auto text = Attribute(node, name);
    if (!text)
        return;
    if (auto value = dtmsim::FromText(*text, type))
        *kept = *value;
}

// The parameter a VALUE of the menu document shows: its value object, else its variable's own ID, each
// as the page's number of a parameter id.
SimParameter* ShownParameter(xmlNode* value, DeviceModel* model)
{
    std::optional<std::wstring> number = Attribute(value, "value_object");
    if (!number) {
        // Stops at the first VARIABLE child that has an ID; one without an ID leaves number unset
        // and the search goes on.
        for (xmlNode* child = value->children; child && !number; child = child->next) {
            if (child->type == XML_ELEMENT_NODE && xmlStrcmp(child->name, BAD_CAST "VARIABLE") == 0)
                number = Attribute(child, "ID");
        }
    }
    const auto id = number ? dtmsim::ToULong(CComVariant(number->c_str())) : std::nullopt;
    // Keeps the addition below within 32 bits. A number of 28 finds parameter 1028; 4294966295 is
    // the largest accepted and gives 4294967295, while 4294966296 would wrap round to 0.
    if (!id || *id > 0xFFFFFFFFul - kPageIdOffset)
        return nullptr;
    return model->FindParameter(*id + kPageIdOffset);
}

// Walks the whole tree depth first. It only raises changed and never clears it, so one flag serves
// all the recursive calls.
void ShowValues(xmlNode* node, DeviceModel* model, bool* changed)
{
    for (xmlNode* child = node->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        // Only a VALUE that already has a value attribute is rewritten; the attribute is not added
        // to one that lacks it.
        if (xmlStrcmp(child->name, BAD_CAST "VALUE") == 0 && xmlHasProp(child, BAD_CAST "value")) {
            const SimParameter* parameter = ShownParameter(child, model);
            if (parameter && parameter->dataSetValue.vt != VT_EMPTY && IsKeepable(parameter->dataSetValue)) {
                const std::string text = WideToUtf8(dtmsim::ValueText(parameter->dataSetValue));
                xmlChar* old = xmlGetProp(child, BAD_CAST "value");
                // Comparing first keeps changed false when the page already shows the kept text,
                // and the caller then leaves the menu document exactly as it was.
                if (old == nullptr || text != reinterpret_cast<const char*>(old)) {
                    xmlSetProp(child, BAD_CAST "value", BAD_CAST text.c_str());
                    *changed = true;
                }
                if (old)
                    xmlFree(old);
            }
        }
        ShowValues(child, model, changed);
    }
}

// A DTM makes its menu document from its data set: the values a page starts from are the kept ones.
void ShowKeptValuesInMenuDocument(DeviceModel* model)
{
    if (model->menuDocument.empty())
        return;
    const std::string text = WideToUtf8(model->menuDocument);
    // The text has just been converted to UTF-8, so the encoding is given explicitly and overrides
    // whatever an XML declaration inside it may say.
    XmlDocument document(xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, "UTF-8", kParseOptions),
                         &xmlFreeDoc);
    xmlNode* root = document ? xmlDocGetRootElement(document.get()) : nullptr;
    if (root == nullptr)
        return;
    bool changed = false;
    ShowValues(root, model, &changed);
    if (!changed)
        return;
    xmlBufferPtr buffer = xmlBufferCreate();
    if (buffer == nullptr)
        return;
    // Dumps the root element rather than the document, so the new text carries no XML declaration.
    // On a failed dump the old menu document stays.
    if (xmlNodeDump(buffer, document.get(), root, 0, 0) >= 0)
        model->menuDocument = Utf8ToWide(reinterpret_cast<const char*>(xmlBufferContent(buffer)));
    xmlBufferFree(buffer);
}

}  // namespace

HRESULT KeptValuesFile::Read(const std::string& path, DeviceModel* model)
{
    RETURN_HR_IF(E_POINTER, model == nullptr);
    m_error.clear();
    // Opening the file first separates "no file yet" (S_FALSE) from a file that does not parse,
    // since xmlReadFile answers null for both.
    if (FILE* probe = std::fopen(path.c_str(), "rb"))
        std::fclose(probe);
    else
        return S_FALSE;
    XmlDocument document(xmlReadFile(path.c_str(), nullptr, kParseOptions), &xmlFreeDoc);
    xmlNode* root = document ? xmlDocGetRootElement(document.get()) : nullptr;
    if (root == nullptr || xmlStrcmp(root->name, BAD_CAST "kept-values") != 0) {
        m_error = path + " is not a file of kept values";
        return E_INVALIDARG;
    }
    for (xmlNode* node = root->children; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE || xmlStrcmp(node->name, BAD_CAST "parameter") != 0)
            continue;
        const auto idText = Attribute(node, "id");
        const auto id = idText ? dtmsim::ToULong(CComVariant(idText->c_str())) : std::nullopt;
        SimParameter* parameter = id ? model->FindParameter(*id) : nullptr;
        // An entry whose id is missing, not a number or unknown to the model is skipped without
        // failing the read.
        if (parameter == nullptr)
            continue;
        // Either attribute may be absent or unreadable as the type; that value then stays as the
        // model had it, and the two assignments below copy it all the same.
        TakeValue(node, "dataSet", parameter->type, &parameter->dataSetValue);
        TakeValue(node, "device", parameter->type, &parameter->deviceValue);
        // What the DTM compares and shows next follows the kept values.
        parameter->storedValue = parameter->dataSetValue;
        parameter->onlineValue = parameter->deviceValue;
    }
    ShowKeptValuesInMenuDocument(model);
    return S_OK;
}

HRESULT KeptValuesFile::Write(const std::string& path, const DeviceModel& model)
{
    m_error.clear();
    XmlDocument document(xmlNewDoc(BAD_CAST "1.0"), &xmlFreeDoc);
    RETURN_HR_IF(E_OUTOFMEMORY, !document);
    xmlNode* root = xmlNewNode(nullptr, BAD_CAST "kept-values");
    RETURN_HR_IF(E_OUTOFMEMORY, root == nullptr);
    // From here the document owns the root and all nodes added below it, so the early returns in
    // the loop free the whole tree.
    xmlDocSetRootElement(document.get(), root);
    for (const SimParameter& parameter : model.parameters) {
        xmlNode* node = xmlNewChild(root, nullptr, BAD_CAST "parameter", nullptr);
        RETURN_HR_IF(E_OUTOFMEMORY, node == nullptr);
        // The id is written even when neither value can be kept, which leaves an entry that Read
        // accepts and that changes no kept value.
        xmlSetProp(node, BAD_CAST "id", BAD_CAST std::to_string(parameter.id).c_str());
        PutValue(node, "dataSet", parameter.dataSetValue);
        PutValue(node, "device", parameter.deviceValue);
    }
    const std::string written = path + ".new";
    // Nothing touches the disk before this point, so running out of memory above leaves no
    // temporary file behind.
    if (xmlSaveFormatFileEnc(written.c_str(), document.get(), "UTF-8", 1) < 0) {
        std::remove(written.c_str());
        m_error = "cannot write " + written;
        return E_FAIL;
    }
    if (std::rename(written.c_str(), path.c_str()) != 0) {
        std::remove(written.c_str());
        m_error = "cannot replace " + path;
        return E_FAIL;
    }
    return S_OK;
}
