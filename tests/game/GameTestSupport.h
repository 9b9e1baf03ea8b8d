// A headless game session as the window runs it, and a person's pointer on it.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app/game/GameSession.h"
#include "app/game/GameWindow.h"
#include "scene/FrameLoop.h"
#include "platform/Localisation.h"
#include "platform/Preferences.h"
#include "scene/Scene.h"
#include "render/SdlWindow.h"
#include "rules/Card.h"
#include "rules/Spiel.h"
#include "scoring/ScoreBoardModel.h"
#include "table/CardController.h"
#include "table/TableLayout.h"
#include "table/TableScene.h"

namespace varnok::test {

constexpr int PIXEL_WIDTH = 1280;
constexpr int PIXEL_HEIGHT = 720;

// The session the window would show for the same seed, frame for frame.
struct HeadlessGame {
    explicit HeadlessGame(std::optional<std::uint64_t> seed, bool watch = false,
                          std::vector<std::pair<const char*, const char*>> settings = {}) {
        texts.Load(2);  // English, as the screenshot runs are told to use
        for (const auto& [key, value] : settings) preferences.SetString(key, value);
        GameSessionOptions options;
        options.seed = seed;
        options.watch = watch;
        session = std::make_unique<GameSession>(loop, preferences, texts, options);
        session->SetPixelSize(PIXEL_WIDTH, PIXEL_HEIGHT);
    }
    // A session with the given options (dialogs, variant) and integer settings.
    HeadlessGame(GameSessionOptions options, std::vector<std::pair<const char*, int>> settings, int language = 2) {
        texts.Load(language);
        for (const auto& [key, value] : settings) preferences.SetInt(key, value);
        session = std::make_unique<GameSession>(loop, preferences, texts, options);
        session->SetPixelSize(PIXEL_WIDTH, PIXEL_HEIGHT);
    }
    void Frames(long n) {
        for (long i = 0; i < n; ++i) loop.Advance(GameWindow::VIRTUAL_FRAME_SECONDS);
    }
    GameController& Client() { return session->Client(); }
    Scene& GetScene() { return session->GetScene(); }
    PlayerController& Own() { return Client().Seat(Client().myPlayerNumber); }
    SceneObject& Object(CardId id) { return session->Table().TableCard(id).Object(); }
    // The own card has left the fan for the trick: on its way there from the moment it is played,
    // or landed. The hand and the trick take it later, when the authority relays it.
    bool LeftTheFan(CardId id) {
        const CardController& card = session->Table().TableCard(id);
        const Spiel* spiel = Client().ScoreBoard().CurrentSpiel();
        const Stich* stich = spiel ? spiel->CurrentStich() : nullptr;
        if (!stich) return false;
        // Its place in the trick: where it lies once relayed, else after the cards there.
        int order = static_cast<int>(stich->cards.size()) + 1;
        for (int i = 0; i < static_cast<int>(stich->cards.size()); ++i)
            if (stich->cards[i]->id == id) order = i + 1;
        const auto place = TableLayout::StichPlace(session->Table().Cards().Geometry(), 0, order);
        return (card.isPlaying || card.isPlayed) && place &&
               std::abs(card.targetPosition.x - card.xRotationDiff - place->x) < 1e-4f &&
               std::abs(card.targetPosition.y - card.yRotationDiff - place->y) < 1e-4f;
    }
    // The authority has relayed the own card: the hand has let it go and the trick holds it.
    bool InTrick(CardId id) {
        const Spiel* spiel = Client().ScoreBoard().CurrentSpiel();
        const Stich* stich = spiel ? spiel->CurrentStich() : nullptr;
        return !Own().HasCard(id) && stich && stich->HasCard(id);
    }
    bool WaitFor(State state, double seconds = 120.0) {
        return loop.AdvanceUntil([&] { return Client().CurrentState() == state; }, seconds);
    }

    // A pointer event at a world point, with the screen point the window would report.
    PointerEvent Pointer(PointerPhase phase, Vec2 world) {
        PointerEvent event;
        event.phase = phase;
        event.world = world;
        event.screen = GetScene().Camera().WorldToScreen(world);
        return event;
    }
    // The own cards a press at their centre would take now.
    std::vector<CardId> PressableCards() {
        std::vector<CardId> found;
        for (const Card* card : Own().cardStack) {
            const Vec2 at = Object(card->id).Position().XY();
            if (session->Input().PlayableCardAt(at) == card->id) found.push_back(card->id);
        }
        return found;
    }
    // The same at a screen point, as the window reports a mouse in whole pixels.
    PointerEvent ScreenPointer(PointerPhase phase, Vec2 screen) {
        PointerEvent event;
        event.phase = phase;
        event.screen = screen;
        event.world = GetScene().Camera().ScreenToWorld(screen);
        return event;
    }
    // Presses on the pixel at the card's centre, drags it `pixelsUp` screen pixels up and
    // lets go.
    void DragCard(CardId id, float pixelsUp) {
        const Vec2 centre = GetScene().Camera().WorldToScreen(Object(id).Position().XY());
        const Vec2 start{std::round(centre.x), std::round(centre.y)};
        session->OnPointer(ScreenPointer(PointerPhase::Press, start));
        session->OnPointer(ScreenPointer(PointerPhase::Drag, {start.x, start.y + pixelsUp / 2}));
        session->OnPointer(ScreenPointer(PointerPhase::Drag, {start.x, start.y + pixelsUp}));
        session->OnPointer(ScreenPointer(PointerPhase::Release, {start.x, start.y + pixelsUp}));
    }

    Preferences preferences;
    Localisation texts;
    FrameLoop loop;
    std::unique_ptr<GameSession> session;
};

}  // namespace varnok::test
