// Playing the own cards by keyboard: the arrow keys pick a playable card, Enter plays it.
#pragma once

#include <optional>

#include "rules/Types.h"
#include "ui/UiInput.h"

namespace varnok {

class SceneObject;
class TableScene;

// A marker above the picked card shows the choice; it goes away when the turn is over.
class TableKeys {
public:
    static constexpr float MARKER_SIZE = 0.45f;  // world units
    static constexpr int MARKER_ORDER = 60;      // above the fan

    // The table must outlive the keys.
    explicit TableKeys(TableScene& table);
    TableKeys(const TableKeys&) = delete;
    TableKeys& operator=(const TableKeys&) = delete;

    // True when the key was used: only on the own turn, with no dialog in the way.
    bool OnKey(UiKey key);
    // Once a frame: hides the marker when the turn has passed, follows the card otherwise.
    void Update();

    std::optional<CardId> Picked() const { return picked; }
    SceneObject& Marker() const { return *marker; }

private:
    bool MyTurn() const;
    void Show();

    TableScene& table;
    SceneObject* marker = nullptr;
    std::optional<CardId> picked;
};

}  // namespace varnok
