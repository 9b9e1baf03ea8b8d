// Draws a retained scene into an SDL renderer: pictures by set and index, tints, texts.
#include "render/SceneRenderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <iostream>

#include "platform/Debug.h"
#include "platform/Scene.h"
#include "platform/TextMetrics.h"

namespace varnok {

namespace {

constexpr std::uint64_t TEXT_KEEP_FRAMES = 120;
constexpr int MIN_POINT_SIZE = 2;
constexpr int MAX_POINT_SIZE = 400;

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
    RgbaImage white(4, 4);
    std::fill(white.pixels.begin(), white.pixels.end(), std::uint8_t{255});
    sources_.emplace(std::string(WHITE_SET), std::make_shared<ImagePictureSource>(std::vector<RgbaImage>{white}));
}

SceneRenderer::~SceneRenderer() {
    for (auto& [name, set] : textures_)
        for (SDL_Texture* t : set.textures)
            if (t != nullptr) SDL_DestroyTexture(t);
    for (auto& [key, text] : texts_) SDL_DestroyTexture(text.texture);
    for (auto& [key, font] : fonts_) TTF_CloseFont(font);
}

void SceneRenderer::SayOnce(const std::string& message) {
    if (said_.insert(message).second) std::cerr << "varnok: " << message << "\n";
}

void SceneRenderer::SetPictureSource(std::string name, std::shared_ptr<PictureSource> source) {
    auto it = textures_.find(name);
    if (it != textures_.end()) {
        for (SDL_Texture* t : it->second.textures)
            if (t != nullptr) SDL_DestroyTexture(t);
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

SDL_Texture* SceneRenderer::TextureFrom(const RgbaImage& image) {
    if (image.Empty()) return nullptr;
    SDL_Texture* texture =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, image.width, image.height);
    if (texture == nullptr) {
        SayOnce(std::string("cannot make a texture: ") + SDL_GetError());
        return nullptr;
    }
    SDL_UpdateTexture(texture, nullptr, image.pixels.data(), image.Pitch());
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    return texture;
}

SDL_Texture* SceneRenderer::PictureTexture(std::string_view set, PictureSource& source, int index) {
    if (index < 0 || index >= source.Count()) return nullptr;
    auto it = textures_.find(set);
    if (it == textures_.end()) it = textures_.emplace(std::string(set), SetTextures{}).first;
    SetTextures& cache = it->second;
    if (cache.generation != source.Generation()) {
        for (SDL_Texture*& t : cache.textures) {
            if (t != nullptr) SDL_DestroyTexture(t);
            t = nullptr;
        }
        cache.generation = source.Generation();
    }
    if (static_cast<int>(cache.textures.size()) < source.Count()) cache.textures.resize(source.Count(), nullptr);
    SDL_Texture*& texture = cache.textures[index];
    if (texture == nullptr) texture = TextureFrom(source.Image(index));
    return texture;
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

void SceneRenderer::DrawQuad(SDL_Texture* texture, const Quad& quad, Color tint) {
    const SDL_Color colour{Channel(tint.r), Channel(tint.g), Channel(tint.b), Channel(tint.a)};
    static constexpr float U[4] = {0, 1, 1, 0};
    static constexpr float V[4] = {0, 0, 1, 1};
    SDL_Vertex vertices[4];
    for (int i = 0; i < 4; ++i) vertices[i] = {{quad.corner[i].x, quad.corner[i].y}, colour, {U[i], V[i]}};
    static constexpr int INDICES[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer_, texture, vertices, 4, INDICES, 6);
}

void SceneRenderer::DrawPicture(const Scene& scene, const SceneObject& object) {
    const Picture& picture = object.GetPicture();
    const Quad quad = ScreenQuad(scene, object, object.LocalPictureRect());
    if (!Finite(quad)) {
        ++stats_.skipped;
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
    SDL_Texture* texture = PictureTexture(picture.set, *source, picture.index);
    if (texture == nullptr) {
        ++stats_.skipped;
        return;
    }
    DrawQuad(texture, quad, object.Tint());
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

const SceneRenderer::TextTexture* SceneRenderer::LineTexture(const std::string& line, int pointSize, bool bold) {
    std::string key = std::to_string(pointSize) + (bold ? "b:" : "r:") + line;
    auto it = texts_.find(key);
    if (it != texts_.end()) {
        it->second.lastFrame = frame_;
        return &it->second;
    }
    TTF_Font* font = Font(pointSize, bold);
    if (font == nullptr) return nullptr;
    SDL_Surface* surface = TTF_RenderUTF8_Blended(font, line.c_str(), SDL_Color{255, 255, 255, 255});
    if (surface == nullptr) return nullptr;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
    TextTexture entry{texture, surface->w, surface->h, frame_};
    SDL_FreeSurface(surface);
    if (texture == nullptr) return nullptr;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    return &texts_.emplace(std::move(key), entry).first->second;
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
    const float lineSkip = metrics.LineSkip(fontSize, bold) * unit;
    const std::string drawable = metrics.Drawable(text.Text(), bold);
    std::size_t start = 0;
    for (int lineIndex = 0; start <= drawable.size(); ++lineIndex) {
        std::size_t end = drawable.find('\n', start);
        if (end == std::string::npos) end = drawable.size();
        const std::string line = drawable.substr(start, end - start);
        start = end + 1;
        if (line.empty()) continue;
        const TextTexture* texture = LineTexture(line, pointSize, bold);
        if (texture == nullptr) {
            ++stats_.skipped;
            continue;
        }
        const float width = metrics.LineWidth(line, fontSize, bold) * unit;
        const float height = texture->height * (static_cast<float>(fontSize) / pointSize) * unit;
        float x0 = box.xMin;
        if (text.Alignment() == TextAlignment::Center) x0 = box.Center().x - width / 2;
        if (text.Alignment() == TextAlignment::Right) x0 = box.xMax - width;
        const float top = box.yMax - lineIndex * lineSkip;
        const Quad quad = ScreenQuad(scene, text, {x0, top - height, x0 + width, top});
        if (!Finite(quad)) continue;
        DrawQuad(texture->texture, quad, text.Tint());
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
    for (auto it = texts_.begin(); it != texts_.end();) {
        if (frame_ - it->second.lastFrame > TEXT_KEEP_FRAMES) {
            SDL_DestroyTexture(it->second.texture);
            it = texts_.erase(it);
        } else {
            ++it;
        }
    }
}

void SceneRenderer::Draw(Scene& scene) {
    ++frame_;
    stats_ = {};
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) == 0 && w > 0 && h > 0) scene.Camera().SetPixelSize(w, h);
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
}

}  // namespace varnok
