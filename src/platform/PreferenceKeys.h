// Every stored preference key once: its kind, default and allowed values.
#pragma once

#include <array>
#include <climits>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace varnok {

enum class PreferenceKind { Text, Int, Float, Switch };

// A whole number from min to max; anything else stored reads as the default.
struct IntKey {
    std::string_view name;
    int defaultValue;
    int min;
    int max;
};

struct FloatKey {
    std::string_view name;
    float defaultValue;
    float min;
    float max;
};

// Stored as the text "1" (on) or "0" (off). A plain switch is on only for "1"; one marked
// onUnlessOff is on for any text but "0".
struct SwitchKey {
    std::string_view name;
    bool defaultOn;
    bool onUnlessOff = false;
};

// A text of at most maxLength characters (longer ones are cut at a character boundary), and
// when choices are given, one of them. defaultTextKey names a localised default; an empty text
// reads as the default unless mayBeEmpty.
struct TextKey {
    std::string_view name;
    std::string_view defaultValue;
    std::size_t maxLength;
    std::span<const std::string_view> choices = {};
    std::string_view defaultTextKey = {};
    bool mayBeEmpty = true;
    // A person's name: read and stored through CleanName.
    bool isName = false;
};

// One entry of the table, whatever its kind.
using PreferenceKey = std::variant<const IntKey*, const FloatKey*, const SwitchKey*, const TextKey*>;

namespace Keys {

inline constexpr std::size_t NAME_LENGTH = 32;
inline constexpr std::size_t ACCOUNT_TEXT_LENGTH = 256;
inline constexpr std::size_t URL_LENGTH = 2048;
inline constexpr std::size_t TOKEN_LENGTH = 4096;
inline constexpr int TRUMPF_FACTOR_MAX = 8;
inline constexpr int TARGET_POINTS_MIN = 100;
inline constexpr int TARGET_POINTS_MAX = 100000;
inline constexpr int TARGET_ROUNDS_MIN = 4;
inline constexpr int TARGET_ROUNDS_MAX = 1000;
inline constexpr int TARGET_GAMES_MIN = 2;
inline constexpr int TARGET_GAMES_MAX = 1000;

inline constexpr std::array<std::string_view, 2> WEISEN_CHOICES = {"0", "1"};

// Set in the settings dialog.
inline constexpr TextKey MY_NAME{"MyName", "", NAME_LENGTH, {}, "defaultPlayerName", false, true};
inline constexpr IntKey CARD_TYPE{"CardType", 0, 0, 2};
inline constexpr IntKey LANGUAGE{"Language", 0, 0, 3};
inline constexpr IntKey GAME_TYPE{"GameType", 0, 0, 4};
// "trumpfFactor1".."trumpfFactor7": the factors of a, b, c, d, u, o and Slalom in game type 4;
// 0 takes the mode out of the game.
inline constexpr std::array<IntKey, 7> TRUMPF_FACTORS = {{
    {"trumpfFactor1", 1, 0, TRUMPF_FACTOR_MAX},
    {"trumpfFactor2", 1, 0, TRUMPF_FACTOR_MAX},
    {"trumpfFactor3", 1, 0, TRUMPF_FACTOR_MAX},
    {"trumpfFactor4", 1, 0, TRUMPF_FACTOR_MAX},
    {"trumpfFactor5", 1, 0, TRUMPF_FACTOR_MAX},
    {"trumpfFactor6", 1, 0, TRUMPF_FACTOR_MAX},
    {"trumpfFactor7", 1, 0, TRUMPF_FACTOR_MAX},
}};
inline constexpr IntKey TARGET_TYPE{"Targettype", 0, 0, 1};
inline constexpr IntKey TARGET_POINTS{"TargetPoints", 1000, TARGET_POINTS_MIN, TARGET_POINTS_MAX};
inline constexpr IntKey TARGET_ROUNDS{"TargetRounds", 4, TARGET_ROUNDS_MIN, TARGET_ROUNDS_MAX};
inline constexpr IntKey TARGET_GAMES{"TargetGames", 16, TARGET_GAMES_MIN, TARGET_GAMES_MAX};
// "0": melds are played, "1": no melds (the inverse of the dialog's switch).
inline constexpr TextKey WEISEN{"Weisen", "0", 1, WEISEN_CHOICES};
inline constexpr SwitchKey BIG_WEIS{"BigWeis", true};
inline constexpr SwitchKey FOUR678_WEIS{"Four678Weis", true};
inline constexpr SwitchKey ONLY3_COLORS{"Only3Colors", true};
inline constexpr SwitchKey SOUND{"Sound", true};
inline constexpr SwitchKey AUTO_RESUME{"AutoResume", true};
inline constexpr SwitchKey DRAG_AND_DROP{"DragAndDrop", true};
inline constexpr FloatKey CARD_SPEED{"CardSpeed", 10.0f, 1.0f, 100.0f};
inline constexpr SwitchKey ANIMATION{"Animation", false};
inline constexpr SwitchKey SHOW_VALID_CARDS{"ShowValidCards", true};
inline constexpr SwitchKey SHOW_BOCK_CARD_DESK{"ShowBockCardDesk", false};
inline constexpr SwitchKey SHOW_BOCK_CARD_TICK{"ShowBockCardTick", false};
inline constexpr SwitchKey SHOW_WINNER_CARD{"ShowWinnerCard", false};
inline constexpr SwitchKey SHOW_TICK_POINTS{"ShowTickPoints", false};
// The trump counter has always shown for any text but "0".
inline constexpr SwitchKey SHOW_TRUMPF_COUNTER{"ShowTrumpfCounter", false, true};
inline constexpr SwitchKey SHOW_HINT{"ShowHint", false};
inline constexpr SwitchKey UNDO_LAST_TICK{"UndoLastTick", false, true};
inline constexpr SwitchKey SHOW_SCHIEBER_SMILEY{"ShowSchieberSmiley", true};
inline constexpr SwitchKey SHOW_COIFFEUR_SMILEY{"ShowCoiffeurSmiley", true};
inline constexpr SwitchKey SHOW_DIFFERENZLER_SMILEY{"ShowDifferenzlerSmiley", true};
inline constexpr SwitchKey SHOW_AVATAR{"ShowAvatar", false};
inline constexpr SwitchKey SHOW_OPEN_ROOMS{"ShowOpenRooms", true};
inline constexpr SwitchKey RECEIVE_INVITATION{"ReceiveInvitation", true};
inline constexpr SwitchKey LOG{"Log", true, true};

// The level of the computer player at each seat: the rule-based players or the search.
inline constexpr std::array<std::string_view, 2> COMPUTER_LEVEL_CHOICES = {"normal", "strong"};
inline constexpr std::array<TextKey, 4> COMPUTER_LEVELS = {{
    {"ComputerLevel0", "normal", 6, COMPUTER_LEVEL_CHOICES},
    {"ComputerLevel1", "normal", 6, COMPUTER_LEVEL_CHOICES},
    {"ComputerLevel2", "normal", 6, COMPUTER_LEVEL_CHOICES},
    {"ComputerLevel3", "normal", 6, COMPUTER_LEVEL_CHOICES},
}};

// Written elsewhere.
inline constexpr IntKey GAME_MODE{"GameMode", 0, 0, 3};
inline constexpr TextKey DEFAULT_ROOM_NAME{"DefaultRoomName", "", NAME_LENGTH, {}, {}, true, true};
inline constexpr TextKey LOGIN_USER_ID{"LoginUserId", "", ACCOUNT_TEXT_LENGTH};
inline constexpr TextKey LOGIN_NAME{"LoginName", "", ACCOUNT_TEXT_LENGTH, {}, {}, true, true};
inline constexpr TextKey LOGIN_MAIL{"LoginMail", "", ACCOUNT_TEXT_LENGTH};
inline constexpr TextKey LOGIN_PHOTO_URL{"LoginPhotoUrl", "", URL_LENGTH};
inline constexpr TextKey LOGIN_PROVIDER{"LoginProvider", "", ACCOUNT_TEXT_LENGTH};
inline constexpr TextKey FIREBASE_USER_ID{"FirebaseUserId", "", ACCOUNT_TEXT_LENGTH};
inline constexpr TextKey FCM_TOKEN{"FCMToken", "", TOKEN_LENGTH};
// Where the menu fetches the remote properties from; empty: the shipped file only.
inline constexpr TextKey PROPERTIES_URL{"PropertiesUrl", "", URL_LENGTH};
// The web service of accounts, statistics and invitations (scripts/serve.sh's own by default).
inline constexpr TextKey WEB_SERVICE_URL{"WebServiceUrl", "http://127.0.0.1:8080", URL_LENGTH};
// Posts of the outbox sent but not yet answered, with their idempotency keys (JSON), so a
// repeat after a lost answer counts nothing twice.
inline constexpr TextKey OUTBOX_PENDING{"OutboxPending", "", TOKEN_LENGTH};
// What the local statistics showed at their last reset, by key: hidden there, still delivered.
inline constexpr TextKey STATISTICS_HIDDEN{"StatisticsHidden", "", TOKEN_LENGTH};
// The game window's size in points when it was last closed.
// Small enough for an upright window (450 x 800) and a phone-sized screen.
inline constexpr IntKey WINDOW_WIDTH{"WindowWidth", 1280, 320, 16384};
inline constexpr IntKey WINDOW_HEIGHT{"WindowHeight", 720, 320, 16384};
// "trustlevel0".."trustlevel2": Schieber, Coiffeur, Differenzler.
inline constexpr std::array<IntKey, 3> TRUST_LEVELS = {{
    {"trustlevel0", 0, 0, 100},
    {"trustlevel1", 0, 0, 100},
    {"trustlevel2", 0, 0, 100},
}};

// Statistics counters: games won and lost, rounds played.
inline constexpr IntKey WON_SCHIEBER_GAMES{"wonSchieberGames", 0, 0, INT_MAX};
inline constexpr IntKey LOST_SCHIEBER_GAMES{"lostSchieberGames", 0, 0, INT_MAX};
inline constexpr IntKey WON_COIFFEUR_GAMES{"wonCoiffeurGames", 0, 0, INT_MAX};
inline constexpr IntKey LOST_COIFFEUR_GAMES{"lostCoiffeurGames", 0, 0, INT_MAX};
inline constexpr IntKey WON_DIFFERENZLER_GAMES{"wonDifferenzlerGames", 0, 0, INT_MAX};
inline constexpr IntKey LOST_DIFFERENZLER_GAMES{"lostDifferenzlerGames", 0, 0, INT_MAX};
inline constexpr IntKey SCHIEBER_ACHIEVEMENT{"schieber_achievement", 0, 0, INT_MAX};
inline constexpr IntKey COIFFEUR_ACHIEVEMENT{"coiffeur_achievement", 0, 0, INT_MAX};
inline constexpr IntKey DIFFERENZLER_ACHIEVEMENT{"differenzler_achievement", 0, 0, INT_MAX};
inline constexpr IntKey SCHIEBER_MULTIPLAYER_ACHIEVEMENT{"schieber_multiplayer_achievement", 0, 0, INT_MAX};
inline constexpr IntKey COIFFEUR_MULTIPLAYER_ACHIEVEMENT{"coiffeur_multiplayer_achievement", 0, 0, INT_MAX};
inline constexpr IntKey DIFFERENZLER_MULTIPLAYER_ACHIEVEMENT{"differenzler_multiplayer_achievement", 0, 0,
                                                             INT_MAX};
// Best scores; -1 while there is none.
inline constexpr IntKey COIFFEUR_HIGH_SCORE{"coiffeur_high_score", -1, -1, INT_MAX};
// "differenzler_8_high_score", "_12_", "_16_": games of 8, 12 and 16 rounds.
inline constexpr std::array<int, 3> DIFFERENZLER_HIGH_SCORE_ROUNDS = {8, 12, 16};
inline constexpr std::array<IntKey, 3> DIFFERENZLER_HIGH_SCORES = {{
    {"differenzler_8_high_score", -1, -1, INT_MAX},
    {"differenzler_12_high_score", -1, -1, INT_MAX},
    {"differenzler_16_high_score", -1, -1, INT_MAX},
}};

// "trumpfFactor" followed by 1 to 7; null outside.
const IntKey* TrumpfFactor(int number);
// "trustlevel" followed by 0 to 2; null outside.
const IntKey* TrustLevel(int index);
// The best score of a Differenzler game of this many rounds; null for other lengths.
const IntKey* DifferenzlerHighScore(int rounds);

}  // namespace Keys

// Every key of the table, in the order above.
std::span<const PreferenceKey> AllPreferenceKeys();
std::optional<PreferenceKey> FindPreferenceKey(std::string_view name);
std::string_view NameOf(PreferenceKey key);
PreferenceKind KindOf(PreferenceKey key);
const char* KindName(PreferenceKind kind);
// "0..4", "1..100", "at most 32 characters", "\"0\" or \"1\"".
std::string RangeText(PreferenceKey key);
// The default as stored text ("1000", "10", "1"); a localised default reads as its key's name.
std::string DefaultText(PreferenceKey key);

// The longest start of text with at most maxCharacters UTF-8 characters.
std::string_view CutToCharacters(std::string_view text, std::size_t maxCharacters);
std::size_t CharacterCount(std::string_view text);

}  // namespace varnok
