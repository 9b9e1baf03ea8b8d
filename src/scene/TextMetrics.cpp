// Text measurement with SDL2_ttf (no video needed), with a documented fallback without the font.
#include "scene/TextMetrics.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <vector>

namespace varnok {

namespace {

// Decodes one UTF-8 sequence at text[i]; returns the code point or -1 for a bad sequence,
// and advances i past what was read.
long NextCodePoint(std::string_view text, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b0 = byte(i);
    int length = 0;
    long cp = 0;
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    if ((b0 & 0xE0) == 0xC0) {
        length = 2;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        length = 3;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        length = 4;
        cp = b0 & 0x07;
    } else {
        ++i;
        return -1;
    }
    if (i + length > text.size()) {
        ++i;
        return -1;
    }
    for (int k = 1; k < length; ++k) {
        const unsigned char b = byte(i + k);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return -1;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    static constexpr long MIN_FOR_LENGTH[5] = {0, 0, 0x80, 0x800, 0x10000};
    i += length;
    if (cp < MIN_FOR_LENGTH[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
    return cp;
}

std::size_t CountCodePoints(std::string_view text) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (NextCodePoint(text, i) >= 0) ++n;
    }
    return n;
}

// The size every width is asked for when only glyph presence matters.
constexpr int PROBE_SIZE = 16;

}  // namespace

TextMetrics& TextMetrics::Shared() {
    static TextMetrics instance;
    return instance;
}

TextMetrics::TextMetrics() {
    // Counted by SDL2_ttf, so a renderer's own TTF_Init/TTF_Quit pair does not disturb ours.
    ttfReady_ = TTF_Init() == 0;
}

TextMetrics::~TextMetrics() {
    for (auto& [key, font] : fonts_) {
        if (font) TTF_CloseFont(font);
    }
    if (ttfReady_) TTF_Quit();
}

std::string TextMetrics::FontPath(bool bold) {
    const char* file = bold ? BOLD_FONT : REGULAR_FONT;
    if (const char* dir = std::getenv("VARNOK_FONT_DIR"); dir && *dir) {
        std::string_view path(file);
        return std::string(dir) + "/" + std::string(path.substr(path.rfind('/') + 1));
    }
    return file;
}

TTF_Font* TextMetrics::Font(int pointSize, bool bold) {
    pointSize = std::max(pointSize, 1);
    const auto key = std::make_pair(pointSize, bold);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    TTF_Font* font = nullptr;
    if (ttfReady_) font = TTF_OpenFont(FontPath(bold).c_str(), pointSize);
    if (!font && !warned_) {
        warned_ = true;
        std::cerr << "varnok: cannot load the font " << FontPath(bold) << " ("
                  << (ttfReady_ ? TTF_GetError() : "SDL2_ttf did not start")
                  << "); text widths are estimated at " << FALLBACK_ADVANCE
                  << " of the font size per character\n";
    }
    fonts_.emplace(key, font);
    return font;
}

bool TextMetrics::FontAvailable(bool bold) { return Font(PROBE_SIZE, bold) != nullptr; }

std::string TextMetrics::Drawable(std::string_view utf8, bool bold) {
    TTF_Font* font = Font(PROBE_SIZE, bold);
    std::string out;
    out.reserve(utf8.size());
    bool changed = false;
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t start = i;
        const long cp = NextCodePoint(utf8, i);
        const bool keep =
            cp == '\n' ||
            (cp >= 0 && (!font || TTF_GlyphIsProvided32(font, static_cast<Uint32>(cp))));
        if (keep) {
            out.append(utf8.substr(start, i - start));
        } else {
            changed = true;
        }
    }
    return changed ? out : std::string(utf8);
}

int TextMetrics::LineWidth(std::string_view utf8, int pointSize, bool bold) {
    if (utf8.empty()) return 0;
    TTF_Font* font = Font(pointSize, bold);
    if (!font) {
        return static_cast<int>(
            std::lround(CountCodePoints(utf8) * FALLBACK_ADVANCE * std::max(pointSize, 1)));
    }
    const std::string text = Drawable(utf8, bold);
    if (text.empty()) return 0;
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return 0;
    return w;
}

int TextMetrics::Width(std::string_view utf8, int pointSize, bool bold) {
    int widest = 0;
    for (std::size_t start = 0; start <= utf8.size();) {
        std::size_t end = utf8.find('\n', start);
        if (end == std::string_view::npos) end = utf8.size();
        widest = std::max(widest, LineWidth(utf8.substr(start, end - start), pointSize, bold));
        start = end + 1;
    }
    return widest;
}

TextMetrics::LinePart TextMetrics::Part(std::string_view utf8, int pointSize, bool bold, long maxPixels,
                                        int alignment) {
    TTF_Font* font = Font(pointSize, bold);
    const long fallback = std::lround(FALLBACK_ADVANCE * std::max(pointSize, 1));
    std::vector<std::pair<std::size_t, long>> starts;  // byte and advance where each character starts
    starts.reserve(utf8.size() < 4096 ? utf8.size() : 4096);
    long total = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        starts.emplace_back(i, total);
        const long cp = NextCodePoint(utf8, i);
        int advance = 0;
        if (cp < 0) continue;
        if (!font) advance = static_cast<int>(fallback);
        else if (TTF_GlyphMetrics32(font, static_cast<Uint32>(cp), nullptr, nullptr, nullptr, nullptr, &advance) != 0)
            advance = 0;
        total += advance;
    }
    starts.emplace_back(utf8.size(), total);
    LinePart part;
    part.linePixels = total;
    part.end = utf8.size();
    part.widthPixels = total;
    if (total <= maxPixels) return part;
    long from = 0;
    if (alignment == 1) from = (total - maxPixels) / 2;
    if (alignment == 2) from = total - maxPixels;
    // The first character starting at or after `from`, and the last one ending by from + max.
    auto first = std::lower_bound(starts.begin(), starts.end(), from,
                                  [](const auto& s, long at) { return s.second < at; });
    auto last = std::upper_bound(first, starts.end(), from + maxPixels,
                                 [](long at, const auto& s) { return at < s.second; });
    if (last != first) --last;
    part.begin = first->first;
    part.end = last->first;
    part.offsetPixels = first->second;
    part.widthPixels = last->second - first->second;
    return part;
}

int TextMetrics::LineSkip(int pointSize, bool bold) {
    TTF_Font* font = Font(pointSize, bold);
    if (!font) return static_cast<int>(std::lround(FALLBACK_LINE_SKIP * std::max(pointSize, 1)));
    return TTF_FontLineSkip(font);
}

}  // namespace varnok
