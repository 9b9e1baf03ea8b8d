// Subcommands of varnok-tool that run longer jobs (simulate, bench); each file adds its own.
#pragma once

#include <charconv>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace varnok::tool {

struct Subcommand {
    std::string name;
    std::string usage;
    std::function<int(int argc, char** argv)> run;  // argv[0] is the subcommand's name
};

bool RegisterSubcommand(Subcommand subcommand);

// A whole non-negative decimal number, nothing before or after it.
template <typename T>
bool ParseNumber(std::string_view text, T& value) {
    if (text.empty() || text.front() == '-' || text.front() == '+') return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}
const std::vector<Subcommand>& Subcommands();

}  // namespace varnok::tool
