// The end-of-game dialog of Coiffeur: only the winning team; a touch moves on.
#pragma once

#include "dialogs/EndDialogController.h"

namespace varnok {

class CoiffeurEndDialogController : public EndDialogController {
public:
    static constexpr float HEIGHT = 150.0f;
    static constexpr float RAISE = 70.0f;

    explicit CoiffeurEndDialogController(const DialogContext& context);
    void Show(int winnerTeam) override;
};

}  // namespace varnok
