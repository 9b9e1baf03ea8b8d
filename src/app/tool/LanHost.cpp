// varnok-tool host: the host of one local-network game, its own seat played by the computer.
#include <algorithm>
#include <chrono>
#include <climits>
#include <csignal>
#include <iostream>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/tool/Subcommands.h"
#include "platform/CommandLine.h"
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
    "[--timeout SECONDS] [--frame-timeout MS] [--seat-wait SECONDS] [--answer-time SECONDS] [--stats] "
    "[--die-on deal|round]";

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
    bool help = false;
    int discovery = 0, timeout = 0, frameTimeout = 0, seatWait = 0, answerTime = 0;
    FlagTable flags;
    flags.Switch("--log", &log)
        .Switch("--no-broadcast", &serverOptions.broadcast, false)
        .Text("--scene", &scene)
        .Value("--set", [&](std::string_view text) -> std::optional<std::string> {
            settings.emplace_back(text);
            return std::nullopt;
        }, "--set needs KEY=VALUE")
        .Repeatable()
        .Number("--players", &players, 2, 4, "--players needs 2, 3 or 4")
        .Number("--port", &port, 0, 65535, "--port needs a port from 0 to 65535 (0: any free port)")
        .Number("--discovery-port", &discovery, 1, 65535, "--discovery-port needs a port from 1 to 65535")
        .Number<std::uint64_t>("--seed", &seed, 0, UINT64_MAX)
        .Text("--name", &name)
        .Text("--bind", &serverOptions.bindAddress, "--bind needs an address")
        .Number("--timeout", &timeout, 1, INT_MAX, "--timeout needs a whole number of seconds, at least 1")
        .Number("--seat-wait", &seatWait, 1, 3600, "--seat-wait needs a whole number of seconds from 1 to 3600")
        .Number("--answer-time", &answerTime, 1, 3600, "--answer-time needs a whole number of seconds from 1 to 3600")
        .Switch("--stats", &stats)
        .Number("--frame-timeout", &frameTimeout, 1, INT_MAX,
                "--frame-timeout needs a whole number of milliseconds, at least 1")
        // Fault tests: the host process is killed at that moment.
        .Value("--die-on", [&](std::string_view text) -> std::optional<std::string> {
            if (text != "deal" && text != "round") return "--die-on needs deal or round";
            dieOn = text;
            return std::nullopt;
        }, "--die-on needs deal or round")
        .Stop("--help", &help)
        .Stop("-h", &help);
    if (auto error = flags.Parse(argc, argv)) {
        if (error->rfind("unknown argument", 0) == 0) *error += "\nusage: varnok-tool " + std::string(USAGE);
        return Refuse(*error);
    }
    if (help) {
        std::cout << "usage: varnok-tool " << USAGE << "\n";
        return 0;
    }
    // The settings of a key given twice would leave one of them unused.
    std::set<std::string, std::less<>> keys;
    for (const std::string& setting : settings)
        if (!keys.insert(setting.substr(0, setting.find('='))).second)
            return Refuse("--set " + setting.substr(0, setting.find('=')) + " is given twice");
    if (discovery) serverOptions.discoveryPort = static_cast<unsigned short>(discovery);
    if (timeout) timeoutSeconds = timeout;
    if (seatWait) serverOptions.seatWait = std::chrono::seconds(seatWait);
    if (answerTime) serverOptions.answerTime = std::chrono::seconds(answerTime);
    if (frameTimeout) GameConnection::SetPartialFrameTimeout(std::chrono::milliseconds(frameTimeout));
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
    if (GameTable* game = table.Game())
        game->AddOutcomeListener([](const GameOutcome& outcome) {
            if (outcome.end == GameOutcome::End::Abandoned)
                std::cerr << "varnok-tool host: outcome: seat " << outcome.leftSeat << " abandoned after "
                          << outcome.rounds << " rounds\n";
        });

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
