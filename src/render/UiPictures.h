// The widget kit's pictures: the disc its rounded corners and knobs are made of.
#pragma once

#include "render/RgbaImage.h"

namespace varnok {

class SceneRenderer;

struct UiPictures {
    // A white disc with a soft rim, `size` pixels across.
    static RgbaImage Disc(int size);
    // Registers the kit's sets (UiLook::DISC_SET).
    static void Install(SceneRenderer& renderer);
};

}  // namespace varnok
