// Reads request lines with a size limit: a longer line is skipped as it arrives, never held whole.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>

namespace varnok::tool {

class LineReader {
public:
    // The longest request line the tool reads, without its line break.
    static constexpr std::size_t MAX_LINE_BYTES = 1 << 20;

    explicit LineReader(std::istream& in, std::size_t maxBytes = MAX_LINE_BYTES)
        : in_(in), maxBytes_(maxBytes) {}

    // The next line into `line`; false at the end of the input. A line longer than the limit
    // leaves `line` empty and sets TooLong() with its length in SkippedBytes().
    bool Next(std::string& line);
    bool TooLong() const { return tooLong_; }
    std::size_t SkippedBytes() const { return skipped_; }

private:
    std::istream& in_;
    std::size_t maxBytes_;
    bool tooLong_ = false;
    std::size_t skipped_ = 0;
};

}  // namespace varnok::tool
