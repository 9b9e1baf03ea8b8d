#include <gtest/gtest.h>

#include "server/Token.h"

namespace varnok::server {
namespace {

const std::string KEY(40, 'k');

TEST(Token, AGenuineTokenGivesItsClaims) {
    HmacTokenVerifier verifier(KEY);
    const std::string token = HmacTokenVerifier::Sign(KEY, {42, "Anna", 2000});
    std::string why;
    auto claims = verifier.Verify(token, 1000, why);
    ASSERT_TRUE(claims) << why;
    EXPECT_EQ(claims->pid, 42);
    EXPECT_EQ(claims->name, "Anna");
}

TEST(Token, ForgedExpiredAndMalformedTokensAreRefused) {
    HmacTokenVerifier verifier(KEY);
    const std::string good = HmacTokenVerifier::Sign(KEY, {42, "Anna", 2000});
    const std::string otherKey = HmacTokenVerifier::Sign(std::string(40, 'x'), {42, "Anna", 2000});
    // Another player's id with the original signature.
    const std::string forgedPayload =
        Base64UrlEncode(R"({"pid":1,"name":"Anna","exp":2000})") + good.substr(good.find('.'));
    std::string flipped = good;
    flipped.back() = flipped.back() == 'A' ? 'B' : 'A';
    const struct {
        const char* what;
        std::string token;
        std::int64_t now;
        const char* why;
    } cases[] = {
        {"other key", otherKey, 1000, "signature"},
        {"forged payload", forgedPayload, 1000, "signature"},
        {"flipped signature", flipped, 1000, "signature"},
        {"expired", good, 2000, "expired"},
        {"no dot", "abc", 1000, "two parts"},
        {"three parts", good + ".x", 1000, "two parts"},
        {"not base64", "!!!.???", 1000, "base64url"},
        {"too long", std::string(5000, 'a') + ".b", 1000, "too long"},
        {"no pid", HmacTokenVerifier::Sign(KEY, {0, "Anna", 2000}), 1000, "names no player"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string why;
        EXPECT_FALSE(verifier.Verify(c.token, c.now, why));
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
}

}  // namespace
}  // namespace varnok::server
