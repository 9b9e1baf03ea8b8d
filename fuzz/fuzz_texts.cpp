// Feeds arbitrary text to the language-table reader.
//
// Besides not crashing: every key read is non-empty and trimmed, holds no line break and no '=',
// every problem names its line, and looking any key up answers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Localisation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace varnok;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> problems;
    auto table = Localisation::ParseTable(text, "fuzz.txt", &problems);
    for (const auto& [key, value] : table) {
        if (key.empty() || key.find_first_of("\n=") != std::string::npos) std::abort();
        if (key.front() == ' ' || key.front() == '\t' || key.back() == ' ' || key.back() == '\t')
            std::abort();
        if (key.front() == '#') std::abort();  // a comment is no entry
    }
    for (const std::string& problem : problems)
        if (problem.rfind("fuzz.txt:", 0) != 0) std::abort();
    Localisation texts;
    const std::string firstKey = table.empty() ? std::string("missing") : table.begin()->first;
    const std::string expected = table.empty() ? std::string("missing") : table.begin()->second;
    texts.SetTables("de", std::move(table), {});
    if (texts.Get(firstKey) != expected) std::abort();
    return 0;
}
