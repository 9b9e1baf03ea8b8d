// What every table dialog reads and talks to: the widgets, the client, the board, settings, texts.
#pragma once

#include <string>
#include <string_view>

namespace varnok {

class FrameLoop;
class GameController;
class Localisation;
class Preferences;
class ScoreBoardModel;
class UiLayer;

struct DialogContext {
    UiLayer& layer;
    GameController& client;
    ScoreBoardModel& board;
    const Preferences& preferences;
    const Localisation& texts;
    FrameLoop& loop;

    std::string Text(std::string_view key) const;
    // "{0}" (and "{1}", "{2}") of a text replaced.
    static std::string Fill(std::string text, std::string_view a, std::string_view b = {}, std::string_view c = {});
    // The text with its first letter in capitals (a column header from a word used mid-sentence).
    static std::string Capital(std::string text);
    // The preference "Animation" is on.
    bool Animated() const;
};

}  // namespace varnok
