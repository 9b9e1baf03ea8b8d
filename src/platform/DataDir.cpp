#include "platform/DataDir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <ostream>

#include "platform/Debug.h"
#include "platform/RegularFile.h"

namespace varnok {

std::filesystem::path UserDataDir(const std::optional<std::filesystem::path>& override) {
    if (override && !override->empty()) return *override;
    if (const char* env = std::getenv("VARNOK_DATA_DIR"); env && *env) return env;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "varnok";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "varnok";
    return std::filesystem::current_path() / ".varnok";
}

namespace {
std::optional<std::string>& PendingStorageProblem() {
    static std::optional<std::string> pending;
    return pending;
}
bool storageProblemSaid = false;
}  // namespace

std::optional<std::string> DataDirProblem(const std::filesystem::path& dir) {
    struct stat info {};
    if (::stat(dir.c_str(), &info) != 0) {
        if (errno == ELOOP) return std::string("its symbolic links form a loop");
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        if (ec) return "it cannot be created: " + ec.message();
        if (::stat(dir.c_str(), &info) != 0) return std::string(std::strerror(errno));
    }
    if (!S_ISDIR(info.st_mode)) return std::string("it is not a folder");
    // Try what saving does: create a file beside the others. Access bits alone would not do,
    // as they do not tell of read-only mounts, and every right is granted to root.
    const std::filesystem::path probe = dir / (".write-test-" + std::to_string(::getpid()));
    // A probe left by an earlier process of this number (or a FIFO by its name) is ours to clear.
    ::unlink(probe.c_str());
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return std::string("no file can be written in it: ") + std::strerror(errno);
    ::close(fd);
    ::unlink(probe.c_str());
    // A link is fine when it leads to a file; a loop or a FIFO would hang or fail every save.
    const std::filesystem::path file = dir / Preferences::FILE_NAME;
    if (const auto odd = NotARegularFile(file)) return file.string() + " is " + *odd;
    return std::nullopt;
}

Preferences OpenUserPreferences(const std::filesystem::path& dir, std::ostream& err) {
    const auto problem = DataDirProblem(dir);
    if (!problem) return Preferences::Open(dir / Preferences::FILE_NAME);
    const std::string message = "The data folder " + dir.string() + " cannot be used (" + *problem +
                                "); settings and statistics are kept only until the game ends.";
    err << "varnok: " << message << '\n';
    PendingStorageProblem() = message;
    storageProblemSaid = true;
    // What a readable file holds still counts; it is only never written.
    Preferences memory;
    const std::filesystem::path file = dir / Preferences::FILE_NAME;
    struct stat info {};
    if (::stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(file.c_str(), R_OK) == 0) {
        const Preferences stored = Preferences::Open(file);
        for (const std::string& key : stored.Keys()) {
            const Preferences::Value* value = stored.Find(key);
            if (const auto* text = std::get_if<std::string>(value))
                memory.SetString(key, *text);
            else if (const auto* number = std::get_if<int>(value))
                memory.SetInt(key, *number);
            else if (const auto* real = std::get_if<float>(value))
                memory.SetFloat(key, *real);
        }
    }
    return memory;
}

void ReportSaveFailure(const std::string& error) {
    Debug::LogError(error);
    if (storageProblemSaid) return;
    storageProblemSaid = true;
    const std::string message = error + "; settings and statistics of this game may be lost when it ends.";
    std::cerr << "varnok: " << message << '\n';
    PendingStorageProblem() = message;
}

std::optional<std::string> TakeStorageProblem() {
    std::optional<std::string> problem;
    problem.swap(PendingStorageProblem());
    return problem;
}

void ForgetStorageProblems() {
    PendingStorageProblem().reset();
    storageProblemSaid = false;
}

std::filesystem::path ResourceDir() {
    if (const char* env = std::getenv("VARNOK_RESOURCE_DIR"); env && *env) return env;
    return VARNOK_RESOURCE_DIR;
}

std::optional<std::filesystem::path> TakeDataDirArgument(int& argc, char** argv) {
    std::optional<std::filesystem::path> result;
    int out = 1;
    for (int i = 1; i < argc; ++i) {
        // A second one stays in argv, where the command line's reader refuses it.
        if (std::strcmp(argv[i], "--data-dir") == 0 && i + 1 < argc && !result) {
            result = argv[++i];
        } else if (std::strncmp(argv[i], "--data-dir=", 11) == 0 && !result) {
            result = argv[i] + 11;
        } else {
            argv[out++] = argv[i];
        }
    }
    argc = out;
    argv[argc] = nullptr;
    return result;
}

}  // namespace varnok
