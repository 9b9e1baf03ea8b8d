// Stored preferences: typed values by key, absent keys read as their default, saved atomically.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/PreferenceKeys.h"

namespace varnok {

class Preferences {
public:
    using Value = std::variant<std::string, int, float>;

    // Memory only: Save() keeps nothing on disk (tools, tests, simulations).
    Preferences() = default;

    // Reads the file if it exists. A file whose text cannot be read at all (or that is too
    // large) is moved aside and the defaults are used. A file with some bad values (or from a
    // newer version, or with many unknown keys) keeps its good values, is copied aside, and is
    // written back with what was read. A file that may not be opened, or is no regular file, is
    // left where it is: the defaults serve and Save() never writes over it. Only the newest
    // KEPT_ASIDE files set aside stay. LoadMessage() tells what happened (also on stderr).
    static Preferences Open(const std::filesystem::path& file);

    // The preferences file of a data folder.
    static constexpr const char* FILE_NAME = "preferences.json";
    // The version this build writes; a newer one is read as far as it is understood.
    static constexpr int FILE_VERSION = 1;
    // A preferences file holds a few KiB; a larger one is not read (it is set aside).
    static constexpr std::size_t MAX_FILE_BYTES = 256 * 1024;
    // Keys this build does not know (a newer one may) are kept up to this many.
    static constexpr std::size_t MAX_UNKNOWN_KEYS = 32;
    // ...each of at most this many bytes, name and value together.
    static constexpr std::size_t MAX_UNKNOWN_BYTES = 4096;
    // Files set aside that are kept; older ones are removed.
    static constexpr std::size_t KEPT_ASIDE = 5;

    // Typed reads through the key table. A value of another kind reads as this kind where the
    // meaning is plain (3 for a switch reads "3", "4" for an int reads 4); a value that does not
    // convert, lies outside the key's range, or is not one of its choices reads as the default,
    // and is logged once. A text is cut to the key's length.
    int Get(const IntKey& key) const;
    float Get(const FloatKey& key) const;
    bool Get(const SwitchKey& key) const;
    std::string Get(const TextKey& key) const;
    // For a key whose default is a localised text.
    std::string Get(const TextKey& key, std::string_view defaultValue) const;

    // Typed writes: a number is kept inside the key's range and a text cut to its length.
    void Set(const IntKey& key, int value);
    void Set(const FloatKey& key, float value);
    void Set(const SwitchKey& key, bool on);
    void Set(const TextKey& key, std::string_view value);
    // Counters: one more, never past the key's maximum.
    void Increment(const IntKey& key);

    // The stored text of any table key as the typed read sees it ("1000", "10", "1", "Anna").
    std::string ValueText(PreferenceKey key, std::string_view localisedDefault = "") const;
    // Checks a text for a table key and stores it in the key's kind; the reason when refused
    // (nothing stored then).
    std::optional<std::string> SetFromText(PreferenceKey key, std::string_view text);

    // Untyped access by name, with the same lenient conversion (for tools and keys found by name).
    std::string GetString(std::string_view key, std::string_view defaultValue = "") const;
    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    // A switch is on when its text is "1".
    bool IsOn(std::string_view key, std::string_view defaultValue) const;

    void SetString(std::string_view key, std::string_view value);
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);

    // Puts back a value taken with Find (nothing: the key is removed).
    void Restore(std::string_view key, const std::optional<Value>& value);

    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();
    std::vector<std::string> Keys() const;
    const Value* Find(std::string_view key) const;

    // Writes all values to the file (temporary file, flush, rename). Memory-only stores and a
    // file left in place succeed without writing. Returns false and fills *error on failure;
    // nothing is lost.
    bool Save(std::string* error = nullptr) const;

    const std::optional<std::filesystem::path>& File() const { return file_; }
    const std::string& LoadMessage() const { return loadMessage_; }
    // The file was read but some of its values were not (the others are kept).
    bool PartlyRead() const { return partlyRead_; }
    // Every bad stored value reported so far, one line each.
    const std::vector<std::string>& Problems() const { return problems_; }

    // Text form used by the file and by tools. Nothing when the text is no preferences document
    // (*error says why); otherwise every value that could be read, and *skipped names each one
    // that could not (a list, an object, a number beyond an int, a newer version).
    std::string ToJson() const;
    static std::optional<std::map<std::string, Value, std::less<>>> ParseJson(
        std::string_view text, std::string* error, std::vector<std::string>* skipped = nullptr);

    // Plain conversions between the kinds; nothing when the meaning is not plain.
    static std::optional<int> AsInt(const Value& value);
    static std::optional<float> AsFloat(const Value& value);
    static std::string AsText(const Value& value);

private:
    // Logs a bad stored value once per key until the key is written again.
    void ReportOnce(std::string_view key, const std::string& problem) const;
    void Written(std::string_view key);
    // Find for the typed reads: the table's keys are read on every trick, so where each one's
    // value lives (or that it is absent) is remembered until the next write.
    const Value* FindKey(std::string_view tableKeyName) const;

    // The remembered places, by the key's name as the key table holds it. A copy or a move
    // starts empty: the places are inside this object's map.
    class KeyPlaces {
    public:
        static constexpr std::size_t MAX = 32;
        KeyPlaces() = default;
        KeyPlaces(const KeyPlaces&) {}
        KeyPlaces& operator=(const KeyPlaces&) {
            places.clear();
            return *this;
        }
        std::vector<std::pair<std::string_view, const Value*>> places;
    };

    std::map<std::string, Value, std::less<>> values_;
    static constexpr const char* ASIDE_TAG = "unreadable";

    std::optional<std::filesystem::path> file_;
    std::string loadMessage_;
    bool partlyRead_ = false;
    bool keepFileAsItIs_ = false;
    mutable std::set<std::string, std::less<>> reported_;
    mutable KeyPlaces keyPlaces_;
    mutable std::vector<std::string> problems_;
};

}  // namespace varnok
