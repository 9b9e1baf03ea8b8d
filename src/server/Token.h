// Login tokens of signed-in players: base64url(payload) "." base64url(HMAC-SHA256(key, payload)),
// the payload being {"pid":<int>,"name":"<text>","exp":<unix seconds>}.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace varnok::server {

struct TokenClaims {
    std::int64_t pid = 0;
    std::string name;
    std::int64_t exp = 0;
};

class TokenVerifier {
public:
    virtual ~TokenVerifier() = default;
    // The claims of a genuine, unexpired token; nothing and `why` otherwise.
    virtual std::optional<TokenClaims> Verify(std::string_view token, std::int64_t nowSeconds, std::string& why) const = 0;
};

// Checks tokens against one shared key (at least 32 bytes).
class HmacTokenVerifier : public TokenVerifier {
public:
    explicit HmacTokenVerifier(std::string key);
    std::optional<TokenClaims> Verify(std::string_view token, std::int64_t nowSeconds, std::string& why) const override;
    // The web service's side; here for tests and tools.
    static std::string Sign(std::string_view key, const TokenClaims& claims);

private:
    std::string key;
};

// The key from a key file or the environment's VARNOK_TOKEN_KEY; nothing when neither is set.
std::optional<std::string> LoadTokenKey(const std::string& keyFile, std::string& error);

std::string Base64UrlEncode(std::string_view bytes);
std::optional<std::string> Base64UrlDecode(std::string_view text);

}  // namespace varnok::server
