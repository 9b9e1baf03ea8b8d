// The offline statistics as a listener of the game's outcome.
#include "authority/GameOutcome.h"

#include <algorithm>

#include "platform/DataDir.h"
#include "platform/Debug.h"
#include "platform/Preferences.h"

namespace varnok {

void WriteOfflineStatistics(const GameOutcome& outcome, Preferences& preferences) {
    if (outcome.end != GameOutcome::End::Finished) return;
    const auto add = [&](const IntKey& key) { preferences.Increment(key); };
    const int score = outcome.bestScore;
    if (outcome.variant == "Coiffeur") {
        if (outcome.winner == 1) {
            add(Keys::WON_COIFFEUR_GAMES);
            // -1 means no best score yet; the first game's score is at least 0.
            if (score >= std::max(preferences.Get(Keys::COIFFEUR_HIGH_SCORE), 0))
                preferences.Set(Keys::COIFFEUR_HIGH_SCORE, score);
        } else {
            add(Keys::LOST_COIFFEUR_GAMES);
        }
    } else if (outcome.variant == "Differenzler") {
        if (outcome.winner == 0) {
            add(Keys::WON_DIFFERENZLER_GAMES);
            if (const IntKey* key = Keys::DifferenzlerHighScore(outcome.targetRounds)) {
                const int stored = preferences.Get(*key);
                if (score < stored || stored < 0) {
                    preferences.Set(*key, score);
                    if (outcome.targetRounds == 8)
                        Debug::LogFormat("WriteStatistic current score {} saved!", score);
                }
            }
        } else {
            add(Keys::LOST_DIFFERENZLER_GAMES);
        }
    } else {
        add(outcome.winner == 1 ? Keys::WON_SCHIEBER_GAMES : Keys::LOST_SCHIEBER_GAMES);
    }
    std::string error;
    if (!preferences.Save(&error)) ReportSaveFailure("The statistics of the game were not saved: " + error);
}

}  // namespace varnok
