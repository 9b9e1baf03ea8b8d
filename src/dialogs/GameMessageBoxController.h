// The table's message box: one text and OK (network errors, problems found at start).
#pragma once

#include "dialogs/MessageBoxController.h"

namespace varnok {

class GameMessageBoxController : public MessageBoxController {
public:
    GameMessageBoxController(UiLayer& layer, std::string okText)
        : MessageBoxController(layer, std::move(okText), "GameMessageBox") {}
};

}  // namespace varnok
