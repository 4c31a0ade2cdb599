/*
 * Runs registration scripts against the RegistryStore, either to write the keys they describe or
 * to take them away again. The text passes through three stages: Replace fills in the %name%
 * placeholders, Parser turns the tokens into a tree of hives, keys and values, and RegisterKey or
 * UnregisterKey walks that tree. Parsing is finished before the store is touched, so a script with
 * a syntax error changes nothing.
 */
#include "RegistryScript.h"

#include <cwctype>
#include <memory>
#include <vector>

#include "RegistryStore.h"
#include "platform/registry/Registry.h"

namespace {

// What a word before the key name asks for. ForceRemove clears the key before registering and
// removes it whole when unregistering; NoRemove keeps the key when unregistering; Delete removes
// it when registering and does nothing when unregistering.
enum class KeyRule { Normal, NoRemove, ForceRemove, Delete };

struct ScriptValue {
    // Tells "no default value given" from a default that is an empty text; only a present one is
    // written or deleted.
    bool present = false;
    DWORD type = REG_SZ;
    RegistryStore::Value data;
};

struct ScriptKey {
    KeyRule rule = KeyRule::Normal;
    std::wstring name;
    ScriptValue defaultValue;
    std::vector<std::pair<std::wstring, ScriptValue>> values;
    std::vector<ScriptKey> keys;
};

struct ScriptHive {
    std::wstring name;  // the platform's hive name
    std::vector<ScriptKey> keys;
};

struct Token {
    enum Kind { Word, Text, Open, Close, Equals, End } kind = End;
    std::wstring text;
};

// Splits the script into tokens. The end of the text is a token of kind End and counts as success;
// false means only that a quoted text was not closed.
class Tokens {
public:
    explicit Tokens(std::wstring_view text) : m_text(text) {}

    bool Next(Token* token)
    {
        while (m_at < m_text.size() && std::iswspace(m_text[m_at]))
            ++m_at;
        *token = Token{};
        if (m_at >= m_text.size())
            return true;
        const wchar_t c = m_text[m_at];
        // A brace is structure only when a blank or the end of the text follows. In "{12AB}" the
        // first brace has a digit after it, so the whole is read as one word.
        const bool alone = m_at + 1 >= m_text.size() || std::iswspace(m_text[m_at + 1]);
        if (c == L'{' && alone) {
            ++m_at;
            token->kind = Token::Open;
            return true;
        }
        if (c == L'}' && alone) {
            ++m_at;
            token->kind = Token::Close;
            return true;
        }
        if (c == L'=') {
            ++m_at;
            token->kind = Token::Equals;
            return true;
        }
        if (c == L'\'') {
            ++m_at;
            token->kind = Token::Text;
            while (true) {
                if (m_at >= m_text.size())
                    return false;
                if (m_text[m_at] == L'\'') {
                    // A doubled quote stands for one quote inside the text: 'it''s' gives it's. A
                    // single one ends the text.
                    if (m_at + 1 < m_text.size() && m_text[m_at + 1] == L'\'') {
                        token->text += L'\'';
                        m_at += 2;
                        continue;
                    }
                    ++m_at;
                    return true;
                }
                token->text += m_text[m_at++];
            }
        }
        // A word runs to the next blank or '=' (key names such as {class id} hold braces).
        token->kind = Token::Word;
        // Stopping at a quote as well lets s'text' fall into the same two tokens as s 'text'. The
        // first character is none of the stop characters here, so a word is at least one long and
        // the reading moves on.
        while (m_at < m_text.size() && !std::iswspace(m_text[m_at]) && m_text[m_at] != L'=' && m_text[m_at] != L'\'')
            token->text += m_text[m_at++];
        return true;
    }

private:
    std::wstring_view m_text;
    size_t m_at = 0;
};

// Short and long spellings both give the long name, the same one the registry calls use for their
// hive handles, so scripts and handles reach the same paths.
const wchar_t* HiveName(std::wstring_view word)
{
    if (RegistryStore::EqualNames(word, L"HKCR") || RegistryStore::EqualNames(word, L"HKEY_CLASSES_ROOT"))
        return L"HKEY_CLASSES_ROOT";
    if (RegistryStore::EqualNames(word, L"HKLM") || RegistryStore::EqualNames(word, L"HKEY_LOCAL_MACHINE"))
        return L"HKEY_LOCAL_MACHINE";
    if (RegistryStore::EqualNames(word, L"HKCU") || RegistryStore::EqualNames(word, L"HKEY_CURRENT_USER"))
        return L"HKEY_CURRENT_USER";
    if (RegistryStore::EqualNames(word, L"HKU") || RegistryStore::EqualNames(word, L"HKEY_USERS"))
        return L"HKEY_USERS";
    return nullptr;
}

// Recursive descent with one token of lookahead: m_token is the token not yet used. Value and
// Block expect their first token there and, on success, leave the one after their own text. After
// a false the state is of no further use.
class Parser {
public:
    explicit Parser(std::wstring_view text) : m_tokens(text) {}

    bool Script(std::vector<ScriptHive>* hives)
    {
        if (!Advance())
            return false;
        while (m_token.kind != Token::End) {
            if (m_token.kind != Token::Word)
                return false;
            const wchar_t* hive = HiveName(m_token.text);
            if (!hive || !Advance() || m_token.kind != Token::Open || !Advance())
                return false;
            ScriptHive parsed{hive, {}};
            // Null for the values makes a val entry directly under a hive a syntax error; values
            // are accepted only inside a key.
            if (!Block(&parsed.keys, nullptr))
                return false;
            hives->push_back(std::move(parsed));
        }
        return true;
    }

private:
    bool Advance() { return m_tokens.Next(&m_token); }

    // Entries up to and past the closing brace.
    bool Block(std::vector<ScriptKey>* keys, std::vector<std::pair<std::wstring, ScriptValue>>* values)
    {
        while (m_token.kind != Token::Close) {
            // The end of the script also fails here, which is how a missing closing brace is
            // noticed.
            if (m_token.kind != Token::Word && m_token.kind != Token::Text)
                return false;
            // Only the bare word starts a value; a key with that name has to be written in quotes.
            // The same goes for the three rule words below.
            if (m_token.kind == Token::Word && RegistryStore::EqualNames(m_token.text, L"val")) {
                if (!values || !Advance() || (m_token.kind != Token::Word && m_token.kind != Token::Text))
                    return false;
                std::wstring name = m_token.text;
                ScriptValue value;
                if (!Advance() || m_token.kind != Token::Equals || !Advance() || !Value(&value))
                    return false;
                values->emplace_back(std::move(name), std::move(value));
                continue;
            }
            ScriptKey key;
            if (m_token.kind == Token::Word) {
                if (RegistryStore::EqualNames(m_token.text, L"NoRemove"))
                    key.rule = KeyRule::NoRemove;
                else if (RegistryStore::EqualNames(m_token.text, L"ForceRemove"))
                    key.rule = KeyRule::ForceRemove;
                else if (RegistryStore::EqualNames(m_token.text, L"Delete"))
                    key.rule = KeyRule::Delete;
                if (key.rule != KeyRule::Normal && !Advance())
                    return false;
            }
            // A backslash in the name would reach across several levels of the path, while the
            // tree expects one level for each key.
            if ((m_token.kind != Token::Word && m_token.kind != Token::Text) || m_token.text.empty() ||
                m_token.text.find(L'\\') != std::wstring::npos)
                return false;
            key.name = m_token.text;
            if (!Advance())
                return false;
            if (m_token.kind == Token::Equals) {
                if (!Advance() || !Value(&key.defaultValue))
                    return false;
            }
            if (m_token.kind == Token::Open) {
                // Nested entries go into the local key, which is moved into the parent's list only
                // when its block is complete.
                if (!Advance() || !Block(&key.keys, &key.values))
                    return false;
            }
            keys->push_back(std::move(key));
        }
        return Advance();
    }

    // "s 'text'", "d 'number'" or "b 'hex'"; leaves the token after it.
    bool Value(ScriptValue* value)
    {
        if (m_token.kind != Token::Word)
            return false;
        const std::wstring type = m_token.text;
        if (!Advance() || (m_token.kind != Token::Text && m_token.kind != Token::Word))
            return false;
        const std::wstring text = m_token.text;
        value->present = true;
        if (RegistryStore::EqualNames(type, L"s")) {
            value->data = RegistryStore::TextValue(text);
        } else if (RegistryStore::EqualNames(type, L"d")) {
            wchar_t* end = nullptr;
            // Base 0 lets the prefix choose: "10" is 10, "0x10" is 16 and "010" is 8. The wider
            // type makes overflow visible: "0x100000000" exceeds the limit, and "-1" wraps to the
            // largest 64-bit number and is refused as well.
            const unsigned long long number = std::wcstoull(text.c_str(), &end, 0);
            if (text.empty() || *end != L'\0' || number > 0xFFFFFFFFull)
                return false;
            const DWORD dword = static_cast<DWORD>(number);
            value->data.type = REG_DWORD;
            // The four bytes are kept in the machine's own order; on a little-endian one, 1 is
            // stored as 01 00 00 00.
            const BYTE* bytes = reinterpret_cast<const BYTE*>(&dword);
            value->data.data.assign(bytes, bytes + sizeof(dword));
        } else if (RegistryStore::EqualNames(type, L"b")) {
            if (text.size() % 2 != 0)
                return false;
            value->data.type = REG_BINARY;
            // Two digits make one byte, so "0aFF" gives 0x0A and 0xFF. An empty text gives a value
            // with no bytes.
            for (size_t i = 0; i < text.size(); i += 2) {
                wchar_t* end = nullptr;
                const std::wstring pair = text.substr(i, 2);
                const unsigned long byte = std::wcstoul(pair.c_str(), &end, 16);
                if (*end != L'\0')
                    return false;
                value->data.data.push_back(static_cast<BYTE>(byte));
            }
        } else {
            return false;
        }
        return Advance();
    }

    Tokens m_tokens;
    Token m_token;
};

// Creates the parent before its children, passing the path down. Existing keys are kept and their
// values overwritten, unless a rule says otherwise.
void RegisterKey(RegistryStore& store, const std::wstring& parent, const ScriptKey& key)
{
    const std::wstring path = parent + L"\\" + key.name;
    // Returns at once, so whatever the script nests under such a key is not written.
    if (key.rule == KeyRule::Delete) {
        store.DeleteKey(path);
        return;
    }
    // Deleting first gets rid of subkeys and values left from before that this script does not
    // name.
    if (key.rule == KeyRule::ForceRemove)
        store.DeleteKey(path);
    store.CreateKey(path);
    if (key.defaultValue.present)
        store.WriteValue(path, L"", key.defaultValue.data);
    for (const auto& [name, value] : key.values)
        store.WriteValue(path, name, value.data);
    for (const ScriptKey& child : key.keys)
        RegisterKey(store, path, child);
}

void UnregisterKey(RegistryStore& store, const std::wstring& parent, const ScriptKey& key)
{
    const std::wstring path = parent + L"\\" + key.name;
    // With the key gone there is nothing below it to undo either, so its children are not visited.
    if (key.rule == KeyRule::Delete || !store.KeyExists(path))
        return;
    if (key.rule == KeyRule::ForceRemove) {
        store.DeleteKey(path);
        return;
    }
    // Children go first, because the test at the end deletes this key only when nothing is left in
    // it. If the script made subkey B and somebody else C, B goes, while C and this key stay.
    for (const ScriptKey& child : key.keys)
        UnregisterKey(store, path, child);
    for (const auto& [name, value] : key.values)
        store.DeleteValue(path, name);
    // Named values and children have been dealt with by now; the key and its default value remain.
    if (key.rule == KeyRule::NoRemove)
        return;
    if (key.defaultValue.present)
        store.DeleteValue(path, L"");
    // A key that holds what others wrote stays.
    if (store.SubKeyNames(path).empty() && store.ValueNames(path).empty())
        store.DeleteKey(path);
}

}  // namespace

HRESULT RegistryScript::Replace(std::wstring_view script, std::wstring* result) const
{
    result->clear();
    for (size_t at = 0; at < script.size(); ++at) {
        if (script[at] != L'%') {
            *result += script[at];
            continue;
        }
        // In "a%MODULE%b" the opening sign is at 1 and the closing one at 8, so the name is the 6
        // characters from 2. The loop then goes on at 9. An empty name, "%%", stands for a single
        // percent sign.
        const size_t close = script.find(L'%', at + 1);
        RETURN_HR_IF(REGISTRY_SCRIPT_E_SYNTAX, close == std::wstring_view::npos);
        const std::wstring key(script.substr(at + 1, close - at - 1));
        if (key.empty()) {
            *result += L'%';
        } else {
            // An unknown name fails the whole script instead of leaving a gap in a path. The
            // inserted text is not searched for placeholders again.
            auto found = m_replacements.find(key);
            RETURN_HR_IF(REGISTRY_SCRIPT_E_SYNTAX, found == m_replacements.end());
            // Replacements stand inside quoted texts: a quote in one (a module path may hold it) must
            // not end the text and let the rest be read as script.
            for (wchar_t c : found->second) {
                if (c == L'\'')
                    *result += L'\'';
                *result += c;
            }
        }
        at = close;
    }
    return S_OK;
}

HRESULT RegistryScript::Run(std::wstring_view script, bool registering) const
{
    std::wstring text;
    // Replacing comes before parsing, so a placeholder may stand for any part of the script, key
    // names included.
    RETURN_IF_FAILED(Replace(script, &text));
    std::vector<ScriptHive> hives;
    Parser parser(text);
    RETURN_HR_IF(REGISTRY_SCRIPT_E_SYNTAX, !parser.Script(&hives));
    RegistryStore& store = RegistryStore::Global();
    for (const ScriptHive& hive : hives) {
        for (const ScriptKey& key : hive.keys) {
            if (registering)
                RegisterKey(store, hive.name, key);
            else
                UnregisterKey(store, hive.name, key);
        }
    }
    return S_OK;
}
