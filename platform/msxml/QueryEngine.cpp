#include "QueryEngine.h"

#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <mutex>
#include <string>
#include <unordered_map>

#include "LibxmlSupport.h"
#include "XslPatterns.h"

namespace msxml {

namespace {

// Beyond this many distinct queries the cache starts afresh (the system's queries are far fewer).
constexpr size_t kMaxCachedQueries = 4096;

class CompiledQueryCache {
public:
    ~CompiledQueryCache() { Clear(); }

    // The compiled query, or null when it does not compile. Called with the lock held.
    xmlXPathCompExprPtr Find(std::string_view query, SelectionLanguage language)
    {
        std::string key(1, language == SelectionLanguage::XPath ? 'P' : 'S');
        key += query;
        auto found = m_compiled.find(key);
        if (found != m_compiled.end())
            return found->second;

        std::string xpath(query);
        if (language == SelectionLanguage::XslPattern && !TranslateXslPattern(query, &xpath))
            return nullptr;
        xmlXPathCompExprPtr compiled = xmlXPathCompile(XmlText(xpath));
        if (compiled == nullptr)
            return nullptr;
        if (m_compiled.size() >= kMaxCachedQueries)
            Clear();
        m_compiled.emplace(std::move(key), compiled);
        return compiled;
    }

    std::mutex& Lock() { return m_lock; }

private:
    void Clear()
    {
        for (auto& entry : m_compiled)
            xmlXPathFreeCompExpr(entry.second);
        m_compiled.clear();
    }

    std::mutex m_lock;
    std::unordered_map<std::string, xmlXPathCompExprPtr> m_compiled;
};

CompiledQueryCache& QueryCache()
{
    static CompiledQueryCache cache;
    return cache;
}

}  // namespace

HRESULT SelectNodeSet(xmlNodePtr context, std::string_view query, SelectionLanguage language,
                      std::vector<xmlNodePtr>* nodes)
{
    nodes->clear();
    RETURN_HR_IF(E_INVALIDARG, context == nullptr || context->doc == nullptr);
    EnsureLibrariesReady();
    LibxmlErrorsSilenced silenced;
    CompiledQueryCache& cache = QueryCache();
    std::lock_guard<std::mutex> guard(cache.Lock());
    xmlXPathCompExprPtr compiled = cache.Find(query, language);
    RETURN_HR_IF(XML_E_QUERY_SYNTAX, compiled == nullptr);

    xmlXPathContextPtr evaluation = xmlXPathNewContext(context->doc);
    RETURN_HR_IF(E_OUTOFMEMORY, evaluation == nullptr);
    evaluation->node = context;
    xmlXPathObjectPtr result = xmlXPathCompiledEval(compiled, evaluation);
    xmlXPathFreeContext(evaluation);
    RETURN_HR_IF(XML_E_QUERY_SYNTAX, result == nullptr);
    HRESULT hr = S_OK;
    if (result->type != XPATH_NODESET) {
        hr = E_FAIL;
    } else if (result->nodesetval) {
        xmlXPathNodeSetSort(result->nodesetval);
        for (int i = 0; i < result->nodesetval->nodeNr; ++i) {
            xmlNodePtr node = result->nodesetval->nodeTab[i];
            if (node && node->type != XML_NAMESPACE_DECL)
                nodes->push_back(node);
        }
    }
    xmlXPathFreeObject(result);
    return hr;
}

}  // namespace msxml
