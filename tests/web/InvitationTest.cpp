// Push registrations and invitations: built by the service from a room the sender created,
// handed to each agreeing device once.
#include "WebFixture.h"

namespace varnok::test {
namespace {

class Invitations : public WebTest {
protected:
    void Device(const Player& p, const std::string& regid, const std::string& send) {
        ASSERT_EQ(Post("/android/gcmServer.php",
                       {{"action", "insert"}, {"regid", regid}, {"email", ""}, {"verName", ""}, {"verCode", "190/72"},
                        {"package", "jass"}, {"osRelease", "Linux"}, {"sendInvitation", send}, {"type", "FCM"}},
                       p.token)
                      .status,
                  200);
    }
    web::Response RoomPost(const FormFields& form) {
        return PostRaw("/api/server/rooms", EncodeForm(form), "Bearer " + *options.serviceKey);
    }
    void Room(const Player& p, const std::string& room) {
        ASSERT_EQ(RoomPost({{"pid", std::to_string(p.pid)}, {"room", room}}).status, 200);
    }
    web::Response Invite(const Player& p, const std::string& message = "come and play") {
        return Post("/android/gcmServerPlus.php", {{"action", "invite"}, {"message", message}, {"regid", "sender-device"}}, p.token);
    }
    nlohmann::json Poll(const Player& p, const std::string& regid) {
        const auto r = Post("/api/invitations", {{"regid", regid}}, p.token);
        EXPECT_EQ(r.status, 200) << r.body;
        return Parse(r);
    }
};

TEST_P(Invitations, EachAgreeingDeviceGetsTheServicesTextOnce) {
    const Player host = Register("Anna"), beat = Register("Beat"), cla = Register("Cla");
    Device(host, "sender-device", "1");
    Device(beat, "beat-phone", "1");
    Device(beat, "beat-tablet", "1");
    Device(cla, "cla-phone", "0");
    clock += 5;
    Room(host, "Anna's table, Bern");
    ASSERT_EQ(Invite(host, "<script>free text</script>").status, 200);
    for (const char* device : {"beat-phone", "beat-tablet"}) {
        const auto first = Poll(beat, device);
        ASSERT_EQ(first.size(), 1u) << device;
        EXPECT_EQ(first[0]["text"], "Anna invites you to the room Anna's table, Bern");
        EXPECT_EQ(first[0]["room"], "Anna's table, Bern");
        EXPECT_TRUE(Poll(beat, device).empty()) << device;
    }
    EXPECT_TRUE(Poll(cla, "cla-phone").empty());      // said "sendInvitation" 0
    EXPECT_TRUE(Poll(host, "sender-device").empty());  // not to the sender himself
    // Another account cannot take a device's invitations.
    EXPECT_TRUE(Poll(cla, "beat-phone").empty());
}

// The invited device opens the table of the room's own variant: the latest room's game_type
// travels with its invitation (a game server that sends none made a Schieber room).
TEST_P(Invitations, AnInvitationCarriesItsRoomsGameType) {
    const Player beat = Register("Beat");
    Device(beat, "beat-phone", "1");
    struct Case {
        const char* room;
        const char* gameType;  // nullptr: not sent
        int expected;
    };
    for (const Case& c : {Case{"Coiffeur room", "5", 5}, Case{"Differenzler room", "6", 6},
                          Case{"Obenabe room", "3", 3}, Case{"Older server's room", nullptr, 0}}) {
        const Player host = Register(std::string("Host") + std::to_string(c.expected) + (c.gameType ? "x" : "y"));
        FormFields form{{"pid", std::to_string(host.pid)}, {"room", c.room}};
        if (c.gameType) form.push_back({"game_type", c.gameType});
        ASSERT_EQ(RoomPost(form).status, 200) << c.room;
        ASSERT_EQ(Invite(host).status, 200) << c.room;
        const auto got = Poll(beat, "beat-phone");
        ASSERT_EQ(got.size(), 1u) << c.room;
        EXPECT_EQ(got[0]["room"], c.room);
        EXPECT_EQ(got[0]["game_type"], c.expected) << c.room;
    }
    const Player host = Register("Dora");
    for (const char* bad : {"7", "-1", "five", ""})
        EXPECT_EQ(RoomPost({{"pid", std::to_string(host.pid)}, {"room", "R"}, {"game_type", bad}}).status, 400) << bad;
    EXPECT_EQ(Invite(host).status, 409);  // no room was recorded
}

TEST_P(Invitations, OneInvitationPerRoomAndOnlyForOwnRooms) {
    const Player host = Register("Anna"), beat = Register("Beat");
    Device(beat, "beat-phone", "1");
    EXPECT_EQ(Invite(host).status, 409);  // no room yet
    Room(beat, "Beat's room");
    EXPECT_EQ(Invite(host).status, 409);  // someone else's room
    Room(host, "Room 1");
    EXPECT_EQ(Invite(host).status, 200);
    EXPECT_EQ(Invite(host).status, 429);
    EXPECT_EQ(Poll(beat, "beat-phone").size(), 1u);
    // Old rooms do not count.
    clock += options.invitationSeconds + 1;
    EXPECT_EQ(Invite(host).status, 409);
    EXPECT_EQ(Post("/android/gcmServerPlus.php", {{"action", "invite"}, {"message", "x"}, {"regid", ""}}).status, 401);
    EXPECT_EQ(Post("/android/gcmServerPlus.php", {{"action", "spam"}, {"message", "x"}, {"regid", ""}}, host.token).status, 400);
}

TEST_P(Invitations, ASenderIsLimitedPerHour) {
    options.invitationsPerHour = 2;
    Reopen();
    const Player host = Register("Anna");
    for (int i = 0; i < 3; ++i) {
        Room(host, "Room " + std::to_string(i));
        EXPECT_EQ(Invite(host).status, i < 2 ? 200 : 429) << i;
        clock += 1;
    }
}

TEST_P(Invitations, ADeviceRegisteredLaterDoesNotGetOlderInvitations) {
    const Player host = Register("Anna"), beat = Register("Beat");
    Room(host, "Early room");
    ASSERT_EQ(Invite(host).status, 200);
    clock += 1;
    Device(beat, "beat-phone", "1");
    EXPECT_TRUE(Poll(beat, "beat-phone").empty());
}

VARNOK_BOTH_ENGINES(Invitations);

}  // namespace
}  // namespace varnok::test
