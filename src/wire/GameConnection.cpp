// One TCP connection that carries framed game messages, at the host or on a joined device.
#include "wire/GameConnection.h"

#include <algorithm>

#include <boost/asio/write.hpp>
#include <vector>

#include "platform/Debug.h"

namespace varnok {

namespace {
std::chrono::milliseconds partialFrameTimeout{10000};
}

void GameConnection::SetPartialFrameTimeout(std::chrono::milliseconds timeout) {
    partialFrameTimeout = timeout;
}
std::chrono::milliseconds GameConnection::PartialFrameTimeout() { return partialFrameTimeout; }

std::shared_ptr<GameConnection> GameConnection::Create(boost::asio::ip::tcp::socket socket, int id) {
    return std::shared_ptr<GameConnection>(new GameConnection(std::move(socket), id));
}

GameConnection::GameConnection(boost::asio::ip::tcp::socket tcpSocket, int connectionId)
    : socket(std::move(tcpSocket)),
      partialTimer(socket.get_executor()),
      id(connectionId),
      throttleTimer(socket.get_executor()),
      deadlineTimer(socket.get_executor()) {
    boost::system::error_code ignored;
    const auto remote = socket.remote_endpoint(ignored);
    if (!ignored) {
        remoteAddress = remote.address().to_string();
        remotePort = remote.port();
    }
    socket.set_option(boost::asio::ip::tcp::no_delay(true), ignored);
}

GameConnection::~GameConnection() {
    boost::system::error_code ignored;
    socket.close(ignored);
}

void GameConnection::Start(MessageHandler messageHandler, CloseHandler closeHandler) {
    onMessage = std::move(messageHandler);
    onClosed = std::move(closeHandler);
    ReadMore();
}

void GameConnection::ReadMore() {
    if (!open) return;
    socket.async_read_some(
        boost::asio::buffer(readBuffer),
        [self = shared_from_this()](const boost::system::error_code& error, std::size_t n) {
            if (!self->open) return;
            if (error) {
                if (!self->reader.Finish()) {
                    self->Close("refused: " + self->reader.Error(), true);
                    return;
                }
                self->Close(error == boost::asio::error::eof ? "the peer closed the connection"
                                                             : error.message());
                return;
            }
            std::vector<MyNetworkMessage> messages;
            const bool ok =
                self->reader.Feed(std::span<const std::uint8_t>(self->readBuffer.data(), n), messages);
            // The messages before a bad frame still count; the stream is refused after them.
            if (!ok) self->refusal = "refused: " + self->reader.Error();
            else self->WatchPartialFrame(!messages.empty());
            for (auto& message : messages) self->inbox.push_back(std::move(message));
            self->Deliver();
        });
}

bool GameConnection::TakeToken() {
    if (limits.requestsPerSecond <= 0) return true;
    const auto now = std::chrono::steady_clock::now();
    const double burst = std::max(1.0, limits.requestBurst);
    tokens = std::min(burst, tokens + std::chrono::duration<double>(now - tokensAt).count() * limits.requestsPerSecond);
    tokensAt = now;
    if (tokens < 1.0) return false;
    tokens -= 1.0;
    return true;
}

void GameConnection::Deliver() {
    while (open && !inbox.empty()) {
        if (!TakeToken()) {
            if (++throttled == 1 && onThrottled) onThrottled(*this);
            // Not read meanwhile: the rest of a frame that waits unread is not late.
            StopPartialWatch();
            const auto wait = std::chrono::duration<double>((1.0 - tokens) / limits.requestsPerSecond);
            throttleTimer.expires_after(std::chrono::duration_cast<std::chrono::steady_clock::duration>(wait) +
                                        std::chrono::microseconds(1));
            throttleTimer.async_wait([self = shared_from_this()](const boost::system::error_code& error) {
                if (error || !self->open) return;
                self->Deliver();
            });
            return;
        }
        MyNetworkMessage message = std::move(inbox.front());
        inbox.pop_front();
        if (onMessage) onMessage(*this, std::move(message));
    }
    if (!open) return;
    if (!refusal.empty()) {
        Close(refusal, true);
        return;
    }
    WatchPartialFrame(false);
    ReadMore();
}

void GameConnection::SetLimits(const ConnectionLimits& newLimits) {
    limits = newLimits;
    tokens = std::max(1.0, limits.requestBurst);
    tokensAt = std::chrono::steady_clock::now();
}

void GameConnection::SetDeadline(std::chrono::milliseconds after, std::string reason) {
    if (!open) return;
    deadlineArmed = true;
    deadlineReason = std::move(reason);
    const unsigned generation = ++deadlineGeneration;
    deadlineTimer.expires_after(after);
    deadlineTimer.async_wait([self = shared_from_this(), generation](const boost::system::error_code& error) {
        if (error || !self->open || generation != self->deadlineGeneration) return;
        self->deadlineArmed = false;
        self->Close(self->deadlineReason, true);
    });
}

void GameConnection::ClearDeadline() {
    if (!deadlineArmed) return;
    deadlineArmed = false;
    ++deadlineGeneration;
    deadlineTimer.cancel();
}

void GameConnection::StopPartialWatch() {
    if (!timerArmed) return;
    timerArmed = false;
    ++timerGeneration;
    partialTimer.cancel();
}

void GameConnection::WatchPartialFrame(bool completedAny) {
    if (timerArmed && (completedAny || !reader.InsideFrame())) {
        timerArmed = false;
        ++timerGeneration;
        partialTimer.cancel();
    }
    if (!reader.InsideFrame() || timerArmed) return;
    timerArmed = true;
    const unsigned generation = ++timerGeneration;
    partialTimer.expires_after(partialFrameTimeout);
    partialTimer.async_wait([self = shared_from_this(), generation](const boost::system::error_code& error) {
        if (error || !self->open || generation != self->timerGeneration) return;
        self->Close("refused: a frame was left unfinished for " +
                        std::to_string(partialFrameTimeout.count()) + " ms",
                    true);
    });
}

bool GameConnection::Send(const MyNetworkMessage& message) {
    if (!open) return false;
    std::string frame;
    if (!FrameReader::AppendFrame(frame, message)) {
        Debug::LogError("GameConnection: message " + std::to_string(message.messageType) +
                        " cannot be framed (text of " + std::to_string(message.message.size()) +
                        " bytes)");
        return false;
    }
    queuedBytes += frame.size();
    queue.push_back(std::move(frame));
    if (queuedBytes > limits.maxQueuedBytes) {
        Close("the peer does not read its messages", true);
        return false;
    }
    WriteMore();
    return true;
}

void GameConnection::WriteMore() {
    if (writing || queue.empty() || !open) return;
    writing = true;
    boost::asio::async_write(
        socket, boost::asio::buffer(queue.front()),
        [self = shared_from_this()](const boost::system::error_code& error, std::size_t) {
            self->writing = false;
            if (!self->open) return;
            if (error) {
                self->Close(error.message());
                return;
            }
            self->queuedBytes -= self->queue.front().size();
            self->queue.pop_front();
            self->WriteMore();
        });
}

void GameConnection::Close(const std::string& reason, bool refused) {
    if (!open) return;
    open = false;
    boost::system::error_code ignored;
    partialTimer.cancel();
    throttleTimer.cancel();
    deadlineTimer.cancel();
    deadlineArmed = false;
    inbox.clear();
    socket.shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
    socket.close(ignored);
    queue.clear();
    queuedBytes = 0;
    CloseHandler handler = std::move(onClosed);
    onMessage = nullptr;
    onClosed = nullptr;
    if (handler) handler(*this, reason, refused);
}

void GameConnection::Detach() {
    onMessage = nullptr;
    onClosed = nullptr;
    Close("detached");
}

}  // namespace varnok
