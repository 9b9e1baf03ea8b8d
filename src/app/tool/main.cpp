// varnok-tool: JSON lines in, JSON lines out; subcommands for longer runs.
#include <iostream>
#include <string>

#include "app/tool/Commands.h"
#include "app/tool/Subcommands.h"

int main(int argc, char** argv) {
    if (argc > 1) {
        std::string name = argv[1];
        if (name == "--help" || name == "-h") {
            std::cout << "usage: varnok-tool            reads JSON requests on stdin, one per line\n";
            for (const auto& sub : varnok::tool::Subcommands())
                std::cout << "       varnok-tool " << sub.usage << "\n";
            return 0;
        }
        for (const auto& sub : varnok::tool::Subcommands())
            if (sub.name == name) return sub.run(argc - 1, argv + 1);
        std::cerr << "varnok-tool: unknown subcommand \"" << name << "\" (try --help)\n";
        return 2;
    }
    std::ios::sync_with_stdio(false);
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        std::cout << varnok::tool::AnswerLine(line) << '\n' << std::flush;
    }
    return 0;
}
