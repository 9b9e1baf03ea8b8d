// Files that are replaced whole or not at all: a kill during a write leaves the old file.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace varnok {

// Writes `text` to a temporary file beside `file` (named after it and this process), flushes
// it to the disk and renames it over `file`. Creates the folder when missing. False with the
// reason in *error when it failed; `file` is then as it was.
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view text, std::string* error = nullptr);

// Removes the temporary files of `file` whose writing process is gone (a crash or a kill in
// the middle of a write); nobody would finish them.
void RemoveAbandonedTemporaries(const std::filesystem::path& file);

}  // namespace varnok
