#include "web/Crypto.h"

#include <sodium.h>

#include <nlohmann/json.hpp>

namespace varnok::web {

bool InitCrypto() { return sodium_init() >= 0; }

PasswordCost PasswordCost::Interactive() {
    return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

PasswordCost PasswordCost::Minimal() { return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN}; }

std::optional<std::string> HashPassword(std::string_view password, const PasswordCost& cost) {
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, password.data(), password.size(), cost.opsLimit, cost.memLimit,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        return std::nullopt;
    return std::string(out);
}

bool VerifyPassword(const std::string& stored, std::string_view password) {
    if (stored.size() >= crypto_pwhash_STRBYTES) return false;
    return crypto_pwhash_str_verify(stored.c_str(), password.data(), password.size()) == 0;
}

std::string RandomToken() {
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    return Base64Url(std::string_view(reinterpret_cast<const char*>(bytes), sizeof bytes));
}

std::string TokenDigest(std::string_view token) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(token.data()), token.size());
    char hex[crypto_hash_sha256_BYTES * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

bool SameSecret(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    return a.empty() || sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string Base64Url(std::string_view bytes) {
    std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    out.resize(out.size() - 1);  // the terminating zero
    return out;
}

std::optional<std::string> FromBase64Url(std::string_view text) {
    std::string out(text.size(), '\0');
    std::size_t length = 0;
    const char* end = nullptr;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                          &length, &end, sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0 ||
        end != text.data() + text.size())
        return std::nullopt;
    out.resize(length);
    return out;
}

namespace {

std::string Hmac(std::string_view key, std::string_view message) {
    crypto_auth_hmacsha256_state state;
    unsigned char mac[crypto_auth_hmacsha256_BYTES];
    crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(key.data()), key.size());
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(message.data()), message.size());
    crypto_auth_hmacsha256_final(&state, mac);
    return std::string(reinterpret_cast<const char*>(mac), sizeof mac);
}

}  // namespace

std::string IssueGameToken(std::string_view key, std::int64_t pid, const std::string& name, std::int64_t expires) {
    nlohmann::ordered_json payload;
    payload["pid"] = pid;
    payload["name"] = name;
    payload["exp"] = expires;
    const std::string text = payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return Base64Url(text) + "." + Base64Url(Hmac(key, text));
}

std::optional<GameTokenClaims> VerifyGameToken(std::string_view key, std::string_view token, std::int64_t now) {
    const std::size_t dot = token.find('.');
    if (dot == std::string_view::npos || token.size() > 4096) return std::nullopt;
    const auto payload = FromBase64Url(token.substr(0, dot));
    const auto mac = FromBase64Url(token.substr(dot + 1));
    if (!payload || !mac || !SameSecret(*mac, Hmac(key, *payload))) return std::nullopt;
    const auto json = nlohmann::json::parse(*payload, nullptr, false);
    if (!json.is_object() || !json.contains("pid") || !json["pid"].is_number_integer() || !json.contains("name") ||
        !json["name"].is_string() || !json.contains("exp") || !json["exp"].is_number_integer())
        return std::nullopt;
    GameTokenClaims claims{json["pid"].get<std::int64_t>(), json["name"].get<std::string>(), json["exp"].get<std::int64_t>()};
    if (claims.expires <= now) return std::nullopt;
    return claims;
}

}  // namespace varnok::web
