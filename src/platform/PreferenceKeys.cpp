// The key table as a list, its look-ups, and the text forms of kinds, ranges and defaults.
#include "platform/PreferenceKeys.h"

#include <charconv>

namespace varnok {

namespace Keys {

const IntKey* TrumpfFactor(int number) {
    return number >= 1 && number <= static_cast<int>(TRUMPF_FACTORS.size()) ? &TRUMPF_FACTORS[number - 1]
                                                                           : nullptr;
}

const IntKey* TrustLevel(int index) {
    return index >= 0 && index < static_cast<int>(TRUST_LEVELS.size()) ? &TRUST_LEVELS[index] : nullptr;
}

const IntKey* DifferenzlerHighScore(int rounds) {
    for (std::size_t i = 0; i < DIFFERENZLER_HIGH_SCORE_ROUNDS.size(); ++i)
        if (DIFFERENZLER_HIGH_SCORE_ROUNDS[i] == rounds) return &DIFFERENZLER_HIGH_SCORES[i];
    return nullptr;
}

}  // namespace Keys

namespace {

using namespace Keys;

const PreferenceKey ALL[] = {
    &MY_NAME, &CARD_TYPE, &LANGUAGE, &GAME_TYPE,
    &TRUMPF_FACTORS[0], &TRUMPF_FACTORS[1], &TRUMPF_FACTORS[2], &TRUMPF_FACTORS[3],
    &TRUMPF_FACTORS[4], &TRUMPF_FACTORS[5], &TRUMPF_FACTORS[6],
    &TARGET_TYPE, &TARGET_POINTS, &TARGET_ROUNDS, &TARGET_GAMES, &WEISEN, &BIG_WEIS, &FOUR678_WEIS,
    &ONLY3_COLORS, &SOUND, &AUTO_RESUME, &DRAG_AND_DROP, &CARD_SPEED, &ANIMATION, &SHOW_VALID_CARDS,
    &SHOW_BOCK_CARD_DESK, &SHOW_BOCK_CARD_TICK, &SHOW_WINNER_CARD, &SHOW_TICK_POINTS,
    &SHOW_TRUMPF_COUNTER, &SHOW_HINT, &UNDO_LAST_TICK, &SHOW_SCHIEBER_SMILEY, &SHOW_COIFFEUR_SMILEY,
    &SHOW_DIFFERENZLER_SMILEY, &SHOW_AVATAR, &SHOW_OPEN_ROOMS, &RECEIVE_INVITATION, &LOG,
    &COMPUTER_LEVELS[0], &COMPUTER_LEVELS[1], &COMPUTER_LEVELS[2], &COMPUTER_LEVELS[3],
    &GAME_MODE, &DEFAULT_ROOM_NAME, &LOGIN_USER_ID, &LOGIN_NAME, &LOGIN_MAIL, &LOGIN_PHOTO_URL,
    &LOGIN_PROVIDER, &FIREBASE_USER_ID, &FCM_TOKEN, &PROPERTIES_URL, &WEB_SERVICE_URL, &OUTBOX_PENDING, &STATISTICS_HIDDEN, &WINDOW_WIDTH, &WINDOW_HEIGHT,
    &TRUST_LEVELS[0], &TRUST_LEVELS[1], &TRUST_LEVELS[2],
    &WON_SCHIEBER_GAMES, &LOST_SCHIEBER_GAMES, &WON_COIFFEUR_GAMES, &LOST_COIFFEUR_GAMES,
    &WON_DIFFERENZLER_GAMES, &LOST_DIFFERENZLER_GAMES, &SCHIEBER_ACHIEVEMENT, &COIFFEUR_ACHIEVEMENT,
    &DIFFERENZLER_ACHIEVEMENT, &SCHIEBER_MULTIPLAYER_ACHIEVEMENT, &COIFFEUR_MULTIPLAYER_ACHIEVEMENT,
    &DIFFERENZLER_MULTIPLAYER_ACHIEVEMENT, &COIFFEUR_HIGH_SCORE,
    &DIFFERENZLER_HIGH_SCORES[0], &DIFFERENZLER_HIGH_SCORES[1], &DIFFERENZLER_HIGH_SCORES[2],
};

std::string FloatText(float value) {
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string("?");
}

template <typename... F>
struct Overload : F... {
    using F::operator()...;
};
template <typename... F>
Overload(F...) -> Overload<F...>;

}  // namespace

std::span<const PreferenceKey> AllPreferenceKeys() { return ALL; }

std::optional<PreferenceKey> FindPreferenceKey(std::string_view name) {
    for (const PreferenceKey& key : AllPreferenceKeys())
        if (NameOf(key) == name) return key;
    return std::nullopt;
}

std::string_view NameOf(PreferenceKey key) {
    return std::visit([](auto* k) { return k->name; }, key);
}

PreferenceKind KindOf(PreferenceKey key) {
    return std::visit(Overload{[](const IntKey*) { return PreferenceKind::Int; },
                               [](const FloatKey*) { return PreferenceKind::Float; },
                               [](const SwitchKey*) { return PreferenceKind::Switch; },
                               [](const TextKey*) { return PreferenceKind::Text; }},
                      key);
}

const char* KindName(PreferenceKind kind) {
    switch (kind) {
        case PreferenceKind::Int: return "int";
        case PreferenceKind::Float: return "float";
        case PreferenceKind::Switch: return "switch";
        case PreferenceKind::Text: return "text";
    }
    return "?";
}

std::string RangeText(PreferenceKey key) {
    return std::visit(
        Overload{[](const IntKey* k) { return std::to_string(k->min) + ".." + std::to_string(k->max); },
                 [](const FloatKey* k) { return FloatText(k->min) + ".." + FloatText(k->max); },
                 [](const SwitchKey*) { return std::string("\"0\" or \"1\""); },
                 [](const TextKey* k) {
                     if (k->choices.empty())
                         return "at most " + std::to_string(k->maxLength) + " characters";
                     std::string text;
                     for (std::size_t i = 0; i < k->choices.size(); ++i) {
                         if (i) text += i + 1 == k->choices.size() ? " or " : ", ";
                         text += "\"" + std::string(k->choices[i]) + "\"";
                     }
                     return text;
                 }},
        key);
}

std::string DefaultText(PreferenceKey key) {
    return std::visit(Overload{[](const IntKey* k) { return std::to_string(k->defaultValue); },
                               [](const FloatKey* k) { return FloatText(k->defaultValue); },
                               [](const SwitchKey* k) { return std::string(k->defaultOn ? "1" : "0"); },
                               [](const TextKey* k) {
                                   return std::string(k->defaultTextKey.empty() ? k->defaultValue
                                                                                : k->defaultTextKey);
                               }},
                      key);
}

std::size_t CharacterCount(std::string_view text) {
    std::size_t count = 0;
    for (unsigned char c : text) count += (c & 0xC0) != 0x80;
    return count;
}

std::string_view CutToCharacters(std::string_view text, std::size_t maxCharacters) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A character starts at every byte that is not a continuation byte.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (count == maxCharacters) return text.substr(0, i);
            ++count;
        }
    }
    return text;
}

}  // namespace varnok
