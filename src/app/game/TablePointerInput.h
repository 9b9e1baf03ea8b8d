// The window's pointer on the table: a touch of the table, or the cards' own press, drag, release.
#pragma once

#include <optional>

#include "scene/SceneMath.h"
#include "rules/Types.h"

namespace varnok {

class CardController;
class TableScene;
struct PointerEvent;

// Every press, drag and release of the window goes through here. Where the client waits for a
// touch of the table, a press is that touch. Otherwise the press, drag and release go to the
// card under the pointer, which plays itself by tap or drag as the table's cards do. One
// pointer at a time: the others are ignored until it is released. A release outside the window
// plays nothing: the card goes back to the hand.
class TablePointerInput {
public:
    // The table must outlive the input.
    explicit TablePointerInput(TableScene& table);
    TablePointerInput(const TablePointerInput&) = delete;
    TablePointerInput& operator=(const TablePointerInput&) = delete;

    void OnPointer(const PointerEvent& event);

    // The own card under a world point that a press would take now, or nothing.
    std::optional<CardId> PlayableCardAt(Vec2 world) const;
    // The card being dragged, or nothing.
    std::optional<CardId> DraggedCard() const;

private:
    void Press(const PointerEvent& event);
    void Drag(const PointerEvent& event);
    void Release(const PointerEvent& event);

    TableScene& table;
    std::optional<int> heldPointer;
    Vec2 pressedAt;
};

}  // namespace varnok
