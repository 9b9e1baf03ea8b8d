// Stored preferences: typed values by key, absent keys read as their default, saved atomically.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace varnok {

class Preferences {
public:
    using Value = std::variant<std::string, int, float>;

    // Memory only: Save() keeps nothing on disk (tools, tests, simulations).
    Preferences() = default;

    // Reads the file if it exists. A file that cannot be read is moved aside and the defaults
    // are used; LoadMessage() then tells what happened (it is also written to stderr).
    static Preferences Open(const std::filesystem::path& file);

    // The preferences file of a data folder.
    static constexpr const char* FILE_NAME = "preferences.json";

    std::string GetString(std::string_view key, std::string_view defaultValue = "") const;
    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    // A switch is on when its text is "1".
    bool IsOn(std::string_view key, std::string_view defaultValue) const {
        const Value* value = Find(key);
        if (value && std::holds_alternative<std::string>(*value)) return std::get<std::string>(*value) == "1";
        return defaultValue == "1";
    }

    void SetString(std::string_view key, std::string_view value);
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);

    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();
    std::vector<std::string> Keys() const;
    const Value* Find(std::string_view key) const;

    // Writes all values to the file (temporary file, flush, rename). Memory-only stores
    // succeed without writing. Returns false and fills *error on failure; nothing is lost.
    bool Save(std::string* error = nullptr) const;

    const std::optional<std::filesystem::path>& File() const { return file_; }
    const std::string& LoadMessage() const { return loadMessage_; }

    // Text form used by the file and by tools; parse errors fill *error.
    std::string ToJson() const;
    static std::optional<std::map<std::string, Value, std::less<>>> ParseJson(std::string_view text,
                                                                             std::string* error);

private:
    std::map<std::string, Value, std::less<>> values_;
    std::optional<std::filesystem::path> file_;
    std::string loadMessage_;
};

}  // namespace varnok
