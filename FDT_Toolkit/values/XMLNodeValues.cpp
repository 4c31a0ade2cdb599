#include "XMLNodeValues.h"

#include <string>

#include "FdtText.h"
#include "FdtVariantConversion.h"
#include "platform/com/Locale.h"

namespace {

// Longest text read as a floating-point number.
constexpr unsigned kMaxNumberTextLength = 1023;

// Prepares a text for conversion to a floating-point number: where the system separator is a
// comma, 1.5 becomes 1,5. Only one mark is exchanged, so 1.234.5 becomes 1,234.5.
HRESULT UseSystemDecimalSeparator(VARIANT* value)
{
    if (value->vt != VT_BSTR)
        return S_OK;
    RETURN_HR_IF(E_FAIL, SysStringLen(value->bstrVal) > kMaxNumberTextLength);
    wchar_t separator[8] = {};
    // The returned length counts the terminating null, so 2 means a separator of exactly one
    // character. With a longer one, or on failure, the text stays as it is.
    if (GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, LOCALE_SDECIMAL, separator, 8) != 2)
        return S_OK;
    std::wstring text(value->bstrVal ? value->bstrVal : L"", SysStringLen(value->bstrVal));
    size_t mark = text.find(L'.');
    if (mark == std::wstring::npos)
        mark = text.find(L',');
    if (mark == std::wstring::npos)
        return S_OK;
    text[mark] = separator[0];
    CComBSTR replaced(text);
    RETURN_HR_IF(E_OUTOFMEMORY, !replaced);
    // Cleared only after the new text exists, so a failed allocation leaves value whole.
    VariantClear(value);
    value->vt = VT_BSTR;
    value->bstrVal = replaced.Detach();
    return S_OK;
}

// Only read writes to out, after the conversion succeeded, so a failure before that leaves the
// caller's value as it was.
template <class T, class Read>
HRESULT GetRequired(T* out, IXMLDOMNode* node, BSTR query, VARTYPE type, Read read)
{
    RETURN_HR_IF(E_POINTER, out == nullptr);
    RETURN_HR_IF(E_FAIL, !XMLNodeExists(node, query));
    CComVariant value;
    RETURN_IF_FAILED(GetXMLNodeValue(node, query, &value, type));
    read(value, out);
    return S_OK;
}

// An absent node is a success, but a node whose value cannot be fetched or converted is still a
// failure, with found false.
template <class T, class Read>
HRESULT GetOptional(T* out, bool* found, IXMLDOMNode* node, BSTR query, VARTYPE type, Read read)
{
    RETURN_HR_IF(E_POINTER, out == nullptr || found == nullptr);
    *found = false;
    if (!XMLNodeExists(node, query))
        return S_OK;
    CComVariant value;
    RETURN_IF_FAILED(GetXMLNodeValue(node, query, &value, type));
    read(value, out);
    *found = true;
    return S_OK;
}

void ReadBool(CComVariant& value, bool* out) { *out = value.boolVal != VARIANT_FALSE; }
void ReadULong(CComVariant& value, ULONG* out) { *out = value.ulVal; }
void ReadLong(CComVariant& value, LONG* out) { *out = value.lVal; }
// Hands the text over without copying it, then empties the VARIANT so that its destructor does not
// free it. A former text in *out is not released, so the holder must be empty.
void ReadBstr(CComVariant& value, BSTR* out)
{
    *out = value.bstrVal;
    value.vt = VT_EMPTY;
    value.bstrVal = nullptr;
}

// Accepts digits with an optional leading minus: -12 passes, while an empty text, a lone minus, +5
// and 1.5 do not.
bool IsPlainNumber(std::wstring_view text)
{
    size_t start = !text.empty() && text[0] == L'-' ? 1 : 0;
    if (start == text.size())
        return false;
    for (size_t i = start; i < text.size(); ++i) {
        if (text[i] < L'0' || text[i] > L'9')
            return false;
    }
    return true;
}

// The ID as an XPath literal that no text can break out of.
std::wstring IdLiteral(std::wstring_view id)
{
    // Written bare, as in [@ID = 200000], which XPath compares as a number.
    if (IsPlainNumber(id))
        return std::wstring(id);
    // An XPath literal has no escape character, so it needs a quote that the text does not
    // contain.
    if (id.find(L'\'') == std::wstring_view::npos)
        return L"'" + std::wstring(id) + L"'";
    if (id.find(L'"') == std::wstring_view::npos)
        return L"\"" + std::wstring(id) + L"\"";
    // With both quotes present the text is split at each apostrophe: a'b"c becomes concat('a',
    // "'", 'b"c'). At least one apostrophe is certain here, so concat gets the two or more
    // arguments it requires.
    std::wstring literal = L"concat(";
    size_t start = 0;
    while (true) {
        size_t quote = id.find(L'\'', start);
        // After the last apostrophe quote is npos, and substr cuts the oversized length to the
        // rest of the text.
        literal += L"'" + std::wstring(id.substr(start, quote - start)) + L"'";
        if (quote == std::wstring_view::npos)
            break;
        literal += L", \"'\", ";
        start = quote + 1;
    }
    return literal + L")";
}

}  // namespace

HRESULT GetXMLNodeValue(IXMLDOMNode* node, BSTR query, VARIANT* value, VARTYPE type)
{
    RETURN_HR_IF(E_POINTER, node == nullptr || value == nullptr);
    RETURN_HR_IF(E_INVALIDARG, SysStringLen(query) == 0);
    CComPtr<IXMLDOMNode> selected;
    RETURN_IF_FAILED(node->selectSingleNode(query, &selected));
    RETURN_HR_IF(E_FAIL, !selected);

    // The MSXML getters overwrite the VARIANT without freeing it. Failures above leave value
    // untouched; from here on the old value is lost even if a later step fails.
    VariantClear(value);
    if (type == VT_BSTR)
        RETURN_IF_FAILED(selected->get_nodeValue(value));
    else
        RETURN_IF_FAILED(selected->get_nodeTypedValue(value));
    // Must come before the conversion, which parses the text. A value that MSXML already returned
    // as a number passes unchanged.
    if (type == VT_R4 || type == VT_R8)
        RETURN_IF_FAILED(UseSystemDecimalSeparator(value));
    RETURN_IF_FAILED(ChangeFdtVariantType(value, value, type, 0, 0));
    return S_OK;
}

bool XMLNodeExists(IXMLDOMNode* node, BSTR query)
{
    if (node == nullptr || SysStringLen(query) == 0)
        return false;
    CComPtr<IXMLDOMNode> selected;
    // selectSingleNode answers S_FALSE when nothing matches, so a SUCCEEDED test alone would not
    // do. A query that fails also counts as no node.
    return node->selectSingleNode(query, &selected) == S_OK && selected;
}

HRESULT FindXMLNodeValue(BSTR* text, bool* found, IXMLDOMNode* start, BSTR query, bool upwards)
{
    RETURN_HR_IF(E_POINTER, text == nullptr || found == nullptr);
    *found = false;
    // The answer for a null start, where the loop never runs.
    HRESULT hr = S_FALSE;
    CComPtr<IXMLDOMNode> current(start);
    while (current) {
        if (XMLNodeExists(current, query)) {
            CComVariant value;
            // The first match ends the walk even when its value cannot be read: a query that
            // selects an element fails here instead of moving on.
            RETURN_IF_FAILED(GetXMLNodeValue(current, query, &value, VT_BSTR));
            ReadBstr(value, text);
            *found = true;
            return S_OK;
        }
        CComPtr<IXMLDOMNode> next;
        // At the end of the tree the call gives S_FALSE and a null next, which stops the loop and
        // becomes the result.
        hr = upwards ? current->get_parentNode(&next) : current->get_firstChild(&next);
        current = next;
    }
    return hr;
}

// This getter and those below differ in the VARTYPE they request and the reader they pass. The two
// must agree, because the reader takes its union member without checking vt.
HRESULT GetXMLNodeBool(bool* value, IXMLDOMNode* node, BSTR query)
{
    return GetRequired(value, node, query, VT_BOOL, ReadBool);
}
HRESULT GetOptionalXMLNodeBool(bool* value, bool* found, IXMLDOMNode* node, BSTR query)
{
    return GetOptional(value, found, node, query, VT_BOOL, ReadBool);
}
HRESULT GetXMLNodeULong(ULONG* value, IXMLDOMNode* node, BSTR query)
{
    return GetRequired(value, node, query, VT_UI4, ReadULong);
}
HRESULT GetOptionalXMLNodeULong(ULONG* value, bool* found, IXMLDOMNode* node, BSTR query)
{
    return GetOptional(value, found, node, query, VT_UI4, ReadULong);
}
HRESULT GetXMLNodeLong(LONG* value, IXMLDOMNode* node, BSTR query)
{
    return GetRequired(value, node, query, VT_I4, ReadLong);
}
HRESULT GetOptionalXMLNodeLong(LONG* value, bool* found, IXMLDOMNode* node, BSTR query)
{
    return GetOptional(value, found, node, query, VT_I4, ReadLong);
}
// The caller owns the text and frees it.
HRESULT GetXMLNodeBSTR(BSTR* value, IXMLDOMNode* node, BSTR query)
{
    return GetRequired(value, node, query, VT_BSTR, ReadBstr);
}
HRESULT GetOptionalXMLNodeBSTR(BSTR* value, bool* found, IXMLDOMNode* node, BSTR query)
{
    return GetOptional(value, found, node, query, VT_BSTR, ReadBstr);
}

// Unlike GetXMLNodeValue, converts nothing: the result keeps whatever type MSXML gives the node.
HRESULT GetXMLNodeTypedValue(VARIANT* value, IXMLDOMNode* node, BSTR query)
{
    RETURN_HR_IF(E_POINTER, node == nullptr || value == nullptr);
    RETURN_HR_IF(E_INVALIDARG, SysStringLen(query) == 0);
    CComPtr<IXMLDOMNode> selected;
    RETURN_IF_FAILED(node->selectSingleNode(query, &selected));
    RETURN_HR_IF(E_FAIL, !selected);
    VariantClear(value);
    RETURN_IF_FAILED(selected->get_nodeTypedValue(value));
    return S_OK;
}

// Writes only to a node that already exists; when the query selects none, nothing is created and
// the answer is E_FAIL.
HRESULT SetXMLNodeTypedValue(IXMLDOMNode* node, BSTR query, const VARIANT& value)
{
    RETURN_HR_IF(E_POINTER, node == nullptr);
    CComPtr<IXMLDOMNode> selected;
    RETURN_IF_FAILED(node->selectSingleNode(query, &selected));
    RETURN_HR_IF(E_FAIL, !selected);
    RETURN_IF_FAILED(selected->put_nodeTypedValue(value));
    return S_OK;
}

HRESULT AddXMLAttribute(IXMLDOMNode* element, IXMLDOMDocument* document, BSTR name, const VARIANT& value)
{
    RETURN_HR_IF(E_POINTER, element == nullptr || document == nullptr);
    CComPtr<IXMLDOMNamedNodeMap> attributes;
    RETURN_IF_FAILED(element->get_attributes(&attributes));
    RETURN_HR_IF(E_FAIL, !attributes);
    CComPtr<IXMLDOMAttribute> attribute;
    RETURN_IF_FAILED(document->createAttribute(name, &attribute));
    RETURN_HR_IF(E_FAIL, !attribute);
    // Set before the attribute joins the element, so a failure up to here leaves the element
    // unchanged.
    RETURN_IF_FAILED(attribute->put_value(value));
    CComPtr<IXMLDOMNode> replaced;
    RETURN_IF_FAILED(attributes->setNamedItem(attribute, &replaced));
    return S_OK;
}

HRESULT GetXMLNodeXPath(IXMLDOMNode* node, BSTR* path)
{
    RETURN_HR_IF(E_INVALIDARG, node == nullptr || path == nullptr);
    CComBSTR name;
    RETURN_IF_FAILED(node->get_nodeName(&name));
    CComBSTR result(L"");
    CComPtr<IXMLDOMNode> parent;
    // The recursion ends at a node without a parent, whose own name is left out: the document
    // gives an empty path, and a MENU with ID 0 directly below it gives /MENU[@ID = 0]. An
    // attribute has no parent in the DOM either, so its path is empty too.
    if (node->get_parentNode(&parent) == S_OK && parent) {
        CComBSTR parentPath;
        RETURN_IF_FAILED(GetXMLNodeXPath(parent, &parentPath));
        result = parentPath;
        RETURN_IF_FAILED(result.Append(L"/"));
        RETURN_IF_FAILED(result.Append(name));
        CComBSTR id;
        bool found = false;
        RETURN_IF_FAILED(GetOptionalXMLNodeBSTR(&id, &found, node, CComBSTR(L"@ID")));
        // Without an ID, or with an empty one, the step is the bare node name.
        if (found && !id.IsEmpty()) {
            CComBSTR predicate;
            std::wstring literal = IdLiteral(id.View());
            RETURN_IF_FAILED(FormatFdtBSTR(&predicate, L"[@ID = %s]", literal.c_str()));
            RETURN_IF_FAILED(result.Append(predicate));
        }
    }
    *path = result.Detach();
    return S_OK;
}

CComPtr<IXMLDOMNode> ParentElement(IXMLDOMNode* node)
{
    CComPtr<IXMLDOMNode> parent;
    if (node == nullptr || FAILED(node->get_parentNode(&parent)) || !parent)
        return nullptr;
    DOMNodeType type = NODE_INVALID;
    if (FAILED(parent->get_nodeType(&type)) || type != NODE_ELEMENT)
        return nullptr;
    return parent;
}
