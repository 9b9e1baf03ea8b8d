// The join and leave sounds through SDL_mixer never stop a table: without a device, or without
// their files, nothing is heard and Play returns as ever.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/game/MixerSounds.h"

namespace varnok {
namespace {

// These tests play the join and leave sounds on a driver chosen through SDL_AUDIODRIVER and check
// what the object reports. The device is opened by the first Play and not by the constructor, so
// Ready is false until then.
TEST(MixerSoundsTest, TheThemesSoundsLoadAndPlayOnTheDummyDevice) {
    ASSERT_TRUE(std::filesystem::exists(MixerSounds::JOIN_FILE)) << "sound-theme-freedesktop is not installed";
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    MixerSounds sounds;
    EXPECT_FALSE(sounds.Ready()) << "no device before the first sound";
    sounds.Play(TableSounds::JOIN);
    sounds.Play(TableSounds::LEAVE);
    EXPECT_TRUE(sounds.Ready()) << sounds.Problem();
    EXPECT_TRUE(sounds.Loaded(TableSounds::JOIN)) << sounds.Problem();
    EXPECT_TRUE(sounds.Loaded(TableSounds::LEAVE)) << sounds.Problem();
    EXPECT_EQ(sounds.Started(), 2);
}

TEST(MixerSoundsTest, NoDeviceOrNoFileIsSilentAndSaysWhy) {
    {
        ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
        MixerSounds sounds;
        sounds.Play(TableSounds::JOIN);
        sounds.Play(TableSounds::LEAVE);
        // Both plays have returned normally, so the failure shows just in these queries: no
        // device, nothing counted as started, and a reason in Problem.
        EXPECT_FALSE(sounds.Ready());
        EXPECT_EQ(sounds.Started(), 0);
        EXPECT_FALSE(sounds.Problem().empty());
    }
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    // One file missing and one present shows that loading fails per sound: Problem names the lost
    // file, and of two plays Started counts 1.
    MixerSounds sounds({"/nonexistent/join.oga", MixerSounds::LEAVE_FILE});
    sounds.Play(TableSounds::JOIN);
    sounds.Play(TableSounds::LEAVE);
    EXPECT_FALSE(sounds.Loaded(TableSounds::JOIN));
    EXPECT_NE(sounds.Problem().find("/nonexistent/join.oga"), std::string::npos) << sounds.Problem();
    EXPECT_EQ(sounds.Started(), 1) << "the sound that loaded still plays";
}

}  // namespace
}  // namespace varnok
