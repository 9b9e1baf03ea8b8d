#include "scoring/GameTarget.h"

#include "platform/PreferenceKeys.h"
#include "rules/Types.h"

namespace varnok {

GameTarget GameTarget::Of(int gameType, int targetType, int value) {
    if (IsDifferenzler(gameType)) return {Kind::Games, value};
    return {targetType != 0 ? Kind::Rounds : Kind::Points, value};
}

const IntKey& GameTarget::StoredKey(Kind kind) {
    switch (kind) {
        case Kind::Rounds: return Keys::TARGET_ROUNDS;
        case Kind::Games: return Keys::TARGET_GAMES;
        case Kind::Points: break;
    }
    return Keys::TARGET_POINTS;
}

std::string_view GameTarget::UnitOf(Kind kind) {
    switch (kind) {
        case Kind::Rounds: return "rounds";
        case Kind::Games: return "games";
        case Kind::Points: break;
    }
    return "points";
}

bool GameTarget::InRange() const {
    const IntKey& key = StoredKey(kind);
    return value >= key.min && value <= key.max;
}

}  // namespace varnok
