// Files of the data folder and the resources are read and written only when they are regular
// files (a link to one is fine): a FIFO would block open() and a folder or device is no file.
// Each is opened without blocking and checked on the open descriptor, so nothing can be swapped
// in between the check and the use.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace varnok {

// "a folder", "a FIFO", "a device", "a socket", "a symbolic link" — what stands at a path.
std::string FileKindText(mode_t mode);

enum class FileRead { Ok, Missing, NotRegular, TooLarge, Failed };

struct FileText {
    FileRead result = FileRead::Failed;
    std::string text;
    // Why it was not read, as part of a sentence: "a FIFO, not a regular file",
    // "larger than 65536 bytes", "Permission denied".
    std::string why;
    // The error number of a failed open or read (EACCES when the file may not be read).
    int error = 0;
    bool Ok() const { return result == FileRead::Ok; }
};

// Reads the whole file when it is a regular file of at most `maxBytes`.
FileText ReadRegularFile(const std::filesystem::path& file, std::size_t maxBytes);

// Opens `file` for writing with O_WRONLY | O_CLOEXEC | `flags` (O_CREAT, O_APPEND, O_TRUNC…)
// when it is missing or a regular file; -1 and *why otherwise. The descriptor blocks as usual.
// O_TRUNC is applied only once the file is known to be regular.
int OpenRegularFileForWriting(const std::filesystem::path& file, int flags, mode_t mode, std::string* why);

// What keeps `file` from being a regular file (a FIFO, a folder, a device); nothing when it is
// one, a link to one, or missing.
std::optional<std::string> NotARegularFile(const std::filesystem::path& file);

// Moves (or copies) `file` aside to "<name>.<tag>-<seconds since 1970>", with "-2", "-3"… when
// that name is taken, so no earlier file is overwritten; then removes the oldest files set aside
// under that tag until `keep` are left. The new path, or nothing and *why.
enum class Aside { Move, Copy };
std::optional<std::filesystem::path> SetAside(const std::filesystem::path& file, std::string_view tag, Aside how,
                                              std::size_t keep, std::string* why);

}  // namespace varnok
