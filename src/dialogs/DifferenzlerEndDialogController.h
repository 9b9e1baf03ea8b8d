// The end-of-game dialog of Differenzler: every seat's total and average difference, best first.
#pragma once

#include "dialogs/EndDialogController.h"

namespace varnok {

class DifferenzlerEndDialogController : public EndDialogController {
public:
    static constexpr float HEIGHT = 330.0f;

    explicit DifferenzlerEndDialogController(const DialogContext& context);
    // `winner` is a seat. Row 1 + rank: name, total difference, average per round.
    void Show(int winner) override;
};

}  // namespace varnok
