// The statistics the web service keeps for the signed-in player: three pages (Schieber,
// Coiffeur, Differenzler) of six rows, online and offline, with a clear state while loading or
// after a failure, and without sign-in the prompt and the sign-in button.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/DialogPanel.h"
#include "menu/ServerStatistics.h"

namespace varnok {

class Localisation;
class Preferences;
class WebService;

class ServerStatisticDialog : public DialogPanel {
public:
    static constexpr float WIDTH = 1120.0f;
    static constexpr float HEIGHT = 660.0f;
    static constexpr int COLUMNS = 7;

    ServerStatisticDialog(UiLayer& layer, Preferences& preferences, const Localisation& texts, WebService& service);
    ~ServerStatisticDialog() override;

    void Show();
    void Hide();
    void OnLeftSkip();
    void OnRightSkip();
    // Fills the page shown from what has arrived (or says what is missing).
    void ShowData();
    int CurrentPage() const { return currentPage; }

    // Row r's texts: period, games, won, lost, aborted, rating, trust level.
    const std::array<TextElement*, COLUMNS>& Row(int r) const { return rows.at(r); }
    TextElement& LoginText() const { return *loginText; }
    TextElement& BlockHeader(int block) const { return *blockHeaders.at(block); }
    UiButton& LoginButton() const { return *loginButton; }
    UiButton& LocalButton() const { return *localButton; }
    UiButton& LeftButton() const { return *leftButton; }
    UiButton& RightButton() const { return *rightButton; }
    UiButton& CloseButton() const { return *closeButton; }
    const StatisticLoader& Loader() const { return loader; }

    // The sign-in button: the menu closes this and opens the sign-in dialog.
    std::function<void()> onSignIn;
    // The counters of this device.
    std::function<void()> onLocal;
    std::function<void()> onHidden;

private:
    void ShowRows(bool on);

    Preferences& preferences;
    const Localisation& texts;
    StatisticLoader loader;
    std::vector<TextElement*> headers;
    std::array<TextElement*, 2> blockHeaders{};
    std::array<std::array<TextElement*, COLUMNS>, Statistics::ROWS> rows{};
    TextElement* loginText = nullptr;
    UiButton* loginButton = nullptr;
    UiButton* localButton = nullptr;
    UiButton* leftButton = nullptr;
    UiButton* rightButton = nullptr;
    UiButton* closeButton = nullptr;
    std::string pid;
    YearMonth current, last;
    int currentPage = 1;
};

}  // namespace varnok
