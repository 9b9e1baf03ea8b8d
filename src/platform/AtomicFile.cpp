// Files that are replaced whole or not at all: a kill during a write leaves the old file.
#include "platform/AtomicFile.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace varnok {

namespace {

std::string TemporaryPrefix(const std::filesystem::path& file) { return file.filename().string() + ".tmp-"; }

}  // namespace

bool WriteFileAtomically(const std::filesystem::path& file, std::string_view text, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) return fail(ec.message());

    auto temp = file;
    temp.replace_filename(TemporaryPrefix(file) + std::to_string(::getpid()));
    // Whatever holds the temporary name (a file of an earlier run with this process number, a
    // FIFO that would block the open) is ours to replace: the new file is always a fresh one.
    ::unlink(temp.c_str());
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return fail(std::strerror(errno));
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            const std::string why = std::strerror(errno);
            ::close(fd);
            ::unlink(temp.c_str());
            return fail(why);
        }
        written += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        const std::string why = std::strerror(errno);
        ::unlink(temp.c_str());
        return fail(why);
    }
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        ::unlink(temp.c_str());
        return fail(ec.message());
    }
    return true;
}

void RemoveAbandonedTemporaries(const std::filesystem::path& file) {
    std::error_code ec;
    if (!file.has_parent_path()) return;
    const std::string prefix = TemporaryPrefix(file);
    for (std::filesystem::directory_iterator it(file.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        const std::string pidText = name.substr(prefix.size());
        int pid = 0;
        auto [last, parsed] = std::from_chars(pidText.data(), pidText.data() + pidText.size(), pid);
        if (parsed != std::errc() || last != pidText.data() + pidText.size() || pid <= 0) continue;
        // A living writer (or one we may not ask about) may still finish its file.
        if (pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
        std::error_code removeError;
        std::filesystem::remove(it->path(), removeError);
    }
}

}  // namespace varnok
