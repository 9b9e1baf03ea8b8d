// The log button: offered after a trick in offline games while "Log" is on; opens the send-log dialog.
#include "dialogs/LogButtonController.h"

#include "dialogs/SendLogDialogController.h"

namespace varnok {

LogButtonController::LogButtonController(UiLayer& layer, SendLogDialogController& sendLog, Vec2 corner, int slot)
    : TableButtonController(layer, "LogButton", SYMBOL, corner, slot), dialog(sendLog) {
    onClick = [this] { OnClick(); };
}

void LogButtonController::OnClick() { dialog.Show(); }

}  // namespace varnok
