// A table scene's link to varnok-server.
#include "onlinegame/SFSController.h"

#include <charconv>
#include <utility>

#include "authority/MessageTable.h"
#include "dialogs/DialogContext.h"
#include "onlinegame/AvatarAddress.h"
#include "onlinegame/RefusalTexts.h"
#include "onlinegame/TableSounds.h"
#include "platform/Debug.h"
#include "platform/Localisation.h"
#include "platform/PreferenceKeys.h"
#include "platform/Preferences.h"
#include "rules/Types.h"
#include "scoring/ScoreBoardModel.h"
#include "table/AutoPlayTimer.h"
#include "table/GameController.h"
#include "table/ScoreBoardController.h"
#include "table/TableScene.h"

namespace varnok {

using online::Event;
using online::Op;
using wire::Value;

namespace {

// The server's commands of the table's requests; any other request is not sent.
const char* CommandOf(int messageId) {
    // HandleGameRequest takes chat out before it asks here. A null result makes it send nothing.
    switch (messageId) {
        case 27: return "GAME_START";
        case 52: return "CLIENT_CARD";
        case 53: return "CLIENT_TRUMPF";
        case 55: return "RECEIPT";
        case 56: return "SEND_HB";
        case 57: return "CLIENT_ANSAGE";
        case 60: return "GAME_STOP";
        case 61: return "GAME_CONTINUE";
        default: return nullptr;
    }
}

// The nick a player set for himself wins over the name the server knows him by; an empty nick
// counts as none.
std::string ShownName(const Value& user) {
    std::string shown = user.String("name").value_or("");
    if (const Value* vars = user.ObjectAt("vars"))
        if (auto nick = vars->String("nick"); nick && !nick->empty()) shown = *nick;
    return shown;
}

// The server counts seats from 1, the table from 0: pid 4 is seat 3. A missing pid gives -1, so
// the result needs a range check before it indexes anything.
int SeatOf(const Value& user) { return static_cast<int>(user.Int("pid").value_or(0)) - 1; }

}  // namespace

// Returns the error text, or nothing on success. Host and port are written only at the very end,
// so a refused text leaves both as they were. The port passed in is the default when the text
// names none.
std::optional<std::string> ParseServerAddress(std::string_view text, std::string& host, int& port) {
    if (text.empty()) return "--server needs HOST or HOST:PORT";
    std::string_view name = text;
    std::string_view portText;
    if (text.front() == '[') {
        const auto close = text.find(']');
        if (close == std::string_view::npos) return "--server: \"" + std::string(text) + "\" lacks its closing ]";
        // The brackets themselves are not part of the host; after the closing one only a colon and
        // a port may follow.
        name = text.substr(1, close - 1);
        const std::string_view rest = text.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') return "--server: \"" + std::string(text) + "\" is not HOST[:PORT]";
            portText = rest.substr(1);
            if (portText.empty()) return "--server: the port after \":\" is missing";
        }
    } else if (const auto colon = text.find(':'); colon != std::string_view::npos) {
        // With a second colon it cannot be told which one starts the port, hence the brackets.
        if (text.find(':', colon + 1) != std::string_view::npos)
            return "--server: write an IPv6 address in brackets, [ADDRESS]:PORT";
        name = text.substr(0, colon);
        portText = text.substr(colon + 1);
        if (portText.empty()) return "--server: the port after \":\" is missing";
    }
    if (name.empty()) return "--server: the host is missing";
    for (char c : name)
        if (static_cast<unsigned char>(c) <= 0x20 || c == '/' || c == '@')
            return "--server: \"" + std::string(name) + "\" is no host name";
    int number = port;
    if (!portText.empty()) {
        const auto [end, error] = std::from_chars(portText.data(), portText.data() + portText.size(), number);
        // The number must use up the whole text: "80x" reads as 80 but stops at the x and is
        // refused. 0 and 65536 fail the range test.
        if (error != std::errc() || end != portText.data() + portText.size() || number < 1 || number > 65535)
            return "--server: the port \"" + std::string(portText) + "\" is not 1 to 65535";
    }
    host = std::string(name);
    port = number;
    return std::nullopt;
}

// Every other scene plays in the "Varnok" group. The names must match the groups that
// OnlineRoomProbe asks for, or the menu would count other rooms than the lobby lists.
std::string SFSController::GroupOfScene(const std::string& sceneName) {
    if (sceneName == "CoiffeurScene") return "Coiffeur";
    if (sceneName == "DifferenzlerScene") return "Differenzler";
    return "Varnok";
}

// Puts itself in as the table's route to the server, sets up the connection and has it polled each
// frame. Connecting starts at once, or after a game token has been fetched.
SFSController::SFSController(TableScene& tableScene, FrameLoop& frameLoop, const Localisation& localisation,
                             OnlineOptions onlineOptions)
    : table(tableScene), loop(frameLoop), texts(localisation), options(std::move(onlineOptions)) {
    group = GroupOfScene(table.Client().SceneName());
    GameController& client = table.Client();
    // SetLinks takes the whole set, so the present links are read, changed in one place and put
    // back. The destructor undoes this in the same way.
    GameController::Links links = client.GetLinks();
    links.routes.gameServer = this;
    client.SetLinks(links);
    online::ConnectionSettings settings;
    settings.host = options.host;
    settings.port = options.port;
    settings.tls = options.tls;
    settings.trustFile = options.trustFile;
    settings.reconnectSeconds = options.reconnectSeconds;
    connection = std::make_unique<online::Connection>(std::move(settings));
    // The server's events reach OnEvent only through this call, that is, once a frame.
    poll = loop.OnFrame([this](float) {
        if (connection) connection->Poll([this](const Event& e) { OnEvent(e); });
    });
    showAvatar = client.GetPreferences().Get(Keys::SHOW_AVATAR);
    if (links.stateLine) links.stateLine->ShowText(Text("SfsStateConnecting"));
    // A token already given, or no way to fetch one, means there is nothing to wait for.
    if (!options.fetchToken || !options.token.empty()) {
        connection->Connect();
        return;
    }
    options.fetchToken([this, alive = std::weak_ptr<int>(life)](const std::string& token, const std::string& error) {
        // The answer may come after this table is gone. The weak pointer is tested first because
        // phase may be read only while the object lives; the second test drops an answer that
        // comes after the link was given up.
        if (!alive.lock() || phase != Phase::Connecting) return;
        // An empty token is how the fetch reports failure; the table then goes back to the menu
        // with the reason.
        if (token.empty()) {
            Lose(DialogContext::Fill(Text("SfsNoGameToken"), error));
            return;
        }
        options.token = token;
        connection->Connect();
    });
}

// Silent without a sound player or with the sound preference off.
void SFSController::PlaySound(int sound) {
    if (sounds && table.Client().GetPreferences().Get(Keys::SOUND)) sounds->Play(static_cast<TableSounds::Sound>(sound));
}

// The timer and the frame callback stop first, so neither runs into an object being taken apart.
// Then the route is withdrawn, and last comes the logout with its short wait.
SFSController::~SFSController() {
    heartbeat.Cancel();
    poll.Reset();
    GameController::Links links = table.Client().GetLinks();
    // Another controller may have taken the route since; its entry must stay.
    if (links.routes.gameServer == this) {
        links.routes.gameServer = nullptr;
        table.Client().SetLinks(links);
    }
    // No logout is due in two cases: Lose has already disconnected, or no login was ever sent.
    if (connection && phase != Phase::Left && phase != Phase::Connecting) {
        // The server frees the name when it ends the session after a logout, and then closes
        // the connection; a socket closed by us first is a drop it waits out, and the next
        // table would find the name taken (a guest's name, or a refusal for a signed-in player).
        connection->Logout();
        const auto end = std::chrono::steady_clock::now() + LOGOUT_WAIT;
        bool closed = false;
        // Blocks in steps of about 10 ms until the connection ends or LOGOUT_WAIT has passed.
        // Events polled here do not go to OnEvent; only the end of the connection matters now.
        while (!closed && std::chrono::steady_clock::now() < end) {
            connection->Wait(std::chrono::milliseconds(10));
            connection->Poll([&](const Event& e) {
                if (e.kind == Event::Kind::ConnectionLost || e.kind == Event::Kind::ConnectionFailed ||
                    e.kind == Event::Kind::Reconnecting)
                    closed = true;
            });
        }
    }
    connection.reset();
}

std::string SFSController::Text(const char* key) const { return texts.Get(key); }

// The text sent starts with the request's number, a comma and then the message, so request 52 with
// "x" travels as "52,x".
void SFSController::HandleGameRequest(int messageId, const std::string& message) {
    if (!connection || phase == Phase::Left) return;
    const std::string text = std::to_string(messageId) + "," + message;
    // Before a room is joined there is nobody to send to; the library keeps every request
    // made while it reconnects and sends it once the session resumes, so none is lost.
    if (phase != Phase::InRoom) {
        Debug::Log("SFSController: no room yet, request " + std::to_string(messageId) + " dropped");
        return;
    }
    // Chat goes out as a public message to the room; the other requests need a command from
    // CommandOf.
    if (messageId == MessageNumber(MessageType::Chat)) {
        connection->SendPublicMessage(text, roomId);
        return;
    }
    if (const char* command = CommandOf(messageId)) connection->SendExtension(command, text, roomId);
}

// Works from the lobby and also while an earlier request is unanswered. The creator flag is set
// before the server replies, because OnRoomJoined looks at it to tell the two ways in apart.
void SFSController::CreateRoom(const std::string& name, const std::string& password) {
    if (phase != Phase::Lobby && phase != Phase::Joining) return;
    creator = true;
    phase = Phase::Joining;
    const int gameType = table.Board().gameType;
    connection->CreateRoom(name, password, group, gameType == 6 ? "varnokDifferenzler" : "varnok", RoomVariables());
    // Set from the request; OnRoomJoined sets it as well if the server reports a password.
    table.Client().isRoomPasswordProtected = !password.empty();
}

// Clears the creator flag that an earlier refused CreateRoom may have left; otherwise this table
// would act as the room's host.
void SFSController::JoinRoom(const std::string& name, const std::string& password) {
    if (phase != Phase::Lobby && phase != Phase::Joining) return;
    creator = false;
    phase = Phase::Joining;
    connection->JoinRoom(name, password);
}

// The settings the other tables take over in ApplyRoomVariables, so the names and the form of the
// factors must match there.
Value SFSController::RoomVariables() const {
    const ScoreBoardModel& board = table.Board();
    Value v = Value::MakeObject();
    v.Set("game_type", board.gameType);
    v.Set("weis_settings", board.weisSetting);
    v.Set("end_type", board.targetType);
    v.Set("end_points", board.target.value);
    std::string factors;
    // Type 6 sends an empty string of factors.
    if (board.gameType != 6)
        for (std::size_t k = 0; k < 8; ++k) {
            int f = k < board.colorFactors.size() ? board.colorFactors[k] : 1;
            // Missing factors count as 1, and a 0 among the first four becomes 1, while a later 0
            // stays. Factors 0, 2, 3 are thus sent as "1,2,3,1,1,1,1,1".
            if (k < 4 && f == 0) f = 1;
            factors += (k ? "," : "") + std::to_string(f);
        }
    v.Set("color_factors", factors);
    return v;
}

// Ends the link for good and returns to the menu. The phase changes first, so a second call does
// nothing and OnEvent ignores what still arrives. The connection is closed but not destroyed,
// because this can run inside its own Poll.
void SFSController::Lose(const std::string& reason) {
    if (phase == Phase::Left) return;
    phase = Phase::Left;
    leaveNotice = reason;
    heartbeat.Cancel();
    if (connection) connection->Disconnect();
    if (onLost) onLost();
    table.Client().BackToMenuScene();
}

// Besides the seat of a player, callers pass -1 for lines from "Admin" and 99 for notices about
// the connection.
void SFSController::ChatLine(const std::string& sender, const std::string& text, int seat) {
    if (onChat) onChat(sender, text, seat);
}

void SFSController::OnEvent(const Event& e) {
    // One Poll may deliver more events after the one that led to Lose.
    if (phase == Phase::Left) return;
    switch (e.kind) {
        case Event::Kind::Connected: {
            phase = Phase::LoggingIn;
            // Started with the connection but silent until a room is joined, as the beat is
            // addressed to the room.
            heartbeat = loop.Repeat(HEARTBEAT_SECONDS, [this] {
                if (connection && phase == Phase::InRoom) connection->SendExtension("HB", "", roomId);
            });
            // The name given in the options comes first, then the player's stored name, then the
            // default in his language.
            std::string name = options.loginName;
            if (name.empty()) name = table.Client().GetPreferences().Get(Keys::MY_NAME);
            if (name.empty()) name = Text("defaultPlayerName");
            connection->Login(name, options.token);
            if (auto* line = table.Client().GetLinks().stateLine) line->ShowText(Text("SfsStateLogin"));
            return;
        }
        case Event::Kind::ConnectionFailed: Lose(Text("SfsConnectionFailed") + "\n" + e.text); return;
        case Event::Kind::ConnectionLost: Lose(Text("SfsConnectionLost") + "\n" + e.text); return;
        // The phase stays as it is while the library reconnects, so requests made in a room are
        // still passed on to it.
        case Event::Kind::Reconnecting: ChatLine("", "Try to reconnect", 99); return;
        case Event::Kind::Resumed: ChatLine("", "Connection resume", 99); return;
        case Event::Kind::Message: OnMessage(e.message); return;
    }
}

// An update removes the old entry and appends the new one, so a room appears once but moves to the
// end of the list. For a removal only the id is read.
void SFSController::UpdateRoom(const Value& r, bool removed) {
    const int id = static_cast<int>(r.Int("id").value_or(0));
    for (auto it = rooms.begin(); it != rooms.end(); ++it)
        if (it->id == id) {
            rooms.erase(it);
            break;
        }
    if (!removed) {
        OnlineRoom room;
        room.id = id;
        room.name = r.String("name").value_or("");
        room.users = static_cast<int>(r.Int("users").value_or(0));
        room.isPrivate = r.Bool("password").value_or(false);
        room.hidden = r.Bool("hidden").value_or(false);
        if (const Value* vars = r.ObjectAt("vars")) {
            // The lobby does not list a room with type -1.
            room.gameType = static_cast<int>(vars->Int("game_type").value_or(-1));
            room.endType = static_cast<int>(vars->Int("end_type").value_or(0));
            room.endPoints = static_cast<int>(vars->Int("end_points").value_or(0));
            room.weis = vars->Int("weis_settings").value_or(0) != 0;
        }
        rooms.push_back(std::move(room));
    }
}

// Carries the table from login to room: LoginOk subscribes to the group, GroupSubscribed opens the
// lobby, RoomJoined enters the room. Messages about players, play and chat count only once in a
// room. A frame without "op" is taken as 0.
void SFSController::OnMessage(const Value& m) {
    const auto op = static_cast<Op>(m.Int("op").value_or(0));
    switch (op) {
        case Op::LoginError:
            // A name already in the zone: once more as a guest, whom the server names. A
            // signed-in player is told instead: he would lose his account's results unasked.
            if (m.Int("code").value_or(0) == online::ERROR_NAME_TAKEN && !triedGuest && options.token.empty()) {
                // Set before the second login, so a refusal of that one ends in Lose instead of
                // another try.
                triedGuest = true;
                connection->Login("");
                return;
            }
            Lose(Text("SfsLoginRefused") + "\n" + LoginRefusalText(m, texts));
            return;
        case Op::LoginOk:
            // Kept for OnRoomJoined, which shows it when the player has stored no name of his own.
            loginName = m.String("name").value_or("");
            loginPid = m.Int("pid").value_or(0);
            connection->Subscribe(group);
            return;
        case Op::GroupSubscribed:
            // The reply holds the full list of the group, so older entries must not survive beside
            // it.
            rooms.clear();
            if (const Value* list = m.ListAt("rooms"))
                for (const Value& r : list->AsList()) UpdateRoom(r, false);
            phase = Phase::Lobby;
            if (auto* line = table.Client().GetLinks().stateLine) line->ShowText(Text("SfsStateJoinRoom"));
            if (onRoomsChanged) onRoomsChanged();
            if (!options.roomName.empty() && !firstListDone) {
                // The room named in the options is tried only once. If it is refused, the player
                // stays in the lobby, and a later list does not start the attempt again.
                firstListDone = true;
                if (options.create) CreateRoom(options.roomName, options.password);
                else JoinRoom(options.roomName, options.password);
            }
            return;
        case Op::RoomAdded:
        case Op::RoomUpdated:
        case Op::RoomRemoved:
            // A removal names the room in the frame itself.
            if (const Value* r = op == Op::RoomRemoved ? &m : m.ObjectAt("room")) {
                UpdateRoom(*r, op == Op::RoomRemoved);
                if (onRoomsChanged) onRoomsChanged();
            }
            return;
        case Op::RoomCreateError:
        case Op::RoomJoinError:
            // The attempt is over and the lobby is open again; outside Joining the phase must not
            // be touched, or a table in a room would fall out of it.
            if (phase == Phase::Joining) phase = Phase::Lobby;
            if (onRefusal) onRefusal(RoomRefusalText(m, texts));
            return;
        case Op::Warning: {
            const std::string text = m.String("text").value_or("");
            // This refusal is recognised by its English wording alone. If that changed, the
            // warning would merely be logged and the phase would remain Joining.
            if (text.find("Missing room name") != std::string::npos) {
                if (phase == Phase::Joining) phase = Phase::Lobby;
                if (onRefusal) onRefusal("Missing room name");
                return;
            }
            // The server says what it refused; the game goes on.
            Debug::Log("SFSController: warning from the server: " + text);
            return;
        }
        case Op::RoomJoined: OnRoomJoined(m); return;
        case Op::UserEntered:
            if (phase != Phase::InRoom) return;
            if (const Value* u = m.ObjectAt("user")) {
                // Goes on from the number OnRoomJoined counted, which includes this player;
                // MaybeStart compares it with SEATS.
                ++users;
                ShowUser(*u);
                ChatLine("Admin", ShownName(*u) + " " + Text("playerHasJoinRoom"), -1);
                PlaySound(TableSounds::JOIN);
            }
            MaybeStart();
            return;
        case Op::UserLeft:
            if (phase != Phase::InRoom) return;
            if (const Value* u = m.ObjectAt("user")) UserLeft(*u);
            return;
        case Op::UserVariablesUpdated:
            if (phase != Phase::InRoom) return;
            // A nick or picture may arrive after the player has entered. The number of users does
            // not change here.
            if (const Value* u = m.ObjectAt("user")) ShowUser(*u);
            return;
        case Op::ExtensionResponse: {
            if (phase != Phase::InRoom) return;
            const std::string cmd = m.String("cmd").value_or("");
            const Value* params = m.ObjectAt("params");
            GameController& client = table.Client();
            // The game itself comes this way: the number and text go to the same input that
            // handles the table's requests, and only if both are present.
            if (cmd == "server_message" && params) {
                const auto type = params->Int("message_type");
                const auto payload = params->String("message");
                if (type && payload) table.ClientInput().ProcessServerRequest(static_cast<int>(*type), *payload);
            } else if (cmd == "game_stop") {
                HoldForStop();
                if (auto* line = client.GetLinks().stateLine) line->ShowText(Text("GameStopped"));
            } else if (cmd == "game_continue") {
                EndStopHold();
                if (auto* line = client.GetLinks().stateLine) line->ShowMessage(0);
            } else if (cmd == "request_refused" && params) {
                Debug::Log("SFSController: refused: " + params->String("reason").value_or(""));
            }
            return;
        }
        case Op::PublicMessageEvent: {
            if (phase != Phase::InRoom || !m.ObjectAt("sender")) return;
            const int seat = SeatOf(*m.ObjectAt("sender"));
            std::string text = m.String("text").value_or("");
            // "26," the sender's name as the server knows it, a line feed, the text; the text
            // is shown whole, commas and ": " included.
            if (text.rfind("26,", 0) == 0) text = text.substr(3);
            std::string sender;
            // Only the first line feed divides: "26,Guest\nhello: all" gives sender "Guest" and
            // text "hello: all". Without one the sender stays empty and the whole text is shown.
            if (const auto lf = text.find('\n'); lf != std::string::npos) {
                sender = text.substr(0, lf);
                text = text.substr(lf + 1);
            }
            ChatLine(sender, text, seat);
            return;
        }
        case Op::AdminMessage:
        case Op::ModeratorMessage:
            ChatLine("Admin", m.String("text").value_or(""), -1);
            return;
        case Op::ObjectMessage: {
            if (phase != Phase::InRoom || !table.Board().showTrustSmiley) return;
            const Value* object = m.ObjectAt("object");
            if (!object) return;
            for (int seat = 0; seat < SEATS; ++seat)
                if (auto trust = object->Int(std::to_string(seat))) {
                    if (onTrust) onTrust(seat, static_cast<int>(*trust));
                    // Kept by the client, so a seat that leaves loses it and a turned table
                    // draws it where the seat now is.
                    table.Client().SetTrustLevel(seat, static_cast<int>(*trust));
                }
            return;
        }
        default: return;
    }
}

// The room's settings replace those of this table, so that all seats play and score by the same
// rules. A missing value keeps the table's own, except the end type, which becomes 0.
void SFSController::ApplyRoomVariables(const Value& vars) {
    ScoreBoardModel& board = table.Board();
    const int type = static_cast<int>(vars.Int("game_type").value_or(board.gameType));
    // A Schieber room may be another Schieber type than this table's stored one.
    if (IsSchieber(type) && IsSchieber(board.gameType)) board.gameType = type;
    board.weisSetting = static_cast<int>(vars.Int("weis_settings").value_or(board.weisSetting));
    board.targetType = static_cast<int>(vars.Int("end_type").value_or(0));
    board.SetTarget(board.settings.TargetOf(static_cast<int>(vars.Int("end_points").value_or(board.target.value))));
    if (IsDifferenzler(board.gameType)) return;
    std::vector<int> factors;
    const std::string text = vars.String("color_factors").value_or("");
    std::size_t start = 0;
    // The end of the text is included on purpose: in "1,2," the piece after the last comma is
    // empty, fails to parse and discards the list. After a proper last number start lies beyond
    // the end and the loop stops.
    while (start <= text.size()) {
        const auto comma = std::min(text.find(',', start), text.size());
        int value = 0;
        const auto [end, error] = std::from_chars(text.data() + start, text.data() + comma, value);
        // Each piece must be a number from end to end; one bad piece drops them all, as half a
        // list would shift factors to the wrong place.
        if (error != std::errc() || end != text.data() + comma) {
            factors.clear();
            break;
        }
        factors.push_back(value);
        start = comma + 1;
    }
    // Anything but eight numbers keeps this table's own factors.
    if (factors.size() == 8) board.colorFactors = factors;
    else Debug::Log("SFSController: the room's color_factors \"" + text + "\" are not eight numbers");
}

// Settles the room and its rules first, then this player's seat, then the other players, and last
// tells the server about this player. The later steps rely on the seat and the user count set
// before them.
void SFSController::OnRoomJoined(const Value& m) {
    const Value* room = m.ObjectAt("room");
    if (!room) return;
    phase = Phase::InRoom;
    roomId = static_cast<int>(room->Int("id").value_or(0));
    roomName = room->String("name").value_or("");
    myUserId = m.Int("me").value_or(-1);
    // The list of open rooms is of no use at a table, so its updates are ended.
    connection->Unsubscribe(group);
    rooms.clear();
    GameController& client = table.Client();
    table.BoardView().SetRoomName(roomName);
    if (const Value* vars = room->ObjectAt("vars")) ApplyRoomVariables(*vars);
    int mySeat = 0;
    users = 0;
    if (const Value* list = m.ListAt("userList"))
        for (const Value& u : list->AsList()) {
            ++users;
            if (u.Int("id").value_or(-1) == myUserId) mySeat = SeatOf(u);
        }
    // The seat indexes the players below, so a missing or strange one falls back to 0.
    if (mySeat < 0 || mySeat >= SEATS) mySeat = 0;
    client.myPlayerNumber = mySeat;
    client.Seat(mySeat).playerType = PlayerController::multiClient;
    std::string myName = table.Client().GetPreferences().Get(Keys::MY_NAME);
    if (myName.empty()) myName = loginName;
    table.Board().SetPlayerName(myName, mySeat);
    auto* line = client.GetLinks().stateLine;
    if (creator) {
        // MaybeStart lets the table begin only from this state, which is set for the creator
        // alone.
        client.currentState = State::ReadyToStart;
        // The lobby offers this name again in its name field next time.
        table.Client().GetPreferences().Set(Keys::DEFAULT_ROOM_NAME, roomName);
        if (room->Bool("password").value_or(false)) client.isRoomPasswordProtected = true;
        if (line) line->ShowText(Text("waitingForPlayers"));
        // Invitations while the room waits for players; the first deal hides the button.
        if (TableWidget* invite = client.GetLinks().inviteButton) invite->Show();
    } else if (line) {
        line->ShowText(Text("waitingForPlayers"));
    }
    if (const Value* list = m.ListAt("userList"))
        for (const Value& u : list->AsList())
            if (u.Int("id").value_or(-1) != myUserId) ShowUser(u);
    table.BoardView().ShowPlayerNames();
    Value mine = Value::MakeObject();
    const Preferences& preferences = table.Client().GetPreferences();
    mine.Set("pid", preferences.Get(Keys::LOGIN_USER_ID));
    mine.Set("nick", myName);
    mine.Set("stat", "1");
    mine.Set("trust", table.Board().showTrustSmiley);
    // The picture's address is shared only if this player shows avatars himself. Other tables read
    // "nick" and "url" in ShowName and ShowUser.
    if (showAvatar) mine.Set("url", preferences.Get(Keys::LOGIN_PHOTO_URL));
    connection->SetUserVariables(std::move(mine));
    // The allowance counts on the state line whenever this seat must act.
    table.AutoPlay().StartTimer();
    if (onJoined) onJoined();
    // Last, since it needs the user count, the creator flag and the state set above.
    MaybeStart();
}

void SFSController::ShowUser(const Value& u) {
    const int seat = SeatOf(u);
    // The own seat got its name in OnRoomJoined, and a user without a valid seat has no place to
    // be drawn.
    if (seat < 0 || seat >= SEATS || seat == table.Client().myPlayerNumber) return;
    table.Board().SetPlayerName(ShownName(u), seat);
    table.BoardView().ShowPlayerNames();
    if (!showAvatar) return;
    const Value* vars = u.ObjectAt("vars");
    const std::string url = vars ? vars->String("url").value_or("") : std::string();
    if (url.empty()) return;
    // Another player's text: only an https address is fetched, never a path on this machine.
    if (!IsAvatarAddress(url)) {
        Debug::Log("SFSController: the avatar address of seat " + std::to_string(seat) + " is refused");
        return;
    }
    // Each change of a user's variables comes through here, so an address already set is not set
    // again.
    if (table.Client().AvatarUri(seat) != url) table.Client().SetAvatar(seat, url);
}

void SFSController::UserLeft(const Value& u) {
    const int seat = SeatOf(u);
    // A missing id becomes -2, which cannot match the -1 that myUserId holds when the server sent
    // no "me".
    if (u.Int("id").value_or(-2) == myUserId) return;
    // Counted down before the seat is checked, just as entering counts a user without looking at
    // his seat.
    --users;
    ChatLine("Admin", ShownName(u) + " " + Text("playerHasLeftRoom"), -1);
    PlaySound(TableSounds::LEAVE);
    if (seat < 0 || seat >= SEATS) return;
    // The name counts from 1: seat 2 becomes "Comp3".
    table.Board().SetPlayerName("Comp" + std::to_string(seat + 1), seat);
    table.BoardView().ShowPlayerNames();
    // The computer that takes the seat has neither the leaver's smiley nor his picture.
    table.Client().SetTrustLevel(seat, std::nullopt);
    table.Client().SetAvatar(seat, "");
}

void SFSController::HoldForStop() {
    // The creator's own table stopped itself. Every other seat holds still too: the server
    // takes no move while stopped, so a card played or a timer's move would be refused and the
    // table would show a card the game never had.
    GameController& client = table.Client();
    // A table already stopped must not be held again: heldTurn would become false and EndStopHold
    // could not give the turn back.
    if (client.CurrentState() == State::GameStopped) return;
    AutoPlayTimer& timer = table.AutoPlay();
    // Remembers whether this hold paused the timer; one that was paused before stays so when the
    // game continues.
    heldTimer = !timer.paused;
    if (heldTimer) timer.Pause();
    // Only a seat waiting for the player's card changes its state; the others keep theirs and have
    // nothing to restore.
    heldTurn = client.CurrentState() == State::PlayingHumanCard;
    if (heldTurn) client.currentState = State::GameStopped;
}

void SFSController::EndStopHold() {
    GameController& client = table.Client();
    // The turn is given back only if the table is still in the stopped state, so a state set in
    // the meantime is not overwritten.
    if (heldTurn && client.CurrentState() == State::GameStopped) client.currentState = State::PlayingHumanCard;
    if (heldTimer) client.AutoPlay();
    // With both cleared, a further "game_continue" changes nothing.
    heldTurn = heldTimer = false;
}

void SFSController::MaybeStart() {
    // The creator's table starts as soon as the room is full: nobody else may start it.
    if (!creator || started || users < SEATS) return;
    GameController& client = table.Client();
    if (client.CurrentState() != State::ReadyToStart) return;
    // Stays set, so a player who leaves and another who enters do not bring the prompt up a second
    // time.
    started = true;
    if (auto* line = client.GetLinks().stateLine) line->ShowText(Text("touchScreenToStart"));
}

}  // namespace varnok
