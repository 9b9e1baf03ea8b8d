// One TCP connection that carries framed game messages, at the host or on a joined device.
#include "wire/GameConnection.h"

#include <asio/write.hpp>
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

std::shared_ptr<GameConnection> GameConnection::Create(asio::ip::tcp::socket socket, int id) {
    return std::shared_ptr<GameConnection>(new GameConnection(std::move(socket), id));
}

GameConnection::GameConnection(asio::ip::tcp::socket tcpSocket, int connectionId)
    : socket(std::move(tcpSocket)), partialTimer(socket.get_executor()), id(connectionId) {
    asio::error_code ignored;
    const auto remote = socket.remote_endpoint(ignored);
    if (!ignored) {
        remoteAddress = remote.address().to_string();
        remotePort = remote.port();
    }
    socket.set_option(asio::ip::tcp::no_delay(true), ignored);
}

GameConnection::~GameConnection() {
    asio::error_code ignored;
    socket.close(ignored);
}

void GameConnection::Start(MessageHandler messageHandler, CloseHandler closeHandler) {
    onMessage = std::move(messageHandler);
    onClosed = std::move(closeHandler);
    ReadMore();
}

void GameConnection::ReadMore() {
    if (!open) return;
    socket.async_read_some(asio::buffer(readBuffer), [self = shared_from_this()](
                                                         const asio::error_code& error, std::size_t n) {
        if (!self->open) return;
        if (error) {
            if (!self->reader.Finish()) {
                self->Close("refused: " + self->reader.Error(), true);
                return;
            }
            self->Close(error == asio::error::eof ? "the peer closed the connection" : error.message());
            return;
        }
        std::vector<MyNetworkMessage> messages;
        const bool ok = self->reader.Feed(std::span<const std::uint8_t>(self->readBuffer.data(), n), messages);
        for (auto& message : messages) {
            if (!self->open) return;
            if (self->onMessage) self->onMessage(*self, std::move(message));
        }
        if (!self->open) return;
        if (!ok) {
            self->Close("refused: " + self->reader.Error(), true);
            return;
        }
        self->WatchPartialFrame(!messages.empty());
        self->ReadMore();
    });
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
    partialTimer.async_wait([self = shared_from_this(), generation](const asio::error_code& error) {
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
    if (queuedBytes > MAX_QUEUED_BYTES) {
        Close("the peer does not read its messages", true);
        return false;
    }
    WriteMore();
    return true;
}

void GameConnection::WriteMore() {
    if (writing || queue.empty() || !open) return;
    writing = true;
    asio::async_write(socket, asio::buffer(queue.front()),
                      [self = shared_from_this()](const asio::error_code& error, std::size_t) {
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
    asio::error_code ignored;
    partialTimer.cancel();
    socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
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
