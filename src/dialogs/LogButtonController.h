// The log button: offered after a trick in offline games while "Log" is on; opens the send-log dialog.
#pragma once

#include "dialogs/TableButtonController.h"

namespace varnok {

class SendLogDialogController;

// Whether it is offered is the client's decision (GameController::LogButtonWanted); the button
// only shows and opens.
class LogButtonController : public TableButtonController {
public:
    static constexpr const char* SYMBOL = "\xE2\x9C\x89";  // an envelope

    // The dialog must outlive the button.
    LogButtonController(UiLayer& layer, SendLogDialogController& dialog, Vec2 corner, int slot);

    void OnClick();

private:
    SendLogDialogController& dialog;
};

}  // namespace varnok
