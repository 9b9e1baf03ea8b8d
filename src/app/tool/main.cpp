// varnok-tool: JSON lines in, JSON lines out; subcommands for longer runs.
#include <iostream>
#include <malloc.h>
#include <string>

#include "app/tool/Commands.h"
#include "app/tool/LineReader.h"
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
    using varnok::tool::LineReader;
    LineReader reader(std::cin);
    std::string line;
    while (reader.Next(line)) {
        if (reader.TooLong()) {
            std::cout << varnok::tool::LineTooLongAnswer(reader.SkippedBytes()) << '\n' << std::flush;
            continue;
        }
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        std::cout << varnok::tool::AnswerLine(line) << '\n' << std::flush;
        // A large request's parse leaves freed blocks behind; hand them back to the system.
        if (line.capacity() > 64 * 1024) {
            std::string().swap(line);
            ::malloc_trim(0);
        }
    }
    return 0;
}
