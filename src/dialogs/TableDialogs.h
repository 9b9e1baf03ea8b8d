// Every dialog, panel and edge button of one table in the window, wired into its client.
#pragma once

#include <optional>

#include <memory>
#include <vector>

#include "dialogs/DialogContext.h"
#include "scene/SceneMath.h"
#include "ui/UiInput.h"

namespace varnok {

class ChatBoxController;
class CoiffeurEndDialogController;
class EndDialogController;
class GameMessageBoxController;
class LogButtonController;
class QuestionDialogController;
class SendInvitationDialogController;
class SendLogDialogController;
class SpielDialogController;
class TableButtonController;
class TableScene;
class TrumpfDialogController;
class WeisPanelController;
struct DialogLabel;

// The dialogs of the table's variant replace the headless stand-ins in the client's links; the
// headless ones keep recording nothing more. The quit dialog and the new-game dialog's "no"
// leave the table through the client's scene switcher.
class TableDialogs {
public:
    // Layer, table, preferences and texts must outlive the dialogs.
    TableDialogs(UiLayer& layer, TableScene& table, const Preferences& preferences, const Localisation& texts);
    ~TableDialogs();
    TableDialogs(const TableDialogs&) = delete;
    TableDialogs& operator=(const TableDialogs&) = delete;

    // A press, drag or release in canvas pixels. True when the dialogs took it; false leaves it
    // to the table (a touch of the table, or a card). A press on an open round dialog, or on an
    // end dialog without a left button, is the touch the table waits for.
    bool OnPointer(UiPointerPhase phase, int pointer, Vec2 canvas);
    // A key; false when no dialog wanted it (the table may use it).
    bool OnKey(UiKey key);
    // Escape with nothing open to cancel: the quit dialog.
    void AskToQuit();
    // The window's size changed: the edge buttons follow the safe area.
    void Place();
    // An upright window: the panels stand in its middle, centred at a canvas height: over the
    // carpet's centre, and the end dialog over the state line, which it covers as on the wide
    // table. Without heights, where the wide table has them.
    void SetUpright(std::optional<float> carpetY, float promptY = 0.0f);

    TrumpfDialogController& Trumpf() const { return *trumpf; }
    SpielDialogController& Spiel() const { return *spiel; }
    EndDialogController& End() const { return *end; }
    QuestionDialogController& NewGame() const { return *newGame; }
    QuestionDialogController& Quit() const { return *quit; }
    GameMessageBoxController& MessageBox() const { return *messageBox; }
    WeisPanelController& Weis() const { return *weis; }
    ChatBoxController& Chat() const { return *chat; }
    TableButtonController& QuitButton() const { return *quitButton; }
    TableButtonController& StopButton() const { return *stopButton; }
    TableButtonController& PlayButton() const { return *playButton; }
    TableButtonController& InviteButton() const { return *inviteButton; }
    // The undo of the last trick ("HintButton").
    TableButtonController& UndoButton() const { return *undoButton; }
    LogButtonController& LogButton() const { return *logButton; }
    SendLogDialogController& SendLog() const { return *sendLog; }
    SendInvitationDialogController& Invitation() const { return *invitation; }
    // A dialog of the table is open (the table then takes no key).
    bool AnyOpen() const;
    // Every label of every dialog with its room, for checks that nothing overflows.
    std::vector<DialogLabel> Labels() const;

private:
    UiLayer& layer;
    TableScene& table;
    DialogContext context;
    std::unique_ptr<TrumpfDialogController> trumpf;
    std::unique_ptr<SpielDialogController> spiel;
    std::unique_ptr<EndDialogController> end;
    std::unique_ptr<QuestionDialogController> newGame;
    std::unique_ptr<QuestionDialogController> quit;
    std::unique_ptr<GameMessageBoxController> messageBox;
    std::unique_ptr<WeisPanelController> weis;
    std::unique_ptr<ChatBoxController> chat;
    std::unique_ptr<TableButtonController> quitButton;
    std::unique_ptr<TableButtonController> stopButton;
    std::unique_ptr<TableButtonController> playButton;
    std::unique_ptr<TableButtonController> inviteButton;
    std::unique_ptr<TableButtonController> undoButton;
    std::unique_ptr<SendLogDialogController> sendLog;
    std::unique_ptr<SendInvitationDialogController> invitation;
    std::unique_ptr<LogButtonController> logButton;
};

}  // namespace varnok
