#include "server/ResultSink.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <unistd.h>

namespace varnok::server {

JsonLinesResultSink::JsonLinesResultSink(std::string p) : path(std::move(p)) {}

JsonLinesResultSink::~JsonLinesResultSink() {
    if (fd >= 0) ::close(fd);
}

bool JsonLinesResultSink::Record(const nlohmann::json& outcome) {
    std::lock_guard lock(mutex);
    if (fd < 0) {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd < 0) {
            std::cerr << "varnok-server: cannot open " << path << ": " << std::strerror(errno) << "\n";
            return false;
        }
    }
    const std::string line = outcome.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::size_t written = 0;
    while (written < line.size()) {
        const ssize_t n = ::write(fd, line.data() + written, line.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            std::cerr << "varnok-server: cannot write " << path << ": " << std::strerror(errno) << "\n";
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) {
        std::cerr << "varnok-server: cannot flush " << path << ": " << std::strerror(errno) << "\n";
        return false;
    }
    return true;
}

}  // namespace varnok::server
