// Where a renderer gets the pixels of a named picture set, and the sets this layer supplies.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "render/CardPictures.h"
#include "render/RgbaImage.h"

namespace varnok {

class PictureSource {
public:
    virtual ~PictureSource() = default;
    virtual int Count() const = 0;
    // An empty image for an index out of range.
    virtual const RgbaImage& Image(int index) const = 0;
    // Changes whenever the images change, so cached textures are made again.
    virtual int Generation() const = 0;
    // Screen pixels wanted per image pixel at scale 1 (the largest use in a frame); a source
    // that can redraw itself sharper may do so.
    virtual void WantScale(float /*scale*/) {}
    // The scale the images are drawn at now; 1 for fixed images.
    virtual float DrawnScale() const { return 1.0f; }
};

// Fixed images, e.g. loaded from PNG files or made by code.
class ImagePictureSource : public PictureSource {
public:
    explicit ImagePictureSource(std::vector<RgbaImage> images) : images_(std::move(images)) {}
    int Count() const override { return static_cast<int>(images_.size()); }
    const RgbaImage& Image(int index) const override;
    int Generation() const override { return generation_; }
    void Replace(int index, RgbaImage image);

private:
    std::vector<RgbaImage> images_;
    int generation_ = 1;
};

// "carddesk_<type>" (36 faces in creation order, then the back) or "suitsigns_<type>" (the four
// colour marks) over one shared CardPictures.
class CardPictureSource : public PictureSource {
public:
    static constexpr std::string_view SIGN_PREFIX = "suitsigns_";

    CardPictureSource(std::shared_ptr<CardPictures> pictures, bool signs)
        : pictures_(std::move(pictures)), signs_(signs) {}
    int Count() const override { return signs_ ? 4 : CardPictures::PICTURE_COUNT; }
    const RgbaImage& Image(int index) const override {
        return signs_ ? pictures_->SuitSign(index) : pictures_->Picture(index);
    }
    int Generation() const override { return pictures_->Generation(); }
    void WantScale(float scale) override { wanted_ = std::max(wanted_, scale); }
    float DrawnScale() const override { return pictures_->Scale(); }

    // The largest scale asked for since the last call, then forgets it.
    float TakeWantedScale() {
        const float s = wanted_;
        wanted_ = 0.0f;
        return s;
    }
    CardPictures& Pictures() { return *pictures_; }

private:
    std::shared_ptr<CardPictures> pictures_;
    bool signs_;
    float wanted_ = 0.0f;
};

}  // namespace varnok
