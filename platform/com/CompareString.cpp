// Locale comparison of texts: letters sort by their base letter first, then by accent, then lower case
// before upper case; symbols sort before digits and digits before letters.
#include <cwchar>
#include <cwctype>

#include "Locale.h"
#include "OleAuto.h"

namespace {
// The order of the enumerators is the sort order, since Order compares them with <.
enum class CharacterClass { Symbol, Digit, Letter };

// The sort key of one character; Order compares its parts in separate passes over the whole text.
struct CollationKey {
    CharacterClass characterClass;
    wchar_t base;
    // Holds the lower-case accented letter itself, so U+00C9 and U+00E9 share one accent value and
    // differ only in upper.
    wchar_t accent;  // 0 without accent
    bool upper;
};

// Base letters of the accented letters of Latin-1, from U+00C0.
constexpr wchar_t kLatin1Bases[] = L"aaaaaaaceeeeiiiidnooooo\0ouuuuyts"  // U+00C0..U+00DF
                                   L"aaaaaaaceeeeiiiidnooooo\0ouuuuyty";  // U+00E0..U+00FF
// The zero entries for U+00D7 and U+00F7, the multiplication and division signs, keep those two
// out of the letters.
constexpr wchar_t kFirstLatin1Letter = 0x00C0;
constexpr wchar_t kLastLatin1Letter = 0x00FF;

// Lower case without depending on the process's C library locale for Latin-1.
wchar_t LowerOf(wchar_t c)
{
    // Upper and lower case lie 0x20 apart in both ranges. U+00D7 is left out because adding 0x20
    // would turn it into the division sign.
    if ((c >= L'A' && c <= L'Z') || (c >= 0x00C0 && c <= 0x00DE && c != 0x00D7))
        return static_cast<wchar_t>(c + 0x20);
    if (c < 0x0100)
        return c;
    return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
}

bool IsLetter(wchar_t c)
{
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || std::iswalpha(static_cast<wint_t>(c));
}

CollationKey KeyOf(wchar_t c)
{
    const wchar_t lower = LowerOf(c);
    CollationKey key{CharacterClass::Symbol, c, 0, lower != c};
    if (c >= L'0' && c <= L'9') {
        key.characterClass = CharacterClass::Digit;
    } else if (lower >= kFirstLatin1Letter && lower <= kLastLatin1Letter && kLatin1Bases[lower - kFirstLatin1Letter]) {
        key.characterClass = CharacterClass::Letter;
        // U+00C9 is lowered to U+00E9, index 41, which gives the base letter e.
        key.base = kLatin1Bases[lower - kFirstLatin1Letter];
        key.accent = lower;
    } else if (IsLetter(c)) {
        key.characterClass = CharacterClass::Letter;
        key.base = lower;
    }
    return key;
}

// The keys of a text one by one (symbols left out when they are ignored): a comparison stops at its
// first difference instead of keying both texts whole.
struct KeyCursor {
    const wchar_t* next;
    const wchar_t* end;
    DWORD flags;

    bool Next(CollationKey* key)
    {
        while (next < end) {
            *key = KeyOf(*next++);
            if (!((flags & NORM_IGNORESYMBOLS) && key->characterClass == CharacterClass::Symbol))
                return true;
        }
        return false;
    }
};

// The first key that orders the texts by less; *longer tells which has keys left when one runs out.
template <class Less>
int FirstDifference(KeyCursor a, KeyCursor b, Less less, int* longer = nullptr)
{
    CollationKey x{};
    CollationKey y{};
    for (;;) {
        const bool hasX = a.Next(&x);
        const bool hasY = b.Next(&y);
        if (!hasX || !hasY) {
            if (longer)
                *longer = hasX ? 1 : (hasY ? -1 : 0);
            return 0;
        }
        if (less(x, y))
            return -1;
        if (less(y, x))
            return 1;
    }
}

int Order(KeyCursor a, KeyCursor b, DWORD flags)
{
    // Each character's key is its own, so a common beginning orders nothing in any pass.
    while (a.next < a.end && b.next < b.end && *a.next == *b.next) {
        ++a.next;
        ++b.next;
    }
    int longer = 0;
    int order = FirstDifference(
        a, b,
        [](const CollationKey& x, const CollationKey& y) {
            if (x.characterClass != y.characterClass)
                return x.characterClass < y.characterClass;
            return x.base < y.base;
        },
        &longer);
    if (order != 0)
        return order;
    if (longer != 0)
        return longer;
    if (!(flags & NORM_IGNORENONSPACE)) {
        order = FirstDifference(a, b, [](const CollationKey& x, const CollationKey& y) { return x.accent < y.accent; });
        if (order != 0)
            return order;
    }
    if (!(flags & NORM_IGNORECASE))
        order = FirstDifference(a, b, [](const CollationKey& x, const CollationKey& y) { return !x.upper && y.upper; });
    return order;
}
}  // namespace

int CompareStringW(LCID, DWORD flags, const wchar_t* left, int leftLength, const wchar_t* right, int rightLength)
{
    if (left == nullptr || right == nullptr || leftLength < -1 || rightLength < -1)
        return 0;
    if (leftLength == -1)
        leftLength = static_cast<int>(std::wcslen(left));
    if (rightLength == -1)
        rightLength = static_cast<int>(std::wcslen(right));
    const int order =
        Order(KeyCursor{left, left + leftLength, flags}, KeyCursor{right, right + rightLength, flags}, flags);
    return order < 0 ? CSTR_LESS_THAN : (order > 0 ? CSTR_GREATER_THAN : CSTR_EQUAL);
}
