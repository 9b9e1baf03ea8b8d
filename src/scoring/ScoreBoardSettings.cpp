// Reading a score board's settings from the stored preferences.
#include "scoring/ScoreBoardSettings.h"

#include <string_view>

#include "platform/Localisation.h"
#include "platform/PreferenceKeys.h"
#include "platform/Preferences.h"
#include "rules/Types.h"

namespace varnok {

ScoreBoardSettings::Kind ScoreBoardSettings::KindOfScene(std::string_view sceneName) {
    if (sceneName == "CoiffeurScene") return Kind::Coiffeur;
    if (sceneName == "DifferenzlerScene") return Kind::Differenzler;
    return Kind::Schieber;
}

std::vector<int> ScoreBoardSettings::ColorFactorsOf(int gameType, const Preferences& preferences) {
    switch (gameType) {
        case 0: return {1, 1, 1, 1, 0, 0, 0, 0};
        case 1: return {2, 1, 2, 1, 0, 0, 0, 0};
        case 2: return {1, 1, 1, 1, 1, 1, 0, 0};
        case 3: return {2, 1, 2, 1, 3, 3, 0, 0};
        case 4: {
            std::vector<int> factors(8, 0);
            for (int k = 0; k < 7; ++k) factors[k] = preferences.Get(Keys::TRUMPF_FACTORS[k]);
            factors[7] = factors[6];
            return factors;
        }
        default: return std::vector<int>(8, 0);
    }
}

GameTarget ScoreBoardSettings::StoredTarget(const Preferences& preferences, int gameType) {
    GameTarget target = GameTarget::Of(gameType, preferences.Get(Keys::TARGET_TYPE), 0);
    target.value = preferences.Get(GameTarget::StoredKey(target.kind));
    return target;
}

ScoreBoardSettings ScoreBoardSettings::Read(const Preferences& preferences,
                                            const Localisation& texts, Kind kind) {
    ScoreBoardSettings s;
    s.kind = kind;
    s.cardType = preferences.Get(Keys::CARD_TYPE);
    s.gameType = preferences.Get(Keys::GAME_TYPE);
    s.targetType = preferences.Get(Keys::TARGET_TYPE);
    s.gameMode = preferences.Get(Keys::GAME_MODE);
    s.weisSetting = preferences.Get(Keys::WEISEN) == "1" ? 1 : 0;
    s.bigWeis = preferences.Get(Keys::BIG_WEIS);
    s.four678Weis = preferences.Get(Keys::FOUR678_WEIS);
    s.only3Colors = preferences.Get(Keys::ONLY3_COLORS);
    s.showTrustSmiley = preferences.Get(IsSchieber(s.gameType)   ? Keys::SHOW_SCHIEBER_SMILEY
                                        : IsCoiffeur(s.gameType) ? Keys::SHOW_COIFFEUR_SMILEY
                                                                 : Keys::SHOW_DIFFERENZLER_SMILEY);
    s.myName = preferences.Get(Keys::MY_NAME, texts.Get("defaultPlayerName"));
    s.colorFactors = ColorFactorsOf(s.gameType, preferences);
    if (IsCoiffeur(s.gameType)) s.weisSetting = 1;

    switch (kind) {
        case Kind::Schieber: break;
        case Kind::Coiffeur:
            // The factors are the rows', set by the board's reset.
            s.gameType = GAME_TYPE_COIFFEUR;
            s.weisSetting = 1;
            s.showTrustSmiley = preferences.Get(Keys::SHOW_COIFFEUR_SMILEY);
            break;
        case Kind::Differenzler:
            s.gameType = GAME_TYPE_DIFFERENZLER;
            s.weisSetting = 1;
            s.showTrustSmiley = preferences.Get(Keys::SHOW_DIFFERENZLER_SMILEY);
            break;
    }
    s.target = StoredTarget(preferences, s.gameType);
    return s;
}

bool ScoreBoardSettings::ShowTrumpfCounter(const Preferences& preferences) {
    return preferences.Get(Keys::SHOW_TRUMPF_COUNTER);
}

}  // namespace varnok
