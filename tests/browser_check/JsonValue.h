#pragma once
// Just enough JSON for the browser's debugging protocol: parse a message, look up members, write strings.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class JsonValue {
public:
    enum class Kind { Null, Boolean, Number, String, Array, Object };

    static std::optional<JsonValue> Parse(const std::string& text);
    static std::string Quote(const std::string& text);

    Kind kind() const { return m_kind; }
    bool IsString() const { return m_kind == Kind::String; }
    const std::string& Text() const { return m_text; }
    double Number() const { return m_number; }
    const std::vector<JsonValue>& Items() const { return m_items; }

    // Member by path, e.g. Find("result.result.value"); null when absent.
    const JsonValue* Find(const std::string& path) const;

private:
    friend class JsonParser;
    Kind m_kind = Kind::Null;
    bool m_boolean = false;
    double m_number = 0;
    std::string m_text;
    std::vector<JsonValue> m_items;
    std::map<std::string, JsonValue> m_members;
};
