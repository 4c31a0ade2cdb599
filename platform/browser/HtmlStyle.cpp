/*
 * Reads and writes an element's style by parsing its style attribute into name and value pairs and
 * writing them back as text. Nothing is cached: each call parses the attribute afresh, so changes
 * made to the attribute elsewhere are seen. The VARIANT accessors convert and then go through the
 * text ones. The accessors answer E_FAIL once the element has no node.
 */
#include "HtmlStyle.h"

#include <sstream>
#include <utility>
#include <vector>

#include "platform/com/ComVariant.h"

namespace {

using Declarations = std::vector<std::pair<std::string, std::string>>;

std::string Trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Splits at semicolons, then at the first colon of each part, so a value may hold further colons.
// Parts without a colon or a name are dropped: "Color: red; ; x" gives just color with red. Order
// and duplicates are kept.
Declarations Parse(const std::string& css)
{
    Declarations declarations;
    std::stringstream stream(css);
    std::string part;
    while (std::getline(stream, part, ';')) {
        const size_t colon = part.find(':');
        if (colon == std::string::npos)
            continue;
        std::string name = html_nodes::Lower(Trimmed(part.substr(0, colon)));
        if (!name.empty())
            declarations.emplace_back(std::move(name), Trimmed(part.substr(colon + 1)));
    }
    return declarations;
}

std::string Written(const Declarations& declarations)
{
    std::string css;
    for (const auto& [name, value] : declarations) {
        if (!css.empty())
            css += "; ";
        css += name + ": " + value;
    }
    return css;
}

}  // namespace

HRESULT CHtmlStyle::put_cssText(BSTR value)
{
    RETURN_HR_IF(E_FAIL, m_element->Node() == nullptr);
    // The text goes through Parse and Written, so the attribute gets the normalised form:
    // "COLOR:red;" is stored as "color: red".
    m_element->SetAttribute("style", Written(Parse(WideToUtf8(value))));
    return S_OK;
}

HRESULT CHtmlStyle::get_cssText(BSTR* value)
{
    RETURN_HR_IF(E_POINTER, value == nullptr);
    *value = nullptr;
    RETURN_HR_IF(E_FAIL, m_element->Node() == nullptr);
    return HandOutText(Written(Parse(m_element->Attribute("style"))), value);
}

HRESULT CHtmlStyle::PutVariant(const char* property, const VARIANT& value)
{
    CComVariant text;
    // Numbers are accepted as well, as their decimal text; a type that cannot become a string
    // fails before the attribute is touched.
    RETURN_IF_FAILED(VariantChangeType(&text, &value, 0, VT_BSTR));
    return PutProperty(property, text.bstrVal);
}

HRESULT CHtmlStyle::GetVariant(const char* property, VARIANT* value)
{
    RETURN_HR_IF(E_POINTER, value == nullptr);
    VariantInit(value);
    BSTR text = nullptr;
    RETURN_IF_FAILED(GetProperty(property, &text));
    V_VT(value) = VT_BSTR;
    // The string's ownership moves to the caller's VARIANT.
    value->bstrVal = text;
    return S_OK;
}

HRESULT CHtmlStyle::PutProperty(const char* property, BSTR value)
{
    RETURN_HR_IF(E_FAIL, m_element->Node() == nullptr);
    Declarations declarations = Parse(m_element->Attribute("style"));
    const std::string text = Trimmed(WideToUtf8(value));
    bool replaced = false;
    // The first declaration of the property takes the new value in place and later duplicates go.
    // Setting color to green in "color: red; display: none; color: blue" gives "color: green;
    // display: none". Empty text removes them all.
    for (auto it = declarations.begin(); it != declarations.end();) {
        if (it->first != property) {
            ++it;
            continue;
        }
        if (replaced || text.empty()) {
            it = declarations.erase(it);
            continue;
        }
        it->second = text;
        replaced = true;
        ++it;
    }
    if (!replaced && !text.empty())
        declarations.emplace_back(property, text);
    m_element->SetAttribute("style", Written(declarations));
    return S_OK;
}

HRESULT CHtmlStyle::GetProperty(const char* property, BSTR* value)
{
    RETURN_HR_IF(E_POINTER, value == nullptr);
    *value = nullptr;
    RETURN_HR_IF(E_FAIL, m_element->Node() == nullptr);
    std::string found;
    for (const auto& [name, text] : Parse(m_element->Attribute("style"))) {
        if (name == property)
            found = text;
    }
    return HandOutText(found, value);
}
