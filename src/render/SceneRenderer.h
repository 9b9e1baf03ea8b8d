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

#include "scene/Color.h"
#include "scene/SceneMath.h"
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

    // Every picture and text line as two textured triangles, none left out: the plain drawing
    // the faster paths must look like (for tests and comparisons).
    void SetReferenceDrawing(bool on) { reference_ = on; }
    // True when the renderer rasterises on the CPU (SDL's software renderer), where turned and
    // stretched pictures are drawn once into a texture of their own and then copied.
    bool SoftwareRenderer() const { return software_; }

    // Fits the scene's camera to the renderer's output size, clears, and draws every object of
    // Scene::DrawOrder. Presenting is the caller's.
    void Draw(Scene& scene);

    struct FrameStats {
        int pictures = 0;
        int texts = 0;
        int skipped = 0;       // unknown set or index, font missing, degenerate transform
        int culled = 0;        // pictures and text lines wholly outside the screen
        int texturesMade = 0;  // picture and text textures made during the frame
        long long textPixels = 0;  // screen area of the text lines drawn (whole quads, before clipping)
        int spritesMade = 0;   // turned or stretched pictures drawn into a texture of their own
    };
    const FrameStats& LastFrame() const { return stats_; }
    // Prepared turned and stretched pictures held now (software renderer only).
    std::size_t SpriteCount() const { return sprites_.size(); }

    // Screen corners (SDL pixels, top-left origin) of an object's picture rectangle, or of one
    // text line, in the order top-left, top-right, bottom-right, bottom-left.
    struct Quad {
        Vec2 corner[4];
    };
    static Quad ScreenQuad(const Scene& scene, const SceneObject& object, const Rect& local);

private:
    // A fully opaque inner rectangle of a picture (x, y, width, height; empty: none worth it).
    struct Core {
        int x = 0, y = 0, w = 0, h = 0;
        bool Empty() const { return w <= 0 || h <= 0; }
    };
    // A texture with what drawing it needs to know.
    struct TextureInfo {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
        bool opaque = false;  // every pixel fully covers: no blending needed when upright
        Core core;            // copied without blending when drawn pixel for pixel
    };
    struct SetTextures {
        int generation = -1;
        std::vector<TextureInfo> textures;
    };
    struct TextLine {
        TextureInfo texture;
        int lineIndex = 0;
        // In font pixels at the element's font size: the whole line's measured advance, and
        // the part drawn (all of it unless the line is wider than any screen).
        float lineWidth = 0;
        float offset = 0;
        float width = 0;
    };
    // The drawn lines of one text at one font and point size.
    struct TextBlock {
        std::vector<TextLine> lines;
        int lineSkip = 0;
        std::uint64_t lastFrame = 0;
    };
    struct CardSet {
        std::shared_ptr<CardPictures> pictures;
        std::shared_ptr<CardPictureSource> faces;
        std::shared_ptr<CardPictureSource> signs;
        CardScalePolicy policy;
    };
    // How a quad lies on screen: upright (maybe stretched), a quarter turn or mirror (a GPU
    // renderer copies it turned), or anything else (triangles; on the software renderer
    // QuadRaster draws both of the latter).
    enum class QuadShape { Upright, QuarterTurn, Free };
    struct Placement {
        QuadShape shape = QuadShape::Free;
        float x = 0, y = 0, w = 0, h = 0;  // Upright: the screen rectangle; QuarterTurn: before the turn
        int quarterTurns = 0;              // 0 or 1 clockwise
        int flip = 0;                      // SDL_RendererFlip bits
    };
    // A picture as the software renderer would rasterise it, relative to a whole-pixel origin:
    // the same key draws the same pixels wherever that origin lies.
    struct SpriteKey {
        SDL_Texture* texture = nullptr;
        int shape = 0;
        int v[8] = {};
        // The part kept: a picture that reaches past the screen's right or bottom edge keeps
        // less of itself than the same corners wholly on screen.
        int width = 0;
        int height = 0;
        std::uint32_t colour = 0xffffff;  // the tint's red, green and blue, drawn in
        bool operator==(const SpriteKey&) const = default;
    };
    struct SpriteKeyHash {
        std::size_t operator()(const SpriteKey& key) const;
    };
    struct Sprite {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
        Core core;
        std::uint64_t lastFrame = 0;
    };

    void DrawPicture(const Scene& scene, const SceneObject& object);
    void DrawText(const Scene& scene, const TextElement& text);
    // Leaves out quads wholly outside the screen (counted as culled).
    void DrawTextured(const TextureInfo& texture, const Quad& quad, Color tint);
    void DrawDirect(const TextureInfo& texture, const Quad& quad, const Placement& placement, Color tint, bool blend);
    // Draws through a prepared sprite; false when the caller should draw directly.
    bool DrawSprite(const TextureInfo& texture, const Quad& quad, const Placement& placement, Color tint);
    void DrawGeometry(SDL_Texture* texture, const Quad& quad, Color tint);
    // A free quad's pixels into scratchPixels_ (width x height, the key's corners).
    bool RasteriseFree(const TextureInfo& texture, const SpriteKey& key, int width, int height);
    bool ScratchFits(int width, int height);
    // An upright picture stretched to width x height, tinted, in a texture of its own.
    Sprite DrawIntoTarget(const TextureInfo& texture, Color colour, int width, int height);
    // A pixel-for-pixel copy at (x, y): the opaque core without blending, the rest blended.
    void CopyWithCore(SDL_Texture* texture, int x, int y, int width, int height, const Core& core, Color tint);
    static Placement Classify(const Quad& quad);
    // The widest inset from every side that leaves only fully opaque pixels inside, when the
    // part inside is most of the picture (worth copying apart from the blended rim).
    static Core OpaqueCore(const std::uint32_t* argb, int width, int height, int pitchPixels);
    bool OnScreen(const Quad& quad) const;
    const TextureInfo* PictureTexture(std::string_view set, PictureSource& source, int index);
    TextureInfo TextureFrom(const RgbaImage& image);
    TextureInfo TextureFrom(const std::uint32_t* argb, int width, int height, int pitchPixels);
    void DestroyTexture(SDL_Texture* texture);
    _TTF_Font* Font(int pointSize, bool bold);
    const TextBlock* Block(const TextElement& text, int fontSize, int pointSize, bool bold);
    TextBlock* MakeBlock(const TextElement& text, int fontSize, int pointSize, bool bold);
    void UpdateCardScales();
    void ForgetOldTexts();
    void ForgetOldSprites();
    void SayOnce(const std::string& message);

    SDL_Renderer* renderer_;
    bool software_ = false;
    bool targets_ = false;
    bool reference_ = false;
    int outputWidth_ = 0;
    int outputHeight_ = 0;
    Color clearColor_ = Colors::BLACK;
    std::filesystem::path deckRoot_;
    bool immediateScaling_ = false;
    std::map<std::string, std::shared_ptr<PictureSource>, std::less<>> sources_;
    std::map<std::string, SetTextures, std::less<>> textures_;
    std::map<std::string, CardSet, std::less<>> cardSets_;
    std::map<std::pair<int, bool>, _TTF_Font*> fonts_;
    std::unordered_map<std::string, TextBlock> texts_;
    std::string textKey_;  // reused, so looking a text up allocates nothing
    // What each text element was last drawn with: while its revision and size stay, its block
    // is found without going through the text.
    struct ElementText {
        std::uint64_t revision = 0;
        int pointSize = 0;
        int alignment = 0;
        TextBlock* block = nullptr;
        std::uint64_t lastFrame = 0;
    };
    std::unordered_map<const TextElement*, ElementText> elementTexts_;
    std::unordered_map<SpriteKey, Sprite, SpriteKeyHash> sprites_;
    // Keys asked for lately that have no sprite yet: one is made when a key comes twice in a row,
    // so a picture in motion is not drawn into a new texture every frame.
    std::unordered_map<SpriteKey, std::uint64_t, SpriteKeyHash> spriteCandidates_;
    std::size_t spriteBytes_ = 0;
    std::size_t freedSinceTrim_ = 0;
    std::vector<std::uint32_t> scratchPixels_;
    TextureInfo scratch_;  // streaming, for free quads in motion
    std::set<std::string> said_;
    std::uint64_t frame_ = 0;
    float firstCardScale_ = 0.0f;
    FrameStats stats_;
};

}  // namespace varnok
