// The window's pointer on the table: the scene's hit test picks the card, tap or drag plays it.
#pragma once

#include <optional>

#include "platform/Color.h"
#include "platform/SceneMath.h"
#include "rules/Types.h"

namespace varnok {

class Card;
class FrameLoop;
class SceneObject;
class TableScene;
struct PointerEvent;

// Every press, drag and release of the window goes through here. A press also counts as a
// touch of the table (the client only acts on it while it waits for one). A press on a card of
// the own hand plays it at once in tap mode; in drag mode the card follows the pointer and is
// played when released more than DRAG_PLAY_PIXELS above the press, else it goes back.
//
// The cards are plain scene objects of the table's card display for now. When the card
// classes draw the cards, Press/Drag/Release hand the screen point to their pointer
// (TableCardDisplay::PointerDown/PointerDrag/PointerUp) instead of the card code below.
class TablePointerInput {
public:
    static constexpr float DRAG_PLAY_PIXELS = 20.0f;
    static constexpr float RETURN_SECONDS = 0.25f;
    static constexpr int DRAG_ORDER = 100;  // a dragged card lies above the fan

    // The table and loop must outlive the input.
    TablePointerInput(TableScene& table, FrameLoop& loop);
    ~TablePointerInput();
    TablePointerInput(const TablePointerInput&) = delete;
    TablePointerInput& operator=(const TablePointerInput&) = delete;

    void OnPointer(const PointerEvent& event);
    // Once a frame: a drag ends when the client stops waiting for the own card.
    void Update();

    // The own card under a world point that a press would take now, or nothing.
    std::optional<CardId> PlayableCardAt(Vec2 world) const;
    std::optional<CardId> DraggedCard() const;

private:
    struct Drag {
        Card* card = nullptr;
        int pointer = -1;
        float pressY = 0.0f;  // screen pixels
        Vec3 position;
        float turn = 0.0f;
        int order = 0;
        Color tint;
    };

    void Press(const PointerEvent& event);
    void Move(const PointerEvent& event);
    void Release(const PointerEvent& event);
    // The own card whose picture is topmost under the point, playable now, or nullptr.
    Card* CardToPlayAt(Vec2 world) const;
    SceneObject& ObjectOf(const Card& card) const;
    void ReturnDraggedCard();

    TableScene& table;
    FrameLoop& loop;
    std::optional<Drag> drag;
};

}  // namespace varnok
