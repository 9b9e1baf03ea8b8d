// Strong computer seats in the window's session: thinking on a worker thread while the frames
// go on plays the same cards as deciding at once.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "GameTestSupport.h"

namespace varnok {
namespace {

// The cards of the first round of a watched game whose four seats are strong.
std::vector<std::string> FirstRoundCards(bool background, long* framesTaken) {
    FrameLoop loop;
    Preferences preferences;
    Localisation texts;
    texts.Load(2);
    for (const char* key : {"ComputerLevel0", "ComputerLevel1", "ComputerLevel2", "ComputerLevel3"})
        preferences.SetString(key, "strong");
    GameSessionOptions options;
    options.seed = 21;
    options.watch = true;
    options.strongInBackground = background;
    GameSession session(loop, preferences, texts, options);
    std::vector<std::string> cards;
    session.Table().onMessage = [&](int number, const std::string& payload) {
        if (number == 1) cards.push_back(payload);
    };
    const std::uint64_t start = loop.FrameCount();
    // A search takes real time while the virtual frames run on: each frame lasts a little, as
    // a window's would, and the limit is generous.
    Subscription pace = loop.OnFrame([](float) { std::this_thread::sleep_for(std::chrono::microseconds(200)); });
    EXPECT_TRUE(loop.AdvanceUntil([&] { return cards.size() >= 36; }, 4000.0)) << cards.size() << " cards";
    *framesTaken = static_cast<long>(loop.FrameCount() - start);
    return cards;
}

TEST(StrongSeatsTest, ThinkingInTheBackgroundPlaysTheCardsOfDecidingAtOnce) {
    long atOnceFrames = 0, backgroundFrames = 0;
    const std::vector<std::string> atOnce = FirstRoundCards(false, &atOnceFrames);
    const std::vector<std::string> background = FirstRoundCards(true, &backgroundFrames);
    ASSERT_EQ(atOnce.size(), 36u);
    EXPECT_EQ(background, atOnce);
    // The frames went on while the seats thought.
    EXPECT_GT(backgroundFrames, atOnceFrames);
}

}  // namespace
}  // namespace varnok
