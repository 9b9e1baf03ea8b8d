/*
 * Accepts TCP or TLS links, logs players in, lists rooms and runs games, handing rooms and
 * sessions over between nodes. A Link is the socket, a Session the player behind it, a Room the
 * table. Requests go from Session::Deliver through Handle and are posted to the room's strand when
 * they concern a table; answers return through Session::Send. Sessions and rooms work on their own
 * strands, and the maps they share are guarded by zoneMutex, which is not recursive. With a
 * journal, game frames wait until the record of their cause is stored, so another node can replay
 * the room.
 */
#include "server/GameServer.h"

#include <array>
#include <atomic>
#include <chrono>
#include <deque>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>

#include "online/Protocol.h"
#include "online/Wire.h"
#include "server/RoomReplay.h"
#include "platform/PreferenceKeys.h"
#include "scoring/GameTarget.h"

namespace varnok::server {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using wire::Value;
using online::Op;

namespace {

// These limits count UTF-8 bytes, not characters: a name made of two-byte letters is cut after 16
// of them.
constexpr std::size_t MAX_NAME_BYTES = 32;
constexpr std::size_t MAX_ROOM_NAME_BYTES = 40;
constexpr std::size_t MAX_PASSWORD_BYTES = 64;
constexpr std::size_t MAX_VARIABLE_BYTES = 512;
// Compared exactly, case included, both when a room is created and when a client subscribes; a
// restored session's groups are filtered against this list as well.
constexpr std::array<const char*, 3> GROUPS = {"Varnok", "Coiffeur", "Differenzler"};
// Sizes the per-seat arrays of Room, and OnCreateRoom refuses any other capacity. Seat indices
// therefore run from 0 to 3; -1 means no seat in a session, and everyone in SendToSeat and in the
// held frames.
constexpr int CAPACITY = 4;
// The value a player has from taking a seat until trustOf answers. Guests keep it, because they
// have no pid to ask about.
constexpr int DEFAULT_TRUST = 100;

// Returns 64 hex digits, four rounds of 16. Each round mixes the per-thread generator with two
// fresh device values, so the token does not rest on the generator's state alone. The generator is
// thread_local because several threads run the loop and the engine is not made for shared use.
std::string RandomToken() {
    static thread_local std::mt19937_64 random(std::random_device{}() ^
                                               static_cast<std::uint64_t>(Clock::now().time_since_epoch().count()));
    std::random_device device;
    std::string out;
    const char* hex = "0123456789abcdef";
    for (int i = 0; i < 4; ++i) {
        // The digits are taken from the low end of v: 0x2f gives f, then 2, then fourteen zeros.
        // The order has no meaning, but the length is always 16 per round.
        const std::uint64_t v = random() ^ (static_cast<std::uint64_t>(device()) << 32) ^ device();
        for (int k = 0; k < 16; ++k) out.push_back(hex[(v >> (4 * k)) & 15]);
    }
    return out;
}

// Names and texts that go into comma-separated game messages: no control characters, no comma.
std::string CleanText(std::string_view text, std::size_t maxBytes) {
    std::string out;
    for (char c : text) {
        // The cast matters where char is signed: UTF-8 bytes from 0x80 up would otherwise compare
        // as negative, fall below 0x20 and be dropped as control characters.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) continue;
        out.push_back(c == ',' ? ' ' : c);
    }
    if (out.size() > maxBytes) {
        out.resize(maxBytes);
        // Not in the middle of a UTF-8 sequence.
        while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xc0) == 0x80) out.pop_back();
        // Removes a lead byte that lost its continuation bytes. With a limit of 32 and a two-byte
        // letter at bytes 32 and 33, the cut leaves its first byte at the end; it is 0xc0 or
        // above, so it goes and 31 bytes remain.
        if (!out.empty() && static_cast<unsigned char>(out.back()) >= 0xc0) out.pop_back();
    }
    while (!out.empty() && out.front() == ' ') out.erase(out.begin());
    while (!out.empty() && out.back() == ' ') out.pop_back();
    // Spaces are trimmed after the cut and after commas became spaces, so neither step can leave
    // one at the ends. The result may be empty, for instance from a text of commas alone, and
    // callers that need a name check for that.
    return out;
}

// Compares byte by byte, so different lengths are never equal. The casts are needed because
// tolower is undefined for negative char values.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// Starts a server frame with its operation number. The sequence number "s" and the last carried
// request "r" are added later by SendOnStrand, so a frame built here can be given to many
// sessions.
Value Message(Op op) {
    Value v = Value::MakeObject();
    v.Set("op", static_cast<int>(op));
    return v;
}

}  // namespace

struct Session;
struct Room;

// One socket, plain or TLS; its handlers run on its session's strand.
struct Link : std::enable_shared_from_this<Link> {
    // Exactly one of plain and secure is filled, depending on whether a TLS context is given. The
    // other methods rely on this: they test secure and otherwise use plain without a check.
    Link(tcp::socket socket, asio::ssl::context* tls, std::string address)
        : address(std::move(address)) {
        if (tls) secure.emplace(std::move(socket), *tls);
        else plain.emplace(std::move(socket));
    }

    // For TLS this is the TCP socket underneath, so closing through it ends the connection without
    // waiting for a TLS goodbye from the other side.
    tcp::socket& Socket() { return secure ? secure->next_layer() : *plain; }

    // The buffer is the link's own array, so the handler has to hold the link; the read loop in
    // StartRead captures it for that reason.
    template <class Buffer, class Handler>
    void ReadSome(const Buffer& buffer, Handler&& handler) {
        if (secure) secure->async_read_some(buffer, std::forward<Handler>(handler));
        else plain->async_read_some(buffer, std::forward<Handler>(handler));
    }
    // async_write may need several socket writes, and two of them at once would mix their bytes.
    // Callers keep one write in progress at a time, which Session::Flush ensures with the writing
    // flag, and keep the buffer alive until the handler runs.
    template <class Buffer, class Handler>
    void Write(const Buffer& buffer, Handler&& handler) {
        if (secure) asio::async_write(*secure, buffer, std::forward<Handler>(handler));
        else asio::async_write(*plain, buffer, std::forward<Handler>(handler));
    }
    // May be called repeatedly; only the first call touches the socket. It does not lower
    // openConnections, so whoever closes a link directly, rather than through Session::CloseLink,
    // lowers the count itself.
    void Close() {
        if (closed) return;
        closed = true;
        boost::system::error_code ignored;
        Socket().shutdown(tcp::socket::shutdown_both, ignored);
        Socket().close(ignored);
    }

    std::optional<tcp::socket> plain;
    std::optional<boost::asio::ssl::stream<tcp::socket>> secure;
    std::string address;
    std::array<std::uint8_t, 8192> buffer{};
    // Encoded frames not yet handed to the socket. They belong to the link and not to the session,
    // so a resume can queue its Resumed frame and the missed frames here before Attach starts
    // sending.
    std::deque<std::string> writes;
    bool writing = false;
    bool closed = false;
    bool reading = true;  // false once a resume hands the link to another session
};

// Shared state of the server. Callbacks given to the directory, the session store and the journal
// hold it weakly, so a late call finds it gone instead of touching freed memory; sessions and
// rooms hold a plain reference.
struct GameServer::Impl : std::enable_shared_from_this<GameServer::Impl> {
    explicit Impl(ServerConfig c) : config(std::move(c)), acceptor(io), tlsContext(asio::ssl::context::tls_server) {}

    void Log(const std::string& line) {
        if (config.logLine) {
            config.logLine(line);
            return;
        }
        std::lock_guard lock(logMutex);
        std::cerr << "varnok-server: " << line << std::endl;
    }
    // Counts the refusal even when logging is switched off, so the statistics stay complete.
    void Refused(const std::string& line) {
        ++stats.refused;
        if (config.log) Log(line);
    }

    bool Start(std::string& error);
    void Accept();
    void Admit(tcp::socket socket);
    void Stop();

    // ---- Zone (under zoneMutex)
    ServerConfig config;
    // Declared before the acceptor, which is constructed from it and must be destroyed before it;
    // the member order is part of the code's correctness.
    asio::io_context io;
    tcp::acceptor acceptor;
    asio::ssl::context tlsContext;
    bool tls = false;
    std::vector<std::thread> threads;
    std::mutex logMutex;
    // Guards the maps below, the listing data of rooms, and a session's login fields, room and
    // seat. Session::Send only posts, so it may be called while this is held. Where recordMutex is
    // needed too, it is taken first.
    std::mutex zoneMutex;
    // Keys are lower-cased with tolower, so "Anna" and "anna" are one login. The session itself
    // keeps the spelling it came with.
    std::map<std::string, std::shared_ptr<Session>, std::less<>> usersByName;  // lower-case name
    std::map<std::int64_t, std::shared_ptr<Session>> usersByPid;
    std::map<std::string, std::shared_ptr<Session>, std::less<>> byResumeToken;
    // Lets SessionTaken find the local session when another node takes its record. The pointers
    // are weak, since the other maps already hold a session while it is alive.
    std::map<std::string, std::weak_ptr<Session>, std::less<>> bySessionKey;  // shared sessions
    std::map<std::string, std::shared_ptr<Room>, std::less<>> rooms;  // exact name
    std::map<std::string, Value, std::less<>> remoteRooms;  // other nodes' rooms, with an id of ours
    std::shared_ptr<RoomDirectory> directory;
    std::map<std::string, std::set<std::shared_ptr<Session>>, std::less<>> subscribers;
    // Times of recent login attempts by address. Entries older than a minute are dropped when the
    // next login from that address comes in.
    std::map<std::string, std::deque<Clock::time_point>> loginsByAddress;
    std::set<std::shared_ptr<Session>> allSessions;
    int nextUserId = 1;
    // Numbers both the rooms of this node and the remote rooms it lists, so two entries in a
    // client's list do not share an id.
    int nextRoomId = 1;
    int nextGuest = 1;
    // Raised once per admitted connection in Admit and lowered once when its link closes. Moving a
    // link to another session by a resume leaves the count as it is.
    std::atomic<int> openConnections{0};
    std::atomic<bool> stopping{false};
    struct AtomicStats {
        std::atomic<std::uint64_t> connections{0}, rooms{0}, gamesFinished{0}, framesIn{0}, framesOut{0}, refused{0};
    } stats;
    std::shared_ptr<ResultSink> results;
    // Mixed into each room's game seed, so two rooms differ in at least this part of the mix;
    // changed under zoneMutex.
    std::uint64_t seedCounter = 0;

    Value RoomValue(const Room& room);  // under zoneMutex
    void PushRoomChange(Room& room, Op op);  // under zoneMutex
    void RemoteRoomChanged(const std::string& name, const Value* room);

    // Rooms taken over from a dead node (under zoneMutex): the seats waiting for their persons,
    // by the hash of the person's resume token, and resumes that came before their room.
    struct PendingResume {
        // The short-lived session that brought the link, not the player's own. It is kept because
        // its strand and timer serve the wait, and a refusal is sent from it.
        std::shared_ptr<Session> session;
        std::shared_ptr<Link> link;
        std::string token;
        std::int64_t last = 0;
        std::int64_t gameFrame = 0;
        std::shared_ptr<asio::steady_timer> timer;
    };
    // From the hash of a person's resume token to the taken-over room holding the seat. An entry
    // is removed when someone claims it, so a second claim with the same token finds nothing here.
    std::map<std::string, std::weak_ptr<Room>> awaitedTokens;
    std::map<std::string, PendingResume> pendingResumes;
    void AdoptRoom(const std::string& name, const Value& listing);
    void Adopted(std::shared_ptr<Room> room, std::vector<nlohmann::json> records);
    // A resume of a session this node did not start; false when it is not a taken-over seat's.
    bool ResumeTakenOver(std::shared_ptr<Session> session, std::shared_ptr<Link> link, const std::string& token,
                         std::int64_t last, std::int64_t gameFrame);
    void SeatTakenOver(std::shared_ptr<Room> room, PendingResume resume);
    void RefuseResume(std::shared_ptr<Session> carrier, std::shared_ptr<Link> link, const std::string& why, int code);
    // A session taken over from another node sits again in its room once this node holds it, or
    // goes to the node that does.
    // False: nothing to wait for. Without `mayWait` only a room taken over here already counts.
    bool SeatIfTakenOver(std::shared_ptr<Session> session, bool mayWait = true);
    void RedirectToTakenOver(const std::string& room);  // under zoneMutex
    // Sessions already logged in on this node whose former room has not turned up yet. They differ
    // from pendingResumes, where the client has no session here so far and is still waiting for an
    // answer.
    std::map<std::string, std::weak_ptr<Session>> awaitingSessions;  // by token hash
    void SessionTaken(const std::string& key, const SessionRecord& record);
    Value GroupList(const std::string& group);  // under zoneMutex
};


// The logical player: its login, its variables, its room and seat, and what it was sent, kept
// for a resume.
struct Session : std::enable_shared_from_this<Session> {
    Session(GameServer::Impl& server) : server(server), strand(asio::make_strand(server.io)),
                                        loginTimer(strand), silenceTimer(strand), graceTimer(strand), throttleTimer(strand) {}

    GameServer::Impl& server;
    asio::strand<boost::asio::io_context::executor_type> strand;
    std::shared_ptr<Link> link;
    // Keeps the unfinished part of a frame between reads. A resume replaces it, because the bytes
    // after a half-read frame on the old link do not follow on the new one.
    wire::FrameReader reader{wire::Limits{}};
    asio::steady_timer loginTimer, silenceTimer, graceTimer, throttleTimer;
    Clock::time_point lastFrame = Clock::now();
    // Decoded requests not yet carried out; over the rate the link is not read until they are.
    std::deque<Value> inbox;
    // Set when the reader reports broken input. The frames decoded before the break are still
    // carried out; Deliver acts on the flag once the inbox is empty.
    bool badFrame = false;
    bool throttled = false;

    // Zone state (written under zoneMutex, read on the strand after login).
    bool loggedIn = false;
    // Set when the session is over and never cleared. Timers, posted work and the sending side
    // test it, since their handlers may still run after End.
    bool gone = false;
    int userId = 0;
    std::string name;
    std::int64_t pid = 0;  // from a verified token; 0 for guests
    int trust = DEFAULT_TRUST;  // the web service's word for the room's variant (room strand)
    std::string resumeToken;
    std::set<std::string> groups;
    int roomsCreated = 0;
    // Room state (written on the room's strand).
    std::shared_ptr<Room> room;
    // Changes together with room under zoneMutex: -1 exactly when room is null. Work posted
    // earlier may find another value, so the room compares seats[seat] with the session before
    // acting on it.
    int seat = -1;
    Value variables = Value::MakeObject();

    // Reliability, on the strand.
    std::uint64_t outSeq = 0;
    // Sent frames the client has not acknowledged, with their numbers, in ascending order. They
    // are stored encoded, so a resume sends the same bytes again, including the old "r".
    std::deque<std::pair<std::uint64_t, std::string>> unacked;
    // The highest request number taken on so far. Numbers at or below it are ignored as repeats,
    // and it goes out as "r" in frames, so the client knows what it need not send again.
    std::uint64_t lastRequest = 0;
    bool overflowed = false;  // the replay buffer lost frames: this session cannot resume
    // True while the session has no link and waits for a resume. Frames are still numbered and
    // kept in unacked during that time, but not queued for a link.
    bool detached = false;

    // Rates, on the strand.
    double tokens = 0;
    Clock::time_point tokensAt = Clock::now();
    std::deque<Clock::time_point> chats;

    void Attach(std::shared_ptr<Link> l, std::vector<Value> early);
    void StartRead();
    void OnBytes(std::size_t n);
    void Deliver();
    void Handle(Value message);
    void Send(Value message);          // from any thread
    void SendOnStrand(Value message);  // on the strand
    void Flush();
    void CloseLink(const std::string& why);
    void OnLinkLost(const std::string& why);
    void CheckSilence();
    bool TakeToken();
    void End(const std::string& why);  // the session is over: leave everything

    // Handlers, on the strand.
    void OnLogin(const Value& m);
    void OnResume(const Value& m);
    void OnSubscribe(const Value& m, bool subscribe);
    void OnCreateRoom(const Value& m);
    void OnJoinRoom(const Value& m);
    void OnLeaveRoom();
    void OnSetVariables(const Value& m);
    void OnExtension(const Value& m);
    void OnPublicMessage(const Value& m);
    void OnAck(const Value& m);

    // Sessions across nodes. Record() is built under zoneMutex.
    std::string sessionKey;           // the record's key, when it is shared
    bool redirects = false;           // the client follows a Redirect
    bool redirected = false;          // sent to another node: it sends nothing more here
    bool movedAway = false;           // another node holds the session now
    // ShareRecord runs on the session's strand and on its room's. This mutex covers the whole
    // update, from building the record to storing the new revision, so two updates do not both
    // start from the same revision.
    std::mutex recordMutex;
    // The revision of the shared record as this node last wrote it. An update with an outdated
    // revision is refused, which is how a node learns that another one has taken the session.
    std::uint64_t sessionRevision = 0;
    // After a resume here from another node: the room and seat it had there (for a node that took
    // that room over), and where that room is now when a third node hosts it.
    std::string formerRoom;
    int formerSeat = -1;
    std::optional<RoomDirectory::Location> roomElsewhere;
    SessionRecord Record() const;
    void ShareRecord();               // from the session's or its room's strand
    void Adopt(const std::string& token, std::int64_t last);
    // A session resumed here whose room was on a node that died: the room it sat in, that node,
    // and the last game frame the client has.
    std::string formerNode;  // with formerRoom: the room this session sat in there
    // The number "g" of the last game frame the client reported on its resume. Reseat sends the
    // frames after it from the room's log.
    std::int64_t resumeGameFrame = 0;
    bool reseatPending = false;
    // Numbered game requests that arrived while reseatPending was set and no room was there yet.
    // They are not counted in lastRequest, so a client that is redirected in the meantime sends
    // them again elsewhere.
    std::vector<Value> beforeReseat;
    // Seated again (on the strand): what came meanwhile goes to the room, but not what the room's
    // record shows it carried out already (request numbers up to `carried`).
    void Reseated(std::uint64_t carried) {
        reseatPending = false;
        lastRequest = std::max(lastRequest, carried);
        // Moved out first, so the loop works on its own list while OnExtension runs.
        auto held = std::move(beforeReseat);
        beforeReseat.clear();
        for (const Value& m : held) {
            const auto q = static_cast<std::uint64_t>(m.Int("q").value_or(0));
            // With carried at 14 and requests 13, 14 and 15 waiting, only 15 goes on. lastRequest
            // has to be set before OnExtension, which passes it to the room as the request's
            // number; Handle is not used because it would compare against it once more.
            if (q <= lastRequest) continue;
            lastRequest = q;
            OnExtension(m);
        }
    }
    // The room lives on another node: the client is sent there. Nothing when it is not; the
    // refusal's text when the client cannot go.
    std::optional<std::string> RedirectToRoom(const Value& m, const std::string& roomName, bool& sent);

    Value UserValue() const;
    // Takes zoneMutex, so it cannot be called with that mutex held. The returned pointer keeps the
    // room alive, but the session may have left it by the time posted work runs.
    std::shared_ptr<Room> CurrentRoom() {
        std::lock_guard lock(server.zoneMutex);
        return room;
    }
};

struct Room : std::enable_shared_from_this<Room>, RoomGameOutput {
    Room(GameServer::Impl& server) : server(server), strand(asio::make_strand(server.io)), turnTimer(strand), paceTimer(strand) {}

    GameServer::Impl& server;
    asio::strand<boost::asio::io_context::executor_type> strand;
    asio::steady_timer turnTimer, paceTimer;
    int id = 0;
    std::string name, group, password, extension;
    Value variables = Value::MakeObject();
    RoomGameSettings settings;
    // Listing data, under zoneMutex.
    int users = 0;
    // True once the game has started; set by UpdateListing and sent with the listing.
    bool hidden = false;
    // Set once when the room leaves the list, by UpdateListing, Shutdown or Evict. It keeps the
    // removal from being announced twice and makes a late join fail.
    bool removed = false;
    // Members, on the strand.
    std::array<std::shared_ptr<Session>, CAPACITY> seats{};
    int ownerUserId = 0;
    std::unique_ptr<RoomGame> game;
    bool stopped = false;
    // The seat the turn timer is running for, or empty when no clock runs. CheckTurn compares it
    // with the game so that unrelated events do not give a player new time.
    std::optional<int> timedSeat;
    // Raised for each new turn clock. Cancelling a timer does not recall a handler that is already
    // queued, so the handler compares its own number with this one.
    std::uint64_t turnGeneration = 0;
    // True while the pace timer is pending, so that there is one chain of ticks however often Pace
    // is called.
    bool pacing = false;
    int gamesPlayed = 0;
    // People who left the running game, by seat, so the result counts it against them.
    std::array<std::pair<std::int64_t, std::string>, CAPACITY> leftGame{};

    void Join(std::shared_ptr<Session> session, std::string pass, bool creator);
    void Leave(std::shared_ptr<Session> session, bool toComputer);
    void BroadcastExcept(const Value& message, const Session* except);
    void Broadcast(const Value& message) { BroadcastExcept(message, nullptr); }
    void Extension(std::shared_ptr<Session> session, std::string command, std::string message, std::uint64_t q = 0);
    void Chat(std::shared_ptr<Session> session, std::string text);
    void Variables(std::shared_ptr<Session> session, Value changes);
    void Resumed(std::shared_ptr<Session> session);
    void SendTrust();
    void CheckTurn();
    void Pace();
    void Shutdown();
    // The room as this node lists it, who sits in it, and who the joiner is.
    Value JoinedMessage(const Session& session);
    // A game message of the table's for one seat, as the client's extension response.
    Value GameMessage(int messageType, const std::string& message) const;
    void UpdateListing();
    // What the room accepted, for another node to rebuild the game from; on the room's strand.
    // The game's frames wait for their record to be stored: a room that lost its record to
    // another node shows nothing it accepted.
    void Journal(nlohmann::json record);
    void DeliverHeld(std::vector<std::pair<int, Value>> frames);
    void Fenced();
    // Another node holds the room now: its people go and reconnect there.
    void Evict(const std::string& why);
    // Game time played since the last journal record, in seconds. It goes into the next record as
    // "afterSeconds", so a replay can let the same time pass before it applies that record.
    double advancedSinceRecord = 0;
    std::vector<std::pair<int, Value>> held;  // seat (-1: everyone), frame
    // Per seat, the request numbers whose record is not stored yet: a room that loses its record
    // must not tell the client they were carried out.
    std::array<std::deque<std::uint64_t>, CAPACITY> unconfirmed;
    bool fenced = false;
    std::uint64_t lastQ = 0;  // the request number of the request being handled
    // Each seat's game frames are numbered ("g"), so a seat that comes back on another node gets
    // exactly those it missed; a room taken over keeps them.
    std::array<std::int64_t, CAPACITY> gameFrames{};
    // Trails gameFrames while records are being stored. Reseat uses it to send logged frames only
    // up to here, because the later ones come by themselves with their record.
    std::array<std::int64_t, CAPACITY> releasedFrames{};  // stored and let go (the rest waits for its record)
    bool keepFrames = false;
    std::array<std::vector<Value>, CAPACITY> frameLog;
    // A room taken over: seats whose person has not come back yet.
    std::array<std::optional<ReplayedSeat>, CAPACITY> awaited;
    // Set in place of password for a room taken over, since the journal holds the hash and not the
    // password.
    std::string passwordHash;
    // The lowest seat with a person when the room was taken over. Whoever returns to it becomes
    // the owner.
    int ownerSeat = -1;
    std::unique_ptr<asio::steady_timer> awaitTimer;
    void SeatBack(GameServer::Impl::PendingResume resume);
    void Reseat(std::shared_ptr<Session> session, std::int64_t gameFrame);
    void AwaitedGone();
    std::string PersonToken(const Session& session) const;
    // Built from the name and the seed, which a taken-over room gets back from its journal. Any
    // change to this text makes the stored hash of a running room useless to the node that takes
    // it over.
    std::string RoomPasswordSalt() const { return name + "\n" + std::to_string(settings.seed) + "\n"; }
    bool PasswordMatches(const std::string& pass) const {
        if (!passwordHash.empty()) return HashHex(RoomPasswordSalt() + pass) == passwordHash;
        return pass == password;
    }
    // People in the room, with those of a room taken over who have not come back yet.
    int Members() const;

    // RoomGameOutput, on the strand.
    void SendToSeat(int seat, int messageType, const std::string& message) override;
    void GameFinished(const nlohmann::json& outcome) override;
};

// ---------------------------------------------------------------------------------------------
// Server start and stop

bool GameServer::Impl::Start(std::string& error) {
    directory = config.directory ? config.directory : std::make_shared<LocalRoomDirectory>();
    // The watches are set before the node listens. They hold the server weakly, so the directory
    // does not keep it alive and a late call does nothing.
    directory->WatchRemote([weak = weak_from_this()](const std::string& name, const Value* room) {
        if (auto self = weak.lock()) self->RemoteRoomChanged(name, room);
    });
    directory->WatchOrphans([weak = weak_from_this()](const std::string& name, const Value& room) {
        if (auto self = weak.lock()) self->AdoptRoom(name, room);
    });
    if (config.sessions)
        config.sessions->WatchTaken([weak = weak_from_this()](const std::string& key, const SessionRecord& record) {
            if (auto self = weak.lock()) self->SessionTaken(key, record);
        });
    tls = !config.certFile.empty() && !config.keyFile.empty();
    // The two negations turn the strings into booleans, so this is true when exactly one of them
    // is empty. With neither file the server runs plain, with both it runs TLS.
    if (!config.certFile.empty() != !config.keyFile.empty()) {
        error = "a certificate needs its key and a key its certificate";
        return false;
    }
    if (tls) {
        boost::system::error_code ec;
        tlsContext.set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                               asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 |
                               asio::ssl::context::no_tlsv1_1);
        tlsContext.use_certificate_chain_file(config.certFile, ec);
        if (!ec) tlsContext.use_private_key_file(config.keyFile, asio::ssl::context::pem, ec);
        if (ec) {
            error = "cannot load the certificate or key: " + ec.message();
            return false;
        }
    }
    std::string bind = config.bindAddress;
    // Without an address, TLS listens on all IPv4 interfaces and plain TCP on the loopback alone.
    // The check further down refuses a plain server on any other address, even when one is given.
    if (bind.empty()) bind = tls ? "0.0.0.0" : "127.0.0.1";
    boost::system::error_code ec;
    const auto address = asio::ip::make_address(bind, ec);
    if (ec) {
        error = "not an address: \"" + bind + "\"";
        return false;
    }
    if (!tls && !address.is_loopback()) {
        error = "without a certificate the server listens on the loopback only (--bind " + bind + " needs --cert and --key)";
        return false;
    }
    const tcp::endpoint endpoint(address, static_cast<unsigned short>(config.port));
    acceptor.open(endpoint.protocol(), ec);
    // Allows a restart to bind the port while old connections of the previous run still linger.
    // Each step runs only if the ones before succeeded, so ec holds the first error for the
    // message below.
    if (!ec) acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec) acceptor.bind(endpoint, ec);
    if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
    // Accepts past the first of a wake-up must not wait for a connect that is not there.
    if (!ec) acceptor.non_blocking(true, ec);
    if (ec) {
        error = "cannot listen on " + bind + " port " + std::to_string(config.port) + ": " + ec.message();
        return false;
    }
    results = config.results ? config.results
                             : std::make_shared<JsonLinesResultSink>(config.dataDir + "/results.jsonl");
    // Queued before the threads start: io.run returns at once when there is no work, and the
    // threads would end right away.
    Accept();
    const int n = std::max(1, config.threads);
    for (int i = 0; i < n; ++i) threads.emplace_back([this] { io.run(); });
    return true;
}

void GameServer::Impl::Accept() {
    acceptor.async_accept([self = shared_from_this()](boost::system::error_code ec, tcp::socket socket) {
        // Closing the acceptor completes this handler with an error. Returning here ends the
        // chain, so no further accept is started on a closed acceptor.
        if (self->stopping) return;
        if (ec) {
            if (ec != asio::error::operation_aborted) {
                self->Log("accept: " + ec.message());
                // Out of descriptors: wait a moment rather than spin.
                auto timer = std::make_shared<boost::asio::steady_timer>(self->io, std::chrono::milliseconds(50));
                timer->async_wait([self, timer](auto) { self->Accept(); });
            }
            return;
        }
        self->Admit(std::move(socket));
        // Empty the listen queue while it is at hand: one accept per wake-up lets a burst of
        // connects overflow the kernel's queue, and those clients are reset later.
        for (int k = 0; k < 256 && !self->stopping; ++k) {
            tcp::socket next(self->io);
            boost::system::error_code more;
            // The acceptor is non-blocking, so an empty queue gives an error at once and the loop
            // ends. The bound of 256 lets other handlers on this thread have a turn during a long
            // burst.
            self->acceptor.accept(next, more);
            if (more) break;
            self->Admit(std::move(next));
        }
        self->Accept();
    });
}

void GameServer::Impl::Admit(tcp::socket socket) {
    auto self = shared_from_this();
    boost::system::error_code ignored;
        const std::string address = socket.remote_endpoint(ignored).address().to_string();
        // Tested before a link or session is made, so a refused connection costs nothing beyond
        // its socket and is not counted. The client gets no frame, only the close.
        if (self->openConnections.load() >= self->config.maxConnections) {
            self->Refused("connection from " + address + " refused: " + std::to_string(self->config.maxConnections) +
                          " connections are open");
            socket.close(ignored);
            return;
        }
        // Game frames are small and wait for an answer, so they are sent without the delay of
        // gathering more data.
        socket.set_option(tcp::no_delay(true), ignored);
        ++self->openConnections;
        ++self->stats.connections;
        auto link = std::make_shared<Link>(std::move(socket), self->tls ? &self->tlsContext : nullptr, address);
        auto session = std::make_shared<Session>(*self);
        {
            std::lock_guard lock(self->zoneMutex);
            self->allSessions.insert(session);
        }
        // From here the session is touched on its strand. The handlers hold the session, so it
        // lives on while its timer or handshake is pending.
        asio::post(session->strand, [session, link] {
            session->loginTimer.expires_after(std::chrono::duration_cast<Clock::duration>(
                std::chrono::duration<double>(session->server.config.loginTimeoutSeconds)));
            // The limit covers the TLS handshake as well as the login, because the timer starts
            // before either. A successful login or a resume cancels it; the checks deal with a
            // handler that was queued before the cancel.
            session->loginTimer.async_wait([session](boost::system::error_code e) {
                if (e || session->loggedIn || session->gone) return;
                session->server.Refused("no login within the time allowed; connection closed");
                session->End("no login in time");
            });
            if (link->secure) {
                link->secure->async_handshake(asio::ssl::stream_base::server,
                                              asio::bind_executor(session->strand, [session, link](boost::system::error_code e) {
                                                  if (e) {
                                                      session->server.Refused("TLS handshake failed: " + e.message());
                                                      // The session has no link yet at this point, so End
                                                      // would find nothing to close. The link is closed
                                                      // and counted off here instead.
                                                      link->Close();
                                                      --session->server.openConnections;
                                                      session->End("handshake");
                                                      return;
                                                  }
                                                  session->Attach(link, {});
                                              }));
            } else {
                session->Attach(link, {});
            }
        });
}

void GameServer::Impl::Stop() {
    // The destructor stops the server again after an explicit Stop; the exchange makes that second
    // call return without doing anything.
    if (stopping.exchange(true)) return;
    std::vector<std::shared_ptr<Room>> allRooms;
    std::vector<std::shared_ptr<Session>> sessions;
    {
        std::lock_guard lock(zoneMutex);
        for (auto& [_, room] : rooms) allRooms.push_back(room);
        sessions.assign(allSessions.begin(), allSessions.end());
    }
    // The acceptor is closed on the loop, and the rooms and sessions are closed on their own
    // strands, because their handlers may be running on the pool at this moment.
    asio::post(io, [this] {
        boost::system::error_code ignored;
        acceptor.close(ignored);
    });
    for (auto& room : allRooms) asio::post(room->strand, [room] { room->Shutdown(); });
    for (auto& session : sessions)
        asio::post(session->strand, [session] {
            Value bye = Message(Op::Warning);
            bye.Set("text", "The server is shutting down");
            session->SendOnStrand(std::move(bye));
            session->End("server stopping");
        });
    // Let the goodbyes go out, then end the loop.
    auto timer = std::make_shared<boost::asio::steady_timer>(io, std::chrono::milliseconds(300));
    timer->async_wait([this, timer](auto) { io.stop(); });
    // Waits for the pool, so Stop has to be called from a thread outside it: a pool thread cannot
    // join itself. The wait is about the 300 ms of the timer above.
    for (auto& t : threads)
        if (t.joinable()) t.join();
    threads.clear();
    std::lock_guard lock(zoneMutex);
    rooms.clear();
    allSessions.clear();
    usersByName.clear();
    usersByPid.clear();
    byResumeToken.clear();
    bySessionKey.clear();
    subscribers.clear();
}

// Builds the listing entry that clients see and other nodes receive through the directory. The
// password itself is not in it, just a flag.
Value GameServer::Impl::RoomValue(const Room& room) {
    Value v = Value::MakeObject();
    v.Set("id", room.id);
    v.Set("name", room.name);
    v.Set("group", room.group);
    v.Set("vars", room.variables);
    v.Set("users", room.users);
    v.Set("capacity", CAPACITY);
    v.Set("password", !room.password.empty());
    v.Set("hidden", room.hidden);
    return v;
}

// Tells the cluster first and then this node's subscribers. RoomAdded does not touch the
// directory: OnCreateRoom has claimed the name with the listing already, and Adopted updates the
// entry itself. A removal frees the name, which is why Evict does not use this function.
void GameServer::Impl::PushRoomChange(Room& room, Op op) {
    if (op == Op::RoomRemoved) directory->ReleaseRoom(room.name);
    else if (op == Op::RoomUpdated) directory->UpdateRoom(room.name, RoomValue(room));
    auto it = subscribers.find(room.group);
    if (it == subscribers.end()) return;
    Value m = Message(op);
    if (op == Op::RoomRemoved) {
        m.Set("id", room.id);
        m.Set("name", room.name);
        m.Set("group", room.group);
    } else {
        m.Set("room", RoomValue(room));
    }
    // One value serves all subscribers; each session numbers and encodes its own copy when its
    // strand gets to it.
    for (const auto& s : it->second) s->Send(m);
}

// Called by the directory when another node's room appears, changes or, with a null room, goes. It
// keeps remoteRooms in step and passes the change on in the form clients get for local rooms.
void GameServer::Impl::RemoteRoomChanged(const std::string& name, const Value* room) {
    std::lock_guard lock(zoneMutex);
    if (stopping) return;
    if (room) {
        // Another node holds a room this node still runs: this node was taken for dead.
        auto local = rooms.find(name);
        // A late event of a former room of that name is no move: the key as it stands says.
        if (local != rooms.end() && directory->Locate(name)) {
            auto r = local->second;
            // Posted, since Evict works on the seats and takes zoneMutex itself, which is held
            // here.
            asio::post(r->strand, [r] { r->Evict("another node holds the room now"); });
        }
        RedirectToTakenOver(name);
    }
    auto known = remoteRooms.find(name);
    Op op = Op::RoomUpdated;
    Value listed;
    if (!room) {
        if (known == remoteRooms.end()) return;
        // The stored entry is moved out before it is erased, because the removal notice still
        // needs its group and the id this node gave it.
        listed = std::move(known->second);
        remoteRooms.erase(known);
        op = Op::RoomRemoved;
    } else {
        // Ids are per node: a room from elsewhere gets one of ours, kept while it is listed.
        listed = *room;
        if (known == remoteRooms.end()) {
            listed.Set("id", nextRoomId++);
            op = Op::RoomAdded;
        } else {
            listed.Set("id", known->second.Int("id").value_or(0));
        }
        remoteRooms[name] = listed;
    }
    const std::string group = listed.String("group").value_or("");
    auto it = subscribers.find(group);
    if (it == subscribers.end()) return;
    Value m = Message(op);
    if (op == Op::RoomRemoved) {
        m.Set("id", listed.Int("id").value_or(0));
        m.Set("name", name);
        m.Set("group", group);
    } else {
        m.Set("room", listed);
    }
    for (const auto& s : it->second) s->Send(m);
}

// ---------------------------------------------------------------------------------------------
// Session: the link, the reader, the sending side

void Session::Attach(std::shared_ptr<Link> l, std::vector<Value> early) {
    // Connects the session to a link and starts everything that hangs on it: silence check,
    // reading and sending. It serves a first connection and a resume alike, so the per-link state
    // is reset here. Frames queued on the link beforehand, such as Resumed, go out with the Flush
    // at the end.
    link = std::move(l);
    detached = false;
    redirected = false;
    lastFrame = Clock::now();
    // A new link starts with a full bucket of two seconds' worth of requests, so the first
    // requests after connecting do not have to wait.
    tokens = server.config.requestsPerSecond * 2.0;
    tokensAt = Clock::now();
    throttleTimer.cancel();
    throttled = false;
    badFrame = false;
    inbox.clear();  // requests from a replaced link: the client sends them again after the resume
    CheckSilence();
    for (Value& v : early) inbox.push_back(std::move(v));
    // With nothing in the inbox this goes straight to StartRead, which begins the read loop.
    Deliver();
    Flush();
}

void Session::StartRead() {
    auto l = link;
    // reading is false while a resume is handing the link over; a second reader on the same socket
    // would take bytes meant for the other session.
    if (!l || l->closed || !l->reading) return;
    l->ReadSome(asio::buffer(l->buffer),
                asio::bind_executor(strand, [self = shared_from_this(), l](boost::system::error_code ec, std::size_t n) {
                    // The handler of a replaced link may still fire. Its bytes and errors no
                    // longer concern the session, and reporting the loss would drop the new link.
                    if (l != self->link) return;  // a resume replaced this link
                    if (ec) {
                        self->OnLinkLost(ec == asio::error::eof ? "closed by the client" : ec.message());
                        return;
                    }
                    self->OnBytes(n);
                }));
}

// Runs once per completed read. No new read is started here: Deliver does that when the inbox is
// empty, so a client that is over its rate is slowed by TCP itself.
void Session::OnBytes(std::size_t n) {
    auto l = link;
    std::vector<Value> values;
    const bool ok = reader.Feed(std::span<const std::uint8_t>(l->buffer.data(), n), values);
    // Any bytes count as a sign of life, even if they do not complete a frame.
    lastFrame = Clock::now();
    server.stats.framesIn += values.size();
    for (Value& v : values) inbox.push_back(std::move(v));
    badFrame = !ok;
    Deliver();
}

void Session::Deliver() {
    auto l = link;
    if (!l || gone) return;
    while (!inbox.empty()) {
        // The front is looked at without being taken, because a request over the rate has to stay
        // first in line.
        const auto op = inbox.front().Int("op");
        if (op && *op == static_cast<int>(Op::Resume) && !loggedIn) {
            // The link moves to the session it resumes. A client sends nothing more before
            // Resumed, so nothing after the resume in this read is kept.
            l->reading = false;
            Value m = std::move(inbox.front());
            inbox.clear();
            OnResume(m);
            return;
        }
        // Every request but the acknowledgement counts towards the rate. Over it the request
        // waits and the link is not read: nothing is dropped or reordered, the sender slows.
        if (op && *op != static_cast<int>(Op::Ack) && !TakeToken()) {
            if (!throttled && server.config.log)
                server.Log((loggedIn ? name : std::string("a connection")) + " sends too fast; its requests wait");
            throttled = true;
            const auto wait = std::chrono::duration<double>((1.0 - tokens) / server.config.requestsPerSecond);
            // At 10 requests a second with 0.4 of a token left, 0.6 is missing and the wait is
            // 0.06 s. The extra microsecond makes up for the cast cutting off a fraction, which
            // could leave the bucket just below 1 and cause another round.
            throttleTimer.expires_after(std::chrono::duration_cast<Clock::duration>(wait) + std::chrono::microseconds(1));
            throttleTimer.async_wait([self = shared_from_this(), l](boost::system::error_code e) {
                if (e || self->gone || self->link != l || l->closed) return;
                self->Deliver();
            });
            return;
        }
        Value m = std::move(inbox.front());
        inbox.pop_front();
        lastFrame = Clock::now();  // a waiting request is not silence
        Handle(std::move(m));
        // Handling a request can end the session, close the link or start a handover. The rest of
        // the inbox then belongs to a link that is no longer current.
        if (link != l || l->closed || gone) return;
    }
    throttled = false;
    if (badFrame) {
        server.Refused("bad frame from " + l->address + ": " + reader.Error());
        Value w = Message(Op::Warning);
        w.Set("text", "Bad frame: " + reader.Error());
        SendOnStrand(std::move(w));
        // The refusal goes out before the connection closes.
        auto keep = l;
        auto timer = std::make_shared<boost::asio::steady_timer>(strand, std::chrono::milliseconds(50));
        timer->async_wait([self = shared_from_this(), keep, timer](auto) {
            // The loss is reported instead of ending the session, so a player who is logged in
            // keeps the seat for the grace period and may resume. If the link has been replaced
            // meanwhile, nothing happens.
            if (self->link == keep) self->OnLinkLost("bad frame");
        });
        return;
    }
    StartRead();
}

// Posts even when called on the strand itself, so messages from one sender keep their order, but a
// direct SendOnStrand made in the meantime goes out ahead of them.
void Session::Send(Value message) {
    asio::post(strand, [self = shared_from_this(), m = std::move(message)]() mutable { self->SendOnStrand(std::move(m)); });
}

void Session::SendOnStrand(Value message) {
    if (gone) return;
    // The number is taken before encoding, as it is part of the frame. It is given back if the
    // frame is too large, since the client would otherwise see a gap in the numbering.
    message.Set("s", static_cast<std::int64_t>(++outSeq));
    message.Set("r", static_cast<std::int64_t>(lastRequest));
    std::string frame;
    if (!wire::AppendFrame(message, frame, wire::Limits::ForClient().maxBodyBytes)) {
        server.Log("a message to " + name + " is too large and was not sent");
        --outSeq;
        return;
    }
    ++server.stats.framesOut;
    // Before the login there is no token to resume with, so nothing is kept. When the buffer is
    // full the oldest frame is lost, and overflowed stays set from then on.
    if (loggedIn) {
        unacked.emplace_back(outSeq, frame);
        if (unacked.size() > server.config.maxReplayFrames) {
            unacked.pop_front();
            overflowed = true;
        }
    }
    if (link && !link->closed && !detached) {
        // Without a link the frame stays in unacked alone and reaches the client with the resume.
        link->writes.push_back(std::move(frame));
        Flush();
    }
}

void Session::Flush() {
    auto l = link;
    if (!l || l->closed || l->writing || l->writes.empty()) return;
    // One write at a time. Whoever calls Flush during a write returns above, and the handler calls
    // it again for what was queued in the meantime.
    l->writing = true;
    // Frames waiting together go out in one write.
    auto batch = std::make_shared<std::string>();
    while (!l->writes.empty() && batch->size() < 64 * 1024) {
        *batch += l->writes.front();
        l->writes.pop_front();
    }
    // The batch is captured by the handler so the bytes live until the write is done. The size is
    // tested before each frame is added, so a batch can pass 64 KiB by the last frame.
    l->Write(asio::buffer(*batch),
             asio::bind_executor(strand, [self = shared_from_this(), l, batch](boost::system::error_code ec, std::size_t) {
                 l->writing = false;
                 if (ec) {
                     // If a resume has put another link in place, the failure of the old one is
                     // not a loss of the session.
                     if (l == self->link) self->OnLinkLost("write: " + ec.message());
                     return;
                 }
                 self->Flush();
             }));
}

// Lowers openConnections together with the close and only when the link was still open, so several
// reports of one loss count once.
void Session::CloseLink(const std::string&) {
    if (!link) return;
    if (!link->closed) {
        link->Close();
        --server.openConnections;
    }
}

// Read errors, write errors, silence and bad frames all end here. Before a login the session ends
// at once; afterwards it stays in the maps, keeps its seat and collects frames until the grace
// timer ends it or OnResume attaches a new link.
void Session::OnLinkLost(const std::string& why) {
    // The read that a close cancels reports the loss once more.
    if (gone || !link || detached) return;
    CloseLink(why);
    silenceTimer.cancel();
    if (!loggedIn || server.stopping) {
        End(why);
        return;
    }
    detached = true;
    if (server.config.log) server.Log(name + " dropped (" + why + "); the session waits " +
                                      std::to_string(server.config.graceSeconds) + " s");
    graceTimer.expires_after(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(server.config.graceSeconds)));
    graceTimer.async_wait([self = shared_from_this()](boost::system::error_code e) {
        if (e || !self->detached || self->gone) return;
        if (self->server.config.log) self->server.Log(self->name + ": the grace period ran out");
        self->End("grace period over");
    });
}

void Session::CheckSilence() {
    // The check repeats at one second plus a ninth of the limit. With a limit of 90 s that is
    // every 11 s, so silence is noticed between 90 and about 101 s after the last bytes.
    silenceTimer.expires_after(std::chrono::seconds(1) + std::chrono::duration_cast<Clock::duration>(
                                                             std::chrono::duration<double>(server.config.silenceSeconds / 9)));
    silenceTimer.async_wait([self = shared_from_this()](boost::system::error_code e) {
        // The chain ends without a link; Attach starts a new one for the next link.
        if (e || self->gone || self->detached || !self->link) return;
        const double silent = std::chrono::duration<double>(Clock::now() - self->lastFrame).count();
        if (silent >= self->server.config.silenceSeconds) {
            self->server.Refused(self->name + ": silent for " + std::to_string(static_cast<int>(silent)) + " s; dropped");
            self->OnLinkLost("silent");
            return;
        }
        self->CheckSilence();
    });
}

bool Session::TakeToken() {
    const auto now = Clock::now();
    const double rate = server.config.requestsPerSecond;
    // A token bucket filled by the time gone by and capped at two seconds' worth. At 10 a second
    // the cap is 20 and half a second adds 5; a long pause therefore does not allow an unlimited
    // burst.
    tokens = std::min(rate * 2, tokens + rate * std::chrono::duration<double>(now - tokensAt).count());
    tokensAt = now;
    if (tokens < 1) return false;
    tokens -= 1;
    return true;
}

// Takes the session out of every map that can find it, then has the room give up the seat. It runs
// on the strand and locks zoneMutex, so it is not called with that mutex held. A second call
// returns at once.
void Session::End(const std::string& why) {
    if (gone) return;
    gone = true;
    CloseLink(why);
    loginTimer.cancel();
    silenceTimer.cancel();
    graceTimer.cancel();
    throttleTimer.cancel();
    inbox.clear();
    auto self = shared_from_this();
    std::shared_ptr<Room> r;
    {
        std::lock_guard lock(server.zoneMutex);
        if (loggedIn) {
            std::string key = name;
            for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            auto it = server.usersByName.find(key);
            // The name may meanwhile belong to another session, because SeatBack leaves an
            // existing holder in place. Only the holder removes the entry and releases the name in
            // the cluster.
            if (it != server.usersByName.end() && it->second == self) {
                server.usersByName.erase(it);
                server.directory->ReleaseUser(key);
            }
            if (pid) {
                auto p = server.usersByPid.find(pid);
                if (p != server.usersByPid.end() && p->second == self) server.usersByPid.erase(p);
            }
            server.byResumeToken.erase(resumeToken);
            if (!sessionKey.empty()) server.bySessionKey.erase(sessionKey);
        }
        for (const auto& g : groups) {
            auto it = server.subscribers.find(g);
            if (it != server.subscribers.end()) it->second.erase(self);
        }
        server.allSessions.erase(self);
        r = room;
    }
    // A node that stops leaves its sessions' records: their clients may resume on another node.
    if (!sessionKey.empty() && !movedAway && !server.stopping)
        server.config.sessions->Remove(sessionKey, server.config.sessions->Node());
    // The seats belong to the room's strand. self is captured because the maps no longer hold the
    // session; it has to live until the room is done with it.
    if (r) asio::post(r->strand, [r, self] { r->Leave(self, true); });
}

Value Session::UserValue() const {
    Value u = Value::MakeObject();
    u.Set("id", userId);
    u.Set("name", name);
    // Here "pid" is the seat number from 1 to 4, or 0 without a seat, and not the verified player
    // id in the field of that name. Leave builds its message before it clears the seat for this
    // reason.
    u.Set("pid", seat + 1);
    u.Set("vars", variables);
    return u;
}

// ---------------------------------------------------------------------------------------------
// Session: the requests

void Session::Handle(Value m) {
    // The central dispatch. Checks come in a fixed order: redirected sessions, frames without an
    // operation, repeated requests, acknowledgements, and the login requirement; the handlers can
    // rely on all of them.
    if (gone) return;
    const auto op = m.Int("op");
    // Sent to another node: what the client sent before it knew goes again there.
    if (redirected && op != static_cast<int>(Op::Ack)) return;
    if (!op) {
        server.Refused("a frame without an operation from " + (link ? link->address : std::string("?")));
        Value w = Message(Op::Warning);
        w.Set("text", "A frame without an operation");
        SendOnStrand(std::move(w));
        return;
    }
    if (auto q = m.Int("q")) {
        // Requests are numbered; one the server has already carried out is not done twice.
        if (*q <= static_cast<std::int64_t>(lastRequest)) return;
        // A game request for a room being taken over waits, and is not carried out until then:
        // sent elsewhere meanwhile, the client sends it again there.
        if (reseatPending && *op == static_cast<int>(Op::Extension) && !CurrentRoom()) {
            beforeReseat.push_back(std::move(m));
            return;
        }
        // Set before the handler runs, so the answers it sends already carry this number in "r". A
        // request that is refused counts as carried out too and is not repeated after a resume.
        lastRequest = static_cast<std::uint64_t>(*q);
    }
    // An acknowledgement may ride on any request in the field "a"; the separate Ack operation is
    // for a client that has nothing else to send.
    if (auto a = m.Int("a")) OnAck(m);
    if (!loggedIn && *op != static_cast<int>(Op::Login)) {
        if (*op == static_cast<int>(Op::Ack)) return;
        server.Refused("request " + std::to_string(*op) + " before the login");
        Value e = Message(Op::LoginError);
        e.Set("code", online::ERROR_BAD_NAME);
        e.Set("text", "Log in first");
        SendOnStrand(std::move(e));
        return;
    }
    switch (static_cast<Op>(*op)) {
        case Op::Login: OnLogin(m); return;
        case Op::Subscribe: OnSubscribe(m, true); ShareRecord(); return;
        case Op::Unsubscribe: OnSubscribe(m, false); ShareRecord(); return;
        case Op::CreateRoom: OnCreateRoom(m); return;
        case Op::JoinRoom: OnJoinRoom(m); return;
        case Op::LeaveRoom: OnLeaveRoom(); return;
        case Op::SetUserVariables: OnSetVariables(m); return;
        case Op::Extension: OnExtension(m); return;
        case Op::PublicMessage: OnPublicMessage(m); return;
        case Op::Ack: return;
        case Op::Logout: {
            Value bye = Message(Op::LoggedOut);
            SendOnStrand(std::move(bye));
            auto keep = link;
            auto timer = std::make_shared<boost::asio::steady_timer>(strand, std::chrono::milliseconds(50));
            // Ending at once would close the socket with the LoggedOut frame still queued; 50 ms
            // lets it go out.
            timer->async_wait([self = shared_from_this(), timer](auto) { self->End("logout"); });
            return;
        }
        default: {
            server.Refused(name + ": unknown operation " + std::to_string(*op));
            Value w = Message(Op::Warning);
            w.Set("text", "Unknown operation " + std::to_string(*op));
            SendOnStrand(std::move(w));
            return;
        }
    }
}

// Acknowledgements are cumulative: a value of 57 releases every frame up to and including 57. An
// old or repeated one finds nothing to release.
void Session::OnAck(const Value& m) {
    const auto a = m.Int("a");
    if (!a) return;
    while (!unacked.empty() && static_cast<std::int64_t>(unacked.front().first) <= *a) unacked.pop_front();
}

// Checks the login and enters the session in the maps. zoneMutex is held from the address check to
// the registration, with one break for the session store, so two logins of one name cannot both
// pass. The errors are sent with the lock held, which works because SendOnStrand does not take it.
void Session::OnLogin(const Value& m) {
    const auto fail = [&](int code, const std::string& text) {
        Value e = Message(Op::LoginError);
        e.Set("code", code);
        e.Set("text", text);
        SendOnStrand(std::move(e));
    };
    if (loggedIn) return fail(online::ERROR_BAD_NAME, "Already logged in");
    if (m.String("zone").value_or("") != online::ZONE) return fail(online::ERROR_BAD_ZONE, "Unknown zone");
    const std::string address = link ? link->address : "";
    const auto now = Clock::now();
    std::unique_lock lock(server.zoneMutex);
    auto& logins = server.loginsByAddress[address];
    while (!logins.empty() && now - logins.front() > std::chrono::minutes(1)) logins.pop_front();
    if (static_cast<int>(logins.size()) >= server.config.loginsPerAddressPerMinute) {
        server.Refused("too many logins from " + address);
        return fail(online::ERROR_TOO_MANY_LOGINS, "Too many logins from this address; try again in a minute");
    }
    // Counted before the name and token are looked at, so failed attempts use up the allowance as
    // well. Attempts turned away by the limit itself are not added.
    logins.push_back(now);
    std::string wanted;
    std::int64_t verifiedPid = 0;
    if (auto token = m.String("token"); token && !token->empty()) {
        if (!server.config.tokens) return fail(online::ERROR_BAD_TOKEN, "This server takes no signed-in logins");
        std::string why;
        const auto claims = server.config.tokens->Verify(
            *token, std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count(), why);
        if (!claims) {
            server.Refused("a login token was refused: " + why);
            return fail(online::ERROR_BAD_TOKEN, "The login token is not valid");
        }
        verifiedPid = claims->pid;
        wanted = CleanText(claims->name, MAX_NAME_BYTES);
        // A signed-in player is tested by id as well as by name, so a player whose name has
        // changed still cannot log in twice on this node.
        if (server.usersByPid.count(verifiedPid)) return fail(online::ERROR_NAME_TAKEN, "This player is already logged in");
        if (wanted.empty()) wanted = "Player " + std::to_string(verifiedPid);
    } else {
        const std::string raw = m.String("name").value_or("");
        wanted = CleanText(raw, MAX_NAME_BYTES);
        if (!raw.empty() && wanted.empty()) return fail(online::ERROR_BAD_NAME, "The name holds no letters");
        // The computer's seats are called "Comp1" to "Comp4", so "Comp" followed by a digit is
        // reserved; "Computer" is allowed, because its fifth letter is no digit.
        if (EqualsNoCase(wanted, "Admin") || (wanted.size() > 4 && EqualsNoCase(wanted.substr(0, 4), "Comp") &&
                                              std::isdigit(static_cast<unsigned char>(wanted[4]))))
            return fail(online::ERROR_BAD_NAME, "This name is reserved");
    }
    const auto keyOf = [](std::string s) {
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    if (wanted.empty()) {
        // The counter skips numbers that someone is logged in with, since a player may choose a
        // name like "Guest#7" too.
        do {
            wanted = "Guest#" + std::to_string(server.nextGuest++);
        } while (server.usersByName.count(keyOf(wanted)));
    } else if (server.usersByName.count(keyOf(wanted))) {
        return fail(online::ERROR_NAME_TAKEN, "The name \"" + wanted + "\" is already logged in");
    }
    // The claim in the cluster is the last check. No refusal follows it, so a claimed name always
    // ends up with a session that releases it again.
    if (!server.directory->ClaimUser(keyOf(wanted)))
        return fail(online::ERROR_NAME_TAKEN, "The name \"" + wanted + "\" is already logged in");
    name = wanted;
    pid = verifiedPid;
    userId = server.nextUserId++;
    resumeToken = RandomToken();
    loggedIn = true;
    server.usersByName[keyOf(name)] = shared_from_this();
    if (pid) server.usersByPid[pid] = shared_from_this();
    server.byResumeToken[resumeToken] = shared_from_this();
    redirects = m.Bool("redirects").value_or(false);
    if (server.config.sessions) {
        SessionRecord record = Record();
        // The round trip to the cluster without the zone lock: other sessions' requests go on.
        lock.unlock();
        const bool recorded = server.config.sessions->Create(SessionKey(resumeToken), record);
        lock.lock();
        if (recorded) {
            // Set only after the record exists. An empty key means the session is not shared, and
            // ShareRecord, RedirectToRoom and End leave the store alone in that case.
            sessionKey = SessionKey(resumeToken);
            sessionRevision = record.revision;
            server.bySessionKey[sessionKey] = shared_from_this();
        } else {
            server.Log(name + ": the session could not be recorded in the cluster; it resumes on this node only");
        }
    }
    loginTimer.cancel();
    Value ok = Message(Op::LoginOk);
    ok.Set("id", userId);
    ok.Set("name", name);
    ok.Set("zone", std::string(online::ZONE));
    ok.Set("pid", pid);
    ok.Set("resume", resumeToken);
    SendOnStrand(std::move(ok));
}

// Called on the new connection's own session, which serves only to carry the link. If the token
// belongs to a session here, the link moves to it; otherwise the shared records and then the seats
// of taken-over rooms are tried.
void Session::OnResume(const Value& m) {
    auto self = shared_from_this();
    auto l = link;
    const std::string token = m.String("token").value_or("");
    const auto last = m.Int("last").value_or(-1);
    std::shared_ptr<Session> old;
    {
        std::lock_guard lock(server.zoneMutex);
        auto it = server.byResumeToken.find(token);
        if (it != server.byResumeToken.end()) old = it->second;
        // The carrier leaves the list of sessions unless Adopt is about to turn it into the
        // player's session.
        if (old || !server.config.sessions || token.empty()) server.allSessions.erase(self);
    }
    if (!old && server.config.sessions && !token.empty()) {
        resumeGameFrame = m.Int("g").value_or(0);
        return Adopt(token, last);
    }
    // End is not used, because it would close the link that is being handed over. Setting gone and
    // cancelling the timers stops this session and leaves the link open.
    gone = true;
    loginTimer.cancel();
    silenceTimer.cancel();
    // SendOnStrand drops everything once gone is set, so the refusal is encoded here and written
    // on the link directly.
    const auto refuse = [&](const std::string& why) {
        server.Refused("resume refused: " + why);
        Value e = Message(Op::ResumeError);
        e.Set("text", why);
        e.Set("code", online::RESUME_FINAL);
        std::string frame;
        wire::AppendFrame(e, frame, wire::Limits::ForClient().maxBodyBytes);
        auto data = std::make_shared<std::string>(std::move(frame));
        l->Write(asio::buffer(*data), asio::bind_executor(strand, [l, data, self, this](auto, auto) {
                     l->Close();
                     --server.openConnections;
                 }));
    };
    if (!old && !token.empty() && server.config.journal &&
        server.ResumeTakenOver(self, l, token, last, m.Int("g").value_or(0)))
        return;
    if (!old || token.empty()) return refuse("no such session");
    link.reset();
    // `self` keeps this short-lived session (and its strand) alive until the answer is out.
    asio::post(old->strand, [old, l, last, refuse, self, this]() mutable {
        if (old->gone) {
            asio::post(strand, [refuse] { refuse("the session has ended"); });
            return;
        }
        // The oldest frame that can still be sent again, or the next number when nothing is
        // waiting.
        const std::uint64_t firstKept = old->unacked.empty() ? old->outSeq + 1 : old->unacked.front().first;
        // With frames up to 120 sent, 41 the oldest kept and some lost, a client that has 40 can
        // go on. One that has 39 needs frame 40, which is gone, so its resume is refused. A number
        // above 120 or below 0 was never sent.
        if (last < 0 || static_cast<std::uint64_t>(last) > old->outSeq ||
            (old->overflowed && static_cast<std::uint64_t>(last) + 1 < firstKept)) {
            asio::post(strand, [refuse] { refuse("the session cannot be resumed from there"); });
            return;
        }
        // The old link, if the server has not noticed its loss yet, is dropped now.
        if (old->link && old->link != l) old->CloseLink("replaced by a resume");
        old->graceTimer.cancel();
        // A frame cut off on the old link must not be joined to the first bytes of the new one.
        old->reader = wire::FrameReader(wire::Limits{});
        l->reading = true;
        old->link = l;
        old->detached = false;
        Value ok = Message(Op::Resumed);
        ok.Set("lastRequest", static_cast<std::int64_t>(old->lastRequest));
        ok.Set("from", static_cast<std::int64_t>(last));
        // The Resumed frame comes first, then every frame the client did not get, in order.
        std::string frame;
        // Number 0 marks a frame outside the numbering: Resumed is not kept in unacked and uses up
        // no number.
        ok.Set("s", static_cast<std::int64_t>(0));
        ok.Set("r", static_cast<std::int64_t>(old->lastRequest));
        wire::AppendFrame(ok, frame, wire::Limits::ForClient().maxBodyBytes);
        l->writes.push_back(std::move(frame));
        while (!old->unacked.empty() && static_cast<std::int64_t>(old->unacked.front().first) <= last) old->unacked.pop_front();
        // These go to the link directly, since they have their numbers and are in unacked already;
        // sending them normally would number them anew.
        for (const auto& [seq, f] : old->unacked) l->writes.push_back(f);
        old->Attach(l, {});
        if (old->server.config.log) old->server.Log(old->name + " resumed");
        // The replay buffer restores the frames; the room then adds the state of the table for the
        // client to draw.
        if (auto r = old->CurrentRoom()) asio::post(r->strand, [r, old] { r->Resumed(old); });
    });
}

// Adds or removes the session for room news and answers with the current list. Unknown groups are
// turned away first, as subscribers would otherwise gain an entry for any text a client sends.
void Session::OnSubscribe(const Value& m, bool subscribe) {
    const std::string group = m.String("group").value_or("");
    if (std::find(GROUPS.begin(), GROUPS.end(), group) == GROUPS.end()) {
        Value w = Message(Op::Warning);
        w.Set("text", "Unknown room group \"" + CleanText(group, 40) + "\"");
        SendOnStrand(std::move(w));
        return;
    }
    std::lock_guard lock(server.zoneMutex);
    auto self = shared_from_this();
    if (!subscribe) {
        groups.erase(group);
        server.subscribers[group].erase(self);
        Value done = Message(Op::GroupUnsubscribed);
        done.Set("group", group);
        SendOnStrand(std::move(done));
        return;
    }
    groups.insert(group);
    // Subscribing and listing happen under one lock, so no change falls between them. Later
    // changes are posted to this strand and so arrive after the list that is sent here.
    server.subscribers[group].insert(self);
    Value list = Value::MakeList();
    for (const auto& [_, r] : server.rooms)
        if (r->group == group && !r->removed) list.AsList().push_back(server.RoomValue(*r));
    for (const auto& [_, r] : server.remoteRooms)
        if (r.String("group").value_or("") == group) list.AsList().push_back(r);
    Value done = Message(Op::GroupSubscribed);
    done.Set("group", group);
    done.Set("rooms", std::move(list));
    SendOnStrand(std::move(done));
}

namespace {

// The room variables a creator may set, checked; the error text when one is out of range.
std::optional<std::string> ReadRoomVariables(const Value& vars, const std::string& group, RoomGameSettings& settings,
                                             Value& out) {
    // Reads the creator's settings and writes settings and out only when all of them hold, so a
    // refusal leaves both as they were. out is built from the checked values, which drops any
    // other variable the client sent.
    if (!vars.IsObject()) return "Room variables missing";
    const auto gameType = vars.Int("game_type");
    if (!gameType || *gameType < 0 || *gameType > 6) return "game_type must be 0 to 6";
    if (group == "Coiffeur" && *gameType != 5) return "a Coiffeur room has game_type 5";
    if (group == "Differenzler" && *gameType != 6) return "a Differenzler room has game_type 6";
    if (group == "Varnok" && *gameType > 4) return "a Schieber room has game_type 0 to 4";
    const auto weis = vars.Int("weis_settings").value_or(0);
    if (weis < 0 || weis > 1) return "weis_settings must be 0 or 1";
    const auto endType = vars.Int("end_type").value_or(0);
    if (endType < 0 || endType > 1) return "end_type must be 0 or 1";
    const auto endPoints = vars.Int("end_points");
    if (!endPoints) return "end_points missing";
    {
        // A Coiffeur room plays its rows out and passes on its creator's Schieber target, which
        // is a number of rounds as often as of points.
        const GameTarget::Kind kind = GameTarget::Of(static_cast<int>(*gameType), static_cast<int>(endType), 0).kind;
        // The allowed range depends on what the target counts, points or rounds. Only the kind is
        // needed here, so the target is made with 0 points.
        const IntKey& range = GameTarget::StoredKey(kind);
        if (*endPoints < range.min || *endPoints > range.max)
            return "end_points must be " + std::to_string(range.min) + " to " + std::to_string(range.max) + " " +
                   std::string(GameTarget::UnitOf(kind));
    }
    std::vector<int> factors;
    const std::string colorFactors = vars.String("color_factors").value_or("");
    if (*gameType != 6) {
        std::string field;
        for (std::size_t i = 0; i <= colorFactors.size(); ++i) {
            // The loop runs one step past the end so the last field is closed like the others.
            // "1,1,1,1,2,2,3,4" gives eight factors; a trailing comma gives an empty ninth field
            // and is refused, as is an empty text.
            if (i == colorFactors.size() || colorFactors[i] == ',') {
                if (field.empty() || field.size() > 1 || field[0] < '0' || field[0] > '8')
                    return "color_factors must be eight factors 0 to 8";
                factors.push_back(field[0] - '0');
                field.clear();
            } else {
                field.push_back(colorFactors[i]);
            }
        }
        if (factors.size() != 8) return "color_factors must be eight factors 0 to 8";
        // With all factors at 0 no choice would count for anything, so at least one must be above
        // it.
        bool any = false;
        for (int f : factors) any = any || f > 0;
        if (!any) return "color_factors need a factor above 0";
    } else if (!colorFactors.empty()) {
        return "a Differenzler room has empty color_factors";
    }
    settings.gameType = static_cast<int>(*gameType);
    settings.weisSetting = static_cast<int>(weis);
    settings.endType = static_cast<int>(endType);
    settings.endPoints = static_cast<int>(*endPoints);
    settings.colorFactors = factors;
    out = Value::MakeObject();
    out.Set("game_type", static_cast<int>(*gameType));
    out.Set("weis_settings", static_cast<int>(weis));
    out.Set("end_type", static_cast<int>(endType));
    out.Set("end_points", static_cast<int>(*endPoints));
    out.Set("color_factors", colorFactors);
    return std::nullopt;
}

}  // namespace

void Session::OnCreateRoom(const Value& m) {
    const auto fail = [&](int code, const std::string& text) {
        Value e = Message(Op::RoomCreateError);
        e.Set("code", code);
        e.Set("text", text);
        SendOnStrand(std::move(e));
    };
    // The name is cleaned before it is used as a key. A join looks up the text as the client sends
    // it, so it has to use the name from the listing.
    const std::string roomName = CleanText(m.String("name").value_or(""), MAX_ROOM_NAME_BYTES);
    if (roomName.empty()) {
        Value w = Message(Op::Warning);
        w.Set("text", "Missing room name");
        SendOnStrand(std::move(w));
        return;
    }
    const std::string group = m.String("group").value_or("");
    if (std::find(GROUPS.begin(), GROUPS.end(), group) == GROUPS.end()) return fail(online::ROOM_BAD_SETTINGS, "Unknown room group");
    const std::string pass = m.String("password").value_or("");
    if (pass.size() > MAX_PASSWORD_BYTES) return fail(online::ROOM_BAD_SETTINGS, "The password is too long");
    const auto capacity = m.Int("capacity").value_or(CAPACITY);
    if (capacity != CAPACITY) return fail(online::ROOM_BAD_SETTINGS, "A game room has 4 places");
    if (!m.Bool("game").value_or(true)) return fail(online::ROOM_BAD_SETTINGS, "Only game rooms can be created");
    const std::string extension = m.String("extension").value_or("");
    RoomGameSettings settings;
    Value vars;
    const Value* given = m.ObjectAt("vars");
    if (auto why = ReadRoomVariables(given ? *given : Value(), group, settings, vars)) return fail(online::ROOM_BAD_SETTINGS, *why);
    const std::string wantedExtension = settings.gameType == 6 ? "varnokDifferenzler" : "varnok";
    if (extension != wantedExtension) return fail(online::ROOM_BAD_SETTINGS, "The room extension must be \"" + wantedExtension + "\"");
    // An early answer for the common case. Join tests it again on the room's strand, because
    // another join may be under way.
    if (CurrentRoom()) return fail(online::ROOM_LEAVE_FIRST, "Leave the room you are in first");
    auto self = shared_from_this();
    auto r = std::make_shared<Room>(server);
    {
        // The limit, the name checks and the insertion share one lock, so two requests for one
        // name cannot both succeed on this node; ClaimRoom settles it between nodes.
        std::lock_guard lock(server.zoneMutex);
        if (roomsCreated >= server.config.maxRoomsPerUser) return fail(online::ROOM_LIMIT, "You have created as many rooms as allowed");
        if (server.rooms.count(roomName) || server.remoteRooms.count(roomName))
            return fail(online::ROOM_EXISTS, "A room named \"" + roomName + "\" already exists");
        r->id = server.nextRoomId++;
        r->name = roomName;
        r->group = group;
        r->password = pass;
        r->extension = extension;
        r->variables = vars;
        settings.roomName = roomName;
        // The id sits in the upper half and the counter in the lower. The seed is written to the
        // journal, so a node that takes the room over gets the same cards and the same password
        // salt.
        settings.seed = std::random_device{}() ^ (static_cast<std::uint64_t>(r->id) << 32) ^ ++server.seedCounter;
        r->settings = settings;
        r->ownerUserId = userId;
        if (!server.directory->ClaimRoom(roomName, server.RoomValue(*r)))
            return fail(online::ROOM_EXISTS, "A room named \"" + roomName + "\" already exists");
        server.rooms[roomName] = r;
        // Comes before the join is posted, because Join writes the first records.
        if (server.config.journal) server.config.journal->Begin(roomName);
        // Lowered again when the room closes, so the limit is on rooms open at once and not on
        // rooms ever created.
        ++roomsCreated;
        ++server.stats.rooms;
        server.PushRoomChange(*r, Op::RoomAdded);
    }
    if (server.config.log) server.Log(name + " created room \"" + roomName + "\"");
    if (pid && server.config.roomCreated) server.config.roomCreated(pid, roomName, settings.gameType);
    // The creator takes a seat the same way as others, on the room's strand. Until that has run
    // the room is listed with no users.
    asio::post(r->strand, [r, self] { r->Join(self, r->password, true); });
}

void Session::OnJoinRoom(const Value& m) {
    const auto fail = [&](int code, const std::string& text) {
        Value e = Message(Op::RoomJoinError);
        e.Set("code", code);
        e.Set("text", text);
        SendOnStrand(std::move(e));
    };
    const std::string roomName = m.String("name").value_or("");
    if (roomName.empty()) {
        Value w = Message(Op::Warning);
        w.Set("text", "Missing room name");
        SendOnStrand(std::move(w));
        return;
    }
    if (CurrentRoom()) return fail(online::ROOM_LEAVE_FIRST, "Leave the room you are in first");
    std::shared_ptr<Room> r;
    {
        std::lock_guard lock(server.zoneMutex);
        auto it = server.rooms.find(roomName);
        if (it != server.rooms.end() && !it->second->removed) r = it->second;
    }
    if (!r) {
        bool sent = false;
        // Three outcomes: a text means the room is elsewhere and the client cannot go, sent means
        // it has been redirected, and neither means no such room is known.
        if (auto refusal = RedirectToRoom(m, roomName, sent)) return fail(online::ROOM_ELSEWHERE, *refusal);
        if (sent) return;
        return fail(online::ROOM_NOT_FOUND, "No room named \"" + CleanText(roomName, MAX_ROOM_NAME_BYTES) + "\"");
    }
    asio::post(r->strand, [r, self = shared_from_this(), pass = m.String("password").value_or("")] {
        r->Join(self, pass, false);
    });
}

void Session::OnLeaveRoom() {
    auto r = CurrentRoom();
    if (!r) return;
    asio::post(r->strand, [r, self = shared_from_this()] { r->Leave(self, true); });
}

// Takes over only the variables named here and ignores the rest, so a client cannot store or
// spread others. In a room the change goes through the room's strand, which tells the other
// players.
void Session::OnSetVariables(const Value& m) {
    const Value* vars = m.ObjectAt("vars");
    if (!vars) return;
    Value changes = Value::MakeObject();
    for (const auto& [key, value] : vars->AsObject()) {
        if (key == "trust") {
            if (value.IsBool()) changes.Set(key, value);
        } else if (key == "pid" || key == "nick" || key == "stat" || key == "url") {
            if (!value.IsString()) continue;
            const std::size_t limit = key == "url" ? MAX_VARIABLE_BYTES : key == "nick" ? MAX_NAME_BYTES : 32;
            std::string text = CleanText(value.AsString(), limit);
            // A signed-in player's id is the verified one; a guest has none, whatever it claims.
            if (key == "pid") text = pid ? std::to_string(pid) : "";
            if (key == "nick" && (EqualsNoCase(text, "Admin"))) text = name;
            changes.Set(key, text);
        }
    }
    if (changes.AsObject().empty()) return;
    // Without a room nobody else sees the variables, so they are stored directly; they go along
    // when the player joins a room.
    auto r = CurrentRoom();
    if (!r) {
        for (auto& [k, v] : changes.AsObject()) variables.Set(k, v);
        return;
    }
    asio::post(r->strand, [r, self = shared_from_this(), changes = std::move(changes)]() mutable {
        r->Variables(self, std::move(changes));
    });
}

// Passes a game command to the room. The size limit is tested before posting, so an oversized
// message does not reach the room's strand.
void Session::OnExtension(const Value& m) {
    const std::string command = m.String("cmd").value_or("");
    const Value* params = m.ObjectAt("params");
    std::string message;
    if (params) message = params->String("message").value_or("");
    auto r = CurrentRoom();
    if (!r) {
        server.Refused(name + ": extension request \"" + CleanText(command, 20) + "\" outside a room");
        return;
    }
    if (command == "HB") return;
    if (message.size() > 256) {
        server.Refused(name + ": an extension message of " + std::to_string(message.size()) + " bytes");
        return;
    }
    // lastRequest is the number Handle or Reseated has just stored for this request. It is
    // captured now, since later requests may raise it before the room gets to this one.
    asio::post(r->strand, [r, self = shared_from_this(), command, message, q = lastRequest] {
        r->Extension(self, command, message, q);
    });
}

void Session::OnPublicMessage(const Value& m) {
    std::string text = m.String("text").value_or("");
    auto r = CurrentRoom();
    if (!r) return;
    if (text.size() > server.config.maxChatBytes) {
        server.Refused(name + ": a chat text of " + std::to_string(text.size()) + " bytes");
        Value w = Message(Op::Warning);
        w.Set("text", "The chat text is too long");
        SendOnStrand(std::move(w));
        return;
    }
    // A sliding window: the times of the last ten seconds are kept and counted. Texts that are
    // refused are not added, so a sender can write again as soon as the oldest accepted one is ten
    // seconds old.
    const auto now = Clock::now();
    while (!chats.empty() && now - chats.front() > std::chrono::seconds(10)) chats.pop_front();
    if (static_cast<int>(chats.size()) >= server.config.chatPerTenSeconds) {
        server.Refused(name + ": chat too fast");
        return;
    }
    chats.push_back(now);
    asio::post(r->strand, [r, self = shared_from_this(), text = std::move(text)] { r->Chat(self, text); });
}

// ---------------------------------------------------------------------------------------------
// Room

void Room::Journal(nlohmann::json record) {
    // Stores one accepted event and ties the frames it caused to it. Callers change the game first
    // and then call this, because the game's output lands in held during the change and leaves
    // with the very next record.
    if (!server.config.journal || fenced) return;
    if (advancedSinceRecord > 0) record["afterSeconds"] = advancedSinceRecord;
    advancedSinceRecord = 0;
    // The frames this record caused go out once it is stored, in the order of the records.
    const int seat = record.value("seat", -1);
    const std::uint64_t q = record.value("kind", "") == "request" ? record.value("q", std::uint64_t{0}) : 0;
    // Noted until the store confirms it. If the room is lost before that, Evict tells the client
    // to send these requests again.
    if (q && seat >= 0 && seat < CAPACITY) unconfirmed[seat].push_back(q);
    std::weak_ptr<Room> weak = shared_from_this();
    // The room is held weakly, so a slow store does not keep a closed room alive. The answer is
    // posted back because it may come on a thread of the store.
    server.config.journal->Append(name, record, [weak, seat, q, frames = std::move(held)](bool written) mutable {
        auto self = weak.lock();
        if (!self) return;
        asio::post(self->strand, [self, written, seat, q, frames = std::move(frames)]() mutable {
            if (!written) return self->Fenced();
            if (q && !self->unconfirmed[seat].empty() && self->unconfirmed[seat].front() == q) self->unconfirmed[seat].pop_front();
            self->DeliverHeld(std::move(frames));
        });
    });
    // A moved-from vector has no promised content, so it is emptied explicitly before the next
    // event fills it.
    held.clear();
}

void Room::DeliverHeld(std::vector<std::pair<int, Value>> frames) {
    if (fenced) return;
    for (auto& [seat, m] : frames) {
        // Raised even when nobody sits there, so a person who comes back later gets the frame from
        // the log.
        if (seat >= 0 && seat < CAPACITY) releasedFrames[seat] = std::max(releasedFrames[seat], m.Int("g").value_or(0));
        if (seat < 0) Broadcast(m);
        else if (seat < CAPACITY && seats[seat]) seats[seat]->Send(std::move(m));
    }
}

void Room::Fenced() {
    if (fenced) return;
    Evict("its record cannot be written (another node took the room over, or NATS is out of reach)");
}

// Closes this copy of the room without touching what belongs to the new host: the name in the
// directory, the journal and the session records stay. Setting fenced first stops frames and
// records that are still on their way.
void Room::Evict(const std::string& why) {
    fenced = true;
    held.clear();
    server.Log("room \"" + name + "\": " + why + "; its people are sent there");
    turnTimer.cancel();
    paceTimer.cancel();
    if (awaitTimer) awaitTimer->cancel();
    // The sessions end here: their clients go to the node that holds the room and resume there.
    const auto where = server.directory->Locate(name);
    for (int k = 0; k < CAPACITY; ++k) {
        auto& s = seats[k];
        if (!s) continue;
        auto session = s;
        // The oldest request whose record was not confirmed, or 0 when all are stored.
        const std::uint64_t keepBelow = unconfirmed[k].empty() ? 0 : unconfirmed[k].front();
        s.reset();
        {
            std::lock_guard lock(server.zoneMutex);
            // Room and seat are cleared before the session ends, so End does not ask this room to
            // free the seat and let the computer play.
            session->room.reset();
            session->seat = -1;
        }
        asio::post(session->strand, [session, where, room = name, keepBelow] {
            // Its record stays for the node that holds the room now.
            session->movedAway = true;
            // What this node accepted but could not record the client sends again there.
            if (keepBelow) session->lastRequest = std::min(session->lastRequest, keepBelow - 1);
            // Built after lastRequest was lowered, because the frame carries it as "r". With 17
            // and 18 unconfirmed it says 16, and the client sends both again to the new node.
            Value w = Message(Op::Warning);
            w.Set("text", "The room moved to another node; reconnecting");
            session->SendOnStrand(std::move(w));
            if (where && !where->address.empty() && session->redirects) {
                Value go = Message(Op::Redirect);
                go.Set("address", where->address);
                go.Set("node", where->node);
                go.Set("room", room);
                session->SendOnStrand(std::move(go));
                session->redirected = true;
            }
            // The warning goes out before the connection closes. The login name is the other
            // node's by now, so ending the session here does not free it.
            auto timer = std::make_shared<boost::asio::steady_timer>(session->strand, std::chrono::milliseconds(50));
            timer->async_wait([session, timer](auto) { session->End("room moved"); });
        });
    }
    game.reset();
    std::lock_guard lock(server.zoneMutex);
    if (!removed) {
        removed = true;
        // Off the list here, but the name is the other node's now: it is not released.
        auto it = server.subscribers.find(group);
        if (it != server.subscribers.end()) {
            Value m = Message(Op::RoomRemoved);
            m.Set("id", id);
            m.Set("name", name);
            m.Set("group", group);
            for (const auto& sub : it->second) sub->Send(m);
        }
        auto r = server.rooms.find(name);
        if (r != server.rooms.end() && r->second.get() == this) server.rooms.erase(r);
    }
}

// Wraps a game message for the client without a "g" number. SendToSeat adds one; restored and
// redrawn tables go without, so they do not count as frames the player could have missed.
Value Room::GameMessage(int messageType, const std::string& message) const {
    Value m = Message(Op::ExtensionResponse);
    m.Set("cmd", "server_message");
    m.Set("room", id);
    Value params = Value::MakeObject();
    params.Set("message_type", messageType);
    params.Set("message", message);
    m.Set("params", std::move(params));
    return m;
}

// Takes zoneMutex for the listing, so callers must not hold it. The seats are read outside it,
// since they belong to the room's strand.
Value Room::JoinedMessage(const Session& session) {
    Value joined = Message(Op::RoomJoined);
    {
        std::lock_guard lock(server.zoneMutex);
        joined.Set("room", server.RoomValue(*this));
    }
    Value list = Value::MakeList();
    for (const auto& s : seats)
        if (s) list.AsList().push_back(s->UserValue());
    joined.Set("userList", std::move(list));
    joined.Set("me", session.userId);
    return joined;
}

// Brings the list up to date after any change of people or game. With nobody left, and nobody
// awaited, the room is taken off the list and its name released; a change that alters neither the
// count nor the hidden flag sends nothing.
void Room::UpdateListing() {
    if (fenced) return;
    const int n = Members();
    const bool nowHidden = game && game->Started();
    std::lock_guard lock(server.zoneMutex);
    if (removed) return;
    if (n == 0) {
        removed = true;
        server.PushRoomChange(*this, Op::RoomRemoved);
        auto it = server.rooms.find(name);
        if (it != server.rooms.end() && it->second.get() == this) server.rooms.erase(it);
        // The creator may create another.
        for (const auto& s : server.allSessions)
            if (s->userId == ownerUserId && s->roomsCreated > 0) --s->roomsCreated;
        return;
    }
    if (n == users && nowHidden == hidden) return;
    users = n;
    hidden = nowHidden;
    server.PushRoomChange(*this, Op::RoomUpdated);
}

void Room::Join(std::shared_ptr<Session> session, std::string pass, bool creator) {
    const auto fail = [&](int code, const std::string& text) {
        Value e = Message(creator ? Op::RoomCreateError : Op::RoomJoinError);
        e.Set("code", code);
        e.Set("text", text);
        session->Send(std::move(e));
    };
    if (session->gone) {
        // If the creator's session ended before this ran, the room is empty, and this call removes
        // it from the list.
        UpdateListing();
        return;
    }
    if (removed) return fail(online::ROOM_CLOSED, "The room has closed");
    if (session->room) return fail(online::ROOM_LEAVE_FIRST, "Leave the room you are in first");
    if (!creator && !PasswordMatches(pass)) {
        if (server.config.log) server.Log(session->name + ": wrong password for room \"" + name + "\"");
        return fail(online::ROOM_WRONG_PASSWORD, "Wrong password");
    }
    if (game && game->Started()) return fail(online::ROOM_GAME_RUNNING, "The game is already running");
    int seat = -1;
    // Seat 0 is the creator's. Others get the lowest free seat from 1 to 3 and are never put on
    // seat 0, even when the creator has left it.
    if (creator) seat = seats[0] ? -1 : 0;
    else
        for (int k = 1; k < CAPACITY && seat < 0; ++k)
            if (!seats[k]) seat = k;
    if (seat < 0) return fail(online::ROOM_FULL, "The room is full");
    seats[seat] = session;
    {
        std::lock_guard lock(server.zoneMutex);
        session->room = shared_from_this();
        session->seat = seat;
    }
    if (!game && server.config.games) {
        // The game is made with the first person, so its record comes before all others in the
        // journal. A node taking the room over reads the settings from it and gives up a room that
        // has none.
        game = server.config.games(settings, *this);
        Journal({{"kind", "game"},
                 {"gameType", settings.gameType},
                 {"weisSetting", settings.weisSetting},
                 {"endType", settings.endType},
                 {"endPoints", settings.endPoints},
                 {"colorFactors", settings.colorFactors},
                 {"seed", settings.seed},
                 {"passwordHash", password.empty() ? std::string() : HashHex(RoomPasswordSalt() + password)}});
    }
    if (game) {
        // The seat is the computer's until a person is set. The record holds a hash of the resume
        // token, by which another node recognises the person without the token being stored.
        game->SetPerson(seat, true, session->name);
        Journal({{"kind", "person"}, {"seat", seat}, {"person", true}, {"name", session->name},
                 {"login", session->name}, {"pid", session->pid}, {"token", PersonToken(*session)}});
    }
    session->trust = DEFAULT_TRUST;
    if (session->pid && server.config.trustOf) {
        // Types 5 and 6 are rated on their own; all others are asked for as 0.
        const int variant = settings.gameType == 5 || settings.gameType == 6 ? settings.gameType : 0;
        std::weak_ptr<Room> room = shared_from_this();
        std::weak_ptr<Session> who = session;
        // The answer may come much later and on another thread. It is posted to the room and used
        // only if the player still sits in this room; weak pointers keep neither of them alive for
        // it.
        server.config.trustOf(session->pid, variant, [room, who](int trust) {
            auto r = room.lock();
            if (!r || r->server.stopping) return;
            asio::post(r->strand, [r, who, trust] {
                auto s = who.lock();
                if (!s || s->seat < 0 || s->seat >= CAPACITY || r->seats[s->seat] != s) return;
                s->trust = trust;
                r->SendTrust();
            });
        });
    }
    Value joined = JoinedMessage(*session);
    // The newcomer gets the whole room including itself, and the others just the newcomer, who is
    // left out of that broadcast.
    session->Send(std::move(joined));
    session->ShareRecord();
    Value entered = Message(Op::UserEntered);
    entered.Set("room", id);
    entered.Set("user", session->UserValue());
    BroadcastExcept(entered, session.get());
    UpdateListing();
    SendTrust();
}

void Room::Leave(std::shared_ptr<Session> session, bool toComputer) {
    const int seat = session->seat;
    // Leaving may be asked for twice, by the client and by End. The second call finds the seat
    // empty or taken by someone else and changes nothing.
    if (seat < 0 || seat >= CAPACITY || seats[seat] != session) return;
    seats[seat].reset();
    // Kept for the result, since the seat is empty by the time the game ends. A player who leaves
    // before the start or after the end is not noted.
    if (game && game->Started() && !game->Finished()) leftGame[seat] = {session->pid, session->name};
    Value left = Message(Op::UserLeft);
    left.Set("room", id);
    // Built while the session still has its seat number, so the others learn which place became
    // free.
    left.Set("user", session->UserValue());
    {
        std::lock_guard lock(server.zoneMutex);
        session->room.reset();
        session->seat = -1;
    }
    Broadcast(left);
    // The seat is already empty, so the broadcast has missed the leaver, who is told separately
    // unless the session has ended.
    if (!session->gone) session->Send(left);
    if (!session->gone) session->ShareRecord();
    if (game && toComputer) {
        // The computer plays on under the name "Comp" and the seat number counted from 1, so seat
        // 2 becomes "Comp3".
        game->SetPerson(seat, false, "Comp" + std::to_string(seat + 1));
        Journal({{"kind", "person"}, {"seat", seat}, {"person", false}, {"name", "Comp" + std::to_string(seat + 1)}});
    }
    if (seat == 0) {
        // The creator's rights go to the next person in the room.
        for (const auto& s : seats)
            if (s) {
                ownerUserId = s->userId;
                break;
            }
    }
    UpdateListing();
    if (Members() == 0) {
        // UpdateListing has already removed the room from the list; what is left are the timers,
        // the game and the journal.
        Shutdown();
        return;
    }
    CheckTurn();
}

// Counts a seat once if someone sits there or is awaited. Awaited persons keep a taken-over room
// alive until the grace period ends.
int Room::Members() const {
    int n = 0;
    for (int k = 0; k < CAPACITY; ++k) n += seats[k] || awaited[k] ? 1 : 0;
    return n;
}

std::string Room::PersonToken(const Session& session) const {
    return session.resumeToken.empty() ? std::string() : HashHex(session.resumeToken);
}

void Room::BroadcastExcept(const Value& message, const Session* except) {
    for (const auto& s : seats)
        if (s && s.get() != except) s->Send(message);
}

// Checks a game command and gives it to the game. Accepted ones are journaled after the game has
// taken them, which also releases the frames they caused; refused ones leave no record and are
// answered to the sender alone.
void Room::Extension(std::shared_ptr<Session> session, std::string command, std::string message, std::uint64_t q) {
    const int seat = session->seat;
    if (seat < 0 || seats[seat] != session) return;
    const auto refuse = [&](const std::string& why) {
        server.Refused("room \"" + name + "\", seat " + std::to_string(seat) + ": " + command + " refused: " + why);
        // Clients that do not know this command ignore it; headless ones try another answer.
        Value m = Message(Op::ExtensionResponse);
        m.Set("cmd", "request_refused");
        m.Set("room", id);
        Value params = Value::MakeObject();
        params.Set("command", command);
        params.Set("message", message);
        params.Set("reason", why);
        m.Set("params", std::move(params));
        session->Send(std::move(m));
    };
    // "message" is the game message's number, a comma and its payload.
    const auto comma = message.find(',');
    int number = -1;
    std::string payload;
    if (comma != std::string::npos) {
        const std::string digits = message.substr(0, comma);
        // At most three digits are accepted, so stoi can neither throw nor overflow. "52,7" gives
        // number 52 and payload "7"; any other form leaves -1, which matches no command.
        if (!digits.empty() && digits.size() <= 3 && digits.find_first_not_of("0123456789") == std::string::npos)
            number = std::stoi(digits);
        // unused placeholder
        payload = message.substr(comma + 1);
    } else if (!message.empty() && message.size() <= 3 && message.find_first_not_of("0123456789") == std::string::npos) {
        number = std::stoi(message);
    }
    static const std::map<std::string, int, std::less<>> COMMANDS = {
        {"GAME_START", 27}, {"CLIENT_CARD", 52}, {"CLIENT_TRUMPF", 53}, {"RECEIPT", 55},
        {"SEND_HB", 56},    {"CLIENT_ANSAGE", 57}, {"GAME_STOP", 60},   {"GAME_CONTINUE", 61}};
    auto it = COMMANDS.find(command);
    if (it == COMMANDS.end()) return refuse("unknown command");
    // Command and number say the same thing twice. Both must agree, so a mixed-up message is
    // refused before it reaches the game.
    if (number != it->second) return refuse("the message number does not match the command");
    if (number == 56) return;
    const bool owner = session->userId == ownerUserId;
    if (number == 27 || number == 60 || number == 61) {
        if (!owner) return refuse("only the room's owner may");
        if (!game) return refuse("this room has no game");
        if (number == 27) {
            if (game->Started()) return refuse("the game is running");
            if (auto why = game->Start()) return refuse(*why);
            // The frames of the deal are in held at this point and go out once this record is
            // stored. Pace then starts the clock that moves the game on.
            Journal({{"kind", "start"}});
            UpdateListing();
            CheckTurn();
            Pace();
            return;
        }
        if (!game->Started()) return refuse("the game has not started");
        // Refuses what would change nothing: stopping when stopped compares true with true,
        // continuing while running false with false.
        if ((number == 60) == stopped) return refuse(stopped ? "the game is stopped already" : "the game is not stopped");
        stopped = number == 60;
        Value response = Message(Op::ExtensionResponse);
        response.Set("cmd", stopped ? "game_stop" : "game_continue");
        response.Set("room", id);
        response.Set("params", Value::MakeObject());
        if (server.config.journal) {
            // With a journal the notice waits behind the record like a game frame; -1 addresses
            // all seats.
            held.emplace_back(-1, std::move(response));
            Journal({{"kind", stopped ? "stop" : "continue"}});
        } else {
            Broadcast(response);
        }
        CheckTurn();
        return;
    }
    if (!game || !game->Started()) return refuse("the game has not started");
    if (number == 55) {
        // A receipt is taken even while the game is stopped. If the game does not want it, it is
        // dropped without an answer; otherwise it is recorded like any request, since it can move
        // the game on.
        if (!game->Request(seat, number, payload))
            Journal({{"kind", "request"}, {"seat", seat}, {"number", number}, {"payload", payload}, {"q", q}});
        return;
    }
    if (stopped) return refuse("the game is stopped");
    if (auto why = game->Request(seat, number, payload)) return refuse(*why);
    Journal({{"kind", "request"}, {"seat", seat}, {"number", number}, {"payload", payload}, {"q", q}});
    CheckTurn();
}

void Room::Chat(std::shared_ptr<Session> session, std::string text) {
    if (session->seat < 0 || seats[session->seat] != session) return;
    // The client writes "26," its name, a line feed and the text; the name shown is the one the
    // server knows.
    std::string body = text;
    // From "26,Anna", a line feed and "hello" only "hello" is kept, and the name is put in again
    // below. A text without this form is used whole.
    if (body.rfind("26,", 0) == 0) body = body.substr(3);
    if (const auto lf = body.find('\n'); lf != std::string::npos) body = body.substr(lf + 1);
    std::string clean;
    // Further line feeds are dropped here as well, so the one between name and text is the only
    // one in the message.
    for (char c : body)
        if (static_cast<unsigned char>(c) >= 0x20 || c == '\t') clean.push_back(c);
    const std::string shown = session->variables.String("nick").value_or("").empty()
                                  ? session->name
                                  : *session->variables.String("nick");
    Value m = Message(Op::PublicMessageEvent);
    m.Set("room", id);
    m.Set("sender", session->UserValue());
    m.Set("text", "26," + shown + "\n" + clean);
    Broadcast(m);
}

void Room::Variables(std::shared_ptr<Session> session, Value changes) {
    Value changed = Value::MakeList();
    for (auto& [k, v] : changes.AsObject()) {
        // Stored even if the player has just left the room, as the variables belong to the
        // session; the check after the loop only decides whether the table hears of it.
        session->variables.Set(k, v);
        changed.AsList().push_back(Value(k));
    }
    if (session->seat < 0 || seats[session->seat] != session) return;
    if (game) {
        const std::string nick = session->variables.String("nick").value_or("");
        // The nickname is shown at the table, with the login name as a fallback. The person is
        // journaled again so a replay ends with the current name.
        game->SetPerson(session->seat, true, nick.empty() ? session->name : nick);
        Journal({{"kind", "person"}, {"seat", session->seat}, {"person", true},
                 {"name", nick.empty() ? session->name : nick}, {"login", session->name}, {"pid", session->pid},
                 {"token", PersonToken(*session)}});
    }
    Value m = Message(Op::UserVariablesUpdated);
    m.Set("room", id);
    m.Set("user", session->UserValue());
    m.Set("changed", std::move(changed));
    BroadcastExcept(m, session.get());
    SendTrust();
}

// Sends the values of all occupied seats, keyed by seat number, each time. A client can replace
// what it had and needs no separate news for one seat.
void Room::SendTrust() {
    Value trust = Message(Op::ObjectMessage);
    trust.Set("room", id);
    Value obj = Value::MakeObject();
    for (int k = 0; k < CAPACITY; ++k)
        if (seats[k]) obj.Set(std::to_string(k), seats[k]->trust);
    trust.Set("object", std::move(obj));
    Broadcast(trust);
}

// Sends the state of a running game to a player who came back on this node. The messages go to
// this session alone and are not journaled, since they change nothing.
void Room::Resumed(std::shared_ptr<Session> session) {
    const int seat = session->seat;
    if (!game || seat < 0 || seats[seat] != session || !game->Started()) return;
    for (const auto& [number, payload] : game->RestoreFor(seat)) session->Send(GameMessage(number, payload));
}

// Called by the game, with a negative seat for everyone. A message to all becomes four frames, so
// that each seat has its own unbroken numbering.
void Room::SendToSeat(int seat, int messageType, const std::string& message) {
    if (fenced) return;
    for (int k = 0; k < CAPACITY; ++k) {
        if (seat >= 0 && k != seat) continue;
        Value m = GameMessage(messageType, message);
        // Counted for empty and computer seats too. A replay that produces the same messages then
        // reaches the same numbers, whoever was seated at the time.
        m.Set("g", ++gameFrames[k]);
        if (keepFrames) frameLog[k].push_back(m);
        // Without a journal the frame goes straight out. With one it waits in held until the
        // caller of the game writes its record, so every change to the game has to be followed by
        // Journal.
        if (server.config.journal) held.emplace_back(k, std::move(m));
        else if (seats[k]) seats[k]->Send(std::move(m));
    }
}

// Called by the game at its end. It adds to the outcome who sat where and who left, and gives one
// line to the result sink. Seats of the computer appear with a null name and pid 0.
void Room::GameFinished(const nlohmann::json& outcome) {
    ++server.stats.gamesFinished;
    nlohmann::json line = outcome;
    line["room"] = name;
    line["group"] = group;
    line["finishedAt"] = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
    nlohmann::json people = nlohmann::json::array();
    for (int k = 0; k < CAPACITY; ++k) {
        nlohmann::json p;
        p["seat"] = k;
        if (seats[k]) {
            p["name"] = seats[k]->name;
            p["pid"] = seats[k]->pid;
        } else {
            p["name"] = nullptr;
            p["pid"] = 0;
        }
        people.push_back(p);
    }
    line["people"] = people;
    line["roomId"] = id;
    line["game"] = ++gamesPlayed;
    nlohmann::json left = nlohmann::json::array();
    for (int k = 0; k < CAPACITY; ++k)
        if (!seats[k] && !leftGame[k].second.empty())
            left.push_back({{"seat", k}, {"pid", leftGame[k].first}, {"name", leftGame[k].second}});
    // Cleared so that a next game in this room does not charge the same people again.
    leftGame = {};
    line["left"] = left;
    if (server.results) server.results->Record(line);
}

// Keeps the turn clock in line with the game and is called after anything that may change whose
// turn it is. Stopping the game clears the clock, so the player gets the full time again when it
// continues.
void Room::CheckTurn() {
    if (!game || !game->Started() || game->Finished() || stopped) {
        turnTimer.cancel();
        timedSeat.reset();
        return;
    }
    // A seat number from the game; the local name hides the Room member awaited, which is about
    // persons who have yet to return.
    const auto awaited = game->AwaitedSeat();
    // The same seat is still to play, so its clock goes on. Starting it anew would let unrelated
    // events, such as someone leaving, extend the time.
    if (awaited == timedSeat && awaited) return;
    timedSeat = awaited;
    turnTimer.cancel();
    if (!awaited) return;
    const std::uint64_t generation = ++turnGeneration;
    const int seat = *awaited;
    turnTimer.expires_after(std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(server.config.timeLimitSeconds + server.config.timeMarginSeconds)));
    turnTimer.async_wait([self = shared_from_this(), generation, seat](boost::system::error_code e) {
        if (e || generation != self->turnGeneration || !self->game || self->stopped) return;
        // The game is asked once more, because the turn may have passed on without a new clock
        // being set.
        if (self->game->AwaitedSeat() != seat) return;
        if (self->server.config.log) self->server.Log("room \"" + self->name + "\": seat " + std::to_string(seat) +
                                                     " ran out of time; the computer decides");
        // Cleared before the decision, so the CheckTurn below starts a new clock even if the same
        // seat is to play again.
        self->timedSeat.reset();
        self->game->DecideFor(seat);
        self->Journal({{"kind", "decide"}, {"seat", seat}});
        self->CheckTurn();
    });
}

void Room::Pace() {
    if (pacing || !game) return;
    pacing = true;
    // The same length as the timer and the figure Adopted passes to Replay. A change in one place
    // has to be made in all three, or a replay would run differently from the game.
    constexpr double STEP = 0.05;
    paceTimer.expires_after(std::chrono::milliseconds(50));
    paceTimer.async_wait([self = shared_from_this(), STEP](boost::system::error_code e) {
        self->pacing = false;
        if (e || !self->game || self->removed) return;
        // While the game is stopped the ticks go on but no game time passes, so continuing needs
        // no new start of the timer.
        if (!self->stopped) {
            self->game->Advance(STEP);
            self->advancedSinceRecord += STEP;
            // What the pause let happen (the next trick, the computer's cards) is recorded too.
            if (!self->held.empty()) self->Journal({{"kind", "advance"}});
        }
        self->CheckTurn();
        if (!self->game->Finished()) self->Pace();
    });
}

// Ends a room for good, after the last person left or when the server stops. The journal is
// forgotten, so no other node revives the room, and tokens still awaited are removed so a late
// resume does not find it.
void Room::Shutdown() {
    turnTimer.cancel();
    paceTimer.cancel();
    if (awaitTimer) awaitTimer->cancel();
    if (server.config.journal) server.config.journal->Forget(name);
    {
        std::lock_guard lock(server.zoneMutex);
        for (auto& a : awaited)
            if (a) server.awaitedTokens.erase(a->tokenHash);
    }
    for (auto& a : awaited) a.reset();
    if (server.stopping) {
        Value m = Message(Op::AdminMessage);
        m.Set("room", id);
        m.Set("text", "The server is shutting down");
        Broadcast(m);
    }
    game.reset();
    std::lock_guard lock(server.zoneMutex);
    // After UpdateListing has emptied the room this is done already; it matters when the server
    // stops with people still seated.
    if (!removed) {
        removed = true;
        server.PushRoomChange(*this, Op::RoomRemoved);
        auto it = server.rooms.find(name);
        if (it != server.rooms.end() && it->second.get() == this) server.rooms.erase(it);
        for (const auto& s : server.allSessions)
            if (s->userId == ownerUserId && s->roomsCreated > 0) --s->roomsCreated;
    }
}

// ---------------------------------------------------------------------------------------------
// Sessions across nodes: a record per session in the cluster, a resume on a node that did not
// issue the token, and the redirect to the node hosting a room.

SessionRecord Session::Record() const {
    // Builds the shared record without its revision, which the caller sets from sessionRevision
    // before an update. It reads room and seat, hence the need for zoneMutex.
    SessionRecord record;
    record.name = name;
    record.userId = userId;
    record.pid = pid;
    if (room) record.room = room->name;
    record.seat = room ? seat : -1;
    record.vars = variables;
    record.groups.assign(groups.begin(), groups.end());
    record.lastRequest = lastRequest;
    record.redirects = redirects;
    return record;
}

void Session::ShareRecord() {
    // After a move the record belongs to another node, and after the end it is removed or left as
    // it is; writing it again would bring back an outdated state.
    if (sessionKey.empty() || movedAway || gone) return;
    std::lock_guard lock(recordMutex);
    SessionRecord record;
    {
        std::lock_guard zone(server.zoneMutex);
        record = Record();
    }
    record.revision = sessionRevision;
    // A refusal means another node took the session: its watch ends this one.
    if (server.config.sessions->Update(sessionKey, record)) sessionRevision = record.revision;
}

// Called when another node has taken a session of this one. The local copy ends without removing
// the record, which movedAway prevents, and without a frame to the client, who is already on the
// other node.
void GameServer::Impl::SessionTaken(const std::string& key, const SessionRecord& record) {
    std::shared_ptr<Session> session;
    {
        std::lock_guard lock(zoneMutex);
        auto it = bySessionKey.find(key);
        if (it == bySessionKey.end()) return;
        session = it->second.lock();
        bySessionKey.erase(it);
    }
    if (!session) return;
    asio::post(session->strand, [session, node = record.node] {
        if (session->gone) return;
        session->movedAway = true;
        if (session->server.config.log) session->server.Log(session->name + " went on on node " + node);
        session->End("moved to node " + node);
    });
}

Value GameServer::Impl::GroupList(const std::string& group) {
    Value list = Value::MakeList();
    for (const auto& [_, r] : rooms)
        if (r->group == group && !r->removed) list.AsList().push_back(RoomValue(*r));
    for (const auto& [_, r] : remoteRooms)
        if (r.String("group").value_or("") == group) list.AsList().push_back(r);
    return list;
}

// Turns this connection's session into one that began on another node. It takes the name and then
// the record, fills in the login, answers with Resumed, and then finds the way back to the room:
// redirect, seat here, or wait in the lobby.
void Session::Adopt(const std::string& token, std::int64_t last) {
    auto self = shared_from_this();
    auto l = link;
    auto& sessions = *server.config.sessions;
    // A transient refusal (the store or the session is still moving) leaves the record as it was.
    const auto refuse = [&](const std::string& why, int code = online::RESUME_FINAL) {
        {
            std::lock_guard lock(server.zoneMutex);
            server.allSessions.erase(self);
        }
        gone = true;
        loginTimer.cancel();
        silenceTimer.cancel();
        server.Refused("resume refused: " + why);
        Value e = Message(Op::ResumeError);
        e.Set("text", why);
        e.Set("code", code);
        std::string frame;
        wire::AppendFrame(e, frame, wire::Limits::ForClient().maxBodyBytes);
        auto data = std::make_shared<std::string>(std::move(frame));
        l->Write(asio::buffer(*data), asio::bind_executor(strand, [l, data, self](auto, auto) {
                     l->Close();
                     --self->server.openConnections;
                 }));
    };
    if (last < 0) return refuse("the session cannot be resumed from there");
    const std::string key = SessionKey(token);
    std::optional<SessionRecord> taken;
    std::string lower;
    // Two nodes taking one session at once: the record's revision lets one of them win.
    for (int attempt = 0; attempt < 3 && !taken; ++attempt) {
        bool unavailable = false;
        auto found = sessions.Find(key, &unavailable);
        if (!found) return refuse("no such session", unavailable ? online::RESUME_TRY_AGAIN : online::RESUME_FINAL);
        // A record of this node without a session in byResumeToken belongs to a session that is
        // over.
        if (found->node == sessions.Node()) return refuse("the session has ended");
        lower = found->name;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        {
            std::lock_guard lock(server.zoneMutex);
            // The refusal takes zoneMutex itself
            if (server.usersByName.count(lower)) return refuse("the name is logged in here");
        }
        // The name first: the former node, told of the move, then finds it is no longer its own.
        if (!server.directory->TakeUser(lower)) return refuse("the name cannot be taken over", online::RESUME_TRY_AGAIN);
        // Copied with its revision, so the update below succeeds only if nobody has changed the
        // record since it was read.
        SessionRecord record = *found;
        formerNode = found->node;
        record.movingTo.clear();
        // Its room: here (a node that took it over seats the session again), moved on to a
        // third node (the client is sent there, the seat kept in the record), or gone with its
        // node (the session goes on in the lobby).
        bool roomHere = false;
        if (!found->room.empty()) {
            std::lock_guard lock(server.zoneMutex);
            roomHere = server.rooms.count(found->room) > 0;
        }
        roomElsewhere.reset();
        if (!found->room.empty() && !roomHere && found->redirects) {
            auto where = server.directory->Locate(found->room);
            // An entry that still names the former node is no move: that node may have died, and
            // its room is not taken over yet. A node without an address cannot be the target of a
            // redirect.
            if (where && where->node != found->node && !where->address.empty()) roomElsewhere = where;
        }
        if (roomElsewhere) record.movingTo = roomElsewhere->node;
        else if (!roomHere) {
            record.room.clear();
            // unused placeholder
            record.seat = -1;
        }
        if (sessions.Update(key, record)) taken = std::move(record);
        // Kept from the record as found, because the new record may have had its room cleared.
        // SeatIfTakenOver and RedirectToTakenOver look for the room by this name.
        formerRoom = found->room;
        formerSeat = found->seat;
    }
    if (!taken) return refuse("the session is moving", online::RESUME_TRY_AGAIN);
    {
        std::unique_lock lock(server.zoneMutex);
        if (server.usersByName.count(lower)) {
            // A login of the same name came in here meanwhile.
            lock.unlock();
            return refuse("the name is logged in here");
        }
        name = taken->name;
        pid = taken->pid;
        userId = server.nextUserId++;
        resumeToken = token;
        // The same registration as after a login, but with the token, name and variables of the
        // record. The user id is new, since those are per node.
        loggedIn = true;
        redirects = taken->redirects;
        variables = taken->vars;
        sessionKey = key;
        sessionRevision = taken->revision;
        server.usersByName[lower] = self;
        if (pid) server.usersByPid[pid] = self;
        server.byResumeToken[resumeToken] = self;
        server.bySessionKey[sessionKey] = self;
        for (const auto& g : taken->groups)
            if (std::find(GROUPS.begin(), GROUPS.end(), g) != GROUPS.end()) {
                groups.insert(g);
                server.subscribers[g].insert(self);
            }
    }
    loginTimer.cancel();
    // Numbering goes on from what the client has, so it sees nothing lost or repeated.
    outSeq = static_cast<std::uint64_t>(last);
    lastRequest = taken->lastRequest;
    Value ok = Message(Op::Resumed);
    ok.Set("lastRequest", static_cast<std::int64_t>(lastRequest));
    ok.Set("from", last);
    ok.Set("s", static_cast<std::int64_t>(0));
    ok.Set("r", static_cast<std::int64_t>(lastRequest));
    std::string frame;
    wire::AppendFrame(ok, frame, wire::Limits::ForClient().maxBodyBytes);
    // Queued before Attach, so Resumed is the first frame on the link.
    l->writes.push_back(std::move(frame));
    l->reading = true;
    if (server.config.log) server.Log(name + " resumed here, coming from node " + taken->node);
    // Attach clears redirected, so a redirect can only be sent and marked after it.
    Attach(l, {});
    if (roomElsewhere) {
        Value go = Message(Op::Redirect);
        go.Set("address", roomElsewhere->address);
        go.Set("node", roomElsewhere->node);
        go.Set("room", formerRoom);
        SendOnStrand(std::move(go));
        redirected = true;
        return;
    }
    if (!taken->room.empty()) {
        // In a room here: taken over from its node, it is seated again; no lobby lists.
        reseatPending = true;
        if (!server.SeatIfTakenOver(self, false)) reseatPending = false;
        return;
    }
    // Room ids are per node: the lists the client holds are of the node it came from.
    for (const auto& g : groups) {
            Value list;
            {
                std::lock_guard lock(server.zoneMutex);
                list = server.GroupList(g);
            }
            Value fresh = Message(Op::GroupSubscribed);
            fresh.Set("group", g);
            fresh.Set("rooms", std::move(list));
            // Tells the client that this replaces the list it has, since it did not ask for one.
            fresh.Set("refresh", true);
            SendOnStrand(std::move(fresh));
        }
    // A session sent here by a redirect has no room in its record any more: its seat is found
    // by its token alone.
    reseatPending = true;
    if (!server.SeatIfTakenOver(self)) reseatPending = false;
}

std::optional<std::string> Session::RedirectToRoom(const Value& m, const std::string& roomName, bool& sent) {
    sent = false;
    // Without a shared record the other node could not resume the session, so the room counts as
    // not found.
    if (sessionKey.empty()) return std::nullopt;
    const auto where = server.directory->Locate(roomName);
    if (!where || where->address.empty()) return std::nullopt;
    if (!redirects) return "The room \"" + CleanText(roomName, MAX_ROOM_NAME_BYTES) + "\" is on another server";
    const auto q = m.Int("q");
    const std::uint64_t carried = lastRequest;
    // The join is carried out where the room is: the client sends it again there.
    if (q && *q > 0 && lastRequest == static_cast<std::uint64_t>(*q)) lastRequest = static_cast<std::uint64_t>(*q) - 1;
    {
        std::lock_guard lock(recordMutex);
        SessionRecord record;
        {
            std::lock_guard zone(server.zoneMutex);
            record = Record();
        }
        // The record is written before the client is told, so the other node finds the lowered
        // request number and the destination. If the store refuses, the request counts as carried
        // out again and the player stays here.
        record.movingTo = where->node;
        record.revision = sessionRevision;
        if (!server.config.sessions->Update(sessionKey, record)) {
            lastRequest = carried;
            return "The session is moving";
        }
        sessionRevision = record.revision;
    }
    Value go = Message(Op::Redirect);
    go.Set("address", where->address);
    go.Set("node", where->node);
    go.Set("room", roomName);
    SendOnStrand(std::move(go));
    // From now on Handle drops everything but acknowledgements; what the client had already sent
    // it repeats at its new node.
    redirected = true;
    sent = true;
    if (server.config.log) server.Log(name + " sent to node " + where->node + " for room \"" + roomName + "\"");
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------

GameServer::GameServer(ServerConfig config) : impl(std::make_shared<Impl>(std::move(config))) {}

GameServer::~GameServer() { Stop(); }

bool GameServer::Start(std::string& error) { return impl->Start(error); }

// Asks the socket and not the configuration, so with port 0 it gives the one the system chose. It
// is 0 before the start and after the stop.
int GameServer::Port() const { return impl->acceptor.is_open() ? impl->acceptor.local_endpoint().port() : 0; }

bool GameServer::UsesTls() const { return impl->tls; }

void GameServer::Stop() {
    if (impl) impl->Stop();
}

ServerStats GameServer::Stats() const {
    ServerStats s;
    // Connections open at the moment, not the total since the start; sessions and rooms are
    // current numbers too, while the values below only grow.
    s.connections = static_cast<std::uint64_t>(impl->openConnections.load());
    {
        std::lock_guard lock(impl->zoneMutex);
        s.sessions = impl->allSessions.size();
        s.rooms = impl->rooms.size();
    }
    s.gamesFinished = impl->stats.gamesFinished;
    s.framesIn = impl->stats.framesIn;
    s.framesOut = impl->stats.framesOut;
    s.refused = impl->stats.refused;
    return s;
}

}  // namespace varnok::server

// ---------------------------------------------------------------------------------------------
// Rooms taken over from a node that died

namespace varnok::server {

// Called by the directory for a room whose node is gone. It prepares an empty room and asks the
// journal for its records; Adopted does the rest on the room's strand. A node without a journal or
// games gives the name up again.
void GameServer::Impl::AdoptRoom(const std::string& name, const Value& listing) {
    if (stopping || !config.journal || !config.games) {
        directory->ReleaseRoom(name);
        return;
    }
    auto r = std::make_shared<Room>(*this);
    r->name = name;
    r->group = listing.String("group").value_or("Varnok");
    if (const Value* vars = listing.ObjectAt("vars")) r->variables = *vars;
    {
        std::lock_guard lock(zoneMutex);
        if (rooms.count(name)) return;
        r->id = nextRoomId++;
    }
    std::weak_ptr<Impl> weak = weak_from_this();
    // The room is not in the map yet, so nobody can join or find it while the records are read.
    config.journal->Adopt(name, [weak, r](std::optional<std::vector<nlohmann::json>> records) {
        auto self = weak.lock();
        if (!self || self->stopping) return;
        asio::post(r->strand, [self, r, records = std::move(records)]() mutable {
            if (!records) {
                self->Log("room \"" + r->name + "\" could not be taken over: its record cannot be read");
                self->directory->ReleaseRoom(r->name);
                return;
            }
            self->Adopted(r, std::move(*records));
        });
    });
}

// On the room's strand.
void GameServer::Impl::Adopted(std::shared_ptr<Room> r, std::vector<nlohmann::json> records) {
    // Rebuilds the game from the records and opens the room with its former persons as awaited
    // seats. The game is complete before the room enters the map, so a join or resume does not
    // meet a half-replayed table.
    auto settings = ReplaySettings(records);
    if (!settings) {
        // A room without a game has nothing to carry on: its name is free again.
        directory->ReleaseRoom(r->name);
        config.journal->Forget(r->name);
        return;
    }
    settings->roomName = r->name;
    r->settings = *settings;
    r->game = config.games(*settings, *r);
    // Set before the replay, so the log fills with the frames the former node sent. It stays on,
    // as people may come back later and need newer frames too.
    r->keepFrames = true;
    const ReplayedRoom replayed = Replay(*r->game, records, 0.05);
    // What the replay sent went out from the former node already; the log keeps it for those
    // who missed it.
    r->held.clear();
    // All replayed frames count as released, which lets Reseat send them to those who missed them.
    r->releasedFrames = r->gameFrames;
    r->advancedSinceRecord = 0;
    r->stopped = replayed.stopped;
    r->passwordHash = replayed.passwordHash;
    for (int k = 0; k < CAPACITY; ++k)
        if (replayed.seats[k].person) {
            r->awaited[k] = replayed.seats[k];
            if (r->ownerSeat < 0) r->ownerSeat = k;
        }
    // Only the computer was left at the table, so there is nobody to carry on for.
    if (r->Members() == 0) {
        directory->ReleaseRoom(r->name);
        config.journal->Forget(r->name);
        return;
    }
    std::vector<PendingResume> arrived;
    std::vector<std::shared_ptr<Session>> comeBack;
    {
        std::lock_guard lock(zoneMutex);
        // Tested again, since the replay ran without the lock and the server may have stopped or
        // the name been used meanwhile.
        if (stopping || rooms.count(r->name)) return;
        rooms[r->name] = r;
        ++stats.rooms;
        r->users = r->Members();
        r->hidden = r->game->Started();
        for (const auto& a : r->awaited) {
            if (!a || a->tokenHash.empty()) continue;
            // The token is entered and the two waiting lists are searched under one lock. A resume
            // therefore either finds the token here or is found in a list; it cannot slip between
            // the two.
            awaitedTokens[a->tokenHash] = r;
            auto p = pendingResumes.find(a->tokenHash);
            if (p != pendingResumes.end()) {
                arrived.push_back(std::move(p->second));
                pendingResumes.erase(p);
            }
            auto here = awaitingSessions.find(a->tokenHash);
            if (here != awaitingSessions.end()) {
                if (auto session = here->second.lock()) comeBack.push_back(session);
                awaitingSessions.erase(here);
            }
        }
        PushRoomChange(*r, Op::RoomAdded);
        // Needed in addition, because PushRoomChange does not tell the directory about an added
        // room.
        directory->UpdateRoom(r->name, RoomValue(*r));
    }
    Log("room \"" + r->name + "\" taken over: " + std::to_string(records.size()) + " records replayed");
    r->awaitTimer = std::make_unique<asio::steady_timer>(r->strand);
    r->awaitTimer->expires_after(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(config.graceSeconds)));
    r->awaitTimer->async_wait([r](boost::system::error_code e) {
        if (!e) r->AwaitedGone();
    });
    // Done after the lock is released, as SeatBack and Reseat take zoneMutex themselves.
    for (auto& p : arrived) {
        if (p.timer) p.timer->cancel();
        r->SeatBack(std::move(p));
    }
    for (auto& session : comeBack) r->Reseat(session, session->resumeGameFrame);
    if (r->game->Started() && !r->game->Finished()) {
        // Neither the clock nor the turn timer survives a replay; both start anew, and the player
        // to move gets the full time.
        r->Pace();
        r->CheckTurn();
    }
}

// Handles a resume whose token no session here knows. If a taken-over room awaits it, the room
// seats the person; otherwise the resume waits for a takeover that may be under way. False means
// the caller has to refuse.
bool GameServer::Impl::ResumeTakenOver(std::shared_ptr<Session> carrier, std::shared_ptr<Link> link,
                                       const std::string& token, std::int64_t last, std::int64_t gameFrame) {
    const std::string hash = HashHex(token);
    PendingResume resume{carrier, link, token, last, gameFrame, nullptr};
    std::lock_guard lock(zoneMutex);
    auto it = awaitedTokens.find(hash);
    if (it != awaitedTokens.end()) {
        auto r = it->second.lock();
        awaitedTokens.erase(it);
        if (!r) return false;
        asio::post(r->strand, [r, resume = std::move(resume)]() mutable { r->SeatBack(std::move(resume)); });
        return true;
    }
    // The room may not be taken over yet: the person waits for it a while.
    if (config.takeoverWaitSeconds <= 0) return false;
    // One resume per token can wait. The newer one wins, since a client that connects again has
    // given up its earlier link.
    if (auto former = pendingResumes.find(hash); former != pendingResumes.end()) {
        if (former->second.timer) former->second.timer->cancel();
        RefuseResume(former->second.session, former->second.link, "replaced by another resume", online::RESUME_FINAL);
    }
    resume.timer = std::make_shared<asio::steady_timer>(carrier->strand);
    resume.timer->expires_after(std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(config.takeoverWaitSeconds)));
    std::weak_ptr<Impl> weak = weak_from_this();
    // The handler needs zoneMutex, which is held here, so its search cannot run before the entry
    // is stored at the end. It compares the carrier, because a newer resume may have taken the
    // place.
    resume.timer->async_wait([weak, hash, carrier](boost::system::error_code e) {
        auto self = weak.lock();
        if (e || !self) return;
        std::shared_ptr<Link> l;
        {
            std::lock_guard relock(self->zoneMutex);
            auto p = self->pendingResumes.find(hash);
            if (p == self->pendingResumes.end() || p->second.session != carrier) return;
            l = p->second.link;
            self->pendingResumes.erase(p);
        }
        // No room claimed the seat in time; its takeover may still come.
        self->RefuseResume(carrier, l, "no such session", online::RESUME_TRY_AGAIN);
    });
    pendingResumes[hash] = std::move(resume);
    return true;
}

// Posted to the carrier's strand, so it can be called with zoneMutex held and from any thread. The
// link is closed after the write and counted off here, as no session owns it any more.
void GameServer::Impl::RefuseResume(std::shared_ptr<Session> carrier, std::shared_ptr<Link> l, const std::string& why,
                                    int code) {
    asio::post(carrier->strand, [carrier, l, why, code] {
        carrier->server.Refused("resume refused: " + why);
        Value e = Message(Op::ResumeError);
        e.Set("text", why);
        e.Set("code", code);
        std::string frame;
        wire::AppendFrame(e, frame, wire::Limits::ForClient().maxBodyBytes);
        auto data = std::make_shared<std::string>(std::move(frame));
        l->Write(asio::buffer(*data), asio::bind_executor(carrier->strand, [l, data, carrier](auto, auto) {
                     l->Close();
                     --carrier->server.openConnections;
                 }));
    });
}

// On the room's strand: the person of a taken-over seat is back, on a session of this node.
void Room::SeatBack(GameServer::Impl::PendingResume resume) {
    const std::string hash = HashHex(resume.token);
    int seat = -1;
    // The seat is found by the token's hash, the only trace of the token in the journal.
    for (int k = 0; k < CAPACITY; ++k)
        if (awaited[k] && awaited[k]->tokenHash == hash) seat = k;
    if (seat < 0 || removed || fenced) return server.RefuseResume(resume.session, resume.link, "the session has ended", online::RESUME_FINAL);
    const ReplayedSeat who = *awaited[seat];
    awaited[seat].reset();
    // The person gets a new session built from the journal's record, with request and frame
    // numbers going on where they were. The carrier stays aside; only its link is used.
    auto session = std::make_shared<Session>(server);
    session->name = who.login.empty() ? who.name : who.login;
    session->pid = who.pid;
    session->resumeToken = resume.token;
    session->loggedIn = true;
    session->lastRequest = who.lastRequest;
    session->outSeq = static_cast<std::uint64_t>(std::max<std::int64_t>(0, resume.last));
    std::string key = session->name;
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    {
        std::lock_guard lock(server.zoneMutex);
        session->userId = server.nextUserId++;
        server.allSessions.insert(session);
        // The name was the dead node's; a session of the same name here keeps it.
        if (!server.usersByName.count(key)) server.usersByName[key] = session;
        if (session->pid && !server.usersByPid.count(session->pid)) server.usersByPid[session->pid] = session;
        server.byResumeToken[session->resumeToken] = session;
    }
    server.directory->ClaimUser(key);
    auto link = resume.link;
    // Posted before Reseat sends anything. A strand keeps the order of posted work, so Resumed
    // reaches the client before the room does.
    asio::post(session->strand, [session, link] {
        Value ok = Message(Op::Resumed);
        ok.Set("lastRequest", static_cast<std::int64_t>(session->lastRequest));
        ok.Set("from", static_cast<std::int64_t>(session->outSeq));
        ok.Set("s", static_cast<std::int64_t>(0));
        ok.Set("r", static_cast<std::int64_t>(session->lastRequest));
        std::string frame;
        wire::AppendFrame(ok, frame, wire::Limits::ForClient().maxBodyBytes);
        link->writes.push_back(std::move(frame));
        session->reader = wire::FrameReader(wire::Limits{});
        link->reading = true;
        session->Attach(link, {});
        if (session->server.config.log) session->server.Log(session->name + " resumed in a room taken over");
    });
    // Put back because Reseat looks the seat up in awaited itself; it is the common path for
    // sessions made here and those resumed through a shared record.
    awaited[seat] = who;
    Reseat(session, resume.gameFrame);
}

void Room::Reseat(std::shared_ptr<Session> session, std::int64_t gameFrame) {
    const std::string hash = HashHex(session->resumeToken);
    int seat = -1;
    for (int k = 0; k < CAPACITY; ++k)
        if (awaited[k] && awaited[k]->tokenHash == hash) seat = k;
    // A seat is given back once. If the room was lost or the seat is filled in the meantime, the
    // session stays where it is.
    if (seat < 0 || removed || fenced || seats[seat]) return;
    const ReplayedSeat who = *awaited[seat];
    awaited[seat].reset();
    {
        std::lock_guard lock(server.zoneMutex);
        // The session may have joined another room while it waited; it keeps that one.
        if (session->room) return;
        session->room = shared_from_this();
        session->seat = seat;
    }
    seats[seat] = session;
    if (seat == ownerSeat || ownerUserId == 0) ownerUserId = session->userId;
    // Posted before the frames below, so requests that had waited are handed to the room first.
    // They queue on the room's strand behind this function and find the player seated.
    asio::post(session->strand, [session, carried = who.lastRequest] {
        session->Reseated(carried);
        if (session->server.config.sessions) session->ShareRecord();
    });
    // The room as this node lists it (its id is this node's), the game frames the person missed,
    // then the table to draw afresh.
    Value joined = JoinedMessage(*session);
    joined.Set("takeover", true);
    session->Send(std::move(joined));
    // If the client has frame 40, 43 is released and 45 is the latest, it gets 41 to 43 from the
    // log. Frames 44 and 45 are still held and arrive with their record, so none comes twice.
    for (const Value& frame : frameLog[seat])
        // Those still waiting for their record come with it.
        if (const auto g = frame.Int("g").value_or(0); g > gameFrame && g <= releasedFrames[seat]) session->Send(frame);
    if (game && game->Started())
        for (const auto& [number, payload] : game->RedrawFor(seat)) session->Send(GameMessage(number, payload));
    UpdateListing();
    SendTrust();
    CheckTurn();
}

// The grace period of a taken-over room is over: seats nobody came back to are the computer's.
void Room::AwaitedGone() {
    // The timer may fire just as the room closes; its awaited seats are then cleared already.
    if (removed || fenced) return;
    for (int k = 0; k < CAPACITY; ++k) {
        if (!awaited[k]) continue;
        {
            std::lock_guard lock(server.zoneMutex);
            server.awaitedTokens.erase(awaited[k]->tokenHash);
        }
        awaited[k].reset();
        if (game) {
            // Recorded like any leaving, so a further takeover does not wait for this person
            // again.
            game->SetPerson(k, false, "Comp" + std::to_string(k + 1));
            Journal({{"kind", "person"}, {"seat", k}, {"person", false}, {"name", "Comp" + std::to_string(k + 1)}});
        }
    }
    UpdateListing();
    if (Members() == 0) {
        Shutdown();
        return;
    }
    CheckTurn();
}

}  // namespace varnok::server

namespace varnok::server {

// Looks for a taken-over room here that awaits this session's token. If there is none and waiting
// is allowed, the session is noted in awaitingSessions, where Adopted or RedirectToTakenOver finds
// it. True means a seat or a redirect may still come.
bool GameServer::Impl::SeatIfTakenOver(std::shared_ptr<Session> session, bool mayWait) {
    const std::string hash = HashHex(session->resumeToken);
    std::lock_guard lock(zoneMutex);
    auto it = awaitedTokens.find(hash);
    if (it != awaitedTokens.end()) {
        auto r = it->second.lock();
        awaitedTokens.erase(it);
        if (r) {
            asio::post(r->strand, [r, session] { r->Reseat(session, session->resumeGameFrame); });
            return true;
        }
    }
    if (session->formerRoom.empty() || !mayWait) return false;
    // Its room is not taken over yet, here or elsewhere: it waits in the lobby for either.
    awaitingSessions[hash] = session;
    // The room may have reached a third node before this session began to wait, in which case no
    // further event would announce it; so the directory is asked at once.
    RedirectToTakenOver(session->formerRoom);
    return true;
}

// Sends waiting sessions to the node that now holds their former room. Entries whose session has
// gone are cleared on the way. Sessions of the room stay listed until the directory names a node
// other than the dead one.
void GameServer::Impl::RedirectToTakenOver(const std::string& room) {
    std::vector<std::shared_ptr<Session>> going;
    for (auto it = awaitingSessions.begin(); it != awaitingSessions.end();) {
        auto session = it->second.lock();
        if (!session) {
            it = awaitingSessions.erase(it);
            continue;
        }
        if (session->formerRoom == room) going.push_back(session);
        ++it;
    }
    if (going.empty()) return;
    const auto where = directory->Locate(room);
    if (!where || where->address.empty() || where->node == going.front()->formerNode) return;
    for (auto& session : going) {
        awaitingSessions.erase(HashHex(session->resumeToken));
        asio::post(session->strand, [session, where = *where, room] {
            // The session may have ended or been sent away between the search and this point; a
            // second redirect would point the client elsewhere while it is moving.
            if (session->gone || session->redirected) return;
            // The record names the seat again before the client goes: the room's new node may
            // still be reading the room's record when the session arrives, and only a record with
            // the room makes the session wait there for its seat rather than sit in the lobby.
            if (!session->sessionKey.empty()) {
                std::lock_guard lock(session->recordMutex);
                SessionRecord record;
                {
                    std::lock_guard zone(session->server.zoneMutex);
                    record = session->Record();
                }
                record.room = room;
                record.seat = session->formerSeat;
                record.movingTo = where.node;
                record.revision = session->sessionRevision;
                // Refused: another node holds the session now; its watch ends this one.
                if (!session->server.config.sessions->Update(session->sessionKey, record)) return;
                session->sessionRevision = record.revision;
            }
            Value go = Message(Op::Redirect);
            go.Set("address", where.address);
            go.Set("node", where.node);
            go.Set("room", room);
            session->SendOnStrand(std::move(go));
            session->redirected = true;
            session->reseatPending = false;
            // Dropped, not passed on: these requests were never counted in lastRequest, so the
            // client sends them again to the new node.
            session->beforeReseat.clear();
        });
    }
}

}  // namespace varnok::server
