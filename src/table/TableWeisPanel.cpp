// The meld panel: a seat's meld cards fanned out in the middle of the table, then sent back.
#include "table/TableWeisPanel.h"

#include "platform/Debug.h"
#include "scene/Scene.h"
#include "scene/SceneObject.h"
#include "table/CardController.h"
#include "table/TableLayout.h"

namespace varnok {

TableWeisPanel::TableWeisPanel(Scene& scene)
    : layer_(scene.DefineSortingLayer(TableLayout::WEIS_PANEL_LAYER)) {}

CardController* TableWeisPanel::AsTableCard(Card* card) {
    auto* tableCard = CardController::FromCard(card);
    if (!tableCard && card) Debug::LogError("TableWeisPanel: " + card->name() + " has no picture");
    return tableCard;
}

void TableWeisPanel::ShowWeisCards(const std::vector<Card*>& cards, int playerNumber,
                                   int /*quantity*/, int /*points*/, int /*weisType*/) {
    const int n = static_cast<int>(cards.size());
    if (n == 0) return;
    const int a = 90 / n;
    // Places remembered by a panel that was never taken down belong to an earlier round.
    if (!shown_) onPanel_.reset();
    for (int i = 1; i <= n; ++i) {
        CardController* card = AsTableCard(cards[i - 1]);
        if (!card) continue;
        // A card shown twice keeps the place it had before the panel.
        if (!onPanel_[card->id]) {
            card->SaveProperties();
            wasFaceUp_[card->id] = card->IsFaceUp();
            onPanel_[card->id] = true;
        }
        card->Object().SetSortingLayer(layer_);
        card->Object().SetSortingOrder(i);
        card->SetFaceUp(true);
        card->RotateToBottomCenter(static_cast<float>(a * (n - 1)) / 2 - static_cast<float>(a * (i - 1)));
        card->MoveTo(centre.x, centre.y, centre.z, i == n, false);
    }
    shown_ = true;
    seat_ = playerNumber;
}

void TableWeisPanel::RemoveWeisCards(const std::vector<Card*>& cards) {
    shown_ = false;
    const std::size_t n = cards.size();
    for (std::size_t i = 0; i < n; ++i) {
        CardController* card = AsTableCard(cards[i]);
        if (!card) continue;
        const bool last = i + 1 == n;
        if (!onPanel_[card->id]) {
            // Never shown: it stays where it is, and the last card still reports.
            if (last) {
                const Vec3 at = card->Object().Position();
                card->MoveTo(at.x - card->xRotationDiff, at.y - card->yRotationDiff, at.z, true, true);
            }
            continue;
        }
        onPanel_[card->id] = false;
        card->SetFaceUp(wasFaceUp_[card->id]);
        card->MoveToSavedPosition(last);
    }
}

}  // namespace varnok
