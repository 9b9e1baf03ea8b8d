// The card picture sets "carddesk_<type>": Debian's SVG decks rendered to pixels at any scale.
#include "render/CardPictures.h"

#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <utility>

#include "platform/Debug.h"
#include "render/CairoCanvas.h"
#include "render/SwissDeck.h"

namespace varnok {

namespace {

constexpr std::array<std::string_view, 9> RANK_IDS = {"6", "7", "8", "9", "10", "jack", "queen", "king", "1"};

// Colour a is spade, b heart, c club, d diamond in every deck, as Swiss players match the
// suits: a spade/leaf/rose, b heart/heart/shield, c club/acorn/acorn, d diamond/bell/bell. The
// hand then alternates the two pairs players treat alike, and the colours counted double in
// game types 1 and 3 (a, c) are the dark French pair and its German and Swiss equivalents.
// The French cards are the Dondorf deck: drawn as vectors (crisp at every scale), its faces in
// Swiss costume, cut to our card's own proportions, with the index in all four corners.
const std::array<CardDeckSource, CardPictures::CARD_TYPE_COUNT> SOURCES = {{
    {"carddesk_0", std::string(CardPictures::FRENCH_DECK), {"spade", "heart", "club", "diamond"},
     {SuitShape::Spade, SuitShape::Heart, SuitShape::Club, SuitShape::Diamond}, {"", "", "", ""},
     {"6", "7", "8", "9", "10", "B", "D", "K", "A"}},
    {"carddesk_1", "", {SwissDeck::SUIT_IDS[0], SwissDeck::SUIT_IDS[1], SwissDeck::SUIT_IDS[2], SwissDeck::SUIT_IDS[3]},
     {SuitShape::Rose, SuitShape::Shield, SuitShape::SwissAcorn, SuitShape::SwissBell},
     {"sign_rose", "sign_shield", "sign_acorn", "sign_bell"},
     {"6", "7", "8", "9", "10", "U", "O", "K", "A"}, &SwissDeck::Document},
    {"carddesk_2", std::string(CardPictures::GERMAN_DECK), {"spade", "heart", "club", "diamond"},
     {SuitShape::Leaf, SuitShape::Heart, SuitShape::Acorn, SuitShape::Bell},
     {"leaf", "heart", "fancy-acorn", "bell"},
     {"6", "7", "8", "9", "10", "U", "O", "K", "A"}},
}};

// Say a missing or broken deck once per process, not once per table.
void ReportOnce(const std::string& message) {
    static std::mutex mutex;
    static std::set<std::string> said;
    std::lock_guard lock(mutex);
    if (said.insert(message).second) std::cerr << "varnok: " << message << "\n";
}

std::filesystem::path FindDeckFile(const std::filesystem::path& folder) {
    std::error_code error;
    std::ifstream desktop(folder / "index.desktop");
    for (std::string line; std::getline(desktop, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (line.rfind("SVG=", 0) == 0) {
            auto file = folder / line.substr(4);
            if (std::filesystem::is_regular_file(file, error)) return file;
        }
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const auto ext = entry.path().extension();
        if (ext == ".svgz" || ext == ".svg") return entry.path();
    }
    return {};
}

bool HasArea(const RsvgRectangle& r) { return r.width > 0 && r.height > 0; }

}  // namespace

// Cards of some decks sit in <defs>, each drawn at its own origin; others are drawn on the page.
// Placing one <use> of every card at the page's origin gives both kinds page coordinates, so
// one geometry query and one way of drawing serve every deck.
struct CardPictures::Deck {
    struct Piece {
        bool found = false;
        RsvgRectangle frame{};  // page units: the part that becomes the picture
    };

    RsvgHandle* handle = nullptr;
    RsvgRectangle page{};
    std::array<Piece, PICTURE_COUNT> pieces;
    std::array<Piece, 4> signs;

    ~Deck() {
        if (handle != nullptr) g_object_unref(handle);
    }

    static std::string UseId(const std::string& id) { return "varnok-use-" + id; }

    Piece Probe(const std::string& id) const {
        Piece piece;
        const std::string ref = "#" + UseId(id);
        RsvgRectangle ink{}, logical{};
        GError* error = nullptr;
        if (rsvg_handle_get_geometry_for_layer(handle, ref.c_str(), &page, &ink, &logical, &error) &&
            HasArea(logical)) {
            piece.found = true;
            piece.frame = logical;
        }
        g_clear_error(&error);
        return piece;
    }

    bool Draw(const std::string& id, const Piece& piece, cairo_t* cr, double width, double height) const {
        const std::string ref = "#" + UseId(id);
        GError* error = nullptr;
        cairo_save(cr);
        cairo_rectangle(cr, 0, 0, width, height);
        cairo_clip(cr);
        cairo_scale(cr, width / piece.frame.width, height / piece.frame.height);
        cairo_translate(cr, -piece.frame.x, -piece.frame.y);
        const gboolean ok = rsvg_handle_render_layer(handle, cr, ref.c_str(), &page, &error);
        cairo_restore(cr);
        if (error != nullptr) {
            Debug::LogFormat("card picture {}: {}", id, error->message);
            g_error_free(error);
        }
        return ok && cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    }
};

namespace {

constexpr std::size_t MAX_DECK_BYTES = 64u << 20;

// The deck's SVG text, unpacked when it is gzipped (.svgz). Nothing when unreadable.
std::optional<std::string> ReadDeckText(const std::filesystem::path& file, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
        *error = "cannot read the file";
        return std::nullopt;
    }
    if (raw.size() < 2 || static_cast<unsigned char>(raw[0]) != 0x1f || static_cast<unsigned char>(raw[1]) != 0x8b)
        return raw;
    GInputStream* packed = g_memory_input_stream_new_from_data(raw.data(), static_cast<gssize>(raw.size()), nullptr);
    GZlibDecompressor* unzip = g_zlib_decompressor_new(G_ZLIB_COMPRESSOR_FORMAT_GZIP);
    GInputStream* stream = g_converter_input_stream_new(packed, G_CONVERTER(unzip));
    std::string text;
    char buffer[65536];
    GError* gerror = nullptr;
    bool ok = true;
    for (;;) {
        const gssize n = g_input_stream_read(stream, buffer, sizeof buffer, nullptr, &gerror);
        if (n < 0) {
            *error = gerror != nullptr ? gerror->message : "cannot unpack";
            ok = false;
            break;
        }
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
        if (text.size() > MAX_DECK_BYTES) {
            *error = "unpacks to more than 64 MB";
            ok = false;
            break;
        }
    }
    g_clear_error(&gerror);
    g_object_unref(stream);
    g_object_unref(unzip);
    g_object_unref(packed);
    if (!ok) return std::nullopt;
    return text;
}

}  // namespace

std::optional<CardDeckSource> CardPictures::SourceForSet(std::string_view setName) {
    for (const auto& source : SOURCES)
        if (source.setName == setName) return source;
    return std::nullopt;
}

std::filesystem::path CardPictures::DefaultDeckRoot() {
    const char* dir = std::getenv("VARNOK_CARDDECK_DIR");
    if (dir != nullptr && *dir != '\0') return dir;
    return "/usr/share/carddecks";
}

std::string CardPictures::ElementId(const CardDeckSource& source, int index) {
    if (index == BACK_INDEX) return "back";
    if (index < 0 || index > BACK_INDEX) return {};
    return std::string(RANK_IDS[index % 9]) + "_" + source.suitIds[index / 9];
}

CardPictures::CardPictures(std::string_view setName, std::filesystem::path deckRoot, float scale)
    : setName_(setName), source_(SourceForSet(setName)) {
    pictures_.resize(PICTURE_COUNT);
    if (!source_) {
        ReportOnce("no card deck for picture set \"" + setName_ + "\"; drawing plain card faces");
    } else if (source_->generated != nullptr) {
        std::string problem;
        deck_ = OpenDeckText(source_->generated(), {}, &problem);
        if (!deck_) ReportOnce("cannot draw the " + setName_ + " deck (" + problem + "); drawing plain card faces");
    } else {
        const auto folder = deckRoot / source_->deckFolder;
        const auto file = FindDeckFile(folder);
        std::string problem = "no deck file";
        deck_ = file.empty() ? nullptr : OpenDeck(file, &problem);
        if (!deck_)
            ReportOnce("cannot read the card deck in " + folder.string() + " (" + problem +
                       "); drawing plain card faces");
    }
    scale_ = scale > 0 ? std::min(scale, MAX_SCALE) : 1.0f;
    Render();
}

std::unique_ptr<CardPictures::Deck> CardPictures::OpenDeck(const std::filesystem::path& file,
                                                           std::string* problem) const {
    auto text = ReadDeckText(file, problem);
    if (!text) return nullptr;
    return OpenDeckText(std::move(*text), file, problem);
}

std::unique_ptr<CardPictures::Deck> CardPictures::OpenDeckText(std::string documentText,
                                                               const std::filesystem::path& file,
                                                               std::string* problem) const {
    auto* text = &documentText;
    const auto close = text->rfind("</svg>");
    if (close == std::string::npos) {
        *problem = "not an SVG document";
        return nullptr;
    }
    std::vector<std::string> ids;
    for (int i = 0; i < PICTURE_COUNT; ++i) ids.push_back(ElementId(*source_, i));
    for (const auto& id : source_->suitSignIds)
        if (!id.empty()) ids.push_back(id);
    std::string uses;
    for (const auto& id : ids) uses += "<use id=\"" + Deck::UseId(id) + "\" href=\"#" + id + "\"/>";
    text->insert(close, uses);

    GInputStream* stream = g_memory_input_stream_new_from_data(text->data(), static_cast<gssize>(text->size()), nullptr);
    GFile* base = file.empty() ? nullptr : g_file_new_for_path(file.c_str());
    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_stream_sync(stream, base, RSVG_HANDLE_FLAGS_NONE, nullptr, &error);
    if (base != nullptr) g_object_unref(base);
    g_object_unref(stream);
    if (handle == nullptr) {
        *problem = error != nullptr ? error->message : "cannot parse";
        g_clear_error(&error);
        return nullptr;
    }
    auto deck = std::make_unique<Deck>();
    deck->handle = handle;
    gdouble w = 0, h = 0;
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &w, &h) || w <= 0 || h <= 0) w = h = 1000;
    deck->page = {0, 0, w, h};

    // The faces' common frame: the commonest size, and of that size the commonest place. A
    // face whose outline some ornament makes bigger gets that frame (decks that draw every card
    // at its own origin share one place); a face of the common size keeps its own.
    using Key = std::pair<long, long>;
    auto tenth = [](double v) { return std::lround(v * 10); };
    std::map<Key, int> sizes;
    std::map<std::pair<Key, Key>, int> places;
    int found = 0;
    for (int i = 0; i < PICTURE_COUNT; ++i) {
        deck->pieces[i] = deck->Probe(ids[i]);
        const auto& f = deck->pieces[i].frame;
        if (!deck->pieces[i].found) continue;
        ++found;
        if (i >= FACE_COUNT) continue;
        ++sizes[{tenth(f.width), tenth(f.height)}];
        ++places[{{tenth(f.x), tenth(f.y)}, {tenth(f.width), tenth(f.height)}}];
    }
    if (found == 0) {
        *problem = "none of the card elements";
        return nullptr;
    }
    if (!sizes.empty()) {
        auto byCount = [](auto& a, auto& b) { return a.second < b.second; };
        const Key size = std::max_element(sizes.begin(), sizes.end(), byCount)->first;
        std::pair<Key, Key> place{};
        int best = 0;
        for (const auto& [key, count] : places)
            if (key.second == size && count > best) {
                best = count;
                place = key;
            }
        const RsvgRectangle common{place.first.first / 10.0, place.first.second / 10.0, size.first / 10.0,
                                   size.second / 10.0};
        for (int i = 0; i < FACE_COUNT; ++i) {
            auto& f = deck->pieces[i].frame;
            if (deck->pieces[i].found && Key{tenth(f.width), tenth(f.height)} != size) f = common;
        }
    }
    for (int c = 0; c < 4; ++c) {
        if (source_->suitSignIds[c].empty()) continue;
        auto piece = deck->Probe(source_->suitSignIds[c]);
        // A little margin so the symbol's stroke is not cut.
        const double margin = 0.06 * std::max(piece.frame.width, piece.frame.height);
        piece.frame = {piece.frame.x - margin, piece.frame.y - margin, piece.frame.width + 2 * margin,
                       piece.frame.height + 2 * margin};
        deck->signs[c] = piece;
    }
    std::string missing;
    for (int i = 0; i < PICTURE_COUNT; ++i)
        if (!deck->pieces[i].found) missing += " " + ids[i];
    if (!missing.empty()) ReportOnce("card deck " + (file.empty() ? setName_ : file.string()) + " lacks" + missing + "; drawing those plainly");
    return deck;
}

CardPictures::~CardPictures() = default;

bool CardPictures::SetScale(float scale) {
    if (!(scale > 0) || scale > MAX_SCALE) return false;
    const int w = std::max(1, static_cast<int>(std::lround(NATIVE_WIDTH * scale)));
    const int h = std::max(1, static_cast<int>(std::lround(NATIVE_HEIGHT * scale)));
    scale_ = scale;
    if (w == pixelWidth_ && h == pixelHeight_) return false;
    Render();
    return true;
}

RgbaImage CardPictures::RenderDrawn(int index) const {
    if (index == BACK_INDEX) return DrawnCardFaces::Back(pixelWidth_, pixelHeight_);
    const auto& source = source_ ? *source_ : SOURCES[0];
    return DrawnCardFaces::Face(source.shapes[index / 9], source.rankLabels[index % 9], pixelWidth_, pixelHeight_);
}

void CardPictures::Render() {
    pixelWidth_ = std::max(1, static_cast<int>(std::lround(NATIVE_WIDTH * scale_)));
    pixelHeight_ = std::max(1, static_cast<int>(std::lround(NATIVE_HEIGHT * scale_)));
    drawnCount_ = 0;
    for (int i = 0; i < PICTURE_COUNT; ++i)
        if (!deck_ || !deck_->pieces[i].found) ++drawnCount_;
    pictures_.assign(PICTURE_COUNT, RgbaImage{});
    rendered_.assign(PICTURE_COUNT, false);
    const int signSize = std::max(1, static_cast<int>(std::lround(NATIVE_SIGN_SIZE * scale_)));
    const auto& source = source_ ? *source_ : SOURCES[0];
    for (int c = 0; c < 4; ++c) {
        bool done = false;
        if (deck_ && deck_->signs[c].found) {
            const auto& piece = deck_->signs[c];
            // Keep the symbol's proportions inside the square.
            const double fit = signSize / std::max(piece.frame.width, piece.frame.height);
            const double w = piece.frame.width * fit, h = piece.frame.height * fit;
            CairoCanvas canvas(signSize, signSize);
            cairo_translate(canvas.Context(), (signSize - w) / 2, (signSize - h) / 2);
            done = deck_->Draw(source.suitSignIds[c], piece, canvas.Context(), w, h);
            if (done) signs_[c] = canvas.ToRgba();
        }
        if (!done) signs_[c] = DrawnCardFaces::SuitSign(source.shapes[c], signSize);
    }
    ++generation_;
}

void CardPictures::RenderPicture(int index) const {
    rendered_[index] = true;
    if (deck_ && deck_->pieces[index].found) {
        CairoCanvas canvas(pixelWidth_, pixelHeight_);
        if (deck_->Draw(ElementId(*source_, index), deck_->pieces[index], canvas.Context(), pixelWidth_,
                        pixelHeight_)) {
            pictures_[index] = canvas.ToRgba();
            return;
        }
        ++drawnCount_;
    }
    pictures_[index] = RenderDrawn(index);
}

const RgbaImage& CardPictures::Picture(int index) const {
    static const RgbaImage empty;
    if (index < 0 || index >= PICTURE_COUNT) return empty;
    if (!rendered_[index]) RenderPicture(index);
    return pictures_[index];
}

int CardPictures::RenderedCount() const {
    return static_cast<int>(std::count(rendered_.begin(), rendered_.end(), true));
}

const RgbaImage& CardPictures::SuitSign(int colour) const {
    static const RgbaImage empty;
    if (colour < 0 || colour > 3) return empty;
    return signs_[colour];
}

}  // namespace varnok
