// The game log the player may upload: a plain file writer ("Log.txt") and an in-memory form.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "table/TableSceneParts.h"

namespace varnok {

// Appends each line to the file; Start() begins the file afresh. A failed write is reported
// once on the diagnostic line and the table goes on.
class GameLogFile : public GameLog {
public:
    static constexpr const char* FILE_NAME = "Log.txt";
    explicit GameLogFile(std::filesystem::path file) : file(std::move(file)) {}
    void Start(const std::string& firstLine) override;
    void Append(const std::string& line) override;
    const std::filesystem::path& Path() const { return file; }

private:
    void Write(const std::string& line, bool truncate);
    std::filesystem::path file;
    bool reported = false;
};

class MemoryGameLog : public GameLog {
public:
    void Start(const std::string& firstLine) override { lines.assign(1, firstLine); }
    void Append(const std::string& line) override { lines.push_back(line); }
    std::vector<std::string> lines;
};

}  // namespace varnok
