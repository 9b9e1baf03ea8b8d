// The game's target between a host and a joined device: message 10 carries only the number, and
// the device reads back the kind its own table plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>

#include "authority/MessageTable.h"
#include "gametable/GameTable.h"
#include "platform/Localisation.h"
#include "platform/PreferenceKeys.h"
#include "platform/Preferences.h"
#include "scene/Scene.h"
#include "scene/TextElement.h"
#include "scoring/ScoreBoardModel.h"
#include "table/GameController.h"
#include "table/HeadlessParts.h"
#include "table/ScoreBoardController.h"

namespace varnok {
namespace {

struct NoRequests : RequestSink {
    void HandleGameRequest(int, const std::string&) override {}
};

struct Stored {
    int targetType, points, rounds, games;
    void Into(Preferences& preferences) const {
        preferences.Set(Keys::TARGET_TYPE, targetType);
        preferences.Set(Keys::TARGET_POINTS, points);
        preferences.Set(Keys::TARGET_ROUNDS, rounds);
        preferences.Set(Keys::TARGET_GAMES, games);
    }
};

struct TargetCase {
    const char* name;
    const char* scene;
    Stored host;
    Stored device;
    GameTarget hostTarget;    // what the host plays to
    GameTarget deviceTarget;  // what the device's board holds after message 10
    const char* label;        // the device's target label
};
void PrintTo(const TargetCase& c, std::ostream* os) { *os << c.name; }

class TargetMessageTest : public ::testing::TestWithParam<TargetCase> {};

TEST_P(TargetMessageTest, TheDeviceReadsTheHostsNumberAsItsTablesKind) {
    const TargetCase& c = GetParam();
    Localisation texts;
    texts.SetTables("en", {{"points", "Points"}, {"rounds", "Rounds"}}, {});

    Preferences hostPreferences;
    c.host.Into(hostPreferences);
    GameTable host(GameTableSettings::FromPreferences(c.scene, hostPreferences, texts));
    ASSERT_EQ(host.Board().target, c.hostTarget);
    const auto back = host.ReturnSeat(1, "device-1", "Beat");
    ASSERT_TRUE(back);
    const auto sent = std::find_if(back->messages.begin(), back->messages.end(), [](const GameMessage& m) {
        return m.messageType == MessageNumber(MessageType::TargetPoints);
    });
    ASSERT_NE(sent, back->messages.end());
    EXPECT_EQ(sent->message, std::to_string(c.hostTarget.value)) << "the wire keeps the bare number";

    Preferences devicePreferences;
    c.device.Into(devicePreferences);
    devicePreferences.Set(Keys::GAME_MODE, GAME_MODE_CLIENT);
    Scene scene;
    auto board = ScoreBoardModel::ForScene(c.scene, devicePreferences, texts);
    auto view = ScoreBoardController::ForModel(scene, *board, devicePreferences, texts);
    HeadlessParts parts;
    NoRequests requests;
    GameController::Links links;
    links.carpet = &parts.carpet;
    links.stateLine = &parts.stateLine;
    links.sceneSwitcher = &parts.sceneSwitcher;
    links.gameLog = &parts.gameLog;
    links.scoreBoardView = view.get();
    links.routes = {&requests, &requests, &requests};
    GameController device(c.scene, *board, devicePreferences, texts, links);
    device.Start({}, {}, 11);
    device.ProcessServerRequest(sent->messageType, sent->message);

    EXPECT_EQ(board->target, c.deviceTarget);
    EXPECT_EQ(board->targetType, c.device.targetType) << "the device's stored choice is its own";
    EXPECT_EQ(view->targetPointsLabel->Text(), c.label);
}

INSTANTIATE_TEST_SUITE_P(
    Variants, TargetMessageTest,
    ::testing::Values(
        TargetCase{"SchieberToPoints", "SchieberScene", {0, 2500, 4, 16}, {0, 1000, 4, 16},
                   {GameTarget::Kind::Points, 2500}, {GameTarget::Kind::Points, 2500}, "2500 Points"},
        TargetCase{"SchieberForRounds", "SchieberScene", {1, 1000, 8, 16}, {1, 1000, 4, 16},
                   {GameTarget::Kind::Rounds, 8}, {GameTarget::Kind::Rounds, 8}, "8 Rounds"},
        // A Differenzler game is a number of rounds whatever either side chose for Schieber.
        TargetCase{"Differenzler", "DifferenzlerScene", {1, 1000, 8, 12}, {0, 1000, 4, 16},
                   {GameTarget::Kind::Games, 12}, {GameTarget::Kind::Games, 12}, "0 / 12"},
        // Coiffeur plays its rows out: the host passes on its Schieber target, which the device
        // does not take.
        TargetCase{"Coiffeur", "CoiffeurScene", {1, 1000, 6, 16}, {0, 1500, 4, 16},
                   {GameTarget::Kind::Rounds, 6}, {GameTarget::Kind::Points, 1500}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace varnok
