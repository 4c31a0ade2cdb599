#pragma once
// The items of a list box or a combo box's list: text, item data and selection.
#include <string>
#include <vector>

#include "WinTypes.h"

class StringItemList {
public:
    struct Item {
        std::wstring text;
        LPARAM data = 0;
        bool selected = false;
    };

    int Count() const { return static_cast<int>(m_items.size()); }
    bool IsValid(int index) const { return index >= 0 && index < Count(); }
    // Appends, or with sorted the place by case-insensitive order; the index.
    int Add(std::wstring text, bool sorted);
    // At index (-1: at the end); -1 when the index is beyond the end.
    int Insert(int index, std::wstring text);
    bool Delete(int index);
    void Clear() { m_items.clear(); }
    // First item after start (wrapping; -1 starts at the top) whose text begins with (or equals) text,
    // compared without regard to case; -1 when none.
    int Find(int start, const std::wstring& text, bool exact) const;
    Item& At(int index) { return m_items[static_cast<size_t>(index)]; }
    const Item& At(int index) const { return m_items[static_cast<size_t>(index)]; }
    void Dump(std::wstring& out, const std::wstring& indent, int current) const;

private:
    std::vector<Item> m_items;
};
