// The window against a server of the test's own: what every online window test needs.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "MenuTestSupport.h"
#include "table/GameController.h"
#include "table/TableScene.h"
#include "online/Wire.h"

namespace varnok::test {

class OnlineWindowSuite : public MenuWindowSuite {
protected:
    MenuWindow& OpenOnline(const std::string& scene, OnlineOptions online) {
        menu = std::make_unique<MenuWindow>(*window, preferences, texts, scene, std::nullopt, LanOptions{},
                                            std::nullopt, std::move(online));
        menu->Frames(5);
        return *menu;
    }
    // A window of another size in place of the one open (the menu closes first: it draws on it).
    void NewWindow(int width, int height) {
        menu.reset();
        window.reset();
        std::string error;
        window = SdlWindow::Open(TestWindowOptions(width, height), &error);
        ASSERT_TRUE(window) << error;
    }
    // Frames in real time, since the server answers in real time.
    bool FramesUntil(const std::function<bool()>& done,
                     std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (done()) return true;
            menu->Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    GameSession& Table() { return *menu->scenes->Table(); }
    GameController& Client() { return Table().Client(); }
    std::string StateLine() { return Table().Labels().StateText().Text(); }
};

// A room's variables as the window writes them for a variant's group.
inline wire::Value RoomVariables(const std::string& group) {
    wire::Value v = wire::Value::MakeObject();
    v.Set("game_type", group == "Coiffeur" ? 5 : group == "Differenzler" ? 6 : 0);
    v.Set("weis_settings", 1);
    v.Set("end_type", 0);
    v.Set("end_points", group == "Differenzler" ? 16 : 1000);
    v.Set("color_factors", group == "Differenzler" ? "" : group == "Coiffeur" ? "1,2,3,4,5,6,7,8" : "1,1,1,1,0,0,0,0");
    return v;
}

}  // namespace varnok::test
