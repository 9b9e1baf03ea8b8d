// Reading and writing only regular files, and keeping bad ones aside.
#include "platform/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <system_error>
#include <tuple>
#include <vector>

namespace varnok {

namespace {

std::string NotRegularText(mode_t mode) { return FileKindText(mode) + ", not a regular file"; }

// Clears O_NONBLOCK once the descriptor is known to be a regular file's (where it means nothing,
// but a caller may hand the descriptor on).
void MakeBlocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

// "123" or "123-4" after the prefix: the second of setting aside and the number within it.
std::optional<std::pair<long long, int>> AsideStamp(std::string_view rest) {
    long long seconds = 0;
    int number = 1;
    const char* end = rest.data() + rest.size();
    auto [at, ec] = std::from_chars(rest.data(), end, seconds);
    if (ec != std::errc() || at == rest.data()) return std::nullopt;
    if (at != end) {
        if (*at != '-') return std::nullopt;
        auto [last, ec2] = std::from_chars(at + 1, end, number);
        if (ec2 != std::errc() || last != end || last == at + 1) return std::nullopt;
    }
    return std::make_pair(seconds, number);
}

}  // namespace

std::string FileKindText(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISLNK(mode)) return "a symbolic link";
    return "something else";
}

std::optional<std::string> NotARegularFile(const std::filesystem::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) {
        if (errno == ENOENT) return std::nullopt;
        if (errno == ELOOP) return std::string("a loop of symbolic links, not a regular file");
        return std::nullopt;
    }
    if (S_ISREG(info.st_mode)) return std::nullopt;
    return NotRegularText(info.st_mode);
}

FileText ReadRegularFile(const std::filesystem::path& file, std::size_t maxBytes) {
    FileText read;
    // A device is not even opened: opening some of them does something.
    if (auto odd = NotARegularFile(file)) {
        read.result = FileRead::NotRegular;
        read.why = *odd;
        return read;
    }
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        read.error = errno;
        read.result = errno == ENOENT ? FileRead::Missing : FileRead::Failed;
        read.why = std::strerror(read.error);
        return read;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        read.result = FileRead::NotRegular;
        read.why = NotRegularText(info.st_mode);
        ::close(fd);
        return read;
    }
    const std::string tooLarge = "larger than " + std::to_string(maxBytes) + " bytes";
    if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
        read.result = FileRead::TooLarge;
        read.why = tooLarge;
        ::close(fd);
        return read;
    }
    MakeBlocking(fd);
    read.text.resize(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    // One byte past the limit tells a file that grew since fstat.
    for (;;) {
        if (done == read.text.size()) {
            if (read.text.size() > maxBytes) break;
            read.text.resize(std::min(maxBytes + 1, std::max<std::size_t>(done * 2, 4096)));
        }
        const ssize_t n = ::read(fd, read.text.data() + done, read.text.size() - done);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            read.error = errno;
            read.result = FileRead::Failed;
            read.why = std::strerror(read.error);
            read.text.clear();
            ::close(fd);
            return read;
        }
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    read.text.resize(done);
    if (done > maxBytes) {
        read.text.clear();
        read.result = FileRead::TooLarge;
        read.why = tooLarge;
        return read;
    }
    read.result = FileRead::Ok;
    return read;
}

int OpenRegularFileForWriting(const std::filesystem::path& file, int flags, mode_t mode, std::string* why) {
    auto fail = [&](std::string reason, int error) {
        if (why) *why = std::move(reason);
        errno = error;
        return -1;
    };
    if (auto odd = NotARegularFile(file)) return fail(*odd, EINVAL);
    const int fd = ::open(file.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (flags & ~O_TRUNC), mode);
    if (fd < 0) {
        const int error = errno;
        // A FIFO nobody reads from (put there since the check) answers ENXIO.
        if (error == ENXIO) return fail("a FIFO, not a regular file", error);
        return fail(std::strerror(error), error);
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return fail(NotRegularText(info.st_mode), EINVAL);
    }
    if ((flags & O_TRUNC) && ::ftruncate(fd, 0) != 0) {
        const int error = errno;
        ::close(fd);
        return fail(std::strerror(error), error);
    }
    MakeBlocking(fd);
    return fd;
}

std::optional<std::filesystem::path> SetAside(const std::filesystem::path& file, std::string_view tag, Aside how,
                                              std::size_t keep, std::string* why) {
    const std::string prefix = file.filename().string() + "." + std::string(tag) + "-";
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    std::error_code ec;
    std::filesystem::path aside = file;
    aside.replace_filename(prefix + std::to_string(seconds));
    for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(aside, ec)); ++n)
        aside.replace_filename(prefix + std::to_string(seconds) + "-" + std::to_string(n));
    if (how == Aside::Move) std::filesystem::rename(file, aside, ec);
    else std::filesystem::copy_file(file, aside, std::filesystem::copy_options::none, ec);
    if (ec) {
        if (why) *why = ec.message();
        return std::nullopt;
    }
    // The newest few are enough to look at; a pile of them would fill the folder.
    std::vector<std::tuple<long long, int, std::filesystem::path>> found;
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        if (const auto stamp = AsideStamp(std::string_view(name).substr(prefix.size())))
            found.emplace_back(stamp->first, stamp->second, it->path());
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a > b; });
    for (std::size_t i = keep; i < found.size(); ++i) {
        std::error_code ignored;
        if (std::get<2>(found[i]) != aside) std::filesystem::remove(std::get<2>(found[i]), ignored);
    }
    return aside;
}

}  // namespace varnok
