// The window's pointer on the table: a touch of the table, or the cards' own press, drag, release.
#include "app/game/TablePointerInput.h"

#include "scene/Scene.h"
#include "scene/SceneObject.h"
#include "render/SdlWindow.h"
#include "table/CardController.h"
#include "table/TableScene.h"

namespace varnok {

TablePointerInput::TablePointerInput(TableScene& table) : table(table) {}

void TablePointerInput::OnPointer(const PointerEvent& event) {
    switch (event.phase) {
        case PointerPhase::Press: Press(event); break;
        case PointerPhase::Drag: Drag(event); break;
        case PointerPhase::Release: Release(event); break;
    }
}

std::optional<CardId> TablePointerInput::PlayableCardAt(Vec2 world) const {
    GameController& client = table.Client();
    if (client.CurrentState() != State::PlayingHumanCard || client.isDialogActive) return std::nullopt;
    const Scene& scene = table.GetScene();
    CardController* card = CardController::HitCard(scene, scene.Camera().WorldToScreen(world));
    if (!card || card->isPlayed || card->isPlaying || card->isDragging || !card->isPlayable)
        return std::nullopt;
    // What the card's press requires, and a card of the own hand the rules allow.
    PlayerController& own = client.Seat(client.myPlayerNumber);
    if (!own.HasCard(card->id) || !own.IsCardPlayable(card->id)) return std::nullopt;
    if (table.GetLoop().GetTweens().IsTweening(card->Object())) return std::nullopt;
    return card->id;
}

std::optional<CardId> TablePointerInput::DraggedCard() const {
    const CardController* card = table.Cards().HeldCard();
    if (!card || !card->isDragging) return std::nullopt;
    return card->id;
}

void TablePointerInput::Press(const PointerEvent& event) {
    // One pointer at a time; the same pointer pressing again has lost its release.
    if (heldPointer && *heldPointer != event.pointer) return;
    GameController& client = table.Client();
    // A touch of the table: starts a game or moves it on where the client waits for one.
    const State state = client.CurrentState();
    if (state == State::WaitingForTouch || state == State::ReadyToStart) {
        client.ScreenTouched();
        return;
    }
    heldPointer = event.pointer;
    pressedAt = event.screen;
    table.Cards().PointerDown(event.screen);
}

void TablePointerInput::Drag(const PointerEvent& event) {
    if (heldPointer != event.pointer) return;
    table.Cards().PointerDrag(event.screen);
}

void TablePointerInput::Release(const PointerEvent& event) {
    if (heldPointer != event.pointer) return;
    heldPointer.reset();
    const SceneCamera& camera = table.GetScene().Camera();
    const bool inside = event.screen.x >= 0 && event.screen.y >= 0 &&
                        event.screen.x <= static_cast<float>(camera.PixelWidth()) &&
                        event.screen.y <= static_cast<float>(camera.PixelHeight());
    // Let go outside the window: as if released where it was taken.
    table.Cards().PointerUp(inside ? event.screen : pressedAt);
}

}  // namespace varnok
