/*
 * Maps each style property of the interface to its CSS name and forwards to one shared getter or
 * setter. Colours travel as VARIANT and the others as BSTR, and both kinds end in PutProperty and
 * GetProperty.
 */
#pragma once
// An element's style over its style attribute ("name: value; ..."); a property written here
// replaces that property in the attribute.
#include <string>

#include "HtmlElement.h"

class CHtmlStyle : public ComObject<IHTMLStyle> {
public:
    explicit CHtmlStyle(CHtmlElement* element) : m_element(element) {}

    LUMIVEX_NO_DISPATCH_MEMBERS

    HRESULT put_backgroundColor(VARIANT value) override { return PutVariant("background-color", value); }
    HRESULT get_backgroundColor(VARIANT* value) override { return GetVariant("background-color", value); }
    HRESULT put_color(VARIANT value) override { return PutVariant("color", value); }
    HRESULT get_color(VARIANT* value) override { return GetVariant("color", value); }
    HRESULT put_display(BSTR value) override { return PutProperty("display", value); }
    HRESULT get_display(BSTR* value) override { return GetProperty("display", value); }
    HRESULT put_visibility(BSTR value) override { return PutProperty("visibility", value); }
    HRESULT get_visibility(BSTR* value) override { return GetProperty("visibility", value); }
    HRESULT put_cssText(BSTR value) override;
    HRESULT get_cssText(BSTR* value) override;

private:
    HRESULT PutVariant(const char* property, const VARIANT& value);
    HRESULT GetVariant(const char* property, VARIANT* value);
    // The property name must be in lower case, because it is compared exactly with names that
    // parsing has lowered.
    HRESULT PutProperty(const char* property, BSTR value);
    HRESULT GetProperty(const char* property, BSTR* value);

    // The reference keeps the element object alive as long as a caller holds its style, even when
    // the element's node is gone.
    CComPtr<CHtmlElement> m_element;
};
