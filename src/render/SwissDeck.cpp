// The Swiss-suited deck, written as SVG by our own code and drawn by librsvg like the other decks.
#include "render/SwissDeck.h"

#include <librsvg/rsvg.h>

#include <array>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

namespace varnok {

namespace {

std::string Str(std::string_view text) { return std::string(text); }
std::string Str(const char* text) { return text; }
std::string Str(const std::string& text) { return text; }
std::string Str(double value) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << value;
    return out.str();
}
std::string Str(int value) { return std::to_string(value); }

// "{}" takes the next argument, "{N}" argument N.
std::string Fill(std::string_view pattern, const std::vector<std::string>& args) {
    std::string out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '{') {
            const auto close = pattern.find('}', i);
            if (close != std::string_view::npos && close - i <= 3) {
                const auto inside = pattern.substr(i + 1, close - i - 1);
                const std::size_t index = inside.empty() ? next++ : static_cast<std::size_t>(std::stoi(std::string(inside)));
                if (index < args.size()) {
                    out += args[index];
                    i = close;
                    continue;
                }
            }
        }
        out += pattern[i];
    }
    return out;
}

template <typename... Args>
std::string Format(std::string_view pattern, const Args&... args) {
    return Fill(pattern, {Str(args)...});
}

constexpr double W = 144, H = 224, MID_Y = H / 2;
constexpr std::string_view INK = "#1b1b1b";

// The four symbols, each in a unit box centred on the origin.
std::string Symbols() {
    std::string s;
    // Rosen: five red petals round a white heart and a golden centre, green sepals between.
    s += R"~(<g id="sym_rose">)~";
    for (int k = 0; k < 5; ++k)
        s += Format(R"~(<path transform="rotate({})" d="M0,-0.2 L0.085,-0.31 L0,-0.5 L-0.085,-0.31 Z" )~"
                         R"~(fill="#3f7d2b" stroke="#1f4614" stroke-width="0.02"/>)~",
                         36 + 72 * k);
    for (int k = 0; k < 5; ++k)
        s += Format(R"~(<circle transform="rotate({})" cx="0" cy="-0.235" r="0.2" fill="#d42a2f" )~"
                         R"~(stroke="#6e0b10" stroke-width="0.028"/>)~",
                         72 * k);
    s += R"~(<circle r="0.19" fill="#d42a2f"/>)~"
         R"~(<circle r="0.15" fill="#fbf4ea" stroke="#6e0b10" stroke-width="0.025"/>)~"
         R"~(<circle r="0.085" fill="#f1c232" stroke="#8a5c0c" stroke-width="0.02"/>)~";
    for (int k = 0; k < 5; ++k)
        s += Format(R"~(<circle transform="rotate({})" cx="0" cy="-0.118" r="0.016" fill="#8a5c0c"/>)~", 72 * k);
    s += "</g>";

    // Schilten: a heraldic shield, golden with a black chief and a red boss.
    constexpr std::string_view shield =
        "M-0.37,-0.44 H0.37 V-0.06 C0.37,0.2 0.2,0.36 0,0.48 C-0.2,0.36 -0.37,0.2 -0.37,-0.06 Z";
    s += Format(R"~(<clipPath id="clip_shield"><path d="{0}"/></clipPath>)~"
                     R"~(<g id="sym_shield"><path d="{0}" fill="#edb92f"/>)~"
                     R"~(<g clip-path="url(#clip_shield)"><rect x="-0.5" y="-0.5" width="1" height="0.33" fill="#1c1c1c"/>)~"
                     R"~(<path d="M-0.5,0.02 L0.5,0.02" stroke="#1c1c1c" stroke-width="0.05"/></g>)~"
                     R"~(<circle cx="0" cy="0.16" r="0.1" fill="#c7302a" stroke="#1c1c1c" stroke-width="0.03"/>)~"
                     R"~(<path d="{0}" fill="none" stroke="#1c1c1c" stroke-width="0.05"/>)~"
                     R"~(<path d="M-0.27,-0.12 V0.0" stroke="#fff6d0" stroke-width="0.04" stroke-linecap="round" opacity="0.8"/></g>)~",
                     shield);

    // Eicheln: a golden-brown acorn hanging from a green cup and its stalk.
    s += R"~(<g id="sym_acorn">)~"
         R"~(<path d="M0,-0.3 C0.03,-0.4 0.1,-0.46 0.18,-0.48" fill="none" stroke="#4a3212" stroke-width="0.07" stroke-linecap="round"/>)~"
         R"~(<path d="M-0.29,-0.02 C-0.29,0.28 -0.12,0.44 0,0.49 C0.12,0.44 0.29,0.28 0.29,-0.02 Z" fill="#b9782a" stroke="#4e300c" stroke-width="0.04"/>)~"
         R"~(<path d="M-0.14,0.05 C-0.15,0.2 -0.08,0.32 -0.03,0.36" fill="none" stroke="#e8c080" stroke-width="0.05" stroke-linecap="round"/>)~"
         R"~(<path d="M-0.36,0.02 C-0.38,-0.28 0.38,-0.28 0.36,0.02 C0.22,0.08 -0.22,0.08 -0.36,0.02 Z" fill="#3f7426" stroke="#1d3a0c" stroke-width="0.04"/>)~"
         R"~(<path d="M-0.28,-0.1 L-0.1,0.04 M-0.12,-0.18 L0.1,0.05 M0.06,-0.2 L0.29,-0.02 M0.28,-0.1 L0.1,0.04 M0.12,-0.18 L-0.1,0.05 M-0.06,-0.2 L-0.29,-0.02" )~"
         R"~(stroke="#2c4a16" stroke-width="0.022"/>)~"
         "</g>";

    // Schellen: a round golden bell with a red band, its slit and its ring.
    s += R"~(<clipPath id="clip_bell"><circle cx="0" cy="0.07" r="0.37"/></clipPath>)~"
         R"~(<g id="sym_bell">)~"
         R"~(<circle cx="0" cy="-0.36" r="0.075" fill="none" stroke="#6f5006" stroke-width="0.045"/>)~"
         R"~(<circle cx="0" cy="0.07" r="0.37" fill="#f2c431"/>)~"
         R"~(<g clip-path="url(#clip_bell)"><rect x="-0.5" y="-0.06" width="1" height="0.13" fill="#c7302a"/>)~"
         R"~(<path d="M-0.5,-0.06 H0.5 M-0.5,0.07 H0.5" stroke="#6f5006" stroke-width="0.025"/></g>)~"
         R"~(<path d="M0,0.22 V0.44" stroke="#3a2a06" stroke-width="0.05"/>)~"
         R"~(<circle cx="0" cy="0.22" r="0.055" fill="#3a2a06"/>)~"
         R"~(<circle cx="0" cy="0.07" r="0.37" fill="none" stroke="#6f5006" stroke-width="0.035"/>)~"
         R"~(<ellipse cx="-0.14" cy="-0.13" rx="0.09" ry="0.05" transform="rotate(-35 -0.14 -0.13)" fill="#fff8d8" opacity="0.85"/>)~"
         "</g>";
    return s;
}

std::string Use(int suit, double x, double y, double size, bool turned = false) {
    if (turned)
        return Format(R"~(<use href="#sym_{}" transform="translate({} {}) rotate(180) scale({})"/>)~",
                           SwissDeck::SUIT_IDS[suit], x, y, size);
    return Format(R"~(<use href="#sym_{}" transform="translate({} {}) scale({})"/>)~", SwissDeck::SUIT_IDS[suit], x, y,
                       size);
}

constexpr std::array<std::string_view, 9> LABELS = {"6", "7", "8", "9", "10", "U", "O", "K", "A"};
constexpr std::array<std::string_view, 9> RANK_IDS = {"6", "7", "8", "9", "10", "jack", "queen", "king", "1"};

// One corner: the index, underlined for 6 and 9 so a turned card cannot be misread, and the
// suit symbol under it. The card carries it four times, so a hand fanned either way and a card
// lying crosswise on the table show it.
std::string Corner(int suit, int rank, double x) {
    const auto label = LABELS[rank];
    std::string s;
    if (label.size() == 2)
        s += Format(R"~(<text x="{}" y="31" font-family="DejaVu Sans" font-weight="bold" font-size="25" )~"
                         R"~(text-anchor="middle" letter-spacing="-2.5" fill="{}">{}</text>)~",
                         x - 1, INK, label);
    else
        s += Format(R"~(<text x="{}" y="31" font-family="DejaVu Sans" font-weight="bold" font-size="27" )~"
                         R"~(text-anchor="middle" fill="{}">{}</text>)~",
                         x, INK, label);
    if (rank == 0 || rank == 3) s += Format(R"~(<rect x="{}" y="34.5" width="15" height="2.6" fill="{}"/>)~", x - 7.5, INK);
    s += Use(suit, x, 52, 21);
    return s;
}

std::string Corners(int suit, int rank) {
    std::string one = Corner(suit, rank, 15) + Corner(suit, rank, W - 15);
    return one + Format(R"~(<g transform="rotate(180 {} {})">{}</g>)~", W / 2, MID_Y, one);
}

std::string Blank() {
    return Format(R"~(<rect width="{}" height="{}" rx="9" fill="#fffdf6"/>)~"
                       R"~(<rect x="0.6" y="0.6" width="{}" height="{}" rx="8.5" fill="none" stroke="#9a9385" stroke-width="1.2"/>)~",
                       W, H, W - 1.2, H - 1.2);
}

// 6 to 9: the pips in two columns, the lower ones turned, as on the traditional cards.
std::string Pips(int suit, int rank) {
    struct Pip {
        double x, y, size;
    };
    std::vector<Pip> pips;
    auto columns = [&](double left, double right, std::initializer_list<double> rows, double size) {
        for (double y : rows) {
            pips.push_back({left, y, size});
            pips.push_back({right, y, size});
        }
    };
    switch (rank) {
        case 0: columns(51, 93, {50, 112, 174}, 31); break;
        case 1:
            columns(50, 94, {44, 116, 180}, 28);
            pips.push_back({72, 80, 26});
            break;
        case 2: columns(52, 92, {40, 88, 136, 184}, 28); break;
        default:
            columns(48, 96, {40, 88, 136, 184}, 26);
            pips.push_back({72, 112, 23});
            break;
    }
    std::string s;
    for (const auto& p : pips) s += Use(suit, p.x, p.y, p.size, p.y > MID_Y + 1);
    return s;
}

// The Banner: the ten's flag on its pole, the suit on the cloth.
std::string Banner(int suit) {
    std::string s;
    s += R"~(<path d="M44,26 V204" stroke="#6b4a1a" stroke-width="4" stroke-linecap="round"/>)~"
         R"~(<circle cx="44" cy="22" r="5.5" fill="#e6b52e" stroke="#6f5006" stroke-width="1.2"/>)~"
         R"~(<path d="M46,36 C66,28 90,46 112,36 V132 C90,142 66,124 46,132 Z" fill="#ffffff" stroke="#2a2a2a" stroke-width="1.6"/>)~"
         R"~(<path d="M52,44 C70,38 90,52 106,45 V125 C90,132 70,118 52,125 Z" fill="none" stroke="#c7302a" stroke-width="2.4"/>)~";
    s += Use(suit, 79, 84, 48);
    s += R"~(<path d="M44,150 l-6,22 h12 z" fill="#c7302a" stroke="#6e0b10" stroke-width="1"/>)~"
         R"~(<path d="M36,204 H52" stroke="#6b4a1a" stroke-width="4" stroke-linecap="round"/>)~";
    return s;
}

// The Ass: the suit large in a golden oval, a ribbon beneath.
std::string Ace(int suit) {
    std::string s;
    s += R"~(<ellipse cx="72" cy="110" rx="40" ry="66" fill="#fbf3dc" stroke="#b8902a" stroke-width="2.6"/>)~"
         R"~(<ellipse cx="72" cy="110" rx="34" ry="60" fill="none" stroke="#b8902a" stroke-width="0.9"/>)~";
    s += Use(suit, 72, 100, 62);
    s += R"~(<path d="M38,150 H106 L113,160 L106,170 H38 L31,160 Z" fill="#c7302a" stroke="#7a5a08" stroke-width="1.4"/>)~"
         R"~(<path d="M44,160 H100" stroke="#f2c431" stroke-width="1.6" stroke-dasharray="4 3"/>)~";
    s += Use(suit, 72, 30, 15) + Use(suit, 72, 194, 15, true);
    return s;
}

// Under, Ober and König: one half figure, drawn again turned about the card's centre.
std::string Court(int suit, int rank) {
    struct Look {
        std::string_view panel, robe, trim;
    };
    static constexpr Look looks[3] = {
        {"#e9f0fa", "#2f5e9e", "#e0b640"},  // Under
        {"#fbece6", "#a32828", "#efe0a8"},  // Ober
        {"#eef3e2", "#356b34", "#e8b830"},  // König
    };
    const Look& look = looks[rank - 5];
    std::string half;
    half += Format(R"~(<path d="M42,113 L47,82 C51,73 60,69 72,69 C84,69 93,73 97,82 L102,113 Z" fill="{}" stroke="#202020" stroke-width="1.1"/>)~"
                        R"~(<path d="M67,70 H77 L80,113 H64 Z" fill="{}" stroke="#202020" stroke-width="0.8"/>)~",
                        look.robe, look.trim);
    half += R"~(<path d="M61,64 C58,54 59,40 72,40 C85,40 86,54 83,64 Z" fill="#6b4020"/>)~"
            R"~(<ellipse cx="72" cy="69" rx="13" ry="4" fill="#ffffff" stroke="#202020" stroke-width="0.8"/>)~"
            R"~(<circle cx="72" cy="54" r="10.5" fill="#f2d0ad" stroke="#5a3a20" stroke-width="1"/>)~"
            R"~(<circle cx="68" cy="53" r="1.3" fill="#202020"/><circle cx="76" cy="53" r="1.3" fill="#202020"/>)~"
            R"~(<path d="M69,59 Q72,61 75,59" fill="none" stroke="#8a3a2a" stroke-width="1"/>)~";
    switch (rank) {
        case 5:  // Under: a beret with a feather, the suit held low.
            half += R"~(<path d="M59,45 C60,36 84,36 85,45 Z" fill="#8a1c1c" stroke="#202020" stroke-width="0.9"/>)~"
                    R"~(<path d="M83,42 C90,36 94,30 92,24" fill="none" stroke="#c7302a" stroke-width="2.6" stroke-linecap="round"/>)~"
                    R"~(<path d="M88,84 L93,97" stroke="#f2d0ad" stroke-width="4" stroke-linecap="round"/>)~";
            half += Use(suit, 92, 96, 23);
            break;
        case 6:  // Ober: a tall hat with a long feather, the suit raised.
            half += R"~(<path d="M61,44 L63,27 C66,21 78,21 81,27 L83,44 Z" fill="#2a2a5e" stroke="#202020" stroke-width="0.9"/>)~"
                    R"~(<ellipse cx="72" cy="44" rx="15" ry="3.2" fill="#2a2a5e" stroke="#202020" stroke-width="0.9"/>)~"
                    R"~(<path d="M64,28 C54,18 46,18 40,26" fill="none" stroke="#e8d070" stroke-width="2.6" stroke-linecap="round"/>)~"
                    R"~(<path d="M92,80 C97,68 98,56 97,46" fill="none" stroke="#a32828" stroke-width="6" stroke-linecap="round"/>)~";
            half += Use(suit, 97, 33, 22);
            break;
        default:  // König: a crown and a sceptre, the suit before him.
            half += R"~(<path d="M59,44 V27 L65.5,34 L72,22 L78.5,34 L85,27 V44 Z" fill="#e8b830" stroke="#6f5006" stroke-width="1"/>)~"
                    R"~(<circle cx="72" cy="38" r="2" fill="#c7302a"/><circle cx="64" cy="39" r="1.5" fill="#2f5e9e"/><circle cx="80" cy="39" r="1.5" fill="#2f5e9e"/>)~"
                    R"~(<path d="M52,108 L42,32" stroke="#b8902a" stroke-width="3" stroke-linecap="round"/>)~"
                    R"~(<circle cx="41.6" cy="29" r="4" fill="#e8b830" stroke="#6f5006" stroke-width="0.9"/>)~";
            half += Use(suit, 93, 94, 24);
            break;
    }
    std::string s = Format(R"~(<rect x="30" y="9" width="84" height="206" rx="4" fill="{}"/>)~", look.panel);
    const std::string clipId = Format("clip_court_{}_{}", suit, rank);
    s += Format(R"~(<clipPath id="{}"><rect x="30" y="9" width="84" height="103.5"/></clipPath>)~", clipId);
    // Drawn a little larger about the centre, so the figure fills its half of the panel.
    const std::string clipped = Format(
        R"~(<g clip-path="url(#{})"><g transform="translate(72 112) scale(1.1) translate(-72 -112)">{}</g></g>)~", clipId, half);
    s += clipped + Format(R"~(<g transform="rotate(180 {} {})">{}</g>)~", W / 2, MID_Y, clipped);
    s += R"~(<path d="M30,112 H114" stroke="#8a8478" stroke-width="0.8"/>)~"
         R"~(<rect x="30" y="9" width="84" height="206" rx="4" fill="none" stroke="#555048" stroke-width="1.2"/>)~";
    return s;
}

std::string Back() {
    std::string s = Blank();
    s += R"~(<pattern id="back_lattice" width="12" height="12" patternUnits="userSpaceOnUse" patternTransform="rotate(45)">)~"
         R"~(<rect width="12" height="12" fill="#8e1b22"/><path d="M0,6 H12 M6,0 V12" stroke="#b8453c" stroke-width="1.2"/>)~"
         R"~(<circle cx="6" cy="6" r="1.4" fill="#e8c060"/></pattern>)~"
         R"~(<rect x="7" y="7" width="130" height="210" rx="6" fill="url(#back_lattice)" stroke="#5e0f14" stroke-width="1.5"/>)~"
         R"~(<rect x="12" y="12" width="120" height="200" rx="4" fill="none" stroke="#e8c060" stroke-width="1.2"/>)~"
         R"~(<ellipse cx="72" cy="112" rx="36" ry="48" fill="#fbf3dc" stroke="#e8c060" stroke-width="2.5"/>)~";
    s += Use(SwissDeck::Rosen, 72, 87, 19) + Use(SwissDeck::Schilten, 53, 112, 19) +
         Use(SwissDeck::Schellen, 91, 112, 19) + Use(SwissDeck::Eicheln, 72, 137, 19);
    return s;
}

std::string Card(int suit, int rank) {
    std::string s = Blank();
    if (rank <= 3) s += Pips(suit, rank);
    else if (rank == 4) s += Banner(suit);
    else if (rank <= 7) s += Court(suit, rank);
    else s += Ace(suit);
    s += Corners(suit, rank);
    return s;
}

std::string BuildDocument() {
    std::string s = Format(R"~(<svg xmlns="http://www.w3.org/2000/svg" width="{}" height="{}" viewBox="0 0 {} {}"><defs>)~",
                                W, H, W, H);
    s += Symbols();
    for (int suit = 0; suit < 4; ++suit) {
        s += Format(R"~(<g id="sign_{0}"><use href="#sym_{0}" transform="translate(50 50) scale(100)"/></g>)~",
                         SwissDeck::SUIT_IDS[suit]);
        for (int rank = 0; rank < 9; ++rank)
            s += Format(R"~(<g id="{}_{}">{}</g>)~", RANK_IDS[rank], SwissDeck::SUIT_IDS[suit], Card(suit, rank));
    }
    s += R"~(<g id="back">)~" + Back() + "</g>";
    s += "</defs></svg>";
    return s;
}

}  // namespace

const std::string& SwissDeck::Document() {
    static const std::string document = BuildDocument();
    return document;
}

void SwissDeck::DrawSymbol(cairo_t* cr, int suit, double cx, double cy, double size) {
    if (suit < 0 || suit > 3) return;
    const std::string svg =
        Format(R"~(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" viewBox="-0.5 -0.5 1 1"><defs>{}</defs>)~"
                    R"~(<use href="#sym_{}"/></svg>)~",
                    Symbols(), SUIT_IDS[suit]);
    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error);
    g_clear_error(&error);
    if (handle == nullptr) return;
    const RsvgRectangle viewport{cx - size / 2, cy - size / 2, size, size};
    rsvg_handle_render_document(handle, cr, &viewport, &error);
    g_clear_error(&error);
    g_object_unref(handle);
}

}  // namespace varnok
