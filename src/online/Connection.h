// The client side of varnok-server: one connection that logs in, joins groups and rooms, sends
// requests and delivers the server's events on the owner's thread. A dropped connection is
// retried with a growing pause and the session resumed: nothing sent or received is lost or
// repeated.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "online/Protocol.h"
#include "online/Wire.h"

namespace varnok::online {

struct ConnectionSettings {
    std::string host = "127.0.0.1";
    int port = DEFAULT_PORT;
    // The nodes of one cluster, "HOST:PORT" each, tried in turn: when one fails the next is
    // taken, and the session resumes there. Empty: `host` and `port` alone.
    std::vector<std::string> addresses;
    bool tls = false;
    // A certificate file to trust (a self-hosted server); empty: the system's trust store.
    std::string trustFile;
    // How long a dropped connection is retried before it counts as lost.
    double reconnectSeconds = 60;
    double firstRetrySeconds = 0.25;
    double maxRetrySeconds = 4;
};

enum class ConnectionState { NotConnected, Connecting, Connected, Reconnecting, Lost };

struct Event {
    enum class Kind {
        Connected,         // the first connection is up
        ConnectionFailed,  // the first connection could not be made (text says why)
        Reconnecting,      // the connection dropped; the library retries
        Resumed,           // the session goes on where it was
        ConnectionLost,    // gone for good (text says why)
        Message,           // a server frame (`message`)
    };
    Kind kind = Kind::Message;
    std::string text;
    wire::Value message;
};

// "HOST:PORT", "HOST" (the default port) or "[V6]:PORT"; nothing when it is none.
struct Address {
    std::string host;
    int port = DEFAULT_PORT;
    std::string Text() const;
};
std::optional<Address> ParseAddress(const std::string& text, int defaultPort = DEFAULT_PORT);
// A comma-separated list; `error` names the first entry that is no address.
std::optional<std::vector<std::string>> ParseAddressList(const std::string& text, std::string& error,
                                                         int defaultPort = DEFAULT_PORT);

// What arrived out of order, twice or not at all (the server numbers every frame).
struct DeliveryCounts {
    std::uint64_t received = 0;
    std::uint64_t duplicated = 0;
    std::uint64_t lost = 0;
    std::uint64_t reordered = 0;
};

// Sorts the server's frame numbers as they arrive. A number past a gap counts the frames in the
// gap as lost until one of them comes late (then it was reordered, not lost); a number already
// seen is a duplicate.
class SequenceCheck {
public:
    enum class Verdict { Next, Late, Seen };
    Verdict Arrive(std::uint64_t s, DeliveryCounts& counts);
    // The highest number seen so far (what an acknowledgement or a resume names).
    std::uint64_t Last() const { return last; }

private:
    // Gaps wider than this are counted as lost but not remembered.
    static constexpr std::uint64_t MAX_REMEMBERED_GAP = 4096;
    std::uint64_t last = 0;
    std::set<std::uint64_t> missing;
};

class Connection {
public:
    explicit Connection(ConnectionSettings settings);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void Connect();
    void Disconnect();

    // Requests; each is numbered and kept until the server has carried it out.
    void Login(const std::string& name, const std::string& token = {});
    void Subscribe(const std::string& group);
    void Unsubscribe(const std::string& group);
    void CreateRoom(const std::string& name, const std::string& password, const std::string& group,
                    const std::string& extension, wire::Value variables);
    void JoinRoom(const std::string& name, const std::string& password);
    void LeaveRoom();
    void SetUserVariables(wire::Value variables);
    void SendExtension(const std::string& command, const std::string& message, int room);
    void SendPublicMessage(const std::string& text, int room);
    void Logout();
    // Any request, as given (tests).
    void SendRequest(Op op, wire::Value fields);

    // Delivers the queued events on the calling thread; returns how many.
    int Poll(const std::function<void(const Event&)>& handler);
    // Waits up to `timeout` for an event to arrive.
    void Wait(std::chrono::milliseconds timeout);

    ConnectionState State() const;
    DeliveryCounts Counts() const;
    // The node the connection is on or tries ("HOST:PORT").
    std::string CurrentAddress() const;
    // Fault tests: the socket closes as if the network had dropped it; the library then resumes
    // after `pauseSeconds`.
    void DropForTest(double pauseSeconds);

    struct Impl;

private:
    std::shared_ptr<Impl> impl;
};

}  // namespace varnok::online
