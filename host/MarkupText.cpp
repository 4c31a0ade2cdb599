/*
 * Turns text, numbers and colours into strings fit for HTML and SVG, and reads the entities of an
 * attribute back. The functions keep no state. Unescaped undoes Escaped except for a control
 * character, which stays U+FFFD.
 */
#include "MarkupText.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cwctype>

#include "platform/com/Bstr.h"

std::string MarkupText::Escaped(std::string_view utf8)
{
    std::string escaped;
    escaped.reserve(utf8.size());
    for (char c : utf8) {
        const unsigned char byte = static_cast<unsigned char>(c);
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        case '\'': escaped += "&#39;"; break;
        default:
            if (byte < 0x20 && c != '\t' && c != '\n' && c != '\r')
                escaped += "\xEF\xBF\xBD";
            else
                escaped += c;
        }
    }
    return escaped;
}

std::string MarkupText::Escaped(std::wstring_view text) { return Escaped(WideToUtf8(text)); }

std::string MarkupText::Unescaped(std::string_view attribute)
{
    std::string text;
    for (size_t i = 0; i < attribute.size(); ++i) {
        if (attribute[i] != '&') {
            text += attribute[i];
            continue;
        }
        const size_t end = attribute.find(';', i);
        // A semicolon more than ten places on is taken as unrelated text, so the '&' stays as it
        // is. The longest code point written plainly, "&#x10FFFF;", has its semicolon nine places
        // on and fits.
        if (end == std::string_view::npos || end - i > 10) {
            text += '&';
            continue;
        }
        const std::string_view entity = attribute.substr(i + 1, end - i - 1);
        std::string replaced;
        if (entity == "amp") replaced = "&";
        else if (entity == "lt") replaced = "<";
        else if (entity == "gt") replaced = ">";
        else if (entity == "quot") replaced = "\"";
        else if (entity == "apos") replaced = "'";
        else if (entity == "nbsp") replaced = "\xC2\xA0";
        else if (entity.size() > 1 && entity[0] == '#') {
            const bool hex = entity[1] == 'x' || entity[1] == 'X';
            const std::string digits(entity.substr(hex ? 2 : 1));
            char* stop = nullptr;
            const unsigned long code = std::strtoul(digits.c_str(), &stop, hex ? 16 : 10);
            // The number must use up all the digits, so "&#12x;" fails here and stays as written.
            if (!digits.empty() && stop && *stop == '\0' && code > 0 && code <= 0x10FFFF)
                replaced = WideToUtf8(std::wstring(1, static_cast<wchar_t>(code)));
        }
        // For an entity it cannot read, only the '&' is copied and the scan goes on at the next
        // character, so "&foo;" comes out unchanged.
        if (replaced.empty()) {
            text += '&';
            continue;
        }
        text += replaced;
        i = end;
    }
    return text;
}

std::string MarkupText::Number(double value)
{
    if (!std::isfinite(value))
        return "?";
    // Rounding noise around zero would otherwise print as something like 1.000e-15.
    if (std::fabs(value) < 1e-12)
        value = 0;
    char text[32];
    const double magnitude = std::fabs(value);
    // From 10000 on "%.4g" would switch to an exponent, so whole numbers are written up to 1e7:
    // 12345.6 gives "12346", while 25000000 gives "2.500e+07".
    if (magnitude != 0 && (magnitude >= 1e7 || magnitude < 1e-4))
        std::snprintf(text, sizeof text, "%.3e", value);
    else if (magnitude >= 1e4)
        std::snprintf(text, sizeof text, "%.0f", value);
    else
        std::snprintf(text, sizeof text, "%.4g", value);
    return text;
}

std::string MarkupText::Colour(std::wstring_view text)
{
    if (text.rfind(L"0x", 0) == 0 || text.rfind(L"0X", 0) == 0)
        text.remove_prefix(2);
    else if (!text.empty() && text[0] == L'#')
        text.remove_prefix(1);
    if (text.size() != 6)
        return "";
    std::string colour = "#";
    for (wchar_t c : text) {
        if (!std::iswxdigit(static_cast<wint_t>(c)) || c > 0x7F)
            return "";
        colour += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return colour;
}
