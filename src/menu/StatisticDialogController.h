// The menu's local statistics: games won and lost per variant, best scores, rounds played.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "dialogs/DialogPanel.h"

namespace varnok {

class ConfirmDialog;
class Localisation;
class Preferences;

// Shows what the tables counted on this device; the reset asks first and then clears every
// counter and best score.
class StatisticDialogController : public DialogPanel {
public:
    static constexpr float WIDTH = 1040.0f;
    static constexpr float HEIGHT = 640.0f;
    static constexpr int VARIANTS = 3;  // Schieber, Coiffeur, Differenzler

    StatisticDialogController(UiLayer& layer, Preferences& preferences, const Localisation& texts);
    ~StatisticDialogController() override;

    void Show();
    void Hide();
    // Fills every text from the stored counters.
    void ShowData();
    // Clears the counters and best scores and saves; the dialog shows the zeros.
    void Reset();

    // Row v (0 Schieber, 1 Coiffeur, 2 Differenzler): games, won, lost, rounds, network rounds.
    const std::array<TextElement*, 6>& Row(int variant) const { return rows.at(variant); }
    // Coiffeur, then Differenzler of 8, 12 and 16 rounds: the label and the value.
    const std::vector<std::pair<TextElement*, TextElement*>>& BestScores() const { return best; }
    UiButton& ResetButton() const { return *resetButton; }
    UiButton& CloseButton() const { return *closeButton; }
    ConfirmDialog& ResetQuestion() const { return *question; }
    std::function<void()> onHidden;

    // Every stored key the dialog shows (and the reset clears).
    static std::vector<std::string_view> CounterKeys();
    // A best score as shown: "–" while there is none (-1).
    static std::string ScoreText(int score);

private:
    Preferences& preferences;
    const Localisation& texts;
    std::vector<TextElement*> headers;
    std::array<std::array<TextElement*, 6>, VARIANTS> rows{};
    TextElement* bestHeader = nullptr;
    std::vector<std::pair<TextElement*, TextElement*>> best;
    UiButton* resetButton = nullptr;
    UiButton* closeButton = nullptr;
    std::unique_ptr<ConfirmDialog> question;
};

}  // namespace varnok
