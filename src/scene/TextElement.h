// A scene object that shows one text in DejaVu Sans, and knows how wide it is drawn.
#pragma once

#include <cstdint>
#include <string>

#include "scene/SceneObject.h"

namespace varnok {

enum class TextAlignment { Left = 0, Center = 1, Right = 2 };
enum class TextVerticalAnchor { Top = 0, Middle = 1, Bottom = 2 };

// Size rule: the text is laid out in font pixels at FontSize() (what TTF_SizeUTF8 reports for
// DejaVu Sans opened at that point size), and one font pixel is CharacterSize() * 0.1 local
// units (UnitsPerFontPixel()). The object's scale applies on top, as for pictures.
// A renderer draws the texture of TTF_RenderUTF8_* at FontSize() stretched to LocalTextRect().
// Lines are separated by '\n'; each line is aligned on its own.
class TextElement : public SceneObject {
  public:
    static constexpr int DEFAULT_FONT_SIZE = 16;  // used when the font size is 0

    bool IsText() const override { return true; }

    const std::string& Text() const { return text_; }
    void SetText(std::string text);
    Color GetColor() const { return Tint(); }
    void SetColor(Color color) { SetTint(color); }
    // Point size of the font; 0 means DEFAULT_FONT_SIZE.
    int FontSize() const { return fontSize_; }
    int EffectiveFontSize() const { return fontSize_ > 0 ? fontSize_ : DEFAULT_FONT_SIZE; }
    void SetFontSize(int size);
    float CharacterSize() const { return characterSize_; }
    void SetCharacterSize(float size);
    float UnitsPerFontPixel() const { return characterSize_ * 0.1f; }
    bool Bold() const { return bold_; }
    void SetBold(bool bold);
    // Horizontal placement of each line against the object's origin.
    TextAlignment Alignment() const { return alignment_; }
    void SetAlignment(TextAlignment alignment) { alignment_ = alignment; }
    TextVerticalAnchor VerticalAnchor() const { return verticalAnchor_; }
    void SetVerticalAnchor(TextVerticalAnchor anchor) { verticalAnchor_ = anchor; }

    // Width of the widest line in local units (scale not applied); 0 for an empty text.
    float GetWidth() const;
    // Line count times the font's line skip, in local units.
    float GetHeight() const;
    // Width of the widest line in font pixels.
    int WidthInFontPixels() const;
    // The rectangle the text covers in local units, from alignment and anchor.
    Rect LocalTextRect() const;
    // Changes whenever the text, font size or boldness does, and differs between elements: a
    // renderer keeps what it laid out for an element while this stays the same.
    std::uint64_t Revision() const { return revision_; }

  protected:
    explicit TextElement(Scene& scene) : SceneObject(scene), revision_(NextRevision()) {}

  private:
    friend class Scene;
    void Measure() const;
    static std::uint64_t NextRevision();

    std::string text_;
    int fontSize_ = 0;
    float characterSize_ = 1.0f;
    bool bold_ = false;
    TextAlignment alignment_ = TextAlignment::Left;
    TextVerticalAnchor verticalAnchor_ = TextVerticalAnchor::Middle;
    std::uint64_t revision_;
    mutable bool measured_ = false;
    mutable int widthPixels_ = 0;
    mutable int heightPixels_ = 0;
};

}  // namespace varnok
