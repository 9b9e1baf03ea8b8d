// Computer-player questions for a described situation: the card a seat plays, the trump choice,
// the Differenzler announcement.
#include <algorithm>
#include <charconv>

#include "app/tool/Commands.h"
#include "app/tool/StrongLevel.h"
#include "app/tool/Situation.h"
#include "platform/PreferenceKeys.h"
#include "players/AI.h"
#include "players/AIDifferenzler.h"
#include "players/AISituation.h"
#include "players/AITrumpf.h"
#include "rules/CardMasks.h"
#include "rules/Spiel.h"

namespace varnok::tool {
namespace {

json Names(CardMask mask) {
    json list = json::array();
    for (CardMask m = mask; m; m &= m - 1) list.push_back(CardName(mask::Lowest(m)));
    return list;
}

std::vector<int> ReadIntList(const json& request, const char* key, size_t count, int min, int max) {
    const json* v = Field(request, key);
    if (!v) return {};
    if (!v->is_array() || v->size() != count)
        throw ToolError(std::string("field \"") + key + "\" must be a list of " + std::to_string(count) + " integers");
    std::vector<int> values;
    for (size_t i = 0; i < v->size(); ++i)
        values.push_back(static_cast<int>(
            IntegerIn((*v)[i], std::string("entry ") + std::to_string(i + 1) + " of \"" + key + "\"", min, max)));
    return values;
}

// A stored preference switch given as "0"/"1" (or a bool).
std::optional<bool> SettingSwitch(const json& settings, std::string_view name) {
    const std::string key(name);
    auto it = settings.find(key);
    if (it == settings.end() || it->is_null()) return std::nullopt;
    if (it->is_boolean()) return it->get<bool>();
    if (it->is_string() && (*it == "0" || *it == "1")) return *it == "1";
    throw ToolError(std::string("setting \"") + key + "\" must be \"0\" or \"1\"");
}

// The game settings: gameType, colorFactors, the meld and colour switches, the target, either as
// fields or as stored preference keys under "settings".
void ReadSettings(const json& request, AISituation& sit) {
    FixedAITable& board = sit.board;
    const int gameType = sit.table.gameType;
    std::vector<int> factors = FixedAITable::DefaultColorFactors(gameType);
    int weisSetting = IsSchieber(gameType) ? 0 : 1;
    bool only3 = true, four678 = true, big = true;
    if (const json* s = Field(request, "settings")) {
        if (!s->is_object()) throw ToolError("field \"settings\" must be an object of preference keys");
        if (auto v = SettingSwitch(*s, Keys::ONLY3_COLORS.name)) only3 = *v;
        if (auto v = SettingSwitch(*s, Keys::FOUR678_WEIS.name)) four678 = *v;
        if (auto v = SettingSwitch(*s, Keys::BIG_WEIS.name)) big = *v;
        if (auto v = SettingSwitch(*s, Keys::WEISEN.name); v && IsSchieber(gameType)) weisSetting = *v ? 1 : 0;
        if (gameType == GAME_TYPE_SCHIEBER_MAX) {
            // Entries 0 to 6 from "trumpfFactor1".."trumpfFactor7"; entry 7 repeats entry 6.
            for (int k = 0; k < 7; ++k) {
                const IntKey& factor = Keys::TRUMPF_FACTORS[k];
                const std::string key(factor.name);
                auto it = s->find(key);
                int value = factor.defaultValue;
                if (it != s->end() && !it->is_null()) {
                    const std::string what = "setting \"" + key + "\"";
                    if (it->is_string()) {
                        // The stored form is text: the whole text must be the number.
                        const std::string text = it->get<std::string>();
                        long long n = 0;
                        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
                        if (error != std::errc{} || end != text.data() + text.size() || text.empty())
                            throw ToolError(what + " must be a number, not \"" + text + "\"");
                        value = static_cast<int>(IntegerIn(json(n), what, factor.min, factor.max));
                    } else {
                        value = static_cast<int>(IntegerIn(*it, what, factor.min, factor.max));
                    }
                }
                factors[k] = value;
            }
            factors[7] = factors[6];
        }
    }
    const size_t factorCount = IsCoiffeur(gameType) ? 10 : 8;
    if (Field(request, "colorFactors")) factors = ReadIntList(request, "colorFactors", factorCount, 0, Keys::TRUMPF_FACTOR_MAX);
    CheckSomeModeScores(gameType, factors);
    board.colorFactors = factors;
    board.weisSetting = OptionalInt(request, "weisSetting", weisSetting, 0, 1);
    board.only3Colors = OptionalBool(request, "only3Colors", only3);
    sit.four678Weis = OptionalBool(request, "four678Weis", four678);
    sit.bigWeis = OptionalBool(request, "bigWeis", big);
    const int targetType = OptionalInt(request, "targetType", 0, 0, 1);
    const GameTarget target = GameTarget::Of(gameType, targetType, OptionalInt(request, "targetPoints", 1000, 1, 100000));
    board.targetKind = target.kind;
    std::vector<int> partie = ReadIntList(request, "partiePoints", 2, 0, 100000);
    if (partie.empty()) partie = {0, 0};
    CheckPartiePoints(target, partie);
    board.openPoints = {target.value - partie[0], target.value - partie[1]};
}

// The four dealt hands: 9 cards each, 36 in all.
std::array<CardMask, 4> ReadHands(const json& request) {
    const json* handsField = Field(request, "hands");
    if (!handsField || !handsField->is_array() || handsField->size() != 4)
        throw ToolError("field \"hands\" must be a list of four hands of nine cards");
    std::array<CardMask, 4> hands{};
    CardMask all = 0;
    for (int s = 0; s < 4; ++s) {
        auto hand = ReadCards((*handsField)[s], "hand " + std::to_string(s), 9);
        if (hand.size() != 9) throw ToolError("hand " + std::to_string(s) + " must hold nine cards");
        if (all & MaskOf(hand)) throw ToolError("the hands are not a set of cards: a card is in two hands");
        all |= MaskOf(hand);
        hands[s] = MaskOf(hand);
    }
    return hands;
}

// Deals the hands, sets the trump and replays the cards played so far. Answers the seat to move.
void BuildSituation(const json& request, AISituation& sit) {
    const int gameType = sit.table.gameType;
    ReadSettings(request, sit);
    const int geber = OptionalInt(request, "geber", 0, 0, 3);
    sit.NewRound(ReadHands(request), geber);

    const std::string trumpf = RequireTrumpfCode(request, "trumpf");
    CheckModeForGame(gameType, trumpf, "trumpf");
    CheckModeOffered(gameType, trumpf, sit.board.colorFactors);
    const int schiebePlayer = OptionalInt(request, "schiebePlayer", -1, -1, 3);
    if (IsDifferenzler(gameType) && schiebePlayer != -1) throw ToolError("Differenzler has no pass (schiebePlayer)");
    int trumpfPlayer;
    if (IsDifferenzler(gameType)) trumpfPlayer = 0;
    else if (IsSchieber(gameType) && schiebePlayer >= 0) trumpfPlayer = PartnerOf(schiebePlayer);
    else trumpfPlayer = NextSeat(geber);
    trumpfPlayer = OptionalInt(request, "trumpfPlayer", trumpfPlayer, 0, 3);
    if (IsSchieber(gameType) && schiebePlayer >= 0 && trumpfPlayer != PartnerOf(schiebePlayer))
        throw ToolError("after a pass the partner of \"schiebePlayer\" chooses the trump");
    sit.spiel().schiebePlayer = schiebePlayer;
    sit.SetTrumpf(trumpf, trumpfPlayer);

    if (IsDifferenzler(gameType)) {
        std::vector<int> ansage = ReadIntList(request, "ansage", 4, 0, 257);
        for (int s = 0; s < 4; ++s)
            sit.board.spielAnsagePoints[s] =
                ansage.empty() ? AIDifferenzler::GetAnsagePoints(sit.table.seats[s]->handMask, s, sit.spiel(), "-")
                               : ansage[s];
    }
    if (const json* played = Field(request, "played")) {
        const auto cards = ReadCards(*played, "played", CARD_COUNT);
        for (size_t i = 0; i < cards.size(); ++i)
            if (auto error = sit.Play(cards[i]))
                throw ToolError("played card " + std::to_string(i + 1) + " (" + CardName(cards[i]) + "): " + *error);
    }
    if (sit.RoundOver()) throw ToolError("the round is over: nine tricks are played");
    std::vector<int> lastAction = ReadIntList(request, "lastAction", 4, 0, 16);
    for (int s = 0; s < 4 && !lastAction.empty(); ++s) sit.table.seats[s]->lastAction = lastAction[s];
    const int seat = OptionalInt(request, "seat", sit.SeatToMove(), 0, 3);
    if (seat != sit.SeatToMove())
        throw ToolError("seat " + std::to_string(seat) + " is not to play: seat " + std::to_string(sit.SeatToMove()) +
                        " is");
}

json CardCommand(const json& request) {
    AISituation sit(OptionalInt(request, "gameType", 0, 0, GAME_TYPE_DIFFERENZLER), 0);
    BuildSituation(request, sit);
    const int trumpfCount = OptionalInt(request, "trumpfCount", 0, -36, 36);
    const auto strong = ReadLevel(request);
    if (CheckingOnly()) return json::object();
    const int seat = sit.SeatToMove();
    PlayerController& player = *sit.table.seats[seat];
    const CardMask playable = player.GetPlayableMask(sit.spiel(), sit.spiel().stiche.back(), sit.table.gameType);
    int index;
    if (strong) {
        index = StrongCardIndex(sit, *strong);
    } else if (IsDifferenzler(sit.table.gameType)) {
        AIDifferenzler ai;
        index = ai.ChooseCardIndex(sit.board, seat);
    } else {
        // A fresh context: the unknown trumps of an earlier decision come from the request.
        AI ai;
        ai.trumpfCount = trumpfCount;
        index = ai.ChooseCardIndex(sit.board, seat);
    }
    if (index < 0 || index >= static_cast<int>(player.cardStack.size()))
        throw ToolError("the computer player found no card for seat " + std::to_string(seat));
    const Card* card = player.cardStack[index];
    return {{"seat", seat},
            {"card", card->name()},
            {"index", index},
            {"playable", Names(playable)},
            {"lastAction", player.lastAction}};
}

json TrumpfCommand(const json& request) {
    const int gameType = OptionalInt(request, "gameType", 0, 0, GAME_TYPE_DIFFERENZLER);
    if (IsDifferenzler(gameType)) throw ToolError("Differenzler has no trump choice by a seat (its trump is dealt)");
    const auto strong = ReadLevel(request);
    AISituation sit(gameType, 0);
    ReadSettings(request, sit);
    const int geber = OptionalInt(request, "geber", 0, 0, 3);
    const int seat = OptionalInt(request, "seat", NextSeat(geber), 0, 3);
    std::array<CardMask, 4> hands{};
    if (Field(request, "hands")) {
        hands = ReadHands(request);
    } else {
        const json* hand = Field(request, "hand");
        if (!hand) throw ToolError("missing field \"hands\" (or \"hand\" of the deciding seat)");
        auto cards = ReadCards(*hand, "hand", 9);
        if (cards.size() != 9) throw ToolError("hand must hold nine cards");
        hands[seat] = MaskOf(cards);
    }
    // The strong level sees the deciding seat's cards only.
    if (strong)
        for (int s = 0; s < 4; ++s)
            if (s != seat) hands[s] = 0;
    sit.NewRound(hands, geber);
    Spiel& spiel = sit.spiel();
    const int schiebePlayer = OptionalInt(request, "schiebePlayer", -1, -1, 3);
    if (IsSchieber(gameType) && schiebePlayer >= 0 && schiebePlayer != PartnerOf(seat))
        throw ToolError("only the partner of the deciding seat can have passed to it");
    spiel.schiebePlayer = schiebePlayer;
    if (const json* g = Field(request, "coiffeurHasGeschoben")) {
        if (!g->is_array() || g->size() != 4) throw ToolError("field \"coiffeurHasGeschoben\" must be four booleans");
        for (int s = 0; s < 4; ++s) {
            if (!(*g)[s].is_boolean()) throw ToolError("field \"coiffeurHasGeschoben\" must be four booleans");
            spiel.coiffeurHasGeschoben[s] = (*g)[s].get<bool>();
        }
    }
    sit.board.nextPlayer = seat;
    if (CheckingOnly()) return json::object();
    std::string choice;
    if (strong && IsCoiffeur(gameType) && strong->searchCoiffeurTrumpf) {
        const bool passedBefore = spiel.coiffeurHasGeschoben[seat];
        choice = StrongPlayer::ChooseCoiffeurTrumpf(hands[seat], seat, sit.board.colorFactors, sit.board.weisSetting,
                                                    !passedBefore, *strong);
        if (choice == AI_PASS) spiel.coiffeurHasGeschoben[seat] = true;
    } else if (strong && IsSchieber(gameType) && strong->searchTrumpf) {
        choice = StrongPlayer::ChooseTrumpf(hands[seat], seat, NextSeat(geber), sit.board.colorFactors,
                                            sit.board.weisSetting, schiebePlayer < 0, *strong);
        if (choice == AI_PASS) spiel.schiebePlayer = seat;
    } else {
        choice = AITrumpf::SetTrumpfColor(*sit.table.seats[seat], sit.board);
    }
    json geschoben = json::array();
    for (bool b : spiel.coiffeurHasGeschoben) geschoben.push_back(b);
    json answer = {{"seat", seat}, {"trumpf", choice}, {"pass", choice == AI_PASS}};
    if (IsCoiffeur(gameType)) answer["coiffeurHasGeschoben"] = geschoben;
    else answer["schiebePlayer"] = spiel.schiebePlayer;
    return answer;
}

json AnsageCommand(const json& request) {
    const auto strong = ReadLevel(request);
    const std::string trumpf = RequireString(request, "trumpf");
    if (trumpf.size() != 1 || ColorIndex(trumpf[0]) < 0)
        throw ToolError("field \"trumpf\": Differenzler is played with a colour trump (a, b, c or d)");
    CardMask hand = 0;
    int seat = 0;
    if (Field(request, "hands")) {
        seat = OptionalInt(request, "seat", 0, 0, 3);
        hand = ReadHands(request)[seat];
    } else {
        const json* h = Field(request, "hand");
        if (!h) throw ToolError("missing field \"hand\" (or \"hands\" with \"seat\")");
        hand = MaskOf(ReadCards(*h, "hand", 9));
    }
    const std::string exclude = OptionalString(request, "exclude", "-");
    if (exclude != "-") {
        const auto excluded = ParseCardName(exclude);
        if (!excluded) throw ToolError("field \"exclude\" must be a card name or \"-\"");
        // Left out of the count, it must be there to leave out.
        if (!(hand & Bit(*excluded)))
            throw ToolError("field \"exclude\" (" + exclude + ") is not in the hand");
    }
    if (strong) {
        if (exclude != "-") throw ToolError("field \"exclude\" belongs to \"level\":\"normal\"");
        // The seat after the dealer leads; "iterations" counts the deals played out.
        const int geber = OptionalInt(request, "geber", 0, 0, 3);
        StrongOptions options = *strong;
        if (Field(request, "iterations")) options.ansageIterations = options.iterations;
        return {{"ansage", StrongPlayer::ChooseAnsage(hand, seat, NextSeat(geber), trumpf, options)}};
    }
    AISituation sit(GAME_TYPE_DIFFERENZLER, 0);
    sit.NewRound({}, 0);
    sit.spiel().SetTrumpf(sit.table.Players(), trumpf, 0, 1, GAME_TYPE_DIFFERENZLER, sit.board.colorFactors);
    return {{"ansage", AIDifferenzler::GetAnsagePoints(hand, seat, sit.spiel(), exclude)}};
}

const bool registered = RegisterCommand("card", CardCommand) && RegisterCommand("trumpf", TrumpfCommand) &&
                        RegisterCommand("ansage", AnsageCommand);

}  // namespace
}  // namespace varnok::tool
