// Subcommands of varnok-tool that run longer jobs (simulate, bench); each file adds its own.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace varnok::tool {

struct Subcommand {
    std::string name;
    std::string usage;
    std::function<int(int argc, char** argv)> run;  // argv[0] is the subcommand's name
};

bool RegisterSubcommand(Subcommand subcommand);
const std::vector<Subcommand>& Subcommands();

}  // namespace varnok::tool
