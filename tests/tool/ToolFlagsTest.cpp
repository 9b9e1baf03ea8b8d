// Every subcommand reads its flags through the one table: a flag given twice is refused with
// status 2 before anything starts, where the last one used to win silently.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "support/TempFolder.h"

namespace {

TEST(ToolFlags, ARepeatedFlagIsRefusedEverywhere) {
    const std::pair<const char*, const char*> cases[] = {
        {"host --port 0 --port 0", "varnok-tool host: --port is given twice"},
        {"host --set GameType=1 --set GameType=2", "varnok-tool host: --set GameType is given twice"},
        {"host --log --log", "varnok-tool host: --log is given twice"},
        {"join --seat 1 --seat 2", "varnok-tool join: --seat is given twice"},
        {"join 127.0.0.1 127.0.0.2", "varnok-tool join: the host's address is given twice"},
        {"bench --seed 1 --seed 2", "varnok-tool bench: --seed is given twice"},
        {"simulate --scene schieber --human --human", "varnok-tool simulate: --human is given twice"},
        {"duel --a normal --b normal --b strong", "varnok-tool duel: --b is given twice"},
    };
    const varnok::test::TempFolder folder("varnok-flags");
    for (const auto& [arguments, said] : cases) {
        const std::string err = (folder / "stderr.txt").string();
        const std::string command =
            std::string(VARNOK_BINARY_DIR) + "/src/app/varnok-tool " + arguments + " >/dev/null 2>" + err;
        const int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << arguments << ": status " << status;
        std::stringstream text;
        text << std::ifstream(err).rdbuf();
        EXPECT_NE(text.str().find(said), std::string::npos) << arguments << ": " << text.str();
    }
}

}  // namespace
