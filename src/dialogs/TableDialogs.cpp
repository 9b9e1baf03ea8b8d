// Every dialog, panel and edge button of one table in the window, wired into its client.
#include "dialogs/TableDialogs.h"

#include "dialogs/ChatBoxController.h"
#include "dialogs/CoiffeurEndDialogController.h"
#include "dialogs/DifferenzlerEndDialogController.h"
#include "dialogs/DifferenzlerSpielDialogController.h"
#include "dialogs/EndDialogController.h"
#include "dialogs/GameMessageBoxController.h"
#include "dialogs/LogButtonController.h"
#include "dialogs/QuestionDialogController.h"
#include "dialogs/SendInvitationDialogController.h"
#include "dialogs/SendLogDialogController.h"
#include "dialogs/SpielDialogController.h"
#include "dialogs/TableButtonController.h"
#include "dialogs/TrumpfDialogController.h"
#include "dialogs/WeisPanelController.h"
#include "platform/Debug.h"
#include "platform/Localisation.h"
#include "table/TableScene.h"
#include "ui/UiLayer.h"

namespace varnok {

namespace {
// Offline the top right holds the quit button and this one; the slots further in are online's.
constexpr int LOG_BUTTON_SLOT = 1;
}  // namespace

TableDialogs::TableDialogs(UiLayer& uiLayer, TableScene& tableScene, const Preferences& preferences,
                           const Localisation& texts)
    : layer(uiLayer),
      table(tableScene),
      context{uiLayer, tableScene.Client(), tableScene.Board(), preferences, texts, tableScene.GetLoop()} {
    const std::string& scene = table.Client().SceneName();
    trumpf = std::make_unique<TrumpfDialogController>(context);
    if (scene == "DifferenzlerScene") {
        spiel = std::make_unique<DifferenzlerSpielDialogController>(context);
        end = std::make_unique<DifferenzlerEndDialogController>(context);
    } else if (scene == "CoiffeurScene") {
        spiel = std::make_unique<SpielDialogController>(context);
        end = std::make_unique<CoiffeurEndDialogController>(context);
    } else {
        spiel = std::make_unique<SpielDialogController>(context);
        end = std::make_unique<EndDialogController>(context);
    }
    newGame = std::make_unique<QuestionDialogController>(context, "NewGameDialog", "newGameDialogTitle",
                                                         "newGameDialogMessage");
    newGame->onLeft = [this] { table.Client().StartNewGame(); };
    newGame->onRight = [this] { table.Client().BackToMenuScene(); };
    // The answer is the player's, in time: the auto-play timer must not answer for him while
    // the dialog closes.
    newGame->onAnswer = [this] {
        if (AutoPlayControl* timer = table.Client().GetLinks().autoPlayTimer) timer->Pause();
    };
    quit = std::make_unique<QuestionDialogController>(context, "QuitGameDialog", "quitGameDialogTitle",
                                                      "quitGameDialogmessage");
    quit->onLeft = [this] { table.Client().BackToMenuScene(); };
    quit->focusRightFirst = true;
    trumpf->quitDialog = quit.get();
    spiel->quitDialog = quit.get();
    end->quitDialog = quit.get();

    // Buttons along the top right of the safe area, the quit button in the corner.
    quitButton = std::make_unique<QuitButtonController>(layer, "QuitButton", "\xE2\x9C\x95", Vec2{1, 1}, 0);
    quitButton->onClick = [this] { AskToQuit(); };
    stopButton = std::make_unique<StopButtonController>(layer, "StopButton", "\xE2\x96\xA0", Vec2{1, 1}, 1);
    stopButton->onClick = [this] { table.Client().OnStopButton(); };
    playButton = std::make_unique<PlayButtonController>(layer, "PlayButton", "\xE2\x96\xB6", Vec2{1, 1}, 1);
    playButton->onClick = [this] { table.Client().OnPlayButton(); };
    inviteButton = std::make_unique<InviteButtonController>(layer, "InviteButton", "+", Vec2{1, 1}, 2);
    // The undo button is offline only, so it takes the invite button's place beside the log button.
    undoButton = std::make_unique<TableButtonController>(layer, "HintButton", "\xE2\x86\xB6", Vec2{1, 1}, 2);
    undoButton->onClick = [this] { table.HintButton().OnClick(); };
    invitation = std::make_unique<SendInvitationDialogController>(context);
    invitation->inviteButton = inviteButton.get();
    inviteButton->onClick = [this] { invitation->Show(); };
    messageBox = std::make_unique<GameMessageBoxController>(layer, texts.Get("OKButton"));
    weis = std::make_unique<WeisPanelController>(context, table.Weis());
    weis->quitDialog = quit.get();
    chat = std::make_unique<ChatBoxController>(context);
    GameController& client = table.Client();
    sendLog = std::make_unique<SendLogDialogController>(context, *client.GetLinks().gameLog);
    logButton = std::make_unique<LogButtonController>(layer, *sendLog, Vec2{1, 1}, LOG_BUTTON_SLOT);

    GameController::Links links = client.GetLinks();
    links.trumpfDialog = trumpf.get();
    links.spielDialog = spiel.get();
    links.endDialog = end.get();
    links.newGameDialog = newGame.get();
    links.stopButton = stopButton.get();
    links.playButton = playButton.get();
    links.inviteButton = inviteButton.get();
    links.messageBox = messageBox.get();
    links.weisPanel = weis.get();
    links.logButton = logButton.get();
    client.SetLinks(links);
    table.HintButton().SetView(undoButton.get());
    // The table started before the window's parts existed: hide what the start hides.
    stopButton->Hide();
    playButton->Hide();
    inviteButton->Hide();
    logButton->Hide();
}

TableDialogs::~TableDialogs() {
    // The client may outlive the dialogs by a moment: give it back its stand-ins.
    GameController& client = table.Client();
    GameController::Links links = client.GetLinks();
    HeadlessParts& parts = table.Parts();
    links.trumpfDialog = &parts.trumpfDialog;
    links.spielDialog = &parts.spielDialog;
    links.endDialog = &parts.endDialog;
    links.newGameDialog = &parts.newGameDialog;
    links.stopButton = &parts.stopButton;
    links.playButton = &parts.playButton;
    links.inviteButton = &parts.inviteButton;
    links.messageBox = &parts.messageBox;
    links.weisPanel = &table.Weis();
    links.logButton = &parts.logButton;
    client.SetLinks(links);
    table.HintButton().SetView(&parts.undoButton);
}

bool TableDialogs::AnyOpen() const {
    return trumpf->IsShowing() || spiel->IsShowing() || end->IsShowing() || newGame->IsShowing() ||
           quit->IsShowing() || messageBox->IsShowing() || sendLog->IsShowing() || invitation->IsShowing();
}

bool TableDialogs::OnPointer(UiPointerPhase phase, int pointer, Vec2 canvas) {
    const bool overUi = layer.IsOverUi(canvas);
    const bool taken = layer.OnPointer(phase, pointer, canvas);
    if (phase != UiPointerPhase::Press) return taken;
    if (!overUi) return layer.HasModalOpen() && !end->IsShowing() ? true : false;
    const bool roundShown = spiel->IsShowing() && spiel->Popup().IsOpen();
    const bool endWithoutButton = end->IsShowing() && end->Popup().IsOpen() && !end->HasLeftButton();
    if (roundShown || endWithoutButton) table.Client().ScreenTouched();
    return true;
}

bool TableDialogs::OnKey(UiKey key) {
    if (layer.OnKey(key)) return true;
    // Enter or Space on a round dialog touches it away.
    if (key == UiKey::Enter && (spiel->Popup().IsOpen() || (end->Popup().IsOpen() && !end->HasLeftButton()))) {
        table.Client().ScreenTouched();
        return true;
    }
    return false;
}

void TableDialogs::AskToQuit() {
    // Not over the game's own dialogs (they hide it when they open).
    if (trumpf->IsShowing() || spiel->IsShowing() || end->IsShowing() || newGame->IsShowing() || weis->IsShown())
        return;
    if (quit->IsShowing()) return;
    quit->Show();
}

void TableDialogs::Place() {
    quitButton->Place();
    stopButton->Place();
    playButton->Place();
    inviteButton->Place();
    undoButton->Place();
    logButton->Place();
}

void TableDialogs::SetUpright(std::optional<float> carpetY, float promptY) {
    for (DialogPanel* panel : std::initializer_list<DialogPanel*>{trumpf.get(), spiel.get(), newGame.get(), quit.get(),
                                                                  messageBox.get(), sendLog.get(), invitation.get()})
        panel->StandUpright(carpetY);
    end->StandUpright(carpetY ? std::optional<float>(promptY) : std::nullopt);
}

std::vector<DialogLabel> TableDialogs::Labels() const {
    std::vector<DialogLabel> all;
    for (const DialogPanel* panel : std::initializer_list<const DialogPanel*>{
             trumpf.get(), spiel.get(), end.get(), newGame.get(), quit.get(), messageBox.get(), sendLog.get(),
             invitation.get()}) {
        const std::vector<DialogLabel> some = panel->Labels();
        all.insert(all.end(), some.begin(), some.end());
    }
    return all;
}

}  // namespace varnok
