// What the widgets are told by the window: keys by their meaning, pointer phases.
#pragma once

namespace varnok {

enum class UiKey { Tab, BackTab, Left, Right, Up, Down, Enter, Escape, Backspace, Delete, Home, End, PageUp, PageDown };

enum class UiPointerPhase { Press, Drag, Release };

}  // namespace varnok
