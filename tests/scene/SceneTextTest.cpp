// Text elements and text metrics: widths as SDL2_ttf draws DejaVu Sans, in local units.
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "scene/Scene.h"
#include "scene/TextMetrics.h"

namespace varnok {
namespace {

// Opens the font the way a renderer does, independently of TextMetrics.
class RendererFont {
  public:
    RendererFont(int size, bool bold) {
        TTF_Init();
        font_ = TTF_OpenFont(TextMetrics::FontPath(bold).c_str(), size);
    }
    ~RendererFont() {
        if (font_) TTF_CloseFont(font_);
        TTF_Quit();
    }
    int Width(const std::string& text) const {
        int w = 0, h = 0;
        TTF_SizeUTF8(font_, text.c_str(), &w, &h);
        return w;
    }
    TTF_Font* get() const { return font_; }

  private:
    TTF_Font* font_ = nullptr;
};

struct Sample {
    const char* text;
    int fontSize;
    bool bold;
    float characterSize;
};

class TextWidthTest : public testing::TestWithParam<Sample> {};

TEST_P(TextWidthTest, EqualsWhatSdlTtfLaysOut) {
    const Sample& s = GetParam();
    RendererFont font(s.fontSize, s.bold);
    ASSERT_NE(font.get(), nullptr) << "fonts-dejavu-core is needed: " << TTF_GetError();

    Scene scene;
    TextElement& label = scene.CreateText("label", nullptr, s.text);
    label.SetFontSize(s.fontSize);
    label.SetBold(s.bold);
    label.SetCharacterSize(s.characterSize);

    const int pixels = font.Width(s.text);
    EXPECT_GT(pixels, 0);
    EXPECT_EQ(label.WidthInFontPixels(), pixels);
    EXPECT_FLOAT_EQ(label.GetWidth(), pixels * s.characterSize * 0.1f);
    EXPECT_FLOAT_EQ(label.GetHeight(), TTF_FontLineSkip(font.get()) * s.characterSize * 0.1f);
}

INSTANTIATE_TEST_SUITE_P(
    Samples, TextWidthTest,
    testing::Values(Sample{"Alexander+Bo", 30, false, 0.1f}, Sample{"AV Wa To", 40, false, 1.0f},
                    Sample{"Schieber 1000 Punkte", 24, true, 0.25f},
                    Sample{"Z\xC3\xBCrich \xC3\xA9t\xC3\xA9", 16, false, 10.0f},
                    Sample{"i", 12, false, 1.0f}));

TEST(SceneTextTest, WidthGrowsWithEveryCharacter) {
    Scene scene;
    TextElement& label = scene.CreateText("team", nullptr);
    label.SetFontSize(30);
    label.SetCharacterSize(0.1f);
    const std::string full = "Alexander+Bo";
    float previous = 0.0f;
    for (std::size_t n = 1; n <= full.size(); ++n) {
        label.SetText(full.substr(0, n));
        EXPECT_GT(label.GetWidth(), previous) << label.Text();
        previous = label.GetWidth();
    }
    label.SetBold(true);
    EXPECT_GT(label.GetWidth(), previous);
    label.SetText("");
    EXPECT_EQ(label.GetWidth(), 0.0f);
    EXPECT_EQ(label.GetHeight(), 0.0f);
}

TEST(SceneTextTest, CharactersWithoutGlyphAndBadBytesCountNothing) {
    TextMetrics& m = TextMetrics::Shared();
    ASSERT_TRUE(m.FontAvailable());
    const int ab = m.Width("AB", 30);
    EXPECT_EQ(m.Width("A\xEE\x80\x80"
                      "B",
                      30),
              ab);  // U+E000, private use: no glyph
    EXPECT_EQ(m.Width("A\xFF\xC3"
                      "B",
                      30),
              ab);  // not UTF-8
    EXPECT_EQ(m.Drawable("A\xEE\x80\x80"
                         "B\nC"),
              "AB\nC");
    EXPECT_EQ(m.Width("\xEE\x80\x80", 30), 0);
}

TEST(SceneTextTest, LinesAreMeasuredOneByOneAndAligned) {
    Scene scene;
    TextElement& label = scene.CreateText("result", nullptr, "abc\nlonger line");
    label.SetFontSize(20);
    label.SetCharacterSize(1.0f);
    TextElement& single = scene.CreateText("single", nullptr, "longer line");
    single.SetFontSize(20);
    single.SetCharacterSize(1.0f);
    EXPECT_EQ(label.GetWidth(), single.GetWidth());
    EXPECT_FLOAT_EQ(label.GetHeight(), 2 * single.GetHeight());

    const float w = label.GetWidth(), h = label.GetHeight();
    label.SetAlignment(TextAlignment::Center);
    EXPECT_EQ(label.LocalTextRect(), (Rect{-w / 2, -h / 2, w / 2, h / 2}));
    label.SetAlignment(TextAlignment::Right);
    label.SetVerticalAnchor(TextVerticalAnchor::Top);
    EXPECT_EQ(label.LocalTextRect(), (Rect{-w, -h, 0, 0}));
    label.SetAlignment(TextAlignment::Left);
    label.SetVerticalAnchor(TextVerticalAnchor::Bottom);
    EXPECT_EQ(label.LocalTextRect(), (Rect{0, 0, w, h}));
}

TEST(SceneTextTest, MissingFontFallsBackToAnEstimateAndSaysSoOnce) {
    TextMetrics& m = TextMetrics::Shared();
    ::setenv("VARNOK_FONT_DIR", "/nonexistent-font-dir", 1);
    testing::internal::CaptureStderr();
    // Point sizes no other test opens, so they are looked up afresh.
    const int w = m.LineWidth("abcd", 77);
    const int skip = m.LineSkip(78);
    const std::string said = testing::internal::GetCapturedStderr();
    ::unsetenv("VARNOK_FONT_DIR");

    EXPECT_EQ(w, static_cast<int>(std::lround(4 * TextMetrics::FALLBACK_ADVANCE * 77)));
    EXPECT_EQ(skip, static_cast<int>(std::lround(TextMetrics::FALLBACK_LINE_SKIP * 78)));
    EXPECT_NE(said.find("cannot load the font"), std::string::npos) << said;
    EXPECT_EQ(said.find("cannot load the font"), said.rfind("cannot load the font")) << said;
}

}  // namespace
}  // namespace varnok
