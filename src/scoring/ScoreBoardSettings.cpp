// Reading a score board's settings from the stored preferences.
#include "scoring/ScoreBoardSettings.h"

#include <string_view>

#include "platform/Debug.h"
#include "platform/Localisation.h"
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
            for (int k = 0; k < 7; ++k)
                factors[k] = preferences.GetInt("trumpfFactor" + std::to_string(k + 1), 0);
            factors[7] = factors[6];
            return factors;
        }
        default: return std::vector<int>(8, 0);
    }
}

ScoreBoardSettings ScoreBoardSettings::Read(const Preferences& preferences,
                                            const Localisation& texts, Kind kind) {
    ScoreBoardSettings s;
    s.kind = kind;
    s.cardType = preferences.GetInt("CardType", 0);
    s.gameType = preferences.GetInt("GameType", 0);
    s.targetType = preferences.GetInt("Targettype", 0);
    s.gameMode = preferences.GetInt("GameMode", 0);
    try {
        s.weisSetting = std::stoi(preferences.GetString("Weisen", "0"));
    } catch (const std::exception&) {
        Debug::LogError("ScoreBoard: stored \"Weisen\" is not a number; melds are played");
        s.weisSetting = 0;
    }
    s.targetPoints = s.targetType != 0 ? preferences.GetInt("TargetRounds", 4)
                                       : preferences.GetInt("TargetPoints", 1000);
    s.bigWeis = preferences.IsOn("BigWeis", "1");
    s.four678Weis = preferences.IsOn("Four678Weis", "1");
    s.only3Colors = preferences.IsOn("Only3Colors", "1");
    s.showTrustSmiley = preferences.IsOn(IsSchieber(s.gameType)   ? "ShowSchieberSmiley"
                                         : IsCoiffeur(s.gameType) ? "ShowCoiffeurSmiley"
                                                                  : "ShowDifferenzlerSmiley",
                                         "1");
    s.myName = preferences.GetString("MyName", texts.Get("defaultPlayerName"));
    s.colorFactors = ColorFactorsOf(s.gameType, preferences);
    if (IsCoiffeur(s.gameType)) s.weisSetting = 1;

    switch (kind) {
        case Kind::Schieber: break;
        case Kind::Coiffeur:
            // The factors are the rows', set by the board's reset.
            s.gameType = GAME_TYPE_COIFFEUR;
            s.weisSetting = 1;
            s.showTrustSmiley = preferences.IsOn("ShowCoiffeurSmiley", "1");
            break;
        case Kind::Differenzler:
            s.gameType = GAME_TYPE_DIFFERENZLER;
            s.weisSetting = 1;
            s.showTrustSmiley = preferences.IsOn("ShowDifferenzlerSmiley", "1");
            s.targetPoints = preferences.GetInt("TargetGames", 16);
            break;
    }
    return s;
}

bool ScoreBoardSettings::ShowTrumpfCounter(const Preferences& preferences) {
    return preferences.GetString("ShowTrumpfCounter", "0") != "0";
}

}  // namespace varnok
