#include "online/Connection.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <condition_variable>

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>

namespace varnok::online {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using wire::Value;

namespace {
constexpr int ACK_EVERY = 32;
constexpr auto KEEPALIVE = std::chrono::seconds(15);
}  // namespace

struct Connection::Impl : std::enable_shared_from_this<Connection::Impl> {
    explicit Impl(ConnectionSettings s)
        : settings(std::move(s)), work(asio::make_work_guard(io)), tlsContext(asio::ssl::context::tls_client),
          retryTimer(io), keepalive(io) {
        if (settings.tls) {
            tlsContext.set_verify_mode(asio::ssl::verify_peer);
            boost::system::error_code ec;
            if (settings.trustFile.empty()) tlsContext.set_default_verify_paths(ec);
            else tlsContext.load_verify_file(settings.trustFile, ec);
            if (ec) trustError = "cannot load the trusted certificates: " + ec.message();
        }
        for (const auto& text : settings.addresses)
            if (auto a = ParseAddress(text, settings.port)) targets.push_back(*a);
        if (targets.empty()) targets.push_back({settings.host, settings.port});
        currentAddress = targets[0].Text();
        thread = std::thread([this] { io.run(); });
    }

    ~Impl() {}

    void Shutdown() {
        asio::post(io, [self = shared_from_this()] {
            self->userClosed = true;
            self->CloseSocket();
            self->retryTimer.cancel();
            self->keepalive.cancel();
            self->work.reset();
        });
        if (thread.joinable()) thread.join();
    }

    // ---- Queue to the owner
    void Push(Event e) {
        {
            std::lock_guard lock(mutex);
            events.push_back(std::move(e));
        }
        arrived.notify_all();
    }

    // ---- Socket
    void CloseSocket() {
        ++generation;
        boost::system::error_code ignored;
        if (secure) {
            secure->next_layer().close(ignored);
            secure.reset();
        }
        if (plain) {
            plain->close(ignored);
            plain.reset();
        }
        writing = false;
        writes.clear();
        open = false;
    }

    void StartConnect() {
        CloseSocket();
        if (!trustError.empty()) return Failed(trustError);
        {
            std::lock_guard lock(mutex);
            state = resumeToken.empty() ? ConnectionState::Connecting : ConnectionState::Reconnecting;
        }
        const std::uint64_t gen = generation;
        const Address target = targets[current];
        {
            std::lock_guard lock(mutex);
            currentAddress = target.Text();
        }
        auto resolver = std::make_shared<tcp::resolver>(io);
        resolver->async_resolve(target.host, std::to_string(target.port),
                                [self = shared_from_this(), resolver, gen](boost::system::error_code ec,
                                                                           tcp::resolver::results_type results) {
                                    if (gen != self->generation || self->userClosed) return;
                                    if (ec) return self->Failed("cannot resolve " + self->targets[self->current].host + ": " + ec.message());
                                    self->plain.emplace(self->io);
                                    asio::async_connect(*self->plain, results,
                                                        [self, gen](boost::system::error_code e, const tcp::endpoint&) {
                                                            if (gen != self->generation || self->userClosed) return;
                                                            if (e) return self->Failed("cannot connect: " + e.message());
                                                            self->plain->set_option(tcp::no_delay(true), e);
                                                            if (self->settings.tls) self->StartTls(gen);
                                                            else self->Opened();
                                                        });
                                });
    }

    void StartTls(std::uint64_t gen) {
        secure.emplace(std::move(*plain), tlsContext);
        plain.reset();
        const std::string host = targets[current].host;
        SSL_set_tlsext_host_name(secure->native_handle(), host.c_str());
        secure->set_verify_callback(asio::ssl::host_name_verification(host));
        secure->async_handshake(asio::ssl::stream_base::client, [self = shared_from_this(), gen](boost::system::error_code e) {
            if (gen != self->generation || self->userClosed) return;
            if (e) return self->Failed("the server's certificate was not accepted: " + e.message());
            self->Opened();
        });
    }

    void Opened() {
        open = true;
        failedInRound = 0;
        reader = wire::FrameReader(wire::Limits::ForClient());
        retryDelay = settings.firstRetrySeconds;
        Read(generation);
        Keepalive();
        if (!resumeToken.empty()) {
            awaitingResume = true;
            Value m = Value::MakeObject();
            m.Set("op", static_cast<int>(Op::Resume));
            m.Set("token", resumeToken);
            m.Set("last", static_cast<std::int64_t>(lastSeen));
            // The last game frame of the seat: a node that took the room over sends the rest.
            m.Set("g", lastGameFrame);
            WriteFrame(m);
            return;
        }
        {
            std::lock_guard lock(mutex);
            state = ConnectionState::Connected;
        }
        connectedOnce = true;
        Push({Event::Kind::Connected, {}, {}});
        for (const auto& [q, frame] : outbox) WriteRaw(frame);
    }

    void Failed(const std::string& why) {
        CloseSocket();
        if (userClosed) return;
        if (following) {
            // The node the room is on cannot be reached: the list's nodes are tried instead.
            unreachable[targets[current].Text()] = Clock::now();
            following = false;
        }
        // The next node at once; once every node has failed, a pause.
        current = (current + 1) % targets.size();
        const bool roundDone = ++failedInRound >= targets.size();
        if (roundDone) failedInRound = 0;
        if (!resumeToken.empty() && Clock::now() < giveUpAt) {
            if (roundDone) ScheduleRetry();
            else StartConnect();
            return;
        }
        if (resumeToken.empty() && !connectedOnce && !roundDone) {
            StartConnect();
            return;
        }
        {
            std::lock_guard lock(mutex);
            state = ConnectionState::Lost;
        }
        Push({connectedOnce ? Event::Kind::ConnectionLost : Event::Kind::ConnectionFailed, why, {}});
    }

    void LinkLost(const std::string& why) {
        CloseSocket();
        if (userClosed) return;
        if (resumeToken.empty()) {
            {
                std::lock_guard lock(mutex);
                state = ConnectionState::Lost;
            }
            Push({Event::Kind::ConnectionLost, why, {}});
            return;
        }
        {
            std::lock_guard lock(mutex);
            state = ConnectionState::Reconnecting;
        }
        Push({Event::Kind::Reconnecting, why, {}});
        // A drop while resumes are refused for now keeps that window: the wait stays bounded.
        if (!refusedSince)
            giveUpAt = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(settings.reconnectSeconds));
        retryDelay = pauseBeforeRetry > 0 ? pauseBeforeRetry : settings.firstRetrySeconds;
        pauseBeforeRetry = 0;
        ScheduleRetry();
    }

    void ScheduleRetry() {
        retryTimer.expires_after(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(retryDelay)));
        retryDelay = std::min(settings.maxRetrySeconds, retryDelay * 2);
        retryTimer.async_wait([self = shared_from_this()](boost::system::error_code e) {
            if (e || self->userClosed) return;
            self->StartConnect();
        });
    }

    void Keepalive() {
        keepalive.expires_after(KEEPALIVE);
        keepalive.async_wait([self = shared_from_this(), gen = generation](boost::system::error_code e) {
            if (e || gen != self->generation || !self->open) return;
            self->SendAck();
            self->Keepalive();
        });
    }

    void Read(std::uint64_t gen) {
        auto handler = [self = shared_from_this(), gen](boost::system::error_code ec, std::size_t n) {
            if (gen != self->generation) return;
            if (ec) return self->LinkLost(ec == asio::error::eof ? "the server closed the connection" : ec.message());
            std::vector<Value> values;
            const bool ok = self->reader.Feed(std::span<const std::uint8_t>(self->buffer.data(), n), values);
            for (Value& v : values) {
                self->OnFrame(std::move(v));
                if (gen != self->generation) return;
            }
            if (!ok) return self->LinkLost("a bad frame from the server: " + self->reader.Error());
            self->Read(gen);
        };
        if (secure) secure->async_read_some(asio::buffer(buffer), handler);
        else if (plain) plain->async_read_some(asio::buffer(buffer), handler);
    }

    void OnFrame(Value v) {
        const auto op = v.Int("op").value_or(0);
        if (auto r = v.Int("r")) {
            while (!outbox.empty() && static_cast<std::int64_t>(outbox.front().first) <= *r) outbox.pop_front();
        }
        if (op == static_cast<int>(Op::Resumed)) {
            awaitingResume = false;
            refusedSince.reset();
            refusalDelay = settings.firstRetrySeconds;
            {
                std::lock_guard lock(mutex);
                state = ConnectionState::Connected;
            }
            // A move to the room's node is no reconnection the owner need know of.
            if (!following) Push({Event::Kind::Resumed, {}, {}});
            following = false;
            // What the server has not carried out goes again, in order, once.
            for (const auto& [q, frame] : outbox) WriteRaw(frame);
            return;
        }
        if (op == static_cast<int>(Op::ResumeError)) {
            if (v.Int("code").value_or(RESUME_FINAL) == RESUME_TRY_AGAIN && !resumeToken.empty())
                return RefusedForNow(v.String("text").value_or("the session cannot be resumed yet"));
            resumeToken.clear();
            CloseSocket();
            {
                std::lock_guard lock(mutex);
                state = ConnectionState::Lost;
            }
            Push({Event::Kind::ConnectionLost, v.String("text").value_or("the session cannot be resumed"), {}});
            return;
        }
        const auto s = static_cast<std::uint64_t>(std::max<std::int64_t>(0, v.Int("s").value_or(0)));
        {
            std::lock_guard lock(mutex);
            // Only the next numbers are delivered: what comes late or twice was resent already.
            if (sequence.Arrive(s, counts) != SequenceCheck::Verdict::Next) return;
        }
        lastSeen = s;
        if (auto g = v.Int("g"); g && *g > lastGameFrame) lastGameFrame = *g;
        // A new room numbers its game frames afresh.
        if (op == static_cast<int>(Op::RoomJoined) && !v.Bool("takeover").value_or(false)) lastGameFrame = 0;
        if (op == static_cast<int>(Op::LoginOk)) resumeToken = v.String("resume").value_or("");
        if (op == static_cast<int>(Op::Redirect)) {
            Push({Event::Kind::Message, {}, v});
            return FollowRedirect(v);
        }
        if (++sinceAck >= ACK_EVERY) SendAck();
        Push({Event::Kind::Message, {}, std::move(v)});
    }

    // The cluster is still moving the session (a node or its store was just lost): the session is
    // kept and resumed again, on the next node after a growing pause, until the reconnection
    // time is up.
    void RefusedForNow(const std::string& why) {
        CloseSocket();
        awaitingResume = false;
        const auto now = Clock::now();
        if (!refusedSince) {
            refusedSince = now;
            refusalDelay = settings.firstRetrySeconds;
            // A refusal right after a redirect or the first connection starts its own window.
            if (giveUpAt < now) giveUpAt = now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(settings.reconnectSeconds));
        }
        if (now >= giveUpAt) {
            resumeToken.clear();
            {
                std::lock_guard lock(mutex);
                state = ConnectionState::Lost;
            }
            Push({Event::Kind::ConnectionLost, why, {}});
            return;
        }
        if (following) {
            // The owner saw no drop for the redirect; it sees this wait.
            following = false;
            Push({Event::Kind::Reconnecting, why, {}});
        }
        {
            std::lock_guard lock(mutex);
            state = ConnectionState::Reconnecting;
        }
        current = (current + 1) % targets.size();
        failedInRound = 0;
        retryTimer.expires_after(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(refusalDelay)));
        refusalDelay = std::min(settings.maxRetrySeconds, refusalDelay * 2);
        retryTimer.async_wait([self = shared_from_this()](boost::system::error_code e) {
            if (e || self->userClosed) return;
            self->StartConnect();
        });
    }

    // The server sends the session to the node hosting the room it asked for; the request goes
    // again there, after the resume.
    void FollowRedirect(const Value& v) {
        const auto to = ParseAddress(v.String("address").value_or(""), DEFAULT_PORT);
        const auto now = Clock::now();
        const auto window = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(settings.reconnectSeconds));
        if (to) {
            auto failed = unreachable.find(to->Text());
            if (failed != unreachable.end() && now - failed->second < window) {
                CloseSocket();
                {
                    std::lock_guard lock(mutex);
                    state = ConnectionState::Lost;
                }
                Push({Event::Kind::ConnectionLost, "the room's server " + to->Text() + " cannot be reached", {}});
                return;
            }
        }
        if (!to || resumeToken.empty()) return;
        std::size_t index = targets.size();
        for (std::size_t i = 0; i < targets.size(); ++i)
            if (targets[i].Text() == to->Text()) index = i;
        if (index == targets.size()) targets.push_back(*to);
        current = index;
        failedInRound = 0;
        following = true;
        giveUpAt = now + window;
        retryDelay = settings.firstRetrySeconds;
        StartConnect();
    }

    void SendAck() {
        sinceAck = 0;
        if (!open || awaitingResume) return;
        Value m = Value::MakeObject();
        m.Set("op", static_cast<int>(Op::Ack));
        m.Set("a", static_cast<std::int64_t>(lastSeen));
        WriteFrame(m);
    }

    void WriteFrame(const Value& v) {
        std::string frame;
        if (!wire::AppendFrame(v, frame, wire::Limits{}.maxBodyBytes)) return;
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
        while (!writes.empty()) {
            *batch += writes.front();
            writes.pop_front();
        }
        auto handler = [self = shared_from_this(), batch, gen = generation](boost::system::error_code ec, std::size_t) {
            if (gen != self->generation) return;
            self->writing = false;
            if (ec) return self->LinkLost("write: " + ec.message());
            self->Flush();
        };
        if (secure) asio::async_write(*secure, asio::buffer(*batch), handler);
        else asio::async_write(*plain, asio::buffer(*batch), handler);
    }

    void Request(Op op, Value fields) {
        asio::post(io, [self = shared_from_this(), op, fields = std::move(fields)]() mutable {
            if (!fields.IsObject()) fields = Value::MakeObject();
            fields.Set("op", static_cast<int>(op));
            fields.Set("q", static_cast<std::int64_t>(++self->nextRequest));
            std::string frame;
            if (!wire::AppendFrame(fields, frame, wire::Limits{}.maxBodyBytes)) {
                self->Push({Event::Kind::Message, "a request too large to send", {}});
                return;
            }
            self->outbox.emplace_back(self->nextRequest, frame);
            if (self->open && !self->awaitingResume) self->WriteRaw(frame);
        });
    }

    ConnectionSettings settings;
    asio::io_context io;
    asio::executor_work_guard<boost::asio::io_context::executor_type> work;
    asio::ssl::context tlsContext;
    std::string trustError;
    std::optional<tcp::socket> plain;
    std::optional<boost::asio::ssl::stream<tcp::socket>> secure;
    std::array<std::uint8_t, 16384> buffer{};
    wire::FrameReader reader{wire::Limits::ForClient()};
    std::deque<std::string> writes;
    bool writing = false;
    bool open = false;
    bool userClosed = false;
    bool connectedOnce = false;
    bool awaitingResume = false;
    std::int64_t lastGameFrame = 0;
    std::uint64_t generation = 0;
    std::vector<Address> targets;
    std::size_t current = 0;
    std::size_t failedInRound = 0;
    bool following = false;  // on the way to the node a Redirect named
    std::map<std::string, Clock::time_point> unreachable;  // redirect targets that failed
    std::string currentAddress;  // under mutex
    std::string resumeToken;
    std::uint64_t lastSeen = 0;
    int sinceAck = 0;
    std::uint64_t nextRequest = 0;
    std::deque<std::pair<std::uint64_t, std::string>> outbox;
    asio::steady_timer retryTimer, keepalive;
    double retryDelay = 0.25;
    // While a resume is refused for now: since when, and the pause before the next try.
    std::optional<Clock::time_point> refusedSince;
    double refusalDelay = 0.25;
    double pauseBeforeRetry = 0;
    Clock::time_point giveUpAt{};
    std::thread thread;

    mutable std::mutex mutex;
    std::condition_variable arrived;
    std::deque<Event> events;
    ConnectionState state = ConnectionState::NotConnected;
    DeliveryCounts counts;
    SequenceCheck sequence;
};

Connection::Connection(ConnectionSettings settings) : impl(std::make_shared<Impl>(std::move(settings))) {}

Connection::~Connection() { impl->Shutdown(); }

void Connection::Connect() {
    asio::post(impl->io, [i = impl] {
        i->userClosed = false;
        i->StartConnect();
    });
}

void Connection::Disconnect() {
    asio::post(impl->io, [i = impl] {
        i->userClosed = true;
        i->CloseSocket();
        i->retryTimer.cancel();
        std::lock_guard lock(i->mutex);
        i->state = ConnectionState::NotConnected;
    });
}

void Connection::SendRequest(Op op, Value fields) { impl->Request(op, std::move(fields)); }

void Connection::Login(const std::string& name, const std::string& token) {
    Value v = Value::MakeObject();
    v.Set("zone", std::string(ZONE));
    v.Set("name", name);
    if (!token.empty()) v.Set("token", token);
    v.Set("redirects", true);
    SendRequest(Op::Login, std::move(v));
}

void Connection::Subscribe(const std::string& group) {
    Value v = Value::MakeObject();
    v.Set("group", group);
    SendRequest(Op::Subscribe, std::move(v));
}

void Connection::Unsubscribe(const std::string& group) {
    Value v = Value::MakeObject();
    v.Set("group", group);
    SendRequest(Op::Unsubscribe, std::move(v));
}

void Connection::CreateRoom(const std::string& name, const std::string& password, const std::string& group,
                            const std::string& extension, Value variables) {
    Value v = Value::MakeObject();
    v.Set("name", name);
    v.Set("password", password);
    v.Set("group", group);
    v.Set("capacity", 4);
    v.Set("game", true);
    v.Set("extension", extension);
    v.Set("vars", std::move(variables));
    SendRequest(Op::CreateRoom, std::move(v));
}

void Connection::JoinRoom(const std::string& name, const std::string& password) {
    Value v = Value::MakeObject();
    v.Set("name", name);
    v.Set("password", password);
    SendRequest(Op::JoinRoom, std::move(v));
}

void Connection::LeaveRoom() { SendRequest(Op::LeaveRoom, Value::MakeObject()); }

void Connection::SetUserVariables(Value variables) {
    Value v = Value::MakeObject();
    v.Set("vars", std::move(variables));
    SendRequest(Op::SetUserVariables, std::move(v));
}

void Connection::SendExtension(const std::string& command, const std::string& message, int room) {
    Value v = Value::MakeObject();
    v.Set("cmd", command);
    v.Set("room", room);
    Value params = Value::MakeObject();
    if (command != "HB") params.Set("message", message);
    v.Set("params", std::move(params));
    SendRequest(Op::Extension, std::move(v));
}

void Connection::SendPublicMessage(const std::string& text, int room) {
    Value v = Value::MakeObject();
    v.Set("text", text);
    v.Set("room", room);
    SendRequest(Op::PublicMessage, std::move(v));
}

void Connection::Logout() { SendRequest(Op::Logout, Value::MakeObject()); }

int Connection::Poll(const std::function<void(const Event&)>& handler) {
    std::deque<Event> taken;
    {
        std::lock_guard lock(impl->mutex);
        taken.swap(impl->events);
    }
    for (const Event& e : taken) handler(e);
    return static_cast<int>(taken.size());
}

void Connection::Wait(std::chrono::milliseconds timeout) {
    std::unique_lock lock(impl->mutex);
    impl->arrived.wait_for(lock, timeout, [&] { return !impl->events.empty(); });
}

ConnectionState Connection::State() const {
    std::lock_guard lock(impl->mutex);
    return impl->state;
}

SequenceCheck::Verdict SequenceCheck::Arrive(std::uint64_t s, DeliveryCounts& counts) {
    ++counts.received;
    if (s > last) {
        const std::uint64_t gap = s - last - 1;
        counts.lost += gap;
        if (gap <= MAX_REMEMBERED_GAP)
            for (std::uint64_t m = last + 1; m < s; ++m) missing.insert(m);
        last = s;
        return Verdict::Next;
    }
    if (missing.erase(s)) {
        --counts.lost;
        ++counts.reordered;
        return Verdict::Late;
    }
    ++counts.duplicated;
    return Verdict::Seen;
}

std::string Connection::CurrentAddress() const {
    std::lock_guard lock(impl->mutex);
    return impl->currentAddress;
}

std::string Address::Text() const {
    const bool v6 = host.find(':') != std::string::npos;
    return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

std::optional<Address> ParseAddress(const std::string& text, int defaultPort) {
    Address a;
    a.port = defaultPort;
    std::string rest;
    if (!text.empty() && text[0] == '[') {
        const auto close = text.find(']');
        if (close == std::string::npos || close == 1) return std::nullopt;
        a.host = text.substr(1, close - 1);
        rest = text.substr(close + 1);
        if (!rest.empty() && rest[0] != ':') return std::nullopt;
    } else {
        const auto colon = text.find(':');
        if (colon != text.rfind(':')) return std::nullopt;  // a bare IPv6 address needs brackets
        a.host = text.substr(0, colon);
        if (colon != std::string::npos) rest = text.substr(colon);
    }
    if (a.host.empty()) return std::nullopt;
    for (char c : a.host)
        if (std::isspace(static_cast<unsigned char>(c)) || c == '/' || c == ',') return std::nullopt;
    if (!rest.empty()) {
        const std::string digits = rest.substr(1);
        if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        a.port = std::stoi(digits);
        if (a.port < 1 || a.port > 65535) return std::nullopt;
    }
    return a;
}

std::optional<std::vector<std::string>> ParseAddressList(const std::string& text, std::string& error, int defaultPort) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        const std::string entry = text.substr(start, comma - start);
        const auto a = ParseAddress(entry, defaultPort);
        if (!a) {
            error = "not an address: \"" + entry + "\" (HOST:PORT)";
            return std::nullopt;
        }
        out.push_back(a->Text());
        start = comma + 1;
    }
    return out;
}

DeliveryCounts Connection::Counts() const {
    std::lock_guard lock(impl->mutex);
    return impl->counts;
}

void Connection::DropForTest(double pauseSeconds) {
    asio::post(impl->io, [i = impl, pauseSeconds] {
        if (!i->open) return;
        i->pauseBeforeRetry = pauseSeconds;
        i->LinkLost("dropped for a test");
    });
}

}  // namespace varnok::online
