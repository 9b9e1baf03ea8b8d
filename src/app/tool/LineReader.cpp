// Line reading in blocks: memory stays at the limit whatever the input holds.
#include "app/tool/LineReader.h"

#include <malloc.h>

#include <istream>

namespace varnok::tool {

bool LineReader::Next(std::string& line) {
    line.clear();
    tooLong_ = false;
    skipped_ = 0;
    std::streambuf* buffer = in_.rdbuf();
    bool any = false;
    for (;;) {
        const int c = buffer->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            in_.setstate(std::ios::eofbit);
            break;
        }
        any = true;
        if (c == '\n') break;
        if (tooLong_) {
            ++skipped_;
            continue;
        }
        if (line.size() >= maxBytes_) {
            tooLong_ = true;
            skipped_ = line.size() + 1;
            // Give the line's memory back at once, not at the next short line.
            std::string().swap(line);
            ::malloc_trim(0);
            continue;
        }
        line.push_back(static_cast<char>(c));
    }
    return any;
}

}  // namespace varnok::tool
