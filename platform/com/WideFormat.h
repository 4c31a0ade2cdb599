#pragma once
// Simplified: no %S, %C, %ws, %n or positional arguments (the system's formats use none).
// Wide formatting with the platform's rules: in a wide format %s and %ls take a wide string, %hs a
// narrow one, %c a wide character; %d %i %u %x %X %o %e %E %f %g %G %p %%, flags "-+ #0", width and
// precision (also "*"), and the size prefixes h, l, ll, I64, z. The output is bounded by the room and
// never overflows it. Formats are always the system's own literals; outside text is only an argument.
//  - "l" is the platform's long: 32 bits (%ld takes a LONG); "ll" and "I64" take 64 bits.
//  - %hs reads a narrow UTF-8 text, %hc a narrow character; a null text shows "(null)".
//  - %p writes the pointer as upper-case hexadecimal digits of its full width, without prefix.
//  - Numbers are written as the C library does ("%e" with a two-digit exponent).
//  - Any other placeholder (%n included) is a bad format.
//  - The va_list forms work on a copy of args, so a caller may format again with the same list.
#include <cstdarg>
#include <string>

#include "ComTypes.h"

// Writes at most room-1 characters and a terminator. Answers the length of the whole formatted text
// (without terminator), which may exceed room-1: then the output was truncated. -1 for a bad format.
int FormatWide(wchar_t* buffer, size_t room, const wchar_t* format, ...);
int FormatWideV(wchar_t* buffer, size_t room, const wchar_t* format, va_list args);

// The whole formatted text; the empty text for a bad format.
std::wstring FormatWideString(const wchar_t* format, ...);

// The platform's _snwprintf: -1 when the text does not fit (the buffer then holds room characters,
// unterminated, as the platform leaves it), else the count written. A text of exactly room characters
// is written whole without terminator and answers room. -1 for a bad format.
int _snwprintf(wchar_t* buffer, size_t room, const wchar_t* format, ...);
int _vsnwprintf(wchar_t* buffer, size_t room, const wchar_t* format, va_list args);
