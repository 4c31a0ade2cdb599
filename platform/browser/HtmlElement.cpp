#include "HtmlElement.h"

#include "BrowserStandIn.h"
#include "HtmlElementCollection.h"
#include "HtmlStyle.h"
#include "platform/com/ComVariant.h"

namespace {

// Answered only by this class, so that an interface pointer can be known as one of its elements.
constexpr IID kHtmlElementSelf = {0xD0B3BBAC, 0xFEA8, 0x48F2, {0x82, 0x4C, 0x8D, 0xB0, 0x76, 0xBD, 0x9A, 0x14}};

bool VariantIsTrue(const VARIANT& value)
{
    switch (V_VT(&value)) {
    case VT_EMPTY:
    case VT_NULL:
        return false;
    case VT_BOOL:
        return value.boolVal != VARIANT_FALSE;
    case VT_BSTR:
        return SysStringLen(value.bstrVal) > 0;
    default: {
        CComVariant converted;
        if (FAILED(VariantChangeType(&converted, &value, 0, VT_BOOL)))
            return false;
        return converted.boolVal != VARIANT_FALSE;
    }
    }
}

// The text an attribute keeps for a value written to it.
HRESULT AttributeTextOf(const VARIANT& value, std::string* text)
{
    if (V_VT(&value) == VT_BSTR) {
        *text = WideToUtf8(value.bstrVal);
        return S_OK;
    }
    if (V_VT(&value) == VT_BOOL) {
        *text = value.boolVal != VARIANT_FALSE ? "true" : "false";
        return S_OK;
    }
    if (V_VT(&value) == VT_EMPTY || V_VT(&value) == VT_NULL) {
        text->clear();
        return S_OK;
    }
    CComVariant converted;
    RETURN_IF_FAILED(VariantChangeType(&converted, &value, 0, VT_BSTR));
    *text = WideToUtf8(converted.bstrVal);
    return S_OK;
}

HRESULT HandOutVariantText(std::string_view utf8, VARIANT* value)
{
    BSTR text = nullptr;
    RETURN_IF_FAILED(HandOutText(utf8, &text));
    V_VT(value) = VT_BSTR;
    value->bstrVal = text;
    return S_OK;
}

std::string OptionValue(xmlNodePtr option)
{
    std::string value;
    if (html_nodes::AttributeText(option, "value", &value))
        return value;
    return html_nodes::TextContent(option);
}

std::vector<xmlNodePtr> Options(xmlNodePtr select)
{
    std::vector<xmlNodePtr> elements;
    std::vector<xmlNodePtr> options;
    html_nodes::CollectElements(select, true, &elements);
    for (xmlNodePtr element : elements) {
        if (html_nodes::NameIs(element, "option"))
            options.push_back(element);
    }
    return options;
}

}  // namespace

HRESULT HandOutText(std::string_view utf8, BSTR* out)
{
    RETURN_HR_IF(E_POINTER, out == nullptr);
    const std::wstring wide = Utf8ToWide(utf8);
    *out = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

CHtmlElement::~CHtmlElement()
{
    if (m_node)
        m_document->ForgetWrapper(m_node);
}

HRESULT CHtmlElement::QueryInterface(REFIID riid, void** object)
{
    RETURN_HR_IF(E_POINTER, object == nullptr);
    *object = nullptr;
    if (IsEqualIID(riid, kHtmlElementSelf)) {
        *object = this;
        AddRef();
        return S_OK;
    }
    const bool isObject = html_nodes::NameIs(m_node, "object");
    if (IsEqualIID(riid, __uuidof(IHTMLObjectElement)) && !isObject)
        return E_NOINTERFACE;
    if (IsEqualIID(riid, __uuidof(IHTMLSelectElement)) && !html_nodes::NameIs(m_node, "select"))
        return E_NOINTERFACE;
    const HRESULT hr = ComObject::QueryInterface(riid, object);
    if (hr != E_NOINTERFACE || !isObject)
        return hr;
    // The browser answers for its OBJECT elements with the hosted control's interfaces.
    IUnknown* control = m_document->HostedControl(m_node);
    return control ? control->QueryInterface(riid, object) : E_NOINTERFACE;
}

CComPtr<CHtmlElement> CHtmlElement::From(IUnknown* element)
{
    CComPtr<CHtmlElement> self;
    if (element)
        element->QueryInterface(kHtmlElementSelf, reinterpret_cast<void**>(&self));
    return self;
}

std::string CHtmlElement::Attribute(std::string_view name) const
{
    return html_nodes::AttributeTextOr(m_node, name);
}

void CHtmlElement::SetAttribute(std::string_view name, std::string_view text)
{
    if (!m_node)
        return;
    const bool isId = html_nodes::EqualNoCase(name, "id");
    if (isId)
        m_document->UnindexElement(m_node);
    html_nodes::SetAttributeText(m_node, html_nodes::FindAttribute(m_node, name, false), name, text);
    if (isId)
        m_document->IndexElement(m_node);
}

bool CHtmlElement::IsFormField() const
{
    return html_nodes::NameIs(m_node, "input") || html_nodes::NameIs(m_node, "select") ||
           html_nodes::NameIs(m_node, "textarea");
}

HRESULT CHtmlElement::ReadState(const std::string& lowerName, VARIANT* value, bool* answered)
{
    *answered = true;
    if (lowerName == "checked" || lowerName == "disabled") {
        V_VT(value) = VT_BOOL;
        value->boolVal = html_nodes::FindAttribute(m_node, lowerName, false) ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    if (lowerName == "type" && IsFormField()) {
        if (html_nodes::NameIs(m_node, "select"))
            return HandOutVariantText(html_nodes::FindAttribute(m_node, "multiple", false) ? "select-multiple"
                                                                                           : "select-one",
                                      value);
        if (html_nodes::NameIs(m_node, "textarea"))
            return HandOutVariantText("textarea", value);
        return HandOutVariantText(html_nodes::Lower(Attribute("type").empty() ? "text" : Attribute("type")), value);
    }
    if (lowerName == "value" && IsFormField()) {
        if (html_nodes::NameIs(m_node, "textarea"))
            return HandOutVariantText(html_nodes::TextContent(m_node), value);
        if (html_nodes::NameIs(m_node, "select")) {
            const std::vector<xmlNodePtr> options = Options(m_node);
            for (xmlNodePtr option : options) {
                if (html_nodes::FindAttribute(option, "selected", false))
                    return HandOutVariantText(OptionValue(option), value);
            }
            return HandOutVariantText(options.empty() ? std::string() : OptionValue(options.front()), value);
        }
        return HandOutVariantText(Attribute("value"), value);
    }
    *answered = false;
    return S_OK;
}

HRESULT CHtmlElement::WriteState(const std::string& lowerName, const VARIANT& value, bool* answered)
{
    *answered = true;
    if (lowerName == "checked" || lowerName == "disabled") {
        xmlAttrPtr existing = html_nodes::FindAttribute(m_node, lowerName, false);
        if (VariantIsTrue(value)) {
            html_nodes::SetAttributeText(m_node, existing, lowerName, lowerName);
        } else if (existing) {
            xmlRemoveProp(existing);
        }
        return S_OK;
    }
    if (lowerName == "value" && (html_nodes::NameIs(m_node, "select") || html_nodes::NameIs(m_node, "textarea"))) {
        std::string text;
        RETURN_IF_FAILED(AttributeTextOf(value, &text));
        if (html_nodes::NameIs(m_node, "textarea"))
            return m_document->ReplaceChildrenByText(m_node, text);
        for (xmlNodePtr option : Options(m_node)) {
            xmlAttrPtr selected = html_nodes::FindAttribute(option, "selected", false);
            if (OptionValue(option) == text)
                html_nodes::SetAttributeText(option, selected, "selected", "selected");
            else if (selected)
                xmlRemoveProp(selected);
        }
        return S_OK;
    }
    *answered = false;
    return S_OK;
}

HRESULT CHtmlElement::setAttribute(BSTR name, VARIANT value, LONG flags)
{
    RETURN_HR_IF(E_FAIL, m_node == nullptr);
    RETURN_HR_IF(E_INVALIDARG, SysStringLen(name) == 0);
    const std::string attributeName = WideToUtf8(name);
    bool answered = false;
    RETURN_IF_FAILED(WriteState(html_nodes::Lower(attributeName), value, &answered));
    if (answered)
        return S_OK;
    std::string text;
    RETURN_IF_FAILED(AttributeTextOf(value, &text));
    const bool caseSensitive = (flags & HTML_ATTRIBUTE_CASE_SENSITIVE) != 0;
    const bool isId = html_nodes::EqualNoCase(attributeName, "id");
    if (isId)
        m_document->UnindexElement(m_node);
    html_nodes::SetAttributeText(m_node, html_nodes::FindAttribute(m_node, attributeName, caseSensitive),
                                 attributeName, text);
    if (isId)
        m_document->IndexElement(m_node);
    return S_OK;
}

HRESULT CHtmlElement::getAttribute(BSTR name, LONG flags, VARIANT* value)
{
    RETURN_HR_IF(E_POINTER, value == nullptr);
    VariantInit(value);
    RETURN_HR_IF(E_FAIL, m_node == nullptr);
    const std::string attributeName = WideToUtf8(name);
    bool answered = false;
    RETURN_IF_FAILED(ReadState(html_nodes::Lower(attributeName), value, &answered));
    if (answered)
        return S_OK;
    xmlAttrPtr attribute =
        html_nodes::FindAttribute(m_node, attributeName, (flags & HTML_ATTRIBUTE_CASE_SENSITIVE) != 0);
    if (!attribute) {
        V_VT(value) = VT_NULL;
        return S_OK;
    }
    xmlChar* text = xmlNodeListGetString(m_node->doc, attribute->children, 1);
    const HRESULT hr = HandOutVariantText(text ? reinterpret_cast<const char*>(text) : "", value);
    xmlFree(text);
    return hr;
}

HRESULT CHtmlElement::removeAttribute(BSTR name, LONG flags, VARIANT_BOOL* removed)
{
    RETURN_HR_IF(E_POINTER, removed == nullptr);
    *removed = VARIANT_FALSE;
    RETURN_HR_IF(E_FAIL, m_node == nullptr);
    const std::string attributeName = WideToUtf8(name);
    xmlAttrPtr attribute =
        html_nodes::FindAttribute(m_node, attributeName, (flags & HTML_ATTRIBUTE_CASE_SENSITIVE) != 0);
    if (!attribute)
        return S_OK;
    const bool isId = html_nodes::EqualNoCase(attributeName, "id");
    if (isId)
        m_document->UnindexElement(m_node);
    xmlRemoveProp(attribute);
    if (isId)
        m_document->IndexElement(m_node);
    *removed = VARIANT_TRUE;
    return S_OK;
}

HRESULT CHtmlElement::PutText(std::string_view attribute, BSTR text)
{
    RETURN_HR_IF(E_FAIL, m_node == nullptr);
    SetAttribute(attribute, WideToUtf8(text));
    return S_OK;
}

HRESULT CHtmlElement::GetText(std::string_view attribute, BSTR* text)
{
    RETURN_HR_IF(E_POINTER, text == nullptr);
    *text = nullptr;
    RETURN_HR_IF(E_FAIL, m_node == nullptr);
    return HandOutText(Attribute(attribute), text);
}

HRESULT CHtmlElement::put_id(BSTR id) { return PutText("id", id); }
HRESULT CHtmlElement::get_id(BSTR* id) { return GetText("id", id); }
HRESULT CHtmlElement::put_className(BSTR name) { return PutText("class", name); }
HRESULT CHtmlElement::get_className(BSTR* name) { return GetText("class", name); }
HRESULT CHtmlElement::put_title(BSTR title) { return PutText("title", title); }
HRESULT CHtmlElement::get_title(BSTR* title) { return GetText("title", title); }

HRESULT CHtmlElement::get_tagName(BSTR* name)
{
    RETURN_HR_IF(E_POINTER, name == nullptr);
    *name = nullptr;
    RETURN_HR_IF(E_FAIL, m_node == nullptr);
    return HandOutText(html_nodes::Upper(html_nodes::Name(m_node)), name);
}

HRESULT CHtmlElement::get_parentElement(IHTMLElement** parent)
{
    RETURN_HR_IF(E_POINTER, parent == nullptr);
    *parent = nullptr;
    RETURN_HR_IF(E_FAIL, m_node == nullptr);
    if (html_nodes::IsElement(m_node->parent))
        *parent = m_document->ElementFor(m_node->parent).Detach();
    return S_OK;
}

HRESULT CHtmlElement::focus()
{
    RETURN_HR_IF(E_UNEXPECTED, m_node == nullptr);
    if (IBrowserStandIn* browser = m_document->Browser())
        return browser->FocusElement(this);
    m_document->SetFocused(m_node);
    return S_OK;
}

HRESULT CHtmlElement::get_style(IHTMLStyle** style)
{
    RETURN_HR_IF(E_POINTER, style == nullptr);
    *style = nullptr;
    RETURN_HR_IF(E_FAIL, m_node == nullptr);
    CComPtr<CHtmlStyle> made = MakeComObject<CHtmlStyle>(this);
    RETURN_HR_IF(E_OUTOFMEMORY, !made);
    *style = made.Detach();
    return S_OK;
}

HRESULT CHtmlElement::put_innerHTML(BSTR html)
{
    RETURN_HR_IF(E_FAIL, m_node == nullptr);
    return m_document->ReplaceChildren(m_node, WideToUtf8(html));
}

HRESULT PutInnerHtmlUtf8(IHTMLElement* element, std::string_view html)
{
    RETURN_HR_IF(E_INVALIDARG, element == nullptr);
    CComPtr<CHtmlElement> self = CHtmlElement::From(element);
    if (!self) {
        CComBSTR wide(Utf8ToWide(html));
        return element->put_innerHTML(wide);
    }
    RETURN_HR_IF(E_FAIL, self->Node() == nullptr);
    return self->Document()->ReplaceChildren(self->Node(), html);
}

HRESULT CHtmlElement::get_innerHTML(BSTR* html)
{
    RETURN_HR_IF(E_POINTER, html == nullptr);
    *html = nullptr;
    RETURN_HR_IF(E_FAIL, m_node == nullptr);
    return HandOutText(html_nodes::InnerHtml(m_document->Tree(), m_node), html);
}

HRESULT CHtmlElement::put_innerText(BSTR text)
{
    RETURN_HR_IF(E_FAIL, m_node == nullptr);
    return m_document->ReplaceChildrenByText(m_node, WideToUtf8(text));
}

HRESULT CHtmlElement::get_innerText(BSTR* text)
{
    RETURN_HR_IF(E_POINTER, text == nullptr);
    *text = nullptr;
    RETURN_HR_IF(E_FAIL, m_node == nullptr);
    return HandOutText(html_nodes::TextContent(m_node), text);
}

HRESULT CHtmlElement::put_outerHTML(BSTR html)
{
    RETURN_HR_IF(E_FAIL, m_node == nullptr);
    return m_document->ReplaceElement(m_node, WideToUtf8(html));
}

HRESULT CHtmlElement::get_outerHTML(BSTR* html)
{
    RETURN_HR_IF(E_POINTER, html == nullptr);
    *html = nullptr;
    RETURN_HR_IF(E_FAIL, m_node == nullptr);
    return HandOutText(html_nodes::OuterHtml(m_document->Tree(), m_node), html);
}

HRESULT CHtmlElement::get_children(IDispatch** children)
{
    RETURN_HR_IF(E_POINTER, children == nullptr);
    *children = nullptr;
    RETURN_HR_IF(E_FAIL, m_node == nullptr);
    CHtmlElementCollection::Filter filter;
    filter.deep = false;
    CComPtr<CHtmlElementCollection> collection = MakeComObject<CHtmlElementCollection>(m_document, this, filter);
    RETURN_HR_IF(E_OUTOFMEMORY, !collection);
    *children = collection.Detach();
    return S_OK;
}

HRESULT CHtmlElement::get_all(IDispatch** all)
{
    RETURN_HR_IF(E_POINTER, all == nullptr);
    *all = nullptr;
    RETURN_HR_IF(E_FAIL, m_node == nullptr);
    CComPtr<CHtmlElementCollection> collection =
        MakeComObject<CHtmlElementCollection>(m_document, this, CHtmlElementCollection::Filter{});
    RETURN_HR_IF(E_OUTOFMEMORY, !collection);
    *all = collection.Detach();
    return S_OK;
}

HRESULT CHtmlElement::removeNode(VARIANT_BOOL deep, IHTMLDOMNode** removed)
{
    if (removed)
        *removed = nullptr;
    RETURN_HR_IF(E_FAIL, m_node == nullptr);
    m_document->RemoveNode(m_node, deep != VARIANT_FALSE);
    if (removed) {
        *removed = static_cast<IHTMLDOMNode*>(this);
        AddRef();
    }
    return S_OK;
}

HRESULT CHtmlElement::get_object(IDispatch** control)
{
    RETURN_HR_IF(E_POINTER, control == nullptr);
    *control = nullptr;
    RETURN_HR_IF(E_FAIL, m_node == nullptr);
    IUnknown* hosted = m_document->HostedControl(m_node);
    RETURN_HR_IF(E_NOINTERFACE, hosted == nullptr);
    return hosted->QueryInterface(control);
}

HRESULT CHtmlElement::get_classid(BSTR* classId) { return GetText("classid", classId); }

HRESULT CHtmlElement::get_value(BSTR* value)
{
    RETURN_HR_IF(E_POINTER, value == nullptr);
    *value = nullptr;
    RETURN_HR_IF(E_FAIL, m_node == nullptr);
    CComVariant state;
    bool answered = false;
    RETURN_IF_FAILED(ReadState("value", &state, &answered));
    if (state.vt == VT_BSTR) {
        *value = state.bstrVal;
        state.bstrVal = nullptr;
        state.vt = VT_EMPTY;
        return S_OK;
    }
    *value = SysAllocString(L"");
    return *value ? S_OK : E_OUTOFMEMORY;
}

HRESULT CHtmlElement::put_value(BSTR value)
{
    RETURN_HR_IF(E_FAIL, m_node == nullptr);
    bool answered = false;
    return WriteState("value", CComVariant(value ? value : L""), &answered);
}
