// A line of typed text (UTF-8) with a limit on its length.
#include "ui/UiTextField.h"

#include "scene/Scene.h"
#include "ui/UiLayer.h"
#include "ui/UiLook.h"

namespace varnok {

namespace {

// Length of the UTF-8 sequence starting at s[i], or 0 when it is broken or overlong.
std::size_t SequenceLength(std::string_view s, std::size_t i) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t n = 0;
    std::uint32_t cp = 0;
    if (b < 0x80) return 1;
    if ((b & 0xE0) == 0xC0) n = 2, cp = b & 0x1F;
    else if ((b & 0xF0) == 0xE0) n = 3, cp = b & 0x0F;
    else if ((b & 0xF8) == 0xF0) n = 4, cp = b & 0x07;
    else return 0;
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    const std::uint32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    // C1 control characters.
    if (cp >= 0x80 && cp < 0xA0) return 0;
    return n;
}

}  // namespace

std::string UiTextField::Clean(std::string_view utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t n = SequenceLength(utf8, i);
        if (n == 0) {
            ++i;
            continue;
        }
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (n > 1 || (b >= 0x20 && b != 0x7F)) out.append(utf8.substr(i, n));
        i += n;
    }
    return out;
}

std::size_t UiTextField::CountCharacters(std::string_view utf8) {
    std::size_t count = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) ++count;
    return count;
}

UiTextField::UiTextField(UiLayer& uiLayer, SceneObject* parent, std::string fieldName, Vec2 fieldSize,
                         std::size_t maximum)
    : UiWidget(uiLayer, parent, std::move(fieldName), fieldSize), maxCharacters(maximum) {
    ring = std::make_unique<UiBox>(GetScene(), root, "FocusRing",
                                   Vec2{size.x + 2 * UiLook::FOCUS_RING, size.y + 2 * UiLook::FOCUS_RING},
                                   UiLook::FOCUS, UiLook::CORNER_RADIUS / 2 + UiLook::FOCUS_RING);
    box = std::make_unique<UiBox>(GetScene(), root, "Field", size, UiLook::FIELD, UiLook::CORNER_RADIUS / 2);
    text = &CreateText("Text", root, UiLook::BODY_FONT);
    text->SetAlignment(TextAlignment::Left);
    text->SetLocalPosition({-size.x / 2 + UiLook::TEXT_MARGIN, 0.0f, 0.0f});
    text->SetColor(UiLook::FIELD_TEXT);
    hint = &CreateText("Hint", root, UiLook::BODY_FONT);
    hint->SetAlignment(TextAlignment::Left);
    hint->SetLocalPosition({-size.x / 2 + UiLook::TEXT_MARGIN, 0.0f, 0.0f});
    hint->SetColor(UiLook::TEXT_DISABLED);
    caret = &GetScene().Create("Caret", root);
    caret->SetPicture(UiLook::WHITE_SET, 0);
    caret->SetPictureSize({2.0f, static_cast<float>(UiLook::BODY_FONT)});
    caret->SetTint(UiLook::FIELD_TEXT);
    caret->SetPointerTarget(false);
    Refresh();
}

std::size_t UiTextField::Length() const { return CountCharacters(value); }

bool UiTextField::FitsWidth(const std::string& candidate) const {
    TextElement& probe = *text;
    const std::string before = probe.Text();
    probe.SetText(candidate);
    const bool fits = probe.GetWidth() <= size.x - 2 * UiLook::TEXT_MARGIN - 4;
    probe.SetText(before);
    return fits;
}

bool UiTextField::Fits(const std::string& candidate) const {
    if (CountCharacters(candidate) > maxCharacters) return false;
    return scrolls || FitsWidth(candidate);
}

void UiTextField::SetScrolls(bool on) {
    scrolls = on;
    ShowValue();
    Refresh();
}

void UiTextField::ShowValue() {
    // The end stays in view: whole characters are left out at the front, where an ellipsis
    // says there is more, until the rest fits.
    if (!scrolls || FitsWidth(value)) return text->SetText(value);
    std::size_t from = 0;
    while (from < value.size() && !FitsWidth(ELLIPSIS + value.substr(from))) {
        ++from;
        while (from < value.size() && (static_cast<unsigned char>(value[from]) & 0xC0) == 0x80) ++from;
    }
    text->SetText(ELLIPSIS + value.substr(from));
}

void UiTextField::SetText(std::string_view given) {
    std::string cleaned = Clean(given);
    std::string kept;
    for (std::size_t i = 0; i < cleaned.size();) {
        const std::size_t n = SequenceLength(cleaned, i);
        std::string next = kept + cleaned.substr(i, n);
        if (!Fits(next)) break;
        kept = std::move(next);
        i += n;
    }
    value = std::move(kept);
    ShowValue();
    Refresh();
}

void UiTextField::Changed() {
    ShowValue();
    Refresh();
    if (onChange) onChange(value);
}

bool UiTextField::OnPress(Vec2 /*canvas*/) { return true; }

bool UiTextField::OnText(std::string_view utf8) {
    if (!TakesInput()) return false;
    const std::string typed = Clean(utf8);
    if (typed.empty()) return true;
    const std::string next = value + typed;
    if (!Fits(next)) return true;
    value = next;
    Changed();
    return true;
}

bool UiTextField::OnKey(UiKey key) {
    switch (key) {
        case UiKey::Backspace: {
            if (value.empty()) return true;
            std::size_t cut = value.size() - 1;
            while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80) --cut;
            value.erase(cut);
            Changed();
            return true;
        }
        case UiKey::Enter:
            if (onSubmit) onSubmit(value);
            return true;
        // The caret stays at the end: the keys that would move it are the field's own.
        case UiKey::Left:
        case UiKey::Right:
        case UiKey::Home:
        case UiKey::End:
        case UiKey::Delete: return true;
        default: return false;
    }
}

void UiTextField::SetHint(std::string_view words) {
    hint->SetText(std::string(words));
    Refresh();
}

void UiTextField::Refresh() {
    hint->SetActive(value.empty() && !hint->Text().empty());
    ring->SetActive(HasFocus() && layer.FocusVisible());
    caret->SetActive(HasFocus() && enabled);
    caret->SetLocalPosition({-size.x / 2 + UiLook::TEXT_MARGIN + text->GetWidth() + 2.0f, 0.0f, 0.0f});
    box->SetColor(enabled ? UiLook::FIELD : UiLook::BUTTON_DISABLED);
}

}  // namespace varnok
