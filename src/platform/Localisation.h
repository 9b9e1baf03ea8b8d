// Localised texts: one table per language, English as the fallback for missing tables and keys.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace varnok {

class Localisation {
public:
    // A table larger than this is not read: ours hold a few KiB.
    static constexpr std::size_t MAX_TABLE_BYTES = 1024 * 1024;

    // The table the app shows texts from; English until Load is called.
    static Localisation& Current();

    // The stored "Language": 0 the device's language, 1 German, 2 English, 3 French.
    static std::string LanguageCode(int languageSetting);
    // "de", "fr" or "en" from LC_ALL, LC_MESSAGES or LANG.
    static std::string DeviceLanguageCode();

    // Loads "<code>.txt" and the English table from the folder. Problems (a missing table,
    // lines that are not "key=value") are collected in Problems(); nothing throws.
    void Load(int languageSetting, const std::filesystem::path& folder);
    void Load(int languageSetting);  // from the shipped resources

    // Parses one table's text; returns the problems found (line numbers counted from 1).
    static std::map<std::string, std::string, std::less<>> ParseTable(
        std::string_view text, std::string_view source, std::vector<std::string>* problems);

    void SetTables(std::string code, std::map<std::string, std::string, std::less<>> table,
                   std::map<std::string, std::string, std::less<>> english);

    // The text in the current language, else in English, else the key itself.
    std::string Get(std::string_view key) const;
    bool Has(std::string_view key) const;
    const std::string& Code() const { return code_; }
    const std::vector<std::string>& Problems() const { return problems_; }

private:
    std::string code_ = "en";
    std::map<std::string, std::string, std::less<>> table_;
    std::map<std::string, std::string, std::less<>> english_;
    std::vector<std::string> problems_;
};

}  // namespace varnok
