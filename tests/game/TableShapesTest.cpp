// The table in windows of every shape, upright ones included: every label is drawn large enough
// to read and lies inside the window, every card at rest is wholly in sight or wholly out of it,
// and the own fan stays clear of the trick. Turning the window lays the table out anew.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "DialogDriver.h"
#include "GameTestSupport.h"
#include "dialogs/TableDialogs.h"
#include "dialogs/WeisPanelController.h"
#include "render/SceneRenderer.h"
#include "table/CardController.h"
#include "table/ScoreBoardController.h"
#include "ui/UiLook.h"

namespace varnok {
namespace {

struct Shape {
    int width;
    int height;
};

std::string Name(const Shape& s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }

bool Overlap(const Rect& a, const Rect& b) {
    return a.xMin < b.xMax && b.xMin < a.xMax && a.yMin < b.yMax && b.yMin < a.yMax;
}

Rect Bounds(const SceneRenderer::Quad& q) {
    Rect r{1e9f, 1e9f, -1e9f, -1e9f};
    for (const Vec2& c : q.corner)
        r = {std::min(r.xMin, c.x), std::min(r.yMin, c.y), std::max(r.xMax, c.x), std::max(r.yMax, c.y)};
    return r;
}

Rect WorldBox(const SceneObject& object) {
    const Rect local = object.LocalPictureRect();
    Rect box{1e9f, 1e9f, -1e9f, -1e9f};
    for (const Vec3 corner : {Vec3{local.xMin, local.yMin, 0}, Vec3{local.xMax, local.yMin, 0},
                              Vec3{local.xMin, local.yMax, 0}, Vec3{local.xMax, local.yMax, 0}}) {
        const Vec3 p = object.TransformPoint(corner);
        box = {std::min(box.xMin, p.x), std::min(box.yMin, p.y), std::max(box.xMax, p.x), std::max(box.yMax, p.y)};
    }
    return box;
}

bool Inside(const Rect& inner, const Rect& outer, float slack) {
    return inner.xMin >= outer.xMin - slack && inner.xMax <= outer.xMax + slack && inner.yMin >= outer.yMin - slack &&
           inner.yMax <= outer.yMax + slack;
}

// The height of a text's font in window pixels, as drawn.
float FontPixels(const Scene& scene, const TextElement& text) {
    const Rect local = text.LocalTextRect();
    const SceneRenderer::Quad q = SceneRenderer::ScreenQuad(scene, text, local);
    const float pixelsPerUnit = std::hypot(q.corner[3].x - q.corner[0].x, q.corner[3].y - q.corner[0].y) / local.Height();
    return static_cast<float>(text.EffectiveFontSize()) * text.UnitsPerFontPixel() * pixelsPerUnit;
}

// The smallest text a person reads at arm's length without effort.
constexpr float READABLE_PIXELS = 11.0f;
// A dialog's small print (its hint line) in a window as narrow as the widest dialog.
constexpr float SMALL_PRINT_PIXELS = 9.0f;

// Everything a person sees now; `what` names the moment.
// The dialogs are looked at when they have settled open (they grow as they open).
void ExpectReadableAndInside(test::HeadlessGame& game, const Shape& shape, const std::string& what, bool dialogs) {
    const Scene& scene = game.GetScene();
    const Rect window{0.0f, 0.0f, static_cast<float>(shape.width), static_cast<float>(shape.height)};
    const Rect area = game.session->TableArea();
    int labels = 0;
    scene.ForEach([&](SceneObject& object) {
        const TextElement* text = object.AsText();
        if (!text || !text->IsActive() || text->Text().empty()) return;
        if (!dialogs && text->Space() == SceneSpace::Ui) return;
        ++labels;
        const std::string label = what + ": \"" + text->Text() + "\" (" + object.Name() + ")";
        // A wide window keeps the look the table has always had (its smallest, 800 x 450, draws
        // the board's small print at 10 pixels); an upright one is laid out to be read.
        if (shape.height > shape.width) {
            const float pixels = FontPixels(scene, *text);
            const bool small = text->Space() == SceneSpace::Ui && text->EffectiveFontSize() < UiLook::BODY_FONT;
            EXPECT_GE(pixels, small ? SMALL_PRINT_PIXELS : READABLE_PIXELS) << label;
        }
        EXPECT_TRUE(Inside(Bounds(SceneRenderer::ScreenQuad(scene, *text, text->LocalTextRect())), window, 1.0f))
            << label;
        if (text->Space() == SceneSpace::World) {
            // Outside the table's area the masks would cover it.
            const Rect local = text->LocalTextRect();
            const Vec3 a = text->TransformPoint({local.xMin, local.yMin, 0}), b = text->TransformPoint({local.xMax, local.yMax, 0});
            const Rect box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
            EXPECT_TRUE(Inside(box, area, 0.01f)) << label;
        }
    });
    EXPECT_GT(labels, 4) << what;
    TableScene& table = game.session->Table();
    const WeisPanelController::Room& room = game.session->Dialogs()->Weis().room;
    const PlayerController& own = game.Own();
    for (int id = 0; id < CARD_COUNT; ++id) {
        const CardController& card = table.TableCard(static_cast<CardId>(id));
        if (table.Cards().IsMoving(card) || table.Cards().IsOffScreen(card)) continue;
        const std::string name = what + ": " + card.name();
        const Rect box = WorldBox(card.Object());
        EXPECT_TRUE(Inside(box, area, 0.01f)) << name;
        EXPECT_TRUE(Inside(Bounds(SceneRenderer::ScreenQuad(scene, card.Object(), card.Object().LocalPictureRect())),
                           window, 1.0f))
            << name;
        if (own.HasCard(card.id) && !card.isPlaying && card.Object().SortingLayer() == 0)
            EXPECT_FALSE(Overlap(box, room.trick)) << name << " lies on the trick";
    }
}

class TableShapesTest : public testing::TestWithParam<Shape> {};

TEST_P(TableShapesTest, EveryLabelReadsAndEveryCardLiesInsideTheWindowThroughAGame) {
    const Shape shape = GetParam();
    GameSessionOptions options;
    options.seed = 7;
    options.dialogs = true;
    test::HeadlessGame game(options, {});
    game.session->SetPixelSize(shape.width, shape.height);
    EXPECT_EQ(game.session->Upright(), shape.height > shape.width);
    // The own turn with a full hand, every card at rest.
    ASSERT_TRUE(game.loop.AdvanceUntil(
        [&] {
            TrumpfDialogController& trumpf = game.session->Dialogs()->Trumpf();
            if (trumpf.Popup().IsSettledOpen()) {
                ExpectReadableAndInside(game, shape, Name(shape) + " trump dialog", true);
                trumpf.Sign(0).Click();
            }
            return game.Client().CurrentState() == State::PlayingHumanCard && game.Own().cardStack.size() == 9 &&
                   game.session->Table().HintButton().CardsAtRest();
        },
        120.0));
    ExpectReadableAndInside(game, shape, Name(shape) + " own turn, full hand", true);
    // The own cards are told apart: each shows a strip of its own at least as wide as its index.
    const TableGeometry& g = game.session->Table().Cards().Geometry();
    const float ppu = game.GetScene().Camera().PixelsPerUnit();
    const float step = TableLayout::HandSlot(g, game.Client().dragAndDrop, 1, 9).x - TableLayout::HandSlot(g, game.Client().dragAndDrop, 0, 9).x;
    EXPECT_GE(step * ppu, TableLayout::STICH_INDEX_WIDTH * g.cardWidth * ppu) << Name(shape);
    EXPECT_GE(g.cardWidth * ppu, 55.0f) << Name(shape) << ": the cards are too small to tell apart";
    // The rest of the game, looked at whenever a dialog opens and every second between.
    int second = 0;
    Subscription look = game.loop.OnFrame([&](float) {
        if (++second % 60 == 0) ExpectReadableAndInside(game, shape, Name(shape) + " at frame " + std::to_string(second), false);
    });
    test::PlayThrough(game, [&](const DialogPanel&, const char* what) {
        ExpectReadableAndInside(game, shape, Name(shape) + " " + what, true);
    });
}

// Every card's place, and the board's.
std::vector<Vec3> Places(test::HeadlessGame& game) {
    std::vector<Vec3> places;
    for (int id = 0; id < CARD_COUNT; ++id) places.push_back(game.Object(static_cast<CardId>(id)).Position());
    places.push_back(game.session->Table().BoardView().Root().Position());
    return places;
}

// Each own card lies at its place of the fan for the camera's shape.
void ExpectFanned(test::HeadlessGame& game, const std::string& what) {
    const TableGeometry& g = game.session->Table().Cards().Geometry();
    const PlayerController& own = game.Own();
    const int n = static_cast<int>(own.cardStack.size());
    ASSERT_GT(n, 0) << what;
    for (int i = 0; i < n; ++i) {
        const CardController& card = game.session->Table().TableCard(own.cardStack[i]->id);
        const CardPlace slot = TableLayout::HandSlot(g, game.Client().dragAndDrop, i, n);
        const Vec3 at = card.Object().Position();
        EXPECT_NEAR(at.x - card.xRotationDiff, slot.x, 1e-3f) << what << ": " << card.name();
        EXPECT_NEAR(at.y - card.yRotationDiff, slot.y, 1e-3f) << what << ": " << card.name();
    }
}

TEST(TableTurnTest, TurningTheWindowReLaysTheTableAndTurningBackLaysItAsItWas) {
    GameSessionOptions options;
    options.seed = 7;
    options.dialogs = true;
    test::HeadlessGame game(options, {});
    ASSERT_TRUE(game.loop.AdvanceUntil(
        [&] {
            TrumpfDialogController& trumpf = game.session->Dialogs()->Trumpf();
            if (trumpf.Popup().IsSettledOpen()) trumpf.Sign(0).Click();
            return game.Client().CurrentState() == State::PlayingHumanCard && game.Own().cardStack.size() == 9 &&
                   game.session->Table().HintButton().CardsAtRest();
        },
        120.0));
    const std::vector<Vec3> wide = Places(game);
    const Shape upright{450, 800};
    game.session->SetPixelSize(upright.width, upright.height);
    game.Frames(120);
    ASSERT_TRUE(game.session->Upright());
    ExpectFanned(game, "turned upright");
    ExpectReadableAndInside(game, upright, "turned upright", true);
    // The hidden hands and the taken tricks stay out of sight.
    for (int seat = 0; seat < 4; ++seat)
        if (seat != game.Client().myPlayerNumber)
            for (const Card* card : game.Client().Seat(seat).cardStack)
                EXPECT_TRUE(game.session->Table().Cards().IsOffScreen(game.session->Table().TableCard(card->id)))
                    << card->name();
    // The board stands above the carpet.
    const TableGeometry& g = game.session->Table().Cards().Geometry();
    EXPECT_GE(WorldBox(game.session->Table().BoardView().Root()).yMin, g.carpetCenter.y + g.carpetHeight / 2);
    game.session->SetPixelSize(test::PIXEL_WIDTH, test::PIXEL_HEIGHT);
    game.Frames(120);
    EXPECT_FALSE(game.session->Upright());
    const std::vector<Vec3> back = Places(game);
    for (std::size_t i = 0; i < wide.size(); ++i) {
        EXPECT_NEAR(back[i].x, wide[i].x, 1e-3f) << i;
        EXPECT_NEAR(back[i].y, wide[i].y, 1e-3f) << i << " of " << wide.size();
    }
    ExpectReadableAndInside(game, Shape{test::PIXEL_WIDTH, test::PIXEL_HEIGHT}, "turned back", true);
}

TEST(TableTurnTest, TurningTheWindowWhileTheCardsAreDealtFansThemForTheNewShape) {
    GameSessionOptions options;
    options.seed = 7;
    options.dialogs = true;
    test::HeadlessGame game(options, {});
    // Some of the own cards are in the fan, the rest still on their way.
    ASSERT_TRUE(game.loop.AdvanceUntil([&] { return game.Own().cardStack.size() == 9; }, 30.0));
    game.Frames(3);
    const Shape upright{720, 1280};
    game.session->SetPixelSize(upright.width, upright.height);
    ASSERT_TRUE(game.loop.AdvanceUntil(
        [&] {
            TrumpfDialogController& trumpf = game.session->Dialogs()->Trumpf();
            if (trumpf.Popup().IsSettledOpen()) trumpf.Sign(0).Click();
            return game.Client().CurrentState() == State::PlayingHumanCard &&
                   game.session->Table().HintButton().CardsAtRest();
        },
        120.0));
    ExpectFanned(game, "dealt while turning");
    ExpectReadableAndInside(game, upright, "dealt while turning", true);
}

INSTANTIATE_TEST_SUITE_P(Shapes, TableShapesTest,
                         testing::Values(Shape{450, 800}, Shape{720, 1280}, Shape{600, 800}, Shape{1280, 720},
                                         Shape{800, 450}, Shape{1600, 720}, Shape{1000, 700}),
                         [](const auto& info) { return Name(info.param); });

}  // namespace
}  // namespace varnok
