#include "platform/DataDir.h"

#include <cstdlib>
#include <cstring>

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

std::filesystem::path ResourceDir() {
    if (const char* env = std::getenv("VARNOK_RESOURCE_DIR"); env && *env) return env;
    return VARNOK_RESOURCE_DIR;
}

std::optional<std::filesystem::path> TakeDataDirArgument(int& argc, char** argv) {
    std::optional<std::filesystem::path> result;
    int out = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--data-dir") == 0 && i + 1 < argc) {
            result = argv[++i];
        } else if (std::strncmp(argv[i], "--data-dir=", 11) == 0) {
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
