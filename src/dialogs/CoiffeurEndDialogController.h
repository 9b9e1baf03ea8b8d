// The end-of-game dialog of Coiffeur: only the winning team; a touch moves on.
#pragma once

#include "dialogs/EndDialogController.h"

namespace varnok {

class CoiffeurEndDialogController : public EndDialogController {
public:
    // Reaching below the state line, which would repeat the dialog's prompt beneath it.
    static constexpr float HEIGHT = 190.0f;

    explicit CoiffeurEndDialogController(const DialogContext& context);
    void Show(int winnerTeam) override;
};

}  // namespace varnok
