// Text widths as SDL2_ttf lays out DejaVu Sans, without any video subsystem.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>

struct _TTF_Font;

namespace varnok {

// Widths are font pixels at a point size: exactly what TTF_SizeUTF8 reports for the same
// font file opened with TTF_OpenFont(path, size) and default settings (kerning on, normal
// hinting), for the text after Drawable() has removed characters the font has no glyph for.
// When the font cannot be loaded every character counts FALLBACK_ADVANCE * size pixels and
// the line skip is FALLBACK_LINE_SKIP * size; this is said once on stderr.
class TextMetrics {
  public:
    static constexpr const char* REGULAR_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr const char* BOLD_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    static constexpr float FALLBACK_ADVANCE = 0.6f;
    static constexpr float FALLBACK_LINE_SKIP = 1.17f;

    // The process-wide instance; fonts are opened on first use and kept.
    static TextMetrics& Shared();

    // VARNOK_FONT_DIR, when set, replaces the folder of the two font files.
    static std::string FontPath(bool bold);

    // Width of one line (no '\n' handling) in pixels at pointSize.
    int LineWidth(std::string_view utf8, int pointSize, bool bold = false);
    // Width of the widest of the '\n'-separated lines.
    int Width(std::string_view utf8, int pointSize, bool bold = false);
    // Distance between baselines of two lines, in pixels.
    int LineSkip(int pointSize, bool bold = false);
    // The text without the characters the font has no glyph for (invalid UTF-8 bytes
    // included); the same text is returned when nothing is missing.
    std::string Drawable(std::string_view utf8, bool bold = false);
    // The part of one line (no '\n') that shows in a window of at most maxPixels at pointSize
    // placed at the line's start (alignment 0), middle (1) or end (2): its bytes [begin, end)
    // and, in advances at pointSize, where it starts and how wide it is, and the whole line's
    // advance. Widths here add glyph advances (kerning left out); whole characters only.
    struct LinePart {
        std::size_t begin = 0, end = 0;
        long offsetPixels = 0, widthPixels = 0, linePixels = 0;
    };
    LinePart Part(std::string_view utf8, int pointSize, bool bold, long maxPixels, int alignment);
    // False when the font file could not be opened (the fallback widths are in use).
    bool FontAvailable(bool bold = false);

    TextMetrics(const TextMetrics&) = delete;
    TextMetrics& operator=(const TextMetrics&) = delete;
    ~TextMetrics();

  private:
    TextMetrics();
    _TTF_Font* Font(int pointSize, bool bold);

    bool ttfReady_ = false;
    bool warned_ = false;
    std::map<std::pair<int, bool>, _TTF_Font*> fonts_;
};

}  // namespace varnok
