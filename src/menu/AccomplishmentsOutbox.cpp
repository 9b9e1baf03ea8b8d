#include "menu/AccomplishmentsOutbox.h"

#include <algorithm>
#include <chrono>
#include <random>

#include "menu/WebService.h"
#include "platform/JsonRead.h"
#include "platform/PreferenceKeys.h"
#include "platform/Preferences.h"

namespace varnok {

namespace {

struct Variant {
    int gametype;
    const IntKey* won;
    const IntKey* lost;
};

const std::array<Variant, 3>& Variants() {
    static const std::array<Variant, 3> variants = {{
        {0, &Keys::WON_SCHIEBER_GAMES, &Keys::LOST_SCHIEBER_GAMES},
        {5, &Keys::WON_COIFFEUR_GAMES, &Keys::LOST_COIFFEUR_GAMES},
        {6, &Keys::WON_DIFFERENZLER_GAMES, &Keys::LOST_DIFFERENZLER_GAMES},
    }};
    return variants;
}

// Board 0 is Coiffeur, 1 to 3 Differenzler of 8, 12 and 16 rounds.
std::array<const IntKey*, 4> Boards() {
    return {&Keys::COIFFEUR_HIGH_SCORE, &Keys::DIFFERENZLER_HIGH_SCORES[0], &Keys::DIFFERENZLER_HIGH_SCORES[1],
            &Keys::DIFFERENZLER_HIGH_SCORES[2]};
}

int Int(const nlohmann::json& json, const char* key) {
    return json.is_object() && json.contains(key) && json[key].is_number_integer() ? json[key].get<int>() : 0;
}

}  // namespace

AccomplishmentsOutbox::AccomplishmentsOutbox(Preferences& preferences, WebService& service)
    : preferences(preferences), service(service) {}

const std::array<const IntKey*, AccomplishmentsOutbox::CHAINS>& AccomplishmentsOutbox::ChainKeys() {
    static const std::array<const IntKey*, CHAINS> keys = {
        &Keys::SCHIEBER_ACHIEVEMENT,           &Keys::COIFFEUR_ACHIEVEMENT,
        &Keys::DIFFERENZLER_ACHIEVEMENT,       &Keys::SCHIEBER_MULTIPLAYER_ACHIEVEMENT,
        &Keys::COIFFEUR_MULTIPLAYER_ACHIEVEMENT, &Keys::DIFFERENZLER_MULTIPLAYER_ACHIEVEMENT};
    return keys;
}

std::string AccomplishmentsOutbox::NewKey() {
    std::random_device random;
    static constexpr char HEX[] = "0123456789abcdef";
    std::string key;
    for (int i = 0; i < 32; ++i) key += HEX[random() & 15];
    return key;
}

namespace {

nlohmann::json Hidden(const Preferences& preferences) {
    nlohmann::json hidden;
    if (ReadJson(preferences.Get(Keys::STATISTICS_HIDDEN), hidden) != JsonFault::None || !hidden.is_object())
        hidden = nlohmann::json::object();
    return hidden;
}

int HiddenValue(const nlohmann::json& hidden, std::string_view name, int otherwise) {
    const auto it = hidden.find(std::string(name));
    return it != hidden.end() && it->is_number_integer() ? it->get<int>() : otherwise;
}

bool IsBoard(const IntKey& key) {
    for (const IntKey* board : Boards())
        if (board == &key) return true;
    return false;
}

}  // namespace

int AccomplishmentsOutbox::Shown(const Preferences& preferences, const IntKey& key) {
    const int value = preferences.Get(key);
    const nlohmann::json hidden = Hidden(preferences);
    if (IsBoard(key)) return value == HiddenValue(hidden, key.name, -1) ? -1 : value;
    return std::max(0, value - std::max(0, HiddenValue(hidden, key.name, 0)));
}

void AccomplishmentsOutbox::HideShown(Preferences& preferences) {
    nlohmann::json hidden = nlohmann::json::object();
    auto hide = [&](const IntKey& key, int none) {
        const int value = preferences.Get(key);
        if (value != none) hidden[std::string(key.name)] = value;
    };
    for (const Variant& v : Variants()) {
        hide(*v.won, 0);
        hide(*v.lost, 0);
    }
    for (const IntKey* chain : ChainKeys()) hide(*chain, 0);
    for (const IntKey* board : Boards()) hide(*board, -1);
    preferences.Set(Keys::STATISTICS_HIDDEN, hidden.empty() ? std::string() : hidden.dump());
}

void AccomplishmentsOutbox::Delivered(const IntKey& key, int amount) {
    nlohmann::json hidden = Hidden(preferences);
    const std::string name(key.name);
    if (!hidden.contains(name)) return;
    const int left = IsBoard(key) ? -1 : HiddenValue(hidden, name, 0) - amount;
    if (left > 0) hidden[name] = left;
    else hidden.erase(name);
    preferences.Set(Keys::STATISTICS_HIDDEN, hidden.empty() ? std::string() : hidden.dump());
}

void AccomplishmentsOutbox::Init() {
    pid = preferences.Get(Keys::LOGIN_USER_ID);
    if (!pid.empty()) LoadLocal();
}

void AccomplishmentsOutbox::LoadLocal() {
    // The values live in the stored preferences themselves; they are read where they are used.
    if (!IsEmpty()) Push();
}

void AccomplishmentsOutbox::SaveLocal() { preferences.Save(); }

bool AccomplishmentsOutbox::IsEmpty() const {
    for (const IntKey* board : Boards())
        if (preferences.Get(*board) >= 0) return false;
    for (const IntKey* chain : ChainKeys())
        if (preferences.Get(*chain) > 0) return false;
    for (const Variant& v : Variants())
        if (preferences.Get(*v.won) > 0 || preferences.Get(*v.lost) > 0) return false;
    return true;
}

nlohmann::json AccomplishmentsOutbox::Pending() const {
    nlohmann::json pending;
    if (ReadJson(preferences.Get(Keys::OUTBOX_PENDING), pending) != JsonFault::None || !pending.is_object())
        pending = nlohmann::json::object();
    return pending;
}

void AccomplishmentsOutbox::SetPending(const nlohmann::json& pending) {
    preferences.Set(Keys::OUTBOX_PENDING, pending.empty() ? std::string() : pending.dump());
    SaveLocal();
}

void AccomplishmentsOutbox::Started() { ++running; }

void AccomplishmentsOutbox::Finished() {
    if (--running == 0 && onSettled) onSettled();
}

void AccomplishmentsOutbox::Push() {
    if (pid.empty()) return;
    Started();  // held until every post below has been started
    const nlohmann::json pending = Pending();
    if (pending.contains("rating")) {
        // Sent before and not answered: the same counts with the same key.
        isWriteData = true;
        PostRating(pending["rating"]);
    } else {
        for (const Variant& v : Variants()) {
            const int won = preferences.Get(*v.won);
            const int lost = preferences.Get(*v.lost);
            if (won > 0 || lost > 0) {
                // The service takes at most 10000 of each in one post; the rest follows next time.
                WriteRating(v.gametype, std::min(won, 10000), std::min(lost, 10000));
                break;
            }
        }
    }
    const auto boards = Boards();
    for (int board = 0; board < static_cast<int>(boards.size()); ++board) {
        const int score = preferences.Get(*boards[board]);
        if (score < 0) continue;
        Started();
        const IntKey* key = boards[board];
        service.PostForm("/api/leaderboards", {{"board", std::to_string(board)}, {"score", std::to_string(score)}},
                         Guarded(life, [this, key, score](const WebResult& result) {
                             // A better score made meanwhile stays for the next start.
                             if (result.ok && preferences.Get(*key) == score) {
                                 preferences.Set(*key, -1);
                                 Delivered(*key, score);
                                 SaveLocal();
                             }
                             Finished();
                         }));
    }
    for (int chain = 0; chain < CHAINS; ++chain) {
        nlohmann::json all = Pending();
        if (!all.contains("chains") || !all["chains"].is_object()) all["chains"] = nlohmann::json::object();
        const std::string name = std::to_string(chain);
        if (!all["chains"].contains(name)) {
            // The service takes at most this many steps in one post; the rest follows next time.
            const int steps = std::min(preferences.Get(*ChainKeys()[chain]), 100000);
            if (steps <= 0) continue;
            all["chains"][name] = {{"key", NewKey()}, {"steps", steps}};
            SetPending(all);
        }
        Started();
        PostChain(chain, 0);
    }
    Finished();
}

void AccomplishmentsOutbox::WriteRating(int gametype, int won, int lost) {
    if (isWriteData) return;
    isWriteData = true;
    const auto now = std::chrono::system_clock::now();
    const std::chrono::year_month_day day{std::chrono::floor<std::chrono::days>(now)};
    nlohmann::json post = {{"key", NewKey()},
                           {"gametype", gametype},
                           {"won", won},
                           {"lost", lost},
                           {"year", static_cast<int>(day.year())},
                           {"month", static_cast<int>(static_cast<unsigned>(day.month()))}};
    nlohmann::json all = Pending();
    all["rating"] = post;
    SetPending(all);
    PostRating(post);
}

void AccomplishmentsOutbox::PostRating(const nlohmann::json& post) {
    Started();
    const int gametype = Int(post, "gametype");
    const int won = Int(post, "won");
    const int lost = Int(post, "lost");
    const std::string key = post.contains("key") && post["key"].is_string() ? post["key"].get<std::string>() : NewKey();
    service.PostForm("/android/rating.php",
                     {{"pid", pid},
                      {"won", std::to_string(won)},
                      {"lost", std::to_string(lost)},
                      {"gametype", std::to_string(gametype)},
                      {"year", std::to_string(Int(post, "year"))},
                      {"month", std::to_string(Int(post, "month"))},
                      {"build", BUILD},
                      {"key", key}},
                     Guarded(life, [this, gametype, won, lost](const WebResult& result) {
                         if (result.ok) {
                             for (const Variant& v : Variants()) {
                                 if (v.gametype != gametype) continue;
                                 // Games ended while the post was under way stay for the next.
                                 preferences.Set(*v.won, std::max(0, preferences.Get(*v.won) - won));
                                 preferences.Set(*v.lost, std::max(0, preferences.Get(*v.lost) - lost));
                                 Delivered(*v.won, won);
                                 Delivered(*v.lost, lost);
                             }
                             nlohmann::json all = Pending();
                             all.erase("rating");
                             SetPending(all);
                             isWriteData = false;
                         }
                         Finished();
                     }));
}

void AccomplishmentsOutbox::PostChain(int chain, int index) {
    const nlohmann::json all = Pending();
    const std::string name = std::to_string(chain);
    if (!all.contains("chains") || !all["chains"].contains(name)) {
        Finished();
        return;
    }
    const nlohmann::json& entry = all["chains"][name];
    const int steps = Int(entry, "steps");
    const std::string key = entry.value("key", std::string()) + "-" + std::to_string(index);
    service.PostForm("/api/achievements",
                     {{"chain", name}, {"index", std::to_string(index)}, {"steps", std::to_string(steps)}, {"key", key}},
                     Guarded(life, [this, chain, index, steps, name](const WebResult& result) {
                         if (!result.ok) {
                             Finished();
                             return;
                         }
                         if (index + 1 < CHAIN_LENGTH) {
                             PostChain(chain, index + 1);
                             return;
                         }
                         const IntKey& counter = *ChainKeys()[chain];
                         preferences.Set(counter, std::max(0, preferences.Get(counter) - steps));
                         Delivered(counter, steps);
                         nlohmann::json rest = Pending();
                         if (rest.contains("chains")) rest["chains"].erase(name);
                         if (rest.contains("chains") && rest["chains"].empty()) rest.erase("chains");
                         SetPending(rest);
                         Finished();
                     }));
}

}  // namespace varnok
