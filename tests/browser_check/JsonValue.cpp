/*
 * Parses JSON text into a tree of JsonValue, quotes strings for output and finds members by dotted
 * path. Parse drives a recursive-descent parser in which ParseValue chooses by the first
 * character, and arrays and objects call it again for their contents. The methods share one read
 * position, m_at, and report failure with false, leaving the position and output half done. Parse
 * then drops the partial tree and answers nullopt, so callers see a complete value or none.
 */
#include "tests/browser_check/JsonValue.h"

#include <cstdio>
#include <cstdlib>

class JsonParser {
public:
    explicit JsonParser(const std::string& text) : m_text(text) {}

    // Expects a freshly built value: the null branch leaves it untouched and the false branch sets
    // just the kind, both relying on the defaults.
    bool ParseValue(JsonValue& out, int depth)
    {
        // Bounds the recursion so that deep nesting cannot exhaust the stack. The root has depth
        // 0, so 201 nested arrays are accepted and 202 are refused.
        constexpr int kDeepest = 200;
        if (depth > kDeepest)
            return false;
        SkipSpace();
        if (m_at >= m_text.size())
            return false;
        const char c = m_text[m_at];
        if (c == '{')
            return ParseObject(out, depth);
        if (c == '[')
            return ParseArray(out, depth);
        if (c == '"') {
            out.m_kind = JsonValue::Kind::String;
            return ParseString(out.m_text);
        }
        if (Literal("true")) {
            out.m_kind = JsonValue::Kind::Boolean;
            out.m_boolean = true;
            return true;
        }
        if (Literal("false")) {
            out.m_kind = JsonValue::Kind::Boolean;
            return true;
        }
        if (Literal("null"))
            return true;
        // strtod reports through end how far it read: on "12]" the position moves by 2 and the
        // bracket is left for ParseArray. If it read nothing, this is no value at all, which is
        // also how stray punctuation is refused.
        const char* begin = m_text.c_str() + m_at;
        char* end = nullptr;
        out.m_number = std::strtod(begin, &end);
        if (end == begin)
            return false;
        out.m_kind = JsonValue::Kind::Number;
        m_at += static_cast<size_t>(end - begin);
        return true;
    }

    // Lets Parse accept trailing white space but refuse a second value, as in "1 2".
    bool AtEnd()
    {
        SkipSpace();
        return m_at == m_text.size();
    }

private:
    void SkipSpace()
    {
        while (m_at < m_text.size() && (m_text[m_at] == ' ' || m_text[m_at] == '\n' || m_text[m_at] == '\r' || m_text[m_at] == '\t'))
            ++m_at;
    }

    // Moves the position only on a match, so the literals can be tried in turn. It compares a
    // prefix: for "truex" it takes "true", and the x then fails in the caller.
    bool Literal(const char* word)
    {
        const std::string literal(word);
        if (m_text.compare(m_at, literal.size(), literal) != 0)
            return false;
        m_at += literal.size();
        return true;
    }

    // Puts the lead byte first, then six bits per following byte. 0xE9 becomes C3 A9 (0xE9 >> 6 is
    // 3, the low six bits are 0x29), and 0x20AC becomes E2 82 AC.
    static void AppendUtf8(std::string& out, unsigned code)
    {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    bool Hex4(unsigned& code)
    {
        if (m_at + 4 > m_text.size())
            return false;
        code = 0;
        for (int i = 0; i < 4; ++i) {
            const char h = m_text[m_at++];
            code <<= 4;
            if (h >= '0' && h <= '9')
                code |= static_cast<unsigned>(h - '0');
            else if (h >= 'a' && h <= 'f')
                code |= static_cast<unsigned>(h - 'a' + 10);
            else if (h >= 'A' && h <= 'F')
                code |= static_cast<unsigned>(h - 'A' + 10);
            else
                return false;
        }
        return true;
    }

    // The position must be on the opening quote, which both callers check first. Text is appended
    // to out, so out should start empty.
    bool ParseString(std::string& out)
    {
        ++m_at;  // opening quote
        while (m_at < m_text.size()) {
            const char c = m_text[m_at++];
            if (c == '"')
                return true;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (m_at >= m_text.size())
                return false;
            const char e = m_text[m_at++];
            switch (e) {
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'u': {
                unsigned code = 0;
                if (!Hex4(code))
                    return false;
                // Characters above 0xFFFF come as two escapes, a high and a low surrogate. For
                // D83D DE00 the sum is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which is then
                // written as one four-byte sequence.
                if (code >= 0xD800 && code < 0xDC00 && m_text.compare(m_at, 2, "\\u") == 0) {
                    m_at += 2;
                    unsigned low = 0;
                    if (!Hex4(low))
                        return false;
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                }
                AppendUtf8(out, code);
                break;
            }
            // This is how an escaped quote, backslash or slash is decoded: the character stands
            // for itself.
            default: out += e; break;
            }
        }
        // The text ended before the closing quote.
        return false;
    }

    bool ParseArray(JsonValue& out, int depth)
    {
        out.m_kind = JsonValue::Kind::Array;
        ++m_at;
        SkipSpace();
        // The empty array needs its own test because the loop demands an item first. For the same
        // reason "[1,]" fails: after the comma, ParseValue meets the bracket and finds no value.
        if (m_at < m_text.size() && m_text[m_at] == ']') {
            ++m_at;
            return true;
        }
        for (;;) {
            JsonValue item;
            if (!ParseValue(item, depth + 1))
                return false;
            out.m_items.push_back(std::move(item));
            SkipSpace();
            if (m_at >= m_text.size())
                return false;
            if (m_text[m_at] == ']') {
                ++m_at;
                return true;
            }
            if (m_text[m_at++] != ',')
                return false;
        }
    }

    bool ParseObject(JsonValue& out, int depth)
    {
        out.m_kind = JsonValue::Kind::Object;
        ++m_at;
        SkipSpace();
        if (m_at < m_text.size() && m_text[m_at] == '}') {
            ++m_at;
            return true;
        }
        for (;;) {
            SkipSpace();
            std::string name;
            // Checked after each comma as well, so a trailing comma before the closing brace is
            // refused.
            if (m_at >= m_text.size() || m_text[m_at] != '"' || !ParseString(name))
                return false;
            SkipSpace();
            if (m_at >= m_text.size() || m_text[m_at++] != ':')
                return false;
            JsonValue member;
            if (!ParseValue(member, depth + 1))
                return false;
            // When a name occurs twice, the later value replaces the earlier one.
            out.m_members[name] = std::move(member);
            SkipSpace();
            if (m_at >= m_text.size())
                return false;
            if (m_text[m_at] == '}') {
                ++m_at;
                return true;
            }
            if (m_text[m_at++] != ',')
                return false;
        }
    }

    // A reference, so the text must outlive the parser; Parse keeps the parser local to its own
    // call.
    const std::string& m_text;
    size_t m_at = 0;
};

std::optional<JsonValue> JsonValue::Parse(const std::string& text)
{
    JsonParser parser(text);
    JsonValue value;
    if (!parser.ParseValue(value, 0) || !parser.AtEnd())
        return std::nullopt;
    return value;
}

std::string JsonValue::Quote(const std::string& text)
{
    std::string quoted = "\"";
    for (const char ch : text) {
        // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and pass the test for
        // control characters. As unsigned it is copied unchanged.
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\' || c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            quoted += escape;
        } else {
            quoted += ch;
        }
    }
    return quoted + "\"";
}

// Walks one member per dot: "a.b" takes a from this object, then b from the result. Arrays cannot
// be entered, and a name containing a dot cannot be reached. The pointer aims into this tree and
// is valid as long as the tree is alive and unchanged.
const JsonValue* JsonValue::Find(const std::string& path) const
{
    const JsonValue* at = this;
    size_t start = 0;
    while (at && start <= path.size()) {
        const size_t dot = path.find('.', start);
        const std::string name = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (at->m_kind != Kind::Object)
            return nullptr;
        const auto found = at->m_members.find(name);
        // A missing member sets null, which ends the loop even if parts of the path remain.
        at = found == at->m_members.end() ? nullptr : &found->second;
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    return at;
}
