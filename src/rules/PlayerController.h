// A seat: the hand it holds and the rules of which of its cards may be played.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Debug.h"
#include "rules/CardStack.h"

namespace varnok {

class GameContext;
class Spiel;
class Stich;

class PlayerController {
public:
    enum PlayerType : int { offlineLocal = 0, offlineAI = 1, multiHost = 2, multiClient = 3 };
    static const char* PlayerTypeName(int type);

    PlayerController() = default;
    PlayerController(int seat, int type, GameContext* context = nullptr)
        : playerType(type), playerNumber(seat), gameController(context) {}
    virtual ~PlayerController() = default;
    PlayerController(const PlayerController&) = delete;
    PlayerController& operator=(const PlayerController&) = delete;

    // Rule queries against the table's current round and trick.
    bool IsCardPlayable(std::string_view cardName) const;
    bool IsCardPlayable(CardId id) const;
    std::vector<Card*> GetPlayableCards() const;
    CardMask GetPlayableMask() const;

    // The same rules against a given round and trick.
    bool IsCardPlayable(const Spiel& spiel, const Stich& stich, CardId id, int gameType) const;
    CardMask GetPlayableMask(const Spiel& spiel, const Stich& stich, int gameType) const;
    bool HasVorhandCard(const Spiel& spiel, const Stich& stich) const;
    bool IsUntertrumpf(const Spiel& spiel, const Stich& stich, CardId id, int gameType) const;
    bool IsUntertrumpf(const Spiel& spiel, const Stich& stich, std::string_view cardName) const;
    bool HasOnlyTrumpf(std::string_view trump) const;
    bool HasOnlyTrumpf(char trump) const;
    bool HasBauer(std::string_view trump) const;
    int GetCardForce(const Spiel& spiel, const Stich& stich, CardId id, bool checkSlalom) const;

    // The card a computer seat plays, chosen through the table's computer players.
    Card* GetCard();
    // The same card by its id, without reading the card objects.
    std::optional<CardId> ChooseCard();

    // Hand bookkeeping; the hand stays in ascending name order.
    void AddCardToStack(Card* card) {
        card->playerNumber = playerNumber;
        handCards_[card->id] = card;
        handMask |= Bit(card->id);
    }
    void RemoveCardfromStack(Card* card) {
        if (Debug::Enabled()) LogRemove();
        if (!HasCard(card->id)) return;
        handMask &= ~Bit(card->id);
        if (handMask) OnHandChanged();
    }
    void ClearStack() { handMask = 0; }
    std::string GetCardStackAsString() const;
    bool HasCard(CardId id) const { return (handMask & Bit(id)) != 0; }
    int IndexOf(CardId id) const;

    static int GetTeam(int player) { return TeamOf(player); }
    int GetTeam() const { return TeamOf(playerNumber); }
    int GetPartnerPlayer() const { return PartnerOf(playerNumber); }

    // The display redraws the hand and clears the playable marks.
    virtual void OnHandChanged() {}

    int playerType = offlineAI;
    int playerNumber = 0;
    CardMask handMask = 0;  // the hand; written only through the bookkeeping above
    const CardStack cardStack{handMask, handCards_};
    int lastAction = 0;
    int connectionNumber = -1;
    GameContext* gameController = nullptr;

private:
    void LogRemove() const;
    CardStack::Cards handCards_{};  // the card objects of the hand, by id
};

}  // namespace varnok
