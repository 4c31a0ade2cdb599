/*
 * Keeps list entries in a vector and inserts, removes, searches and dumps them by position. Sorted
 * adding and searching share one case-insensitive comparison, whose length argument decides
 * whether whole texts or only a prefix count. The list is not re-sorted: a sorted add trusts the
 * order it finds. Positions shift with each insertion or deletion, so an index kept by a caller
 * may then name another item.
 */
#include "StringItemList.h"

#include <algorithm>
#include <cwctype>

namespace {

// Compares at most length characters. A text that has ended yields a zero character, so the
// shorter one sorts first; passing the longer size plus one compares both in full.
int CompareNoCase(const std::wstring& a, const std::wstring& b, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        const wchar_t ca = i < a.size() ? static_cast<wchar_t>(std::towlower(a[i])) : L'\0';
        const wchar_t cb = i < b.size() ? static_cast<wchar_t>(std::towlower(b[i])) : L'\0';
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (ca == L'\0')
            return 0;
    }
    return 0;
}

}  // namespace

int StringItemList::Add(std::wstring text, bool sorted)
{
    size_t position = m_items.size();
    if (sorted) {
        position = 0;
        // Steps past equal texts too, so duplicates keep the order of adding: "apple" added to
        // "Apple", "Pear" lands at 1.
        while (position < m_items.size() &&
               CompareNoCase(m_items[position].text, text, std::max(text.size(), m_items[position].text.size()) + 1) <= 0)
            ++position;
    }
    m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(position), Item{std::move(text), 0, false});
    return static_cast<int>(position);
}

int StringItemList::Insert(int index, std::wstring text)
{
    if (index == -1)
        index = Count();
    if (index < 0 || index > Count())
        return -1;
    m_items.insert(m_items.begin() + index, Item{std::move(text), 0, false});
    return index;
}

bool StringItemList::Delete(int index)
{
    if (!IsValid(index))
        return false;
    m_items.erase(m_items.begin() + index);
    return true;
}

int StringItemList::Find(int start, const std::wstring& text, bool exact) const
{
    const int count = Count();
    if (count == 0)
        return -1;
    // A start outside the list is treated as -1, which makes the first index checked 0.
    if (start < -1 || start >= count)
        start = -1;
    // Running through count steps checks the start item last: with 3 items and start 1 the order
    // is 2, 0, 1.
    for (int step = 1; step <= count; ++step) {
        const int index = (start + step) % count;
        const std::wstring& candidate = m_items[static_cast<size_t>(index)].text;
        // The size check keeps a candidate shorter than text from being a prefix match; an empty
        // text matches the first item checked.
        const bool matches = exact ? CompareNoCase(candidate, text, std::max(candidate.size(), text.size()) + 1) == 0
                                   : candidate.size() >= text.size() && CompareNoCase(candidate, text, text.size()) == 0;
        if (matches)
            return index;
    }
    return -1;
}

void StringItemList::Dump(std::wstring& out, const std::wstring& indent, int current) const
{
    for (int i = 0; i < Count(); ++i) {
        const Item& item = At(i);
        out += indent + L"item " + std::to_wstring(i) + L" \"" + item.text + L"\"";
        if (item.data != 0)
            out += L" data=" + std::to_wstring(item.data);
        if (i == current || item.selected)
            out += L" selected";
        out += L"\n";
    }
}
