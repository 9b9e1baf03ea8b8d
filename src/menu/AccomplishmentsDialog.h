// Leaderboards and achievements from the web service: for each board the top entries and the
// player's own place, and for each of the six chains the progress of its three achievements.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "dialogs/DialogPanel.h"
#include "menu/WebService.h"

namespace varnok {

class Localisation;
class Preferences;

class AccomplishmentsDialog : public DialogPanel {
public:
    static constexpr float WIDTH = 1000.0f;
    static constexpr float HEIGHT = 640.0f;
    static constexpr int BOARDS = 4;
    static constexpr int TOP_ROWS = 8;
    static constexpr int CHAINS = 6;
    enum class Page { Leaderboards, Achievements };

    AccomplishmentsDialog(UiLayer& layer, const Localisation& texts, WebService& service);
    ~AccomplishmentsDialog() override;

    void Show(Page page);
    void Hide();
    void ShowBoard(int board);
    Page CurrentPage() const { return page; }
    int CurrentBoard() const { return board; }
    bool Loading() const { return loading > 0; }

    // Leaderboard row r: rank, name, score; the last row is the player's own.
    const std::array<TextElement*, 3>& BoardRow(int r) const { return boardRows.at(r); }
    // Chain c: its name and the three achievements' progress.
    const std::array<TextElement*, 4>& ChainRow(int c) const { return chainRows.at(c); }
    TextElement& StatusText() const { return *statusText; }
    UiButton& BoardsButton() const { return *boardsButton; }
    UiButton& AchievementsButton() const { return *achievementsButton; }
    UiButton& NextBoardButton() const { return *nextButton; }
    UiButton& CloseButton() const { return *closeButton; }

private:
    void ShowRows();
    void Failed(const std::string& error);

    const Localisation& texts;
    WebService& service;
    std::array<std::array<TextElement*, 3>, TOP_ROWS + 1> boardRows{};
    std::array<std::array<TextElement*, 4>, CHAINS> chainRows{};
    TextElement* boardTitle = nullptr;
    TextElement* statusText = nullptr;
    UiButton* boardsButton = nullptr;
    UiButton* achievementsButton = nullptr;
    UiButton* previousButton = nullptr;
    UiButton* nextButton = nullptr;
    UiButton* closeButton = nullptr;
    Page page = Page::Leaderboards;
    int board = 0;
    int loading = 0;
    Life life = NewLife();
};

}  // namespace varnok
