#include "menu/ServerStatistics.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include "menu/WebService.h"
#include "platform/JsonRead.h"
#include "platform/Localisation.h"
#include "platform/PreferenceKeys.h"
#include "platform/Preferences.h"

namespace varnok {

namespace Statistics {

namespace {

int Int(const nlohmann::json& o, const char* key) {
    if (!o.contains(key)) return 0;
    const auto& v = o[key];
    if (v.is_number_integer()) return v.get<int>();
    if (v.is_string()) {
        try {
            return std::stoi(v.get<std::string>());
        } catch (...) {
            return 0;
        }
    }
    return 0;
}

std::string Str(const nlohmann::json& o, const char* key) {
    if (!o.contains(key)) return {};
    const auto& v = o[key];
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number()) return v.dump();
    return {};
}

std::string Period(YearMonth ym) { return std::to_string(ym.month) + "/" + std::to_string(ym.year); }

}  // namespace

StatisticData ParseFromJson(const std::string& text) {
    StatisticData data;
    if (text.size() <= 10) return data;
    nlohmann::json o;
    if (ReadJson(std::string_view(text).substr(1, text.size() - 2), o) != JsonFault::None || !o.is_object())
        return data;
    data.pid = Str(o, "pid");
    data.year = Int(o, "year");
    data.month = Int(o, "month");
    data.gameType = Int(o, "gameType");
    data.mpType = Int(o, "mpType");
    if (o.contains("rating") && o["rating"].is_number()) data.rating = o["rating"].get<float>();
    data.games = Int(o, "games");
    data.won = Int(o, "won");
    data.lost = Int(o, "lost");
    data.aborted = Int(o, "aborted");
    data.updateDate = Str(o, "updateDate");
    return data;
}

int TrustLevel(int games, int aborted) {
    if (games <= 0) return 100;
    return 100 - static_cast<int>(static_cast<long long>(aborted) * 100 / games);
}

std::string FormatRating(double rating, int decimals, const std::string& languageCode) {
    char buffer[64];
    if (decimals == 0) std::snprintf(buffer, sizeof buffer, "%.0f", std::nearbyint(rating));
    else std::snprintf(buffer, sizeof buffer, "%.*f", decimals, rating);
    std::string text = buffer;
    // French writes a decimal comma; German (as in Switzerland) and English a point.
    if (languageCode == "fr")
        for (char& c : text)
            if (c == '.') c = ',';
    return text;
}

std::pair<YearMonth, YearMonth> CurrentAndLastMonth() {
    const std::chrono::year_month_day day{std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now())};
    YearMonth now{static_cast<int>(day.year()), static_cast<int>(static_cast<unsigned>(day.month()))};
    YearMonth before = now.month == 1 ? YearMonth{now.year - 1, 12} : YearMonth{now.year, now.month - 1};
    return {now, before};
}

std::array<StatisticRow, ROWS> FillData(const std::vector<StatisticData>& list, int index, YearMonth current,
                                        YearMonth last, Preferences& preferences, const Localisation& texts) {
    std::array<StatisticRow, ROWS> rows;
    const std::string language = texts.Code();
    const std::string periods[3] = {"Overall", Period(current), Period(last)};
    for (int r = 0; r < ROWS; ++r) {
        const StatisticData data = r < static_cast<int>(list.size()) ? list[r] : StatisticData{};
        StatisticRow& row = rows[r];
        row.period = periods[r % 3];
        row.games = std::to_string(data.games);
        row.won = std::to_string(data.won);
        row.lost = std::to_string(data.lost);
        if (r < 3) {
            row.aborted = std::to_string(data.aborted);
            row.rating = FormatRating(data.rating, r == 0 ? 2 : 0, language);
            row.trustlevel = std::to_string(TrustLevel(data.games, data.aborted));
        } else {
            row.aborted = "-";
            row.rating = FormatRating(data.games > 0 ? data.won * 10.0 / data.games : 10.0, 2, language);
        }
    }
    const IntKey* key = Keys::TrustLevel(index);
    if (key && list.size() >= 2) {
        preferences.Set(*key, TrustLevel(list[0].games, list[0].aborted));
        const int month = TrustLevel(list[1].games, list[1].aborted);
        if (list[1].games > 0 && month > preferences.Get(*key)) preferences.Set(*key, month);
        preferences.Save();
    }
    return rows;
}

}  // namespace Statistics

StatisticLoader::StatisticLoader(WebService& service) : service(service) {}

void StatisticLoader::Load(const std::string& playerId, YearMonth now, YearMonth before) {
    pid = playerId;
    current = now;
    last = before;
    ++generation;
    for (int i = 0; i < 3; ++i) {
        states[i] = State::Loading;
        lists[i].clear();
        errors[i].clear();
        Next(i, generation);
    }
}

void StatisticLoader::Next(int index, int forGeneration) {
    const int n = static_cast<int>(lists[index].size());
    const YearMonth periods[3] = {{0, 0}, current, last};
    const YearMonth period = periods[n % 3];
    const std::string mpType = n < 3 ? "3" : "0";
    const auto timeout = n == 0 ? std::chrono::milliseconds(3000) : WebService::TIMEOUT;
    service.PostForm(
        "/android/getuserinfo.php",
        {{"pid", pid},
         {"year", std::to_string(period.year)},
         {"month", std::to_string(period.month)},
         {"gameType", std::to_string(Statistics::GAME_TYPES[index])},
         {"mpType", mpType}},
        Guarded(life, [this, index, forGeneration](const WebResult& result) {
            if (forGeneration != generation) return;  // a later Load took over
            if (!result.ok) {
                states[index] = State::Failed;
                errors[index] = result.error.empty() ? "the service did not answer" : result.error;
                if (onVariantEnded) onVariantEnded(index);
                return;
            }
            lists[index].push_back(Statistics::ParseFromJson(result.body));
            if (lists[index].size() < static_cast<std::size_t>(Statistics::ROWS)) {
                Next(index, forGeneration);
                return;
            }
            states[index] = State::Done;
            if (onVariantEnded) onVariantEnded(index);
        }),
        timeout);
}

}  // namespace varnok
