// A bare TCP peer for the bad-input tests: sends whatever bytes it is told and reads frames.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "wire/FrameReader.h"

namespace varnok::test {

class RawPeer {
public:
    explicit RawPeer(int port) {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawPeer() { Close(); }
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;

    bool Connected() const { return connected; }
    void Close() {
        if (fd >= 0) close(fd);
        fd = -1;
    }
    bool SendBytes(const std::string& bytes) {
        return fd >= 0 && send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    bool Send(int type, const std::string& text, int seat) {
        std::string frame;
        return FrameReader::AppendFrame(frame, {type, text, seat}) && SendBytes(frame);
    }
    // Sends `bytes` again and again, without reading, until `stop` is set or the other end
    // closes; each copy goes out whole, so the frames stay intact. The copies sent.
    std::uint64_t FloodUntil(const std::string& bytes, const std::atomic<bool>& stop) {
        std::uint64_t copies = 0;
        while (fd >= 0 && !stop) {
            std::size_t sent = 0;
            while (sent < bytes.size() && !stop) {
                pollfd p{fd, POLLOUT, 0};
                if (poll(&p, 1, 50) <= 0) continue;
                const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) continue;
                if (n <= 0) return copies;
                sent += static_cast<std::size_t>(n);
            }
            ++copies;
        }
        return copies;
    }

    // The first message of `type` (and payload, when given) that arrived or arrives within
    // `timeout`; the others stay for later calls, in their order.
    std::optional<MyNetworkMessage> Await(int type, std::chrono::milliseconds timeout,
                                          const std::string& payload = {}) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (true) {
            for (auto it = inbox.begin(); it != inbox.end(); ++it)
                if (it->messageType == type && (payload.empty() || it->message == payload)) {
                    MyNetworkMessage found = *it;
                    inbox.erase(it);
                    return found;
                }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !ReadSome(left)) return std::nullopt;
        }
    }
    // The oldest message not yet taken, waiting up to `timeout` for one.
    std::optional<MyNetworkMessage> Next(std::chrono::milliseconds timeout) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (inbox.empty()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !ReadSome(left)) return std::nullopt;
        }
        MyNetworkMessage found = inbox.front();
        inbox.pop_front();
        return found;
    }
    // Whether the other end closes the connection within `timeout`.
    bool AwaitClosed(std::chrono::milliseconds timeout) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (!closedByPeer) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            ReadSome(left);
        }
        return true;
    }

private:
    bool ReadSome(std::chrono::milliseconds timeout) {
        if (fd < 0 || closedByPeer) return false;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(timeout.count())) <= 0) return false;
        char buffer[4096];
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            closedByPeer = true;
            return false;
        }
        std::vector<MyNetworkMessage> got;
        reader.Feed(std::span(reinterpret_cast<const std::uint8_t*>(buffer), static_cast<std::size_t>(n)), got);
        inbox.insert(inbox.end(), got.begin(), got.end());
        return true;
    }

    int fd = -1;
    bool connected = false;
    bool closedByPeer = false;
    FrameReader reader;
    std::deque<MyNetworkMessage> inbox;
};

}  // namespace varnok::test
