// A button at the table's edge: stop, play, quit, invite. Each is shown and hidden by the table.
#include "dialogs/TableButtonController.h"

#include "ui/UiLayer.h"
#include "ui/UiLook.h"

namespace varnok {

TableButtonController::TableButtonController(UiLayer& uiLayer, const char* name, std::string text, Vec2 at,
                                             int place)
    : layer(uiLayer), corner(at), slot(place) {
    button = std::make_unique<UiButton>(layer, nullptr, name, Vec2{SIZE, SIZE}, std::move(text), UiLook::TITLE_FONT);
    button->onClick = [this](UiButton&) {
        if (onClick) onClick();
    };
    Place();
}

TableButtonController::~TableButtonController() = default;

void TableButtonController::Place() {
    const Rect safe = layer.SafeRect();
    const float inset = UiLook::SPACING + SIZE / 2;
    const float step = SIZE + UiLook::SPACING;
    const Vec2 centre = safe.Center();
    const float x = centre.x + corner.x * (safe.Width() / 2 - inset - slot * step);
    const float y = centre.y + corner.y * (safe.Height() / 2 - inset);
    button->SetPosition({x, y});
}

}  // namespace varnok
