// Character-wise prefixes of UTF-8 names, so an abbreviated name never splits a character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace varnok {

struct TextPrefix {
    // Number of characters (a byte that does not continue a sequence starts one).
    static std::size_t Length(std::string_view text) {
        std::size_t count = 0;
        for (unsigned char c : text)
            if ((c & 0xC0) != 0x80) ++count;
        return count;
    }
    // The first n characters; the whole text when it has fewer.
    static std::string Take(std::string_view text, std::size_t n) {
        std::size_t seen = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
                if (seen == n) return std::string(text.substr(0, i));
                ++seen;
            }
        }
        return std::string(text);
    }
};

}  // namespace varnok
