#include "platform/Localisation.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/DataDir.h"
#include "platform/Debug.h"

namespace varnok {
namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

enum class ReadResult { Ok, Missing, NotRegular, Failed };

// Only a regular file is read: a FIFO would block the start and a folder reads as nothing.
// The file is opened without blocking and checked on the open descriptor, so nothing can be
// swapped in between the check and the read.
ReadResult ReadFile(const std::filesystem::path& file, std::string& text, std::string& why) {
    text.clear();
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        why = S_ISDIR(info.st_mode) ? "a folder" : S_ISFIFO(info.st_mode) ? "a FIFO" : "not a regular file";
        ::close(fd);
        return ReadResult::NotRegular;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            why = std::strerror(errno);
            ::close(fd);
            return ReadResult::Failed;
        }
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return ReadResult::Ok;
}

}  // namespace

Localisation& Localisation::Current() {
    static Localisation current;
    return current;
}

std::string Localisation::LanguageCode(int languageSetting) {
    switch (languageSetting) {
        case 1: return "de";
        case 2: return "en";
        case 3: return "fr";
        default: return DeviceLanguageCode();
    }
}

std::string Localisation::DeviceLanguageCode() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        std::string_view v(value);
        if (v.substr(0, 2) == "de") return "de";
        if (v.substr(0, 2) == "fr") return "fr";
        return "en";
    }
    return "en";
}

std::map<std::string, std::string, std::less<>> Localisation::ParseTable(
    std::string_view text, std::string_view source, std::vector<std::string>* problems) {
    std::map<std::string, std::string, std::less<>> table;
    int lineNumber = 0;
    while (!text.empty()) {
        auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        ++lineNumber;
        if (lineNumber == 1 && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
        std::string_view trimmed = Trim(line);
        if (trimmed.empty() || trimmed.front() == '#') continue;
        auto eq = trimmed.find('=');
        std::string_view key = eq == std::string_view::npos ? std::string_view{} : Trim(trimmed.substr(0, eq));
        if (key.empty()) {
            if (problems)
                problems->push_back(std::string(source) + ":" + std::to_string(lineNumber) +
                                    ": not a \"key=value\" line, ignored");
            continue;
        }
        std::string value;
        std::string_view raw = Trim(trimmed.substr(eq + 1));
        value.reserve(raw.size());
        for (size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == '\\' && i + 1 < raw.size() && raw[i + 1] == 'n') {
                value += '\n';
                ++i;
            } else {
                value += raw[i];
            }
        }
        table.insert_or_assign(std::string(key), std::move(value));
    }
    return table;
}

void Localisation::Load(int languageSetting, const std::filesystem::path& folder) {
    problems_.clear();
    code_ = LanguageCode(languageSetting);
    std::string text, why;
    english_.clear();
    table_.clear();
    // A table that is there but is no file is a set-up fault worth saying without the debug log.
    const auto notRegular = [&](const std::filesystem::path& file) {
        problems_.push_back("The texts " + file.string() + " are " + why + ", not a file; they are skipped.");
        if (!Debug::Enabled()) std::cerr << "varnok: " << problems_.back() << '\n';
    };
    auto englishFile = folder / "en.txt";
    switch (ReadFile(englishFile, text, why)) {
        case ReadResult::Ok: english_ = ParseTable(text, englishFile.string(), &problems_); break;
        case ReadResult::NotRegular: notRegular(englishFile); break;
        default: problems_.push_back("The English texts " + englishFile.string() + " cannot be read.");
    }
    if (code_ != "en") {
        auto file = folder / (code_ + ".txt");
        switch (ReadFile(file, text, why)) {
            case ReadResult::Ok: table_ = ParseTable(text, file.string(), &problems_); break;
            case ReadResult::NotRegular: notRegular(file); break;
            default:
                problems_.push_back("No texts for language \"" + code_ + "\" (" + file.string() +
                                    "); English is shown.");
        }
    }
    for (const auto& p : problems_) Debug::LogError(p);
}

void Localisation::Load(int languageSetting) { Load(languageSetting, ResourceDir() / "lang"); }

void Localisation::SetTables(std::string code, std::map<std::string, std::string, std::less<>> table,
                             std::map<std::string, std::string, std::less<>> english) {
    code_ = std::move(code);
    table_ = std::move(table);
    english_ = std::move(english);
}

std::string Localisation::Get(std::string_view key) const {
    if (auto it = table_.find(key); it != table_.end()) return it->second;
    if (auto it = english_.find(key); it != english_.end()) return it->second;
    return std::string(key);
}

bool Localisation::Has(std::string_view key) const {
    return table_.count(key) > 0 || english_.count(key) > 0;
}

}  // namespace varnok
