#include "XsltTransformer.h"

#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <algorithm>
#include <list>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "DomDocument.h"
#include "LibxmlSupport.h"
#include "XmlLoader.h"
#include "XmlSerializer.h"

namespace msxml {

namespace {

// The system uses a handful of stylesheets; a few more are kept in case of variants.
constexpr size_t kMaxCachedStylesheets = 16;

// A loaded stylesheet keeps its entry through as many keys as it was loaded under (a reload of the same
// text finds it at once).
constexpr size_t kMaxKeysPerStylesheet = 8;

class CompiledStylesheetCache {
public:
    ~CompiledStylesheetCache()
    {
        for (Entry& entry : m_entries)
            xsltFreeStylesheet(entry.compiled);
    }

    // Compiled stylesheet for the stylesheet node, or null when it is no stylesheet. A tree unedited
    // since it was loaded is found by the key of its text; any other is written out and found by that
    // text. Called with the lock held.
    xsltStylesheetPtr Find(xmlNodePtr stylesheet, const std::optional<LoadedTextKey>& key)
    {
        if (key) {
            for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
                if (std::find(it->keys.begin(), it->keys.end(), *key) != it->keys.end())
                    return MoveToFront(it);
            }
        }
        std::string text = SerializeNode(stylesheet);
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (it->text == text) {
                if (key && it->keys.size() < kMaxKeysPerStylesheet)
                    it->keys.push_back(*key);
                return MoveToFront(it);
            }
        }
        xmlDocPtr doc = nullptr;
        LoadOptions options;
        ParseErrorInfo outcome = ParseXmlText(text, options, &doc);
        if (doc == nullptr)
            return nullptr;
        xsltStylesheetPtr compiled = xsltParseStylesheetDoc(doc);  // takes the document on success
        if (compiled == nullptr) {
            xmlFreeDoc(doc);
            return nullptr;
        }
        if (m_entries.size() >= kMaxCachedStylesheets) {
            xsltFreeStylesheet(m_entries.back().compiled);
            m_entries.pop_back();
        }
        m_entries.push_front(Entry{std::move(text), {}, compiled});
        if (key)
            m_entries.front().keys.push_back(*key);
        return compiled;
    }

    std::mutex& Lock() { return m_lock; }

private:
    struct Entry {
        std::string text;
        std::vector<LoadedTextKey> keys;
        xsltStylesheetPtr compiled = nullptr;
    };

    xsltStylesheetPtr MoveToFront(std::list<Entry>::iterator it)
    {
        m_entries.splice(m_entries.begin(), m_entries, it);
        return m_entries.front().compiled;
    }

    std::mutex m_lock;
    std::list<Entry> m_entries;
};

// The key of a stylesheet that is the current tree of one of our documents, as loaded.
std::optional<LoadedTextKey> KeyOf(xmlNodePtr stylesheet)
{
    if (stylesheet->type != XML_DOCUMENT_NODE)
        return std::nullopt;
    auto* owner = static_cast<DomDocument*>(reinterpret_cast<xmlDocPtr>(stylesheet)->_private);
    if (owner == nullptr || !owner->IsCurrentDocument(stylesheet))
        return std::nullopt;
    return owner->LoadedText();
}

CompiledStylesheetCache& StylesheetCache()
{
    static CompiledStylesheetCache cache;
    return cache;
}

// The transform reads (and libxslt may annotate) its input, so it works on a copy of its own.
xmlDocPtr CopyAsDocument(xmlNodePtr source)
{
    if (source->type == XML_DOCUMENT_NODE)
        return xmlCopyDoc(reinterpret_cast<xmlDocPtr>(source), 1);
    xmlDocPtr doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    if (doc == nullptr)
        return nullptr;
    xmlNodePtr copy = xmlDocCopyNode(source, doc, 1);
    if (copy == nullptr) {
        xmlFreeDoc(doc);
        return nullptr;
    }
    // The copy is made for doc but hangs nowhere until this call; from here on freeing doc frees
    // it too.
    xmlDocSetRootElement(doc, copy);
    return doc;
}

void IgnoreTransformError(void*, const char*, ...) {}

}  // namespace

HRESULT TransformWithStylesheet(xmlNodePtr source, xmlNodePtr stylesheet, std::string* result)
{
    RETURN_HR_IF(E_INVALIDARG, source == nullptr || stylesheet == nullptr || result == nullptr);
    RETURN_HR_IF(E_INVALIDARG, source->type != XML_DOCUMENT_NODE && source->type != XML_ELEMENT_NODE);
    RETURN_HR_IF(E_INVALIDARG, stylesheet->type != XML_DOCUMENT_NODE && stylesheet->type != XML_ELEMENT_NODE);
    EnsureLibrariesReady();
    LibxmlErrorsSilenced silenced;

    CompiledStylesheetCache& cache = StylesheetCache();
    std::lock_guard<std::mutex> guard(cache.Lock());
    xsltStylesheetPtr compiled = cache.Find(stylesheet, KeyOf(stylesheet));
    RETURN_HR_IF(E_FAIL, compiled == nullptr);

    xmlDocPtr input = CopyAsDocument(source);
    RETURN_HR_IF(E_OUTOFMEMORY, input == nullptr);
    xsltTransformContextPtr context = xsltNewTransformContext(compiled, input);
    if (context == nullptr) {
        xmlFreeDoc(input);
        return E_OUTOFMEMORY;
    }
    xsltSetTransformErrorFunc(context, nullptr, IgnoreTransformError);
    xsltSecurityPrefsPtr security = xsltGetDefaultSecurityPrefs();
    xsltSetCtxtSecurityPrefs(security, context);
    xmlDocPtr output = xsltApplyStylesheetUser(compiled, input, nullptr, nullptr, nullptr, context);
    bool failed = output == nullptr || context->state == XSLT_STATE_ERROR || context->state == XSLT_STATE_STOPPED;
    xsltFreeTransformContext(context);
    xmlFreeDoc(input);
    if (failed) {
        if (output)
            xmlFreeDoc(output);
        return E_FAIL;
    }

    // Written through a buffer without an encoder, so the text stays UTF-8 whatever xsl:output names.
    xmlOutputBufferPtr buffer = xmlAllocOutputBuffer(nullptr);
    if (buffer == nullptr) {
        xmlFreeDoc(output);
        return E_OUTOFMEMORY;
    }
    int written = xsltSaveResultTo(buffer, output, compiled);
    if (written >= 0) {
        const xmlChar* content = xmlOutputBufferGetContent(buffer);
        result->assign(reinterpret_cast<const char*>(content), xmlOutputBufferGetSize(buffer));
    }
    xmlOutputBufferClose(buffer);
    xmlFreeDoc(output);
    return written >= 0 ? S_OK : E_FAIL;
}

}  // namespace msxml
