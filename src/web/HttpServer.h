// HTTP/1.1 (keep-alive) on Boost.Beast, plain or TLS, on a set of threads.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "web/Service.h"

namespace varnok::web {

struct HttpServerOptions {
    std::string bind = "127.0.0.1";
    unsigned short port = 8080;  // 0: any free port
    int threads = 4;
    std::optional<std::string> certificateFile;
    std::optional<std::string> keyFile;
    std::size_t maxBodyBytes = 1024 * 1024 + 4096;
    std::size_t maxHeaderBytes = 8 * 1024;
    int requestSeconds = 10;  // a whole request must arrive within this time
    int idleSeconds = 30;     // a kept-alive connection waits this long for the next one
};

class HttpServer {
public:
    // Throws std::runtime_error when the address cannot be bound or the certificate read.
    HttpServer(Service& service, HttpServerOptions options);
    ~HttpServer();
    unsigned short Port() const;
    // Serves until Stop() or SIGTERM/SIGINT (when `signals`); returns after every thread ended.
    void Run(bool signals);
    void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace varnok::web
