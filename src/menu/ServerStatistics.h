// The player's results as the web service keeps them: for each variant six records (online
// and offline: the whole time, this month, last month), read one after the other, and the
// rows the statistics dialog shows from them, with the trust level it stores.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "menu/WebService.h"

namespace varnok {

class Localisation;
class Preferences;
class WebService;

struct StatisticData {
    std::string pid;
    int year = 0;
    int month = 0;
    int gameType = 0;
    int mpType = 0;
    float rating = 0.0f;
    int games = 0;
    int won = 0;
    int lost = 0;
    int aborted = 0;
    std::string updateDate;
};

struct StatisticRow {
    std::string period, games, won, lost, aborted, rating, trustlevel;
};

struct YearMonth {
    int year = 0;
    int month = 0;
};

namespace Statistics {

inline constexpr int ROWS = 6;
inline constexpr std::array<int, 3> GAME_TYPES = {0, 5, 6};

// A body longer than 10 characters loses its first and last (the array's brackets) and the
// rest is one record; anything else, or what does not read as one, is an empty record.
StatisticData ParseFromJson(const std::string& text);
// 100 without games, else 100 minus the whole part of the aborted share in percent.
int TrustLevel(int games, int aborted);
// Two decimals, or none (halves to the even number), with the language's decimal mark.
std::string FormatRating(double rating, int decimals, const std::string& languageCode);
// This month and the one before (UTC).
std::pair<YearMonth, YearMonth> CurrentAndLastMonth();

// The six rows of variant `index` (0 Schieber, 1 Coiffeur, 2 Differenzler) from its six
// records; stores "trustlevel<index>" by the rule of the whole time and the current month.
std::array<StatisticRow, ROWS> FillData(const std::vector<StatisticData>& list, int index, YearMonth current,
                                        YearMonth last, Preferences& preferences, const Localisation& texts);

}  // namespace Statistics

// Reads the three variants at once, each as its sequence of six posts (only the first with a
// time limit of 3 seconds); a failed post ends that variant's sequence with its error.
class StatisticLoader {
public:
    enum class State { Idle, Loading, Done, Failed };

    explicit StatisticLoader(WebService& service);
    void Load(const std::string& pid, YearMonth current, YearMonth last);

    State VariantState(int index) const { return states.at(index); }
    const std::vector<StatisticData>& Records(int index) const { return lists.at(index); }
    const std::string& Error(int index) const { return errors.at(index); }
    // Told after each variant's sequence has ended (done or failed).
    std::function<void(int index)> onVariantEnded;

private:
    void Next(int index, int generation);

    WebService& service;
    std::string pid;
    YearMonth current, last;
    std::array<State, 3> states{State::Idle, State::Idle, State::Idle};
    std::array<std::vector<StatisticData>, 3> lists;
    std::array<std::string, 3> errors;
    int generation = 0;
    Life life = NewLife();
};

}  // namespace varnok
