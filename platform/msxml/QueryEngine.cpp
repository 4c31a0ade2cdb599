/*
 * Runs a selection query from a context node and returns the matching nodes. SelectNodeSet takes
 * the compiled form from a process-wide cache, which translates and compiles on a miss, then
 * evaluates it in the caller's reusable context or a temporary one. One mutex covers lookup,
 * evaluation and result collection, because both the compiled expressions and the reusable
 * contexts are shared between callers.
 */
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
    xmlXPathCompExprPtr Find(std::string_view query, SelectionLanguage language, NameTests names)
    {
        if (language == SelectionLanguage::XPath)
            return FindForm('P', query, [&](std::string* xpath) {
                xpath->assign(query);
                return true;
            });
        if (names == NameTests::Plain) {
            xmlXPathCompExprPtr plain = FindForm('F', query, [&](std::string* xpath) {
                return TranslateXslPattern(query, xpath, NameTests::Plain);
            });
            // Plain names only ever speed a query up: one that does not compile so runs as written.
            if (plain)
                return plain;
        }
        // The query as written has its own entry, so a failed plain form does not block it.
        return FindForm('S', query, [&](std::string* xpath) { return TranslateXslPattern(query, xpath); });
    }

    std::mutex& Lock() { return m_lock; }

private:
    template <class Translation>
    xmlXPathCompExprPtr FindForm(char form, std::string_view query, Translation translate)
    {
        // The form letter keeps one text apart under different translations: "a" is stored as "Pa"
        // for XPath, "Fa" for plain names and "Sa" as written.
        std::string key(1, form);
        key += query;
        auto found = m_compiled.find(key);
        if (found != m_compiled.end())
            return found->second;
        std::string xpath;
        if (!translate(&xpath))
            return nullptr;
        xmlXPathCompExprPtr compiled = xmlXPathCompile(XmlText(xpath));
        if (compiled == nullptr)
            return nullptr;
        // Clearing frees every cached expression, so a pointer from Find is good only while the
        // lock is held. The new expression is not in the map yet and survives: at 4096 entries the
        // map empties, then holds just this one.
        if (m_compiled.size() >= kMaxCachedQueries)
            Clear();
        m_compiled.emplace(std::move(key), compiled);
        return compiled;
    }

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

// A context of its own for a query that has no reusable one.
class OwnQueryContext {
public:
    explicit OwnQueryContext(QueryContext* reusable) : m_used(reusable ? reusable : &m_own) {}
    // Done runs on every exit, even after a failed Begin, and before m_own frees its context.
    ~OwnQueryContext() { m_used->Done(); }
    OwnQueryContext(const OwnQueryContext&) = delete;
    OwnQueryContext& operator=(const OwnQueryContext&) = delete;
    QueryContext& Used() { return *m_used; }

private:
    QueryContext m_own;
    QueryContext* m_used;
};

}  // namespace

HRESULT SelectNodeSet(xmlNodePtr context, std::string_view query, SelectionLanguage language, NameTests names,
                      QueryContext* reusable, std::vector<xmlNodePtr>* nodes)
{
    nodes->clear();
    RETURN_HR_IF(E_INVALIDARG, context == nullptr || context->doc == nullptr);
    EnsureLibrariesReady();
    LibxmlErrorsSilenced silenced;
    CompiledQueryCache& cache = QueryCache();
    std::lock_guard<std::mutex> guard(cache.Lock());
    xmlXPathCompExprPtr compiled = cache.Find(query, language, names);
    RETURN_HR_IF(XML_E_QUERY_SYNTAX, compiled == nullptr);

    xmlXPathObjectPtr result = nullptr;
    {
        // The lock also covers the context: a document's context serves whichever thread asks.
        OwnQueryContext evaluationContext(reusable);
        xmlXPathContextPtr evaluation = evaluationContext.Used().Begin(context);
        RETURN_HR_IF(E_OUTOFMEMORY, evaluation == nullptr);
        result = xmlXPathCompiledEval(compiled, evaluation);
    }
    RETURN_HR_IF(XML_E_QUERY_SYNTAX, result == nullptr);
    HRESULT hr = S_OK;
    // A query such as count(a) yields a number and ends here with E_FAIL. A node set without a
    // table is an empty match and stays S_OK.
    if (result->type != XPATH_NODESET) {
        hr = E_FAIL;
    } else if (result->nodesetval) {
        xmlXPathNodeSetSort(result->nodesetval);
        for (int i = 0; i < result->nodesetval->nodeNr; ++i) {
            xmlNodePtr node = result->nodesetval->nodeTab[i];
            // Namespace entries are xmlNs structures belonging to the result, not tree nodes, so
            // they must not outlive xmlXPathFreeObject below.
            if (node && node->type != XML_NAMESPACE_DECL)
                nodes->push_back(node);
        }
    }
    xmlXPathFreeObject(result);
    return hr;
}

}  // namespace msxml
