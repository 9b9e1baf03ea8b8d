// The sounds an online table plays when another player joins or leaves its room.
#pragma once

namespace varnok {

class TableSounds {
public:
    enum Sound { JOIN = 0, LEAVE = 1 };
    virtual ~TableSounds() = default;
    // Never fails: without a sound device nothing is heard.
    virtual void Play(Sound sound) = 0;
};

}  // namespace varnok
