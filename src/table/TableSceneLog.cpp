// The game log the player may upload: a plain file writer ("Log.txt").
#include "table/TableSceneLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/Debug.h"
#include "platform/RegularFile.h"

namespace varnok {

namespace {

std::string Reason(int error) { return std::strerror(error); }

// Writes all of `text` at the end of the open file; the error number, or 0.
int WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errno : ENOSPC;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

// The file's size, or 0 when it does not exist (it is created by the next line).
std::uintmax_t SizeOf(const std::filesystem::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return 0;
    return static_cast<std::uintmax_t>(info.st_size);
}

std::string LostNote(int lines) {
    return "# " + std::to_string(lines) + (lines == 1 ? " line" : " lines") +
           " of this game could not be written here";
}

}  // namespace

GameLogFile::GameLogFile(std::filesystem::path path, std::uintmax_t limit)
    : file(std::move(path)), maxBytes(limit) {}

void GameLogFile::Start(const std::string& line) {
    firstLine = line;
    roundStarts.clear();
    lastWasDeal = false;
    // What the previous game could not write is gone with it.
    lostLines = 0;
    Write(line, true);
}

void GameLogFile::Append(const std::string& line) {
    lastWasDeal = false;
    Write(line, false);
}

void GameLogFile::AppendDeal(const std::string& line) {
    const std::optional<std::uintmax_t> at = Write(line, false);
    if (at && !lastWasDeal) roundStarts.push_back(*at);
    lastWasDeal = true;
}

std::optional<std::uintmax_t> GameLogFile::Write(const std::string& line, bool fresh) {
    std::string note;
    if (!fresh && lostLines > 0) note = LostNote(lostLines) + '\n';
    const std::string text = note + line + '\n';
    if (!fresh && SizeOf(file) + text.size() > maxBytes && !Cut(text.size())) {
        ++lostLines;
        return std::nullopt;
    }
    // A FIFO in the log's place would block the table in open(); it is told and skipped.
    const int flags = O_CREAT | (fresh ? O_TRUNC : O_APPEND);
    std::string why;
    int fd = OpenRegularFileForWriting(file, flags, 0644, &why);
    if (fd < 0 && errno == ENOENT && file.has_parent_path()) {
        // The data folder was taken away during the game: it is made again.
        std::error_code ignored;
        std::filesystem::create_directories(file.parent_path(), ignored);
        fd = OpenRegularFileForWriting(file, flags, 0644, &why);
    }
    if (fd < 0) {
        ++lostLines;
        Report(why);
        return std::nullopt;
    }
    struct stat info {};
    const off_t before = ::fstat(fd, &info) == 0 ? info.st_size : 0;
    int error = WriteAll(fd, text);
    // No half line stays behind for the next line to run into.
    if (error != 0 && S_ISREG(info.st_mode)) {
        const int ignored = ::ftruncate(fd, before);
        (void)ignored;
    }
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) {
        ++lostLines;
        Report(Reason(error));
        return std::nullopt;
    }
    lostLines = 0;
    return static_cast<std::uintmax_t>(before) + note.size();
}

bool GameLogFile::Cut(std::uintmax_t incoming) {
    const std::uintmax_t size = SizeOf(file);
    const std::string head = firstLine + "\n# the oldest rounds were cut here: the log keeps at most " +
                             std::to_string(maxBytes / 1024) + " KiB\n";
    // Keep the newest rounds that fill at most half the limit, so cuts stay rare.
    const std::uintmax_t room = maxBytes / 2 > head.size() + incoming ? maxBytes / 2 - head.size() - incoming : 0;
    std::uintmax_t from = size;
    std::size_t kept = roundStarts.size();
    for (std::size_t i = 0; i < roundStarts.size(); ++i) {
        if (roundStarts[i] < size && size - roundStarts[i] <= room) {
            from = roundStarts[i];
            kept = i;
            break;
        }
    }
    std::string tail;
    if (from < size && from > 0) {
        FileText whole = ReadRegularFile(file, static_cast<std::size_t>(size));
        // A round start is a line start; a file changed behind our back may have moved it.
        if (whole.Ok() && whole.text.size() == size && whole.text[static_cast<std::size_t>(from - 1)] == '\n')
            tail = whole.text.substr(static_cast<std::size_t>(from));
    }
    if (tail.empty()) kept = roundStarts.size();

    const std::filesystem::path cut = file.string() + ".cut";
    bool written = false;
    {
        const int fd = OpenRegularFileForWriting(cut, O_CREAT | O_TRUNC, 0644, nullptr);
        if (fd >= 0) {
            written = WriteAll(fd, head + tail) == 0;
            written = ::close(fd) == 0 && written;
        }
    }
    if (written && ::rename(cut.c_str(), file.c_str()) == 0) {
        std::vector<std::uintmax_t> moved;
        for (std::size_t i = kept; i < roundStarts.size(); ++i)
            moved.push_back(roundStarts[i] - from + head.size());
        roundStarts = std::move(moved);
        return true;
    }
    ::unlink(cut.c_str());
    // No room for a second copy (a full disk): the file keeps only its first line, so the limit
    // holds and the space is free for what follows.
    roundStarts.clear();
    std::string why;
    const int fd = OpenRegularFileForWriting(file, O_CREAT | O_TRUNC, 0644, &why);
    if (fd < 0) {
        Report(why);
        return false;
    }
    const int error = WriteAll(fd, head);
    if (::close(fd) != 0 || error != 0) {
        Report(Reason(error != 0 ? error : errno));
        return false;
    }
    return true;
}

void GameLogFile::Report(const std::string& reason) {
    Debug::LogError("GameLogFile: cannot write " + file.string() + ": " + reason);
    if (problemSaid) return;
    problemSaid = true;
    problem = reason;
}

std::optional<std::string> GameLogFile::TakeProblem() {
    std::optional<std::string> taken;
    taken.swap(problem);
    return taken;
}

}  // namespace varnok
