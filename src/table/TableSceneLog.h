// The game log the player may upload: a plain file writer ("Log.txt") and an in-memory form.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "table/TableSceneParts.h"

namespace varnok {

// Each line reaches the file as it is written: the file is opened, the line appended and the
// file closed again, so a crash loses at most the line being written. Start() begins the file
// afresh (one game per file). Nothing of the game is held in memory but where its rounds begin.
//
// The file never grows past its limit: a line that would pass it first cuts the oldest whole
// rounds, so that the first line, a note of the cut and the newest rounds (about half the
// limit) are left.
//
// A file that cannot be written (a read-only folder, a full disk) is told once (TakeProblem);
// the game goes on, every later line is tried again, and once one gets through a note says how
// many lines are missing before it.
class GameLogFile : public GameLog {
public:
    static constexpr const char* FILE_NAME = "Log.txt";
    // About five hundred rounds: a game played on long after its target still fits.
    static constexpr std::uintmax_t MAX_BYTES = 256 * 1024;

    explicit GameLogFile(std::filesystem::path file, std::uintmax_t maxBytes = MAX_BYTES);

    void Start(const std::string& firstLine) override;
    void Append(const std::string& line) override;
    void AppendDeal(const std::string& line) override;

    const std::filesystem::path& Path() const { return file; }
    std::uintmax_t MaxBytes() const { return maxBytes; }
    // Lines not written since the last one that was.
    int LostLines() const { return lostLines; }

    // What went wrong the first time a line could not be written, handed out once.
    std::optional<std::string> TakeProblem();

private:
    // Where the line begins in the file once written; nothing when it could not be.
    std::optional<std::uintmax_t> Write(const std::string& line, bool fresh);
    // Makes room for `incoming` more bytes by dropping the oldest rounds; false when it could not.
    bool Cut(std::uintmax_t incoming);
    // Says the first problem of the file once; later ones only on the diagnostic line.
    void Report(const std::string& reason);

    std::filesystem::path file;
    std::uintmax_t maxBytes;
    std::string firstLine;
    // Where each round's first deal begins, in bytes from the file's start.
    std::vector<std::uintmax_t> roundStarts;
    bool lastWasDeal = false;
    int lostLines = 0;
    bool problemSaid = false;
    std::optional<std::string> problem;
};

class MemoryGameLog : public GameLog {
public:
    void Start(const std::string& firstLine) override { lines.assign(1, firstLine); }
    void Append(const std::string& line) override { lines.push_back(line); }
    std::vector<std::string> lines;
};

}  // namespace varnok
