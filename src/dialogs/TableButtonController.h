// A button at the table's edge: stop, play, quit, invite. Each is shown and hidden by the table.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "table/TableSceneParts.h"
#include "ui/UiButton.h"

namespace varnok {

class UiLayer;

class TableButtonController : public TableWidget {
public:
    static constexpr float SIZE = 64.0f;

    // `corner`: a unit step from the middle to the corner of the safe area it sits in ((1, 1)
    // top right); `slot` counts buttons inwards from that corner.
    TableButtonController(UiLayer& layer, const char* name, std::string text, Vec2 corner, int slot);
    ~TableButtonController() override;

    void Show() override { button->Show(); }
    void Hide() override { button->Hide(); }
    bool IsShown() const { return button->IsShown(); }
    UiButton& Button() const { return *button; }
    // Puts the button in its corner of the window's safe area (after the window's size changed).
    void Place();

    std::function<void()> onClick;

private:
    UiLayer& layer;
    std::unique_ptr<UiButton> button;
    Vec2 corner;
    int slot;
};

// Online, password-protected rooms: stops the game.
class StopButtonController : public TableButtonController {
public:
    using TableButtonController::TableButtonController;
};
// Online: continues a stopped game.
class PlayButtonController : public TableButtonController {
public:
    using TableButtonController::TableButtonController;
};
// Asks whether to leave the table.
class QuitButtonController : public TableButtonController {
public:
    using TableButtonController::TableButtonController;
};
// Online, while the room waits for players: opens the invitation.
class InviteButtonController : public TableButtonController {
public:
    using TableButtonController::TableButtonController;
};

}  // namespace varnok
