// What a seat may know: colours shown missing, the deals sampled from that knowledge, and a
// strong choice that never depends on the cards the seat cannot see.
#include <gtest/gtest.h>

#include <random>

#include "players/AIDifferenzler.h"
#include "players/AISituation.h"
#include "rules/Spiel.h"
#include "search/DealSampler.h"
#include "search/StrongPlayer.h"

namespace varnok {
namespace {

CardId C(const char* name) { return *ParseCardName(name); }

CardMask Mask(std::initializer_list<const char*> names) {
    CardMask m = 0;
    for (const char* n : names) m |= Bit(C(n));
    return m;
}

// Seat 0 leads; seat 0's view with its remaining hand.
SeatKnowledge View(const char* trump, bool differenzler, std::initializer_list<const char*> played, CardMask hand) {
    SeatKnowledge k;
    k.mode = *PlayMode::FromCode(trump, differenzler);
    k.gameType = differenzler ? GAME_TYPE_DIFFERENZLER : 0;
    k.seat = 0;
    k.firstLeader = 0;
    k.hand = hand;
    for (const char* n : played) k.played.push_back(C(n));
    return k;
}

TEST(SeatKnowledgeTest, NotFollowingShowsWhatASeatLacks) {
    struct Case {
        const char* trump;
        bool differenzler;
        std::initializer_list<const char*> played;  // seat 0 leads, seats 1.. follow
        int seat;
        CardMask mustLack;   // all of these
        CardMask mayHold;    // none of these is excluded
    };
    const CardMask hand = Mask({"d06", "d07", "d08", "d09", "d10", "d20", "d30", "d40"});
    const Case cases[] = {
        // Plain colour not followed: the colour is gone.
        {"a", false, {"b06", "c06"}, 1, ColorMask(1), ColorMask(0) | ColorMask(2)},
        // Trump not followed: every trump but the jack is gone.
        {"a", false, {"a06", "b06"}, 1, ColorMask(0) & ~Mask({"a20"}), Mask({"a20"})},
        // Under-trumping (b led, trump a) is allowed only with nothing but trumps.
        {"a", false, {"b07", "a40", "a06"}, 2, ColorMask(1) | ColorMask(2) | ColorMask(3), ColorMask(0)},
        // In Differenzler it only shows the led colour is gone.
        {"a", true, {"b07", "a40", "a06"}, 2, ColorMask(1), ColorMask(2) | ColorMask(3)},
        // Following tells nothing.
        {"o", false, {"b07", "b06", "b50"}, 2, 0, ColorMask(0) | ColorMask(2) | ColorMask(3)},
    };
    for (const Case& c : cases) {
        const auto round = PublicRound::Replay(View(c.trump, c.differenzler, c.played, hand));
        ASSERT_TRUE(round.has_value());
        const CardMask lacks = round->cannotHold[c.seat];
        EXPECT_EQ(lacks & c.mustLack & round->unseen, c.mustLack & round->unseen) << c.trump << " seat " << c.seat;
        EXPECT_EQ(lacks & c.mayHold & round->unseen, 0u) << c.trump << " seat " << c.seat;
    }
}

TEST(SeatKnowledgeTest, ReplayRefusesARecordThatIsNoRound) {
    const CardMask hand = Mask({"d06", "d07", "d08", "d09", "d10", "d20", "d30", "d40"});
    std::string error;
    EXPECT_FALSE(PublicRound::Replay(View("a", false, {"b06", "b06"}, hand), &error));
    EXPECT_NE(error.find("twice"), std::string::npos) << error;
    EXPECT_FALSE(PublicRound::Replay(View("a", false, {"d06"}, hand), &error));
    // Seat 0 led one card and holds eight: right; with nine it would be wrong.
    EXPECT_TRUE(PublicRound::Replay(View("a", false, {"b06"}, hand)));
    EXPECT_FALSE(PublicRound::Replay(View("a", false, {"b06"}, hand | Mask({"d50"})), &error));
}

TEST(DealSamplerTest, SamplesKeepEveryConstraint) {
    const CardMask hand = Mask({"d06", "d07", "d08", "d09", "d10", "d20", "d30", "d40"});
    // Seats 1 and 2 showed no b, seat 3 follows; seat 1 showed a sequence.
    SeatKnowledge k = View("a", false, {"b07", "c06", "a06", "b50"}, hand);
    k.shown[1] = Mask({"c20", "c30", "c40"});  // a shown sequence
    const auto round = PublicRound::Replay(k);
    ASSERT_TRUE(round.has_value());
    const DealSampler sampler(*round);
    Xoshiro256 rng;
    rng.Seed(3);
    CardMask seenAt1 = 0;
    for (int i = 0; i < 500; ++i) {
        const SearchState s = sampler.Sample(rng);
        EXPECT_EQ(s.hands[0], hand);
        for (int seat = 1; seat < 4; ++seat) {
            EXPECT_EQ(__builtin_popcountll(s.hands[seat]), 8) << seat;
            EXPECT_EQ(s.hands[seat] & round->cannotHold[seat], 0u) << seat;
        }
        EXPECT_EQ(s.hands[1] & k.shown[1], k.shown[1]);
        EXPECT_EQ(s.hands[0] | s.hands[1] | s.hands[2] | s.hands[3] | s.gone | Mask({"b07", "c06", "a06", "b50"}),
                  ALL_CARDS);
        seenAt1 |= s.hands[1] & round->unseen;
    }
    // Seat 1 may hold any card it has not shown it lacks: over many deals it does.
    EXPECT_EQ(seenAt1, round->unseen & ~round->cannotHold[1]);
}

// A round dealt from four hands, its trump set and some cards played by the computer players.
std::unique_ptr<AISituation> Situation(const std::array<CardMask, 4>& hands, int gameType, int cards) {
    auto sit = std::make_unique<AISituation>(gameType, 1);
    sit->board.weisSetting = 1;  // shown melds would tell of the other hands
    sit->NewRound(hands, 3);
    sit->SetTrumpf(IsCoiffeur(gameType) ? "7c" : "c", 0);
    for (int i = 0; i < cards; ++i) EXPECT_FALSE(sit->Play(static_cast<CardId>(sit->ChooseCard())).has_value());
    return sit;
}

TEST(StrongPlayerTest, TheChoiceDependsOnlyOnWhatTheSeatKnows) {
    std::mt19937_64 rng(11);
    int compared = 0;
    for (int trial = 0; trial < 40 && compared < 12; ++trial) {
        std::array<int, CARD_COUNT> deck;
        for (int i = 0; i < CARD_COUNT; ++i) deck[i] = i;
        std::shuffle(deck.begin(), deck.end(), rng);
        std::array<CardMask, 4> hands{};
        for (int i = 0; i < CARD_COUNT; ++i) hands[i / 9] |= Bit(static_cast<CardId>(deck[i]));
        const int gameType = trial % 2 ? GAME_TYPE_COIFFEUR : 2;
        const int cards = 5 + trial % 20;
        auto a = Situation(hands, gameType, cards);
        const int seat = a->SeatToMove();
        const SeatKnowledge ka = SeatKnowledge::FromSpiel(a->spiel(), gameType, seat, seat);
        // Deal the cards the seat cannot see anew among the others; keep it if the same cards
        // make a legal round.
        const auto round = PublicRound::Replay(ka);
        ASSERT_TRUE(round.has_value());
        Xoshiro256 shuffle;
        shuffle.Seed(trial);
        const SearchState other = DealSampler(*round).Sample(shuffle);
        std::array<CardMask, 4> permuted = other.hands;
        for (int i = 0; i < cards; ++i) {
            // Give the played cards back to the seats that played them.
            const Stich& stich = a->spiel().stiche[i / 4];
            permuted[(stich.vorhandPlayer + i % 4) % 4] |= Bit(stich.cards[i % 4]->id);
        }
        if (permuted == hands) continue;
        AISituation b(gameType, 1);
        b.board.weisSetting = 1;
        b.NewRound(permuted, 3);
        b.SetTrumpf(IsCoiffeur(gameType) ? "7c" : "c", 0);
        bool legal = true;
        for (int i = 0; i < cards && legal; ++i) legal = !b.Play(ka.played[i]).has_value();
        if (!legal) continue;
        const SeatKnowledge kb = SeatKnowledge::FromSpiel(b.spiel(), gameType, seat, seat);
        EXPECT_EQ(ka.hand, kb.hand);
        EXPECT_EQ(ka.played, kb.played);
        EXPECT_EQ(ka.shown, kb.shown);
        StrongOptions options{8, 5, 5};
        EXPECT_EQ(StrongPlayer::ChooseCard(ka, options), StrongPlayer::ChooseCard(kb, options)) << "trial " << trial;
        // Weighting the kept deals by their agreement must not let the unseen cards in either.
        options.agreementHalfLife = 2;
        EXPECT_EQ(StrongPlayer::ChooseCard(ka, options), StrongPlayer::ChooseCard(kb, options))
            << "trial " << trial << ", weighted";
        ++compared;
    }
    EXPECT_GE(compared, 6);
}

// The announcement follows the cards: trumps and aces announce much, small cards of the other
// colours little, and the same hand and seed give the same announcement.
TEST(StrongPlayerTest, TheAnnouncementFollowsTheHand) {
    const CardMask strong = Mask({"c20", "c09", "c50", "c40", "c30", "c10", "a50", "b50", "d50"});
    const CardMask weak = Mask({"a06", "a07", "a08", "b06", "b07", "b08", "d06", "d07", "d08"});
    StrongOptions options;
    options.ansageIterations = 48;
    const int high = StrongPlayer::ChooseAnsage(strong, 2, 1, "c", options);
    const int low = StrongPlayer::ChooseAnsage(weak, 2, 1, "c", options);
    EXPECT_GE(high, 90);
    EXPECT_LE(low, 20);
    EXPECT_GE(low, 0);
    EXPECT_LE(high, 157);
    EXPECT_EQ(StrongPlayer::ChooseAnsage(strong, 2, 1, "c", options), high);
    // No deals to play out: the rule-based announcement.
    options.ansageIterations = 0;
    AISituation sit(GAME_TYPE_DIFFERENZLER, 0);
    sit.NewRound({}, 0);
    sit.spiel().SetTrumpf(sit.table.Players(), "c", 0, 1, GAME_TYPE_DIFFERENZLER, sit.board.colorFactors);
    EXPECT_EQ(StrongPlayer::ChooseAnsage(weak, 2, 1, "c", options), AIDifferenzler::GetAnsagePoints(weak, 2, sit.spiel(), "-"));
}

// The Coiffeur choice keeps to the team's open rows, puts a hand that is strong in one colour
// into the highest open row in that colour, and passes a weak hand while it may.
TEST(StrongPlayerTest, TheCoiffeurChoiceKeepsToTheOpenRows) {
    const CardMask clubs = Mask({"c20", "c09", "c50", "c40", "c30", "c10", "c08", "c07", "a06"});
    // Middle cards: no aces for Obenabe, no sixes for Undenufe, no trump jack or nine.
    const CardMask weak = Mask({"a08", "a10", "b08", "b10", "c08", "c10", "d08", "d10", "d30"});
    StrongOptions options;
    options.trumpfIterations = 24;
    const std::vector<int> all = {1, 2, 3, 4, 5, 6, 7, 8, 0, 0};
    EXPECT_EQ(StrongPlayer::ChooseCoiffeurTrumpf(clubs, 1, all, 1, true, options), "8c");
    std::vector<int> noEight = all;
    noEight[7] = 0;
    EXPECT_EQ(StrongPlayer::ChooseCoiffeurTrumpf(clubs, 1, noEight, 1, true, options), "7c");
    EXPECT_EQ(StrongPlayer::ChooseCoiffeurTrumpf(weak, 1, all, 1, true, options), AI_PASS);
    // Made to choose, every answer is an open row: here only "b" and "u".
    const std::vector<int> two = {0, 2, 0, 0, 0, 6, 0, 0, 0, 0};
    for (CardMask hand : {clubs, weak}) {
        const std::string choice = StrongPlayer::ChooseCoiffeurTrumpf(hand, 1, two, 1, false, options);
        EXPECT_TRUE(choice == "b" || choice == "u") << choice;
    }
}

}  // namespace
}  // namespace varnok
