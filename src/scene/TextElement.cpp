// Text elements: measured lazily with the shipped font, re-measured only when they change.
#include "scene/TextElement.h"

#include <algorithm>
#include <atomic>

#include "scene/TextMetrics.h"

namespace varnok {

std::uint64_t TextElement::NextRevision() {
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

void TextElement::SetText(std::string text) {
    if (text == text_) return;
    if (text.empty() != text_.empty()) MarkDrawOrderDirty();
    text_ = std::move(text);
    measured_ = false;
    revision_ = NextRevision();
}

void TextElement::SetFontSize(int size) {
    size = std::max(size, 0);
    if (size == fontSize_) return;
    fontSize_ = size;
    measured_ = false;
    revision_ = NextRevision();
}

void TextElement::SetCharacterSize(float size) { characterSize_ = size; }

void TextElement::SetBold(bool bold) {
    if (bold == bold_) return;
    bold_ = bold;
    measured_ = false;
    revision_ = NextRevision();
}

void TextElement::Measure() const {
    if (measured_) return;
    TextMetrics& metrics = TextMetrics::Shared();
    if (text_.empty()) {
        widthPixels_ = 0;
        heightPixels_ = 0;
    } else {
        widthPixels_ = metrics.Width(text_, EffectiveFontSize(), bold_);
        const int lines = 1 + static_cast<int>(std::count(text_.begin(), text_.end(), '\n'));
        heightPixels_ = lines * metrics.LineSkip(EffectiveFontSize(), bold_);
    }
    measured_ = true;
}

int TextElement::WidthInFontPixels() const {
    Measure();
    return widthPixels_;
}

float TextElement::GetWidth() const { return WidthInFontPixels() * UnitsPerFontPixel(); }

float TextElement::GetHeight() const {
    Measure();
    return heightPixels_ * UnitsPerFontPixel();
}

Rect TextElement::LocalTextRect() const {
    const float w = GetWidth(), h = GetHeight();
    Rect r;
    switch (alignment_) {
        case TextAlignment::Left:
            r.xMin = 0;
            break;
        case TextAlignment::Center:
            r.xMin = -w * 0.5f;
            break;
        case TextAlignment::Right:
            r.xMin = -w;
            break;
    }
    switch (verticalAnchor_) {
        case TextVerticalAnchor::Top:
            r.yMin = -h;
            break;
        case TextVerticalAnchor::Middle:
            r.yMin = -h * 0.5f;
            break;
        case TextVerticalAnchor::Bottom:
            r.yMin = 0;
            break;
    }
    r.xMax = r.xMin + w;
    r.yMax = r.yMin + h;
    return r;
}

}  // namespace varnok
