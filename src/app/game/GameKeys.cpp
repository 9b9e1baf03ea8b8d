// The window's keys as the widget kit and the table understand them.
#include "app/game/GameKeys.h"

#include <SDL.h>

namespace varnok {

// Maps an SDL key code to a key of the widget kit through one switch; the modifier bits matter
// only for Tab, where either Shift key makes it BackTab.
std::optional<UiKey> UiKeyFromSdl(int keycode, int modifiers) {
    switch (keycode) {
        case SDLK_TAB: return (modifiers & KMOD_SHIFT) ? UiKey::BackTab : UiKey::Tab;
        case SDLK_LEFT: return UiKey::Left;
        case SDLK_RIGHT: return UiKey::Right;
        case SDLK_UP: return UiKey::Up;
        case SDLK_DOWN: return UiKey::Down;
        // Three codes share one result, so Return, the keypad's Enter and Space can't be told
        // apart afterwards.
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
        case SDLK_SPACE: return UiKey::Enter;
        case SDLK_ESCAPE: return UiKey::Escape;
        case SDLK_BACKSPACE: return UiKey::Backspace;
        case SDLK_DELETE: return UiKey::Delete;
        case SDLK_HOME: return UiKey::Home;
        case SDLK_END: return UiKey::End;
        case SDLK_PAGEUP: return UiKey::PageUp;
        case SDLK_PAGEDOWN: return UiKey::PageDown;
        // Letters and digits end here too.
        default: return std::nullopt;
    }
}

}  // namespace varnok
