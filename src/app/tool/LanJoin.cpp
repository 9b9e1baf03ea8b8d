// varnok-tool join: one joined seat of a local-network game, played by the computer through
// the real client transport and table client.
#include <algorithm>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/tool/Subcommands.h"
#include "platform/CommandLine.h"
#include "authority/MessageCodecs.h"
#include "net/ComputerSeat.h"
#include "net/LanResult.h"
#include "wire/NetworkLoop.h"
#include "net/LanHost.h"
#include "scene/FrameLoop.h"
#include "platform/Localisation.h"
#include "platform/Preferences.h"
#include "rules/Spiel.h"
#include "rules/Stich.h"
#include "scoring/ScoreBoardModel.h"
#include "table/TableScene.h"

namespace varnok::tool {
namespace {

constexpr const char* USAGE =
    "join [ADDRESS] [--port P] [--seat K] [--name NAME] [--discovery-port P] [--timeout SECONDS] "
    "[--wait SECONDS] [--pass] [--flood N] [--die-on card|trumpf|schieben|ansage|round|touch]";

std::string Joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : "; ") + part;
    return text;
}

int Refuse(const std::string& message) {
    std::cerr << "varnok-tool join: " << message << "\n";
    return 2;
}

std::string SceneOfGameType(int gameType) {
    if (gameType == GAME_TYPE_COIFFEUR) return "CoiffeurScene";
    if (gameType == GAME_TYPE_DIFFERENZLER) return "DifferenzlerScene";
    return "SchieberScene";
}

// Until the host names the game type (12) the table cannot open: the set-up messages wait
// here, and the seat selector is answered here.
class JoinSession : public MessageSink {
public:
    JoinSession(NetworkLoop& network, int firstSeat, std::string name)
        : network(network), wantedSeat(firstSeat), name(std::move(name)) {
        preferences.Set(Keys::GAME_MODE, GAME_MODE_CLIENT);
        preferences.Set(Keys::MY_NAME, this->name);
        texts.Load(2);
        loop.SetFrameTime(0.1);
        loop.SetFixedStep(0.1);
    }

    void Attach(Client& transport) { client = &transport; }

    void ProcessServerRequest(int messageType, const std::string& message) override {
        received.Add(messageType, message);
        if (table) {
            table->ClientInput().ProcessServerRequest(messageType, message);
            return;
        }
        if (messageType == MessageNumber(MessageType::ChooseSeat)) {
            if (triedSeats >= 3) {
                failure = "no free seat";
                return;
            }
            const int seat = 1 + (wantedSeat - 1 + triedSeats) % 3;
            ++triedSeats;
            client->playerNumber = seat;
            client->SendMessage(MessageNumber(MessageType::TakeSeat), "");
            return;
        }
        early.push_back({messageType, message});
        if (messageType == MessageNumber(MessageType::GameType)) {
            auto type = msg::GameType::Read(message);
            if (!type) {
                failure = "the host sent game type \"" + message + "\"";
                return;
            }
            OpenTable(SceneOfGameType(type->gameType));
        }
    }

    void OpenTable(const std::string& sceneName) {
        TableSceneOptions options;
        options.sceneName = sceneName;
        table = std::make_unique<TableScene>(loop, preferences, texts, options);
        table->Parts().record.enabled = false;
        seat = std::make_unique<ComputerSeat>(*table);
        seat->passWhenFirst = alwaysPass;
        table->afterMessage = [this](int number, const std::string& payload) {
            if (number == MessageNumber(MessageType::PartieResult))
                result = LanResult::Of(*table, table->Client().myPlayerNumber, name);
            if (!dieOn.empty() && Happens(number, payload)) std::raise(SIGKILL);
            seat->OnMessage(number, payload);
            for (int k = 0; k < flood; ++k) Flood(k, number);
        };
        table->Parts().newGameDialog.onShow = [this] { gameOver = true; };
        client->SetGameController(&table->Client());
        table->SetClientTransport(client);
        for (const GameMessage& message : early) table->ClientInput().ProcessServerRequest(message.messageType, message.message);
        early.clear();
    }

    // Fault tests: whether the moment to be killed has come with this message.
    bool Happens(int number, const std::string& payload) {
        const int me = table->Client().myPlayerNumber;
        const auto fields = [&] {
            std::vector<int> out;
            std::string field;
            for (char c : payload + ",") {
                if (c == ',') {
                    out.push_back(field.empty() ? 0 : std::atoi(field.c_str()));
                    field.clear();
                } else {
                    field += c;
                }
            }
            return out;
        }();
        switch (static_cast<MessageType>(number)) {
            case MessageType::AskCard: {
                const Spiel* spiel = table->Board().CurrentSpiel();
                const Stich* stich = spiel ? spiel->CurrentStich() : nullptr;
                return dieOn == "card" && fields[0] == me && stich && !stich->cards.empty();
            }
            case MessageType::AskTrumpf:
                return fields.size() >= 2 && fields[1] == me &&
                       ((dieOn == "trumpf" && fields[0] < 0) || (dieOn == "schieben" && fields[0] >= 0));
            case MessageType::AskAnsage: return dieOn == "ansage" && fields[0] == me;
            case MessageType::NewSpiel: return dieOn == "round";
            case MessageType::WaitForTouch: return dieOn == "touch" && fields[0] == me;
            default: return false;
        }
    }

    // Load tests: requests the host must refuse, and one it accepts (the own name again, which
    // goes out to every device), mixed into the game. The name is not sent again on the names'
    // own message, which would feed itself.
    void Flood(int k, int after) {
        const int me = table->Client().myPlayerNumber;
        const int other = (me % 3) + 1;
        switch (k % 5) {
            case 0: client->SendMessage(MessageNumber(MessageType::ClientCard), "a06," + std::to_string(other)); break;
            case 1: client->SendMessage(MessageNumber(MessageType::ClientCard), "z99," + std::to_string(me)); break;
            case 2: client->SendMessage(MessageNumber(MessageType::ClientAnsage), std::to_string(other) + ",50"); break;
            case 3: client->SendMessage(MessageNumber(MessageType::Start), ""); break;
            default:
                if (after != MessageNumber(MessageType::PlayerNames))
                    client->SendMessage(MessageNumber(MessageType::MyName), name);
                break;
        }
    }

    NetworkLoop& network;
    FrameLoop loop;
    std::string dieOn;
    bool alwaysPass = false;
    int flood = 0;
    Preferences preferences;
    Localisation texts;
    Client* client = nullptr;
    int wantedSeat;
    int triedSeats = 0;
    std::string name;
    std::vector<GameMessage> early;
    std::unique_ptr<TableScene> table;
    std::unique_ptr<ComputerSeat> seat;
    std::optional<LanResult> result;
    bool gameOver = false;
    MessageDigest received;
    bool backToMenu = false;
    std::string failure;
};

int RunJoin(int argc, char** argv) {
    std::string address;
    int port = 9999;
    int seat = 1;
    std::string name;
    LanHostOptions finder;
    double timeoutSeconds = 600;
    // To find the host and connect to it; the window's table waits as long.
    int waitSeconds = 15;
    bool alwaysPass = false;
    int flood = 0;
    std::string dieOn;
    bool help = false;
    int discoveryPort = 0, timeout = 0;
    FlagTable flags;
    flags.Number("--port", &port, 1, 65535, "--port needs a port from 1 to 65535")
        .Number("--seat", &seat, 1, 3, "--seat needs 1, 2 or 3")
        .Text("--name", &name)
        .Number("--discovery-port", &discoveryPort, 1, 65535, "--discovery-port needs a port from 1 to 65535")
        .Number("--timeout", &timeout, 1, INT_MAX, "--timeout needs a whole number of seconds, at least 1")
        .Number("--wait", &waitSeconds, 1, INT_MAX, "--wait needs a whole number of seconds, at least 1")
        .Switch("--pass", &alwaysPass)
        .Number("--flood", &flood, 0, 100, "--flood needs 0 to 100")
        .Value("--die-on", [&](std::string_view text) -> std::optional<std::string> {
            if (text != "card" && text != "trumpf" && text != "schieben" && text != "ansage" && text != "round" &&
                text != "touch")
                return "--die-on needs card, trumpf, schieben, ansage, round or touch";
            dieOn = text;
            return std::nullopt;
        }, "--die-on needs a moment")
        .Words([&](std::string_view word) -> std::optional<std::string> {
            if (!address.empty()) return "the host's address is given twice (\"" + address + "\", \"" + std::string(word) + "\")";
            address = word;
            return std::nullopt;
        })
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
    if (discoveryPort) finder.discoveryPort = static_cast<unsigned short>(discoveryPort);
    if (timeout) timeoutSeconds = timeout;

    NetworkLoop network;
    Localisation english;
    english.Load(2);
    if (name.empty()) name = english.Get("defaultPlayerName") + " " + std::to_string(seat + 1);
    JoinSession session(network, seat, name);
    session.dieOn = dieOn;
    session.alwaysPass = alwaysPass;
    session.flood = flood;
    std::unique_ptr<Client> direct;
    std::unique_ptr<LanHost> discovery;
    std::string lost;
    std::string lastError;
    bool disconnected = false;
    bool connected = false;
    const auto wire = [&](Client& client) {
        session.Attach(client);
        client.SetMessageTarget(&session);
        client.onError = [&](const std::string& text) {
            lastError = text;
            std::cerr << "varnok-tool join: " << text << "\n";
        };
        client.onConnected = [&] { connected = true; };
        client.onDisconnected = [&](const std::string& reason) {
            disconnected = true;
            lost = reason;
        };
    };
    if (!address.empty()) {
        direct = std::make_unique<Client>(network, nullptr, &session, address, port);
        wire(*direct);
    } else {
        discovery = std::make_unique<LanHost>(network, nullptr, finder);
        discovery->onClientCreated = wire;
        discovery->onClientDropped = [&](Client&) {
            session.client = nullptr;
            connected = false;
        };
        discovery->onNotice = [](const std::string& text) { std::cerr << "varnok-tool join: " << text << "\n"; };
        discovery->StartJoin();
        std::cerr << "varnok-tool join: looking for a host on UDP port " << finder.discoveryPort << "\n";
    }

    const auto started = std::chrono::steady_clock::now();
    const auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    };
    while (!session.gameOver) {
        if (session.table && !session.table->Parts().sceneSwitcher.requestedScene.empty())
            session.backToMenu = true;
        const bool gaveUp = !connected && !disconnected && elapsed() > waitSeconds;
        if (disconnected || gaveUp || session.backToMenu || !session.failure.empty()) {
            const std::string wait =
                " within " + std::to_string(waitSeconds) + (waitSeconds == 1 ? " second" : " seconds");
            const std::string why =
                !session.failure.empty() ? session.failure
                : gaveUp && !session.client && discovery && !discovery->HostsTried().empty()
                    ? "no host could be joined" + wait + ": " + Joined(discovery->HostsTried())
                : gaveUp && !session.client
                    ? "no host found: nothing announced on UDP port " + std::to_string(finder.discoveryPort) + wait
                : gaveUp ? "the host did not answer" + wait
                : disconnected && !connected
                    ? "cannot reach the host (" + (lastError.empty() ? lost : lastError) + ")"
                : disconnected && session.client && session.client->TurnedAway()
                    ? "the host is full: it closed the connection before saying anything"
                : disconnected ? "the host went away (" + lost + ")"
                               : "the table returned to the menu";
            nlohmann::ordered_json out;
            out["seat"] = session.table ? session.table->Client().myPlayerNumber : -1;
            out["name"] = name;
            out["error"] = why;
            std::cout << out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << std::endl;
            return 3;
        }
        if (elapsed() > timeoutSeconds) {
            std::cerr << "varnok-tool join: the game did not end within " << timeoutSeconds << " seconds\n";
            return 1;
        }
        const bool busy = !session.seat || !session.seat->WaitsForNetwork();
        if (busy) network.Poll();
        else network.Wait(std::chrono::milliseconds(20));
        session.loop.Advance(0.1);
    }
    if (session.client) {
        std::vector<double> trips = session.client->CardRoundTripsMicros();
        std::sort(trips.begin(), trips.end());
        const auto at = [&](double q) {
            return trips.empty() ? 0.0 : trips[std::min(trips.size() - 1, static_cast<std::size_t>(q * trips.size()))];
        };
        nlohmann::ordered_json stats;
        stats["cards"] = trips.size();
        stats["cardRoundTripMedianMicros"] = at(0.5);
        stats["cardRoundTripP99Micros"] = at(0.99);
        stats["messagesSinceDeal"] = session.received.count;
        stats["digest"] = session.received.digest;
        std::cerr << "stats " << stats.dump() << "\n";
    }
    if (session.result) std::cout << session.result->ToJson() << std::endl;
    else std::cout << "{\"seat\":" << session.client->playerNumber << ",\"error\":\"no result\"}" << std::endl;
    if (direct) direct->Shutdown();
    if (discovery) discovery->Shutdown();
    network.Poll();
    return session.result ? 0 : 1;
}

const bool registered = RegisterSubcommand({"join", USAGE, RunJoin});

}  // namespace
}  // namespace varnok::tool
