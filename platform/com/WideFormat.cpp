/*
 * Formats wide text by walking the format once, collecting literal characters and expanded
 * placeholders in a std::wstring that the bounded functions then copy into the caller's room.
 * FormatAll gives each placeholder to ReadPlaceholder and then to AppendPlaceholder. Both draw
 * from one va_list passed by reference, so "*" counts and values are taken in the order the format
 * names them. Numbers are handed to the C library through a rebuilt narrow format, while strings
 * and characters are padded here. FormatWideV and _vsnwprintf start from the same text and part
 * ways over truncation, termination and the answer.
 */
#include "WideFormat.h"

#include <cstdio>
#include <cwchar>
#include <limits>
#include <string>

#include "Bstr.h"

namespace {
constexpr int kMaxFieldSize = 1 << 20;  // width and precision beyond this are a format fault

enum class ArgumentSize { Default, Short, Long, LongLong, SizeT };

// In width and precision -1 means "not given", which is not the same as 0: "%.0f" sets precision
// 0, while "%f" keeps -1 and leaves the C library its default.
struct Placeholder {
    std::string flags;
    int width = -1;
    int precision = -1;
    ArgumentSize size = ArgumentSize::Default;
    wchar_t conversion = 0;
};

bool IsFlag(wchar_t c) { return c == L'-' || c == L'+' || c == L' ' || c == L'#' || c == L'0'; }

// Reads "*" or digits; -1 when neither is there.
bool ReadCount(const wchar_t*& c, va_list& args, int* count, bool* fromArgument)
{
    *fromArgument = false;
    // The count is taken from args right here, ahead of the placeholder's own value. It may be
    // negative or huge; ReadPlaceholder sorts that out.
    if (*c == L'*') {
        ++c;
        *count = va_arg(args, int);
        *fromArgument = true;
        return true;
    }
    if (!(*c >= L'0' && *c <= L'9')) {
        *count = -1;
        return true;
    }
    long value = 0;
    for (; *c >= L'0' && *c <= L'9'; ++c) {
        value = value * 10 + (*c - L'0');
        // Checked after each digit, so value stays below 10 * kMaxFieldSize + 10 and cannot
        // overflow even a 32-bit long.
        if (value > kMaxFieldSize)
            return false;
    }
    *count = static_cast<int>(value);
    return true;
}

// Expects c just past the '%' and leaves it just past the conversion character on success.
// "%-08.3lld" gives flags "-0", width 8, precision 3, LongLong and 'd'. The conversion is not
// judged here; AppendPlaceholder refuses the ones it does not know.
bool ReadPlaceholder(const wchar_t*& c, va_list& args, Placeholder* placeholder)
{
    // '0' counts as a flag, so leading zeros are used up before the width is read: "%08d" is flag
    // 0 and width 8.
    for (; IsFlag(*c); ++c)
        placeholder->flags.push_back(static_cast<char>(*c));
    bool fromArgument = false;
    if (!ReadCount(c, args, &placeholder->width, &fromArgument))
        return false;
    if (fromArgument && placeholder->width < 0) {
        // A negative width means left alignment; the most negative int has no positive counterpart.
        if (placeholder->width == std::numeric_limits<int>::min())
            return false;
        placeholder->flags.push_back('-');
        placeholder->width = -placeholder->width;
    }
    if (*c == L'.') {
        ++c;
        if (!ReadCount(c, args, &placeholder->precision, &fromArgument))
            return false;
        if (!fromArgument && placeholder->precision < 0)
            placeholder->precision = 0;  // "." alone is precision 0
        // A negative precision from "*" counts as none given, as in the C library.
        if (fromArgument && placeholder->precision < 0)
            placeholder->precision = -1;
    }
    // Digits were bounded while they were read; this catches counts that came from "*".
    if (placeholder->width > kMaxFieldSize || placeholder->precision > kMaxFieldSize)
        return false;
    // The two-letter prefix must be tried before the single l, or "%lld" would be read as Long
    // with the conversion 'l' and be refused.
    if (c[0] == L'l' && c[1] == L'l') {
        placeholder->size = ArgumentSize::LongLong;
        c += 2;
    } else if (c[0] == L'I' && c[1] == L'6' && c[2] == L'4') {
        placeholder->size = ArgumentSize::LongLong;
        c += 3;
    } else if (*c == L'l') {
        placeholder->size = ArgumentSize::Long;
        ++c;
    } else if (*c == L'h') {
        placeholder->size = ArgumentSize::Short;
        ++c;
    } else if (*c == L'z') {
        placeholder->size = ArgumentSize::SizeT;
        ++c;
    }
    placeholder->conversion = *c;
    // The format ended inside a placeholder, as in "100%". Returning before the increment keeps c
    // from stepping past the terminator.
    if (*c == L'\0')
        return false;
    ++c;
    return true;
}

// size describes the widened value that AppendNarrow passes, not the prefix in the caller's
// format: "%-6hd" becomes "%-6lld".
std::string NarrowFormat(const Placeholder& placeholder, const char* size, char conversion)
{
    // Appended piece by piece: GCC 12 at -O3 takes "." + std::to_string(...) for an overlapping copy.
    std::string narrowFormat = "%";
    narrowFormat += placeholder.flags;
    if (placeholder.width >= 0)
        narrowFormat += std::to_string(placeholder.width);
    if (placeholder.precision >= 0) {
        narrowFormat += '.';
        narrowFormat += std::to_string(placeholder.precision);
    }
    narrowFormat += size;
    narrowFormat += conversion;
    return narrowFormat;
}

// Measures with a first call, then writes with a second. The type of value must match the size and
// conversion in narrowFormat, because snprintf trusts the format. An empty result, such as "%.0d"
// with 0, appends nothing.
template <class Value>
void AppendNarrow(std::wstring& out, const std::string& narrowFormat, Value value)
{
    const int length = std::snprintf(nullptr, 0, narrowFormat.c_str(), value);
    if (length <= 0)
        return;
    // One extra character for the terminator snprintf writes; the resize below cuts it off again.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), narrowFormat.c_str(), value);
    text.resize(static_cast<size_t>(length));
    out.append(text.begin(), text.end());
}

// Precision cuts the text before width pads it: "%-6.3s" with "abcdef" gives "abc" and three
// blanks. The padding is blanks even under the 0 flag.
void AppendPadded(std::wstring& out, const Placeholder& placeholder, std::wstring_view text)
{
    if (placeholder.precision >= 0 && text.size() > static_cast<size_t>(placeholder.precision))
        text = text.substr(0, static_cast<size_t>(placeholder.precision));
    const size_t width = placeholder.width > 0 ? static_cast<size_t>(placeholder.width) : 0;
    // Compared first because an unsigned subtraction would wrap for text longer than the width.
    const size_t padding = width > text.size() ? width - text.size() : 0;
    const bool left = placeholder.flags.find('-') != std::string::npos;
    if (!left)
        out.append(padding, L' ');
    out.append(text);
    if (left)
        out.append(padding, L' ');
}

void AppendSigned(std::wstring& out, const Placeholder& placeholder, va_list& args)
{
    long long value = 0;
    switch (placeholder.size) {
    case ArgumentSize::Short:
        // A short travels through "..." as an int, so it is read as one and then cut to 16 bits:
        // 65535 under "%hd" prints -1.
        value = static_cast<short>(va_arg(args, int));
        break;
    case ArgumentSize::LongLong:
        value = va_arg(args, long long);
        break;
    case ArgumentSize::SizeT:
        value = static_cast<long long>(va_arg(args, std::ptrdiff_t));
        break;
    default:  // the platform's long is 32 bits, as int
        value = va_arg(args, int);
        break;
    }
    AppendNarrow(out, NarrowFormat(placeholder, "ll", 'd'), value);
}

void AppendUnsigned(std::wstring& out, const Placeholder& placeholder, char conversion, va_list& args)
{
    unsigned long long value = 0;
    switch (placeholder.size) {
    case ArgumentSize::Short:
        value = static_cast<unsigned short>(va_arg(args, unsigned int));
        break;
    case ArgumentSize::LongLong:
        value = va_arg(args, unsigned long long);
        break;
    case ArgumentSize::SizeT:
        value = va_arg(args, size_t);
        break;
    default:
        value = va_arg(args, unsigned int);
        // Reading as unsigned int before widening fills the upper half with zeros, so "%x" with -1
        // gives ffffffff and not sixteen digits.
        break;
    }
    AppendNarrow(out, NarrowFormat(placeholder, "ll", conversion), value);
}

bool AppendPlaceholder(std::wstring& out, const Placeholder& placeholder, va_list& args)
{
    switch (placeholder.conversion) {
    case L'd':
    case L'i':
        AppendSigned(out, placeholder, args);
        return true;
    case L'u':
    case L'x':
    case L'X':
    case L'o':
        AppendUnsigned(out, placeholder, static_cast<char>(placeholder.conversion), args);
        return true;
    case L'e':
    case L'E':
    case L'f':
    case L'g':
    case L'G':
        AppendNarrow(out, NarrowFormat(placeholder, "", static_cast<char>(placeholder.conversion)), va_arg(args, double));
        return true;
    case L'p': {
        // The platform writes a pointer as upper-case hexadecimal digits of its full width.
        Placeholder digits;
        // With 8-byte pointers this yields "%016llX". Flags and width from the caller's
        // placeholder are not used.
        digits.flags = "0";
        digits.width = static_cast<int>(2 * sizeof(void*));
        AppendNarrow(out, NarrowFormat(digits, "ll", 'X'),
                     static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(va_arg(args, void*))));
        return true;
    }
    case L'c': {
        const wchar_t character = placeholder.size == ArgumentSize::Short
                                      ? static_cast<wchar_t>(static_cast<unsigned char>(va_arg(args, int)))
                                      : static_cast<wchar_t>(va_arg(args, wint_t));
        Placeholder whole = placeholder;
        // Precision does not apply to a character; left in, "%.0c" would make AppendPadded drop
        // it.
        whole.precision = -1;
        AppendPadded(out, whole, std::wstring_view(&character, 1));
        return true;
    }
    case L's': {
        if (placeholder.size == ArgumentSize::Short) {
            const char* narrow = va_arg(args, const char*);
            // The converted text is a temporary that lives until AppendPadded returns, long enough
            // for the view on it.
            AppendPadded(out, placeholder, narrow ? Utf8ToWide(narrow) : std::wstring(L"(null)"));
        } else {
            const wchar_t* wide = va_arg(args, const wchar_t*);
            // The view runs to the terminator before precision shortens it, so the string must be
            // terminated even under "%.3s".
            AppendPadded(out, placeholder, wide ? std::wstring_view(wide) : std::wstring_view(L"(null)"));
        }
        return true;
    }
    case L'%':
        out.push_back(L'%');
        return true;
    default:
        return false;
    }
}

// The whole formatted text; false for a format this formatter does not know.
bool FormatAll(std::wstring& out, const wchar_t* format, va_list& args)
{
    if (format == nullptr)
        return false;
    for (const wchar_t* c = format; *c;) {
        if (*c != L'%') {
            out.push_back(*c++);
            continue;
        }
        ++c;
        Placeholder placeholder;
        // On failure out keeps what was appended so far; the callers in this file discard it.
        if (!ReadPlaceholder(c, args, &placeholder) || !AppendPlaceholder(out, placeholder, args))
            return false;
    }
    return true;
}
// FormatAll on a copy of args, so that the caller's list stays unread.
bool FormatAllFromCopy(std::wstring& out, const wchar_t* format, va_list args)
{
    // Where va_list is an array type, a parameter of that type is really a pointer and could not
    // bind to va_list&; this local can.
    va_list copy;
    va_copy(copy, args);
    const bool known = FormatAll(out, format, copy);
    va_end(copy);
    return known;
}
}  // namespace

// With room 5, "abcdefg" leaves "abcd" and a terminator and answers 7. A null buffer or room 0
// just measures.
int FormatWideV(wchar_t* buffer, size_t room, const wchar_t* format, va_list args)
{
    std::wstring text;
    const bool known = FormatAllFromCopy(text, format, args);
    // Done before the format is judged, so a bad format leaves an empty string in the buffer.
    if (buffer != nullptr && room > 0)
        buffer[0] = L'\0';
    if (!known)
        return -1;
    if (buffer != nullptr && room > 0) {
        const size_t written = text.size() < room - 1 ? text.size() : room - 1;
        std::wmemcpy(buffer, text.data(), written);
        buffer[written] = L'\0';
    }
    return static_cast<int>(text.size());
}

int FormatWide(wchar_t* buffer, size_t room, const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    const int length = FormatWideV(buffer, room, format, args);
    va_end(args);
    return length;
}

std::wstring FormatWideString(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    std::wstring text;
    if (!FormatAll(text, format, args))
        text.clear();
    va_end(args);
    return text;
}

// With room 5, "abcd" is terminated and answers 4, "abcde" fills the buffer unterminated and
// answers 5, and "abcdef" writes "abcde" and answers -1. Unlike FormatWideV, a null buffer answers
// -1 instead of the length, and a bad format leaves the buffer untouched.
int _vsnwprintf(wchar_t* buffer, size_t room, const wchar_t* format, va_list args)
{
    std::wstring text;
    const bool known = FormatAllFromCopy(text, format, args);
    if (!known || buffer == nullptr)
        return -1;
    if (text.size() < room) {
        std::wmemcpy(buffer, text.data(), text.size());
        buffer[text.size()] = L'\0';
        return static_cast<int>(text.size());
    }
    std::wmemcpy(buffer, text.data(), room);
    return text.size() == room ? static_cast<int>(room) : -1;
}

int _snwprintf(wchar_t* buffer, size_t room, const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    const int length = _vsnwprintf(buffer, room, format, args);
    va_end(args);
    return length;
}
