// Playing the own cards by keyboard: the arrow keys pick a playable card, Enter plays it.
#include "app/game/TableKeys.h"

#include <algorithm>
#include <vector>

#include "scene/Scene.h"
#include "table/CardController.h"
#include "table/TableScene.h"

namespace varnok {

TableKeys::TableKeys(TableScene& tableScene) : table(tableScene) {
    marker = &table.GetScene().Create("CardKeyMarker");
    marker->SetPicture("arrow", 0);
    marker->SetPictureSize({MARKER_SIZE, MARKER_SIZE});
    // The arrow picture points up; the marker points down at the card.
    marker->SetLocalTurn(180.0f);
    marker->SetSortingOrder(MARKER_ORDER);
    marker->SetPointerTarget(false);
    marker->SetActive(false);
}

bool TableKeys::MyTurn() const {
    TableScene& t = table;
    GameController& client = t.Client();
    return client.CurrentState() == State::PlayingHumanCard && !client.isDialogActive;
}

bool TableKeys::OnKey(UiKey key) {
    if (!MyTurn()) return false;
    GameController& client = table.Client();
    PlayerController& own = client.Seat(client.myPlayerNumber);
    std::vector<CardId> playable;
    for (const Card* card : own.cardStack)
        if (own.IsCardPlayable(card->id)) playable.push_back(card->id);
    if (playable.empty()) return false;
    auto at = picked ? std::find(playable.begin(), playable.end(), *picked) : playable.end();
    const int n = static_cast<int>(playable.size());
    int index = at == playable.end() ? -1 : static_cast<int>(at - playable.begin());
    switch (key) {
        case UiKey::Left:
        case UiKey::Up:
        case UiKey::BackTab: index = index < 0 ? n - 1 : (index + n - 1) % n; break;
        case UiKey::Right:
        case UiKey::Down:
        case UiKey::Tab: index = index < 0 ? 0 : (index + 1) % n; break;
        case UiKey::Enter: {
            if (index < 0) {
                index = 0;  // the first press of Enter picks; the next one plays
                break;
            }
            CardController& card = table.TableCard(playable[index]);
            picked.reset();
            marker->SetActive(false);
            return client.PlayOwnCard(card);
        }
        default: return false;
    }
    picked = playable[index];
    Show();
    return true;
}

void TableKeys::Show() {
    if (!picked) return;
    const SceneObject& card = table.TableCard(*picked).Object();
    const float height = table.Cards().Geometry().cardHeight;
    const Vec3 at = card.TransformPoint({0.0f, 0.0f, 0.0f});
    // Above the card's top along its own up direction.
    const Vec3 top = card.TransformPoint({0.0f, height / 2 + MARKER_SIZE * 0.7f, 0.0f});
    marker->SetPosition({top.x, top.y, at.z});
    marker->SetTurn(card.Turn() + 180.0f);
    marker->SetActive(true);
}

void TableKeys::Update() {
    if (!marker->IsActiveSelf()) return;
    GameController& client = table.Client();
    if (!MyTurn() || !picked || !client.Seat(client.myPlayerNumber).HasCard(*picked)) {
        picked.reset();
        marker->SetActive(false);
        return;
    }
    Show();
}

}  // namespace varnok
