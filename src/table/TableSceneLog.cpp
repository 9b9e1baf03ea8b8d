// The game log the player may upload: a plain file writer ("Log.txt").
#include "table/TableSceneLog.h"

#include <fstream>

#include "platform/Debug.h"

namespace varnok {

void GameLogFile::Start(const std::string& firstLine) { Write(firstLine, true); }
void GameLogFile::Append(const std::string& line) { Write(line, false); }

void GameLogFile::Write(const std::string& line, bool truncate) {
    std::ofstream out(file, truncate ? std::ios::trunc : std::ios::app);
    out << line << '\n';
    if (!out && !reported) {
        reported = true;
        Debug::LogError("GameLogFile: cannot write " + file.string());
    }
}

}  // namespace varnok
