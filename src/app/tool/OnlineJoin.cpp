// varnok-tool online-join: one seat of an online game through varnok-server, played by the
// computer on a headless table client in online mode, as the window's seat would be.
#include <array>
#include <chrono>
#include <csignal>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/tool/Subcommands.h"
#include "authority/GameLink.h"
#include "authority/MessageCodecs.h"
#include "net/ComputerSeat.h"
#include "net/LanResult.h"
#include "online/Connection.h"
#include "scene/FrameLoop.h"
#include "platform/Localisation.h"
#include "platform/PreferenceKeys.h"
#include "platform/Preferences.h"
#include "rules/Spiel.h"
#include "rules/Stich.h"
#include "scoring/ScoreBoardModel.h"
#include "table/GameController.h"
#include "table/HeadlessParts.h"
#include "table/TableScene.h"
#include "table/TableSceneSimulation.h"

namespace varnok::tool {
namespace {

using online::Event;
using online::Op;
using wire::Value;

constexpr const char* USAGE =
    "online-join [ADDRESS[,ADDRESS...]] [--port P] [--group G] [--room NAME] [--create] [--password PW] [--name NAME] "
    "[--set KEY=VALUE]... [--drop-on card|trumpf|ansage|round] [--die-on card|trumpf|ansage|round] "
    "[--tls] [--trust FILE] [--token-file FILE] [--timeout SECONDS]";

int Refuse(const std::string& message) {
    std::cerr << "varnok-tool online-join: " << message << "\n";
    return 2;
}

std::string SceneOfGroup(const std::string& group) {
    if (group == "Coiffeur") return "CoiffeurScene";
    if (group == "Differenzler") return "DifferenzlerScene";
    return "SchieberScene";
}

// The seat's link to the server, as the window's controller will hold it: the table's requests
// become extension requests (chat a public message), the server's messages go to the table.
class OnlineSeat : public RequestSink {
public:
    OnlineSeat(online::ConnectionSettings settings) : connection(std::move(settings)) {
        texts.Load(2);
        loop.SetFrameTime(0.1);
        loop.SetFixedStep(0.1);
        loop.GetDurations().speedFactor = 1000.0f;
    }

    void HandleGameRequest(int messageId, const std::string& message) override {
        static const std::map<int, std::string> COMMANDS = {{27, "GAME_START"}, {52, "CLIENT_CARD"}, {53, "CLIENT_TRUMPF"},
                                                            {55, "RECEIPT"},    {56, "SEND_HB"},     {57, "CLIENT_ANSAGE"},
                                                            {60, "GAME_STOP"},  {61, "GAME_CONTINUE"}};
        const std::string text = std::to_string(messageId) + "," + message;
        if (trace) std::cerr << name << " request " << text << "\n";
        if (messageId == MessageNumber(MessageType::Chat)) {
            connection.SendPublicMessage(text, roomId);
            return;
        }
        auto it = COMMANDS.find(messageId);
        if (it == COMMANDS.end()) return;
        if (messageId == MessageNumber(MessageType::ClientCard) && dropOn == "card") Drop();
        if (messageId == MessageNumber(MessageType::ClientCard) && dieOn == "card") std::raise(SIGKILL);
        connection.SendExtension(it->second, text, roomId);
    }

    void Drop() {
        if (dropped) return;
        dropped = true;
        // The request that follows is kept by the library and sent once the session resumes.
        connection.DropForTest(2.0);
    }

    void OnEvent(const Event& e) {
        switch (e.kind) {
            case Event::Kind::Connected: connection.Login(name, token); return;
            case Event::Kind::ConnectionFailed:
            case Event::Kind::ConnectionLost: failure = "connection lost: " + e.text; return;
            case Event::Kind::Reconnecting: ++reconnections; return;
            case Event::Kind::Resumed: ++resumes; return;
            case Event::Kind::Message: OnMessage(e.message); return;
        }
    }

    void OnMessage(const Value& m) {
        const auto op = static_cast<Op>(m.Int("op").value_or(0));
        if (trace) {
            std::cerr << name << " op " << static_cast<int>(op);
            if (const Value* p = m.ObjectAt("params"))
                std::cerr << " " << p->Int("message_type").value_or(-1) << " " << p->String("message").value_or("")
                          << p->String("reason").value_or("");
            std::cerr << "\n";
        }
        switch (op) {
            case Op::LoginError:
                // Compared as a number: code 16 is no "already logged in".
                if (m.Int("code").value_or(0) == online::ERROR_NAME_TAKEN && !name.empty()) {
                    name.clear();
                    connection.Login("");
                    return;
                }
                failure = "login refused: " + m.String("text").value_or("");
                return;
            case Op::LoginOk:
                name = m.String("name").value_or(name);
                connection.Subscribe(group);
                return;
            case Op::GroupSubscribed:
                // A fresh list after a move to another node is no answer to our subscription.
                if (m.Bool("refresh").value_or(false)) return;
                if (create) {
                    connection.CreateRoom(roomName, password, group, gameType == 6 ? "varnokDifferenzler" : "varnok",
                                          RoomVariables());
                } else {
                    connection.JoinRoom(roomName, password);
                }
                return;
            case Op::RoomCreateError: failure = "room not created: " + m.String("text").value_or(""); return;
            case Op::RoomJoinError: {
                const std::string text = m.String("text").value_or("");
                // The creator may not be there yet.
                if (text.rfind("No room named", 0) == 0 && joinTries++ < 100) {
                    retryJoinAt = Now() + 0.2;
                    return;
                }
                failure = "room not joined: " + text;
                return;
            }
            case Op::Warning:
                if (m.String("text").value_or("") != "Missing room name" && !table) failure = "warning: " + m.String("text").value_or("");
                return;
            case Op::RoomJoined: OnRoomJoined(m); return;
            case Op::UserEntered:
                ++users;
                if (const Value* u = m.ObjectAt("user")) ShowUser(*u);
                MaybeStart();
                return;
            case Op::UserLeft:
                --users;
                if (const Value* u = m.ObjectAt("user"); u && table) {
                    const int seat = static_cast<int>(u->Int("pid").value_or(0)) - 1;
                    if (seat >= 0 && seat < 4) table->Board().SetPlayerName("Comp" + std::to_string(seat + 1), seat);
                }
                return;
            case Op::UserVariablesUpdated:
                if (const Value* u = m.ObjectAt("user")) ShowUser(*u);
                return;
            case Op::ExtensionResponse: {
                const std::string cmd = m.String("cmd").value_or("");
                const Value* params = m.ObjectAt("params");
                if (cmd == "server_message" && params && table) {
                    const int type = static_cast<int>(params->Int("message_type").value_or(-1));
                    const std::string message = params->String("message").value_or("");
                    if (type == MessageNumber(MessageType::RestoreScore)) ++restores;
                    table->ClientInput().ProcessServerRequest(type, message);
                    // What the message shows (a card moving in) is over before the next one.
                    loop.Advance(0.1);
                    if (trace) std::cerr << "  state " << StateName(table->Client().CurrentState()) << "\n";
                } else if (cmd == "request_refused" && params) {
                    ++refusals;
                    std::cerr << "varnok-tool online-join: refused: " << params->String("reason").value_or("") << "\n";
                }
                return;
            }
            case Op::PublicMessageEvent: ++chats; return;
            case Op::Redirect: ++moves; return;
            case Op::ObjectMessage:
                // The trust values per seat, as the carpet would show them.
                if (const Value* o = m.ObjectAt("object"))
                    for (const auto& [key, value] : o->AsObject())
                        if (value.IsInt() && key.size() == 1 && key[0] >= '0' && key[0] <= '3')
                            trust[key[0] - '0'] = static_cast<int>(value.AsInt());
                return;
            default: return;
        }
    }

    Value RoomVariables() {
        Value v = Value::MakeObject();
        const std::vector<int> creatorFactors = CreatorFactors();
        v.Set("game_type", gameType);
        v.Set("weis_settings", preferences.Get(Keys::WEISEN) == "1" ? 1 : 0);
        const int targetType = gameType == 6 ? 0 : preferences.Get(Keys::TARGET_TYPE);
        v.Set("end_type", targetType);
        v.Set("end_points", ScoreBoardSettings::StoredTarget(preferences, gameType).value);
        std::string factors;
        if (gameType != 6)
            for (std::size_t k = 0; k < 8; ++k) {
                int f = k < creatorFactors.size() ? creatorFactors[k] : 1;
                if (k < 4 && f == 0) f = 1;
                factors += (k ? "," : "") + std::to_string(f);
            }
        v.Set("color_factors", factors);
        return v;
    }

    // The factors the creator's own table would play with.
    std::vector<int> CreatorFactors() {
        FrameLoop scratchLoop;
        TableSceneOptions options;
        options.sceneName = SceneOfGroup(group);
        Preferences copy = preferences;
        copy.Set(Keys::GAME_MODE, GAME_MODE_OFFLINE);
        TableScene t(scratchLoop, copy, texts, options);
        return t.Board().colorFactors;
    }

    void OnRoomJoined(const Value& m) {
        const Value* room = m.ObjectAt("room");
        if (!room) return;
        roomId = static_cast<int>(room->Int("id").value_or(0));
        const Value* vars = room->ObjectAt("vars");
        const std::int64_t me = m.Int("me").value_or(0);
        int mySeat = 0;
        users = 0;
        if (const Value* list = m.ListAt("userList"))
            for (const Value& u : list->AsList()) {
                ++users;
                if (u.Int("id").value_or(-1) == me) mySeat = static_cast<int>(u.Int("pid").value_or(1)) - 1;
            }
        connection.Unsubscribe(group);
        preferences.Set(Keys::GAME_MODE, GAME_MODE_ONLINE);
        preferences.Set(Keys::MY_NAME, name);
        if (vars) {
            const int type = static_cast<int>(vars->Int("game_type").value_or(0));
            if (IsSchieber(type)) (void)ApplyTableSetting(preferences, "GameType=" + std::to_string(type));
            (void)ApplyTableSetting(preferences, std::string("Weisen=") + (vars->Int("weis_settings").value_or(0) ? "1" : "0"));
        }
        TableSceneOptions options;
        options.sceneName = SceneOfGroup(group);
        table = std::make_unique<TableScene>(loop, preferences, texts, options);
        table->Parts().record.enabled = false;
        ScoreBoardModel& board = table->Board();
        if (vars) {
            board.targetType = static_cast<int>(vars->Int("end_type").value_or(0));
            board.SetTarget(
                board.settings.TargetOf(static_cast<int>(vars->Int("end_points").value_or(board.target.value))));
            if (!IsDifferenzler(board.gameType)) {
                std::vector<int> factors;
                std::string field;
                const std::string text = vars->String("color_factors").value_or("") + ",";
                for (char c : text) {
                    if (c == ',') {
                        factors.push_back(field.empty() ? 0 : std::atoi(field.c_str()));
                        field.clear();
                    } else {
                        field += c;
                    }
                }
                if (factors.size() == 8) board.colorFactors = factors;
            }
        }
        GameController& client = table->Client();
        client.myPlayerNumber = mySeat;
        client.Seat(mySeat).playerType = PlayerController::multiClient;
        GameController::Links links = client.GetLinks();
        links.routes.gameServer = this;
        client.SetLinks(links);
        seat = std::make_unique<ComputerSeat>(*table);
        table->afterMessage = [this](int number, const std::string& payload) { AfterMessage(number, payload); };
        table->Parts().newGameDialog.onShow = [this] { gameOver = true; };
        if (create) client.currentState = State::ReadyToStart;
        if (const Value* list = m.ListAt("userList"))
            for (const Value& u : list->AsList()) ShowUser(u);
        Value mine = Value::MakeObject();
        mine.Set("pid", "");
        mine.Set("nick", name);
        mine.Set("stat", "1");
        mine.Set("trust", true);
        connection.SetUserVariables(std::move(mine));
        MaybeStart();
    }

    void ShowUser(const Value& u) {
        if (!table) return;
        const int s = static_cast<int>(u.Int("pid").value_or(0)) - 1;
        if (s < 0 || s > 3) return;
        std::string shown = u.String("name").value_or("");
        if (const Value* vars = u.ObjectAt("vars"))
            if (auto nick = vars->String("nick"); nick && !nick->empty()) shown = *nick;
        table->Board().SetPlayerName(shown, s);
    }

    void MaybeStart() {
        if (!create || started || !table || users < 4) return;
        started = true;
        table->Client().ScreenTouched();
    }

    void AfterMessage(int number, const std::string& payload) {
        const int me = table->Client().myPlayerNumber;
        const auto fieldAt = [&](std::size_t index) {
            std::size_t start = 0;
            for (std::size_t k = 0; k < index; ++k) {
                start = payload.find(',', start);
                if (start == std::string::npos) return -99;
                ++start;
            }
            return std::atoi(payload.c_str() + start);
        };
        std::string moment;
        switch (static_cast<MessageType>(number)) {
            case MessageType::AskTrumpf:
                if (fieldAt(1) == me) moment = "trumpf";
                break;
            case MessageType::AskAnsage:
                if (fieldAt(0) == me) moment = "ansage";
                break;
            case MessageType::NewSpiel: moment = "round"; break;
            case MessageType::PartieResult:
                result = LanResult::Of(*table, me, name);
                gameOver = true;
                break;
            default: break;
        }
        if (!moment.empty() && moment == dieOn) std::raise(SIGKILL);
        if (!moment.empty() && moment == dropOn) Drop();
        seat->OnMessage(number, payload);
    }

    double Now() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count(); }

    online::Connection connection;
    FrameLoop loop;
    Preferences preferences;
    Localisation texts;
    std::unique_ptr<TableScene> table;
    std::unique_ptr<ComputerSeat> seat;
    std::string name, group = "Varnok", roomName = "Varnok", password, dropOn, dieOn;
    std::string token;  // a signed-in player's game token
    std::array<int, 4> trust{-1, -1, -1, -1};  // the last trust values seen (-1: none)
    bool create = false;
    bool trace = std::getenv("VARNOK_ONLINE_TRACE") != nullptr;
    int gameType = 0;
    int roomId = 0;
    int users = 0;
    int joinTries = 0;
    double retryJoinAt = -1;
    bool started = false;
    bool gameOver = false;
    bool dropped = false;
    int reconnections = 0, resumes = 0, restores = 0, refusals = 0, chats = 0, moves = 0;
    std::optional<LanResult> result;
    std::string failure;
    std::chrono::steady_clock::time_point begun = std::chrono::steady_clock::now();
};

int RunOnlineJoin(int argc, char** argv) {
    online::ConnectionSettings settings;
    std::string group = "Varnok", roomName = "Varnok", password, name, dropOn, dieOn, token;
    bool create = false;
    std::vector<std::string> sets;
    int timeoutSeconds = 600;
    std::string addresses;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        std::string_view text;
        const auto value = [&] {
            if (i + 1 >= argc) return false;
            text = argv[++i];
            return true;
        };
        const auto moment = [&](std::string& out, const char* flag) {
            if (!value() || (text != "card" && text != "trumpf" && text != "ansage" && text != "round"))
                return Refuse(std::string(flag) + " needs card, trumpf, ansage or round"), false;
            out = text;
            return true;
        };
        if (arg == "--port") {
            if (!value() || !ParseNumber(text, settings.port) || settings.port < 1 || settings.port > 65535)
                return Refuse("--port needs a port from 1 to 65535");
        } else if (arg == "--group") {
            if (!value() || (text != "Varnok" && text != "Coiffeur" && text != "Differenzler"))
                return Refuse("--group needs Varnok, Coiffeur or Differenzler");
            group = text;
        } else if (arg == "--room") {
            if (!value()) return Refuse("--room needs a name");
            roomName = text;
        } else if (arg == "--create") {
            create = true;
        } else if (arg == "--password") {
            if (!value()) return Refuse("--password needs a value");
            password = text;
        } else if (arg == "--name") {
            if (!value()) return Refuse("--name needs a value");
            name = text;
        } else if (arg == "--set") {
            if (!value()) return Refuse("--set needs KEY=VALUE");
            sets.emplace_back(text);
        } else if (arg == "--drop-on") {
            if (!moment(dropOn, "--drop-on")) return 2;
        } else if (arg == "--die-on") {
            if (!moment(dieOn, "--die-on")) return 2;
        } else if (arg == "--tls") {
            settings.tls = true;
        } else if (arg == "--trust") {
            if (!value()) return Refuse("--trust needs a certificate file");
            settings.trustFile = text;
        } else if (arg == "--token-file") {
            // A file, not an argument: a token on the command line is visible to every user.
            if (!value()) return Refuse("--token-file needs a file");
            std::ifstream in{std::string(text)};
            if (!in || !std::getline(in, token) || token.empty()) return Refuse("cannot read a token from " + std::string(text));
        } else if (arg == "--timeout") {
            if (!value() || !ParseNumber(text, timeoutSeconds) || timeoutSeconds < 1)
                return Refuse("--timeout needs a whole number of seconds, at least 1");
        } else if (arg == "--help" || arg == "-h") {
            std::cout << "usage: varnok-tool " << USAGE << "\n";
            return 0;
        } else if (!arg.empty() && arg[0] != '-' && addresses.empty()) {
            addresses = arg;
        } else {
            return Refuse("unknown argument \"" + std::string(arg) + "\"\nusage: varnok-tool " + USAGE);
        }
    }
    // One host (the port from --port) or the cluster's nodes, tried in turn.
    if (!addresses.empty()) {
        std::string error;
        auto list = online::ParseAddressList(addresses, error, settings.port);
        // A bare IPv6 host is one host, not a list.
        if (list) settings.addresses = *list;
        else if (addresses.find(',') == std::string::npos) settings.host = addresses;
        else return Refuse(error);
    }
    OnlineSeat seat(settings);
    for (const auto& s : sets)
        if (auto error = ApplyTableSetting(seat.preferences, s)) return Refuse(*error);
    seat.group = group;
    seat.roomName = roomName;
    seat.password = password;
    seat.create = create;
    seat.name = name;
    seat.dropOn = dropOn;
    seat.dieOn = dieOn;
    seat.token = token;
    seat.gameType = group == "Coiffeur" ? 5 : group == "Differenzler" ? 6 : seat.preferences.Get(Keys::GAME_TYPE);
    seat.connection.Connect();
    double nextHeartbeat = 15;
    while (!seat.gameOver) {
        if (!seat.failure.empty()) {
            nlohmann::ordered_json out;
            out["seat"] = seat.table ? seat.table->Client().myPlayerNumber : -1;
            out["name"] = seat.name;
            out["error"] = seat.failure;
            std::cout << out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << std::endl;
            return 3;
        }
        if (seat.Now() > timeoutSeconds) {
            std::cerr << "varnok-tool online-join: the game did not end within " << timeoutSeconds << " seconds\n";
            return 1;
        }
        if (seat.retryJoinAt >= 0 && seat.Now() >= seat.retryJoinAt) {
            seat.retryJoinAt = -1;
            seat.connection.JoinRoom(seat.roomName, seat.password);
        }
        if (seat.table && seat.Now() >= nextHeartbeat) {
            nextHeartbeat = seat.Now() + 15;
            seat.connection.SendExtension("HB", "", seat.roomId);
        }
        const int events = seat.connection.Poll([&](const Event& e) { seat.OnEvent(e); });
        const bool busy = seat.seat && !seat.seat->WaitsForNetwork();
        if (!events) seat.connection.Wait(std::chrono::milliseconds(busy ? 1 : 20));
        if (seat.table) seat.loop.Advance(0.1);
    }
    if (!seat.result) {
        std::cout << "{\"seat\":-1,\"error\":\"no result\"}" << std::endl;
        return 1;
    }
    nlohmann::ordered_json out = nlohmann::ordered_json::parse(seat.result->ToJson());
    out["reconnections"] = seat.reconnections;
    out["resumes"] = seat.resumes;
    out["restores"] = seat.restores;
    const auto counts = seat.connection.Counts();
    out["lost"] = counts.lost;
    out["duplicated"] = counts.duplicated;
    out["moves"] = seat.moves;
    out["node"] = seat.connection.CurrentAddress();
    out["trust"] = seat.trust;
    std::cout << out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << std::endl;
    seat.connection.Logout();
    seat.connection.Wait(std::chrono::milliseconds(100));
    return 0;
}

const bool registered = RegisterSubcommand({"online-join", USAGE, RunOnlineJoin});

}  // namespace
}  // namespace varnok::tool
