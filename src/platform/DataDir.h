// Where the user's files live, and where the shipped resources are found.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

#include "platform/Preferences.h"

namespace varnok {

// The user's data folder: an explicit override, else VARNOK_DATA_DIR, else
// $XDG_DATA_HOME/varnok, else ~/.local/share/varnok.
std::filesystem::path UserDataDir(const std::optional<std::filesystem::path>& override = {});

// Why the data folder cannot hold the user's files (created when missing): a symbolic-link
// loop, something other than a folder in its place, no right to write, a preferences file that
// is not a file. Nothing when it can.
std::optional<std::string> DataDirProblem(const std::filesystem::path& dir);

// The stored preferences of a data folder. When the folder cannot hold them, what can be read is
// kept in memory only (nothing is lost by trying to save) and the problem is said once on
// `err` and kept for the window to show (TakeStorageProblem).
Preferences OpenUserPreferences(const std::filesystem::path& dir, std::ostream& err);

// A save that failed during the run (a full disk, a folder taken away): said on stderr and kept
// for the window, unless a storage problem was said already in this run; always logged.
void ReportSaveFailure(const std::string& error);

// The storage problem of this run, handed out once: the window shows it in a message box.
std::optional<std::string> TakeStorageProblem();
// Forgets what was said, as at the start of a run (for tests of several runs in one process).
void ForgetStorageProblems();

// Shipped resources: VARNOK_RESOURCE_DIR in the environment, else the build's resource folder.
std::filesystem::path ResourceDir();

// Takes the first "--data-dir DIR" or "--data-dir=DIR" out of argv, if present; a later one is
// left in argv.
std::optional<std::filesystem::path> TakeDataDirArgument(int& argc, char** argv);

}  // namespace varnok
