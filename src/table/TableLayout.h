// Where the cards lie on the table, their tints, and how long their moves and effects take.
#pragma once

#include <cmath>
#include <optional>

#include "scene/Color.h"
#include "scene/FrameLoop.h"
#include "scene/SceneMath.h"

namespace varnok {

// The table's measures in world units. The visible area is centred on viewCenter.
struct TableGeometry {
    float screenWidth = 17.8f;
    float screenHeight = 10.0f;
    Vec2 viewCenter{};
    Vec3 carpetCenter{0.0f, 2.0f, 0.0f};
    float carpetWidth = 10.0f;
    float carpetHeight = 6.0f;
    float cardWidth = 1.44f;   // the decks' 144 x 224 pixels at 100 pixels per unit
    float cardHeight = 2.24f;
    // An upright window: the table's design is the carpet's width with the score board above it.
    bool upright = false;

    float Left() const { return viewCenter.x - screenWidth / 2; }
    float Right() const { return viewCenter.x + screenWidth / 2; }
    float Bottom() const { return viewCenter.y - screenHeight / 2; }
    float Top() const { return viewCenter.y + screenHeight / 2; }

    // A visible area centred on the origin with the carpet at its top centre, its top edge on
    // the screen's top edge.
    static TableGeometry ForScreen(float width, float height) {
        TableGeometry g;
        g.screenWidth = width;
        g.screenHeight = height;
        g.carpetCenter = {0.0f, height / 2 - g.carpetHeight / 2, 0.0f};
        return g;
    }
};

// A place given to CardController::MoveTo: the middle of the card's bottom edge ends at
// (x, y - H/2). A missing turn leaves the card as it is.
struct CardPlace {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    std::optional<float> turn;
    int sortingOrder = 0;
};

struct TableLayout {
    // ---- Pictures
    static constexpr const char* PICTURE_SET_PREFIX = "carddesk_";
    static constexpr int BACK_PICTURE_INDEX = 36;  // after the 36 faces
    static constexpr const char* CARPET_PICTURE = "carpet";

    // ---- Tints
    static constexpr float DIMMED = 150.0f / 255.0f;
    static constexpr Color DEFAULT_TINT{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr Color NOT_PLAYABLE_TINT{DIMMED, DIMMED, DIMMED, 1.0f};
    static constexpr Color LOSING_TINT{DIMMED, DIMMED, DIMMED, 1.0f};
    static constexpr Color BOCK_TINT{1.0f, 0.8f, 0.0f, 1.0f};
    // The hint's flash: a colour of its own, since a dimmed card reads as one that may not be played.
    static constexpr Color HINT_TINT{0.45f, 0.8f, 1.0f, 1.0f};

    // ---- Sorting orders
    static constexpr int HAND_ORDER_BASE = 5;     // fan card i lies at i + 5
    static constexpr int PARKED_ORDER_BASE = 10;  // hidden hands: 10, 11, 12, ...
    static constexpr int DRAG_ORDER = 100;        // a dragged card lies above the fan
    static constexpr const char* WEIS_PANEL_LAYER = "WeisPanel";  // meld cards above the table

    // ---- Movement (every card move and effect is timed from here; the loop's speedFactor
    // speeds them all up together)
    static constexpr float DEFAULT_SPEED = 10.0f;      // "CardSpeed"
    static constexpr float TWEEN_DISTANCE = 4.0f;      // an animated move lasts 4 / speed
    static constexpr float DRAG_DISTANCE = 10.0f;      // depth of a dragged card before the camera
    static constexpr float CAMERA_Z = -10.0f;
    static constexpr float DRAG_PLAY_PIXELS = 20.0f;   // a release higher than this plays

    struct Punch {
        Vec3 punch;
        float seconds;
        int vibrato;
        float elasticity;
    };
    static constexpr Punch PLAYABLE_PUNCH{{0.1f, 0.1f, 0.0f}, 0.4f, 1, 1.0f};
    static constexpr Punch DRAG_PUNCH{{0.3f, 0.3f, 0.0f}, 0.5f, 1, 0.0f};
    static constexpr Punch HINT_PUNCH{{0.1f, 0.1f, 0.0f}, 1.0f, 5, 1.0f};
    static constexpr float BLINK_SECONDS = 1.0f;
    static constexpr int BLINK_FLASHES = 2;

    // A stored speed that is not a positive number would leave every card standing still.
    static float SanitisedSpeed(float speed) {
        return std::isfinite(speed) && speed > 0.0f ? speed : DEFAULT_SPEED;
    }
    // The card speed after the loop's speed factor.
    static float EffectiveSpeed(float speed, const Durations& durations) {
        const float s = SanitisedSpeed(speed);
        return durations.speedFactor > 0.0f ? s * durations.speedFactor : s;
    }
    static float TweenSeconds(float speed, const Durations& durations) {
        return TWEEN_DISTANCE / EffectiveSpeed(speed, durations);
    }
    // The pause between the cards of a dealt hand.
    static float DealPause(const Durations& durations) {
        return durations.Animation(durations.dealCardPause);
    }

    // ---- The own hand's fan: card i of n (hand order, 0 leftmost)
    static constexpr float UPRIGHT_FAN_WIDTH = 10.6f;
    static constexpr float UPRIGHT_FAN_HEIGHT = 10.0f;
    static CardPlace HandSlot(const TableGeometry& g, bool dragAndDrop, int i, int n) {
        float y0 = -g.carpetHeight / 2;
        if (g.cardHeight / 2 > g.carpetHeight / 2) y0 = g.cardHeight / 2;
        // Upright, the visible area is far taller than the table: the fan keeps the curve it has
        // in the table's own shape and spreads over the carpet's width.
        const float fanWidth = g.upright ? UPRIGHT_FAN_WIDTH : g.screenWidth;
        const float fanHeight = g.upright ? UPRIGHT_FAN_HEIGHT : g.screenHeight;
        const float dx = dragAndDrop ? fanWidth / 16 : fanWidth / 10;
        const float a = dragAndDrop ? 15.0f : 0.0f;
        const float dy = dragAndDrop ? (fanHeight / 2 - g.carpetHeight) / 20 : 0.0f;
        const float r = a * (static_cast<float>(n - 1 - i) - static_cast<float>(n - 1) / 2);
        const int d = r >= 0 ? i : n - 1 - i;
        CardPlace place;
        place.x = dx * static_cast<float>(n - 1) / 2 - dx * static_cast<float>(n - 1 - i);
        place.y = y0 - dy * static_cast<float>(d);
        place.z = static_cast<float>(n - i);
        place.turn = r;
        place.sortingOrder = i + HAND_ORDER_BASE;
        return place;
    }

    // ---- A played card in front of its screen position; none for other positions
    // Every trick card lies upright, so each shows an upright index in a top corner; the cards
    // are offset so that one top corner of each stays clear whichever card is laid over the
    // rest (the winner). The bottom card lies in front, the top one behind; the top and bottom
    // cards are shifted apart sideways, so a top card laid over the bottom one leaves its left
    // corner free, and the side cards stand out far enough that their outer corners stay free.
    static constexpr float STICH_INDEX_WIDTH = 0.3f;    // of the card's width: index and suit
    static constexpr float STICH_INDEX_HEIGHT = 0.3f;   // of the card's height
    static constexpr float STICH_SHIFT = 0.18f;         // top right, bottom left (card widths)
    static constexpr float STICH_SIDE = 0.56f;          // side cards out from the middle (card widths)
    static constexpr float STICH_RISE = 0.34f;          // top card up, bottom card down (card heights)
    static constexpr float STICH_LIFT = 0.15f;          // the cross above the carpet's centre (world units)
    static std::optional<CardPlace> StichPlace(const TableGeometry& g, int screenPosition,
                                               int orderInStich) {
        const Vec3 c = g.carpetCenter;
        const float w = g.cardWidth;
        const float h = g.cardHeight;
        const float y = c.y + STICH_LIFT;
        CardPlace place;
        place.z = 0.0f;
        place.turn = 0.0f;
        (void)orderInStich;
        switch (screenPosition) {
            case 0: place.x = c.x - STICH_SHIFT * w; place.y = y - STICH_RISE * h; place.sortingOrder = 4; break;
            case 1: place.x = c.x + STICH_SIDE * w; place.y = y; place.sortingOrder = 3; break;
            case 2: place.x = c.x + STICH_SHIFT * w; place.y = y + STICH_RISE * h; place.sortingOrder = 1; break;
            case 3: place.x = c.x - STICH_SIDE * w; place.y = y; place.sortingOrder = 2; break;
            default: return std::nullopt;
        }
        return place;
    }

    // ---- Where a hidden hand waits, beyond its screen edge; none for other positions
    static std::optional<Vec3> ParkPlace(const TableGeometry& g, int screenPosition) {
        const Vec3 c = g.carpetCenter;
        const float h = g.cardHeight;
        switch (screenPosition) {
            case 0: return Vec3{c.x, g.Bottom() - h / 2, c.z};
            case 1: return Vec3{g.Right() + h / 2, c.y, c.z};
            case 2: return Vec3{c.x, g.Top() + h / 2, c.z};
            case 3: return Vec3{g.Left() - h / 2, c.y, c.z};
            default: return std::nullopt;
        }
    }

    // ---- Off the table: just beyond the left edge
    static Vec3 DeckPlace(const TableGeometry& g) {
        return {g.Left() - g.cardWidth / 2, g.viewCenter.y, 0.0f};
    }
};

}  // namespace varnok
