#include "server/SessionDirectory.h"

#include <sodium.h>

namespace varnok::server {

using wire::Value;

namespace {

// User variables are strings and booleans only.
nlohmann::json VarsToJson(const Value& vars) {
    nlohmann::json out = nlohmann::json::object();
    if (!vars.IsObject()) return out;
    for (const auto& [k, v] : vars.AsObject()) {
        if (v.IsString()) out[k] = v.AsString();
        else if (v.IsBool()) out[k] = v.AsBool();
    }
    return out;
}

Value VarsFromJson(const nlohmann::json& j) {
    Value out = Value::MakeObject();
    if (!j.is_object()) return out;
    for (const auto& [k, v] : j.items()) {
        if (k.size() > 64) continue;
        if (v.is_string()) out.Set(k, v.get<std::string>());
        else if (v.is_boolean()) out.Set(k, v.get<bool>());
    }
    return out;
}

}  // namespace

nlohmann::json SessionRecord::ToJson() const {
    return {{"name", name},         {"user", userId},       {"pid", pid},
            {"node", node},         {"address", address},   {"room", room},
            {"seat", seat},         {"vars", VarsToJson(vars)}, {"groups", groups},
            {"lastRequest", lastRequest}, {"redirects", redirects}, {"movingTo", movingTo},
            {"at", at}};
}

std::optional<SessionRecord> SessionRecord::FromJson(const std::string& text) {
    const auto j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object() || !j.contains("name") || !j["name"].is_string() || !j.contains("node") ||
        !j["node"].is_string())
        return std::nullopt;
    SessionRecord r;
    try {
        r.name = j.at("name").get<std::string>();
        r.node = j.at("node").get<std::string>();
        r.userId = j.value("user", std::int64_t{0});
        r.pid = j.value("pid", std::int64_t{0});
        r.address = j.value("address", std::string());
        r.room = j.value("room", std::string());
        r.seat = j.value("seat", -1);
        r.vars = VarsFromJson(j.value("vars", nlohmann::json::object()));
        if (j.contains("groups") && j["groups"].is_array())
            for (const auto& g : j["groups"])
                if (g.is_string()) r.groups.push_back(g.get<std::string>());
        r.lastRequest = j.value("lastRequest", std::uint64_t{0});
        r.redirects = j.value("redirects", false);
        r.movingTo = j.value("movingTo", std::string());
        r.at = j.value("at", std::int64_t{0});
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
    if (r.name.empty() || r.node.empty()) return std::nullopt;
    return r;
}

std::string SessionKey(const std::string& resumeToken) {
    unsigned char hash[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(hash, reinterpret_cast<const unsigned char*>(resumeToken.data()), resumeToken.size());
    static const char* DIGITS = "0123456789abcdef";
    std::string out = "session.";
    for (unsigned char c : hash) {
        out += DIGITS[c >> 4];
        out += DIGITS[c & 15];
    }
    return out;
}

}  // namespace varnok::server
