#include "platform/Localisation.h"

#include <cstdlib>
#include <iostream>

#include "platform/DataDir.h"
#include "platform/Debug.h"
#include "platform/RegularFile.h"

namespace varnok {
namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// The notices of the start in English, for when the English table itself is missing: the
// message box that tells of it would otherwise show its keys.
const std::map<std::string, std::string, std::less<>>& StartNotices() {
    static const std::map<std::string, std::string, std::less<>> notices = {
        {"problemTitle", "Notice"},
        {"OKButton", "OK"},
        {"dataDirNotWritable", "The data folder cannot be written; settings and statistics will not be kept."},
        {"preferencesUnreadable", "The stored settings could not be read; the defaults are in use."},
        {"preferencesPartlyUnreadable",
         "Some stored settings could not be read; they have their defaults, the others are kept."},
        {"savedGameUnreadable", "The kept game could not be read; a new game begins."},
        {"gameLogNotWritable",
         "The game log {0} cannot be written ({1}). The game goes on; the log misses what could not be written."},
    };
    return notices;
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
    english_.clear();
    table_.clear();
    // A table that is there but cannot be read is a set-up fault worth saying without the debug
    // log; so is a missing English table, which leaves nothing to fall back on.
    const auto say = [&](std::string problem) {
        problems_.push_back(std::move(problem));
        if (!Debug::Enabled()) std::cerr << "varnok: " << problems_.back() << '\n';
    };
    const auto read = [&](const std::filesystem::path& file, bool english,
                          std::map<std::string, std::string, std::less<>>& into) {
        FileText text = ReadRegularFile(file, MAX_TABLE_BYTES);
        switch (text.result) {
            case FileRead::Ok: into = ParseTable(text.text, file.string(), &problems_); return;
            case FileRead::Missing:
                if (english)
                    say("The English texts " + file.string() + " are missing; texts without a table are shown as "
                        "their keys.");
                else
                    problems_.push_back("No texts for language \"" + code_ + "\" (" + file.string() +
                                        "); English is shown.");
                return;
            default:
                say("The texts " + file.string() + " cannot be read (" + text.why + "); they are skipped" +
                    (english ? " and texts without a table are shown as their keys." : " and English is shown."));
        }
    };
    read(folder / "en.txt", true, english_);
    if (code_ != "en") read(folder / (code_ + ".txt"), false, table_);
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
    if (auto it = StartNotices().find(key); it != StartNotices().end()) return it->second;
    return std::string(key);
}

bool Localisation::Has(std::string_view key) const {
    return table_.count(key) > 0 || english_.count(key) > 0 || StartNotices().count(key) > 0;
}

}  // namespace varnok
