#pragma once
// What tells one loaded tree from another without keeping its text: a 128-bit digest of the text it
// was parsed from, its length, and the option that shaped the tree. Two loads with equal keys made
// equal trees (until one of them is edited).
#include <cstdint>
#include <cstring>
#include <string_view>

namespace msxml {

struct LoadedTextKey {
    std::uint64_t first = 0;
    std::uint64_t second = 0;
    std::size_t length = 0;
    bool preserveWhiteSpace = false;

    bool operator==(const LoadedTextKey&) const = default;

    static LoadedTextKey Of(std::string_view text, bool preserveWhiteSpace)
    {
        // Two independent lanes over 8-byte words; the tail is padded with zeros and the length kept.
        std::uint64_t a = 0x9E3779B97F4A7C15ull;
        std::uint64_t b = 0xC2B2AE3D27D4EB4Full;
        std::size_t i = 0;
        auto mix = [&](std::uint64_t word) {
            a = (a ^ word) * 0x100000001B3ull;
            a ^= a >> 29;
            b = (b + word) * 0xFF51AFD7ED558CCDull;
            b ^= b >> 32;
        };
        for (; i + 8 <= text.size(); i += 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, text.data() + i, 8);
            mix(word);
        }
        if (i < text.size()) {
            std::uint64_t word = 0;
            std::memcpy(&word, text.data() + i, text.size() - i);
            mix(word);
        }
        return LoadedTextKey{a, b, text.size(), preserveWhiteSpace};
    }
};

}  // namespace msxml
