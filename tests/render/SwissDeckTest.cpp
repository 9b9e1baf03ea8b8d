// The Swiss deck drawn by our own code: every face distinct, each the card its name says.
#include "render/SwissDeck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "render/CardPictures.h"

namespace varnok {
namespace {

namespace fs = std::filesystem;

constexpr const char* SWISS = "carddesk_1";
constexpr int THUMB_W = 12, THUMB_H = 16;

// The names of the pictures in creation order, written out: colour a-d, six to ace.
std::string CardName(int index) {
    if (index == CardPictures::BACK_INDEX) return "back";
    static const char* ranks[9] = {"06", "07", "08", "09", "10", "20", "30", "40", "50"};
    return std::string(1, static_cast<char>('a' + index / 9)) + ranks[index % 9];
}

// Pixels of two equal-sized pictures that differ clearly in some channel.
int DifferingPixels(const RgbaImage& a, const RgbaImage& b) {
    int n = 0;
    for (std::size_t i = 0; i + 3 < a.pixels.size(); i += 4) {
        int most = 0;
        for (int c = 0; c < 4; ++c) most = std::max(most, std::abs(a.pixels[i + c] - b.pixels[i + c]));
        if (most > 48) ++n;
    }
    return n;
}

// The picture averaged down to 12 x 16 blocks of RGB.
std::vector<int> Thumb(const RgbaImage& image) {
    std::vector<int> thumb(THUMB_W * THUMB_H * 3, 0);
    std::vector<int> count(THUMB_W * THUMB_H, 0);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const int cell = (y * THUMB_H / image.height) * THUMB_W + x * THUMB_W / image.width;
            const RgbaPixel p = image.At(x, y);
            thumb[cell * 3] += p.r;
            thumb[cell * 3 + 1] += p.g;
            thumb[cell * 3 + 2] += p.b;
            ++count[cell];
        }
    for (int cell = 0; cell < THUMB_W * THUMB_H; ++cell)
        for (int c = 0; c < 3; ++c) thumb[cell * 3 + c] /= std::max(1, count[cell]);
    return thumb;
}

double Distance(const std::vector<int>& a, const std::vector<int>& b) {
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i) sum += std::abs(a[i] - b[i]);
    return sum / static_cast<double>(a.size());
}

fs::path ReferenceFile() { return fs::path(VARNOK_TEST_DATA_DIR) / "swiss-deck-thumbs.txt"; }

// "name hex" per line; the hex is the thumbnail's bytes.
std::vector<std::pair<std::string, std::vector<int>>> ReadReference() {
    std::vector<std::pair<std::string, std::vector<int>>> thumbs;
    std::ifstream in(ReferenceFile());
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string name, hex;
        fields >> name >> hex;
        std::vector<int> thumb;
        for (std::size_t i = 0; i + 1 < hex.size(); i += 2) thumb.push_back(std::stoi(hex.substr(i, 2), nullptr, 16));
        thumbs.emplace_back(name, thumb);
    }
    return thumbs;
}

fs::path Nowhere() {
    std::random_device random;
    return fs::temp_directory_path() / ("varnok-swiss-" + std::to_string(random())) / "no-deck-root";
}

TEST(SwissDeckTest, NeedsNoInstalledDeckAndDrawsEveryPictureAtEveryScale) {
    // Our own drawing: no deck folder is read, so a machine without any deck still has it.
    testing::internal::CaptureStderr();
    CardPictures pictures(SWISS, Nowhere());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(pictures.FromDeck());
    for (float scale : {1.0f, 2.5f}) {
        pictures.SetScale(scale);
        for (int i = 0; i < CardPictures::PICTURE_COUNT; ++i) {
            const RgbaImage& image = pictures.Picture(i);
            ASSERT_EQ(image.width, std::lround(CardPictures::NATIVE_WIDTH * scale)) << i;
            ASSERT_EQ(image.height, std::lround(CardPictures::NATIVE_HEIGHT * scale)) << i;
            // The card fills its frame: opaque in the middle and near every edge's centre.
            for (const auto [x, y] : {std::pair{image.width / 2, image.height / 2}, std::pair{image.width / 2, 2},
                                      std::pair{2, image.height / 2}, std::pair{image.width - 3, image.height / 2}})
                EXPECT_EQ(image.At(x, y).a, 255) << CardName(i) << " at " << x << "," << y;
        }
        EXPECT_EQ(pictures.DrawnCount(), 0) << scale;
    }
    for (int suit = 0; suit < 4; ++suit) EXPECT_FALSE(pictures.SuitSign(suit).Empty()) << suit;
}

// Each card differs clearly from the next rank of its suit and the same rank of the next suit,
// and matches its own stored thumbnail better than any other card's.
TEST(SwissDeckTest, EveryFaceIsDistinctAndMatchesItsOwnReference) {
    CardPictures pictures(SWISS, Nowhere());
    std::vector<std::vector<int>> thumbs;
    for (int i = 0; i < CardPictures::PICTURE_COUNT; ++i) thumbs.push_back(Thumb(pictures.Picture(i)));

    if (const char* out = std::getenv("VARNOK_WRITE_SWISS_REFERENCE"); out != nullptr && *out != '\0') {
        // Run with this set to a file after a deliberate change of the drawing; copy it over the
        // reference once the new pictures have been looked at.
        std::ofstream file(out);
        for (int i = 0; i < CardPictures::PICTURE_COUNT; ++i) {
            file << CardName(i) << ' ';
            char hex[3];
            for (int v : thumbs[i]) {
                std::snprintf(hex, sizeof hex, "%02x", v);
                file << hex;
            }
            file << '\n';
        }
    }

    for (int i = 0; i < CardPictures::FACE_COUNT; ++i) {
        const int nextRank = i % 9 == 8 ? i - 8 : i + 1;
        const int nextSuit = (i + 9) % CardPictures::FACE_COUNT;
        // Court figures of one rank share their costume; the suits they hold and the corners
        // tell them apart.
        for (int other : {nextRank, nextSuit, static_cast<int>(CardPictures::BACK_INDEX)})
            EXPECT_GT(DifferingPixels(pictures.Picture(i), pictures.Picture(other)), 1000)
                << CardName(i) << " looks like " << CardName(other);
    }

    const auto reference = ReadReference();
    ASSERT_EQ(reference.size(), static_cast<std::size_t>(CardPictures::PICTURE_COUNT)) << ReferenceFile();
    for (int i = 0; i < CardPictures::PICTURE_COUNT; ++i) {
        ASSERT_EQ(reference[i].first, CardName(i));
        ASSERT_EQ(reference[i].second.size(), thumbs[i].size()) << CardName(i);
        const double own = Distance(thumbs[i], reference[i].second);
        EXPECT_LT(own, 4.0) << CardName(i) << " has changed";
        for (int j = 0; j < CardPictures::PICTURE_COUNT; ++j)
            if (j != i)
                EXPECT_LT(own, Distance(thumbs[i], reference[j].second))
                    << CardName(i) << " is nearer to the picture of " << CardName(j);
    }
}

// Opaque pixels of the picture by the ink players know the suits by.
struct SuitInk {
    int red = 0, gold = 0, green = 0, black = 0;
};
SuitInk InkOf(const RgbaImage& image) {
    SuitInk ink;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const RgbaPixel p = image.At(x, y);
            if (p.a < 200) continue;
            if (p.r > 170 && p.g < 80 && p.b < 80) ++ink.red;
            if (p.r > 200 && p.g > 160 && p.b < 90) ++ink.gold;
            if (p.g > 90 && p.r < 110 && p.b < 80 && p.g > p.r) ++ink.green;
            if (p.r < 50 && p.g < 50 && p.b < 50) ++ink.black;
        }
    return ink;
}

// Colour a is Rosen (red), b Schilten (black chief on gold), c Eicheln (green cups), d Schellen
// (gold bells): the six of each suit shows its ink, and the suit's own sign does too.
TEST(SwissDeckTest, EachColourShowsItsSuit) {
    CardPictures pictures(SWISS, Nowhere());
    const SuitInk rose = InkOf(pictures.Picture(0)), shield = InkOf(pictures.Picture(9)),
                  acorn = InkOf(pictures.Picture(18)), bell = InkOf(pictures.Picture(27));
    EXPECT_GT(rose.red, 2 * std::max({shield.red, acorn.red, bell.red}));
    EXPECT_GT(acorn.green, 2 * std::max({rose.green, shield.green, bell.green}));
    // Every six has black indices; the shields add their black chiefs.
    EXPECT_GT(shield.black, rose.black + 1000);
    EXPECT_GT(bell.gold, 2 * rose.gold);
    EXPECT_GT(bell.gold, acorn.gold);

    const SuitInk signs[4] = {InkOf(pictures.SuitSign(0)), InkOf(pictures.SuitSign(1)), InkOf(pictures.SuitSign(2)),
                              InkOf(pictures.SuitSign(3))};
    EXPECT_GT(signs[0].red, signs[0].gold);
    EXPECT_GT(signs[1].black, 200);
    EXPECT_GT(signs[2].green, 100);
    EXPECT_GT(signs[3].gold, signs[3].red);
}

// A card lying turned on the table shows its far index upside down: the underline keeps a
// turned 6 from reading as a 9.
TEST(SwissDeckTest, ATurnedSixDoesNotReadAsANine) {
    CardPictures pictures(SWISS, Nowhere());
    for (int suit = 0; suit < 4; ++suit) {
        const RgbaImage& six = pictures.Picture(suit * 9);
        const RgbaImage& nine = pictures.Picture(suit * 9 + 3);
        // The six's top-left index seen from across the table (turned about the index's
        // centre) against the nine's, upright.
        const int left = 2, top = 5, width = 27, height = 32;
        int differing = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const RgbaPixel a = nine.At(left + x, top + y);
                const RgbaPixel b = six.At(left + width - 1 - x, top + height - 1 - y);
                if (std::abs(a.r - b.r) > 100) ++differing;
            }
        // Without the underline the two differ in about 60 pixels, with it in about 150.
        EXPECT_GT(differing, 110) << "suit " << suit;
    }
}

}  // namespace
}  // namespace varnok
