// What every table dialog reads and talks to: the widgets, the client, the board, settings, texts.
#include "dialogs/DialogContext.h"

#include "platform/Localisation.h"
#include "platform/Preferences.h"

namespace varnok {

std::string DialogContext::Text(std::string_view key) const { return texts.Get(key); }

std::string DialogContext::Fill(std::string text, std::string_view a, std::string_view b, std::string_view c) {
    const std::string_view values[3] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
        const std::string mark = "{" + std::to_string(i) + "}";
        for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + values[i].size()))
            text.replace(at, mark.size(), values[i]);
    }
    return text;
}

std::string DialogContext::Capital(std::string text) {
    if (text.empty()) return text;
    const auto c = static_cast<unsigned char>(text[0]);
    if (c >= 'a' && c <= 'z') {
        text[0] = static_cast<char>(c - 32);
    } else if (c == 0xC3 && text.size() > 1) {
        // Latin-1 letters à..þ (but ÷) have their capital 0x20 below.
        const auto d = static_cast<unsigned char>(text[1]);
        if (d >= 0xA0 && d <= 0xBE && d != 0xB7) text[1] = static_cast<char>(d - 0x20);
    }
    return text;
}

bool DialogContext::Animated() const { return preferences.Get(Keys::ANIMATION); }

}  // namespace varnok
