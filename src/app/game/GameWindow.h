// The game window's three ways to run: played by a person, a fixed number of frames, a benchmark.
#pragma once

#include <iosfwd>

#include "app/game/GameOptions.h"

namespace varnok {

class Localisation;
class Preferences;

struct GameWindow {
    static constexpr double VIRTUAL_FRAME_SECONDS = 0.02;
    static constexpr double REAL_FRAME_SECONDS = 1.0 / 60;  // without vsync, at most this often
    static constexpr long BENCH_WARM_FRAMES = 100;         // memory is compared from here

    // Opens the window and runs as the options say; the exit status. Without a display it says
    // so in one line on `err` and returns 1.
    static int Run(const GameOptions& options, Preferences& preferences, Localisation& texts,
                   std::ostream& out, std::ostream& err);
};

// Resident memory of this process in MiB; 0 when it cannot be read.
double ResidentMiB();

}  // namespace varnok
