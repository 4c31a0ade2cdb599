#pragma once
// Wide formatting with the platform's rules: in a wide format %s and %ls take a wide string, %hs a
// narrow one, %c a wide character; %d %i %u %x %X %o %e %E %f %g %G %p %%, flags "-+ #0", width and
// precision (also "*"), and the size prefixes h, l, ll, I64, z. The output is bounded by the room and
// never overflows it. Formats are always the system's own literals; outside text is only an argument.
#include <cstdarg>
#include <string>

#include "ComTypes.h"

// Writes at most room-1 characters and a terminator. Answers the length of the whole formatted text
// (without terminator), which may exceed room-1: then the output was truncated. -1 for a bad format.
int FormatWide(wchar_t* buffer, size_t room, const wchar_t* format, ...);
int FormatWideV(wchar_t* buffer, size_t room, const wchar_t* format, va_list args);

// The whole formatted text.
std::wstring FormatWideString(const wchar_t* format, ...);

// The platform's _snwprintf: -1 when the text does not fit (the buffer then holds room characters,
// unterminated, as the platform leaves it), else the count written.
int _snwprintf(wchar_t* buffer, size_t room, const wchar_t* format, ...);
int _vsnwprintf(wchar_t* buffer, size_t room, const wchar_t* format, va_list args);
