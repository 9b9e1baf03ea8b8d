// One TCP connection that carries framed game messages, at the host or on a joined device.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include "wire/FrameReader.h"

namespace varnok {

// What one connection may cost its owner. A host sets them for the connections of devices;
// the defaults limit nothing but the unsent bytes.
struct ConnectionLimits {
    // Requests taken per second, and how many may come at once (0: no limit). Past that the
    // connection is not read until the rate allows, so a flood waits in the peer's own buffers
    // and nothing it sent is lost.
    double requestsPerSecond = 0;
    double requestBurst = 0;
    // Unsent bytes allowed to pile up for a peer that does not read; then it is closed.
    std::size_t maxQueuedBytes = 1u << 20;
};

// Reads whatever arrives into the frame reader and hands out whole messages; a bad frame, a
// frame left half sent too long, or a peer that stops reading closes it. Closing reports once.
class GameConnection : public std::enable_shared_from_this<GameConnection> {
public:
    using MessageHandler = std::function<void(GameConnection&, MyNetworkMessage&&)>;
    // `refused`: we closed it because of what the peer sent (or did not send).
    using CloseHandler = std::function<void(GameConnection&, const std::string& reason, bool refused)>;

    static std::shared_ptr<GameConnection> Create(boost::asio::ip::tcp::socket socket, int id);
    ~GameConnection();

    // Starts reading. The handlers run inside the network loop's poll.
    void Start(MessageHandler onMessage, CloseHandler onClosed);
    // Queues one message; false when closed or the message cannot be framed.
    bool Send(const MyNetworkMessage& message);
    // Closes and reports `reason` to the close handler (once).
    void Close(const std::string& reason, bool refused = false);
    // Closes without reporting (the owner is going away).
    void Detach();

    // Takes effect for what arrives from now on.
    void SetLimits(const ConnectionLimits& limits);
    const ConnectionLimits& Limits() const { return limits; }
    // Closes the connection (as refused, with `reason`) unless ClearDeadline comes first; a
    // later call replaces the earlier deadline.
    void SetDeadline(std::chrono::milliseconds after, std::string reason);
    void ClearDeadline();
    bool HasDeadline() const { return deadlineArmed; }
    // Times the request rate held the connection back.
    std::uint64_t Throttled() const { return throttled; }
    // Called the first time the request rate holds the connection back.
    std::function<void(GameConnection&)> onThrottled;

    int Id() const { return id; }
    bool IsOpen() const { return open; }
    std::string RemoteAddress() const { return remoteAddress; }
    unsigned short RemotePort() const { return remotePort; }

    // How long the rest of a started frame may take to arrive.
    static void SetPartialFrameTimeout(std::chrono::milliseconds timeout);
    static std::chrono::milliseconds PartialFrameTimeout();

private:
    GameConnection(boost::asio::ip::tcp::socket socket, int id);
    void ReadMore();
    void WriteMore();
    void WatchPartialFrame(bool completedAny);
    void StopPartialWatch();
    // Hands out the messages read so far as the request rate allows; then reads on.
    void Deliver();
    bool TakeToken();

    boost::asio::ip::tcp::socket socket;
    boost::asio::steady_timer partialTimer;
    int id;
    bool open = true;
    bool writing = false;
    bool timerArmed = false;
    unsigned timerGeneration = 0;
    std::string remoteAddress;
    unsigned short remotePort = 0;
    FrameReader reader;
    std::array<std::uint8_t, 4096> readBuffer{};
    std::deque<MyNetworkMessage> inbox;  // read, not yet handed out (the rest of one read)
    std::string refusal;                 // the stream was bad after the messages in the inbox
    ConnectionLimits limits;
    double tokens = 0;
    std::chrono::steady_clock::time_point tokensAt{};
    boost::asio::steady_timer throttleTimer;
    std::uint64_t throttled = 0;
    boost::asio::steady_timer deadlineTimer;
    bool deadlineArmed = false;
    unsigned deadlineGeneration = 0;
    std::string deadlineReason;
    std::deque<std::string> queue;
    std::size_t queuedBytes = 0;
    MessageHandler onMessage;
    CloseHandler onClosed;
};

}  // namespace varnok
