#include "platform/Preferences.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <cerrno>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace varnok {

using nlohmann::json;

std::string Preferences::GetString(std::string_view key, std::string_view defaultValue) const {
    if (auto* v = Find(key); v && std::holds_alternative<std::string>(*v))
        return std::get<std::string>(*v);
    return std::string(defaultValue);
}

int Preferences::GetInt(std::string_view key, int defaultValue) const {
    if (auto* v = Find(key); v && std::holds_alternative<int>(*v)) return std::get<int>(*v);
    return defaultValue;
}

float Preferences::GetFloat(std::string_view key, float defaultValue) const {
    if (auto* v = Find(key); v && std::holds_alternative<float>(*v)) return std::get<float>(*v);
    return defaultValue;
}

void Preferences::SetString(std::string_view key, std::string_view value) {
    values_.insert_or_assign(std::string(key), Value(std::string(value)));
}
void Preferences::SetInt(std::string_view key, int value) {
    values_.insert_or_assign(std::string(key), Value(value));
}
void Preferences::SetFloat(std::string_view key, float value) {
    values_.insert_or_assign(std::string(key), Value(value));
}

bool Preferences::HasKey(std::string_view key) const { return Find(key) != nullptr; }

void Preferences::DeleteKey(std::string_view key) {
    if (auto it = values_.find(key); it != values_.end()) values_.erase(it);
}

void Preferences::DeleteAll() { values_.clear(); }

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
    std::string_view text, std::string* error) {
    auto fail = [&](std::string why) -> std::optional<std::map<std::string, Value, std::less<>>> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    json doc = json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded()) return fail("not valid JSON");
    if (!doc.is_object() || !doc.contains("values") || !doc["values"].is_object())
        return fail("no \"values\" object");
    std::map<std::string, Value, std::less<>> result;
    for (const auto& [k, v] : doc["values"].items()) {
        if (v.is_string()) {
            result.emplace(k, v.get<std::string>());
        } else if (v.is_number_integer()) {
            auto n = v.get<long long>();
            if (n < INT32_MIN || n > INT32_MAX) return fail("value of \"" + k + "\" is out of range");
            result.emplace(k, static_cast<int>(n));
        } else if (v.is_number_float()) {
            result.emplace(k, static_cast<float>(v.get<double>()));
        } else {
            return fail("value of \"" + k + "\" is neither text nor number");
        }
    }
    return result;
}

Preferences Preferences::Open(const std::filesystem::path& file) {
    Preferences prefs;
    prefs.file_ = file;
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return prefs;

    std::string reason;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        reason = "it cannot be opened";
    } else {
        std::stringstream buffer;
        buffer << in.rdbuf();
        if (in.bad()) reason = "it cannot be read";
        else if (auto parsed = ParseJson(buffer.str(), &reason)) prefs.values_ = std::move(*parsed);
    }
    if (reason.empty()) return prefs;

    // Keep the unreadable file for the user instead of overwriting it on the next save.
    auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
    auto aside = file;
    aside += ".unreadable-" + std::to_string(stamp);
    std::filesystem::rename(file, aside, ec);
    prefs.loadMessage_ = "The stored preferences in " + file.string() + " could not be read (" +
                         reason + "); ";
    prefs.loadMessage_ += ec ? "the file was left in place" : "the file was moved to " + aside.string();
    prefs.loadMessage_ += " and the default settings are used.";
    std::cerr << "varnok: " << prefs.loadMessage_ << '\n';
    return prefs;
}

bool Preferences::Save(std::string* error) const {
    if (!file_) return true;
    auto fail = [&](const std::string& why) {
        if (error) *error = "Cannot save preferences to " + file_->string() + ": " + why;
        return false;
    };
    std::error_code ec;
    if (file_->has_parent_path()) std::filesystem::create_directories(file_->parent_path(), ec);
    if (ec) return fail(ec.message());

    auto temp = *file_;
    temp += ".tmp-" + std::to_string(::getpid());
    const std::string text = ToJson();
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return fail(std::strerror(errno));
    size_t written = 0;
    while (written < text.size()) {
        ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            std::string why = std::strerror(errno);
            ::close(fd);
            ::unlink(temp.c_str());
            return fail(why);
        }
        written += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        std::string why = std::strerror(errno);
        ::unlink(temp.c_str());
        return fail(why);
    }
    std::filesystem::rename(temp, *file_, ec);
    if (ec) {
        ::unlink(temp.c_str());
        return fail(ec.message());
    }
    return true;
}

}  // namespace varnok
