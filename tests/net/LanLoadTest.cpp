// Many local-network games at once on this machine, some with devices that flood their host
// with requests, most of which it must refuse (the rest are names it sends to all): every game
// ends alike on all its devices, each of which got every message of the host in order. The
// figures (messages per second, time from a card request to its relay) are printed;
// VARNOK_LAN_LOAD_GAMES sets the number of games (3 by default, 50 for the full run of
// scripts/lan-load.sh).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <nlohmann/json.hpp>
#include <regex>

#include "ToolProcess.h"

namespace varnok {
namespace {

using namespace std::chrono_literals;
using test::ToolProcess;

int EnvInt(const char* name, int fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::atoi(text) : fallback;
}

std::optional<nlohmann::json> LastJson(const std::string& text, const std::string& prefix = "") {
    const auto lines = test::SplitLines(text);
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        if (it->rfind(prefix + "{", 0) == 0) return nlohmann::json::parse(it->substr(prefix.size()), nullptr, false);
    return std::nullopt;
}

struct Game {
    std::unique_ptr<ToolProcess> host;
    std::vector<std::unique_ptr<ToolProcess>> joins;
};

TEST(LanLoadTest, ManyGamesAtOnceEndAlikeAndFloodedHostsKeepRelaying) {
    const int games = std::max(1, EnvInt("VARNOK_LAN_LOAD_GAMES", 3));
    const int flood = EnvInt("VARNOK_LAN_LOAD_FLOOD", 5);
    const char* scenes[] = {"schieber", "coiffeur", "differenzler"};
    const auto folder = test::TestFolder("load");
    const auto started = std::chrono::steady_clock::now();
    std::vector<Game> all(games);
    for (int g = 0; g < games; ++g) {
        all[g].host = std::make_unique<ToolProcess>(
            std::vector<std::string>{"host", "--port", "0", "--bind", "127.0.0.1", "--no-broadcast", "--stats",
                                     "--scene", scenes[g % 3], "--seed", std::to_string(g + 1), "--timeout", "240"},
            folder, "host" + std::to_string(g));
    }
    for (int g = 0; g < games; ++g) {
        const auto port = all[g].host->AwaitStderr(std::regex("listening on port (\\d+)"), 30s);
        ASSERT_TRUE(port) << all[g].host->Stderr();
        for (int seat = 1; seat <= 3; ++seat) {
            std::vector<std::string> arguments = {"join", "127.0.0.1", "--port", *port, "--seat", std::to_string(seat),
                                                  "--timeout", "240"};
            // Every other game has a device that floods its host.
            if (g % 2 == 0 && seat == 2) arguments.insert(arguments.end(), {"--flood", std::to_string(flood)});
            all[g].joins.push_back(std::make_unique<ToolProcess>(
                arguments, folder, "join" + std::to_string(g) + "-" + std::to_string(seat)));
        }
    }
    std::uint64_t messages = 0;
    std::uint64_t checkedMessages = 0;
    std::vector<double> p99s;
    std::vector<double> roundTripP99s;
    int refused = 0;
    for (int g = 0; g < games; ++g) {
        ASSERT_EQ(all[g].host->Wait(300s), 0) << all[g].host->Stderr();
        const auto result = LastJson(all[g].host->Stdout());
        const auto stats = LastJson(all[g].host->Stderr(), "stats ");
        ASSERT_TRUE(result && stats) << all[g].host->Stderr();
        messages += (*stats)["messagesSent"].get<std::uint64_t>();
        p99s.push_back((*stats)["relayP99Micros"].get<double>());
        EXPECT_GT((*stats)["relays"].get<int>(), 0);
        if (g % 2 == 0) EXPECT_GT((*stats)["refusedRequests"].get<int>(), 0);
        refused += (*stats)["refusedRequests"].get<int>();
        auto shared = *result;
        shared.erase("seat");
        shared.erase("name");
        for (auto& join : all[g].joins) {
            ASSERT_EQ(join->Wait(60s), 0) << join->Stdout() << join->Stderr();
            const auto joinStats = LastJson(join->Stderr(), "stats ");
            ASSERT_TRUE(joinStats) << join->Stderr();
            EXPECT_GT((*joinStats)["cards"].get<int>(), 0);
            // Every message since the deal arrived, once, unaltered and in the host's order.
            EXPECT_EQ((*joinStats)["messagesSinceDeal"], (*stats)["messagesSinceDeal"]) << "game " << g;
            EXPECT_EQ((*joinStats)["digest"], (*stats)["digest"]) << "game " << g;
            checkedMessages += (*joinStats)["messagesSinceDeal"].get<std::uint64_t>();
            roundTripP99s.push_back((*joinStats)["cardRoundTripP99Micros"].get<double>());
            auto mine = *LastJson(join->Stdout());
            mine.erase("seat");
            mine.erase("name");
            EXPECT_EQ(mine, shared) << "game " << g;
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::sort(p99s.begin(), p99s.end());
    std::sort(roundTripP99s.begin(), roundTripP99s.end());
    nlohmann::ordered_json figures;
    figures["games"] = games;
    figures["seconds"] = seconds;
    figures["messagesSent"] = messages;
    figures["messagesPerSecond"] = messages / seconds;
    figures["refusedRequests"] = refused;
    figures["messagesCheckedInOrder"] = checkedMessages;
    figures["relayP99MicrosMedianOfHosts"] = p99s[p99s.size() / 2];
    figures["relayP99MicrosWorstHost"] = p99s.back();
    // From a device sending its card to the host's relay of it arriving back.
    figures["cardRoundTripP99MicrosMedianOfDevices"] = roundTripP99s[roundTripP99s.size() / 2];
    figures["cardRoundTripP99MicrosWorstDevice"] = roundTripP99s.back();
    std::cout << "lan-load " << figures.dump() << std::endl;
    RecordProperty("figures", figures.dump());
}

}  // namespace
}  // namespace varnok
