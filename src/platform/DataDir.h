// Where the user's files live, and where the shipped resources are found.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace varnok {

// The user's data folder: an explicit override, else VARNOK_DATA_DIR, else
// $XDG_DATA_HOME/varnok, else ~/.local/share/varnok.
std::filesystem::path UserDataDir(const std::optional<std::filesystem::path>& override = {});

// Shipped resources: VARNOK_RESOURCE_DIR in the environment, else the build's resource folder.
std::filesystem::path ResourceDir();

// Takes "--data-dir DIR" or "--data-dir=DIR" out of argv, if present.
std::optional<std::filesystem::path> TakeDataDirArgument(int& argc, char** argv);

}  // namespace varnok
