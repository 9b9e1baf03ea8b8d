// The result of a local-network game as every seat reports it: one JSON line.
#include "net/LanResult.h"

#include <nlohmann/json.hpp>

#include "authority/MessageTable.h"
#include "rules/Types.h"
#include "scoring/CoiffeurScoreBoardModel.h"
#include "scoring/ScoreBoardModel.h"
#include "table/TableScene.h"

namespace varnok {

LanResult LanResult::Of(TableScene& table, int seat, const std::string& name) {
    LanResult result;
    ScoreBoardModel& board = table.Board();
    result.seat = seat;
    result.name = name;
    result.sceneName = table.Options().sceneName;
    result.rounds = static_cast<int>(board.spiele.size());
    result.winner = table.Parts().endDialog.lastWinner;
    if (IsDifferenzler(board.gameType)) {
        result.bySeat = true;
        result.points.assign(board.partieDifferenzPoints.begin(), board.partieDifferenzPoints.end());
    } else if (auto* coiffeur = dynamic_cast<CoiffeurScoreBoardModel*>(&board)) {
        result.points = {coiffeur->GetCoffeurTeamPartieTotalPoints(1),
                         coiffeur->GetCoffeurTeamPartieTotalPoints(2)};
    } else {
        result.points = {board.GetTeamPartieTotalPoints(1), board.GetTeamPartieTotalPoints(2)};
    }
    return result;
}

std::string LanResult::ToJson() const {
    nlohmann::ordered_json out;
    out["seat"] = seat;
    out["name"] = name;
    out["scene"] = sceneName;
    out["rounds"] = rounds;
    out[bySeat ? "winnerSeat" : "winnerTeam"] = winner;
    out[bySeat ? "seatDifferences" : "teamPoints"] = points;
    return out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void MessageDigest::Add(int number, const std::string& payload) {
    // The set-up before the deal differs per device (each joined at its own moment), and what
    // follows the end (a late name's 59) reaches only the devices that have not left yet.
    if (ended || (!started && number != 0)) return;
    started = true;
    ended = number == static_cast<int>(MessageType::PartieResult);
    ++count;
    Fnv1a fold(digest);
    fold.AddBytes(std::to_string(number));
    fold.AddByte(':');
    fold.AddBytes(payload);
    fold.AddByte('\n');
    digest = fold.Value();
}

}  // namespace varnok
