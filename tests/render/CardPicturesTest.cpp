// The card picture sets: deck elements per creation index, the suit mapping, plain faces.
#include "render/CardPictures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <string>

namespace varnok {
namespace {

namespace fs = std::filesystem;

bool DeckInstalled() {
    return fs::exists(CardPictures::DefaultDeckRoot() / CardPictures::FRENCH_DECK) &&
           fs::exists(CardPictures::DefaultDeckRoot() / CardPictures::GERMAN_DECK);
}

// Counts opaque pixels whose ink is clearly of one hue.
struct InkCount {
    int red = 0, green = 0, dark = 0;
};
InkCount CountInk(const RgbaImage& image) {
    InkCount n;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const RgbaPixel p = image.At(x, y);
            if (p.a < 200) continue;
            if (p.r > 150 && p.g < 90 && p.b < 90) ++n.red;
            if (p.g > 90 && p.r < 90 && p.b < 90) ++n.green;
            if (p.r < 60 && p.g < 60 && p.b < 60) ++n.dark;
        }
    return n;
}

std::size_t Hash(const RgbaImage& image) {
    return std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(image.pixels.data()), image.pixels.size()));
}

fs::path FreshDir(const std::string& tag) {
    std::random_device random;
    auto dir = fs::temp_directory_path() / ("varnok-cards-" + tag + "-" + std::to_string(random()));
    fs::create_directories(dir);
    return dir;
}

TEST(CardPicturesTest, ElementIdsFollowTheCreationOrder) {
    const auto source = CardPictures::SourceForSet("carddesk_0");
    ASSERT_TRUE(source);
    const std::pair<int, const char*> cases[] = {
        {0, "6_spade"},  {4, "10_spade"}, {5, "jack_spade"}, {6, "queen_spade"}, {7, "king_spade"},
        {8, "1_spade"},  {9, "6_heart"},  {17, "1_heart"},   {23, "jack_club"},  {27, "6_diamond"},
        {35, "1_diamond"}, {36, "back"},  {37, ""},          {-1, ""},
    };
    for (const auto& [index, id] : cases) EXPECT_EQ(CardPictures::ElementId(*source, index), id) << index;
    // The German deck names its Unter and Ober "jack" and "queen", like the French one.
    const auto german = CardPictures::SourceForSet("carddesk_2");
    ASSERT_TRUE(german);
    EXPECT_EQ(CardPictures::ElementId(*german, 15), "queen_heart");
    // The Swiss deck: a rose, b shield, c acorn, d bell.
    const auto swiss = CardPictures::SourceForSet("carddesk_1");
    ASSERT_TRUE(swiss);
    const std::pair<int, const char*> swissCases[] = {
        {0, "6_rose"}, {13, "10_shield"}, {23, "jack_acorn"}, {33, "queen_bell"}, {35, "1_bell"}, {36, "back"}};
    for (const auto& [index, id] : swissCases) EXPECT_EQ(CardPictures::ElementId(*swiss, index), id) << index;
    EXPECT_FALSE(CardPictures::SourceForSet("carddesk_3"));
}

class DeckTest : public testing::TestWithParam<const char*> {};

TEST_P(DeckTest, AllFacesAndTheBackComeFromTheDeck) {
    if (!DeckInstalled()) GTEST_SKIP() << "card decks not installed";
    CardPictures pictures(GetParam());
    EXPECT_TRUE(pictures.FromDeck());
    EXPECT_EQ(pictures.DrawnCount(), 0);
    std::set<std::size_t> seen;
    for (int i = 0; i < CardPictures::PICTURE_COUNT; ++i) {
        const RgbaImage& image = pictures.Picture(i);
        ASSERT_EQ(image.width, CardPictures::NATIVE_WIDTH) << i;
        ASSERT_EQ(image.height, CardPictures::NATIVE_HEIGHT) << i;
        // The frame fills the picture: opaque in the middle and near each edge's centre.
        EXPECT_EQ(image.At(image.width / 2, image.height / 2).a, 255) << i;
        EXPECT_EQ(image.At(image.width / 2, 3).a, 255) << i;
        EXPECT_EQ(image.At(image.width / 2, image.height - 4).a, 255) << i;
        EXPECT_EQ(image.At(3, image.height / 2).a, 255) << i;
        EXPECT_EQ(image.At(image.width - 4, image.height / 2).a, 255) << i;
        seen.insert(Hash(image));
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(CardPictures::PICTURE_COUNT)) << "two pictures are the same";
    for (int c = 0; c < 4; ++c) {
        const RgbaImage& sign = pictures.SuitSign(c);
        EXPECT_EQ(sign.width, CardPictures::NATIVE_SIGN_SIZE);
        EXPECT_EQ(sign.height, CardPictures::NATIVE_SIGN_SIZE);
        EXPECT_GT(sign.At(sign.width / 2, sign.height / 2).a, 0) << c;
    }
}

TEST_P(DeckTest, ScaleChangesThePixelSize) {
    if (!DeckInstalled()) GTEST_SKIP() << "card decks not installed";
    CardPictures pictures(GetParam(), CardPictures::DefaultDeckRoot(), 0.5f);
    EXPECT_EQ(pictures.Picture(0).width, 72);
    const int generation = pictures.Generation();
    EXPECT_FALSE(pictures.SetScale(0.5f));
    EXPECT_EQ(pictures.Generation(), generation);
    EXPECT_TRUE(pictures.SetScale(1.5f));
    EXPECT_GT(pictures.Generation(), generation);
    EXPECT_EQ(pictures.Picture(17).width, 216);
    EXPECT_EQ(pictures.Picture(17).height, 336);
    EXPECT_EQ(pictures.SuitSign(1).width, 72);
    EXPECT_TRUE(pictures.FromDeck());
    EXPECT_FALSE(pictures.SetScale(0.0f));
    EXPECT_FALSE(pictures.SetScale(-1.0f));
    EXPECT_FALSE(pictures.SetScale(CardPictures::MAX_SCALE * 2));
    EXPECT_FALSE(pictures.SetScale(std::nanf("")));
    EXPECT_EQ(pictures.Picture(17).width, 216);
}

// A large deck takes most of a second for all its pictures: each is drawn when first asked for,
// and again after a change of scale.
TEST_P(DeckTest, EachPictureIsDrawnWhenFirstAskedFor) {
    if (!DeckInstalled()) GTEST_SKIP() << "card decks not installed";
    CardPictures pictures(GetParam());
    EXPECT_EQ(pictures.RenderedCount(), 0);
    EXPECT_TRUE(pictures.FromDeck()) << "known before anything is drawn";
    const std::size_t first = Hash(pictures.Picture(8));
    EXPECT_EQ(pictures.RenderedCount(), 1);
    EXPECT_EQ(Hash(pictures.Picture(8)), first);
    EXPECT_EQ(pictures.RenderedCount(), 1);
    pictures.Picture(36);
    EXPECT_EQ(pictures.RenderedCount(), 2);
    ASSERT_TRUE(pictures.SetScale(0.5f));
    EXPECT_EQ(pictures.RenderedCount(), 0);
    EXPECT_EQ(pictures.Picture(8).width, CardPictures::NATIVE_WIDTH / 2);
    EXPECT_EQ(pictures.RenderedCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(InstalledDecks, DeckTest, testing::Values("carddesk_0", "carddesk_2"));

// Colour a is spade (leaf), b heart, c club (acorn), d diamond (bell). The tens show the most
// marks, so their ink tells the suit.
TEST(CardPicturesTest, SuitMappingShowsInTheInk) {
    if (!DeckInstalled()) GTEST_SKIP() << "card decks not installed";
    CardPictures french("carddesk_0");
    const int ten = 4;
    const InkCount spade = CountInk(french.Picture(0 * 9 + ten)), heart = CountInk(french.Picture(1 * 9 + ten)),
                   club = CountInk(french.Picture(2 * 9 + ten)), diamond = CountInk(french.Picture(3 * 9 + ten));
    EXPECT_GT(spade.dark, 500);
    EXPECT_LT(spade.red, 20);
    EXPECT_GT(heart.red, 500);
    EXPECT_GT(club.dark, 500);
    EXPECT_LT(club.red, 20);
    EXPECT_GT(diamond.red, 300);

    CardPictures german("carddesk_2");
    const InkCount leaf = CountInk(german.Picture(0 * 9 + ten)), rot = CountInk(german.Picture(1 * 9 + ten));
    EXPECT_GT(leaf.green, 1000);
    EXPECT_GT(rot.red, 1000);
    EXPECT_LT(rot.green, leaf.green / 10);
}

TEST(CardPicturesTest, MissingDeckDrawsPlainFacesAndSaysSoOnce) {
    const fs::path nowhere = FreshDir("missing") / "no-such-root";
    testing::internal::CaptureStderr();
    CardPictures first("carddesk_2", nowhere);
    CardPictures second("carddesk_2", nowhere);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.find("cannot read the card deck"), said.rfind("cannot read the card deck")) << said;
    EXPECT_NE(said.find("cannot read the card deck"), std::string::npos) << said;

    EXPECT_FALSE(first.FromDeck());
    EXPECT_EQ(first.DrawnCount(), CardPictures::PICTURE_COUNT);
    std::set<std::size_t> seen;
    for (int i = 0; i < CardPictures::PICTURE_COUNT; ++i) {
        const RgbaImage& image = first.Picture(i);
        ASSERT_EQ(image.width, CardPictures::NATIVE_WIDTH);
        ASSERT_EQ(image.height, CardPictures::NATIVE_HEIGHT);
        EXPECT_EQ(image.At(image.width / 2, image.height / 2).a, 255) << i;
        seen.insert(Hash(image));
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(CardPictures::PICTURE_COUNT));
    // The big middle mark carries the colour: green leaf, red heart.
    EXPECT_GT(CountInk(first.Picture(0)).green, 300);
    EXPECT_GT(CountInk(first.Picture(9)).red, 300);
    EXPECT_TRUE(first.SetScale(2.0f));
    EXPECT_EQ(first.Picture(36).height, 2 * CardPictures::NATIVE_HEIGHT);
}

TEST(CardPicturesTest, UnknownSetDrawsPlainFaces) {
    testing::internal::CaptureStderr();
    CardPictures pictures("carddesk_42", FreshDir("unknown"));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("carddesk_42"), std::string::npos) << said;
    EXPECT_EQ(pictures.DrawnCount(), CardPictures::PICTURE_COUNT);
    EXPECT_FALSE(pictures.Picture(0).Empty());
    EXPECT_TRUE(pictures.Picture(37).Empty());
    EXPECT_TRUE(pictures.SuitSign(4).Empty());
    EXPECT_FALSE(pictures.SuitSign(3).Empty());
}

TEST(CardPicturesTest, CorruptDeckFileFallsBack) {
    const fs::path root = FreshDir("corrupt");
    fs::create_directories(root / CardPictures::FRENCH_DECK);
    std::ofstream(root / CardPictures::FRENCH_DECK / "french.svgz") << "\x1f\x8b this is not gzip at all";
    testing::internal::CaptureStderr();
    CardPictures pictures("carddesk_0", root);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("cannot read the card deck"), std::string::npos) << said;
    EXPECT_EQ(pictures.DrawnCount(), CardPictures::PICTURE_COUNT);
    fs::remove_all(root);
}

// A hand-made deck: one card drawn on the page, two kept in <defs>, one of them with an ornament
// hanging below its frame, the rest missing. Each picture must be exactly its card's frame.
TEST(CardPicturesTest, PartialDeckUsesWhatItHasAndFramesEachCard) {
    const fs::path root = FreshDir("partial");
    fs::create_directories(root / CardPictures::FRENCH_DECK);
    std::ofstream(root / CardPictures::FRENCH_DECK / "index.desktop") << "[KDE Backdeck]\nSVG=cards.svg\n";
    std::ofstream(root / CardPictures::FRENCH_DECK / "cards.svg")
        << R"(<svg xmlns="http://www.w3.org/2000/svg" width="400" height="300">)"
        << R"(<defs><g id="7_spade"><rect width="72" height="112" fill="#0000ff"/>)"
        << R"(<circle cx="36" cy="150" r="20" fill="#00ff00"/></g>)"
        << R"(<g id="8_spade"><rect width="72" height="112" fill="#00ff00"/></g></defs>)"
        << R"(<rect id="6_spade" x="100" y="50" width="72" height="112" fill="#ff0000"/>)"
        << R"(<rect x="172" y="50" width="72" height="112" fill="#ffff00"/></svg>)";
    testing::internal::CaptureStderr();
    CardPictures pictures("carddesk_0", root);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("lacks"), std::string::npos) << said;
    EXPECT_EQ(said.find("7_spade"), std::string::npos) << said;
    EXPECT_EQ(pictures.DrawnCount(), CardPictures::PICTURE_COUNT - 3);
    struct Expect {
        int index;
        RgbaPixel colour;
    };
    for (const auto& [index, colour] : {Expect{0, {255, 0, 0, 255}}, Expect{1, {0, 0, 255, 255}},
                                        Expect{2, {0, 255, 0, 255}}}) {
        const RgbaImage& image = pictures.Picture(index);
        for (auto [x, y] : {std::pair{0, 0}, {image.width - 1, 0}, {0, image.height - 1},
                            {image.width - 1, image.height - 1}, {image.width / 2, image.height / 2}})
            EXPECT_EQ(image.At(x, y), colour) << "picture " << index << " at " << x << "," << y;
    }
    fs::remove_all(root);
}

}  // namespace
}  // namespace varnok
