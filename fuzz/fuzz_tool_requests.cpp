// Feeds one arbitrary request line to varnok-tool's reading and situation checks, without asking
// a computer player.
//
// Besides not crashing: a refused line says why; an answered line answers again the same way.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/tool/Commands.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The tool reads one line at a time: everything after a line break is the next request.
    std::string line(reinterpret_cast<const char*>(data), size);
    line = line.substr(0, line.find('\n'));
    const auto error = varnok::tool::CheckLine(line);
    if (error && error->empty()) std::abort();
    if (error && error->rfind("internal error", 0) == 0) std::abort();  // every refusal is a known one
    if (varnok::tool::CheckLine(line) != error) std::abort();
    return 0;
}
