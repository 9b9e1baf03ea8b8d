// The vocabulary of the card rules: card ids and names, colours, ranks, codes, seats and states.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace varnok {

// A card inside the engine is a number 0..35: colour * 9 + rank index. Ascending ids are the
// ascending card names ("a06" < "a07" < ... < "a50" < "b06" ...), so id order is hand order.
using CardId = std::uint8_t;
using CardMask = std::uint64_t;  // bit k set = card k present

inline constexpr int CARD_COUNT = 36;
inline constexpr int RANK_COUNT = 9;
inline constexpr std::array<int, RANK_COUNT> RANK_VALUES = {6, 7, 8, 9, 10, 20, 30, 40, 50};
inline constexpr std::array<char, 4> COLOR_LETTERS = {'a', 'b', 'c', 'd'};
inline constexpr CardMask ALL_CARDS = (CardMask{1} << CARD_COUNT) - 1;
inline constexpr CardMask COLOR_MASK_A = (CardMask{1} << RANK_COUNT) - 1;

// Rank indexes of the cards that matter to the rules.
inline constexpr int RANK_6 = 0, RANK_7 = 1, RANK_8 = 2, RANK_9 = 3, RANK_10 = 4, RANK_JACK = 5,
                     RANK_QUEEN = 6, RANK_KING = 7, RANK_ACE = 8;

constexpr int ColorOf(CardId id) { return id / RANK_COUNT; }
constexpr int RankIndexOf(CardId id) { return id % RANK_COUNT; }
constexpr int RankValueOf(CardId id) { return RANK_VALUES[RankIndexOf(id)]; }
constexpr char ColorLetterOf(CardId id) { return COLOR_LETTERS[ColorOf(id)]; }
constexpr CardId MakeCard(int color, int rankIndex) {
    return static_cast<CardId>(color * RANK_COUNT + rankIndex);
}
constexpr CardMask Bit(CardId id) { return CardMask{1} << id; }
constexpr CardMask ColorMask(int color) { return COLOR_MASK_A << (color * RANK_COUNT); }

// "a06" .. "d50".
const std::string& CardName(CardId id);
// The id of a card name, or nothing for any text that is not one of the 36 names.
std::optional<CardId> ParseCardName(std::string_view name);
// 0..3 for "a".."d", -1 otherwise.
constexpr int ColorIndex(char letter) {
    return letter >= 'a' && letter <= 'd' ? letter - 'a' : -1;
}

// A fixed-capacity list that never allocates (tricks, played cards). Its slots are built only
// when an item is added, so an empty list costs nothing to create (a round's nine tricks).
template <typename T, std::size_t N>
class InlineVector {
    static_assert(std::is_trivially_destructible_v<T> && std::is_trivially_copyable_v<T>,
                  "items are dropped and copied without running their code");

public:
    using value_type = T;
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    static constexpr std::size_t capacity() { return N; }
    bool full() const { return count_ == N; }
    void clear() { count_ = 0; }
    void push_back(const T& value) {
        assert(count_ < N);
        std::construct_at(&slots_.items[count_++], value);
    }
    T& emplace_back() {
        assert(count_ < N);
        return *std::construct_at(&slots_.items[count_++]);
    }
    void pop_back() {
        assert(count_ > 0);
        --count_;
    }
    T& operator[](std::size_t i) { return slots_.items[i]; }
    const T& operator[](std::size_t i) const { return slots_.items[i]; }
    T& back() { return slots_.items[count_ - 1]; }
    const T& back() const { return slots_.items[count_ - 1]; }
    T& front() { return slots_.items[0]; }
    const T& front() const { return slots_.items[0]; }
    T* begin() { return slots_.items; }
    T* end() { return slots_.items + count_; }
    const T* begin() const { return slots_.items; }
    const T* end() const { return slots_.items + count_; }

private:
    union Slots {
        Slots() {}  // the slots stay unbuilt; only the first count_ are live
        T items[N];
    };
    Slots slots_;
    std::size_t count_ = 0;
};

// Colour letters in the order they were seen, repeats kept (what a seat did not follow, threw
// away or led for its partner). At most one a trick, so they live in place: the knowledge is
// written on every trick and read on every decision.
class ColorLetters {
public:
    static constexpr std::size_t CAPACITY = 16;

    ColorLetters() = default;
    ColorLetters(std::string_view letters) {
        for (char letter : letters) *this += letter;
    }
    ColorLetters(const char* letters) : ColorLetters(std::string_view(letters)) {}

    ColorLetters& operator+=(char letter) {
        assert(size_ < CAPACITY);
        if (size_ < CAPACITY) {
            letters_[size_++] = letter;
            present_ |= PresenceBit(letter);
        }
        return *this;
    }
    // Asked for every card a computer player weighs: one bit test for the letters a..z.
    bool Has(char letter) const {
        if (const std::uint32_t bit = PresenceBit(letter)) return (present_ & bit) != 0;
        for (std::size_t i = 0; i < size_; ++i)
            if (letters_[i] == letter) return true;
        return false;
    }
    // Takes out the letter at a position (a caller error past the end).
    void Erase(std::size_t position) {
        assert(position < size_);
        for (std::size_t i = position + 1; i < size_; ++i) letters_[i - 1] = letters_[i];
        --size_;
        present_ = 0;
        for (std::size_t i = 0; i < size_; ++i) present_ |= PresenceBit(letters_[i]);
    }
    void clear() {
        size_ = 0;
        present_ = 0;
    }
    bool empty() const { return size_ == 0; }
    std::size_t size() const { return size_; }
    char operator[](std::size_t i) const { return letters_[i]; }
    const char* begin() const { return letters_.data(); }
    const char* end() const { return letters_.data() + size_; }
    std::string_view View() const { return {letters_.data(), size_}; }
    operator std::string_view() const { return View(); }

    friend bool operator==(const ColorLetters& a, std::string_view b) { return a.View() == b; }

private:
    static constexpr std::uint32_t PresenceBit(char letter) {
        return letter >= 'a' && letter <= 'z' ? std::uint32_t{1} << (letter - 'a') : 0;
    }
    std::array<char, CAPACITY> letters_{};
    std::size_t size_ = 0;
    std::uint32_t present_ = 0;  // the letters a..z held
};

// Game types (the score board's gameType).
inline constexpr int GAME_TYPE_SCHIEBER_MAX = 4;
inline constexpr int GAME_TYPE_COIFFEUR = 5;
inline constexpr int GAME_TYPE_DIFFERENZLER = 6;
constexpr bool IsSchieber(int gameType) { return gameType <= GAME_TYPE_SCHIEBER_MAX; }
constexpr bool IsCoiffeur(int gameType) { return gameType == GAME_TYPE_COIFFEUR; }
constexpr bool IsDifferenzler(int gameType) { return gameType == GAME_TYPE_DIFFERENZLER; }

// Game modes (the score board's gameMode).
enum GameMode : int { GAME_MODE_OFFLINE = 0, GAME_MODE_HOST = 1, GAME_MODE_CLIENT = 2, GAME_MODE_ONLINE = 3 };

// Trump codes that are not modes.
inline constexpr std::string_view PASS_SIGN = "s";
inline constexpr std::string_view AI_PASS = "X";

// Teams: seats 0 and 2 are team 1, seats 1 and 3 team 2.
constexpr int TeamOf(int seat) { return seat == 0 || seat == 2 ? 1 : 2; }
constexpr int PartnerOf(int seat) { return seat + 2 > 3 ? seat - 2 : seat + 2; }
constexpr int NextSeat(int seat) { return (seat + 1) % 4; }

// The passes of a Coiffeur trump choice, seat by seat in the order they came, before `chooser`
// is asked (or chooses). The choice goes round from `firstSeat`; a chooser that has passed
// before has seen it go once all the way round. Only the asking names a computer's pass, so
// this is how a table tells them.
std::vector<int> CoiffeurPassedSeats(int firstSeat, int chooser, bool chooserPassedBefore);

// The game states shared by the authority and the table client. Values are stable ids.
enum class State : int {
    Idle = 0,
    WaitingForServer = 1,
    WaitingForTouch = 2,
    WaitingForClientTouch = 3,
    ReadyToStart = 4,
    ShufflingCards = 5,
    Running = 6,
    WaitingForCard = 7,
    WaitingForTrumpf = 8,
    WaitingForAnsage = 9,
    PlayingOnlineCard = 10,
    PlayingHumanCard = 11,
    HumanCardPlayed = 12,
    ShowingWeis = 13,
    RemovingWeis = 14,
    ClearCarpet = 15,
    EndOfStich = 16,
    EndOfStichWithWeis = 17,
    EndOfSpiel = 18,
    EndOfPartie = 19,
    NewSpiel = 20,
    NewPartie = 21,
    ShowingDialog = 22,
    UndoCard = 23,
    GameStopped = 24,
};
const char* StateName(State state);

// A trump mode inside the engine: the mode, the direction a trick is played in, and the
// Coiffeur row it was chosen for. Four bytes, compared and copied as a value; the text codes
// ("a".."d", "o", "u", "os", "us", a row digit "7"/"8" before a mode) are read and written only
// at the edges (messages, the tool, logs, stored round data).
struct TrumpfCode {
    enum Mode : std::uint8_t { NONE = 0, COLOR = 1, OBENABE = 2, UNDENUFE = 3, SLALOM = 4 };

    Mode mode = NONE;
    std::int8_t color = -1;  // the trump colour 0..3 when mode is COLOR, else -1
    bool bottomUp = false;   // Undenufe, or a Slalom trick played bottom-up
    std::uint8_t row = 0;    // Coiffeur row 7 or 8 chosen with the mode, 0 for none

    static constexpr TrumpfCode Color(int c) { return {COLOR, static_cast<std::int8_t>(c), false, 0}; }
    static constexpr TrumpfCode Obenabe() { return {OBENABE, -1, false, 0}; }
    static constexpr TrumpfCode Undenufe() { return {UNDENUFE, -1, true, 0}; }
    static constexpr TrumpfCode Slalom(bool startBottomUp) { return {SLALOM, -1, startBottomUp, 0}; }

    // The code of a text; NONE for a text that names no mode ("", the pass sign, "X").
    static constexpr TrumpfCode FromText(std::string_view text) {
        TrumpfCode code;
        std::uint8_t row = 0;
        if (!text.empty() && (text[0] == '7' || text[0] == '8')) {
            row = static_cast<std::uint8_t>(text[0] - '0');
            text.remove_prefix(1);
        }
        if (text.size() == 1 && ColorIndex(text[0]) >= 0) code = Color(ColorIndex(text[0]));
        else if (text == "o") code = Obenabe();
        else if (text == "u") code = Undenufe();
        else if ((text == "os" || text == "us") && !row) code = Slalom(text[0] == 'u');
        else return {};
        code.row = row;
        return code;
    }
    // The text of the code, row digit first: "a", "o", "os", "7u"; "" for NONE.
    std::string Text() const {
        std::string text;
        if (mode == NONE) return text;
        if (row) text += static_cast<char>('0' + row);
        text += Letter();
        if (mode == SLALOM) text += 's';
        return text;
    }
    // The first letter of the mode's text: 'a'..'d', 'o' top-down, 'u' bottom-up, 0 for none.
    constexpr char Letter() const {
        switch (mode) {
            case COLOR: return static_cast<char>('a' + color);
            case NONE: return 0;
            default: return bottomUp ? 'u' : 'o';
        }
    }

    constexpr bool IsNone() const { return mode == NONE; }
    constexpr bool IsColor() const { return mode == COLOR; }
    constexpr bool IsSlalom() const { return mode == SLALOM; }
    // Obenabe, Undenufe or Slalom: no card is trump, the led colour decides.
    constexpr bool IsDirection() const { return mode >= OBENABE; }
    constexpr bool IsTrumpfColor(int c) const { return mode == COLOR && color == c; }
    // The mode the next trick is played in: Slalom turns its direction, the rest stay.
    constexpr TrumpfCode Next() const {
        TrumpfCode next = *this;
        if (mode == SLALOM) next.bottomUp = !bottomUp;
        return next;
    }
    constexpr TrumpfCode WithoutRow() const {
        TrumpfCode plain = *this;
        plain.row = 0;
        return plain;
    }
    constexpr bool operator==(const TrumpfCode&) const = default;
};

// A mode code a round can be played in: "a".."d", "o", "u", "os", "us", or a Coiffeur row
// digit "7"/"8" followed by "a".."d", "o" or "u".
constexpr bool IsTrumpfCode(std::string_view code) {
    return !TrumpfCode::FromText(code).IsNone();
}

}  // namespace varnok
