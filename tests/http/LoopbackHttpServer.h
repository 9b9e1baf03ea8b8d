// A one-thread HTTP server on a free port of the loopback: every connection gets the same
// answer, as given, byte for byte. An empty answer is a server that never says a word.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace varnok::test {

class LoopbackHttpServer {
public:
    explicit LoopbackHttpServer(std::string answer) : answer(std::move(answer)) {
        listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        listen(listener, 4);
        thread = std::thread([this] { Serve(); });
    }
    ~LoopbackHttpServer() {
        stop = true;
        shutdown(listener, SHUT_RDWR);
        close(listener);
        thread.join();
    }
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    std::string Url(const std::string& path = "/properties.json") const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }

    // An answer with its length declared, or (`declared` false) one that ends when the
    // connection closes, so only the bytes themselves tell its size.
    static std::string Answer(const std::string& status, const std::string& body, bool declared = true,
                              const std::string& type = "application/json") {
        return "HTTP/1.1 " + status + "\r\nContent-Type: " + type + "\r\n" +
               (declared ? "Content-Length: " + std::to_string(body.size()) + "\r\n" : std::string()) +
               "Connection: close\r\n\r\n" + body;
    }

private:
    void Serve() {
        while (!stop) {
            const int client = accept(listener, nullptr, nullptr);
            if (client < 0) return;
            char buffer[4096];
            (void)!read(client, buffer, sizeof buffer);
            if (answer.empty()) {
                while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            } else {
                // The client may hang up once it has seen enough; that is no fault here.
                for (std::size_t sent = 0; sent < answer.size();) {
                    const ssize_t n = send(client, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
                    if (n <= 0) break;
                    sent += static_cast<std::size_t>(n);
                }
            }
            close(client);
        }
    }

    std::string answer;
    int listener = -1;
    int port = 0;
    std::atomic<bool> stop{false};
    std::thread thread;
};

}  // namespace varnok::test
