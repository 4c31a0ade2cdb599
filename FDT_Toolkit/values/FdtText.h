#pragma once
// Texts the system builds: formatted messages, queries and keys, and texts with characters stripped.
#include <cstddef>

#include "platform/com/Bstr.h"

// The most characters a formatted text may take.
constexpr size_t kFdtFormatRoomCap = 0x6400000;

// printf-style formatting with the platform's wide rules (%s takes a wide string) into a new BSTR of the
// length the result needs. *text must hold no text. Arguments are plain values: pass a CComBSTR as .m_str.
HRESULT FormatFdtBSTR(BSTR* text, const OLECHAR* format, ...);

// The room of each formatting attempt (0 first): the format's length plus 512, 1024, 2048 ..., at most the cap.
size_t FormatFdtBSTRRoom(size_t formatLength, unsigned attempt);

// Removes every character of removeSet from *text (up to its first null character).
HRESULT RemoveCharsFromBSTR(BSTR* text, const wchar_t* removeSet);
