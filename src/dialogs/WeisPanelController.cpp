// The meld panel in the window: the meld's cards fanned beside the carpet, under a line that
// names the seat, the meld and its points.
#include "dialogs/WeisPanelController.h"

#include <algorithm>
#include <cmath>

#include "dialogs/DialogPanel.h"
#include "scene/Scene.h"
#include "scoring/ScoreBoardModel.h"
#include "table/GameController.h"
#include "table/TableWeisPanel.h"
#include "ui/UiLayer.h"
#include "ui/UiLook.h"

namespace varnok {

WeisPanelController::WeisPanelController(const DialogContext& dialogContext, TableWeisPanel& weisCards)
    : context(dialogContext), cards(weisCards) {
    cards.centre = CARDS_CENTRE;
    Scene& scene = context.layer.GetScene();
    header = &scene.CreateText("WeisHeader", &context.layer.Root());
    header->SetFontSize(UiLook::SMALL_FONT);
    header->SetCharacterSize(UiLook::CHARACTER_SIZE);
    header->SetAlignment(TextAlignment::Center);
    header->SetBold(true);
    header->SetColor(UiLook::HIGHLIGHT);
    header->SetPointerTarget(false);
    header->SetActive(false);
}

Rect WeisPanelController::FanBox(int n, float w, float h) {
    Rect box{-w / 2, 0.0f, w / 2, h};
    if (n <= 0) return box;
    // The turns of the table's panel: a(n-1)/2 - a(i-1) degrees, a = 90/n whole degrees.
    const int a = 90 / n;
    for (int i = 1; i <= n; ++i) {
        const float degrees = static_cast<float>(a * (n - 1)) / 2 - static_cast<float>(a * (i - 1));
        const float t = degrees * 3.14159265f / 180.0f;
        const float c = std::cos(t), sn = std::sin(t);
        for (const Vec2 corner : {Vec2{-w / 2, 0.0f}, Vec2{w / 2, 0.0f}, Vec2{-w / 2, h}, Vec2{w / 2, h}}) {
            const float x = corner.x * c - corner.y * sn, y = corner.x * sn + corner.y * c;
            box.xMin = std::min(box.xMin, x);
            box.xMax = std::max(box.xMax, x);
            box.yMin = std::min(box.yMin, y);
            box.yMax = std::max(box.yMax, y);
        }
    }
    return box;
}

Vec3 WeisPanelController::CentreFor(const Room& room, int screenPosition, int n) {
    const Rect box = FanBox(n, room.cardWidth, room.cardHeight);
    // The header's line above the fan.
    const float header = 2 * HEADER_GAP;
    Vec2 pivot{};
    if (room.upright && (screenPosition == 1 || screenPosition == 3)) screenPosition = 2;
    switch (screenPosition) {
        case 0:  // the own seat: over the own hand, which the meld's cards came from
            pivot.x = room.carpet.Center().x - box.Center().x;
            pivot.y = room.table.yMin + OWN_HAND_ABOVE - box.yMin;
            break;
        case 1:  // right of the carpet, beside the right seat's name
            pivot.x = (room.carpet.xMax + room.table.xMax) / 2 - box.Center().x;
            pivot.y = room.carpet.yMin + header - box.yMin;
            break;
        case 2:  // at the top, beside the trick's top card
            pivot.x = room.trick.xMax + EDGE_GAP - box.xMin;
            pivot.y = room.table.yMax - header - box.yMax;
            break;
        case 3:  // left of the carpet, under the score board
            pivot.x = (room.table.xMin + room.carpet.xMin) / 2 - box.Center().x;
            pivot.y = room.board.yMin - header - box.yMax;
            break;
        default:
            return CARDS_CENTRE;
    }
    // Whatever the meld's size, it stays inside the table's area with its header.
    const float right = room.table.xMax - EDGE_GAP, left = room.table.xMin + EDGE_GAP;
    if (pivot.x + box.xMax > right) pivot.x = right - box.xMax;
    if (pivot.x + box.xMin < left) pivot.x = left - box.xMin;
    const float top = room.table.yMax - header, bottom = room.table.yMin + EDGE_GAP;
    if (pivot.y + box.yMax > top) pivot.y = top - box.yMax;
    if (pivot.y + box.yMin < bottom) pivot.y = bottom - box.yMin;
    return {pivot.x, pivot.y + room.cardHeight / 2, 0.0f};
}

bool WeisPanelController::IsShown() const { return header->IsActiveSelf(); }

std::string WeisPanelController::HeaderText(int playerNumber, int quantity, int points, int weisType) const {
    const std::string name = context.board.playerNames[playerNumber & 3];
    return DialogContext::Fill(context.Text("weisDialogHeader" + std::to_string(weisType)), name,
                               std::to_string(quantity), std::to_string(points));
}

void WeisPanelController::ShowWeisCards(const std::vector<Card*>& shown, int playerNumber, int quantity, int points,
                                        int weisType) {
    if (TableWidget* undo = context.client.GetLinks().undoButton) undo->Hide();
    header->SetText(HeaderText(playerNumber, quantity, points, weisType));
    DialogPanel::Fit(*header, HEADER_ROOM, UiLook::SMALL_FONT);
    // The canvas and the world share their centre; the camera's scale carries one to the other.
    const int n = static_cast<int>(shown.size());
    const Vec3 centre = CentreFor(room, context.client.GetRelativePlayer(playerNumber), n);
    cards.centre = centre;
    const float fanTop = centre.y - room.cardHeight / 2 + FanBox(n, room.cardWidth, room.cardHeight).yMax;
    const SceneCamera& camera = context.layer.GetScene().Camera();
    const Vec2 screen = camera.WorldToScreen({centre.x, fanTop + HEADER_GAP});
    const Vec2 canvas = context.layer.GetScene().Canvas().ScreenToCanvas(screen, camera.PixelWidth(), camera.PixelHeight());
    header->SetLocalPosition({canvas.x, canvas.y, 0.0f});
    cards.ShowWeisCards(shown, playerNumber, quantity, points, weisType);
    if (quitDialog) quitDialog->Hide();
    header->SetActive(true);
}

void WeisPanelController::RemoveWeisCards(const std::vector<Card*>& shown) {
    if (TableWidget* undo = context.client.GetLinks().undoButton) undo->Show();
    header->SetActive(false);
    cards.RemoveWeisCards(shown);
}

}  // namespace varnok
