#pragma once
// Plain parsing of a text (no schema cache, no external resolution) and the transformation of one XML
// text by one XSL text.
#include "platform/msxml/MsXml.h"

// S_OK with the document handed out (a former reference in *document is released) and loaded telling
// whether the text parsed; E_INVALIDARG without out arguments; the creation failure.
HRESULT ParseXMLText(BSTR text, IXMLDOMDocument2** document, VARIANT_BOOL* loaded);
// S_OK without a result when either text does not parse; otherwise the transformation's answer.
HRESULT TransformXMLText(BSTR xml, BSTR xsl, BSTR* result);
