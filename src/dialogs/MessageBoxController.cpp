// A modal message with a title and an OK button (the menu's message box; the window shows
// start-up problems with it).
#include "dialogs/MessageBoxController.h"

#include "scene/TextMetrics.h"
#include "ui/UiLook.h"

namespace varnok {

MessageBoxController::MessageBoxController(UiLayer& uiLayer, std::string okText, const char* name)
    : DialogPanel(uiLayer, name, {WIDTH, HEIGHT}, {0.0f, 40.0f}, true) {
    message = &AddLabel("Message", {0.0f, 15.0f}, WIDTH - 2 * UiLook::PADDING, UiLook::SMALL_FONT);
    okButton = &AddButton("OKButton", {0.0f, -HEIGHT / 2 + UiLook::PADDING + UiLook::BUTTON_HEIGHT / 2},
                          {220.0f, UiLook::BUTTON_HEIGHT}, std::move(okText));
    okButton->onClick = [this](UiButton&) { Hide(); };
    popup->onCancel = [this] { Hide(); };
    popup->HideNow();
}

std::string MessageBoxController::Wrap(const std::string& text, int fontSize, float room) {
    TextMetrics& metrics = TextMetrics::Shared();
    auto fits = [&](const std::string& line) { return metrics.LineWidth(line, fontSize) <= room; };
    std::string out;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string paragraph = text.substr(start, end - start);
        std::string line;
        std::size_t at = 0;
        while (at < paragraph.size()) {
            std::size_t next = paragraph.find(' ', at);
            if (next == std::string::npos) next = paragraph.size();
            std::string word = paragraph.substr(at, next - at);
            at = next + 1;
            const std::string candidate = line.empty() ? word : line + " " + word;
            if (fits(candidate)) {
                line = candidate;
                continue;
            }
            if (!line.empty()) out += line + "\n";
            // A word longer than the line (a path) is cut between characters.
            line.clear();
            for (std::size_t i = 0; i < word.size();) {
                std::size_t n = 1;
                while (i + n < word.size() && (static_cast<unsigned char>(word[i + n]) & 0xC0) == 0x80) ++n;
                const std::string piece = word.substr(i, n);
                if (!line.empty() && !fits(line + piece)) {
                    out += line + "\n";
                    line.clear();
                }
                line += piece;
                i += n;
            }
        }
        out += line;
        if (end >= text.size()) break;
        out += "\n";
        start = end + 1;
    }
    return out;
}

void MessageBoxController::SetMessage(std::string text) {
    message->SetText(Wrap(text, message->EffectiveFontSize(), WIDTH - 2 * UiLook::PADDING));
}

void MessageBoxController::Show() {
    FitLabels();
    popup->Open();
}

void MessageBoxController::Hide() {
    if (popup->IsShown()) popup->Close();
}

}  // namespace varnok
