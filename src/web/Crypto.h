// Passwords, session tokens and game tokens (libsodium).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace varnok::web {

// Must be called once before anything below; false when libsodium cannot start.
bool InitCrypto();

struct PasswordCost {
    unsigned long long opsLimit;  // Argon2id passes
    std::size_t memLimit;         // bytes
    static PasswordCost Interactive();
    static PasswordCost Minimal();  // tests only: the smallest cost libsodium accepts
};

// crypto_pwhash_str (Argon2id); nothing when memory runs out.
std::optional<std::string> HashPassword(std::string_view password, const PasswordCost& cost);
bool VerifyPassword(const std::string& stored, std::string_view password);

// 32 random bytes as base64url text.
std::string RandomToken();
// What is stored of a token: SHA-256 as hex, so a copy of the database opens no session.
std::string TokenDigest(std::string_view token);
bool SameSecret(std::string_view a, std::string_view b);  // constant time for equal lengths

std::string Base64Url(std::string_view bytes);
std::optional<std::string> FromBase64Url(std::string_view text);

// base64url(payload) "." base64url(HMAC-SHA256(key, payload)), payload {"pid":..,"name":..,"exp":..}.
std::string IssueGameToken(std::string_view key, std::int64_t pid, const std::string& name, std::int64_t expires);
struct GameTokenClaims {
    std::int64_t pid = 0;
    std::string name;
    std::int64_t expires = 0;
};
// Checks the signature and the expiry against `now`.
std::optional<GameTokenClaims> VerifyGameToken(std::string_view key, std::string_view token, std::int64_t now);

}  // namespace varnok::web
