// The registry kept as text: listing of names, and saving and loading the whole store.
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "RegistryStore.h"
#include "platform/com/Bstr.h"

namespace {

// Load compares the first line with this text exactly, so changing it makes files saved earlier
// unreadable.
constexpr const char* kFileHeader = "lumivex-registry 1";
constexpr const char* kHexDigits = "0123456789abcdef";

// Texts in the file are UTF-8 with '%', tab and line ends written as %XX.
std::string Escaped(const std::wstring& text)
{
    std::string escaped;
    for (char c : WideToUtf8(text)) {
        // These four would break the line and field structure or be taken for an escape: a tab
        // becomes %09 and '%' becomes %25. All are ASCII, so they cannot turn up inside a longer
        // UTF-8 sequence.
        if (c == '%' || c == '\t' || c == '\n' || c == '\r') {
            escaped += '%';
            escaped += kHexDigits[(static_cast<unsigned char>(c) >> 4) & 0xF];
            escaped += kHexDigits[static_cast<unsigned char>(c) & 0xF];
        } else {
            escaped += c;
        }
    }
    return escaped;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reverses Escaped, putting the bytes together first and converting them as a whole, because one
// character may span several bytes. On a bad escape it returns false and leaves *out alone.
bool Unescaped(const std::string& text, std::wstring* out)
{
    std::string utf8;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            utf8 += text[i];
            continue;
        }
        // Two hex digits must follow: in "%25" the last digit is at i + 2 = 2, below the size of
        // 3, while "%2" is refused.
        if (i + 2 >= text.size() || HexValue(text[i + 1]) < 0 || HexValue(text[i + 2]) < 0)
            return false;
        utf8 += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
        i += 2;
    }
    *out = Utf8ToWide(utf8);
    return true;
}

std::string Hex(const std::vector<BYTE>& bytes)
{
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (BYTE b : bytes) {
        hex += kHexDigits[b >> 4];
        hex += kHexDigits[b & 0xF];
    }
    return hex;
}

// Takes either case of digit and refuses an odd length. When it fails on a bad digit, the bytes
// before it are already in the output.
bool FromHex(const std::string& hex, std::vector<BYTE>* bytes)
{
    if (hex.size() % 2 != 0)
        return false;
    bytes->clear();
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int high = HexValue(hex[i]);
        const int low = HexValue(hex[i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes->push_back(static_cast<BYTE>(high * 16 + low));
    }
    return true;
}

std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> fields;
    std::stringstream stream(line);
    std::string field;
    while (std::getline(stream, field, '\t'))
        fields.push_back(field);
    // getline yields no field after a final tab. A value without data is saved as "value", name,
    // type and an empty last field; the loop finds three, and this adds the fourth that Load
    // insists on.
    if (!line.empty() && line.back() == '\t')
        fields.emplace_back();
    return fields;
}

}  // namespace

std::vector<std::wstring> RegistryStore::SubKeyNames(const std::wstring& path) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    const std::wstring prefix = Normalized(path) + L'\\';
    std::vector<std::wstring> names;
    // The map is sorted, so everything below the path lies in one run starting at the prefix. The
    // trailing backslash in the prefix keeps out siblings whose names merely begin alike.
    for (auto it = m_keys.lower_bound(prefix); it != m_keys.end() && it->first.compare(0, prefix.size(), prefix) == 0;
         ++it) {
        // A further backslash marks a deeper level. A child is therefore listed only if it has an
        // entry of its own.
        if (it->first.find(L'\\', prefix.size()) != std::wstring::npos)
            continue;
        // Cuts the last part from the path as written: with a normalized path of 12 characters and
        // a prefix of 9, the last 3 are taken. This relies on that part having the same length in
        // both spellings.
        names.push_back(it->second.name.substr(it->second.name.size() - (it->first.size() - prefix.size())));
    }
    return names;
}

std::vector<std::wstring> RegistryStore::ValueNames(const std::wstring& path) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    std::vector<std::wstring> names;
    auto key = m_keys.find(Normalized(path));
    // A missing key gives the same empty list as a key without values.
    if (key == m_keys.end())
        return names;
    for (const auto& [normalized, written] : key->second.valueNames)
        names.push_back(written);
    return names;
}

void RegistryStore::Save(std::ostream& out) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    out << kFileHeader << '\n';
    // Value lines follow the line of their key and do not name it, so Load depends on this order.
    for (const auto& [normalized, key] : m_keys) {
        out << "key\t" << Escaped(key.name) << '\n';
        for (const auto& [valueKey, value] : key.values) {
            auto written = key.valueNames.find(valueKey);
            out << "value\t" << Escaped(written == key.valueNames.end() ? valueKey : written->second) << '\t'
                << value.type << '\t' << Hex(value.data) << '\n';
        }
    }
}

bool RegistryStore::Load(std::istream& in)
{
    std::string line;
    if (!std::getline(in, line) || line != kFileHeader)
        return false;
    // Everything is read into a map of its own and moved into the store at the end, so a malformed
    // file leaves the present contents as they were.
    std::map<std::wstring, Key> keys;
    Key* current = nullptr;
    while (std::getline(in, line)) {
        if (line.empty())
            continue;
        const std::vector<std::string> fields = Fields(line);
        if (fields.size() == 2 && fields[0] == "key") {
            std::wstring name;
            if (!Unescaped(fields[1], &name) || name.empty())
                return false;
            // A pointer into a std::map stays valid while other keys are added. A key line that
            // comes twice continues the same entry, and a repeated value replaces the earlier one.
            current = &keys[Normalized(name)];
            current->name = WrittenPath(name);
            continue;
        }
        if (fields.size() != 4 || fields[0] != "value" || current == nullptr)
            return false;
        std::wstring name;
        Value value;
        char* end = nullptr;
        const unsigned long type = std::strtoul(fields[2].c_str(), &end, 10);
        // The test for an empty type is needed because strtoul would stop at the terminator there,
        // just as it does after a good number.
        if (!Unescaped(fields[1], &name) || fields[2].empty() || *end != '\0' || !FromHex(fields[3], &value.data))
            return false;
        value.type = static_cast<DWORD>(type);
        current->values[Normalized(name)] = std::move(value);
        current->valueNames[Normalized(name)] = name;
    }
    std::lock_guard<std::mutex> guard(m_lock);
    m_keys = std::move(keys);
    return true;
}

bool RegistryStore::SaveToFile(const std::string& file) const
{
    std::ostringstream text;
    // The text is built in memory first, so the store's lock is already released when the disk is
    // written.
    Save(text);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text.str();
    // A failed open also ends here as false, since the stream keeps its error state.
    return static_cast<bool>(out.flush());
}

bool RegistryStore::LoadFromFile(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened counts as an empty registry and as success. One that opens but
    // is malformed gives false and leaves the store unchanged.
    if (!in) {
        Clear();
        return true;
    }
    return Load(in);
}
