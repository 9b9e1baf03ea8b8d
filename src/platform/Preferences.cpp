#include "platform/Preferences.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cerrno>
#include <iostream>
#include <nlohmann/json.hpp>
#include <system_error>

#include "platform/AtomicFile.h"
#include "platform/Debug.h"
#include "platform/JsonRead.h"
#include "platform/PlayerName.h"
#include "platform/RegularFile.h"


namespace varnok {

using nlohmann::json;

namespace {

std::string FloatText(float value) {
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::to_string(value);
}

// A stored value as a person would read it in the file.
std::string Shown(const Preferences::Value& value) {
    if (auto* s = std::get_if<std::string>(&value)) {
        std::string text = "\"" + std::string(CutToCharacters(*s, 40));
        return text + (text.size() - 1 < s->size() ? "…\"" : "\"");
    }
    return Preferences::AsText(value);
}

template <typename Number>
std::optional<Number> ParseWhole(std::string_view text) {
    Number number{};
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (!text.empty() && text.front() == '+') ++first;
    auto [end, ec] = std::from_chars(first, last, number);
    if (text.empty() || ec != std::errc() || end != last) return std::nullopt;
    if constexpr (std::is_floating_point_v<Number>)
        if (!std::isfinite(number)) return std::nullopt;
    return number;
}

}  // namespace

std::optional<int> Preferences::AsInt(const Value& value) {
    if (auto* i = std::get_if<int>(&value)) return *i;
    if (auto* f = std::get_if<float>(&value)) {
        // 4.0 is plainly 4; 4.5 is not a whole number.
        if (std::isfinite(*f) && std::floor(*f) == *f && *f >= -2147483648.0f && *f < 2147483648.0f)
            return static_cast<int>(*f);
        return std::nullopt;
    }
    return ParseWhole<int>(std::get<std::string>(value));
}

std::optional<float> Preferences::AsFloat(const Value& value) {
    if (auto* f = std::get_if<float>(&value)) {
        if (std::isfinite(*f)) return *f;
        return std::nullopt;
    }
    if (auto* i = std::get_if<int>(&value)) return static_cast<float>(*i);
    return ParseWhole<float>(std::get<std::string>(value));
}

std::string Preferences::AsText(const Value& value) {
    if (auto* s = std::get_if<std::string>(&value)) return *s;
    if (auto* i = std::get_if<int>(&value)) return std::to_string(*i);
    return FloatText(std::get<float>(value));
}

void Preferences::ReportOnce(std::string_view key, const std::string& problem) const {
    if (!reported_.emplace(key).second) return;
    problems_.push_back(problem);
    Debug::LogError("Preferences: " + problem);
}

void Preferences::Written(std::string_view key) {
    keyPlaces_.places.clear();
    if (auto it = reported_.find(key); it != reported_.end()) reported_.erase(it);
}

int Preferences::Get(const IntKey& key) const {
    const Value* value = FindKey(key.name);
    if (!value) return key.defaultValue;
    const std::optional<int> number = AsInt(*value);
    const char* why = !number ? "is not a whole number"
                      : *number < key.min || *number > key.max ? "is outside"
                                                               : nullptr;
    if (!why) return *number;
    ReportOnce(key.name, "stored \"" + std::string(key.name) + "\" " + Shown(*value) + " " + why +
                             (number ? " " + std::to_string(key.min) + ".." + std::to_string(key.max) : "") +
                             "; the default " + std::to_string(key.defaultValue) + " is used");
    return key.defaultValue;
}

float Preferences::Get(const FloatKey& key) const {
    const Value* value = FindKey(key.name);
    if (!value) return key.defaultValue;
    const std::optional<float> number = AsFloat(*value);
    const char* why = !number ? "is not a number"
                      : !(*number >= key.min && *number <= key.max) ? "is outside"
                                                                    : nullptr;
    if (!why) return *number;
    ReportOnce(key.name, "stored \"" + std::string(key.name) + "\" " + Shown(*value) + " " + why +
                             (number ? " " + FloatText(key.min) + ".." + FloatText(key.max) : "") +
                             "; the default " + FloatText(key.defaultValue) + " is used");
    return key.defaultValue;
}

bool Preferences::Get(const SwitchKey& key) const {
    const Value* value = FindKey(key.name);
    if (!value) return key.defaultOn;
    // Read on every trick: a stored number is compared as it is, not through its text.
    bool isOne = false, isZero = false;
    if (const int* number = std::get_if<int>(value)) {
        isOne = *number == 1;
        isZero = *number == 0;
    } else if (const std::string* text = std::get_if<std::string>(value)) {
        isOne = *text == "1";
        isZero = *text == "0";
    } else {
        const std::string shown = AsText(*value);
        isOne = shown == "1";
        isZero = shown == "0";
    }
    return key.onUnlessOff ? !isZero : isOne;
}

std::string Preferences::Get(const TextKey& key) const { return Get(key, key.defaultValue); }

std::string Preferences::Get(const TextKey& key, std::string_view defaultValue) const {
    const auto fallback = [&] { return std::string(CutToCharacters(defaultValue, key.maxLength)); };
    const Value* value = FindKey(key.name);
    if (!value) return fallback();
    std::string text = AsText(*value);
    // The texts of a report are only built when there is one to make.
    const auto name = [&] { return "stored \"" + std::string(key.name) + "\" "; };
    if (!key.choices.empty() &&
        std::find(key.choices.begin(), key.choices.end(), text) == key.choices.end()) {
        ReportOnce(key.name, name() + Shown(*value) + " is not " + RangeText(&key) + "; the default \"" +
                                 fallback() + "\" is used");
        return fallback();
    }
    if (key.isName) {
        if (std::string clean = CleanName(text); clean != text) {
            ReportOnce(key.name, name() + "holds control characters or direction overrides; they are left out");
            text = std::move(clean);
        }
    }
    if (text.empty() && !key.mayBeEmpty) return fallback();
    if (CharacterCount(text) > key.maxLength) {
        ReportOnce(key.name, name() + "is longer than " + std::to_string(key.maxLength) +
                                 " characters; it is cut there");
        text.resize(CutToCharacters(text, key.maxLength).size());
    }
    return text;
}

void Preferences::Set(const IntKey& key, int value) {
    if (value < key.min || value > key.max) {
        Debug::LogFormat("Preferences: {} for \"{}\" is outside {}..{}; kept inside", value, key.name,
                         key.min, key.max);
        value = std::clamp(value, key.min, key.max);
    }
    SetInt(key.name, value);
}

void Preferences::Set(const FloatKey& key, float value) {
    if (!std::isfinite(value)) value = key.defaultValue;
    SetFloat(key.name, std::clamp(value, key.min, key.max));
}

void Preferences::Set(const SwitchKey& key, bool on) { SetString(key.name, on ? "1" : "0"); }

void Preferences::Set(const TextKey& key, std::string_view value) {
    if (key.isName) SetString(key.name, CutToCharacters(CleanName(value), key.maxLength));
    else SetString(key.name, CutToCharacters(value, key.maxLength));
}

void Preferences::Increment(const IntKey& key) {
    const int now = Get(key);
    Set(key, now < key.max ? now + 1 : key.max);
}

std::string Preferences::ValueText(PreferenceKey key, std::string_view localisedDefault) const {
    if (auto* k = std::get_if<const IntKey*>(&key)) return std::to_string(Get(**k));
    if (auto* k = std::get_if<const FloatKey*>(&key)) return FloatText(Get(**k));
    if (auto* k = std::get_if<const SwitchKey*>(&key)) return Get(**k) ? "1" : "0";
    const TextKey& text = *std::get<const TextKey*>(key);
    return text.defaultTextKey.empty() ? Get(text) : Get(text, localisedDefault);
}

std::optional<std::string> Preferences::SetFromText(PreferenceKey key, std::string_view text) {
    const std::string quoted = "\"" + std::string(text) + "\"";
    if (auto* k = std::get_if<const IntKey*>(&key)) {
        const std::optional<int> number = ParseWhole<int>(text);
        if (!number) return quoted + " is not an int";
        if (*number < (*k)->min || *number > (*k)->max)
            return std::to_string(*number) + " is outside " + RangeText(key);
        Set(**k, *number);
    } else if (auto* k = std::get_if<const FloatKey*>(&key)) {
        const std::optional<float> number = ParseWhole<float>(text);
        if (!number) return quoted + " is not a number";
        if (!(*number >= (*k)->min && *number <= (*k)->max))
            return std::string(text) + " is outside " + RangeText(key);
        Set(**k, *number);
    } else if (auto* k = std::get_if<const SwitchKey*>(&key)) {
        if (text != "0" && text != "1") return quoted + " is not a switch (0 or 1)";
        Set(**k, text == "1");
    } else {
        const TextKey& textKey = *std::get<const TextKey*>(key);
        if (!textKey.choices.empty() &&
            std::find(textKey.choices.begin(), textKey.choices.end(), text) == textKey.choices.end())
            return quoted + " is not " + RangeText(key);
        if (text.empty() && !textKey.mayBeEmpty) return "may not be empty";
        if (textKey.isName && CleanName(text) != text) return "holds control characters or direction overrides";
        if (CharacterCount(text) > textKey.maxLength)
            return "is longer than " + std::to_string(textKey.maxLength) + " characters";
        Set(textKey, text);
    }
    return std::nullopt;
}

std::string Preferences::GetString(std::string_view key, std::string_view defaultValue) const {
    if (const Value* v = Find(key)) return AsText(*v);
    return std::string(defaultValue);
}

int Preferences::GetInt(std::string_view key, int defaultValue) const {
    if (const Value* v = Find(key))
        if (auto n = AsInt(*v)) return *n;
    return defaultValue;
}

float Preferences::GetFloat(std::string_view key, float defaultValue) const {
    if (const Value* v = Find(key))
        if (auto n = AsFloat(*v)) return *n;
    return defaultValue;
}

bool Preferences::IsOn(std::string_view key, std::string_view defaultValue) const {
    if (const Value* v = Find(key)) return AsText(*v) == "1";
    return defaultValue == "1";
}

void Preferences::SetString(std::string_view key, std::string_view value) {
    Written(key);
    values_.insert_or_assign(std::string(key), Value(std::string(value)));
}
void Preferences::SetInt(std::string_view key, int value) {
    Written(key);
    values_.insert_or_assign(std::string(key), Value(value));
}
void Preferences::SetFloat(std::string_view key, float value) {
    Written(key);
    values_.insert_or_assign(std::string(key), Value(value));
}

void Preferences::Restore(std::string_view key, const std::optional<Value>& value) {
    Written(key);
    if (value) values_.insert_or_assign(std::string(key), *value);
    else DeleteKey(key);
}

bool Preferences::HasKey(std::string_view key) const { return Find(key) != nullptr; }

void Preferences::DeleteKey(std::string_view key) {
    Written(key);
    if (auto it = values_.find(key); it != values_.end()) values_.erase(it);
}

void Preferences::DeleteAll() {
    keyPlaces_.places.clear();
    values_.clear();
    reported_.clear();
}

std::vector<std::string> Preferences::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(values_.size());
    for (const auto& [k, v] : values_) keys.push_back(k);
    return keys;
}

const Preferences::Value* Preferences::Find(std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

const Preferences::Value* Preferences::FindKey(std::string_view tableKeyName) const {
    for (const auto& [name, value] : keyPlaces_.places)
        if (name.data() == tableKeyName.data() && name.size() == tableKeyName.size()) return value;
    const Value* value = Find(tableKeyName);
    if (keyPlaces_.places.size() < KeyPlaces::MAX) keyPlaces_.places.emplace_back(tableKeyName, value);
    return value;
}

std::string Preferences::ToJson() const {
    json values = json::object();
    for (const auto& [k, v] : values_) {
        if (auto* s = std::get_if<std::string>(&v)) values[k] = *s;
        else if (auto* i = std::get_if<int>(&v)) values[k] = *i;
        else values[k] = static_cast<double>(std::get<float>(v));
    }
    // Floats keep a decimal point so they read back as floats.
    json doc = {{"version", 1}, {"values", values}};
    return doc.dump(2) + "\n";
}

std::optional<std::map<std::string, Preferences::Value, std::less<>>> Preferences::ParseJson(
    std::string_view text, std::string* error, std::vector<std::string>* skipped) {
    auto fail = [&](std::string why) -> std::optional<std::map<std::string, Value, std::less<>>> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    auto skip = [&](std::string why) {
        if (skipped) skipped->push_back(std::move(why));
    };
    json doc;
    switch (ReadJson(text, doc)) {
        case JsonFault::None: break;
        case JsonFault::Syntax: return fail("not valid JSON");
        case JsonFault::TooDeep: return fail(JsonDepthText());
    }
    if (!doc.is_object() || !doc.contains("values") || !doc["values"].is_object())
        return fail("no \"values\" object");
    if (auto version = doc.find("version"); version != doc.end()) {
        if (!version->is_number_integer())
            skip("its version is not a number");
        else if (version->get<double>() > FILE_VERSION)
            skip("it was written by a newer version (" + version->dump() + ")");
    }
    std::map<std::string, Value, std::less<>> result;
    for (const auto& [k, v] : doc["values"].items()) {
        if (v.is_string()) {
            result.emplace(k, v.get<std::string>());
        } else if (v.is_boolean()) {
            // A switch written as true or false.
            result.emplace(k, std::string(v.get<bool>() ? "1" : "0"));
        } else if (v.is_number_integer()) {
            const double n = v.get<double>();
            if (v.is_number_unsigned() ? v.get<unsigned long long>() > INT32_MAX
                                       : n < INT32_MIN || n > INT32_MAX)
                skip("the value of \"" + k + "\" is beyond a whole number's range");
            else
                result.emplace(k, static_cast<int>(v.get<long long>()));
        } else if (v.is_number_float()) {
            // Beyond a float it would turn infinite, which no file can hold again.
            const float f = static_cast<float>(v.get<double>());
            if (!std::isfinite(f)) skip("the value of \"" + k + "\" is beyond a number's range");
            else result.emplace(k, f);
        } else {
            skip("the value of \"" + k + "\" is neither text nor number");
        }
    }
    return result;
}

Preferences Preferences::Open(const std::filesystem::path& file) {
    Preferences prefs;
    prefs.file_ = file;
    RemoveAbandonedTemporaries(file);
    FileText read = ReadRegularFile(file, MAX_FILE_BYTES);
    if (read.result == FileRead::Missing) return prefs;
    if (read.result == FileRead::NotRegular || read.result == FileRead::Failed) {
        // Not ours to move or replace (another user's file, a FIFO, a folder): once the reason is
        // mended the settings come back, so nothing is saved over it in this run.
        prefs.keepFileAsItIs_ = true;
        prefs.loadMessage_ = "The stored preferences in " + file.string() + " cannot be read (" + read.why +
                             "); the file is left in place, the default settings are used and nothing is saved "
                             "over it until the game ends.";
        std::cerr << "varnok: " << prefs.loadMessage_ << '\n';
        return prefs;
    }

    std::string reason;
    std::vector<std::string> skipped;
    if (read.result == FileRead::TooLarge) reason = "it is " + read.why;
    else if (auto parsed = ParseJson(read.text, &reason, &skipped))
        prefs.values_ = std::move(*parsed);  // nothing has been read yet: no places to forget
    read.text = std::string();
    // Keys this build does not know stay for a newer one, but only a few short ones: a file of
    // them would cost memory on every start, be written back each time and, grown past the
    // limit, cost every setting at the next start.
    std::size_t unknown = 0, dropped = 0, tooLong = 0;
    for (auto it = prefs.values_.begin(); it != prefs.values_.end();) {
        if (FindPreferenceKey(it->first)) {
            ++it;
        } else if (it->first.size() + AsText(it->second).size() > MAX_UNKNOWN_BYTES) {
            it = prefs.values_.erase(it);
            ++tooLong;
        } else if (++unknown <= MAX_UNKNOWN_KEYS) {
            ++it;
        } else {
            it = prefs.values_.erase(it);
            ++dropped;
        }
    }
    if (dropped > 0)
        skipped.push_back(std::to_string(dropped) + " unknown keys past the first " +
                          std::to_string(MAX_UNKNOWN_KEYS) + " were dropped");
    if (tooLong > 0)
        skipped.push_back(std::to_string(tooLong) + (tooLong == 1 ? " unknown key" : " unknown keys") + " longer than " +
                          std::to_string(MAX_UNKNOWN_BYTES) + " bytes " + (tooLong == 1 ? "was" : "were") + " dropped");
    if (reason.empty() && skipped.empty()) return prefs;

    // Keep the file for the user instead of overwriting it on the next save.
    std::string why;
    if (!reason.empty()) {
        const auto aside = SetAside(file, ASIDE_TAG, Aside::Move, KEPT_ASIDE, &why);
        prefs.loadMessage_ = "The stored preferences in " + file.string() + " could not be read (" +
                             reason + "); ";
        prefs.loadMessage_ += aside ? "the file was moved to " + aside->string() : "the file was left in place";
        prefs.loadMessage_ += " and the default settings are used.";
    } else {
        // Some values could not be read: the good ones stay, a copy of the whole file is kept,
        // and the file is written back with what was read, so the message comes once.
        prefs.partlyRead_ = true;
        std::string joined;
        for (const std::string& skip : skipped) joined += (joined.empty() ? "" : "; ") + skip;
        prefs.loadMessage_ = "Some stored preferences in " + file.string() + " could not be read (" +
                             joined + "); their defaults are used and the other settings are kept";
        const auto aside = SetAside(file, ASIDE_TAG, Aside::Copy, KEPT_ASIDE, &why);
        std::string error;
        if (!aside)
            prefs.loadMessage_ += ", but the file could not be copied aside (" + why + ").";
        else if (!prefs.Save(&error))
            prefs.loadMessage_ += "; a copy of the file is " + aside->string() + " (" + error + ").";
        else
            prefs.loadMessage_ += "; the file as it was is kept as " + aside->string() + ".";
    }
    std::cerr << "varnok: " << prefs.loadMessage_ << '\n';
    return prefs;
}

bool Preferences::Save(std::string* error) const {
    if (!file_ || keepFileAsItIs_) return true;
    auto fail = [&](const std::string& why) {
        if (error) *error = "Cannot save preferences to " + file_->string() + ": " + why;
        return false;
    };
    std::string why;
    if (!WriteFileAtomically(*file_, ToJson(), &why)) return fail(why);
    return true;
}

}  // namespace varnok
