// The window's keys as the widget kit and the table understand them.
#pragma once

#include <optional>

#include "ui/UiInput.h"

namespace varnok {

// SDL key code and modifier bits to a key of the kit; nothing for keys it has no use for.
// Space counts as Enter.
std::optional<UiKey> UiKeyFromSdl(int keycode, int modifiers);

}  // namespace varnok
