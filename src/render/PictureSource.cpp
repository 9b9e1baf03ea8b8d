// Where a renderer gets the pixels of a named picture set, and the sets this layer supplies.
#include "render/PictureSource.h"

namespace varnok {

const RgbaImage& ImagePictureSource::Image(int index) const {
    static const RgbaImage empty;
    if (index < 0 || index >= Count()) return empty;
    return images_[index];
}

void ImagePictureSource::Replace(int index, RgbaImage image) {
    if (index < 0) return;
    if (index >= Count()) images_.resize(index + 1);
    images_[index] = std::move(image);
    ++generation_;
}

}  // namespace varnok
