// The online table's join and leave sounds through SDL_mixer, from the freedesktop sound theme.
#pragma once

#include <array>
#include <string>

#include "onlinegame/TableSounds.h"

struct Mix_Chunk;

namespace varnok {

// The audio device is opened at the first sound, not before: a table nobody joins never
// touches it. Without a device (a machine without sound, SDL_AUDIODRIVER=dummy) or without the
// files nothing is heard and that is said once in the diagnostic log; the game goes on.
class MixerSounds : public TableSounds {
public:
    static constexpr const char* JOIN_FILE = "/usr/share/sounds/freedesktop/stereo/service-login.oga";
    static constexpr const char* LEAVE_FILE = "/usr/share/sounds/freedesktop/stereo/service-logout.oga";

    explicit MixerSounds(std::array<std::string, 2> files = {JOIN_FILE, LEAVE_FILE});
    ~MixerSounds() override;
    MixerSounds(const MixerSounds&) = delete;
    MixerSounds& operator=(const MixerSounds&) = delete;

    void Play(Sound sound) override;
    // The device is open and the sound of each index loaded (after the first Play).
    bool Ready() const { return ready; }
    bool Loaded(Sound sound) const { return chunks[sound & 1] != nullptr; }
    // Sounds started since the table began.
    int Started() const { return started; }
    // Why the sounds are silent; empty while they are not.
    const std::string& Problem() const { return problem; }

private:
    void Open();

    std::array<std::string, 2> files;
    std::array<Mix_Chunk*, 2> chunks{};
    bool tried = false;
    bool ready = false;
    bool audioStarted = false;
    bool mixerOpen = false;
    int started = 0;
    std::string problem;
};

}  // namespace varnok
