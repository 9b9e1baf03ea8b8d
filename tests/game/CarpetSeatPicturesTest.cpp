// Trust symbols and avatars on the carpet, drawn from what the client knows of each seat:
// nothing offline; online each beside its seat's name, seen from the own seat.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "GameTestSupport.h"
#include "render/ImageFiles.h"
#include "table/TableLayout.h"

namespace varnok {
namespace {

namespace fs = std::filesystem;

Rect WorldRect(const SceneObject& object) {
    const Rect local = object.LocalPictureRect();
    const Vec3 a = object.TransformPoint({local.xMin, local.yMin, 0.0f});
    const Vec3 b = object.TransformPoint({local.xMax, local.yMax, 0.0f});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

Rect Carpet(test::HeadlessGame& game) {
    const TableGeometry& g = game.session->Table().Cards().Geometry();
    const Vec3 c = g.carpetCenter;
    return {c.x - g.carpetWidth / 2, c.y - g.carpetHeight / 2, c.x + g.carpetWidth / 2, c.y + g.carpetHeight / 2};
}

bool Inside(const Rect& inner, const Rect& outer) {
    return inner.xMin >= outer.xMin - 1e-3f && inner.xMax <= outer.xMax + 1e-3f && inner.yMin >= outer.yMin - 1e-3f &&
           inner.yMax <= outer.yMax + 1e-3f;
}

// Waits, in real time, until every fetch has been handed over.
bool FetchesDone(test::HeadlessGame& game) {
    for (int i = 0; i < 500 && game.session->Pictures().Pending(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        game.Frames(1);
    }
    return !game.session->Pictures().Pending();
}

TEST(CarpetSeatPicturesTest, TrustLevelsPickTheSymbolAndItStandsBesideItsSeatsNameFromTheOwnSeat) {
    test::HeadlessGame game(3);
    CarpetLabels& labels = game.session->Labels();
    GameController& client = game.Client();
    game.Frames(50);
    // Offline the client knows no trust levels and no avatars.
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(labels.Smiley(i).IsActive());
        EXPECT_FALSE(labels.Avatar(i).IsActive());
    }
    const struct {
        int level, picture;
    } cases[] = {{100, 0}, {80, 0}, {79, 1}, {50, 1}, {49, 2}, {0, 2}};
    const float turn[4] = {0.0f, -90.0f, 0.0f, 90.0f};
    for (const int me : {0, 2}) {
        client.myPlayerNumber = me;
        for (int seat = 0; seat < 4; ++seat) {
            for (const auto& c : cases) {
                client.SetTrustLevel(seat, c.level);
                const SceneObject& smiley = labels.Smiley(seat);
                ASSERT_TRUE(smiley.IsActive()) << c.level;
                EXPECT_EQ(smiley.GetPicture().index, c.picture) << "level " << c.level;
            }
            const int r = client.GetRelativePlayer(seat);
            const SceneObject& smiley = labels.Smiley(seat);
            const TextElement& name = labels.NameLabel(r);
            // Beside the name, clear of its text, on the carpet, turned as the name is.
            const Vec2 d = smiley.Position().XY() - name.Position().XY();
            const float gap = labels.GetWidth(r) / 2 + CarpetLabels::SMILEY_SIZE;
            EXPECT_NEAR(std::abs(r % 2 == 0 ? d.x : d.y), gap, 1e-3f) << "seat " << seat << " at " << r;
            EXPECT_NEAR(r % 2 == 0 ? d.y : d.x, 0.0f, 1e-3f);
            EXPECT_TRUE(Inside(WorldRect(smiley), Carpet(game))) << "seat " << seat;
            EXPECT_NEAR(smiley.LocalTurn(), turn[r], 1e-3f);
        }
    }
    // No level, or one outside 0 to 100, takes the symbol away.
    client.SetTrustLevel(1, std::nullopt);
    EXPECT_FALSE(labels.Smiley(1).IsActive());
    client.SetTrustLevel(2, 101);
    EXPECT_FALSE(labels.Smiley(2).IsActive());
    EXPECT_FALSE(client.TrustLevel(2).has_value());
    EXPECT_TRUE(labels.Smiley(3).IsActive());
}

TEST(CarpetSeatPicturesTest, AnAvatarIsOneUnitSquareWhateverItsImageAndAFailedOneChangesNothing) {
    const fs::path dir = fs::path(testing::TempDir()) / ("varnok-avatar-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    RgbaImage wide(200, 100);
    for (std::size_t i = 0; i < wide.pixels.size(); ++i) wide.pixels[i] = i % 4 == 3 ? 255 : 120;
    ASSERT_TRUE(SavePng(wide, dir / "wide.png"));
    std::ofstream(dir / "text.png") << "not an image";

    test::HeadlessGame game(3);
    CarpetLabels& labels = game.session->Labels();
    GameController& client = game.Client();
    client.SetAvatar(1, (dir / "wide.png").string());
    ASSERT_TRUE(FetchesDone(game));
    const SceneObject& avatar = labels.Avatar(1);
    ASSERT_TRUE(avatar.IsActive());
    const Rect at = WorldRect(avatar);
    EXPECT_NEAR(at.xMax - at.xMin, 1.0f, 1e-3f);
    EXPECT_NEAR(at.yMax - at.yMin, 1.0f, 1e-3f);
    EXPECT_TRUE(Inside(at, Carpet(game)));
    const Vec3 place = avatar.Position();

    // A missing file, a file that is no image and a server that does not answer leave it as it was.
    for (const std::string bad : {(dir / "missing.png").string(), "file://" + (dir / "text.png").string(),
                                  std::string("http://127.0.0.1:1/avatar.png")}) {
        client.SetAvatar(1, bad);
        ASSERT_TRUE(FetchesDone(game)) << bad;
        EXPECT_TRUE(avatar.IsActive()) << bad;
        EXPECT_EQ(avatar.Position().x, place.x) << bad;
    }
    // A removal wins over an answer still on its way.
    client.SetAvatar(3, (dir / "wide.png").string());
    client.SetAvatar(3, "");
    ASSERT_TRUE(FetchesDone(game));
    EXPECT_FALSE(labels.Avatar(3).IsActive());
    client.SetAvatar(1, "");
    EXPECT_FALSE(avatar.IsActive());
    fs::remove_all(dir);
}

}  // namespace
}  // namespace varnok
