// Accounts, sessions, the user record, the profile picture and game tokens.
#include "WebFixture.h"

namespace varnok::test {
namespace {

using Accounts = WebTest;

TEST_P(Accounts, RegisterSignInAndOut) {
    const Player anna = Register("Anna");
    EXPECT_GT(anna.pid, 0);
    EXPECT_EQ(Get("/api/user", anna.token).status, 200);
    // Name and mail are taken whatever their case.
    EXPECT_EQ(Post("/api/register", {{"name", "anna"}, {"email", "x@example.org"}, {"password", "long enough"}}).status, 409);
    EXPECT_EQ(Post("/api/register", {{"name", "Other"}, {"email", "ANNA@example.org"}, {"password", "long enough"}}).status, 409);

    EXPECT_EQ(Post("/api/login", {{"login", "Anna"}, {"password", "wrong password"}}).status, 401);
    EXPECT_EQ(Post("/api/login", {{"login", "Nobody"}, {"password", "pass-Anna"}}).status, 401);
    for (const char* login : {"Anna", "anna@EXAMPLE.org"}) {
        const auto r = Post("/api/login", {{"login", login}, {"password", "pass-Anna"}});
        ASSERT_EQ(r.status, 200) << login;
        EXPECT_EQ(Parse(r)["pid"], anna.pid);
    }
    ASSERT_EQ(Post("/api/logout", {}, anna.token).status, 200);
    EXPECT_EQ(Get("/api/user", anna.token).status, 401);
}

TEST_P(Accounts, BadRegistrationsAreRefused) {
    const std::vector<std::pair<const char*, FormFields>> cases = {
        {"no password", {{"name", "Anna"}, {"email", "a@b.ch"}}},
        {"short password", {{"name", "Anna"}, {"email", "a@b.ch"}, {"password", "short"}}},
        {"no at sign", {{"name", "Anna"}, {"email", "anna.b.ch"}, {"password", "long enough"}}},
        {"name of one byte", {{"name", "A"}, {"email", "a@b.ch"}, {"password", "long enough"}}},
        {"name too long", {{"name", std::string(33, 'n')}, {"email", "a@b.ch"}, {"password", "long enough"}}},
        {"control character", {{"name", "An\nna"}, {"email", "a@b.ch"}, {"password", "long enough"}}},
    };
    for (const auto& [what, form] : cases) EXPECT_EQ(Post("/api/register", form).status, 400) << what;
    EXPECT_EQ(Post("/api/login", {{"login", "Anna"}, {"password", "long enough"}}).status, 401);
}

TEST_P(Accounts, SessionsExpireAndAreStoredAsDigestsOnly) {
    const Player anna = Register("Anna");
    clock += options.sessionSeconds - 1;
    EXPECT_EQ(Get("/api/user", anna.token).status, 200);
    clock += 1;
    EXPECT_EQ(Get("/api/user", anna.token).status, 401);
    // Neither the token nor the password appears in the database.
    auto connection = web::OpenConnection(address);
    const auto sessions = connection->Query("SELECT digest FROM sessions");
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0].Text(0), web::TokenDigest(anna.token));
    EXPECT_NE(sessions[0].Text(0), anna.token);
    const auto hash = connection->Query("SELECT password_hash FROM accounts").at(0).Text(0);
    EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u) << hash;
    EXPECT_EQ(hash.find("pass-Anna"), std::string::npos);
    // Signing in again clears the expired session away.
    ASSERT_EQ(Post("/api/login", {{"login", "Anna"}, {"password", "pass-Anna"}}).status, 200);
    const auto after = connection->Query("SELECT digest FROM sessions");
    ASSERT_EQ(after.size(), 1u);
    EXPECT_NE(after[0].Text(0), web::TokenDigest(anna.token));
}

TEST_P(Accounts, UserRecordHasTheClientsKeysInOrder) {
    const Player anna = Register("Anna");
    const auto posted = Post("/api/user", {{"providerId", "FB"}, {"fcmToken", "device-1"}, {"trackingAuthorizationStatus", ""}},
                             anna.token);
    ASSERT_EQ(posted.status, 200) << posted.body;
    const auto record = nlohmann::ordered_json::parse(Get("/api/user", anna.token).body);
    std::vector<std::string> keys;
    for (const auto& [key, value] : record.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"username", "email", "photoUrl", "providerId", "fcmToken",
                                              "trackingAuthorizationStatus"}));
    EXPECT_EQ(record["username"], "Anna");
    EXPECT_EQ(record["email"], "Anna@example.org");
    EXPECT_EQ(record["providerId"], "FB");
    EXPECT_EQ(record["fcmToken"], "device-1");
    EXPECT_EQ(Post("/api/user", {{"providerId", std::string(17, 'x')}}, anna.token).status, 400);
    EXPECT_EQ(Parse(Get("/api/user", anna.token))["providerId"], "FB");
}

std::string TinyPng(std::uint32_t width, std::uint32_t height) {
    std::string png("\x89PNG\r\n\x1a\n", 8);
    png += std::string("\0\0\0\x0dIHDR", 8);
    for (const std::uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) png.push_back(static_cast<char>((v >> shift) & 0xff));
    png += std::string("\x08\x06\0\0\0", 5);
    png += std::string(4, '\0');  // the checksum is not ours to check
    png += std::string("\0\0\0\0IEND\xae\x42\x60\x82", 12);
    return png;
}

TEST_P(Accounts, ProfilePictureIsAPngOfLimitedSize) {
    const Player anna = Register("Anna");
    const std::string png = TinyPng(100, 100);
    EXPECT_EQ(PostRaw("/api/photo", png).status, 401);
    EXPECT_EQ(PostRaw("/api/photo", "GIF89a not a png at all, long enough to pass", "Bearer " + anna.token).status, 400);
    EXPECT_EQ(PostRaw("/api/photo", TinyPng(5000, 10), "Bearer " + anna.token).status, 400);
    EXPECT_EQ(PostRaw("/api/photo", png + std::string(options.maxPhotoBytes, 'x'), "Bearer " + anna.token).status, 413);
    const auto r = PostRaw("/api/photo", png, "Bearer " + anna.token);
    ASSERT_EQ(r.status, 200) << r.body;
    const std::string url = Parse(r)["photoUrl"];
    EXPECT_EQ(Parse(Get("/api/user", anna.token))["photoUrl"], url);
    const auto picture = Get(url);
    EXPECT_EQ(picture.status, 200);
    EXPECT_EQ(picture.contentType, "image/png");
    EXPECT_EQ(picture.body, png);
    EXPECT_EQ(Get("/photos/../web.sqlite").status, 404);
    EXPECT_EQ(Get("/photos/999.png").status, 404);
}

TEST_P(Accounts, GameTokenCarriesTheAccountAndIsSigned) {
    const Player anna = Register("Anna");
    EXPECT_EQ(Post("/api/game-token", {}).status, 401);
    const auto r = Post("/api/game-token", {}, anna.token);
    ASSERT_EQ(r.status, 200) << r.body;
    const std::string token = Parse(r)["token"];
    const auto claims = web::VerifyGameToken(*options.tokenKey, token, clock);
    ASSERT_TRUE(claims);
    EXPECT_EQ(claims->pid, anna.pid);
    EXPECT_EQ(claims->name, "Anna");
    EXPECT_EQ(claims->expires, clock + options.gameTokenSeconds);
    // The payload is the agreed JSON.
    const auto payload = web::FromBase64Url(token.substr(0, token.find('.')));
    ASSERT_TRUE(payload);
    EXPECT_EQ(*payload, R"({"pid":)" + std::to_string(anna.pid) + R"(,"name":"Anna","exp":)" +
                            std::to_string(clock + options.gameTokenSeconds) + "}");
    EXPECT_FALSE(web::VerifyGameToken(std::string(32, 'o'), token, clock));
    EXPECT_FALSE(web::VerifyGameToken(*options.tokenKey, token, clock + options.gameTokenSeconds));
    std::string tampered = web::Base64Url(R"({"pid":999,"name":"Anna","exp":9999999999})") + token.substr(token.find('.'));
    EXPECT_FALSE(web::VerifyGameToken(*options.tokenKey, tampered, clock));
    options.tokenKey.reset();
    Reopen();
    EXPECT_EQ(Post("/api/game-token", {}, anna.token).status, 503);
}

TEST_P(Accounts, SignInsAreRateLimitedPerAddress) {
    options.signInRate = 1;  // a burst of two, then one a second
    Reopen();
    int refused = 0;
    for (int i = 0; i < 5; ++i)
        if (Post("/api/login", {{"login", "Anna"}, {"password", "whatever1"}}).status == 429) ++refused;
    EXPECT_GE(refused, 2);
}

VARNOK_BOTH_ENGINES(Accounts);

}  // namespace
}  // namespace varnok::test
