// The widget kit's pictures: the disc its rounded corners and knobs are made of.
#include "render/UiPictures.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "render/PictureSource.h"
#include "render/SceneRenderer.h"
#include "ui/UiLook.h"

namespace varnok {

namespace {
constexpr int DISC_SIZE = 128;
}  // namespace

RgbaImage UiPictures::Disc(int size) {
    RgbaImage image(size, size);
    const float r = size / 2.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float d = std::hypot(x + 0.5f - r, y + 0.5f - r);
            const float coverage = std::clamp(r - d + 0.5f, 0.0f, 1.0f);
            std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * size + x) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<std::uint8_t>(std::lround(coverage * 255));
        }
    return image;
}

void UiPictures::Install(SceneRenderer& renderer) {
    renderer.SetPictureSource(UiLook::DISC_SET,
                              std::make_shared<ImagePictureSource>(std::vector<RgbaImage>{Disc(DISC_SIZE)}));
}

}  // namespace varnok
