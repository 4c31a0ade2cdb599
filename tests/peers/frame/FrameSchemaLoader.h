#pragma once
// Loads FDT documents the way a user interface does: a schema cache filled with the five schemas of a
// schema folder (in the loader's order, located as folder + '\' + file), and documents parsed against it.
#include <string>

#include "platform/com/Bstr.h"
#include "platform/com/ComCreate.h"
#include "platform/com/ComVariant.h"
#include "platform/msxml/MsXml.h"

class FrameSchemaLoader {
public:
    static constexpr const wchar_t* kSchemaFiles[] = {L"FDTDataTypesSchema.xml", L"FDTApplicationIdSchema.xml",
                                                      L"DTMFunctionsSchema.xml", L"DTMFunctionCallSchema.xml",
                                                      L"FDTOperationPhaseSchema.xml"};

    // Each schema's answer to being added, in the order of kSchemaFiles; S_OK for all when they load.
    HRESULT AddSchemas(const std::wstring& folder, std::wstring* failedFile = nullptr)
    {
        RETURN_IF_FAILED(CoCreateInstance(CLSID_XMLSchemaCache, nullptr, CLSCTX_INPROC_SERVER, &m_cache));
        for (const wchar_t* file : kSchemaFiles) {
            CComBSTR ns(std::wstring(L"x-schema:") + file);
            const HRESULT hr = m_cache->add(ns, CComVariant((folder + L"\\" + file).c_str()));
            if (hr != S_OK) {
                if (failedFile)
                    *failedFile = file;
                return hr;
            }
        }
        return S_OK;
    }

    // S_OK with the document when it loaded; otherwise the parse error's code (and reason).
    HRESULT Load(const std::wstring& text, CComPtr<IXMLDOMDocument2>& document, std::wstring* reason = nullptr)
    {
        CComPtr<IXMLDOMDocument2> loaded;
        RETURN_IF_FAILED(CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_INPROC_SERVER, &loaded));
        RETURN_IF_FAILED(loaded->putref_schemas(CComVariant(static_cast<IUnknown*>(m_cache.p))));
        VARIANT_BOOL ok = VARIANT_FALSE;
        CComBSTR source(text);
        RETURN_IF_FAILED(loaded->loadXML(source, &ok));
        if (ok == VARIANT_TRUE) {
            document = loaded;
            return S_OK;
        }
        CComPtr<IXMLDOMParseError> error;
        RETURN_IF_FAILED(loaded->get_parseError(&error));
        LONG code = 0;
        error->get_errorCode(&code);
        if (reason) {
            CComBSTR text;
            error->get_reason(&text);
            *reason = text.Str();
        }
        return code == 0 ? E_FAIL : static_cast<HRESULT>(code);
    }

    // The text of the node a query selects from a node (XSL Patterns, as the loader leaves documents);
    // "<none>" when nothing matches.
    static std::wstring Select(IXMLDOMNode* from, const wchar_t* query)
    {
        CComPtr<IXMLDOMNode> node;
        CComBSTR pattern(query);
        if (from == nullptr || from->selectSingleNode(pattern, &node) != S_OK || !node)
            return L"<none>";
        CComBSTR text;
        node->get_text(&text);
        return text.Str();
    }

private:
    CComPtr<IXMLDOMSchemaCollection> m_cache;
};
