// The table's own pictures, drawn by code: the felt carpet, the score board, trump signs, arrow,
// trust symbols; and the slots the avatars are loaded into.
#pragma once

#include "scene/Color.h"
#include <memory>
#include <vector>

#include "render/PictureSource.h"
#include "render/RgbaImage.h"

namespace varnok {

class SceneRenderer;

struct TablePictures {
    // The felt's base colour and the wood around the carpet.
    static constexpr Color FELT = Color::FromBytes(28, 104, 52);
    static constexpr Color BACKGROUND = Color::FromBytes(52, 36, 26);

    // A carpet at 100 pixels per world unit of `width` x `height` pixels.
    static RgbaImage Carpet(int width, int height);
    // `dividerAt`: the divider's height as a fraction from the top.
    static RgbaImage ScoreBoard(int width, int height, double dividerAt = 0.5);
    // Between the Differenzler board's round figures (down to y -0.1) and its total (-0.65).
    static constexpr double DIFFERENZLER_DIVIDER = (2.2 + 0.375) / 4.4;
    // The eleven trump signs of a card type, in the board's order: a b c d u o us os 7 8 s.
    static std::vector<RgbaImage> TrumpfSigns(int cardType, int size);
    static RgbaImage Arrow(int size);
    // The trust symbols: 0 good, 1 middle, 2 bad.
    static std::vector<RgbaImage> Smileys(int size);
    // The four avatar pictures by screen position, replaced as they arrive ("avatars").
    static std::shared_ptr<ImagePictureSource> Avatars();

    // Registers "carpet", "scoreboard", "trumpfcolors_0", "trumpfcolors_1", "arrow", "smileys"
    // and "avatars" and sets the background colour.
    static void Install(SceneRenderer& renderer);
};

}  // namespace varnok
