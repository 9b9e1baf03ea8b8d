// Rule questions for a described situation: playable cards, a trick's winner, the melds, a deal.
#include <algorithm>

#include "app/tool/Commands.h"
#include "app/tool/Situation.h"
#include "rules/RoundTable.h"

namespace varnok::tool {
namespace {

json Playable(const json& request) {
    const int gameType = OptionalInt(request, "gameType", 0, 0, GAME_TYPE_DIFFERENZLER);
    const std::string trumpf = RequireTrumpfCode(request, "trumpf");
    CheckModeForGame(gameType, trumpf, "trumpf");
    const json* handField = Field(request, "hand");
    if (!handField) throw ToolError("missing field \"hand\"");
    auto hand = ReadCards(*handField, "hand", 9);
    if (hand.empty()) throw ToolError("hand must hold at least one card");
    std::vector<CardId> trick;
    if (const json* t = Field(request, "trick")) trick = ReadCards(*t, "trick", 3);
    if (MaskOf(hand) & MaskOf(trick)) throw ToolError("a card cannot be both in the hand and in the trick");

    RoundTable table(gameType, 0);
    Spiel& spiel = table.NewSpiel();
    const std::vector<int> noFactors;
    spiel.SetTrumpf(table.Players(), trumpf, 0, 1, gameType, noFactors);
    for (CardId id : hand) table.GiveCard(0, id);
    Stich& stich = spiel.AddStich();
    // The seat asked plays next: the trick's cards came from the seats before it.
    const int n = static_cast<int>(trick.size());
    for (int i = 0; i < n; ++i) {
        Card* card = table.desk.GetCard(trick[i]);
        card->playerNumber = (4 - n + i) % 4;
        stich.AddCard(card);
    }
    json playable = json::array();
    for (const Card* card : table.seats[0]->GetPlayableCards()) playable.push_back(card->name());
    return {{"playable", playable}};
}

json Trick(const json& request) {
    const json* t = Field(request, "trumpf");
    const json* o = Field(request, "originalTrumpf");
    if (!t && !o) throw ToolError("missing field \"trumpf\" (or \"originalTrumpf\")");
    const std::string trumpf = t ? RequireTrumpfCode(request, "trumpf") : RequireTrumpfCode(request, "originalTrumpf");
    const std::string original = o ? RequireTrumpfCode(request, "originalTrumpf") : trumpf;
    if (trumpf.size() == 2 && (trumpf[0] == '7' || trumpf[0] == '8'))
        throw ToolError("field \"trumpf\" is the mode being played; the row digit belongs in \"originalTrumpf\"");
    CheckTrickModes(trumpf, original);
    const int vorhand = OptionalInt(request, "vorhand", 0, 0, 3);
    const json* cardsField = Field(request, "cards");
    if (!cardsField) throw ToolError("missing field \"cards\"");
    auto cards = ReadCards(*cardsField, "cards", 4);
    if (cards.empty()) throw ToolError("a trick needs at least one card");

    RoundTable table(0, 0);
    Spiel& spiel = table.NewSpiel();
    spiel.trumpfColor = TrumpfCode::FromText(trumpf);
    spiel.originalTrumpfColor = TrumpfCode::FromText(original);
    Stich& stich = spiel.AddStich();
    for (size_t i = 0; i < cards.size(); ++i) {
        Card* card = table.desk.GetCard(cards[i]);
        card->playerNumber = (vorhand + static_cast<int>(i)) % 4;
        stich.AddCard(card);
    }
    return {{"winnerIndex", stich.GetWinnerCardIndex()},
            {"winnerPlayer", stich.GetWinnerPlayer()},
            {"points", stich.points}};
}

json WeisCommand(const json& request) {
    const std::string trumpf = RequireTrumpfCode(request, "trumpf");
    CheckModeForGame(0, trumpf, "trumpf");  // melds are a Schieber matter
    const int trumpfPlayer = OptionalInt(request, "trumpfPlayer", 0, 0, 3);
    const int schiebePlayer = OptionalInt(request, "schiebePlayer", -1, -1, 3);
    const bool four678 = OptionalBool(request, "four678Weis", true);
    const bool big = OptionalBool(request, "bigWeis", true);
    const json* handsField = Field(request, "hands");
    if (!handsField || !handsField->is_array() || handsField->size() != 4)
        throw ToolError("field \"hands\" must be a list of four hands");

    RoundTable table(0, 0);
    Spiel& spiel = table.NewSpiel(four678, big);
    CardMask all = 0;
    for (int s = 0; s < 4; ++s) {
        auto hand = ReadCards((*handsField)[s], "hand " + std::to_string(s), 9);
        if (all & MaskOf(hand)) throw ToolError("the hands are not a set of cards: a card is in two hands");
        all |= MaskOf(hand);
        for (CardId id : hand) table.GiveCard(s, id);
    }
    spiel.schiebePlayer = schiebePlayer;
    const std::vector<int> noFactors;
    spiel.SetTrumpf(table.Players(), trumpf, trumpfPlayer, 0, 0, noFactors);
    json weise = json::array();
    for (const Weis& w : *spiel.weise) weise.push_back(w.ToString());
    return {{"weise", weise}, {"stoeckePlayer", spiel.stoeckePlayer}, {"weisCounter", spiel.weisCounter}};
}

json Deal(const json& request) {
    RoundTable table(0, RequireSeed(request, "seed"));
    table.NewSpiel();
    table.GiveCards();
    json hands = json::array();
    for (const auto& seat : table.seats) {
        json hand = json::array();
        for (const Card* card : seat->cardStack) hand.push_back(card->name());
        hands.push_back(hand);
    }
    return {{"hands", hands}};
}

const bool registered = RegisterCommand("playable", Playable) && RegisterCommand("trick", Trick) &&
                        RegisterCommand("weis", WeisCommand) && RegisterCommand("deal", Deal);

}  // namespace
}  // namespace varnok::tool
