// varnok-tool server-load: many light clients in rooms of four play whole games on one
// varnok-server, with drops and resumes and chat, and count what arrived lost, twice or out of
// order and how long a card took from its request to its relay.
#include <algorithm>
#include <cmath>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <deque>
#include <map>
#include <optional>
#include <sstream>
#include <array>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio.hpp>
#include <nlohmann/json.hpp>

#include "app/tool/Subcommands.h"
#include "online/Connection.h"
#include "online/Protocol.h"
#include "online/Wire.h"

namespace varnok::tool {
namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using online::Op;
using wire::Value;

constexpr int MAX_CONNECTING = 256;

constexpr const char* USAGE =
    "server-load --connections N [--port P | --nodes ADDRESS[,ADDRESS...] [--cross-rooms F] [--kill-node PID "
    "[--kill-after S]]] [--seconds S] "
    "[--drop-per-second D] [--chat-per-second C] [--think-ms MS] [--threads T] [--server-threads T]";

int Refuse(const std::string& message) {
    std::cerr << "varnok-tool server-load: " << message << "\n";
    return 2;
}

// Names of this run: a run's sessions and rooms outlive it on a server for the grace period,
// and a cluster's names are unique on every node.
const std::string& RunTag() {
    static const std::string tag = "Load" + std::to_string(::getpid() % 100000) + "-";
    return tag;
}

struct Totals {
    std::atomic<std::uint64_t> messages{0}, lost{0}, reordered{0}, duplicated{0}, games{0}, drops{0}, resumes{0},
        failures{0}, refusedCards{0}, redirects{0}, failovers{0};
    std::atomic<int> connecting{0};  // started and not yet logged in
    std::mutex latencyMutex;
    std::vector<double> latenciesMs;
    std::vector<double> redirectMs;  // from a Redirect to the Resumed of the room's node
    std::map<std::string, std::uint64_t> failureReasons;  // under latencyMutex
    void Fail(const std::string& why) {
        ++failures;
        std::lock_guard lock(latencyMutex);
        ++failureReasons[why];
    }
};

class Bot : public std::enable_shared_from_this<Bot> {
public:
    // `nodes`: the cluster's nodes, this client's own first.
    Bot(asio::io_context& io, std::vector<tcp::endpoint> nodes, int index, Totals& totals)
        : strand(asio::make_strand(io)), socket(strand), nodes(std::move(nodes)), index(index), totals(totals) {}
    int thinkMs = 0;  // before each card
    // The node it ends on (after a redirect: its room's).
    tcp::endpoint Node() const { return nodes[current]; }

    void Start() {
        ++totals.connecting;
        connecting = true;
        asio::post(strand, [self = shared_from_this()] { self->Connect(); });
    }
    void Drop() {
        asio::post(strand, [self = shared_from_this()] {
            if (!self->open || self->resumeToken.empty() || self->finished) return;
            ++self->totals.drops;
            self->Close();
            self->Connect();
        });
    }
    void Chat() {
        asio::post(strand, [self = shared_from_this()] {
            if (self->roomId == 0 || self->finished) return;
            Value v = Value::MakeObject();
            v.Set("text", "26,bot\nhallo " + std::to_string(self->index));
            v.Set("room", self->roomId);
            self->Request(Op::PublicMessage, std::move(v));
        });
    }
    bool Finished() const { return finished; }
    int Index() const { return index; }
    // When its node went away under it, and when its room's next card came after that.
    std::optional<Clock::time_point> LostAt() const { return lostAt; }
    std::optional<Clock::time_point> CardAfterLoss() const { return cardAfterLoss; }

private:
    void Close() {
        boost::system::error_code ignored;
        socket.close(ignored);
        socket = tcp::socket(strand);
        open = false;
        writing = false;
        writes.clear();
        ++generation;
        reader = wire::FrameReader(wire::Limits::ForClient());
    }

    void Connect() {
        const auto gen = generation;
        socket.async_connect(nodes[current], [self = shared_from_this(), gen](boost::system::error_code ec) {
            if (gen != self->generation) return;
            if (ec) {
                // Retry a refused connection a moment later (a full accept queue), on the next
                // node when there are several and this one is not there.
                if (ec == asio::error::connection_refused && self->nodes.size() > 1)
                    self->current = (self->current + 1) % self->nodes.size();
                auto timer = std::make_shared<boost::asio::steady_timer>(self->strand, std::chrono::milliseconds(200));
                timer->async_wait([self, timer](auto) {
                    self->Close();
                    self->Connect();
                });
                return;
            }
            boost::system::error_code ignored;
            self->socket.set_option(tcp::no_delay(true), ignored);
            self->open = true;
            self->Read(gen);
            if (self->resumeToken.empty()) {
                Value v = Value::MakeObject();
                v.Set("zone", std::string(online::ZONE));
                v.Set("name", RunTag() + std::to_string(self->index));
                v.Set("redirects", true);
                self->Request(Op::Login, std::move(v));
            } else {
                self->resuming = true;
                Value v = Value::MakeObject();
                v.Set("op", static_cast<int>(Op::Resume));
                v.Set("token", self->resumeToken);
                v.Set("last", static_cast<std::int64_t>(self->lastSeen));
                // A node that took the room over sends the seat's game frames after this one.
                v.Set("g", self->lastGameFrame);
                self->Write(v);
            }
        });
    }

    void Read(std::uint64_t gen) {
        socket.async_read_some(asio::buffer(buffer), [self = shared_from_this(), gen](boost::system::error_code ec, std::size_t n) {
            if (gen != self->generation) return;
            if (ec) {
                if (self->nodes.size() > 1 && !self->finished && !self->resumeToken.empty()) {
                    // A node gone: the next one takes the session (its record is cluster-wide).
                    ++self->totals.failovers;
                    if (!self->lostAt) self->lostAt = Clock::now();
                    self->current = (self->current + 1) % self->nodes.size();
                    self->Close();
                    self->Connect();
                    return;
                }
                if (!self->finished) self->totals.Fail("read: " + ec.message());
                self->open = false;
                self->LoggedIn();
                return;
            }
            std::vector<Value> values;
            const bool ok = self->reader.Feed(std::span<const std::uint8_t>(self->buffer.data(), n), values);
            for (auto& v : values) self->OnFrame(v);
            if (!ok) {
                self->totals.Fail("bad frame: " + self->reader.Error());
                return;
            }
            if (gen == self->generation) self->Read(gen);
        });
    }

    void Write(const Value& v) {
        std::string frame;
        wire::AppendFrame(v, frame, wire::Limits{}.maxBodyBytes);
        WriteRaw(frame);
    }
    void WriteRaw(const std::string& frame) {
        if (!open) return;
        writes.push_back(frame);
        Flush();
    }
    void Flush() {
        if (writing || writes.empty() || !open) return;
        writing = true;
        auto batch = std::make_shared<std::string>();
        for (auto& w : writes) *batch += w;
        writes.clear();
        asio::async_write(socket, asio::buffer(*batch), [self = shared_from_this(), batch, gen = generation](auto ec, auto) {
            if (gen != self->generation) return;
            self->writing = false;
            if (!ec) self->Flush();
        });
    }

    void Request(Op op, Value v) {
        v.Set("op", static_cast<int>(op));
        v.Set("q", static_cast<std::int64_t>(++nextRequest));
        std::string frame;
        wire::AppendFrame(v, frame, wire::Limits{}.maxBodyBytes);
        outbox.emplace_back(nextRequest, frame);
        if (!resuming) WriteRaw(frame);
    }

    void Extension(const std::string& cmd, const std::string& message) {
        Value v = Value::MakeObject();
        v.Set("cmd", cmd);
        v.Set("room", roomId);
        Value params = Value::MakeObject();
        params.Set("message", message);
        v.Set("params", std::move(params));
        Request(Op::Extension, std::move(v));
    }

    void OnFrame(const Value& v) {
        const auto op = static_cast<Op>(v.Int("op").value_or(0));
        if (auto r = v.Int("r"))
            while (!outbox.empty() && static_cast<std::int64_t>(outbox.front().first) <= *r) outbox.pop_front();
        if (op == Op::Resumed) {
            resuming = false;
            ++totals.resumes;
            if (redirectAt) {
                std::lock_guard lock(totals.latencyMutex);
                totals.redirectMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - *redirectAt).count());
                redirectAt.reset();
            }
            for (const auto& [q, frame] : outbox) WriteRaw(frame);
            return;
        }
        if (op == Op::ResumeError) {
            totals.Fail("resume refused: " + v.String("text").value_or(""));
            finished = true;
            return;
        }
        const auto s = static_cast<std::uint64_t>(std::max<std::int64_t>(0, v.Int("s").value_or(0)));
        const online::DeliveryCounts before = counts;
        const auto verdict = sequence.Arrive(s, counts);
        totals.messages += counts.received - before.received;
        totals.duplicated += counts.duplicated - before.duplicated;
        totals.reordered += counts.reordered - before.reordered;
        // A late frame takes back the loss its gap counted.
        if (counts.lost >= before.lost) totals.lost += counts.lost - before.lost;
        else totals.lost -= before.lost - counts.lost;
        if (verdict != online::SequenceCheck::Verdict::Next) return;
        lastSeen = s;
        if (auto g = v.Int("g"); g && *g > lastGameFrame) lastGameFrame = *g;
        if (op == Op::Redirect) return FollowRedirect(v);
        if (++sinceAck >= 32) {
            sinceAck = 0;
            Value a = Value::MakeObject();
            a.Set("op", static_cast<int>(Op::Ack));
            a.Set("a", static_cast<std::int64_t>(lastSeen));
            Write(a);
        }
        const int room = index / 4;
        const bool creator = index % 4 == 0;
        switch (op) {
            case Op::LoginOk: {
                LoggedIn();
                resumeToken = v.String("resume").value_or("");
                if (creator) {
                    Value vars = Value::MakeObject();
                    vars.Set("game_type", 0);
                    vars.Set("weis_settings", 0);
                    vars.Set("end_type", 0);
                    vars.Set("end_points", 1000);
                    vars.Set("color_factors", "1,1,1,1,1,1,1,1");
                    Value c = Value::MakeObject();
                    c.Set("name", RunTag() + std::to_string(room));
                    c.Set("password", "");
                    c.Set("group", "Varnok");
                    c.Set("capacity", 4);
                    c.Set("extension", "varnok");
                    c.Set("vars", std::move(vars));
                    Request(Op::CreateRoom, std::move(c));
                } else {
                    Join();
                }
                return;
            }
            case Op::RoomJoinError: {
                auto timer = std::make_shared<boost::asio::steady_timer>(strand, std::chrono::milliseconds(100));
                timer->async_wait([self = shared_from_this(), timer](auto) { self->Join(); });
                return;
            }
            case Op::RoomJoined: {
                const Value* r = v.ObjectAt("room");
                roomId = r ? static_cast<int>(r->Int("id").value_or(0)) : 0;
                users = 0;
                const auto me = v.Int("me").value_or(-1);
                if (const Value* list = v.ListAt("userList"))
                    for (const Value& u : list->AsList()) {
                        ++users;
                        if (u.Int("id") == me) seat = static_cast<int>(u.Int("pid").value_or(1)) - 1;
                    }
                MaybeStart();
                return;
            }
            case Op::UserEntered:
                ++users;
                MaybeStart();
                return;
            case Op::ExtensionResponse: OnGame(v); return;
            default: return;
        }
    }

    // The room is on another node: resume there; the join goes again after the resume.
    void FollowRedirect(const Value& v) {
        const auto to = online::ParseAddress(v.String("address").value_or(""));
        boost::system::error_code ec;
        const auto address = to ? asio::ip::make_address(to->host, ec) : asio::ip::address();
        if (!to || ec) {
            totals.Fail("a redirect to \"" + v.String("address").value_or("") + "\"");
            return;
        }
        const tcp::endpoint target(address, static_cast<unsigned short>(to->port));
        const auto known = std::find(nodes.begin(), nodes.end(), target);
        current = static_cast<std::size_t>(known - nodes.begin());
        if (known == nodes.end()) nodes.push_back(target);
        ++totals.redirects;
        redirectAt = Clock::now();
        Close();
        Connect();
    }

    void LoggedIn() {
        if (connecting) --totals.connecting;
        connecting = false;
    }

    void Join() {
        Value j = Value::MakeObject();
        j.Set("name", RunTag() + std::to_string(index / 4));
        j.Set("password", "");
        Request(Op::JoinRoom, std::move(j));
    }

    void MaybeStart() {
        if (index % 4 != 0 || started || users < 4) return;
        started = true;
        Extension("GAME_START", "27,");
    }

    void OnGame(const Value& v) {
        const std::string cmd = v.String("cmd").value_or("");
        const Value* p = v.ObjectAt("params");
        if (!p) return;
        if (cmd == "request_refused") {
            const std::string message = p->String("message").value_or("");
            if (message.rfind("52,", 0) == 0) {
                ++totals.refusedCards;
                ++tryPosition;
                PlayCard();
            } else if (message.rfind("53,", 0) == 0) {
                ++trumpfPosition;
                Extension("CLIENT_TRUMPF", "53," + std::to_string(trumpfPosition) + ",-");
            }
            return;
        }
        if (cmd != "server_message") return;
        const int type = static_cast<int>(p->Int("message_type").value_or(-1));
        const std::string message = p->String("message").value_or("");
        const auto field = [&](int k) {
            std::size_t at = 0;
            for (int i = 0; i < k; ++i) {
                at = message.find(',', at);
                if (at == std::string::npos) return -99;
                ++at;
            }
            return std::atoi(message.c_str() + at);
        };
        switch (type) {
            case 66: {
                hand.clear();
                std::size_t at = 0;
                for (int k = 0; k < 9; ++k) {
                    hand.push_back(message.substr(at, 3));
                    at += 4;
                }
                return;
            }
            case 19:
                if (field(0) == seat) {
                    tryPosition = 0;
                    if (thinkMs <= 0) {
                        PlayCard();
                        return;
                    }
                    // A person's pause before the card; the latency counts from the request.
                    auto timer = std::make_shared<boost::asio::steady_timer>(strand, std::chrono::milliseconds(thinkMs));
                    timer->async_wait([self = shared_from_this(), timer](auto) { self->PlayCard(); });
                }
                return;
            case 65:
                if (lostAt && !cardAfterLoss) cardAfterLoss = Clock::now();
                if (field(1) == seat && cardSentAt) {
                    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - *cardSentAt).count();
                    cardSentAt.reset();
                    std::erase(hand, message.substr(0, 3));
                    std::lock_guard lock(totals.latencyMutex);
                    totals.latenciesMs.push_back(ms);
                }
                return;
            case 20:
                if (field(1) == seat) {
                    trumpfPosition = 0;
                    Extension("CLIENT_TRUMPF", "53,0,-");
                }
                return;
            case 18:
                if (index % 4 == 0) ++totals.games;
                finished = true;
                return;
            default: return;
        }
    }

    void PlayCard() {
        if (tryPosition >= static_cast<int>(hand.size())) return;
        cardSentAt = Clock::now();
        Extension("CLIENT_CARD", "52," + std::to_string(tryPosition) + "," + std::to_string(seat));
    }

    asio::strand<boost::asio::io_context::executor_type> strand;
    tcp::socket socket;
    std::vector<tcp::endpoint> nodes;
    std::size_t current = 0;
    int index;
    Totals& totals;
    std::array<std::uint8_t, 8192> buffer{};
    wire::FrameReader reader{wire::Limits::ForClient()};
    std::deque<std::string> writes;
    bool writing = false, open = false, resuming = false, started = false, connecting = false;
    std::atomic<bool> finished{false};
    std::uint64_t generation = 0, lastSeen = 0, nextRequest = 0;
    online::SequenceCheck sequence;
    online::DeliveryCounts counts;
    int sinceAck = 0, roomId = 0, users = 0, seat = -1, tryPosition = 0, trumpfPosition = 0;
    std::string resumeToken;
    std::deque<std::pair<std::uint64_t, std::string>> outbox;
    std::vector<std::string> hand;
    std::optional<Clock::time_point> cardSentAt;
    std::optional<Clock::time_point> redirectAt;
    std::int64_t lastGameFrame = 0;
    std::optional<Clock::time_point> lostAt, cardAfterLoss;
};

double RssMiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return -1;
}

double CpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    const auto close = text.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream rest(text.substr(close + 2));
    std::string field;
    double utime = 0, stime = 0;
    for (int k = 3; k <= 15 && rest >> field; ++k) {
        if (k == 14) utime = std::atof(field.c_str());
        if (k == 15) stime = std::atof(field.c_str());
    }
    return (utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// A game node killed mid-run (SIGKILL): the rooms it held are those whose creator lost its
// connection within two seconds of the kill; each plays on once one of its players sees a card
// again. The figure is that wait, over the rooms moved.
struct NodeKill {
    pid_t pid = -1;
    double afterSeconds = 10;
    std::optional<Clock::time_point> at;

    void MaybeKill(double elapsed) {
        if (pid <= 0 || at || elapsed < afterSeconds) return;
        at = Clock::now();
        ::kill(pid, SIGKILL);
    }
    template <class Bots>
    void Report(const Bots& bots, nlohmann::ordered_json& out) const {
        if (pid <= 0) return;
        out["killedNode"] = pid;
        if (!at) {
            out["roomsMoved"] = 0;
            return;
        }
        std::map<int, std::optional<double>> rooms;  // room: ms from the kill to its next card
        for (const auto& b : bots) {
            if (b->Index() % 4 != 0) continue;
            const auto lost = b->LostAt();
            if (lost && *lost >= *at && *lost - *at < std::chrono::seconds(2)) rooms[b->Index() / 4];
        }
        for (const auto& b : bots) {
            auto it = rooms.find(b->Index() / 4);
            const auto card = b->CardAfterLoss();
            if (it == rooms.end() || !card) continue;
            const double ms = std::chrono::duration<double, std::milli>(*card - *at).count();
            if (!it->second || ms < *it->second) it->second = ms;
        }
        std::vector<double> waits;
        auto stuck = nlohmann::ordered_json::array();  // their numbers: the logs and records tell why
        for (const auto& [room, ms] : rooms) {
            if (ms) waits.push_back(*ms);
            else stuck.push_back(room);
        }
        std::sort(waits.begin(), waits.end());
        const auto of = [&](double q) {
            return waits.empty() ? 0.0 : waits[std::min(waits.size() - 1, static_cast<std::size_t>(q * waits.size()))];
        };
        out["roomsMoved"] = rooms.size();
        out["roomsNotPlayingOn"] = stuck.size();
        out["roomsNotPlayingOnList"] = std::move(stuck);
        out["playOnP50Ms"] = of(0.5);
        out["playOnP99Ms"] = of(0.99);
        out["playOnMaxMs"] = waits.empty() ? 0.0 : waits.back();
    }
};

int RunServerLoad(int argc, char** argv) {
    int connections = 0, port = 0, seconds = 120, threads = 4, serverThreads = 4;
    double dropsPerSecond = 0, chatsPerSecond = 0;
    std::vector<tcp::endpoint> nodes;
    double crossRooms = 1.0 / 3;
    NodeKill kill;
    int thinkMs = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        std::string_view text;
        const auto value = [&] {
            if (i + 1 >= argc) return false;
            text = argv[++i];
            return true;
        };
        if (arg == "--connections") {
            if (!value() || !ParseNumber(text, connections) || connections < 4 || connections % 4 != 0)
                return Refuse("--connections needs a multiple of 4");
        } else if (arg == "--port") {
            if (!value() || !ParseNumber(text, port) || port < 1 || port > 65535) return Refuse("--port needs 1 to 65535");
        } else if (arg == "--nodes") {
            std::string error;
            const auto list = value() ? online::ParseAddressList(std::string(text), error) : std::nullopt;
            if (!list) return Refuse("--nodes needs HOST:PORT[,HOST:PORT...] of numeric addresses" +
                                     (error.empty() ? std::string() : ": " + error));
            for (const auto& entry : *list) {
                const auto a = online::ParseAddress(entry);
                boost::system::error_code ec;
                const auto ip = asio::ip::make_address(a->host, ec);
                if (ec) return Refuse("--nodes takes numeric addresses, not \"" + a->host + "\"");
                nodes.emplace_back(ip, static_cast<unsigned short>(a->port));
            }
        } else if (arg == "--cross-rooms") {
            char* end = nullptr;
            const std::string t = value() ? std::string(text) : std::string();
            crossRooms = std::strtod(t.c_str(), &end);
            if (t.empty() || *end || crossRooms < 0 || crossRooms > 1)
                return Refuse("--cross-rooms needs the share of rooms with players on several nodes, 0 to 1");
        } else if (arg == "--kill-node") {
            int pid = 0;
            if (!value() || !ParseNumber(text, pid) || pid < 2) return Refuse("--kill-node needs the game node's process id");
            kill.pid = pid;
        } else if (arg == "--kill-after") {
            int s = 0;
            if (!value() || !ParseNumber(text, s) || s < 1) return Refuse("--kill-after needs 1 or more seconds");
            kill.afterSeconds = s;
        } else if (arg == "--think-ms") {
            if (!value() || !ParseNumber(text, thinkMs) || thinkMs > 60000) return Refuse("--think-ms needs 0 to 60000");
        } else if (arg == "--seconds") {
            if (!value() || !ParseNumber(text, seconds) || seconds < 1) return Refuse("--seconds needs 1 or more");
        } else if (arg == "--threads") {
            if (!value() || !ParseNumber(text, threads) || threads < 1 || threads > 64) return Refuse("--threads needs 1 to 64");
        } else if (arg == "--server-threads") {
            if (!value() || !ParseNumber(text, serverThreads) || serverThreads < 1 || serverThreads > 64)
                return Refuse("--server-threads needs 1 to 64");
        } else if (arg == "--drop-per-second" || arg == "--chat-per-second") {
            int n = 0;
            if (!value() || !ParseNumber(text, n) || n < 0) return Refuse(std::string(arg) + " needs 0 or more");
            (arg == "--drop-per-second" ? dropsPerSecond : chatsPerSecond) = n;
        } else if (arg == "--help" || arg == "-h") {
            std::cout << "usage: varnok-tool " << USAGE << "\n";
            return 0;
        } else {
            return Refuse("unknown argument \"" + std::string(arg) + "\"\nusage: varnok-tool " + USAGE);
        }
    }
    if (connections == 0) return Refuse("--connections is needed\nusage: varnok-tool " + std::string(USAGE));
    if (!nodes.empty() && port) return Refuse("--port and --nodes exclude each other");
    if (kill.pid > 0 && nodes.size() < 2) return Refuse("--kill-node needs --nodes with two or more nodes");
    // Two descriptors per connection here and at a server started here, and some to spare.
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, static_cast<rlim_t>(connections) * 2 + 1024);
    setrlimit(RLIMIT_NOFILE, &limit);

    pid_t serverPid = -1;
    if (port == 0 && nodes.empty()) {
        // No server given: one of our own next to this tool, on a free port it reports.
        char self[4096] = {};
        const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
        std::string dir = n > 0 ? std::string(self, n) : std::string();
        dir = dir.substr(0, dir.rfind('/'));
        const std::string server = dir + "/varnok-server";
        int pipeFd[2];
        if (::pipe(pipeFd) != 0) return Refuse("no pipe");
        serverPid = ::fork();
        if (serverPid == 0) {
            ::dup2(pipeFd[1], 2);
            const std::string conns = std::to_string(connections + 100);
            const std::string t = std::to_string(serverThreads);
            const std::string data = "/tmp";
            ::execl(server.c_str(), server.c_str(), "--port", "0", "--threads", t.c_str(), "--max-connections",
                    conns.c_str(), "--logins-per-minute", "10000000", "--data-dir", data.c_str(), "--step-seconds", "0.05",
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(pipeFd[1]);
        std::string line;
        char c = 0;
        while (::read(pipeFd[0], &c, 1) == 1 && c != '\n') line += c;
        const auto at = line.find("port ");
        if (at == std::string::npos) return Refuse("the server did not start: " + line);
        port = std::atoi(line.c_str() + at + 5);
        // The server's later lines are read and dropped, so a full pipe never blocks it.
        std::thread([fd = pipeFd[0]] {
            char sink[4096];
            while (::read(fd, sink, sizeof sink) > 0) {
            }
            ::close(fd);
        }).detach();
    }

    Totals totals;
    // One event loop per thread, each with its own share of the bots: a shared loop's locks and
    // wake-ups would make this tool, not the server, the thing measured.
    std::vector<std::unique_ptr<asio::io_context>> loops;
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> work;
    for (int k = 0; k < threads; ++k) {
        loops.push_back(std::make_unique<asio::io_context>(1));
        work.push_back(asio::make_work_guard(*loops.back()));
    }
    if (nodes.empty()) nodes.emplace_back(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port));
    // Rooms go round the nodes, their creators on them. A room "across nodes" has its other
    // players start on the following nodes (they are sent to the room's); the share of such
    // rooms is spread evenly over the run.
    const int nodeCount = static_cast<int>(nodes.size());
    const auto across = [&](int room) {
        return nodeCount > 1 && std::floor((room + 1) * crossRooms) > std::floor(room * crossRooms);
    };
    int crossCount = 0;
    std::vector<std::shared_ptr<Bot>> bots;
    for (int k = 0; k < connections; ++k) {
        const int room = k / 4;
        const bool cross = across(room);
        if (cross && k % 4 == 0) ++crossCount;
        const int start = (room + (cross ? k % 4 : 0)) % nodeCount;
        std::vector<tcp::endpoint> order;
        for (int n = 0; n < nodeCount; ++n) order.push_back(nodes[(start + n) % nodeCount]);
        bots.push_back(std::make_shared<Bot>(*loops[(k / 4) % threads], std::move(order), k, totals));
        bots.back()->thinkMs = thinkMs;
    }
    std::vector<std::thread> pool;
    for (int k = 0; k < threads; ++k) pool.emplace_back([&, k] { loops[k]->run(); });
    const double cpuBefore = serverPid > 0 ? CpuSeconds(serverPid) : -1;
    const auto begun = Clock::now();
    // Only so many logins are under way at once, so the server's listen queue never overflows
    // (an overflowed queue resets clients long after their connect seemed to succeed).
    for (int k = 0; k < connections; ++k) {
        while (totals.connecting.load() >= MAX_CONNECTING) std::this_thread::sleep_for(std::chrono::microseconds(500));
        bots[k]->Start();
    }
    std::mt19937 random(1);
    double dropDebt = 0, chatDebt = 0, peakRss = 0;
    auto last = Clock::now();
    // Faults injected during the run go here, by the time since the start: drops and chat
    // below; a node stopped or killed mid-run (with --nodes) belongs beside them.
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const auto now = Clock::now();
        const double dt = std::chrono::duration<double>(now - last).count();
        last = now;
        dropDebt += dt * dropsPerSecond;
        chatDebt += dt * chatsPerSecond;
        for (; dropDebt >= 1; dropDebt -= 1) bots[random() % bots.size()]->Drop();
        for (; chatDebt >= 1; chatDebt -= 1) bots[random() % bots.size()]->Chat();
        kill.MaybeKill(std::chrono::duration<double>(now - begun).count());
        if (serverPid > 0) peakRss = std::max(peakRss, RssMiB(serverPid));
        const bool allDone = std::all_of(bots.begin(), bots.end(), [](const auto& b) { return b->Finished(); });
        if (allDone || std::chrono::duration<double>(now - begun).count() > seconds) break;
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - begun).count();
    const double cpu = serverPid > 0 ? CpuSeconds(serverPid) - cpuBefore : -1;
    work.clear();
    for (auto& loop : loops) loop->stop();
    for (auto& t : pool) t.join();
    std::vector<double> lat, moves;
    {
        std::lock_guard lock(totals.latencyMutex);
        lat = totals.latenciesMs;
        moves = totals.redirectMs;
    }
    std::sort(lat.begin(), lat.end());
    std::sort(moves.begin(), moves.end());
    const auto of = [](const std::vector<double>& v, double q) {
        return v.empty() ? 0.0 : v[std::min(v.size() - 1, static_cast<std::size_t>(q * v.size()))];
    };
    const auto at = [&](double q) { return of(lat, q); };
    nlohmann::ordered_json out;
    out["connections"] = connections;
    out["rooms"] = connections / 4;
    out["nodes"] = nodeCount;
    out["roomsAcrossNodes"] = crossCount;
    out["thinkMs"] = thinkMs;
    out["gamesFinished"] = totals.games.load();
    out["messages"] = totals.messages.load();
    out["lost"] = totals.lost.load();
    out["reordered"] = totals.reordered.load();
    out["duplicated"] = totals.duplicated.load();
    out["p50Ms"] = at(0.5);
    out["p99Ms"] = at(0.99);
    out["serverRssMiB"] = serverPid > 0 ? peakRss : -1;
    out["seconds"] = elapsed;
    out["drops"] = totals.drops.load();
    out["resumes"] = totals.resumes.load();
    out["redirects"] = totals.redirects.load();
    out["failovers"] = totals.failovers.load();
    out["redirectP50Ms"] = of(moves, 0.5);
    out["redirectP99Ms"] = of(moves, 0.99);
    if (nodeCount > 1) {
        std::map<std::string, int> perNode;
        for (const auto& b : bots) {
            const auto e = b->Node();
            ++perNode[e.address().to_string() + ":" + std::to_string(e.port())];
        }
        for (const auto& [node, n] : perNode) out["connectionsPerNode"][node] = n;
    }
    kill.Report(bots, out);
    out["failures"] = totals.failures.load();
    for (const auto& [why, n] : totals.failureReasons) out["failureReasons"][why] = n;
    out["serverCpuSeconds"] = cpu;
    out["cpuMsPerGame"] = totals.games ? cpu * 1000.0 / static_cast<double>(totals.games.load()) : -1;
    std::cout << out.dump() << std::endl;
    if (serverPid > 0) {
        ::kill(serverPid, SIGTERM);
        int status = 0;
        ::waitpid(serverPid, &status, 0);
    }
    return totals.lost == 0 && totals.duplicated == 0 && totals.reordered == 0 ? 0 : 1;
}

const bool registered = RegisterSubcommand({"server-load", USAGE, RunServerLoad});

}  // namespace
}  // namespace varnok::tool
