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

#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>

#include "wire/FrameReader.h"

namespace varnok {

// Reads whatever arrives into the frame reader and hands out whole messages; a bad frame, a
// frame left half sent too long, or a peer that stops reading closes it. Closing reports once.
class GameConnection : public std::enable_shared_from_this<GameConnection> {
public:
    using MessageHandler = std::function<void(GameConnection&, MyNetworkMessage&&)>;
    // `refused`: we closed it because of what the peer sent (or did not send).
    using CloseHandler = std::function<void(GameConnection&, const std::string& reason, bool refused)>;

    // Unsent bytes allowed to pile up for a peer that does not read.
    static constexpr std::size_t MAX_QUEUED_BYTES = 8u << 20;

    static std::shared_ptr<GameConnection> Create(asio::ip::tcp::socket socket, int id);
    ~GameConnection();

    // Starts reading. The handlers run inside the network loop's poll.
    void Start(MessageHandler onMessage, CloseHandler onClosed);
    // Queues one message; false when closed or the message cannot be framed.
    bool Send(const MyNetworkMessage& message);
    // Closes and reports `reason` to the close handler (once).
    void Close(const std::string& reason, bool refused = false);
    // Closes without reporting (the owner is going away).
    void Detach();

    int Id() const { return id; }
    bool IsOpen() const { return open; }
    std::string RemoteAddress() const { return remoteAddress; }
    unsigned short RemotePort() const { return remotePort; }

    // How long the rest of a started frame may take to arrive.
    static void SetPartialFrameTimeout(std::chrono::milliseconds timeout);
    static std::chrono::milliseconds PartialFrameTimeout();

private:
    GameConnection(asio::ip::tcp::socket socket, int id);
    void ReadMore();
    void WriteMore();
    void WatchPartialFrame(bool completedAny);

    asio::ip::tcp::socket socket;
    asio::steady_timer partialTimer;
    int id;
    bool open = true;
    bool writing = false;
    bool timerArmed = false;
    unsigned timerGeneration = 0;
    std::string remoteAddress;
    unsigned short remotePort = 0;
    FrameReader reader;
    std::array<std::uint8_t, 4096> readBuffer{};
    std::deque<std::string> queue;
    std::size_t queuedBytes = 0;
    MessageHandler onMessage;
    CloseHandler onClosed;
};

}  // namespace varnok
