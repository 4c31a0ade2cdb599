#pragma once
// The DTM's localization documents, one per language, answering XPath lookups for the translation
// service. The query is evaluated from the document node, so "localization/..." starts at the root.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/com/HResult.h"

struct _xmlDoc;

class LocalizationDocuments {
public:
    LocalizationDocuments();
    ~LocalizationDocuments();
    LocalizationDocuments(const LocalizationDocuments&) = delete;
    LocalizationDocuments& operator=(const LocalizationDocuments&) = delete;

    // E_INVALIDARG when the text is not well-formed XML.
    HRESULT Add(LCID language, const std::string& utf8Text);
    bool Has(LCID language) const;
    void Clear() { m_documents.clear(); }

    // S_OK with the text of the first node selected, S_FALSE when nothing is selected or the
    // language has no document, E_INVALIDARG for a query that does not compile. A trailing "/" is
    // dropped first: the status-bar texts are asked for with one.
    HRESULT Lookup(LCID language, const std::wstring& xpath, std::wstring* text) const;

private:
    struct FreeDocument {
        void operator()(_xmlDoc* document) const;
    };
    std::map<LCID, std::unique_ptr<_xmlDoc, FreeDocument>> m_documents;
};
