// The menu's help: the rules and the controls in a scrolling list, closed by its button or Escape.
#include "menu/HelpDialogController.h"

#include "dialogs/MessageBoxController.h"
#include "dialogs/QuestionDialogController.h"
#include "platform/Localisation.h"
#include "ui/UiLook.h"
#include "ui/UiScrollList.h"

namespace varnok {

namespace {
constexpr float LIST_HEIGHT = HelpDialogController::HEIGHT - 2 * UiLook::PADDING - UiLook::TITLE_FONT -
                              UiLook::BUTTON_HEIGHT - 3 * UiLook::SPACING;
constexpr float LINE_HEIGHT = 28.0f;
}  // namespace

HelpDialogController::HelpDialogController(UiLayer& uiLayer, const Localisation& localisation)
    : DialogPanel(uiLayer, "HelpDialog", {WIDTH, HEIGHT}, {0.0f, 0.0f}, true), texts(localisation) {
    content = std::make_unique<UiScrollList>(layer, &popup->Content(), "HelpContent",
                                             Vec2{WIDTH - 2 * UiLook::PADDING, LIST_HEIGHT}, LINE_HEIGHT,
                                             UiLook::SMALL_FONT);
    content->SetPosition({0.0f, HEIGHT / 2 - UiLook::PADDING - UiLook::TITLE_FONT - UiLook::SPACING - LIST_HEIGHT / 2});
    closeButton = &AddButton("CloseButton", {0.0f, -HEIGHT / 2 + UiLook::PADDING + UiLook::BUTTON_HEIGHT / 2},
                             {240.0f, UiLook::BUTTON_HEIGHT});
    closeButton->onClick = [this](UiButton&) { Hide(); };
    popup->onCancel = [this] { Hide(); };
    popup->onClosed = [this] {
        if (onHidden) onHidden();
    };
    popup->HideNow();
}

HelpDialogController::~HelpDialogController() { content.reset(); }

void HelpDialogController::Show() {
    header->SetText(QuestionDialogController::Upper(texts.Get("IconButtonHelp")));
    closeButton->SetText(texts.Get("closeButton"));
    content->Clear();
    const std::string wrapped = MessageBoxController::Wrap(texts.Get("HelpText"), UiLook::SMALL_FONT, content->LineRoom());
    std::size_t start = 0;
    while (start <= wrapped.size()) {
        const std::size_t end = std::min(wrapped.find('\n', start), wrapped.size());
        content->AddLine(wrapped.substr(start, end - start), UiLook::TEXT);
        if (end >= wrapped.size()) break;
        start = end + 1;
    }
    content->ScrollTo(0);
    popup->Open();
}

void HelpDialogController::Hide() {
    if (popup->IsShown()) popup->Close();
}

}  // namespace varnok
