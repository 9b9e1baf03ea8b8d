// The meld panel in the window: the meld's cards fanned beside the carpet, under a line that
// names the seat, the meld and its points.
#include "dialogs/WeisPanelController.h"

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
    const SceneCamera& camera = context.layer.GetScene().Camera();
    const Vec2 screen = camera.WorldToScreen({CARDS_CENTRE.x, CARDS_CENTRE.y + HEADER_ABOVE});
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
