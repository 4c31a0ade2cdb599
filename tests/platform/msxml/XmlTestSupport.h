/*
 * Creates DOM documents through COM and hands results back as plain strings and numbers that a
 * test can compare in one expression. LoadDocument builds on NewDocument, and the readers take the
 * node or document it yields. Failed calls are recorded with EXPECT, so a helper marks the test
 * failed but still runs on.
 */
#pragma once
// Small helpers for the DOM tests: documents made the way the system makes them, and texts read back.
#include <gtest/gtest.h>

#include <string>

#include "platform/com/ComCreate.h"
#include "platform/msxml/MsXml.h"

inline CComPtr<IXMLDOMDocument2> NewDocument()
{
    CComPtr<IXMLDOMDocument2> document;
    EXPECT_EQ(S_OK, CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_INPROC_SERVER, &document));
    return document;
}

inline CComPtr<IXMLDOMDocument2> LoadDocument(const wchar_t* text, HRESULT expected = S_OK)
{
    CComPtr<IXMLDOMDocument2> document = NewDocument();
    VARIANT_BOOL loaded = VARIANT_FALSE;
    EXPECT_EQ(expected, document->loadXML(CComBSTR(text), &loaded)) << "text: " << WideToUtf8(std::wstring_view(text));
    // The flag has to agree with the HRESULT: a caller that passes a failure code also requires
    // VARIANT_FALSE, and still gets the document back, for instance to hand to ParseErrorCode.
    EXPECT_EQ(expected == S_OK ? VARIANT_TRUE : VARIANT_FALSE, loaded);
    return document;
}

inline std::wstring XmlOf(IXMLDOMNode* node)
{
    CComBSTR xml;
    EXPECT_EQ(S_OK, node->get_xml(&xml));
    return xml.Str();
}

inline std::wstring NameOf(IXMLDOMNode* node)
{
    CComBSTR name;
    EXPECT_EQ(S_OK, node->get_nodeName(&name));
    return name.Str();
}

inline std::wstring TextOf(IXMLDOMNode* node)
{
    CComBSTR text;
    EXPECT_EQ(S_OK, node->get_text(&text));
    return text.Str();
}

inline CComPtr<IXMLDOMNode> SelectOne(IXMLDOMNode* node, const wchar_t* query, HRESULT expected = S_OK)
{
    CComPtr<IXMLDOMNode> found;
    EXPECT_EQ(expected, node->selectSingleNode(CComBSTR(query), &found)) << WideToUtf8(std::wstring_view(query));
    return found;
}

inline LONG CountOf(IXMLDOMNode* node, const wchar_t* query)
{
    CComPtr<IXMLDOMNodeList> nodes;
    EXPECT_EQ(S_OK, node->selectNodes(CComBSTR(query), &nodes)) << WideToUtf8(std::wstring_view(query));
    // Minus one stays in place when no list came back, so a failed query cannot be mistaken for
    // one that matched nothing.
    LONG length = -1;
    if (nodes)
        nodes->get_length(&length);
    return length;
}

inline LONG ParseErrorCode(IXMLDOMDocument2* document)
{
    CComPtr<IXMLDOMParseError> error;
    EXPECT_EQ(S_OK, document->get_parseError(&error));
    LONG code = 0;
    error->get_errorCode(&code);
    return code;
}

inline std::wstring ParseErrorReason(IXMLDOMDocument2* document)
{
    CComPtr<IXMLDOMParseError> error;
    EXPECT_EQ(S_OK, document->get_parseError(&error));
    CComBSTR reason;
    error->get_reason(&reason);
    return reason.Str();
}
