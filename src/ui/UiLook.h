// The one look of every widget: colours, font sizes, corner radius, spacing, the pop-up's motion.
#pragma once

#include "scene/Color.h"

namespace varnok {

struct UiLook {
    // The canvas every widget is laid out against, and the smallest window it must still fit.
    static constexpr float REFERENCE_WIDTH = 1280.0f;
    static constexpr float REFERENCE_HEIGHT = 720.0f;
    static constexpr int SMALLEST_WINDOW_WIDTH = 800;
    static constexpr int SMALLEST_WINDOW_HEIGHT = 450;

    // Picture sets: a plain white square and a white disc, both tinted.
    static constexpr const char* WHITE_SET = "white";
    static constexpr const char* DISC_SET = "ui_disc";

    // ---- Colours
    static constexpr Color PANEL = Color::FromBytes(18, 26, 33);
    static constexpr Color PANEL_EDGE = Color::FromBytes(217, 191, 115);
    static constexpr Color SHADE = Color::FromBytes(0, 0, 0, 110);  // behind a modal pop-up
    static constexpr Color TEXT = Color::FromBytes(245, 245, 240);
    static constexpr Color TEXT_DIM = Color::FromBytes(170, 175, 180);
    static constexpr Color TEXT_DISABLED = Color::FromBytes(120, 124, 128);
    static constexpr Color HIGHLIGHT = Color::FromBytes(255, 235, 4);  // the yellow of a marked line
    static constexpr Color BUTTON = Color::FromBytes(52, 74, 88);
    static constexpr Color BUTTON_PRESSED = Color::FromBytes(30, 44, 54);
    static constexpr Color BUTTON_DISABLED = Color::FromBytes(48, 52, 56);
    static constexpr Color BUTTON_CHOSEN = Color::FromBytes(196, 150, 40);
    static constexpr Color FOCUS = Color::FromBytes(110, 190, 255);
    static constexpr Color TRACK = Color::FromBytes(70, 80, 88);
    static constexpr Color FIELD = Color::FromBytes(236, 236, 230);
    static constexpr Color FIELD_TEXT = Color::FromBytes(20, 24, 28);

    // ---- Fonts (canvas pixels)
    static constexpr int TITLE_FONT = 28;
    static constexpr int BODY_FONT = 22;
    static constexpr int BUTTON_FONT = 22;
    static constexpr int SMALL_FONT = 18;
    // One font pixel is one canvas pixel.
    static constexpr float CHARACTER_SIZE = 10.0f;

    // ---- Shapes and spacing (canvas pixels)
    static constexpr float CORNER_RADIUS = 14.0f;
    static constexpr float EDGE_WIDTH = 3.0f;
    static constexpr float FOCUS_RING = 4.0f;
    static constexpr float SPACING = 12.0f;
    static constexpr float PADDING = 22.0f;
    static constexpr float BUTTON_HEIGHT = 56.0f;
    static constexpr float ROW_HEIGHT = 34.0f;
    // Room a label keeps from the edges of its box.
    static constexpr float TEXT_MARGIN = 8.0f;

    // ---- The pop-up's one motion: it grows from this scale to 1, and shrinks back to close.
    static constexpr float POPUP_SECONDS = 0.18f;
    static constexpr float POPUP_START_SCALE = 0.6f;
};

}  // namespace varnok
