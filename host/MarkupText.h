#pragma once
// Text that goes into a written page: every text the device supplies (names, labels, units, values) is
// escaped for HTML and SVG element content and quoted attributes alike, and numbers are written with "."
// whatever the locale.
#include <string>
#include <string_view>

class MarkupText {
public:
    // & < > " ' become entities, and characters that XML forbids become U+FFFD, so a text can neither end
    // the element or attribute it stands in nor make the SVG unreadable.
    static std::string Escaped(std::string_view utf8);
    static std::string Escaped(std::wstring_view text);
    // The text of a quoted attribute value as a serialiser wrote it, with its entities read back.
    static std::string Unescaped(std::string_view attribute);
    // Up to four significant digits, no exponent for ordinary sizes: "12.75", "-50", "0.001", "3460".
    static std::string Number(double value);
    // "#rrggbb" for a colour written as "0xRRGGBB", "#RRGGBB" or "RRGGBB"; empty for anything else.
    static std::string Colour(std::wstring_view text);
};
