#include "server/Token.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>
#include <sodium.h>

namespace varnok::server {

constexpr std::size_t MIN_KEY_BYTES = 32;
constexpr std::size_t MAX_TOKEN_BYTES = 2048;

std::string Base64UrlEncode(std::string_view bytes) {
    if (bytes.empty()) return {};
    std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    out.resize(std::char_traits<char>::length(out.c_str()));
    return out;
}

std::optional<std::string> Base64UrlDecode(std::string_view text) {
    std::string out(text.size(), '\0');
    std::size_t length = 0;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                          &length, nullptr, sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0)
        return std::nullopt;
    out.resize(length);
    return out;
}

namespace {
std::string Mac(std::string_view key, std::string_view payload) {
    unsigned char mac[crypto_auth_hmacsha256_BYTES];
    crypto_auth_hmacsha256_state state;
    crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(key.data()), key.size());
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(payload.data()), payload.size());
    crypto_auth_hmacsha256_final(&state, mac);
    return std::string(reinterpret_cast<const char*>(mac), sizeof mac);
}
}  // namespace

HmacTokenVerifier::HmacTokenVerifier(std::string key) : key(std::move(key)) {
    if (sodium_init() < 0) std::abort();
}

std::string HmacTokenVerifier::Sign(std::string_view key, const TokenClaims& claims) {
    if (sodium_init() < 0) std::abort();
    nlohmann::ordered_json payload;
    payload["pid"] = claims.pid;
    payload["name"] = claims.name;
    payload["exp"] = claims.exp;
    const std::string text = payload.dump();
    return Base64UrlEncode(text) + "." + Base64UrlEncode(Mac(key, text));
}

std::optional<TokenClaims> HmacTokenVerifier::Verify(std::string_view token, std::int64_t nowSeconds,
                                                     std::string& why) const {
    if (token.size() > MAX_TOKEN_BYTES) {
        why = "the token is too long";
        return std::nullopt;
    }
    const auto dot = token.find('.');
    if (dot == std::string_view::npos || token.find('.', dot + 1) != std::string_view::npos) {
        why = "the token is not two parts";
        return std::nullopt;
    }
    auto payload = Base64UrlDecode(token.substr(0, dot));
    auto mac = Base64UrlDecode(token.substr(dot + 1));
    if (!payload || !mac || payload->empty()) {
        why = "the token is not base64url";
        return std::nullopt;
    }
    const std::string expected = Mac(key, *payload);
    if (mac->size() != expected.size() ||
        sodium_memcmp(mac->data(), expected.data(), expected.size()) != 0) {
        why = "the token's signature does not match";
        return std::nullopt;
    }
    // Only a signed payload is parsed, and with a depth and size bound (the length check above).
    nlohmann::json json = nlohmann::json::parse(*payload, nullptr, false);
    if (json.is_discarded() || !json.is_object() || !json.contains("pid") || !json["pid"].is_number_integer() ||
        !json.contains("name") || !json["name"].is_string() || !json.contains("exp") ||
        !json["exp"].is_number_integer()) {
        why = "the token's payload lacks pid, name or exp";
        return std::nullopt;
    }
    TokenClaims claims{json["pid"].get<std::int64_t>(), json["name"].get<std::string>(), json["exp"].get<std::int64_t>()};
    if (claims.exp <= nowSeconds) {
        why = "the token has expired";
        return std::nullopt;
    }
    if (claims.pid <= 0) {
        why = "the token names no player";
        return std::nullopt;
    }
    return claims;
}

std::optional<std::string> LoadTokenKey(const std::string& keyFile, std::string& error) {
    std::string key;
    if (!keyFile.empty()) {
        std::ifstream in(keyFile, std::ios::binary);
        if (!in) {
            error = "cannot read the token key file " + keyFile;
            return std::nullopt;
        }
        std::ostringstream text;
        text << in.rdbuf();
        key = text.str();
        while (!key.empty() && (key.back() == '\n' || key.back() == '\r')) key.pop_back();
    } else if (const char* env = std::getenv("VARNOK_TOKEN_KEY")) {
        key = env;
    } else {
        return std::nullopt;
    }
    if (key.size() < MIN_KEY_BYTES) {
        error = "the token key must be at least " + std::to_string(MIN_KEY_BYTES) + " bytes";
        return std::nullopt;
    }
    return key;
}

}  // namespace varnok::server
