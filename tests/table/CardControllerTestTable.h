// A table of real cards and seats on a headless scene under a virtual clock, with a small host.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "scene/FrameLoop.h"
#include "platform/Preferences.h"
#include "scene/Scene.h"
#include "rules/CardDesk.h"
#include "rules/GameContext.h"
#include "rules/Spiel.h"
#include "rules/Stich.h"
#include "table/CardController.h"
#include "table/TablePlayerController.h"

namespace varnok::test {

inline constexpr float EPS = 1e-4f;

// The host plays a chosen own card the way the client does: HumanCardPlayed, out of the hand,
// upright, onto the table.
class CardTable : public CardTableHost, public GameContext {
public:
    // Switches the cards read when they are created ("DragAndDrop") and the card speed.
    explicit CardTable(std::initializer_list<std::pair<std::string, std::string>> switches = {},
                       float cardSpeed = 10.0f, int cardType = 0) {
        for (const auto& [key, value] : switches) prefs.SetString(key, value);
        prefs.SetFloat(Keys::CARD_SPEED.name, cardSpeed);  // as stored, out of range too
        scene.Camera().SetDesignSize(geometry.screenWidth, geometry.screenHeight);
        scene.Camera().SetPixelSize(1780, 1000);  // 100 pixels per unit
        desk = std::make_unique<CardDesk>(cardType, "SchieberScene",
                                          CardController::Factory(scene, loop, prefs, *this, cardType), 7);
        for (int s = 0; s < 4; ++s)
            seats[s] = std::make_unique<TablePlayerController>(s, s == 0 ? 0 : 1, this, *this, loop);
        NewSpiel("c");
    }

    void NewSpiel(const std::string& trumpf) {
        Spiel::Players players{};
        for (int s = 0; s < 4; ++s) players[s] = seats[s].get();
        spiel = std::make_unique<Spiel>(players, desk.get(), true, true);
        spiel->trumpfColor = spiel->originalTrumpfColor = TrumpfCode::FromText(trumpf);
        spiel->InitNewStich();
    }

    CardController& Card(const std::string& name) {
        return *static_cast<CardController*>(desk->GetCardByName(name));
    }
    TablePlayerController& Seat(int s) { return *seats[s]; }
    void Give(int s, const std::vector<std::string>& names) {
        for (const auto& n : names) seats[s]->AddCardToStack(&Card(n));
    }
    Stich& CurrentStich() { return *spiel->CurrentStich(); }
    std::vector<std::string> HandNames(int s) {
        std::vector<std::string> names;
        for (const auto* c : seats[s]->cardStack) names.push_back(c->name());
        return names;
    }

    // Screen pixels of a world point.
    Vec2 Screen(Vec3 world) const { return scene.Camera().WorldToScreen(world.XY()); }
    Vec2 ScreenOf(CardController& card) const { return Screen(card.Object().Position()); }

    // ---- CardTableHost
    State CurrentState() const override { return state; }
    bool IsDialogActive() const override { return dialog; }
    const TableGeometry& Geometry() const override { return geometry; }
    bool DragAndDrop() const override { return prefs.Get(Keys::DRAG_AND_DROP); }
    GameContext& Context() override { return *this; }
    void OnCardPlay(CardController& card) override {
        reports.push_back(&card);
        reportTimes.push_back(loop.Now());
    }
    bool OnHumanCardChosen(CardController& card) override {
        chosen.push_back(&card);
        if (refuse || state != State::PlayingHumanCard || !seats[0]->HasCard(card.id)) return false;
        state = State::HumanCardPlayed;
        seats[0]->RemoveCardfromStack(&card);
        card.RotateToBottomCenter(0.0f);
        return card.Play();
    }
    void PauseHint() override { ++hintPauses; }
    void ShowStichPoints() override { ++stichPointsShown; }

    // ---- GameContext
    Spiel* GetCurrentSpiel() override { return spiel.get(); }
    int GetGameType() const override { return 0; }
    bool ShowWinnerCardSetting() const override { return prefs.Get(Keys::SHOW_WINNER_CARD); }
    bool ShowBockCardTickSetting() const override { return prefs.Get(Keys::SHOW_BOCK_CARD_TICK); }
    bool IsBockCard(const varnok::Card& card) override { return bock.count(card.name()) > 0; }

    FrameLoop loop;
    Scene scene;
    Preferences prefs;
    TableGeometry geometry;
    State state = State::PlayingHumanCard;
    bool dialog = false;
    bool refuse = false;  // the client turns every chosen card down
    std::set<std::string> bock;
    std::vector<CardController*> reports;
    std::vector<double> reportTimes;
    std::vector<CardController*> chosen;
    int hintPauses = 0;
    int stichPointsShown = 0;
    std::unique_ptr<CardDesk> desk;
    std::array<std::unique_ptr<TablePlayerController>, 4> seats;
    std::unique_ptr<Spiel> spiel;
};

// Where the middle of a card's bottom edge is.
inline Vec3 BottomCentre(const CardController& card) { return card.Anchor().Position(); }

inline bool Near(float a, float b) { return std::fabs(a - b) < EPS; }

inline ::testing::AssertionResult AnchorAt(const CardController& card, float x, float y) {
    const Vec3 a = BottomCentre(card);
    if (Near(a.x, x) && Near(a.y, y)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << card.name() << " bottom centre at (" << a.x << ", " << a.y
                                         << "), expected (" << x << ", " << y << ")";
}

}  // namespace varnok::test
