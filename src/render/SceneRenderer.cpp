// Draws a retained scene into an SDL renderer: pictures by set and index, tints, texts.
#include "render/SceneRenderer.h"

#include <SDL.h>
#include <SDL_ttf.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iostream>

#include "platform/Debug.h"
#include "scene/Scene.h"
#include "scene/TextMetrics.h"
#include "render/QuadRaster.h"

namespace varnok {

namespace {

constexpr std::uint64_t TEXT_KEEP_FRAMES = 120;
constexpr int MIN_POINT_SIZE = 2;
constexpr int MAX_POINT_SIZE = 400;
// The widest part of one text line drawn, in screen pixels: more than any screen shows.
constexpr long MAX_TEXT_LINE_PIXELS = 4096;
// A prepared picture unused this long is let go; together they never hold more than this.
constexpr std::uint64_t SPRITE_KEEP_FRAMES = 90;
constexpr std::size_t MAX_SPRITE_BYTES = std::size_t{32} << 20;
// Freed sprite memory goes back to the system once this much has piled up.
constexpr std::size_t TRIM_BYTES = std::size_t{1} << 20;
// Quad edges this close to a screen axis count as lying on it.
constexpr float AXIS_EPSILON = 0.01f;

Vec2 ToScreen(const Scene& scene, SceneSpace space, Vec3 world) {
    const SceneCamera& camera = scene.Camera();
    const int w = camera.PixelWidth(), h = camera.PixelHeight();
    Vec2 screen = space == SceneSpace::World ? camera.WorldToScreen(world.XY())
                                             : scene.Canvas().CanvasToScreen(world.XY(), w, h);
    return {screen.x, static_cast<float>(h) - screen.y};
}

float Length(Vec2 a, Vec2 b) { return std::hypot(b.x - a.x, b.y - a.y); }

bool Finite(const SceneRenderer::Quad& quad) {
    for (const auto& c : quad.corner)
        if (!std::isfinite(c.x) || !std::isfinite(c.y)) return false;
    return true;
}

std::uint8_t Channel(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

SDL_Color ToSdl(Color tint) { return {Channel(tint.r), Channel(tint.g), Channel(tint.b), Channel(tint.a)}; }

}  // namespace

SceneRenderer::Core SceneRenderer::OpaqueCore(const std::uint32_t* argb, int width, int height, int pitchPixels) {
    auto opaqueInside = [&](int inset) {
        for (int y = inset; y < height - inset; ++y) {
            const Uint32* row = argb + static_cast<std::size_t>(y) * pitchPixels;
            for (int x = inset; x < width - inset; ++x)
                if ((row[x] >> 24) != 255) return false;
        }
        return true;
    };
    int low = 0, high = std::min(width, height) / 2;
    if (high <= 0 || !opaqueInside(high)) return {};
    while (low < high) {  // the smallest inset that works; more inset never hurts
        const int mid = (low + high) / 2;
        if (opaqueInside(mid)) high = mid;
        else low = mid + 1;
    }
    Core core{low, low, width - 2 * low, height - 2 * low};
    if (static_cast<long>(core.w) * core.h * 2 < static_cast<long>(width) * height) return {};
    return core;
}

namespace {

void AppendNumber(std::string& out, int value) {
    char buffer[16];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, error == std::errc{} ? end : buffer);
}

// The card type behind "carddesk_<n>" or "suitsigns_<n>", or nothing for other names.
std::optional<std::string> CardSetOf(std::string_view name) {
    for (std::string_view prefix : {CardPictures::SET_PREFIX, CardPictureSource::SIGN_PREFIX}) {
        if (name.substr(0, prefix.size()) == prefix && name.size() > prefix.size())
            return std::string(CardPictures::SET_PREFIX) + std::string(name.substr(prefix.size()));
    }
    return std::nullopt;
}

}  // namespace

float CardScalePolicy::Quantise(float scale) {
    scale = std::clamp(scale, MIN_SCALE, MAX_SCALE);
    return std::clamp(std::exp2(std::ceil(std::log2(scale) * 8.0f - 1e-4f) / 8.0f), MIN_SCALE, MAX_SCALE);
}

float CardScalePolicy::Next(float current, float wanted, std::uint64_t nowMs) {
    if (!(wanted > 0)) {
        pending_ = 0;
        return current;
    }
    const float target = Quantise(wanted);
    const bool grow = target > current * 1.1f;
    const bool shrink = target < current / 1.5f;
    if (!grow && !shrink) {
        pending_ = 0;
        return current;
    }
    // A new direction or size restarts the wait.
    if (pending_ == 0 || (pending_ > current) != grow) {
        pending_ = target;
        pendingSince_ = nowMs;
        return current;
    }
    pending_ = grow ? std::max(pending_, target) : target;
    if (nowMs - pendingSince_ >= (grow ? GROW_DELAY_MS : SHRINK_DELAY_MS)) {
        const float next = pending_;
        pending_ = 0;
        return next;
    }
    return current;
}

SceneRenderer::SceneRenderer(SDL_Renderer* renderer)
    : renderer_(renderer), deckRoot_(CardPictures::DefaultDeckRoot()) {
    if (!TTF_WasInit() && TTF_Init() != 0) SayOnce(std::string("text drawing unavailable: ") + TTF_GetError());
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) == 0) software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    targets_ = SDL_RenderTargetSupported(renderer_) == SDL_TRUE;
    RgbaImage white(4, 4);
    std::fill(white.pixels.begin(), white.pixels.end(), std::uint8_t{255});
    sources_.emplace(std::string(WHITE_SET), std::make_shared<ImagePictureSource>(std::vector<RgbaImage>{white}));
}

SceneRenderer::~SceneRenderer() {
    if (scratch_.texture != nullptr) SDL_DestroyTexture(scratch_.texture);
    for (auto& [key, sprite] : sprites_) SDL_DestroyTexture(sprite.texture);
    for (auto& [name, set] : textures_)
        for (const TextureInfo& t : set.textures)
            if (t.texture != nullptr) SDL_DestroyTexture(t.texture);
    for (auto& [key, block] : texts_)
        for (const TextLine& line : block.lines)
            if (line.texture.texture != nullptr) SDL_DestroyTexture(line.texture.texture);
    for (auto& [key, font] : fonts_) TTF_CloseFont(font);
}

std::size_t SceneRenderer::SpriteKeyHash::operator()(const SpriteKey& key) const {
    std::size_t h = std::hash<const void*>{}(key.texture) ^ (static_cast<std::size_t>(key.shape) << 1) ^
                    (static_cast<std::size_t>(key.colour) << 3);
    for (int v : key.v) h = h * 0x100000001b3ull ^ static_cast<std::size_t>(static_cast<unsigned>(v));
    h = h * 0x100000001b3ull ^ static_cast<std::size_t>(static_cast<unsigned>(key.width));
    h = h * 0x100000001b3ull ^ static_cast<std::size_t>(static_cast<unsigned>(key.height));
    return h;
}

void SceneRenderer::DestroyTexture(SDL_Texture* texture) {
    if (texture == nullptr) return;
    // Sprites drawn from it would show the old pixels, and the pointer may come back.
    for (auto it = sprites_.begin(); it != sprites_.end();) {
        if (it->first.texture == texture) {
            spriteBytes_ -= static_cast<std::size_t>(it->second.width) * it->second.height * 4;
            SDL_DestroyTexture(it->second.texture);
            it = sprites_.erase(it);
        } else {
            ++it;
        }
    }
    std::erase_if(spriteCandidates_, [&](const auto& entry) { return entry.first.texture == texture; });
    SDL_DestroyTexture(texture);
}

void SceneRenderer::SayOnce(const std::string& message) {
    if (said_.insert(message).second) std::cerr << "varnok: " << message << "\n";
}

void SceneRenderer::SetPictureSource(std::string name, std::shared_ptr<PictureSource> source) {
    auto it = textures_.find(name);
    if (it != textures_.end()) {
        for (const TextureInfo& t : it->second.textures) DestroyTexture(t.texture);
        textures_.erase(it);
    }
    sources_[std::move(name)] = std::move(source);
}

PictureSource* SceneRenderer::FindPictureSource(std::string_view name) {
    auto it = sources_.find(name);
    if (it != sources_.end()) return it->second.get();
    auto cardSet = CardSetOf(name);
    if (!cardSet) return nullptr;
    auto& set = cardSets_[*cardSet];
    if (!set.pictures) {
        const float scale = firstCardScale_ > 0 ? CardScalePolicy::Quantise(firstCardScale_) : 1.0f;
        set.pictures = std::make_shared<CardPictures>(*cardSet, deckRoot_, scale);
        set.faces = std::make_shared<CardPictureSource>(set.pictures, false);
        set.signs = std::make_shared<CardPictureSource>(set.pictures, true);
        sources_[*cardSet] = set.faces;
        sources_[std::string(CardPictureSource::SIGN_PREFIX) + cardSet->substr(CardPictures::SET_PREFIX.size())] =
            set.signs;
    }
    return sources_.find(name)->second.get();
}

SceneRenderer::TextureInfo SceneRenderer::TextureFrom(const RgbaImage& image) {
    if (image.Empty()) return {};
    // ARGB is what SDL's renderers keep natively (and the software one blends fastest).
    std::vector<Uint32> argb(static_cast<std::size_t>(image.width) * image.height);
    for (std::size_t i = 0; i < argb.size(); ++i) {
        const std::uint8_t* p = &image.pixels[i * 4];
        argb[i] = (Uint32{p[3]} << 24) | (Uint32{p[0]} << 16) | (Uint32{p[1]} << 8) | Uint32{p[2]};
    }
    return TextureFrom(argb.data(), image.width, image.height, image.width);
}

SceneRenderer::TextureInfo SceneRenderer::TextureFrom(const Uint32* argb, int width, int height, int pitchPixels) {
    TextureInfo info;
    if (width <= 0 || height <= 0) return info;
    // On the software renderer the pixels stay readable, for turned quads drawn by QuadRaster.
    const int access = software_ ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC;
    SDL_Texture* texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, access, width, height);
    if (texture == nullptr) {
        SayOnce(std::string("cannot make a texture: ") + SDL_GetError());
        return info;
    }
    SDL_UpdateTexture(texture, nullptr, argb, pitchPixels * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    ++stats_.texturesMade;
    info.texture = texture;
    info.width = width;
    info.height = height;
    info.core = OpaqueCore(argb, width, height, pitchPixels);
    info.opaque = info.core.x == 0 && info.core.y == 0 && info.core.w == width && info.core.h == height;
    return info;
}

const SceneRenderer::TextureInfo* SceneRenderer::PictureTexture(std::string_view set, PictureSource& source,
                                                                 int index) {
    if (index < 0 || index >= source.Count()) return nullptr;
    auto it = textures_.find(set);
    if (it == textures_.end()) it = textures_.emplace(std::string(set), SetTextures{}).first;
    SetTextures& cache = it->second;
    if (cache.generation != source.Generation()) {
        for (TextureInfo& t : cache.textures) {
            DestroyTexture(t.texture);
            t = {};
        }
        cache.generation = source.Generation();
    }
    if (static_cast<int>(cache.textures.size()) < source.Count()) cache.textures.resize(source.Count());
    TextureInfo& texture = cache.textures[index];
    if (texture.texture == nullptr) texture = TextureFrom(source.Image(index));
    return texture.texture != nullptr ? &texture : nullptr;
}

SceneRenderer::Quad SceneRenderer::ScreenQuad(const Scene& scene, const SceneObject& object, const Rect& local) {
    const Affine& m = object.WorldMatrix();
    const SceneSpace space = object.Space();
    Quad quad;
    quad.corner[0] = ToScreen(scene, space, m.TransformPoint({local.xMin, local.yMax, 0}));
    quad.corner[1] = ToScreen(scene, space, m.TransformPoint({local.xMax, local.yMax, 0}));
    quad.corner[2] = ToScreen(scene, space, m.TransformPoint({local.xMax, local.yMin, 0}));
    quad.corner[3] = ToScreen(scene, space, m.TransformPoint({local.xMin, local.yMin, 0}));
    return quad;
}

SceneRenderer::Placement SceneRenderer::Classify(const Quad& quad) {
    // Which screen axis an edge follows: 0 right, 1 down, 2 left, 3 up; -1 none.
    auto axis = [](Vec2 from, Vec2 to) {
        const float dx = to.x - from.x, dy = to.y - from.y;
        if (std::fabs(dy) <= AXIS_EPSILON && std::fabs(dx) > AXIS_EPSILON) return dx > 0 ? 0 : 2;
        if (std::fabs(dx) <= AXIS_EPSILON && std::fabs(dy) > AXIS_EPSILON) return dy > 0 ? 1 : 3;
        return -1;
    };
    const Vec2* c = quad.corner;
    const int across = axis(c[0], c[1]);  // the picture's rows
    const int down = axis(c[0], c[3]);    // its columns
    Placement p;
    if (across < 0 || down < 0 || across % 2 == down % 2) return p;
    if (across == 0 && down == 1) {
        // Exactly the rectangle SDL's software renderer would make of the two triangles.
        p.shape = QuadShape::Upright;
        p.x = c[0].x;
        p.y = c[0].y;
        p.w = c[2].x - c[0].x;
        p.h = c[2].y - c[0].y;
        return p;
    }
    // SDL mirrors first, then turns clockwise about the rectangle's centre; half turns are both
    // mirrors.
    int turns = across;
    int flip = down == (across + 1) % 4 ? SDL_FLIP_NONE : SDL_FLIP_VERTICAL;
    if (turns >= 2) {
        turns -= 2;
        flip ^= SDL_FLIP_HORIZONTAL | SDL_FLIP_VERTICAL;
    }
    const float width = Length(c[0], c[1]), height = Length(c[0], c[3]);
    const float cx = (c[0].x + c[2].x) / 2, cy = (c[0].y + c[2].y) / 2;
    p.shape = QuadShape::QuarterTurn;
    p.x = cx - width / 2;
    p.y = cy - height / 2;
    p.w = width;
    p.h = height;
    p.quarterTurns = turns;
    p.flip = flip;
    return p;
}

bool SceneRenderer::OnScreen(const Quad& quad) const {
    if (outputWidth_ <= 0 || outputHeight_ <= 0) return true;
    float xMin = quad.corner[0].x, xMax = xMin, yMin = quad.corner[0].y, yMax = yMin;
    for (const Vec2& c : quad.corner) {
        xMin = std::min(xMin, c.x);
        xMax = std::max(xMax, c.x);
        yMin = std::min(yMin, c.y);
        yMax = std::max(yMax, c.y);
    }
    return xMax >= 0 && yMax >= 0 && xMin < outputWidth_ && yMin < outputHeight_;
}

void SceneRenderer::DrawGeometry(SDL_Texture* texture, const Quad& quad, Color tint) {
    const SDL_Color colour = ToSdl(tint);
    static constexpr float U[4] = {0, 1, 1, 0};
    static constexpr float V[4] = {0, 0, 1, 1};
    SDL_Vertex vertices[4];
    for (int i = 0; i < 4; ++i) vertices[i] = {{quad.corner[i].x, quad.corner[i].y}, colour, {U[i], V[i]}};
    static constexpr int INDICES[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer_, texture, vertices, 4, INDICES, 6);
}

void SceneRenderer::DrawDirect(const TextureInfo& texture, const Quad& quad, const Placement& placement, Color tint,
                               bool blend) {
    SDL_Texture* t = texture.texture;
    SDL_SetTextureBlendMode(t, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    const SDL_Color colour = ToSdl(tint);
    SDL_SetTextureColorMod(t, colour.r, colour.g, colour.b);
    SDL_SetTextureAlphaMod(t, colour.a);
    const SDL_FRect rect{placement.x, placement.y, placement.w, placement.h};
    switch (placement.shape) {
        case QuadShape::Upright: SDL_RenderCopyF(renderer_, t, nullptr, &rect); break;
        case QuadShape::QuarterTurn:
            SDL_RenderCopyExF(renderer_, t, nullptr, &rect, 90.0 * placement.quarterTurns, nullptr,
                              static_cast<SDL_RendererFlip>(placement.flip));
            break;
        case QuadShape::Free: DrawGeometry(t, quad, tint); break;
    }
}

bool SceneRenderer::DrawSprite(const TextureInfo& texture, const Quad& quad, const Placement& placement, Color tint) {
    // The key holds the whole-pixel values SDL's software renderer works with (it truncates
    // positions), taken relative to a whole-pixel origin. Tints rarely change: drawn into the
    // sprite, they spare SDL's slow tinted blending. Quarter turns and mirrors go the way of any
    // turn, texel for texel as SDL's triangles would draw them.
    const SDL_Color colour = ToSdl(tint);
    const Color drawnIn = Color::FromBytes(colour.r, colour.g, colour.b);
    const Color fade{1, 1, 1, tint.a};
    SpriteKey key;
    key.texture = texture.texture;
    key.shape = static_cast<int>(placement.shape);
    key.colour = (Uint32{colour.r} << 16) | (Uint32{colour.g} << 8) | colour.b;
    int originX = 0, originY = 0, width = 0, height = 0;
    switch (placement.shape) {
        case QuadShape::Upright:
            width = static_cast<int>(placement.w);
            height = static_cast<int>(placement.h);
            // Unstretched it is a plain copy already.
            if (width <= 0 || height <= 0) return false;
            if (width == texture.width && height == texture.height && key.colour == 0xffffff) return false;
            originX = static_cast<int>(placement.x);
            originY = static_cast<int>(placement.y);
            key.v[0] = width;
            key.v[1] = height;
            break;
        case QuadShape::QuarterTurn:  // drawn as any other turn (below)
        case QuadShape::Free: {
            key.shape = static_cast<int>(QuadShape::Free);
            int xs[4], ys[4];
            for (int i = 0; i < 4; ++i) {
                xs[i] = static_cast<int>(quad.corner[i].x);
                ys[i] = static_cast<int>(quad.corner[i].y);
            }
            const auto [xMin, xMax] = std::minmax_element(xs, xs + 4);
            const auto [yMin, yMax] = std::minmax_element(ys, ys + 4);
            // Off-screen parts need no pixels.
            originX = std::max(*xMin - 1, -1);
            originY = std::max(*yMin - 1, -1);
            width = (outputWidth_ > 0 ? std::min(*xMax + 2, outputWidth_ + 1) : *xMax + 2) - originX;
            height = (outputHeight_ > 0 ? std::min(*yMax + 2, outputHeight_ + 1) : *yMax + 2) - originY;
            if (width <= 0 || height <= 0) return true;
            for (int i = 0; i < 4; ++i) {
                key.v[2 * i] = xs[i] - originX;
                key.v[2 * i + 1] = ys[i] - originY;
            }
            key.width = width;
            key.height = height;
            break;
        }
    }
    auto it = sprites_.find(key);
    if (it == sprites_.end()) {
        const std::size_t bytes = static_cast<std::size_t>(width) * height * 4;
        std::uint64_t& seen = spriteCandidates_[key];
        const bool keep = seen != 0 && seen + 1 >= frame_ && spriteBytes_ + bytes <= MAX_SPRITE_BYTES;
        seen = frame_;
        Sprite sprite;
        if (placement.shape != QuadShape::Upright) {
            if (!RasteriseFree(texture, key, width, height)) return false;
            if (key.colour != 0xffffff)
                for (Uint32& p : scratchPixels_) {
                    const Uint32 r = ((p >> 16) & 0xff) * colour.r / 255, g = ((p >> 8) & 0xff) * colour.g / 255,
                                 b = (p & 0xff) * colour.b / 255;
                    p = (p & 0xff000000u) | (r << 16) | (g << 8) | b;
                }
            if (!keep) {
                // In motion: through the scratch texture, made again next frame.
                if (!ScratchFits(width, height)) return false;
                const SDL_Rect area{0, 0, width, height};
                SDL_UpdateTexture(scratch_.texture, &area, scratchPixels_.data(), width * 4);
                CopyWithCore(scratch_.texture, originX, originY, width, height, {}, fade);
                return true;
            }
            sprite.texture =
                SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, width, height);
            if (sprite.texture == nullptr) return false;
            SDL_UpdateTexture(sprite.texture, nullptr, scratchPixels_.data(), width * 4);
        } else {
            if (!keep || !targets_) return false;
            sprite = DrawIntoTarget(texture, drawnIn, width, height);
            if (sprite.texture == nullptr) return false;
        }
        SDL_SetTextureBlendMode(sprite.texture, SDL_BLENDMODE_BLEND);
        sprite.width = width;
        sprite.height = height;
        spriteCandidates_.erase(key);
        it = sprites_.emplace(key, sprite).first;
        spriteBytes_ += bytes;
        ++stats_.spritesMade;
    }
    Sprite& sprite = it->second;
    sprite.lastFrame = frame_;
    CopyWithCore(sprite.texture, originX, originY, sprite.width, sprite.height, sprite.core, fade);
    return true;
}

bool SceneRenderer::RasteriseFree(const TextureInfo& texture, const SpriteKey& key, int width, int height) {
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture.texture, nullptr, &pixels, &pitch) != 0) return false;
    scratchPixels_.assign(static_cast<std::size_t>(width) * height, 0);
    const int xs[4] = {key.v[0], key.v[2], key.v[4], key.v[6]};
    const int ys[4] = {key.v[1], key.v[3], key.v[5], key.v[7]};
    QuadRaster::Draw({static_cast<const std::uint32_t*>(pixels), texture.width, texture.height, pitch / 4},
                     {scratchPixels_.data(), width, height, width}, xs, ys);
    SDL_UnlockTexture(texture.texture);
    return true;
}

bool SceneRenderer::ScratchFits(int width, int height) {
    if (scratch_.texture != nullptr && scratch_.width >= width && scratch_.height >= height) return true;
    if (scratch_.texture != nullptr) SDL_DestroyTexture(scratch_.texture);
    const int w = std::max(width, scratch_.width), h = std::max(height, scratch_.height);
    scratch_ = {};
    scratch_.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
    scratch_.width = w;
    scratch_.height = h;
    return scratch_.texture != nullptr;
}

SceneRenderer::Sprite SceneRenderer::DrawIntoTarget(const TextureInfo& texture, Color colour, int width, int height) {
    Sprite sprite;
    SDL_Texture* target =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
    if (target == nullptr) return sprite;
    if (SDL_SetRenderTarget(renderer_, target) != 0) {
        SDL_DestroyTexture(target);
        return sprite;
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    SDL_RenderClear(renderer_);
    // The pixels as they are, alpha included; the tint is drawn in, fading and blending come
    // with each copy.
    Placement local;
    local.shape = QuadShape::Upright;
    local.w = static_cast<float>(width);
    local.h = static_cast<float>(height);
    DrawDirect(texture, {}, local, colour, false);
    if (!texture.core.Empty()) {
        std::vector<Uint32> pixels(static_cast<std::size_t>(width) * height);
        if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), width * 4) == 0)
            sprite.core = OpaqueCore(pixels.data(), width, height, width);
    }
    SDL_SetRenderTarget(renderer_, nullptr);
    sprite.texture = target;
    return sprite;
}

void SceneRenderer::CopyWithCore(SDL_Texture* texture, int x, int y, int width, int height, const Core& core,
                                 Color tint) {
    const SDL_Color colour = ToSdl(tint);
    SDL_SetTextureColorMod(texture, colour.r, colour.g, colour.b);
    SDL_SetTextureAlphaMod(texture, colour.a);
    auto copy = [&](int sx, int sy, int w, int h) {
        if (w <= 0 || h <= 0) return;
        const SDL_Rect from{sx, sy, w, h};
        const SDL_Rect to{x + sx, y + sy, w, h};
        SDL_RenderCopy(renderer_, texture, &from, &to);
    };
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    if (core.Empty() || colour.a != 255) {
        copy(0, 0, width, height);
        return;
    }
    // The rim, blended: above, below, left and right of the core.
    copy(0, 0, width, core.y);
    copy(0, core.y + core.h, width, height - core.y - core.h);
    copy(0, core.y, core.x, core.h);
    copy(core.x + core.w, core.y, width - core.x - core.w, core.h);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    copy(core.x, core.y, core.w, core.h);
}

void SceneRenderer::DrawTextured(const TextureInfo& texture, const Quad& quad, Color tint) {
    if (reference_) {
        SDL_SetTextureBlendMode(texture.texture, SDL_BLENDMODE_BLEND);
        DrawGeometry(texture.texture, quad, tint);
        return;
    }
    if (!OnScreen(quad)) {
        ++stats_.culled;
        return;
    }
    const Placement placement = Classify(quad);
    if (software_) {
        if (DrawSprite(texture, quad, placement, tint)) return;
        // At its own size a picture is copied where SDL would put it (it truncates).
        if (placement.shape == QuadShape::Upright && static_cast<int>(placement.w) == texture.width &&
            static_cast<int>(placement.h) == texture.height) {
            CopyWithCore(texture.texture, static_cast<int>(placement.x), static_cast<int>(placement.y),
                         texture.width, texture.height, texture.core, tint);
            return;
        }
    }
    const bool opaque = texture.opaque && placement.shape == QuadShape::Upright && Channel(tint.a) == 255;
    DrawDirect(texture, quad, placement, tint, !opaque);
}

void SceneRenderer::DrawPicture(const Scene& scene, const SceneObject& object) {
    const Picture& picture = object.GetPicture();
    const Quad quad = ScreenQuad(scene, object, object.LocalPictureRect());
    if (!Finite(quad)) {
        ++stats_.skipped;
        return;
    }
    if (!reference_ && !OnScreen(quad)) {
        ++stats_.culled;
        return;
    }
    const float screenHeight = Length(quad.corner[0], quad.corner[3]);
    const float screenWidth = Length(quad.corner[0], quad.corner[1]);
    // A card set made now is drawn at once at the size this first use needs.
    const bool signs = picture.set.rfind(CardPictureSource::SIGN_PREFIX, 0) == 0;
    firstCardScale_ = signs ? std::max(screenWidth, screenHeight) / CardPictures::NATIVE_SIGN_SIZE
                            : screenHeight / CardPictures::NATIVE_HEIGHT;
    PictureSource* source = FindPictureSource(picture.set);
    if (source == nullptr) {
        if (said_.insert("set:" + picture.set).second) Debug::LogFormat("no picture set \"{}\"", picture.set);
        ++stats_.skipped;
        return;
    }
    const RgbaImage& image = source->Image(picture.index);
    if (image.Empty()) {
        ++stats_.skipped;
        return;
    }
    // How sharp the set should be: screen pixels per image pixel at scale 1.
    const float wanted = std::max(screenHeight / image.height, screenWidth / image.width) * source->DrawnScale();
    source->WantScale(wanted);
    const TextureInfo* texture = PictureTexture(picture.set, *source, picture.index);
    if (texture == nullptr) {
        ++stats_.skipped;
        return;
    }
    DrawTextured(*texture, quad, object.Tint());
    ++stats_.pictures;
}

_TTF_Font* SceneRenderer::Font(int pointSize, bool bold) {
    auto key = std::make_pair(pointSize, bold);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    TTF_Font* font = TTF_OpenFont(TextMetrics::FontPath(bold).c_str(), pointSize);
    if (font == nullptr) SayOnce("cannot open " + TextMetrics::FontPath(bold) + "; texts are not drawn");
    fonts_[key] = font;
    return font;
}

const SceneRenderer::TextBlock* SceneRenderer::Block(const TextElement& text, int fontSize, int pointSize,
                                                     bool bold) {
    const int alignment = static_cast<int>(text.Alignment());
    ElementText& known = elementTexts_[&text];
    known.lastFrame = frame_;
    if (known.block == nullptr || known.revision != text.Revision() || known.pointSize != pointSize ||
        known.alignment != alignment) {
        known.revision = text.Revision();
        known.pointSize = pointSize;
        known.alignment = alignment;
        known.block = MakeBlock(text, fontSize, pointSize, bold);
    }
    known.block->lastFrame = frame_;
    return known.block;
}

SceneRenderer::TextBlock* SceneRenderer::MakeBlock(const TextElement& text, int fontSize, int pointSize,
                                                   bool bold) {
    textKey_.clear();
    AppendNumber(textKey_, pointSize);
    textKey_ += ':';
    AppendNumber(textKey_, fontSize);
    textKey_ += bold ? "b:" : "r:";
    textKey_ += static_cast<char>('0' + static_cast<int>(text.Alignment()));
    textKey_ += text.Text();
    auto it = texts_.find(textKey_);
    if (it != texts_.end()) return &it->second;
    TextMetrics& metrics = TextMetrics::Shared();
    TextBlock block;
    block.lineSkip = metrics.LineSkip(fontSize, bold);
    block.lastFrame = frame_;
    TTF_Font* font = Font(pointSize, bold);
    const std::string drawable = metrics.Drawable(text.Text(), bold);
    std::size_t start = 0;
    for (int lineIndex = 0; start <= drawable.size(); ++lineIndex) {
        std::size_t end = drawable.find('\n', start);
        if (end == std::string::npos) end = drawable.size();
        std::string line = drawable.substr(start, end - start);
        start = end + 1;
        if (line.empty()) continue;
        TextLine entry;
        entry.lineIndex = lineIndex;
        entry.lineWidth = static_cast<float>(metrics.LineWidth(line, fontSize, bold));
        entry.width = entry.lineWidth;
        // A line wider than any screen is drawn only where its alignment puts it in view: the
        // start, the middle or the end. The texture stays small and so does every frame's copy.
        const TextMetrics::LinePart part =
            metrics.Part(line, pointSize, bold, MAX_TEXT_LINE_PIXELS, static_cast<int>(text.Alignment()));
        if (part.widthPixels < part.linePixels && part.linePixels > 0) {
            const float toFont = entry.lineWidth / static_cast<float>(part.linePixels);
            entry.offset = static_cast<float>(part.offsetPixels) * toFont;
            entry.width = static_cast<float>(part.widthPixels) * toFont;
            line = line.substr(part.begin, part.end - part.begin);
        }
        // A line that cannot be drawn stays in the block without a texture and counts as skipped.
        const SDL_Color white{255, 255, 255, 255};
        SDL_Surface* glyphs = font && !line.empty() ? TTF_RenderUTF8_Blended(font, line.c_str(), white) : nullptr;
        SDL_Surface* surface = glyphs && glyphs->format->format != SDL_PIXELFORMAT_ARGB8888
                                   ? SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_ARGB8888, 0)
                                   : glyphs;
        if (surface != nullptr && SDL_LockSurface(surface) == 0) {
            entry.texture = TextureFrom(static_cast<const Uint32*>(surface->pixels), surface->w, surface->h,
                                        surface->pitch / 4);
            SDL_UnlockSurface(surface);
        }
        if (surface != glyphs) SDL_FreeSurface(surface);
        SDL_FreeSurface(glyphs);
        block.lines.push_back(entry);
    }
    return &texts_.emplace(textKey_, std::move(block)).first->second;
}

void SceneRenderer::DrawText(const Scene& scene, const TextElement& text) {
    TextMetrics& metrics = TextMetrics::Shared();
    const bool bold = text.Bold();
    if (!metrics.FontAvailable(bold)) {
        SayOnce("the text font is missing; texts are not drawn");
        ++stats_.skipped;
        return;
    }
    const int fontSize = text.EffectiveFontSize();
    const float unit = text.UnitsPerFontPixel();
    const Rect box = text.LocalTextRect();
    // Draw the glyphs at the size they have on screen, then stretch each line to its measured
    // width, so the screen shows exactly the width the layout computed.
    const Quad unitQuad = ScreenQuad(scene, text, {0, 0, 1, 1});
    const float pixelsPerUnit = Length(unitQuad.corner[0], unitQuad.corner[3]);
    if (!std::isfinite(pixelsPerUnit) || pixelsPerUnit <= 0) {
        ++stats_.skipped;
        return;
    }
    const int pointSize = std::clamp(static_cast<int>(std::lround(fontSize * unit * pixelsPerUnit)), MIN_POINT_SIZE,
                                     MAX_POINT_SIZE);
    const TextBlock* block = Block(text, fontSize, pointSize, bold);
    const float lineSkip = block->lineSkip * unit;
    for (const TextLine& line : block->lines) {
        if (line.texture.texture == nullptr) {
            ++stats_.skipped;
            continue;
        }
        const float lineWidth = line.lineWidth * unit;
        const float height = line.texture.height * (static_cast<float>(fontSize) / pointSize) * unit;
        float x0 = box.xMin;
        if (text.Alignment() == TextAlignment::Center) x0 = box.Center().x - lineWidth / 2;
        if (text.Alignment() == TextAlignment::Right) x0 = box.xMax - lineWidth;
        x0 += line.offset * unit;
        const float top = box.yMax - line.lineIndex * lineSkip;
        const Quad quad = ScreenQuad(scene, text, {x0, top - height, x0 + line.width * unit, top});
        if (!Finite(quad)) continue;
        stats_.textPixels += static_cast<long long>(Length(quad.corner[0], quad.corner[1]) *
                                                    Length(quad.corner[0], quad.corner[3]));
        DrawTextured(line.texture, quad, text.Tint());
    }
    ++stats_.texts;
}

void SceneRenderer::UpdateCardScales() {
    const std::uint64_t now = SDL_GetTicks64();
    for (auto& [name, set] : cardSets_) {
        const float wanted = std::max(set.faces->TakeWantedScale(), set.signs->TakeWantedScale());
        if (!(wanted > 0)) continue;
        const float current = set.pictures->Scale();
        const float next = immediateScaling_ ? CardScalePolicy::Quantise(wanted) : set.policy.Next(current, wanted, now);
        if (next != current) {
            Debug::LogFormat("card set {} redrawn at scale {}", name, next);
            set.pictures->SetScale(next);
        }
    }
}

void SceneRenderer::ForgetOldTexts() {
    // An element's entry is used whenever its block is, so both age together: no entry is left
    // pointing at a forgotten block.
    std::erase_if(elementTexts_, [&](const auto& entry) { return frame_ - entry.second.lastFrame > TEXT_KEEP_FRAMES; });
    for (auto it = texts_.begin(); it != texts_.end();) {
        if (frame_ - it->second.lastFrame > TEXT_KEEP_FRAMES) {
            for (const TextLine& line : it->second.lines) DestroyTexture(line.texture.texture);
            it = texts_.erase(it);
        } else {
            ++it;
        }
    }
}

void SceneRenderer::ForgetOldSprites() {
    std::size_t freed = 0;
    for (auto it = sprites_.begin(); it != sprites_.end();) {
        if (frame_ - it->second.lastFrame > SPRITE_KEEP_FRAMES) {
            const std::size_t bytes = static_cast<std::size_t>(it->second.width) * it->second.height * 4;
            spriteBytes_ -= bytes;
            freed += bytes;
            SDL_DestroyTexture(it->second.texture);
            it = sprites_.erase(it);
        } else {
            ++it;
        }
    }
    std::erase_if(spriteCandidates_, [&](const auto& entry) { return entry.second + 1 < frame_; });
#ifdef __GLIBC__
    // Sprites come and go all game long; the heap would keep every page they ever took.
    freedSinceTrim_ += freed;
    if (freedSinceTrim_ >= TRIM_BYTES) {
        malloc_trim(0);
        freedSinceTrim_ = 0;
    }
#endif
}

void SceneRenderer::Draw(Scene& scene) {
    ++frame_;
    stats_ = {};
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) == 0 && w > 0 && h > 0) scene.Camera().SetPixelSize(w, h);
    outputWidth_ = w;
    outputHeight_ = h;
    SDL_SetRenderDrawColor(renderer_, Channel(clearColor_.r), Channel(clearColor_.g), Channel(clearColor_.b),
                           Channel(clearColor_.a));
    SDL_RenderClear(renderer_);
    for (const SceneObject* object : scene.DrawOrder()) {
        // A text element may also carry a picture; it lies behind the text.
        if (object->HasPicture()) DrawPicture(scene, *object);
        if (const TextElement* text = object->AsText())
            if (!text->Text().empty()) DrawText(scene, *text);
    }
    UpdateCardScales();
    if (frame_ % 60 == 0) ForgetOldTexts();
    if (frame_ % 30 == 0) ForgetOldSprites();
}

}  // namespace varnok
