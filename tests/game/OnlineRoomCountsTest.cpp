// The menu's counts of the game server's rooms: a real varnok-server of the test's own, rooms
// opened and started by test clients, and the menu in a window under Xvfb counting them.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "../http/LoopbackHttpServer.h"
#include "../support/OnlineTestClient.h"
#include "MenuTestSupport.h"
#include "OnlineWindowSuite.h"
#include "OnlineTestSupport.h"
#include "menu/HelpDialogController.h"
#include "menu/IconButton.h"
#include "menu/MenuButton.h"
#include "menu/MenuGameController.h"
#include "menu/OpenRoomsView.h"
#include "online/Protocol.h"
#include "platform/PreferenceKeys.h"

namespace varnok {
namespace {

using namespace std::chrono_literals;
using online::Op;
using test::OnlineTestClient;
using test::ServerProcess;
using wire::Value;

// A person who opens a room of a group and, when asked, starts its game (the computer takes the
// empty seats), which hides the room from the lobby.
struct RoomHolder {
    RoomHolder(int port, const std::string& name, const std::string& group, bool start,
               const std::string& password = "")
        : client(port) {
        ok = client.LoggedIn(name);
        if (!ok) return;
        client.connection.CreateRoom(name, password, group, group == "Differenzler" ? "varnokDifferenzler" : "varnok",
                                     test::RoomVariables(group));
        auto joined = client.Expect(Op::RoomJoined);
        ok = joined.has_value();
        if (!ok) return;
        roomId = static_cast<int>(joined->ObjectAt("room")->Int("id").value_or(0));
        if (start) client.connection.SendExtension("GAME_START", "27,", roomId);
    }
    OnlineTestClient client;
    bool ok = false;
    int roomId = 0;
};

class OnlineRoomCountsTest : public test::OnlineWindowSuite {
protected:
    test::MenuWindow& OpenMenu(int port) {
        OnlineOptions menuOnline;
        menuOnline.port = port;
        menu = std::make_unique<test::MenuWindow>(*window, preferences, texts, "MenuScene", std::nullopt, LanOptions{},
                                                  std::nullopt, std::nullopt, menuOnline);
        return *menu;
    }
    // Until a look that began has completed.
    bool LookCompleted() {
        MenuGameController& c = menu->Controller();
        return FramesUntil([&] { return !c.SfsFirstCall() && c.Probe() && !c.Probe()->Running(); });
    }
    void PushFocus(bool gained) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = SDL_GetWindowID(window->Handle());
        event.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
        SDL_PushEvent(&event);
        menu->Frames(1);
    }
    struct Expected {
        const char* hidden;  // the localised word, nullptr: no text and no light
        int hiddenCount;
        const char* open;
        int openCount;
    };
    void ExpectCounts(const std::array<Expected, 3>& expected) {
        const OpenRoomsView& view = menu->Controller().OpenRooms();
        for (int v = 0; v < 3; ++v) {
            SCOPED_TRACE("variant " + std::to_string(v));
            const Expected& e = expected[v];
            EXPECT_EQ(view.HiddenText(v).Text(), e.hidden ? std::to_string(e.hiddenCount) + " " + texts.Get(e.hidden) : "");
            EXPECT_EQ(view.OpenText(v).Text(), e.open ? std::to_string(e.openCount) + " " + texts.Get(e.open) : "");
            EXPECT_EQ(view.RedLightOn(v), e.hidden != nullptr);
            EXPECT_EQ(view.GreenLightOn(v), e.open != nullptr);
        }
    }
};

TEST_F(OnlineRoomCountsTest, TheMenuCountsGamesUnderWayAndOpenRoomsPerVariantAndLooksAgainOnFocus) {
    const auto folder = test::TestFolder("room-counts");
    ServerProcess server(folder);
    ASSERT_GT(server.Port(), 0) << server.Stderr();
    const int port = server.Port();
    // Schieber: two games under way, one room waiting (a protected one counts as waiting: only
    // a started game hides a room). Coiffeur: one under way, two waiting. Differenzler: none.
    std::vector<std::unique_ptr<RoomHolder>> rooms;
    const auto open = [&](const std::string& name, const std::string& group, bool start, const std::string& pw = "") {
        rooms.push_back(std::make_unique<RoomHolder>(port, name, group, start, pw));
        return rooms.back()->ok;
    };
    ASSERT_TRUE(open("Laufend 1", "Varnok", true));
    ASSERT_TRUE(open("Laufend 2", "Varnok", true));
    ASSERT_TRUE(open("Wartet", "Varnok", false, "geheim"));
    ASSERT_TRUE(open("Coiffeur läuft", "Coiffeur", true));
    ASSERT_TRUE(open("Coiffeur A", "Coiffeur", false));
    ASSERT_TRUE(open("Coiffeur B", "Coiffeur", false));
    // The started rooms are hidden once the server says so to a subscriber.
    OnlineTestClient watcher(port);
    ASSERT_TRUE(watcher.LoggedIn("Watcher"));
    for (const char* group : {"Varnok", "Coiffeur"}) {
        watcher.connection.Subscribe(group);
        auto list = watcher.Expect(Op::GroupSubscribed);
        ASSERT_TRUE(list);
        int hidden = 0;
        for (const Value& r : list->ListAt("rooms")->AsList()) hidden += r.Bool("hidden").value_or(false);
        EXPECT_EQ(hidden, std::string(group) == "Varnok" ? 2 : 1) << group;
    }

    test::MenuWindow& w = OpenMenu(port);
    ASSERT_TRUE(LookCompleted());
    ExpectCounts({Expected{"activeRooms", 2, "openRoom", 1}, Expected{"activeRoom", 1, "openRooms", 2},
                  Expected{nullptr, 0, nullptr, 0}});
    w.Shot("room-counts-en-1280x720");

    // Later a Differenzler room opens and the waiting Schieber room empties (and goes): the
    // counts change when the window has the focus again, not before.
    ASSERT_TRUE(open("Differenzler", "Differenzler", false));
    rooms[2]->client.connection.LeaveRoom();
    rooms[2]->client.Expect(Op::UserLeft, 500ms);
    w.Frames(20);
    ExpectCounts({Expected{"activeRooms", 2, "openRoom", 1}, Expected{"activeRoom", 1, "openRooms", 2},
                  Expected{nullptr, 0, nullptr, 0}});
    PushFocus(false);
    PushFocus(true);
    ASSERT_TRUE(FramesUntil([&] { return !w.Controller().Probe()->Running(); }));
    ExpectCounts({Expected{"activeRooms", 2, nullptr, 0}, Expected{"activeRoom", 1, "openRooms", 2},
                  Expected{nullptr, 0, "openRoom", 1}});

    // Each language and the small window: the counts stay inside their buttons, clear of the
    // first line.
    for (int language : {1, 2, 3})
        for (const auto& [width, height] : {std::pair{1280, 720}, std::pair{800, 450}}) {
            texts.Load(language);
            const std::string tag = texts.Code() + "-" + std::to_string(width) + "x" + std::to_string(height);
            SCOPED_TRACE(tag);
            NewWindow(width, height);
            test::MenuWindow& shown = OpenMenu(port);
            ASSERT_TRUE(LookCompleted());
            ExpectCounts({Expected{"activeRooms", 2, nullptr, 0}, Expected{"activeRoom", 1, "openRooms", 2},
                          Expected{nullptr, 0, "openRoom", 1}});
            // Both counts in one line beneath the button's two, inside the button and apart.
            const OpenRoomsView& view = shown.Controller().OpenRooms();
            for (int v = 0; v < 3; ++v) {
                const MenuButton& button = shown.Controller().VariantButton(v);
                const TextElement& second = button.SecondText();
                float lastRight = -button.Size().x / 2;
                for (const TextElement* count : {&view.HiddenText(v), &view.OpenText(v)}) {
                    if (count->Text().empty()) continue;
                    const float left = count->LocalPosition().x;
                    const float right = left + count->GetWidth();
                    EXPECT_GT(left, lastRight) << count->Text();
                    EXPECT_LE(right, button.Size().x / 2) << count->Text();
                    EXPECT_LT(count->LocalPosition().y + OpenRoomsView::FONT / 2.0f,
                              second.LocalPosition().y - second.EffectiveFontSize() / 2.0f)
                        << count->Text() << " under " << second.Text();
                    lastRight = right;
                }
            }
            shown.Shot("room-counts-" + tag);
        }
}

TEST_F(OnlineRoomCountsTest, WithRemotePropertiesTheLookFollowsTheirArrivalAlsoAfterTheFocusReturns) {
    const auto folder = test::TestFolder("room-counts-properties");
    ServerProcess server(folder);
    ASSERT_GT(server.Port(), 0) << server.Stderr();
    test::LoopbackHttpServer properties(test::LoopbackHttpServer::Answer("200 OK", R"({"timelimit": 25})"));
    std::vector<std::unique_ptr<RoomHolder>> rooms;
    rooms.push_back(std::make_unique<RoomHolder>(server.Port(), "Eins", "Varnok", false));
    ASSERT_TRUE(rooms.back()->ok);
    test::MenuWindow& w = OpenMenu(server.Port());
    ASSERT_TRUE(LookCompleted());
    // A second room, then the properties fetched: their arrival brings a new look.
    rooms.push_back(std::make_unique<RoomHolder>(server.Port(), "Zwei", "Varnok", false));
    ASSERT_TRUE(rooms.back()->ok);
    w.ads.Fetch(properties.Url());
    ASSERT_TRUE(FramesUntil([&] {
        return !w.ads.Fetching() && !w.Controller().Probe()->Running() &&
               w.Controller().OpenRooms().OpenText(0).Text() == "2 " + texts.Get("openRooms");
    })) << w.Controller().OpenRooms().OpenText(0).Text();
    EXPECT_EQ(w.ads.GetProperties().timelimit, 25);
    // The focus back: the properties once more, then the look.
    rooms.push_back(std::make_unique<RoomHolder>(server.Port(), "Drei", "Coiffeur", false));
    ASSERT_TRUE(rooms.back()->ok);
    PushFocus(false);
    PushFocus(true);
    ASSERT_TRUE(FramesUntil([&] {
        return !w.ads.Fetching() && !w.Controller().Probe()->Running() &&
               w.Controller().OpenRooms().OpenText(1).Text() == "1 " + texts.Get("openRoom");
    })) << w.Controller().OpenRooms().OpenText(1).Text();
    ExpectCounts({Expected{nullptr, 0, "openRooms", 2}, Expected{nullptr, 0, "openRoom", 1},
                  Expected{nullptr, 0, nullptr, 0}});
}

TEST_F(OnlineRoomCountsTest, NoLookWhenTheSwitchIsOffAndNoCountsWhenTheServerCannotBeReached) {
    const auto folder = test::TestFolder("room-counts-off");
    ServerProcess server(folder);
    ASSERT_GT(server.Port(), 0) << server.Stderr();
    RoomHolder waiting(server.Port(), "Wartet", "Varnok", false);
    ASSERT_TRUE(waiting.ok);

    preferences.Set(Keys::SHOW_OPEN_ROOMS, false);
    OpenMenu(server.Port());
    menu->Frames(100);
    PushFocus(true);
    EXPECT_FALSE(menu->Controller().Probe()->Running());
    EXPECT_TRUE(menu->Controller().SfsFirstCall()) << "no look was made";
    EXPECT_EQ(menu->Controller().OpenRooms().OpenText(0).Text(), "");
    EXPECT_FALSE(menu->Controller().OpenRooms().GreenLightOn(0));

    // Switched on, against a server that has gone: nothing shown, and the menu goes on.
    preferences.Set(Keys::SHOW_OPEN_ROOMS, true);
    const int port = server.Port();
    server.Stop();
    OpenMenu(port);
    ASSERT_TRUE(FramesUntil([&] { return !menu->Controller().Probe()->Running(); }));
    EXPECT_TRUE(menu->Controller().SfsFirstCall()) << "a failed look does not count as one";
    for (int v = 0; v < 3; ++v) {
        EXPECT_EQ(menu->Controller().OpenRooms().HiddenText(v).Text(), "");
        EXPECT_EQ(menu->Controller().OpenRooms().OpenText(v).Text(), "");
        EXPECT_FALSE(menu->Controller().OpenRooms().RedLightOn(v));
        EXPECT_FALSE(menu->Controller().OpenRooms().GreenLightOn(v));
    }
    menu->Click(menu->Controller().HelpButton());
    menu->Settle();
    EXPECT_TRUE(menu->Controller().Help().Popup().IsSettledOpen()) << "the menu still answers";
}

}  // namespace
}  // namespace varnok
