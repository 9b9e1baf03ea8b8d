// Draws a retained scene into an SDL renderer: pictures by set and index, tints, texts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Color.h"
#include "platform/SceneMath.h"
#include "render/PictureSource.h"

struct SDL_Renderer;
struct SDL_Texture;
struct _TTF_Font;

namespace varnok {

class Scene;
class SceneObject;
class TextElement;

// When a card set is drawn again at another pixel size. Sizes move in steps of an eighth of an
// octave; growing waits a quarter second and shrinking a full second of steady demand, so a
// punch or a window being dragged larger does not redraw the deck every frame.
class CardScalePolicy {
public:
    static constexpr float MIN_SCALE = 0.1f;
    static constexpr float MAX_SCALE = CardPictures::MAX_SCALE;
    static constexpr std::uint64_t GROW_DELAY_MS = 250;
    static constexpr std::uint64_t SHRINK_DELAY_MS = 1000;

    // The step at or above `scale`.
    static float Quantise(float scale);
    // The scale to draw at now, given the current one and this frame's demand (0: not used).
    float Next(float current, float wanted, std::uint64_t nowMs);

private:
    float pending_ = 0.0f;
    std::uint64_t pendingSince_ = 0;
};

class SceneRenderer {
public:
    // Built-in set of one white picture: tint it for plain rectangles.
    static constexpr std::string_view WHITE_SET = "white";

    explicit SceneRenderer(SDL_Renderer* renderer);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    void SetClearColor(Color color) { clearColor_ = color; }
    // Adds or replaces a picture set. "carddesk_<n>" and "suitsigns_<n>" are made on first use
    // from the card decks (under `SetCardDeckRoot`, default CardPictures::DefaultDeckRoot()).
    void SetPictureSource(std::string name, std::shared_ptr<PictureSource> source);
    PictureSource* FindPictureSource(std::string_view name);
    void SetCardDeckRoot(std::filesystem::path root) { deckRoot_ = std::move(root); }
    // Card pictures are redrawn at once when the demand changes (for tests and screenshots).
    void SetImmediateCardScaling(bool on) { immediateScaling_ = on; }

    // Fits the scene's camera to the renderer's output size, clears, and draws every object of
    // Scene::DrawOrder. Presenting is the caller's.
    void Draw(Scene& scene);

    struct FrameStats {
        int pictures = 0;
        int texts = 0;
        int skipped = 0;  // unknown set or index, font missing, degenerate transform
    };
    const FrameStats& LastFrame() const { return stats_; }

    // Screen corners (SDL pixels, top-left origin) of an object's picture rectangle, or of one
    // text line, in the order top-left, top-right, bottom-right, bottom-left.
    struct Quad {
        Vec2 corner[4];
    };
    static Quad ScreenQuad(const Scene& scene, const SceneObject& object, const Rect& local);

private:
    struct SetTextures {
        int generation = -1;
        std::vector<SDL_Texture*> textures;
    };
    struct TextTexture {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
        std::uint64_t lastFrame = 0;
    };
    struct CardSet {
        std::shared_ptr<CardPictures> pictures;
        std::shared_ptr<CardPictureSource> faces;
        std::shared_ptr<CardPictureSource> signs;
        CardScalePolicy policy;
    };

    void DrawPicture(const Scene& scene, const SceneObject& object);
    void DrawText(const Scene& scene, const TextElement& text);
    void DrawQuad(SDL_Texture* texture, const Quad& quad, Color tint);
    SDL_Texture* PictureTexture(std::string_view set, PictureSource& source, int index);
    SDL_Texture* TextureFrom(const RgbaImage& image);
    _TTF_Font* Font(int pointSize, bool bold);
    const TextTexture* LineTexture(const std::string& line, int pointSize, bool bold);
    void UpdateCardScales();
    void ForgetOldTexts();
    void SayOnce(const std::string& message);

    SDL_Renderer* renderer_;
    Color clearColor_ = Colors::BLACK;
    std::filesystem::path deckRoot_;
    bool immediateScaling_ = false;
    std::map<std::string, std::shared_ptr<PictureSource>, std::less<>> sources_;
    std::map<std::string, SetTextures, std::less<>> textures_;
    std::map<std::string, CardSet, std::less<>> cardSets_;
    std::map<std::pair<int, bool>, _TTF_Font*> fonts_;
    std::unordered_map<std::string, TextTexture> texts_;
    std::set<std::string> said_;
    std::uint64_t frame_ = 0;
    float firstCardScale_ = 0.0f;
    FrameStats stats_;
};

}  // namespace varnok
