#pragma once
// The toolkit's document loader: owns the one schema cache of the system, fills it with the FDT schemas
// of the schema folder, and loads every document against it, adding schemas a document asks for that
// the folder holds. Loaded documents never resolve anything external; a schema the cache lacks still
// fails the first parse with 0x800C0006 and is then looked up in the stored folder.
#include <functional>

#include "platform/com/Bstr.h"
#include "platform/msxml/MsXml.h"

class CvqFDTXMLHandlerImpl {
public:
    // Receives the diagnostic texts, already formatted. In the system nothing is connected, so they are
    // discarded; tests connect a collector.
    using ErrorOutput = std::function<void(BSTR text)>;

    // Rounds of "add the missing schemas, parse again" before a load is given up as a failed parse.
    static constexpr int kMaxSchemaRetryRounds = 16;

    CvqFDTXMLHandlerImpl() = default;
    CvqFDTXMLHandlerImpl(const CvqFDTXMLHandlerImpl&) = delete;
    CvqFDTXMLHandlerImpl& operator=(const CvqFDTXMLHandlerImpl&) = delete;

    void SetErrorOutput(ErrorOutput output) { m_errorOutput = std::move(output); }

    HRESULT InitializeSchemaCache(BSTR folder);
    HRESULT AddSchema(BSTR file, bool* added);
    HRESULT AddSchema(BSTR folder, BSTR file, bool* added);
    // document is in/out: on success a former reference in it is released and the new document handed
    // out. The caller decides by `loaded`.
    HRESULT LoadXMLDocument(BSTR text, IXMLDOMDocument2** document, VARIANT_BOOL* loaded, bool report);
    HRESULT GetParseError(IXMLDOMDocument2* document, BSTR* text);
    HRESULT AddMissingSchemas(IXMLDOMDocument2* document, VARIANT_BOOL* added);

protected:
    CComBSTR m_bstrSchemaFolder;
    CComPtr<IXMLDOMSchemaCollection> m_spXMLSchemaCache;
    bool m_bReportParseErrors = true;

private:
    void Report(const OLECHAR* format, ...);

    ErrorOutput m_errorOutput;
};
