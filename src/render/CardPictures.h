// The card picture sets "carddesk_<type>": Debian's SVG decks rendered to pixels at any scale.
#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "render/DrawnCardFaces.h"
#include "render/RgbaImage.h"

namespace varnok {

// Where a picture set's deck lives and how the deck's element ids name our colours.
struct CardDeckSource {
    std::string setName;                     // "carddesk_0"
    std::string deckFolder;                  // folder under the deck root
    std::array<std::string, 4> suitIds;      // colour a..d -> the deck's suit word ("spade", ...)
    std::array<SuitShape, 4> shapes;         // the drawn mark of each colour
    std::array<std::string, 4> suitSignIds;  // bare suit symbols in the deck; empty: drawn
    std::array<std::string, 9> rankLabels;   // labels of the drawn faces, six to ace
    // The deck's SVG made by our own code instead of read from deckFolder.
    const std::string& (*generated)() = nullptr;
};

class CardPictures {
public:
    static constexpr int FACE_COUNT = 36;
    static constexpr int BACK_INDEX = 36;
    static constexpr int PICTURE_COUNT = 37;
    // A picture's size at scale 1, in reference pixels (the decks' own card size).
    static constexpr int NATIVE_WIDTH = 144;
    static constexpr int NATIVE_HEIGHT = 224;
    static constexpr int NATIVE_SIGN_SIZE = 48;
    // Four times the native size covers a card as tall as a 4K screen; 37 pictures at this
    // scale already take 75 MB.
    static constexpr float MAX_SCALE = 4.0f;

    static constexpr std::string_view SET_PREFIX = "carddesk_";
    // The deck folders of card types 0 and 2 under the deck root; type 1 is drawn by SwissDeck.
    static constexpr std::string_view FRENCH_DECK = "svg-dondorf";
    static constexpr std::string_view GERMAN_DECK = "svg-xskat-german";
    static constexpr int CARD_TYPE_COUNT = 3;
    // The card types with a deck: 0 French-suited, 1 Swiss-suited, 2 German-suited.
    static std::optional<CardDeckSource> SourceForSet(std::string_view setName);
    // VARNOK_CARDDECK_DIR when set, else Debian's /usr/share/carddecks.
    static std::filesystem::path DefaultDeckRoot();
    // The deck's element id of picture `index` (0..35 in creation order, 36 the back).
    static std::string ElementId(const CardDeckSource& source, int index);

    // Loads the set's deck; each picture is rendered at `scale` when it is first asked for (a
    // large deck takes most of a second for all 37). A set without a deck, or a deck that is
    // missing or unreadable, is reported once on stderr and drawn with plain faces.
    explicit CardPictures(std::string_view setName, std::filesystem::path deckRoot = DefaultDeckRoot(),
                          float scale = 1.0f);
    ~CardPictures();
    CardPictures(const CardPictures&) = delete;
    CardPictures& operator=(const CardPictures&) = delete;

    const std::string& SetName() const { return setName_; }
    // True when every picture comes from the deck; false when some or all are drawn.
    bool FromDeck() const { return drawnCount_ == 0; }
    int DrawnCount() const { return drawnCount_; }
    // How many pictures have been rendered at the current scale.
    int RenderedCount() const;
    // Forgets the pictures when the pixel size changes (each is rendered again when next asked
    // for); true when it did. A scale outside (0, MAX_SCALE] changes nothing.
    bool SetScale(float scale);
    float Scale() const { return scale_; }
    int PixelWidth() const { return pixelWidth_; }
    int PixelHeight() const { return pixelHeight_; }
    // Goes up on every re-rendering, so texture caches know when to refresh.
    int Generation() const { return generation_; }

    // 0..35: the faces in creation order (colour * 9 + rank index), 36: the back.
    const RgbaImage& Picture(int index) const;
    // The mark of colour 0..3, square, for trump signs and other small marks.
    const RgbaImage& SuitSign(int colour) const;

private:
    struct Deck;
    std::unique_ptr<Deck> OpenDeck(const std::filesystem::path& file, std::string* problem) const;
    std::unique_ptr<Deck> OpenDeckText(std::string text, const std::filesystem::path& file,
                                       std::string* problem) const;
    void Render();
    void RenderPicture(int index) const;
    RgbaImage RenderDrawn(int index) const;

    std::string setName_;
    std::optional<CardDeckSource> source_;
    std::unique_ptr<Deck> deck_;
    float scale_ = 1.0f;
    int pixelWidth_ = 0;
    int pixelHeight_ = 0;
    // Pictures the deck lacks or failed to draw; known for a lacking one before it is drawn.
    mutable int drawnCount_ = 0;
    int generation_ = 0;
    mutable std::vector<RgbaImage> pictures_;
    mutable std::vector<bool> rendered_;
    std::array<RgbaImage, 4> signs_;
};

}  // namespace varnok
