/*
 * Runs an XSLT stylesheet over an XML tree and hands back the output as text. The stylesheet node
 * is serialised, and that text is the key into a process-wide list of compiled stylesheets; a text
 * not found there is parsed and compiled first. The transform works on a private copy of the
 * source, and its output tree is written to a memory buffer. One lock is taken before the lookup
 * and held until the call returns, so transforms run one after another.
 */
#include "XsltTransformer.h"

#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <list>
#include <mutex>
#include <utility>

#include "LibxmlSupport.h"
#include "XmlLoader.h"
#include "XmlSerializer.h"

namespace msxml {

namespace {

// The system uses a handful of stylesheets; a few more are kept in case of variants.
constexpr size_t kMaxCachedStylesheets = 16;

// Owns the compiled stylesheets, ordered by last use. A pointer from Find is good only while the
// lock is held, since another caller's Find may free that entry.
class CompiledStylesheetCache {
public:
    ~CompiledStylesheetCache()
    {
        for (auto& entry : m_entries)
            xsltFreeStylesheet(entry.second);
    }

    // Compiled stylesheet for the text, or null when it is no stylesheet. Called with the lock held.
    xsltStylesheetPtr Find(const std::string& text)
    {
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (it->first == text) {
                // splice relinks the entry at the front without copying its text, which keeps the
                // back of the list the longest unused.
                m_entries.splice(m_entries.begin(), m_entries, it);
                return m_entries.front().second;
            }
        }
        xmlDocPtr doc = nullptr;
        LoadOptions options;
        ParseErrorInfo outcome = ParseXmlText(text, options, &doc);
        if (doc == nullptr)
            return nullptr;
        xsltStylesheetPtr compiled = xsltParseStylesheetDoc(doc);  // takes the document on success
        if (compiled == nullptr) {
            // After a failed compile the document still belongs to this method. Nothing is
            // remembered about the failure, so the same text is parsed again next time.
            xmlFreeDoc(doc);
            return nullptr;
        }
        // Room is made only once the new text has compiled, so a bad stylesheet pushes nothing
        // out. With 16 entries held, a 17th distinct text frees the one at the back.
        if (m_entries.size() >= kMaxCachedStylesheets) {
            xsltFreeStylesheet(m_entries.back().second);
            m_entries.pop_back();
        }
        m_entries.emplace_front(text, compiled);
        return compiled;
    }

    std::mutex& Lock() { return m_lock; }

private:
    std::mutex m_lock;
    std::list<std::pair<std::string, xsltStylesheetPtr>> m_entries;
};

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

    std::string stylesheetText = SerializeNode(stylesheet);
    CompiledStylesheetCache& cache = StylesheetCache();
    std::lock_guard<std::mutex> guard(cache.Lock());
    xsltStylesheetPtr compiled = cache.Find(stylesheetText);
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
    // An output tree alone does not prove success: a run ended by an error or by a terminating
    // xsl:message can leave a partial one. The state must be read before the context is freed.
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
        // Copied out before the buffer is closed, because closing frees the content. When writing
        // fails the caller's string is left as it was.
        result->assign(reinterpret_cast<const char*>(content), xmlOutputBufferGetSize(buffer));
    }
    xmlOutputBufferClose(buffer);
    xmlFreeDoc(output);
    return written >= 0 ? S_OK : E_FAIL;
}

}  // namespace msxml
