/*
 * Parses texts into MSXML documents and applies one parsed text as a stylesheet to another.
 * TransformXMLText parses both through ParseForTransform, the stylesheet first, and starts the
 * transformation only when both parsed.
 */
#include "XMLDocumentText.h"

#include "platform/com/ComCreate.h"

namespace {

// S_OK with the parsed document, S_FALSE when the text did not parse, or the failure.
HRESULT ParseForTransform(BSTR text, CComPtr<IXMLDOMDocument2>& document)
{
    VARIANT_BOOL loaded = VARIANT_FALSE;
    RETURN_IF_FAILED(ParseXMLText(text, &document, &loaded));
    if (loaded == VARIANT_FALSE)
        return S_FALSE;
    RETURN_HR_IF(E_NOINTERFACE, !document);
    return S_OK;
}

}  // namespace

HRESULT ParseXMLText(BSTR text, IXMLDOMDocument2** document, VARIANT_BOOL* loaded)
{
    RETURN_HR_IF(E_INVALIDARG, document == nullptr || loaded == nullptr);
    *loaded = VARIANT_FALSE;
    CComPtr<IXMLDOMDocument2> created;
    RETURN_IF_FAILED(CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_SERVER, &created));
    RETURN_HR_IF(E_FAIL, !created);
    RETURN_IF_FAILED(created->put_async(VARIANT_FALSE));
    RETURN_IF_FAILED(created->put_resolveExternals(VARIANT_FALSE));
    VARIANT_BOOL parsed = VARIANT_FALSE;
    // A text that does not parse is no failure here: the document is handed out all the same and
    // only parsed tells the difference.
    created->loadXML(text, &parsed);
    CComPtr<IXMLDOMDocument2> former;
    // Attach adds no reference, so the caller's former document is released on return. *document
    // must therefore be null or a valid reference on entry.
    former.Attach(*document);
    *document = created.Detach();
    *loaded = parsed;
    return S_OK;
}

HRESULT TransformXMLText(BSTR xml, BSTR xsl, BSTR* result)
{
    RETURN_HR_IF(E_INVALIDARG, xml == nullptr || xsl == nullptr || result == nullptr);
    *result = nullptr;
    CComPtr<IXMLDOMDocument2> stylesheet;
    HRESULT hr = ParseForTransform(xsl, stylesheet);
    // S_FALSE, a text that did not parse, becomes S_OK with *result still null.
    if (hr != S_OK)
        return SUCCEEDED(hr) ? S_OK : hr;
    CComPtr<IXMLDOMDocument2> document;
    hr = ParseForTransform(xml, document);
    if (hr != S_OK)
        return SUCCEEDED(hr) ? S_OK : hr;
    CComBSTR output;
    hr = document->transformNode(stylesheet, &output);
    RETURN_IF_FAILED(hr);
    *result = output.Detach();
    return hr;
}
