// The window's pointer on the table: the scene's hit test picks the card, tap or drag plays it.
#include "app/game/TablePointerInput.h"

#include "platform/FrameLoop.h"
#include "platform/Scene.h"
#include "render/SdlWindow.h"
#include "rules/Card.h"
#include "table/TableScene.h"

namespace varnok {

TablePointerInput::TablePointerInput(TableScene& table, FrameLoop& loop) : table(table), loop(loop) {}

TablePointerInput::~TablePointerInput() = default;

void TablePointerInput::OnPointer(const PointerEvent& event) {
    switch (event.phase) {
        case PointerPhase::Press: Press(event); break;
        case PointerPhase::Drag: Move(event); break;
        case PointerPhase::Release: Release(event); break;
    }
}

SceneObject& TablePointerInput::ObjectOf(const Card& card) const {
    return table.Cards().CardObject(card.id);
}

Card* TablePointerInput::CardToPlayAt(Vec2 world) const {
    GameController& client = table.Client();
    if (client.CurrentState() != State::PlayingHumanCard || client.isDialogActive) return nullptr;
    const SceneObject* hit = table.GetScene().HitTest(world);
    if (hit == nullptr) return nullptr;
    const std::optional<CardId> id = ParseCardName(hit->Name());
    if (!id) return nullptr;
    PlayerController& own = client.Seat(client.myPlayerNumber);
    // A card still on its way (the fan closing up) is not taken.
    if (!own.HasCard(*id) || !own.IsCardPlayable(*id) || table.Cards().IsMoving(*id)) return nullptr;
    return client.Desk().GetCard(*id);
}

std::optional<CardId> TablePointerInput::PlayableCardAt(Vec2 world) const {
    const Card* card = CardToPlayAt(world);
    if (!card) return std::nullopt;
    return card->id;
}

std::optional<CardId> TablePointerInput::DraggedCard() const {
    if (!drag) return std::nullopt;
    return drag->card->id;
}

void TablePointerInput::Press(const PointerEvent& event) {
    GameController& client = table.Client();
    // A touch of the table: starts a game or moves it on where the client waits for one.
    const State state = client.CurrentState();
    if (state == State::WaitingForTouch || state == State::ReadyToStart) {
        client.ScreenTouched();
        return;
    }
    if (drag) return;  // one card at a time
    Card* card = CardToPlayAt(event.world);
    if (!card) return;
    if (!client.dragAndDrop) {
        client.PlayOwnCard(*card);
        return;
    }
    SceneObject& object = ObjectOf(*card);
    drag = Drag{card, event.pointer, event.screen.y, object.Position(), object.LocalTurn(),
                object.SortingOrder(), object.Tint()};
    object.SetLocalTurn(0.0f);
    object.SetTint(Color{});
    object.SetSortingOrder(DRAG_ORDER);
}

void TablePointerInput::Move(const PointerEvent& event) {
    if (!drag || event.pointer != drag->pointer) return;
    if (table.Client().CurrentState() != State::PlayingHumanCard) {
        ReturnDraggedCard();
        return;
    }
    SceneObject& object = ObjectOf(*drag->card);
    object.SetPosition({event.world.x, event.world.y, object.Position().z});
}

void TablePointerInput::Release(const PointerEvent& event) {
    if (!drag || event.pointer != drag->pointer) return;
    GameController& client = table.Client();
    const bool high = event.screen.y - drag->pressY > DRAG_PLAY_PIXELS;
    if (high && client.CurrentState() == State::PlayingHumanCard) {
        // Played from where it was let go; the table turns and orders it in the trick.
        const Drag held = *drag;
        drag.reset();
        if (client.PlayOwnCard(*held.card)) return;
        drag = held;
    }
    ReturnDraggedCard();
}

void TablePointerInput::ReturnDraggedCard() {
    if (!drag) return;
    SceneObject& object = ObjectOf(*drag->card);
    object.SetLocalTurn(drag->turn);
    object.SetSortingOrder(drag->order);
    object.SetTint(drag->tint);
    loop.GetTweens().Move(object, drag->position, RETURN_SECONDS, Ease::InOutSine);
    drag.reset();
}

void TablePointerInput::Update() {
    if (drag && table.Client().CurrentState() != State::PlayingHumanCard) ReturnDraggedCard();
}

}  // namespace varnok
