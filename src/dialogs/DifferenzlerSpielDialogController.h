// The round dialog of Differenzler: every seat's announcement, points, difference and total, best first.
#pragma once

#include "dialogs/SpielDialogController.h"

namespace varnok {

class DifferenzlerSpielDialogController : public SpielDialogController {
public:
    static constexpr float HEIGHT = 350.0f;

    explicit DifferenzlerSpielDialogController(const DialogContext& context);
    // Row 0 the headers, row 1 + rank the seat of that rank: name, announced, made, difference, total.
    void Show() override;
};

}  // namespace varnok
