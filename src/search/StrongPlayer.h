// The strong computer level: determinized search. The unseen cards are dealt many times
// consistently with what the seat knows; each deal is played out (quick rollouts for the early
// tricks, the exact solver for the last ones) after every card the seat may play, and the card
// with the best average wins.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "search/DoubleDummySolver.h"
#include "search/SeatKnowledge.h"

namespace varnok {

struct StrongOptions {
    // Deals sampled per decision: the cost and strength of the level.
    int iterations = 64;
    std::uint64_t seed = 1;
    // From this many tricks left the exact solver plays each deal to its end (with
    // `modelEndgame`: guides the own team's cards from one trick fewer).
    int exactTricks = 5;
    // The early tricks of a sampled deal are played by the rule-based players (else by a
    // quicker built-in choice).
    bool ruleBasedRollouts = true;
    // Deals drawn at most per sample until one agrees with the trump choice that was made.
    int modelTries = 20;
    // Once cards are played: deals drawn per deal kept, the kept ones being those on which the
    // opponents' rule-based choices match what they played.
    int modelCandidates = 8;
    // Points per deal added to the rule-based players' own card, so noise alone does not
    // overrule it.
    int ruleBasedBonus = 3;
    // How much an agreeing trump choice counts against one agreeing card (in halves).
    int choiceWeight = 1;
    // How much an agreeing card of the partner counts (in halves of an opponent's): the partner
    // may be a person, but the strong level plays much like the rule-based one.
    int partnerWeight = 1;
    // The partner's trump choice and pass count among the choices a deal must agree with.
    bool partnerChoice = true;
    // What a deal loses (in halves) when the table would show other melds on it than were shown.
    int meldWeight = 0;
    // Swaps of two unseen cards between other seats tried per kept deal, each kept when the
    // deal agrees no less with what the opponents did.
    int modelSwaps = 20;
    // Once cards are played, a kept deal counts half as much for every this many halves of an
    // opponent's card it fails to reproduce (0: every kept deal counts the same).
    int agreementHalfLife = 0;
    // Each deal is played to its end: the others as the rule-based players would, the own team
    // by the solver's best card once `exactTricks` - 1 tricks remain, instead of all four
    // solving perfectly (which assumes opponents who never err).
    bool modelEndgame = true;
    // The same for the deals the trump choice plays out.
    bool modelEndgameTrumpf = false;
    // Schieber: choose the trump by playing the modes out (ChooseTrumpf) instead of by the
    // rule-based choice. Off: over 2,000 mirrored deals it scored no better.
    bool searchTrumpf = true;
    // Differenzler: deals the announcement plays out (0: the rule-based announcement).
    int ansageIterations = 128;
    // Coiffeur: choose the row and mode by ChooseCoiffeurTrumpf instead of the rule-based choice.
    bool searchCoiffeurTrumpf = true;
    // Coiffeur: a hand passes while it may when its best row is worth no more than this
    // (factor times points above an average hand).
    int coiffeurPassBelow = 20;
    // Coiffeur: rows 7 and 8 (any mode) are kept for hands at least this many points above an
    // average one, unless no other row is open.
    int coiffeurWildRowAbove = 60;
    // Deals the trump choice plays out (0: half of `iterations`).
    int trumpfIterations = 200;
    // Tricks the solver finishes of each deal the trump choice plays out, plus one (like
    // `exactTricks`); kept apart so a trump choice stays within a move's time.
    int trumpfExactTricks = 4;
    // Points per deal added to the rule-based players' own trump choice (or pass).
    int trumpfBonus = 0;
    // Measuring only (duel --open-hands): every deal is the true one, what the search would
    // score if it knew the other hands. Never set at a table.
    bool openHands = false;
    std::optional<std::array<CardMask, 4>> trueHands;
};

// A time budget per move turned into search sizes by this machine kind's measured cost (one
// core: about 2.5 deals per millisecond of a card decision, 4 of a trump choice), so a
// budget repeats like an iteration count. Below 50 deals the trump choice is the rule-based
// one, which beat the search over so few.
StrongOptions OptionsForBudget(double msPerMove, StrongOptions base = {});

// Coiffeur: the mean points of the choosing team in "a".."d", "o", "u" with an average hand (the
// chooser leading, rule-based play, the match bonus included), measured by self-play over
// random deals (24,000 hands; the colours, alike by symmetry, averaged).
inline constexpr std::array<double, 6> COIFFEUR_AVERAGE_POINTS = {79.3, 79.3, 79.3, 79.3, 76.3, 77.1};

class StrongPlayer {
public:
    // The card to play, or nothing when the knowledge makes no round (the error says why).
    static std::optional<CardId> ChooseCard(const SeatKnowledge& knowledge, const StrongOptions& options,
                                            std::string* error = nullptr);
    // Schieber: the mode the seat names with its nine cards ("a".."d", "u", "o", "us", "os" as
    // the factors open them), or "X" to pass when `mayPass`. Each sampled deal of the other
    // cards is played out in every open mode by the rule-based players (and, for a pass, in the
    // mode they would name for the partner); the best average wins. `leader` leads the first
    // trick (a Slalom is led by the chooser).
    static std::string ChooseTrumpf(CardMask hand, int seat, int leader, const std::vector<int>& colorFactors,
                                    int weisSetting, bool mayPass, const StrongOptions& options);

    // Coiffeur: the mean points the seat's team takes choosing each of the six modes "a".."d",
    // "o", "u" with these nine cards and leading, over `trumpfIterations` deals of the other
    // cards played out by the rule-based players (the solver for the last tricks), the match
    // bonus included.
    static std::array<double, 6> CoiffeurModePoints(CardMask hand, int seat, int weisSetting, const StrongOptions& options);
    // Coiffeur: the row and mode the seat names among its team's open rows (`colorFactors`, the
    // factors of rows 1..8, 0 once played), or "X" to pass when `mayPass`. A row is worth its
    // factor times how much better the hand does in its mode than an average hand
    // (COIFFEUR_AVERAGE_POINTS); rows 7 and 8 take the hand's best mode. A hand better than
    // average nowhere passes while it may.
    static std::string ChooseCoiffeurTrumpf(CardMask hand, int seat, const std::vector<int>& colorFactors,
                                            int weisSetting, bool mayPass, const StrongOptions& options);

    // Differenzler: the points the seat announces with its nine cards, the trump known and
    // `leader` to lead. Each sampled deal of the other cards is played out by the rule-based
    // players (every seat announcing as they do); the announcement is the median of the seat's
    // points, which makes the expected distance the smallest.
    static int ChooseAnsage(CardMask hand, int seat, int leader, std::string_view trumpf, const StrongOptions& options);

    // What the teams play for in this round: Schieber both teams' points, Coiffeur the trump
    // team's only.
    static TeamObjective ObjectiveFor(const SeatKnowledge& knowledge);
};

}  // namespace varnok
