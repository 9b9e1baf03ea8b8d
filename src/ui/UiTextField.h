// A line of typed text (UTF-8) with a limit on its length.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "ui/UiBox.h"
#include "ui/UiWidget.h"

namespace varnok {

// Typed text arrives from the window while the field has the focus. Control characters and
// broken UTF-8 are left out; text beyond the limit (characters, or the field's width unless the
// field scrolls) is refused whole.
class UiTextField : public UiWidget {
public:
    UiTextField(UiLayer& layer, SceneObject* parent, std::string name, Vec2 size, std::size_t maxCharacters);

    const std::string& Text() const { return value; }
    // Cut to the limits like typed text; onChange is not told.
    void SetText(std::string_view text);
    std::size_t MaxCharacters() const { return maxCharacters; }
    // Characters (code points) in the text.
    std::size_t Length() const;
    // What the field shows: the whole text, or its end when a scrolling field holds more.
    TextElement& TextObject() const { return *text; }
    // Takes text longer than its width and shows the end of it, where the caret is, after an
    // ellipsis.
    static constexpr const char* ELLIPSIS = "\xE2\x80\xA6";
    void SetScrolls(bool on);
    bool Scrolls() const { return scrolls; }
    // A grey word shown while the field is empty, saying what belongs in it.
    void SetHint(std::string_view words);
    const TextElement& HintObject() const { return *hint; }

    std::function<void(const std::string&)> onChange;
    // Enter.
    std::function<void(const std::string&)> onSubmit;

    bool WantsTextInput() const override { return true; }
    bool OnPress(Vec2 canvas) override;
    bool OnKey(UiKey key) override;
    bool OnText(std::string_view utf8) override;
    void Refresh() override;

    // The valid, printable code points of a UTF-8 text, each as its bytes.
    static std::string Clean(std::string_view utf8);
    static std::size_t CountCharacters(std::string_view utf8);

private:
    bool Fits(const std::string& candidate) const;
    bool FitsWidth(const std::string& candidate) const;
    void Changed();
    void ShowValue();

    std::unique_ptr<UiBox> ring;
    std::unique_ptr<UiBox> box;
    TextElement* text = nullptr;
    TextElement* hint = nullptr;
    SceneObject* caret = nullptr;
    std::size_t maxCharacters;
    std::string value;
    bool scrolls = false;
};

}  // namespace varnok
