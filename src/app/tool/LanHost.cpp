// varnok-tool host: the host of one local-network game, its own seat played by the computer.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <iostream>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/tool/Subcommands.h"
#include "authority/MessageTable.h"
#include "net/ComputerSeat.h"
#include "wire/GameConnection.h"
#include "net/LanResult.h"
#include "wire/NetworkLoop.h"
#include "net/LanHost.h"
#include "scene/FrameLoop.h"
#include "platform/Localisation.h"
#include "platform/Preferences.h"
#include "table/TableScene.h"
#include "table/TableSceneSimulation.h"

namespace varnok::tool {
namespace {

constexpr const char* USAGE =
    "host [--scene schieber|coiffeur|differenzler] [--set KEY=VALUE]... [--players N] [--port P] "
    "[--seed S] [--log] [--name NAME] [--bind ADDRESS] [--discovery-port P] [--no-broadcast] "
    "[--timeout SECONDS] [--frame-timeout MS] [--stats] [--die-on deal|round]";

int Refuse(const std::string& message) {
    std::cerr << "varnok-tool host: " << message << "\n";
    return 2;
}

std::string Line(char direction, int number, const std::string& payload) {
    std::string text(1, direction);
    text += " " + std::to_string(number);
    if (!payload.empty()) text += " " + payload;
    return text;
}

int RunHost(int argc, char** argv) {
    std::string scene = "schieber";
    std::vector<std::string> settings;
    int players = 4;
    int port = 9999;
    std::uint64_t seed = 1;
    bool log = false;
    std::string name;
    LanHostOptions serverOptions;
    double timeoutSeconds = 600;
    bool stats = false;
    std::string dieOn;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        std::string_view text;
        const auto value = [&] {
            if (i + 1 >= argc) return false;
            text = argv[++i];
            return true;
        };
        if (arg == "--log") {
            log = true;
        } else if (arg == "--no-broadcast") {
            serverOptions.broadcast = false;
        } else if (arg == "--scene") {
            if (!value()) return Refuse("--scene needs a value");
            scene = text;
        } else if (arg == "--set") {
            if (!value()) return Refuse("--set needs KEY=VALUE");
            settings.emplace_back(text);
        } else if (arg == "--players") {
            if (!value() || !ParseNumber(text, players) || players < 2 || players > 4)
                return Refuse("--players needs 2, 3 or 4");
        } else if (arg == "--port") {
            if (!value() || !ParseNumber(text, port) || port > 65535)
                return Refuse("--port needs a port from 0 to 65535 (0: any free port)");
        } else if (arg == "--discovery-port") {
            int discovery = 0;
            if (!value() || !ParseNumber(text, discovery) || discovery < 1 || discovery > 65535)
                return Refuse("--discovery-port needs a port from 1 to 65535");
            serverOptions.discoveryPort = static_cast<unsigned short>(discovery);
        } else if (arg == "--seed") {
            if (!value() || !ParseNumber(text, seed))
                return Refuse("--seed needs a whole number from 0 to 18446744073709551615");
        } else if (arg == "--name") {
            if (!value()) return Refuse("--name needs a value");
            name = text;
        } else if (arg == "--bind") {
            if (!value()) return Refuse("--bind needs an address");
            serverOptions.bindAddress = text;
        } else if (arg == "--timeout") {
            int seconds = 0;
            if (!value() || !ParseNumber(text, seconds) || seconds < 1)
                return Refuse("--timeout needs a whole number of seconds, at least 1");
            timeoutSeconds = seconds;
        } else if (arg == "--stats") {
            stats = true;
        } else if (arg == "--frame-timeout") {
            int ms = 0;
            if (!value() || !ParseNumber(text, ms) || ms < 1)
                return Refuse("--frame-timeout needs a whole number of milliseconds, at least 1");
            GameConnection::SetPartialFrameTimeout(std::chrono::milliseconds(ms));
        } else if (arg == "--die-on") {
            // Fault tests: the host process is killed at that moment.
            if (!value() || (text != "deal" && text != "round")) return Refuse("--die-on needs deal or round");
            dieOn = text;
        } else if (arg == "--help" || arg == "-h") {
            std::cout << "usage: varnok-tool " << USAGE << "\n";
            return 0;
        } else {
            return Refuse("unknown argument \"" + std::string(arg) + "\"\nusage: varnok-tool " + USAGE);
        }
    }
    const std::string sceneName = SimulationSceneName(scene);
    if (sceneName.empty()) return Refuse("unknown scene \"" + scene + "\" (schieber, coiffeur or differenzler)");
    // Memory only: a run never writes the user's stored preferences.
    Preferences preferences;
    for (const auto& setting : settings)
        if (auto error = ApplyTableSetting(preferences, setting)) return Refuse(*error);
    preferences.Set(Keys::GAME_MODE, GAME_MODE_HOST);
    Localisation texts;
    texts.Load(2);
    if (name.empty()) name = texts.Get("defaultPlayerName");
    preferences.Set(Keys::MY_NAME, name);

    FrameLoop loop;
    loop.SetFrameTime(0.1);
    loop.SetFixedStep(0.1);
    TableSceneOptions tableOptions;
    tableOptions.sceneName = sceneName;
    tableOptions.seed = seed;
    TableScene table(loop, preferences, texts, tableOptions);
    table.Parts().record.enabled = false;
    ComputerSeat own(table);

    std::ios::sync_with_stdio(false);
    bool gameOver = false;
    LanResult result;
    table.onRequest = [&](int number, const std::string& payload) {
        if (log) std::cout << Line('<', number, payload) << '\n';
    };
    table.afterMessage = [&](int number, const std::string& payload) {
        if (number == MessageNumber(MessageType::PartieResult)) result = LanResult::Of(table, 0, name);
        own.OnMessage(number, payload);
    };
    table.Parts().newGameDialog.onShow = [&] { gameOver = true; };

    NetworkLoop network;
    serverOptions.port = port;
    LanHost server(network, &table, serverOptions);
    server.maxPlayers = players - 1;
    server.onNotice = [](const std::string& text) { std::cerr << "varnok-tool host: " << text << "\n"; };
    bool dealt = false;
    MessageDigest sent;
    server.onMessage = [&](int number, const std::string& payload) {
        if (log) std::cout << Line('>', number, payload) << '\n';
        sent.Add(number, payload);
        if (number == MessageNumber(MessageType::DealtHand) && dieOn == "deal" && dealt) std::raise(SIGKILL);
        if (number == MessageNumber(MessageType::NewSpiel) && dieOn == "round") std::raise(SIGKILL);
        if (number == MessageNumber(MessageType::DealtHand)) dealt = true;
    };
    server.onRequest = [&](int number, const std::string& payload, int seat) {
        (void)seat;
        if (log) std::cout << Line('<', number, payload) << '\n';
    };
    bool ready = false;
    server.onReady = [&] { ready = true; };
    if (log) {
        std::cout << "# game 1 seed " << seed << " scene " << sceneName << '\n';
        std::cout << "# settings " << SettingsLine(sceneName, preferences) << '\n';
    }
    server.StartHost();
    if (!server.IsListening()) {
        std::cerr << "varnok-tool host: could not listen on port " << port << "\n";
        return 1;
    }
    std::cerr << "varnok-tool host: listening on port " << server.Port() << std::endl;

    const auto started = std::chrono::steady_clock::now();
    const auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    };
    bool touchedStart = false;
    while (!gameOver) {
        if (elapsed() > timeoutSeconds) {
            std::cout.flush();
            std::cerr << "varnok-tool host: the game did not end within " << timeoutSeconds
                      << " seconds (client state " << StateName(table.Client().CurrentState()) << ")\n";
            return 1;
        }
        const bool busy = !own.WaitsForNetwork();
        if (busy) network.Poll();
        else network.Wait(std::chrono::milliseconds(20));
        if (ready && !touchedStart && table.Client().CurrentState() == State::ReadyToStart) {
            touchedStart = true;
            table.Client().ScreenTouched();
        }
        loop.Advance(0.1);
    }
    std::cout.flush();
    if (stats) {
        const LanHost::Traffic& traffic = server.GetTraffic();
        std::vector<double> relay = traffic.relayMicros;
        std::sort(relay.begin(), relay.end());
        const auto at = [&](double q) {
            return relay.empty() ? 0.0 : relay[std::min(relay.size() - 1, static_cast<std::size_t>(q * relay.size()))];
        };
        nlohmann::ordered_json out;
        out["seconds"] = elapsed();
        out["messagesSent"] = traffic.messagesSent;
        out["requestsReceived"] = traffic.requestsReceived;
        out["refusedRequests"] = server.RefusedRequests();
        out["relays"] = relay.size();
        out["relayMedianMicros"] = at(0.5);
        out["relayP99Micros"] = at(0.99);
        out["messagesSinceDeal"] = sent.count;
        out["digest"] = sent.digest;
        std::cerr << "stats " << out.dump() << "\n";
    }
    if (log) std::cerr << result.ToJson() << "\n";
    else std::cout << result.ToJson() << std::endl;
    // Give the devices a moment to read the end of the game and leave on their own.
    const auto ended = elapsed();
    while (server.OpenConnections() > 1 && elapsed() - ended < 5.0) network.Wait(std::chrono::milliseconds(20));
    server.Shutdown();
    network.Poll();
    return 0;
}

const bool registered = RegisterSubcommand({"host", USAGE, RunHost});

}  // namespace
}  // namespace varnok::tool
