// Another player's "url" is fetched only when it is an https address of some host.
#include <gtest/gtest.h>

#include <string>

#include "onlinegame/AvatarAddress.h"

namespace varnok {
namespace {

TEST(AvatarAddressTest, OnlyHttpsAddressesOfAHostAreFetched) {
    const std::string longPath = "https://pictures.example.org/" + std::string(MAX_AVATAR_ADDRESS, 'a');
    const std::string atLimit = "https://p.example.org/" + std::string(MAX_AVATAR_ADDRESS - 22, 'a');
    const struct {
        std::string address;
        bool fetched;
    } cases[] = {
        {"https://graph.example.com/12/picture?type=square&height=100&width=100", true},
        {"https://127.0.0.1:8443/photos/7.png", true},
        {"https://[::1]:8443/photos/7.png", true},
        {"HTTPS://Example.org/a.png", true},
        {"https://example.org", true},
        {atLimit, true},
        {"http://example.org/a.png", false},
        {"file:///home/anna/.ssh/id_rsa", false},
        {"/etc/passwd", false},
        {"photos/7.png", false},
        {"//example.org/a.png", false},
        {"data:image/png;base64,iVBORw0KGgo=", false},
        {"ftp://example.org/a.png", false},
        {"javascript:alert(1)", false},
        {"", false},
        {"https://", false},
        {"https:///etc/passwd", false},
        {"https://anna:secret@example.org/a.png", false},
        {"https://example.org@evil.example/a.png", false},
        {"https://example.org/a b.png", false},
        {"https://example.org/a.png\nHost: evil", false},
        {"https://example.org\\@evil/a.png", false},
        {"https://exämple.org/a.png", false},
        {"https://example.org:/a.png", false},
        {"https://example.org:84x3/a.png", false},
        {"https://[::1/a.png", false},
        {"https://[]/a.png", false},
        {longPath, false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsAvatarAddress(c.address), c.fetched) << c.address.substr(0, 80);
    EXPECT_EQ(atLimit.size(), MAX_AVATAR_ADDRESS);
}

}  // namespace
}  // namespace varnok
