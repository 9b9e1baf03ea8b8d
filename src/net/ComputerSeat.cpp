// The computer plays the own seat of a table through its client, as a person would.
#include "net/ComputerSeat.h"

#include "authority/MessageCodecs.h"
#include "platform/Debug.h"
#include "rules/Types.h"
#include "scoring/ScoreBoardModel.h"
#include "table/TableScene.h"

namespace varnok {

ComputerSeat::ComputerSeat(TableScene& tableScene) : table(tableScene) {
    table.Parts().trumpfDialog.onShow = [this] {
        pending = table.GetLoop().Delay(0.0, [this] { ChooseTrumpf(); });
    };
    touches = table.GetLoop().OnFrame([this](float) {
        GameController& client = table.Client();
        if (client.CurrentState() == State::WaitingForTouch && !client.isDialogActive) client.ScreenTouched();
    });
}

ComputerSeat::~ComputerSeat() {
    pending.Cancel();
    table.Parts().trumpfDialog.onShow = nullptr;
}

void ComputerSeat::OnMessage(int number, const std::string& payload) {
    if (number == MessageNumber(MessageType::AskTrumpf)) {
        auto ask = msg::AskTrumpf::Read(payload);
        if (ask && ask->seat == table.Client().myPlayerNumber) askedFirst = ask->schiebePlayer < 0;
        return;
    }
    if (number != MessageNumber(MessageType::AskCard)) return;
    auto ask = msg::AskCard::Read(payload);
    if (!ask || ask->seat != table.Client().myPlayerNumber) return;
    pending = table.GetLoop().Delay(0.0, [this] { PlayCard(); });
}

bool ComputerSeat::WaitsForNetwork() const {
    if (pending.IsPending()) return false;
    switch (table.Client().CurrentState()) {
        case State::Idle:
        case State::WaitingForServer:
        case State::ReadyToStart:
        case State::WaitingForTrumpf:
        case State::NewPartie:
            return true;
        default:
            return false;
    }
}

void ComputerSeat::PlayCard() {
    GameController& client = table.Client();
    if (client.CurrentState() != State::PlayingHumanCard) return;
    const int seat = client.myPlayerNumber;
    PlayerController& own = client.Seat(seat);
    const int index = table.ComputerCardIndex(seat);
    if (Debug::Enabled()) {
        std::string hand;
        for (Card* card : own.cardStack) hand += card->name() + " ";
        Debug::Log("ComputerSeat: hand " + hand + "index " + std::to_string(index));
    }
    if (index < 0 || index >= static_cast<int>(own.cardStack.size())) return;
    client.PlayOwnCard(*own.cardStack[index]);
}

void ComputerSeat::ChooseTrumpf() {
    GameController& client = table.Client();
    if (client.CurrentState() != State::WaitingForTrumpf) return;
    table.Parts().trumpfDialog.Hide();
    if (IsDifferenzler(table.Board().gameType)) {
        client.OnAnsagePointsChoose(table.ComputerAnsage(client.myPlayerNumber));
        return;
    }
    const int gameType = table.Board().gameType;
    if (passWhenFirst && askedFirst && !IsCoiffeur(gameType)) {
        client.OnTrumpfChoose("10");
        return;
    }
    const std::string choice = client.ComputerTrumpfChoice();
    client.OnTrumpfChoose(choice.empty() ? "10" : choice);
}

}  // namespace varnok
