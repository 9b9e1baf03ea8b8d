// The table client: messages and replies, request routing, touches, choices and the shown model.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "authority/MessageCodecs.h"
#include "platform/Debug.h"
#include "scene/FrameLoop.h"
#include "platform/Localisation.h"
#include "platform/Preferences.h"
#include "scene/Scene.h"
#include "scene/TextElement.h"
#include "rules/Spiel.h"
#include "scoring/ScoreBoardModel.h"
#include "table/ScoreBoardController.h"
#include "table/GameController.h"
#include "table/HeadlessParts.h"
#include "table/TableScene.h"

namespace varnok {
namespace {

// Keeps the requests in their order of arrival and answers none of them. A test therefore plays
// the authority itself and sends the client's next message by hand.
struct RecordingSink : RequestSink {
    std::vector<GameMessage> got;
    void HandleGameRequest(int messageId, const std::string& message) override {
        got.push_back({messageId, message});
    }
};

// A client with headless parts and no card display (moves end at once), whose requests are
// recorded per carrier.
class ClientTest : public ::testing::Test {
protected:
    // Can be called more than once in a test and then replaces the board, the view and the client.
    // The parts and the three sinks live on, so a test that opens a table repeatedly must compare
    // counts before and after, or reset the part it looks at.
    void Open(int mode, const std::string& sceneName = "SchieberScene") {
        // The mode is stored before anything is built from the preferences, as it decides who
        // answers the client and where its requests go.
        preferences.Set(Keys::GAME_MODE, mode);
        board = ScoreBoardModel::ForScene(sceneName, preferences, texts);
        boardView = ScoreBoardController::ForModel(scene, *board, preferences, texts);
        GameController::Links links;
        links.carpet = &parts.carpet;
        links.trumpfDialog = &parts.trumpfDialog;
        links.spielDialog = &parts.spielDialog;
        links.endDialog = &parts.endDialog;
        links.stateLine = &parts.stateLine;
        links.newGameDialog = &parts.newGameDialog;
        links.undoButton = &parts.undoButton;
        links.logButton = &parts.logButton;
        links.autoContinueTimer = &parts.autoContinueTimer;
        links.hintTimer = &parts.hintTimer;
        links.sceneSwitcher = &parts.sceneSwitcher;
        links.gameLog = &parts.gameLog;
        links.scoreBoardView = boardView.get();
        // Three separate sinks stand for the local authority, the local network and the game
        // server. Looking at which one received a request is how the tests see the route.
        links.routes = {&authority, &transport, &server};
        client = std::make_unique<GameController>(sceneName, *board, preferences, texts, links);
        // The fixed seed 11 makes the deal repeatable. One test relies on it to find a queen or
        // king in the hand of seat 0.
        client->Start({}, {}, 11);
    }

    // The deal as the offline authority makes it: hands filled, then message 0 per seat.
    void Deal() {
        CardDesk& desk = client->Desk();
        // Three passes of three cards give each seat nine, 36 cards in all.
        for (int pass = 0; pass < 3; ++pass)
            for (int s = 0; s < 4; ++s)
                for (int k = 0; k < 3; ++k) client->Seat(s).AddCardToStack(desk.GetNextCard());
        for (int s = 0; s < 4; ++s)
            Send(0, client->Seat(s).GetCardStackAsString() + "," + std::to_string(s) + ",1");
    }

    // Hands the message straight to the client, so its effects without a delay can be checked on
    // the next line.
    void Send(int number, const std::string& payload) { client->ProcessServerRequest(number, payload); }
    int Count(const RecordingSink& sink, int number) const {
        int n = 0;
        for (const auto& m : sink.got) n += m.messageType == number;
        return n;
    }
    // Needs a round: before the first deal there is no current one to dereference.
    Spiel& Round() { return *board->CurrentSpiel(); }

    Scene scene;
    Preferences preferences;
    Localisation texts;
    std::unique_ptr<ScoreBoardModel> board;
    std::unique_ptr<ScoreBoardController> boardView;
    HeadlessParts parts;
    RecordingSink authority, transport, server;
    // Declared last and so destroyed first, while the board, the view, the parts and the sinks it
    // is linked to still exist.
    std::unique_ptr<GameController> client;
};

TEST_F(ClientTest, RelativePlayerTurnsTheTableToTheOwnSeat) {
    Open(GAME_MODE_OFFLINE);
    EXPECT_EQ(client->GetRelativePlayer(2), 2);
    client->myPlayerNumber = 3;
    // Seats are counted from the own one: with own seat 3, seat 1 is (1 - 3 + 4) % 4 = 2 and the
    // own seat is 0.
    EXPECT_EQ(client->GetRelativePlayer(1), 2);
    EXPECT_EQ(client->GetRelativePlayer(3), 0);
    EXPECT_EQ(client->GetRelativePlayer(0), 1);
    // -1 stands for no seat and must come back unchanged; turning it like a seat would name a real
    // player.
    EXPECT_EQ(client->GetRelativePlayer(-1), -1);
}

TEST(RequestRouteTest, EachModePicksTheCarrier) {
    using T = RequestTarget;
    struct Case {
        int request, mode;
        T target;
    };
    const Case cases[] = {
        {52, 0, T::LocalAuthority}, {52, 1, T::ClientTransport}, {52, 2, T::ClientTransport},
        {52, 3, T::GameServer},     {53, 0, T::LocalAuthority},  {53, 1, T::LocalAuthority},
        {53, 2, T::ClientTransport}, {53, 3, T::GameServer},     {57, 1, T::LocalAuthority},
        {57, 2, T::ClientTransport}, {54, 0, T::LocalAuthority}, {54, 2, T::ClientTransport},
        {55, 1, T::LocalAuthority},  {55, 2, T::LocalAuthority}, {55, 3, T::GameServer},
        {27, 0, T::LocalAuthority},  {27, 3, T::GameServer},     {17, 1, T::LocalAuthority},
        {58, 2, T::ClientTransport}, {60, 3, T::GameServer},     {61, 3, T::GameServer},
        {26, 3, T::GameServer},
    };
    // In the table, mode 0 always leads to the local authority and mode 3 to the game server. The
    // mixed ones are 1, where a card (52) goes out by the transport but the other requests listed
    // stay local, and 2, where the receipt 55 alone stays local.
    for (const Case& c : cases)
        EXPECT_EQ(GameController::RouteOf(c.request, c.mode), c.target)
            << "request " << c.request << " mode " << c.mode;
}

TEST_F(ClientTest, StartsReadyAndTheTouchAsksToStart) {
    Open(GAME_MODE_OFFLINE);
    EXPECT_EQ(client->CurrentState(), State::ReadyToStart);
    EXPECT_EQ(client->Seat(0).playerType, PlayerController::offlineLocal);
    // Offline, seat 0 is the person at the device and the other side of the table is played by the
    // computer.
    EXPECT_EQ(client->Seat(3).playerType, PlayerController::offlineAI);
    client->ScreenTouched();
    ASSERT_EQ(authority.got.size(), 1u);
    // The touch only asks to start. The request has no payload and goes to the authority.
    EXPECT_EQ(authority.got[0], (GameMessage{27, ""}));
}

TEST_F(ClientTest, LocalClientWaitsForTheHost) {
    Open(GAME_MODE_CLIENT);
    EXPECT_EQ(client->CurrentState(), State::WaitingForServer);
    // Stored after the table was opened, so the name must be read when the seat is assigned and
    // not at the start.
    preferences.Set(Keys::MY_NAME, "Anna");
    // Message 999 gives this device its seat, and the client answers with its name.
    Send(999, "2");
    EXPECT_EQ(client->myPlayerNumber, 2);
    ASSERT_EQ(transport.got.size(), 1u);
    EXPECT_EQ(transport.got[0], (GameMessage{58, "Anna"}));
    // A joined device's deal carries the cards; the own hand is taken from the message.
    Send(0, "a06,a07,a08,a09,a10,a20,a30,a40,a50,2,1");
    // Deal() was not called in this test, so these nine cards can have come from the message
    // alone.
    EXPECT_EQ(client->Seat(2).cardStack.size(), 9u);
    EXPECT_NE(board->CurrentSpiel(), nullptr);
    // Its receipt goes to the local authority, which a joined device does not have.
    EXPECT_EQ(Count(authority, 55), 1);
    EXPECT_TRUE(transport.got.size() == 1u);
}

TEST_F(ClientTest, OwnCardIsSentOnArrivalAndJoinsTheTrickOnItsRelay) {
    Open(GAME_MODE_OFFLINE);
    Deal();
    EXPECT_EQ(Count(authority, 55), 1);  // once, when the own hand is laid out
    ASSERT_NE(board->CurrentSpiel(), nullptr);
    Send(21, "1");
    Send(4, "a,1,1,-1,1,1");
    EXPECT_EQ(Count(authority, 55), 2);
    Send(19, "0");
    EXPECT_EQ(client->CurrentState(), State::PlayingHumanCard);
    Card* card = client->Seat(0).cardStack.front();
    ASSERT_TRUE(client->PlayOwnCard(*card));
    ASSERT_EQ(authority.got.back(), (GameMessage{52, card->name() + ",0"}));
    EXPECT_EQ(client->CurrentState(), State::WaitingForServer);
    // Sent, not yet relayed: the hand and the trick are as the authority left them.
    EXPECT_EQ(client->Seat(0).cardStack.size(), 9u);
    EXPECT_TRUE(Round().CurrentStich()->cards.empty());
    const std::size_t before = authority.got.size();
    Send(1, card->name() + ",0");
    ASSERT_EQ(authority.got.size(), before + 1);
    EXPECT_EQ(authority.got.back().messageType, 55);
    ASSERT_EQ(Round().CurrentStich()->cards.size(), 1u);
    EXPECT_EQ(Round().CurrentStich()->cards[0], card);
    EXPECT_EQ(Round().CurrentStich()->vorhandPlayer, 0);
    EXPECT_EQ(client->Seat(0).cardStack.size(), 8u);
    EXPECT_FALSE(client->Seat(0).HasCard(card->id));
    // No second card while not asked.
    EXPECT_FALSE(client->PlayOwnCard(*client->Seat(0).cardStack.front()));
}

// The echo of the own card still reaches the meld record, so the Stoecke count when their
// second card is the human's.
TEST_F(ClientTest, OwnCardEchoCountsTheStoecke) {
    Open(GAME_MODE_OFFLINE);
    Deal();
    // May hold a king as well, whichever of the two the loop finds last. Either card serves the
    // test.
    Card* queen = nullptr;
    for (Card* c : client->Seat(0).cardStack)
        if (RankIndexOf(c->id) == RANK_QUEEN || RankIndexOf(c->id) == RANK_KING) queen = c;
    ASSERT_NE(queen, nullptr) << "seed 11 gives seat 0 a queen or king";
    // The trump is made the colour of the card found, since Stoecke are the king and queen of
    // trumps.
    const std::string trumpf(1, queen->Color());
    Send(21, "0");
    Send(4, trumpf + ",0,1,-1,0,0");
    Round().trumpfColor = Round().originalTrumpfColor = TrumpfCode::FromText(trumpf);  // offline the authority sets it
    Weis stoecke;
    stoecke.playerNo = 0;
    // Only the human's card is listed, so the count can rise through this one card alone.
    stoecke.cards = {queen};
    stoecke.quantity = 2;
    stoecke.type = Weis::TYPE_STOECKE;
    Round().weise = std::vector<Weis>{stoecke};
    Send(19, "0");
    ASSERT_TRUE(client->PlayOwnCard(*queen));
    Send(1, queen->name() + ",0");
    // Exactly 1: the play and its echo together count the card once.
    EXPECT_EQ(Round().stoeckCounter, 1);
}

TEST_F(ClientTest, AnotherSeatsCardMovesFromItsHandIntoTheTrick) {
    Open(GAME_MODE_OFFLINE);
    Deal();
    Send(21, "1");
    Send(4, "o,1,1,-1,1,1");
    for (int seat = 1; seat <= 3; ++seat) {
        Card* card = client->Seat(seat).cardStack.front();
        // The request count is taken for each card, because every card from another seat must
        // bring exactly one receipt.
        const std::size_t before = authority.got.size();
        Send(1, card->name() + "," + std::to_string(seat));
        EXPECT_FALSE(client->Seat(seat).HasCard(card->id));
        EXPECT_TRUE(card->isPlayed);
        EXPECT_EQ(authority.got.size(), before + 1);
        EXPECT_EQ(authority.got.back().messageType, 55);
        // After each of the first three cards the state line names the next seat in turn.
        EXPECT_EQ(parts.stateLine.lastPlayer, NextSeat(seat));
    }
    // The fourth card: the state line is left alone.
    parts.stateLine.lastPlayer = -1;
    Card* last = client->Seat(0).cardStack.front();
    // Seat 0 is handed to the computer. Its card is then treated like any other seat's and not as
    // the echo of a card played here.
    client->Seat(0).playerType = PlayerController::offlineAI;
    Send(1, last->name() + ",0");
    EXPECT_EQ(Round().CurrentStich()->cards.size(), 4u);
    EXPECT_EQ(parts.stateLine.lastPlayer, -1);
    EXPECT_EQ(client->Seat(0).cardStack.size(), 8u);
}

TEST_F(ClientTest, GameLogHoldsDealsTrumpAndCardsOnArrival) {
    Open(GAME_MODE_OFFLINE);
    ASSERT_EQ(parts.gameLog.lines.size(), 1u);
    EXPECT_EQ(parts.gameLog.lines[0], "SchieberScene,190,72, Gametype:0");
    Deal();
    Send(21, "1");
    Send(4, "b,1,2,-1,1,1");
    Card* card = client->Seat(1).cardStack.front();
    Send(1, card->name() + ",1");
    const auto& lines = parts.gameLog.lines;
    // One opening line, four deals, the trump and one card make seven. Message 21 leaves no line.
    ASSERT_EQ(lines.size(), 7u);
    // Logged lines are the payloads as received. The hand of seat 0 can still be read from its
    // stack because only seat 1 has played.
    EXPECT_EQ(lines[1], client->Seat(0).GetCardStackAsString() + ",0,1");
    EXPECT_EQ(lines[5], "b,1,2,-1,1,1");
    EXPECT_EQ(lines[6], card->name() + ",1");
}

TEST_F(ClientTest, ANewGameStartsTheLogAfresh) {
    Open(GAME_MODE_OFFLINE);
    // A copy, because the log itself grows during the game below.
    const std::vector<std::string> fresh = parts.gameLog.lines;
    ASSERT_EQ(fresh.size(), 1u);
    Deal();
    Send(4, "b,1,2,-1,1,1");
    Send(18, "100,0,3,50,0,2,900,20,3,30,0,1,1");
    Send(25, "");
    EXPECT_GT(parts.gameLog.lines.size(), 1u);  // the finished game is still there to send
    // The end of the game and the reset by message 25 keep the old lines. They go only when the
    // next game is started.
    client->StartNewGame();
    EXPECT_EQ(parts.gameLog.lines, fresh);
}

TEST_F(ClientTest, TheLogButtonFollowsATrickOnlyOfflineWithLogOn) {
    struct Case {
        const char* log;
        int mode;
        bool shown;
    };
    const Case cases[] = {
        {"1", GAME_MODE_OFFLINE, true},  {"0", GAME_MODE_OFFLINE, false}, {"1", GAME_MODE_HOST, false},
        {"1", GAME_MODE_CLIENT, false},  {"1", GAME_MODE_ONLINE, false},  {"0", GAME_MODE_ONLINE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("Log=") + c.log + " mode " + std::to_string(c.mode));
        // Stored as text and before Open, so the new table starts with it.
        preferences.SetString(Keys::LOG.name, c.log);
        Open(c.mode);
        // The parts are shared by all cases, so this also shows that a button left over from an
        // earlier case would be hidden.
        EXPECT_FALSE(parts.logButton.shown) << "hidden when the table starts";
        Deal();
        Send(21, "1");
        // The trick's points (seat 1, 31 points) are what brings the button up; message 6 clears
        // the trick and takes it away.
        Send(8, "1,31");
        EXPECT_EQ(parts.logButton.shown, c.shown);
        Send(6, "1");
        EXPECT_FALSE(parts.logButton.shown) << "hidden with the trick";
        // The log is written whatever "Log" says.
        EXPECT_GT(parts.gameLog.lines.size(), 4u);
    }
}

TEST_F(ClientTest, BadPayloadsChangeNothingAndAreNotAnswered) {
    Open(GAME_MODE_OFFLINE);
    Deal();
    Send(21, "1");
    // The baseline is taken after the valid messages, so any receipt for a bad one would show as a
    // difference.
    const std::size_t requests = authority.got.size();
    const State state = client->CurrentState();
    Send(1, "zz9,1");                         // no card
    // The card exists but lies in the hand of seat 2, so a message that gives it to seat 1 must be
    // refused.
    Send(1, client->Seat(2).cardStack[0]->name() + ",1");  // not in that hand
    Send(0, "a06,a07,1,1");                   // short hand
    Send(21, "x");
    Send(4, "q,1,1,-1,1,1");
    // A well-formed number that names no seat; seats run from 0 to 3.
    Send(24, "7");
    // The seat is there but its points are missing.
    Send(8, "1");
    Send(77, "whatever");                     // unknown number: ignored
    EXPECT_EQ(authority.got.size(), requests);
    EXPECT_EQ(client->CurrentState(), state);
    EXPECT_EQ(Round().CurrentStich()->cards.size(), 0u);
    // The one trick is from the valid message 21 above; the unreadable one has opened no second.
    EXPECT_EQ(Round().stiche.size(), 1u);
    // The bad trump message was refused as a whole: not even its readable player was stored.
    EXPECT_EQ(Round().trumpfPlayer, -1);
}

TEST_F(ClientTest, TouchIsAskedOfThisDeviceOnly) {
    Open(GAME_MODE_HOST);
    // Seat 2 belongs to another device, so this one must not start to wait for a touch. Seat 0 is
    // the host's own.
    client->ProcessServerRequest(24, "2");
    EXPECT_NE(client->CurrentState(), State::WaitingForTouch);
    client->ProcessServerRequest(24, "0");
    EXPECT_EQ(client->CurrentState(), State::WaitingForTouch);
}

TEST_F(ClientTest, OfflineTouchWaitsAndAutoContinues) {
    Open(GAME_MODE_OFFLINE);
    // Offline the touch is asked of the person at the table whichever seat is named, even seat 3,
    // which the computer plays.
    Send(24, "3");
    EXPECT_EQ(client->CurrentState(), State::WaitingForTouch);
    EXPECT_FALSE(parts.autoContinueTimer.paused);
    EXPECT_FLOAT_EQ(parts.autoContinueTimer.timeLimit, 3.5f);
    // With a dialog open a touch stops the automatic continuing and does not count as the answer.
    client->isDialogActive = true;
    client->ScreenTouched();
    EXPECT_TRUE(parts.autoContinueTimer.paused);  // paused, nothing else
    EXPECT_EQ(client->CurrentState(), State::WaitingForTouch);
    client->isDialogActive = false;
    // After the round's result the table waits longer, once.
    Send(15, "120,37,0,50,6,3,2");
    Send(24, "0");
    // The longer limit of 10 seconds applies to the first wait after a round's result and is used
    // up by it; the next wait is back at 3.5.
    EXPECT_FLOAT_EQ(parts.autoContinueTimer.timeLimit, 10.0f);
    Send(24, "0");
    EXPECT_FLOAT_EQ(parts.autoContinueTimer.timeLimit, 3.5f);
    client->ScreenTouched();
    EXPECT_EQ(client->CurrentState(), State::WaitingForServer);
    EXPECT_EQ(authority.got.back(), (GameMessage{54, ""}));
    // A second touch must not send a second answer, which would be taken for a later question.
    client->ScreenTouched();  // no longer waiting
    EXPECT_EQ(Count(authority, 54), 1);

    preferences.Set(Keys::AUTO_RESUME, false);
    // Set by hand, so that a timer started by the next message would be noticed.
    parts.autoContinueTimer.paused = true;
    Send(24, "0");
    EXPECT_TRUE(parts.autoContinueTimer.paused);
}

TEST_F(ClientTest, GameTypeOfAnotherVariantLeavesTheTable) {
    Open(GAME_MODE_CLIENT);
    Send(12, "3");
    EXPECT_TRUE(parts.sceneSwitcher.requestedScene.empty());
    Send(12, "5");
    EXPECT_TRUE(parts.sceneSwitcher.requestedScene.empty());
    // Type 6 is the Differenzler's and can't be played at this table, so the client asks for the
    // menu scene.
    Send(12, "6");
    EXPECT_EQ(parts.sceneSwitcher.requestedScene, "MenuScene");
}

TEST_F(ClientTest, ClearingATrickOnlyClearsTheTable) {
    Open(GAME_MODE_OFFLINE);
    Deal();
    Send(21, "1");
    Send(4, "a,1,1,-1,1,1");
    // The last card then counts as another seat's card, and all four can be sent in one loop.
    client->Seat(0).playerType = PlayerController::offlineAI;
    for (int seat : {1, 2, 3, 0})
        Send(1, client->Seat(seat).cardStack.front()->name() + "," + std::to_string(seat));
    // Taken after the four card receipts, so the difference is what message 6 alone causes.
    const std::size_t requests = authority.got.size();
    Send(6, "1");
    // The authority moves itself on; the client only answers once the cards have left.
    ASSERT_EQ(authority.got.size(), requests + 1);
    EXPECT_EQ(authority.got.back(), (GameMessage{55, ""}));
    EXPECT_EQ(parts.record.Count("Carpet.HideStichPointsCounter"), 1);
    EXPECT_EQ(Round().stiche.size(), 1u);  // the next trick is the authority's message 21
}

TEST_F(ClientTest, CoiffeurRowIsChosenBeforeTheMode) {
    Open(GAME_MODE_OFFLINE, "CoiffeurScene");
    Deal();
    Send(20, "-1,0,1");
    EXPECT_EQ(client->CurrentState(), State::WaitingForTrumpf);
    EXPECT_EQ(parts.trumpfDialog.shownCount, 1);
    const std::size_t requests = authority.got.size();
    // The first choice is a position in the sign list: position 7 is row 8, which lets the player
    // pick the mode freely. Nothing is sent yet; the dialog opens again for the mode.
    client->OnTrumpfChoose("7");
    EXPECT_EQ(authority.got.size(), requests);
    EXPECT_EQ(client->PendingCoiffeurRow(), 8);
    EXPECT_EQ(Round().coiffeurTrumpfColor, 0) << "the round records the row when the authority does";
    ASSERT_GE(board->colorFactors.size(), 10u);
    // The six modes now all count 8 times, and the rows themselves can't be chosen in this second
    // step.
    for (int k = 0; k < 6; ++k) EXPECT_EQ(board->colorFactors[k], 8);
    for (int k = 6; k < 10; ++k) EXPECT_EQ(board->colorFactors[k], 0);
    EXPECT_EQ(parts.trumpfDialog.shownCount, 2);
    client->OnTrumpfChoose("4");
    // The request carries both steps, the mode's position and the row. The pending row is cleared
    // with it, so it can't slip into the next round's choice.
    EXPECT_EQ(authority.got.back(), (GameMessage{53, "4,8"}));
    EXPECT_EQ(client->PendingCoiffeurRow(), 0);
    EXPECT_EQ(client->CurrentState(), State::WaitingForServer);
    // Positions beyond the list are dropped without a request, so the count stays at the one sent
    // before.
    client->OnTrumpfChoose("11");  // no such sign
    EXPECT_EQ(Count(authority, 53), 1);
}

// A joined device hears of a computer's pass only through the next question: the state line
// and the trump dialog name every seat that passed between the round's first seat and the one
// asked, and a seat asked again in the round has seen the choice go all the way round.
TEST_F(ClientTest, CoiffeurQuestionsNameTheSeatsThatPassed) {
    texts.Load(2);
    Open(GAME_MODE_CLIENT, "CoiffeurScene");
    Send(999, "2");
    Send(0, "a06,a07,a08,a09,a10,a20,a30,a40,a50,2,1");
    ASSERT_EQ(board->playerNames[1], "Comp2");
    // Seat 1 is asked first: nobody has passed.
    Send(20, "-1,1,1");
    EXPECT_TRUE(client->CoiffeurPasses().empty());
    EXPECT_EQ(client->CoiffeurPassesText(), "");
    EXPECT_EQ(parts.stateLine.lastPlayer, 1);
    // Seat 1 passed; the own seat is asked.
    Send(20, "-1,2,1");
    EXPECT_EQ(client->CoiffeurPasses(), (std::vector<int>{1}));
    EXPECT_EQ(client->CoiffeurPassesText(), "Comp2 passed – choose the trump or pass");
    EXPECT_EQ(parts.stateLine.lastText, "Comp2 passed – choose the trump or pass");
    client->OnTrumpfChoose("10");
    EXPECT_EQ(transport.got.back(), (GameMessage{53, "10,-"}));
    // The own seat and the host's computers at 3 and 0 passed; seat 1 is asked again.
    Send(20, "-1,1,1");
    EXPECT_EQ(client->CoiffeurPasses(), (std::vector<int>{2, 3, 0}));
    EXPECT_EQ(parts.stateLine.lastText, "Comp3, Comp4 and Player passed – Comp2 chooses");
    // The next deal starts without passes.
    Send(0, "b06,b07,b08,b09,b10,b20,b30,b40,b50,2,2");
    EXPECT_TRUE(client->CoiffeurPasses().empty());
    Send(20, "-1,2,2");
    EXPECT_EQ(client->CoiffeurPassesText(), "");
}

TEST_F(ClientTest, ComputerChoiceForTheOwnSeatBecomesASignPosition) {
    Open(GAME_MODE_OFFLINE, "CoiffeurScene");
    Deal();
    std::string answer = "8u";
    GameController::ComputerChoices choices;
    // The function captures answer by reference, so each later assignment changes what the
    // computer replies.
    choices.trumpf = [&](int seat) {
        EXPECT_EQ(seat, 0);
        return answer;
    };
    client->SetComputerChoices(choices);
    EXPECT_EQ(client->ComputerTrumpfChoice(), "5");  // "u" stands after "o" in Coiffeur
    // The digit of "8u" becomes the pending row and the letter the sign position, just as if the
    // player had chosen in two steps.
    EXPECT_EQ(client->PendingCoiffeurRow(), 8);
    answer = "X";
    // "X" is the computer's pass and becomes position 10, the value the dialog uses for passing.
    EXPECT_EQ(client->ComputerTrumpfChoice(), "10");
    answer = "zz";
    // A code that can't be read yields an empty choice, not some default sign.
    EXPECT_EQ(client->ComputerTrumpfChoice(), "");
}

// The computer's rule notes its own pass in the round; asked for the own seat, that pass is
// only a proposal the authority has yet to take.
class ComputerProposalTest : public ClientTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ComputerProposalTest, AskingTheComputerForTheOwnSeatRecordsNoPass) {
    Open(GAME_MODE_OFFLINE, GetParam());
    Deal();
    GameController::ComputerChoices choices;
    choices.trumpf = [&](int seat) {
        Round().schiebePlayer = seat;
        Round().coiffeurHasGeschoben[seat] = true;
        return std::string("X");
    };
    client->SetComputerChoices(choices);
    EXPECT_EQ(client->ComputerTrumpfChoice(), "10");
    EXPECT_EQ(Round().schiebePlayer, -1);
    EXPECT_FALSE(Round().coiffeurHasGeschoben[0]);
    // A pass the round held before stays.
    Round().schiebePlayer = 2;
    Round().coiffeurHasGeschoben[0] = true;
    client->ComputerTrumpfChoice();
    EXPECT_EQ(Round().schiebePlayer, 2);
    EXPECT_TRUE(Round().coiffeurHasGeschoben[0]);
}

// Both scenes are run because a pass may be noted in either of the two fields.
INSTANTIATE_TEST_SUITE_P(Scenes, ComputerProposalTest, ::testing::Values("SchieberScene", "CoiffeurScene"));

// The bottom seat's trump dialog answered with the computer's pass: the authority takes it and
// the partner chooses.
TEST(ComputerPassTest, TheAuthorityTakesTheOwnSeatsComputerPass) {
    int passes = 0;
    // Whether the computer passes depends on the cards, so deals are tried until one is found. The
    // loop ends with the first pass or after seed 60.
    for (std::uint64_t seed = 1; seed <= 60 && passes == 0; ++seed) {
        FrameLoop loop;
        Preferences preferences;
        Localisation texts;
        TableSceneOptions options;
        options.seed = seed;
        TableScene table(loop, preferences, texts, options);
        table.Parts().record.enabled = false;
        GameController& client = table.Client();
        client.ScreenTouched();
        // Drives the table for up to 30 seconds of loop time, until the client waits for a trump
        // choice.
        if (!loop.AdvanceUntil([&] { return client.CurrentState() == State::WaitingForTrumpf; }, 30.0) ||
            table.Parts().trumpfDialog.shownCount == 0)
            continue;  // seat 0 does not choose in this deal, or not yet
        const std::string choice = client.ComputerTrumpfChoice();
        if (choice != "10") continue;
        ++passes;
        client.OnTrumpfChoose(choice);
        EXPECT_EQ(table.Authority()->LastError(), "") << "seed " << seed;
        const Spiel& spiel = *table.Board().CurrentSpiel();
        EXPECT_EQ(spiel.schiebePlayer, 0) << "seed " << seed;
        // Nothing advances the loop after OnTrumpfChoose. The authority must therefore take the
        // pass, hand the choice to partner seat 2 and set the trump within that call.
        EXPECT_EQ(spiel.trumpfPlayer, 2) << "seed " << seed;
        EXPECT_FALSE(spiel.trumpfColor.IsNone()) << "seed " << seed;
    }
    // Guards against a test that passes without having checked a single deal.
    EXPECT_EQ(passes, 1) << "no deal where the computer passes for seat 0";
}

TEST_F(ClientTest, SchieberPassCarriesNoRow) {
    Open(GAME_MODE_OFFLINE);
    Deal();
    Send(20, "-1,0,1");
    client->OnTrumpfChoose("10");
    // The "-" stands where Coiffeur sends the row, so the request has two fields in both variants.
    EXPECT_EQ(authority.got.back(), (GameMessage{53, "10,-"}));
}

TEST_F(ClientTest, NewGameDealerFollowsTheLastWinnerWithoutALocalAuthority) {
    Open(GAME_MODE_CLIENT);
    // Both winners are tried on the same table, one game after the other, so the second pass also
    // starts from a board that was reset.
    for (int winner : {1, 2}) {
        // Three numbers for each seat and the winning team at the end. The 900 of seat 2 is
        // followed below, into the board and out of it.
        Send(18, "100,0,3,50,0,2,900,20,3,30,0,1," + std::to_string(winner));
        EXPECT_TRUE(parts.endDialog.showing);
        EXPECT_EQ(parts.endDialog.lastWinner, winner);
        EXPECT_EQ(board->partieStichPoints[2], 900);
        Send(17, "");
        Send(25, "");
        EXPECT_FALSE(parts.endDialog.showing);
        EXPECT_EQ(client->CurrentState(), State::NewPartie);
        EXPECT_EQ(board->partieStichPoints[2], 0);  // the board has been reset
        client->StartNewGame();
        // The new dealer sits in the team that lost: seat 1 after a win of team 1, seat 0 after a
        // win of team 2.
        EXPECT_EQ(board->geberPlayer, winner == 1 ? 1 : 0);
        EXPECT_EQ(authority.got.back().messageType, 55);
    }
}

// Offline and at the host the authority shares the board and writes the game's course on it;
// a client without one (local-network client, online) writes those fields from the messages.
TEST_F(ClientTest, TheCourseOfTheGameHasOneWriter) {
    struct Case {
        int mode;
        bool clientWrites;
    };
    for (const Case c : {Case{GAME_MODE_OFFLINE, false}, Case{GAME_MODE_HOST, false},
                         Case{GAME_MODE_CLIENT, true}, Case{GAME_MODE_ONLINE, true}}) {
        SCOPED_TRACE("game mode " + std::to_string(c.mode));
        Open(c.mode);
        Deal();
        // These values are chosen to differ from what the messages below would write. Whether they
        // survive tells who writes the field.
        board->nextPlayer = 3;
        board->geberPlayer = 2;
        board->winnerTeam = 2;
        board->continueGame = true;
        Send(21, "1");
        EXPECT_EQ(board->nextPlayer, c.clientWrites ? 1 : 3);
        Send(4, "c,1,2,-1,1,1");
        // The third field of message 4 is the factor. Where the client has no authority beside it,
        // the factor becomes 2; otherwise it stays 0, because here no real authority sets it.
        EXPECT_EQ(Round().trumpfFactor, c.clientWrites ? 2 : 0) << "the authority sets the trump";
        Send(30, "10,20,30,40,2");
        // The last field of message 30 names the next player.
        EXPECT_EQ(board->nextPlayer, c.clientWrites ? 2 : 3);
        Send(25, "");
        // The rounds are cleared in every mode, unlike the winner and the flag that follow.
        EXPECT_TRUE(board->spiele.empty()) << "the score is the client's";
        EXPECT_EQ(board->winnerTeam, c.clientWrites ? 0 : 2);
        EXPECT_EQ(board->continueGame, !c.clientWrites);
        client->StartNewGame();
        EXPECT_EQ(board->geberPlayer, c.clientWrites ? 0 : 2);
    }
}

TEST_F(ClientTest, TheClientCountsTheTricksAsTheirPointsArrive) {
    Open(GAME_MODE_OFFLINE);
    Deal();
    Send(21, "1");
    Send(4, "a,1,1,-1,1,1");
    Send(8, "3,20");
    Send(8, "1,15");
    Send(8, "0,5");
    // One message 8 is one trick for the seat it names, whatever its points. The 20, 15 and 5 do
    // not enter these counts.
    EXPECT_EQ(board->spielStiche, (ScoreBoardModel::SeatArray{1, 1, 0, 1}));
    EXPECT_EQ(board->partieStiche, (ScoreBoardModel::SeatArray{1, 1, 0, 1}));
    // Team 2 is seats 1 and 3, each with one trick.
    EXPECT_EQ(board->GetTeamSpielStiche(2), 2);
}

TEST_F(ClientTest, RoundResultIsTakenOverAndCounted) {
    Open(GAME_MODE_OFFLINE);
    Deal();
    // Pairs for team 1 and team 2: 120 and 37 trick points, 0 and 50 meld points, 6 and 3 tricks.
    // 120 + 37 = 157 and 6 + 3 = 9 make it a full round.
    Send(15, "120,37,0,50,6,3,2");
    EXPECT_EQ(board->GetTeamSpielStichPoints(1), 120);
    EXPECT_EQ(board->GetTeamSpielWeisPoints(2), 50);
    EXPECT_EQ(board->GetTeamSpielStiche(1), 6);
    EXPECT_TRUE(parts.spielDialog.showing);
    // The finished round is also counted in the stored preferences.
    EXPECT_EQ(preferences.Get(Keys::SCHIEBER_ACHIEVEMENT), 1);
    // Message 16 closes the result. The round's figures and the hands must be empty before the
    // next deal fills them, and the receipt follows.
    Send(16, "");
    EXPECT_FALSE(parts.spielDialog.showing);
    EXPECT_EQ(board->GetTeamSpielStichPoints(1), 0);
    for (int s = 0; s < 4; ++s) EXPECT_TRUE(client->Seat(s).cardStack.empty());
    EXPECT_EQ(authority.got.back().messageType, 55);
}

// Where a layout depends on the variant, only the table's own form is read: another variant's
// payload is refused even where it would read as that variant's message.
TEST_F(ClientTest, OnlyTheTablesOwnVariantFormIsRead) {
    const std::string schieberEnd = "500,20,20,300,0,16,510,50,21,290,0,15,1";
    const struct {
        const char* scene;
        int number;
        std::string own;                  // the table's form: applied
        std::vector<std::string> others;  // the other variants' forms: refused
    } cases[] = {
        {"SchieberScene", 4, "a,1,1,-1,2,2", {"d,0"}},
        {"SchieberScene", 15, "57,100,50,0,3,6,2", {"3,0,12,40,1"}},
        {"SchieberScene", 18, schieberEnd, {"2", "10,25,3,0,"}},
        {"CoiffeurScene", 4, "a,1,3,-1,2,2", {"d,0"}},
        {"CoiffeurScene", 18, "2", {schieberEnd, "10,25,3,0,"}},
        {"DifferenzlerScene", 4, "d,0", {"a,1,1,-1,2,2"}},
        {"DifferenzlerScene", 15, "3,0,12,40,1", {"57,100,50,0,3,6,2"}},
        {"DifferenzlerScene", 18, "10,25,3,0,", {"2", schieberEnd}},
    };
    for (const auto& c : cases) {
        // Every case gets a fresh table for the refused forms and another for the accepted one, so
        // a payload never meets the effects of a different kind.
        for (bool own : {false, true}) {
            SCOPED_TRACE(std::string(c.scene) + " " + std::to_string(c.number) + (own ? " own" : " other"));
            Open(GAME_MODE_OFFLINE, c.scene);
            Deal();
            for (const std::string& payload : own ? std::vector<std::string>{c.own} : c.others) {
                // Counted anew for each payload because the sink keeps the receipts of all tables
                // opened so far.
                const int receipts = Count(authority, 55);
                // The parts outlive the table too. A dialog left open by an earlier payload would
                // otherwise be taken for the effect of this one.
                parts.spielDialog.showing = parts.endDialog.showing = false;
                Send(c.number, payload);
                // 4 answers with a receipt; 15 and 18 open their dialog.
                const bool applied = c.number == 4    ? Count(authority, 55) > receipts
                                     : c.number == 15 ? parts.spielDialog.showing
                                                      : parts.endDialog.showing;
                EXPECT_EQ(applied, own) << payload;
            }
        }
    }
}

// The diagnostic lines written while `run` runs.
std::vector<std::string> DebugLines(const std::function<void()>& run) {
    // The switch is global to the process, so its old value is put back at the end for the tests
    // that follow.
    const bool was = Debug::Enabled();
    Debug::SetEnabled(true);
    ::testing::internal::CaptureStderr();
    // Only what is written during this call is captured, since the capture starts just before and
    // ends just after it.
    run();
    const std::string text = ::testing::internal::GetCapturedStderr();
    Debug::SetEnabled(was);
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

int CountContaining(const std::vector<std::string>& lines, const std::string& part) {
    int n = 0;
    // Adds 1 for each line that contains the text; several finds in one line count once.
    for (const auto& line : lines) n += line.find(part) != std::string::npos;
    return n;
}

// A bad or unexpected message is told once, by the side that decided it, on either side of
// the offline table.
TEST(DispatchReportTest, EachRefusedOrIgnoredMessageIsToldOnce) {
    FrameLoop loop;
    Preferences preferences;
    Localisation texts;
    TableSceneOptions options;
    options.seed = 3;
    TableScene table(loop, preferences, texts, options);
    // The authority is reached through the client's own route, so a case can hand it a request
    // that the client itself would not send in this state.
    RequestSink& authority = *table.Client().GetLinks().routes.localAuthority;
    const struct {
        bool request;  // to the authority; else to the client
        int number;
        const char* payload;
        const char* told;  // the part of the one line that tells it
    } cases[] = {
        {false, 19, "x", "refused"},
        {false, 4, "q,1,1,-1,1,1", "refused"},
        {false, 77, "1", "ignored"},
        {false, 26, "hi", "ignored"},           // a request number, unknown to a client
        {true, 52, "a06,4", "refused"},         // no such seat
        {true, 27, "x", "refused"},
        {true, 52, "a06,0", "no card is awaited"},  // reads, but does not fit the game
        {true, 58, "Hans", "ignored"},          // only a host takes names
    };
    for (const auto& c : cases) {
        const std::vector<std::string> lines = DebugLines([&] {
            if (c.request)
                authority.HandleGameRequest(c.number, c.payload);
            else
                table.Client().ProcessServerRequest(c.number, c.payload);
        });
        // The count runs over both sides' output. A message reported by the side that receives it
        // and again by the one that decides on it would give 2.
        EXPECT_EQ(CountContaining(lines, c.told), 1)
            << c.number << " \"" << c.payload << "\":\n" << ::testing::PrintToString(lines);
        // A refusal is reported as an error, once. An ignored number is no error, so the word must
        // not appear at all.
        EXPECT_EQ(CountContaining(lines, "error"), std::string(c.told) == "ignored" ? 0 : 1)
            << c.number << " \"" << c.payload << "\"";
    }
    // After all eight cases both sides are still where they were at the start.
    EXPECT_EQ(table.Client().CurrentState(), State::ReadyToStart);
    EXPECT_EQ(table.Authority()->ServerState(), State::ReadyToStart);
}

// ---- The table as a player sees it, after every message of whole computer games.

class ShownModelTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ShownModelTest, AfterEachMessageTheTableShowsTheModel) {
    FrameLoop loop;
    Preferences preferences;
    // Small targets keep the game short, yet long enough for the minimum numbers of checks at the
    // end.
    preferences.Set(Keys::TARGET_ROUNDS, 4);
    preferences.Set(Keys::TARGET_TYPE, 1);
    preferences.Set(Keys::TARGET_GAMES, 3);
    Localisation texts;
    TableSceneOptions options;
    options.sceneName = GetParam();
    options.seed = 21;
    // The computer also takes the bottom seat, but its choices still come up as dialogs, which the
    // callbacks below answer.
    options.computerSeat0 = true;
    TableScene table(loop, preferences, texts, options);
    table.Parts().record.enabled = false;
    GameController& client = table.Client();
    ScoreBoardModel& board = table.Board();
    ScoreBoardController& view = table.BoardView();
    TableCardDisplay& cards = table.Cards();
    const auto offScreen = [&](CardId id) { return cards.IsOffScreen(table.TableCard(id)); };
    const auto moving = [&](CardId id) { return cards.IsMoving(table.TableCard(id)); };

    bool over = false;
    // Count how often each group of checks has run; the minimums at the end fail if a condition
    // never held.
    int checkedCards = 0, checkedCounters = 0, checkedClears = 0, checkedHands = 0;
    table.Parts().newGameDialog.onShow = [&] { over = true; };
    table.Parts().trumpfDialog.onShow = [&] {
        // The answer is put off to the loop, so it comes after the dialog has finished opening and
        // not from inside that call.
        loop.Delay(0.0, [&] {
            if (IsDifferenzler(board.gameType))
                client.OnAnsagePointsChoose(table.ComputerAnsage(0));
            else
                client.OnTrumpfChoose(client.ComputerTrumpfChoice());
        });
    };
    // Runs when the client has handled a message, which is the moment when table and model must
    // agree.
    table.afterMessage = [&](int number, const std::string& payload) {
        Spiel* spiel = board.CurrentSpiel();
        if (number == 1) {
            const auto played = msg::CardPlayed::Read(payload);
            ASSERT_TRUE(played);
            const Stich& stich = *spiel->CurrentStich();
            EXPECT_TRUE(stich.HasCard(played->card));
            for (int s = 0; s < 4; ++s) {
                EXPECT_FALSE(client.Seat(s).HasCard(played->card));
                // Every seat holds nine cards less those it has played this round.
                int playedBySeat = 0;
                // Each played card still knows its seat, so the tricks give the number to
                // subtract: a seat with three cards played must hold 9 - 3 = 6.
                for (const Stich& t : spiel->stiche)
                    for (const Card* c : t.cards) playedBySeat += c->playerNumber == s;
                EXPECT_EQ(client.Seat(s).cardStack.size(), 9u - playedBySeat);
            }
            // The trick's first card: the tricks cleared before it have left the table. Only
            // the last card of a trick reports its way off, and the longer ways of the others
            // may still be under way; a trick later they have all come to rest.
            if (stich.cards.size() == 1 && spiel->stiche.size() > 1) {
                // The index of the running trick; all tricks before it should have left.
                const std::size_t current = spiel->stiche.size() - 1;
                for (std::size_t t = 0; t < current; ++t)
                    for (const Card* c : spiel->stiche[t].cards) {
                        EXPECT_TRUE(offScreen(c->id)) << c->name();
                        if (t + 1 < current) EXPECT_FALSE(moving(c->id)) << c->name();
                    }
                ++checkedClears;
            }
            ++checkedCards;
        }
        // Met once in a round, at the first card of the second trick, when the hands have long
        // been laid out.
        if (number == 1 && spiel->stiche.size() == 2 && spiel->CurrentStich()->cards.size() == 1) {
            // The own fan is on screen, the others' hands are hidden beyond the edges.
            for (int s = 0; s < 4; ++s)
                for (const Card* c : client.Seat(s).cardStack)
                    EXPECT_EQ(offScreen(c->id), s != 0) << c->name();
            // Hidden hands lie face down, the own one face up.
            for (int s = 0; s < 4; ++s)
                for (const Card* c : client.Seat(s).cardStack)
                    EXPECT_EQ(table.TableCard(c->id).IsFaceUp(), s == 0) << c->name();
            ++checkedHands;
        }
        if (number == 5 && options.sceneName == "SchieberScene") {
            EXPECT_EQ(view.totalPoints1Label->Text(),
                      std::to_string(board.GetTeamPartieTotalPoints(1)));
            EXPECT_EQ(view.totalPoints2Label->Text(),
                      std::to_string(board.GetTeamPartieTotalPoints(2)));
            // Message 5 has folded the round's points into the totals, so the line for the running
            // points must be blank.
            EXPECT_TRUE(view.stichPoints1Label->Text().empty());
            ++checkedCounters;
        }
    };
    // Plays the person who taps the table, in any frame in which the client waits for a touch.
    Subscription touches = loop.OnFrame([&](float) {
        if (client.CurrentState() == State::WaitingForTouch) client.ScreenTouched();
    });
    client.ScreenTouched();
    // The limit is loop time and only catches a game that hangs; the message then names the state
    // it hangs in.
    ASSERT_TRUE(loop.AdvanceUntil([&] { return over; }, 20000.0))
        << "stuck in " << StateName(client.CurrentState());
    // A round has 36 cards, 8 clears that are followed by another trick and 1 look at the hands.
    // More than 100 cards and more than 20 clears can thus be reached in the third round at the
    // earliest.
    EXPECT_GT(checkedCards, 100);
    EXPECT_GT(checkedClears, 20);
    EXPECT_GE(checkedHands, 3);
    if (options.sceneName == "SchieberScene") EXPECT_GT(checkedCounters, 20);
    // Cards move at the card speed, one after the other: even the shortest way onto the table,
    // from the top edge's pile, is 3.72 units, 0.372 seconds at the default speed of 10.
    const TableGeometry& g = cards.Geometry();
    const float shortest = (g.Top() + g.cardHeight / 2) - (g.carpetCenter.y + g.cardHeight / 2 - g.cardWidth / 2);
    EXPECT_NEAR(shortest, 3.72f, 1e-4);
    // For 101 cards this asks for about 101 * 0.372 * 0.99 = 37 seconds. The factor 0.99 leaves a
    // little room for rounding, while cards that jump or move all at once would finish far too
    // early.
    EXPECT_GE(loop.Now(), checkedCards * shortest / 10.0 * 0.99);
}

INSTANTIATE_TEST_SUITE_P(Scenes, ShownModelTest,
                         ::testing::Values("SchieberScene", "CoiffeurScene", "DifferenzlerScene"));

}  // namespace
}  // namespace varnok
