// A table scene's link to varnok-server (game mode 3): connect, log in, the room group of the
// scene, the room list, create or join, the room and user variables, the table's requests as
// extension commands, the server's game messages into the table's client, the heartbeat, and
// the reconnection lines. Everything runs on the table's frame loop.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "online/Connection.h"
#include "scene/FrameLoop.h"
#include "table/TableSceneParts.h"

namespace varnok {

class Localisation;
class TableScene;
class TableSounds;

struct OnlineOptions {
    std::string host = "127.0.0.1";
    int port = online::DEFAULT_PORT;
    bool tls = false;
    std::string trustFile;
    // Empty: the server gives a guest name.
    std::string loginName;
    // A signed-in account's login token.
    std::string token;
    // Signed in: fetches the account's login token before the connection is made; `done` gets
    // the token, or an empty one and why there is none (the table then leaves: a signed-in
    // player never plays on as a guest unasked).
    using TokenDone = std::function<void(const std::string& token, const std::string& error)>;
    std::function<void(TokenDone done)> fetchToken;
    // Without a lobby: the room created or joined as soon as the list has arrived.
    std::string roomName;
    std::string password;
    bool create = false;
    double reconnectSeconds = 60;
};

// "HOST" or "HOST:PORT" (a bracketed IPv6 address may carry a port too); the error text when
// the text is no address.
std::optional<std::string> ParseServerAddress(std::string_view text, std::string& host, int& port);

// One room of the list the lobby shows.
struct OnlineRoom {
    int id = 0;
    std::string name;
    int users = 0;
    bool isPrivate = false;  // joined with a password
    bool hidden = false;     // its game is running: nobody can join
    int gameType = -1;       // -1: the room says none
    int endType = 0;         // 0 points, 1 rounds
    int endPoints = 0;
    bool weis = false;
};

class SFSController : public RequestSink {
public:
    static constexpr double HEARTBEAT_SECONDS = 15.0;
    static constexpr int SEATS = 4;
    // How long leaving the table waits for the server to confirm the logout.
    static constexpr std::chrono::milliseconds LOGOUT_WAIT{1000};

    enum class Phase { Connecting, LoggingIn, Lobby, Joining, InRoom, Left };

    // The table must be of game mode 3 and outlive this; its client's game-server route is
    // this controller until it is destroyed.
    SFSController(TableScene& table, FrameLoop& loop, const Localisation& texts, OnlineOptions options);
    ~SFSController() override;
    SFSController(const SFSController&) = delete;
    SFSController& operator=(const SFSController&) = delete;

    // The table's requests: game requests become the server's commands, 26 a public message.
    void HandleGameRequest(int messageId, const std::string& message) override;

    // The lobby.
    const std::vector<OnlineRoom>& Rooms() const { return rooms; }
    void CreateRoom(const std::string& name, const std::string& password);
    void JoinRoom(const std::string& name, const std::string& password);

    Phase CurrentPhase() const { return phase; }
    const std::string& LoginName() const { return loginName; }
    // The account's player id the server took from the login token; 0 for a guest.
    std::int64_t LoginPid() const { return loginPid; }
    // The join and leave sounds (none: silent); must outlive this.
    void SetSounds(TableSounds* joinLeave) { sounds = joinLeave; }
    int RoomId() const { return roomId; }
    const std::string& RoomName() const { return roomName; }
    bool IsCreator() const { return creator; }
    // What the menu should say once this table has left: why the connection ended; empty
    // when the person left by himself.
    const std::string& LeaveNotice() const { return leaveNotice; }
    online::Connection& Connection() { return *connection; }

    // The room group of a table scene.
    static std::string GroupOfScene(const std::string& sceneName);

    // The list changed (lobby).
    std::function<void()> onRoomsChanged;
    // The server refused a create or a join, or the login: its own words.
    std::function<void(const std::string& text)> onRefusal;
    // A room was entered: the game begins once four are there.
    std::function<void()> onJoined;
    // A chat line (seat index, -1 for the server's own lines).
    std::function<void(const std::string& sender, const std::string& text, int seat)> onChat;
    // The trust value of a seat, from the server's object messages.
    std::function<void(int seat, int trust)> onTrust;
    // The connection is gone for good: the table goes back to the menu with `LeaveNotice()`.
    std::function<void()> onLost;

private:
    void OnEvent(const online::Event& event);
    void OnMessage(const wire::Value& message);
    void OnRoomJoined(const wire::Value& message);
    void ApplyRoomVariables(const wire::Value& vars);
    void ShowUser(const wire::Value& user);
    void UserLeft(const wire::Value& user);
    void MaybeStart();
    // Another seat's table while the room's creator has stopped the game.
    void HoldForStop();
    void EndStopHold();
    void UpdateRoom(const wire::Value& room, bool removed);
    wire::Value RoomVariables() const;
    void Lose(const std::string& reason);
    void PlaySound(int sound);
    void ChatLine(const std::string& sender, const std::string& text, int seat);
    std::string Text(const char* key) const;

    TableScene& table;
    FrameLoop& loop;
    const Localisation& texts;
    OnlineOptions options;
    std::unique_ptr<online::Connection> connection;
    Phase phase = Phase::Connecting;
    std::string group;
    std::string loginName;
    std::string roomName;
    std::string leaveNotice;
    std::vector<OnlineRoom> rooms;
    std::int64_t myUserId = -1;
    std::int64_t loginPid = 0;
    // "ShowAvatar" as it was when the table started.
    bool showAvatar = false;
    TableSounds* sounds = nullptr;
    // Answers of a token fetch for a controller already gone are dropped.
    std::shared_ptr<int> life = std::make_shared<int>(0);
    int roomId = 0;
    int users = 0;
    bool creator = false;
    bool started = false;
    bool firstListDone = false;
    bool triedGuest = false;
    bool heldTurn = false;   // this seat's turn waits for the game to continue
    bool heldTimer = false;  // and so does its allowance
    std::map<std::int64_t, int> seatOfUser;
    Subscription poll;
    Routine heartbeat;
};

}  // namespace varnok
