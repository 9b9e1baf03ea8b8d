// Field splitting, number and card parsing, and payload joining for the message codecs.
#include "authority/MessageFields.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <system_error>

namespace varnok {

// Turns payload text into checked fields and joins values back into payload text. MessageFields
// splits once in its constructor, and its getters then parse fields by index; the first fault
// fills error_, after which the checks and parsing getters do nothing but return a default.
// PayloadBuilder is the writing side and puts a comma before each field but the first.
// ParseMessageInt serves the integer getters and leaves value untouched when it fails.
bool ParseMessageInt(std::string_view text, int& value, bool& outOfRange) {
    outOfRange = false;
    const bool negative = !text.empty() && text[0] == '-';
    const std::string_view digits = text.substr(negative ? 1 : 0);
    // Both "" and "-" end here, with outOfRange still false, so they are reported as not a number.
    if (digits.empty()) return false;
    // Only the shortest form is a number, so that reading and writing give the same text back.
    if (digits[0] == '0' && (digits.size() > 1 || negative)) return false;
    // Summed towards the sign's side, so INT_MIN reads too.
    std::int64_t number = 0;
    bool tooLarge = false;
    for (const char c : digits) {
        if (c < '0' || c > '9') return false;
        // Adding stops once the limit is passed, which keeps the 64-bit sum from overflowing. The
        // loop still runs on, so "99999999999x" counts as not a number instead of too large.
        if (tooLarge) continue;  // the rest is still checked for digits
        number = number * 10 + (c - '0');
        // The limit is one above INT_MAX because the sign is applied later: the digits of
        // "-2147483648" sum to 2147483648, which must pass here to become INT_MIN. Without the
        // minus sign the same digits are rejected by the range test below.
        tooLarge = number > std::int64_t{INT_MAX} + 1;
    }
    if (negative) number = -number;
    if (tooLarge || number > INT_MAX || number < INT_MIN) {
        outOfRange = true;
        return false;
    }
    value = static_cast<int>(number);
    return true;
}

MessageFields::MessageFields(std::string_view messageName, std::string_view payload)
    : name_(messageName) {
    // One pass: the fields go inline until there are more than fit, then all of them move.
    std::size_t start = 0;
    for (;;) {
        // Fields are a few characters long: a plain scan beats a call into memchr.
        std::size_t end = start;
        while (end < payload.size() && payload[end] != ',') ++end;
        const std::string_view field(payload.data() + start, end - start);
        if (count_ < INLINE_FIELDS) {
            inlineFields_[count_] = field;
        } else {
            if (count_ == INLINE_FIELDS) moreFields_.assign(inlineFields_.begin(), inlineFields_.end());
            moreFields_.push_back(field);
        }
        ++count_;
        if (end == payload.size()) break;
        start = end + 1;
    }
}

// Unlike the checked getters, this records no fault for an index past the end, so an absent field
// and an empty one look alike.
std::string_view MessageFields::Text(std::size_t index) const {
    return index < count_ ? Field(index) : std::string_view{};
}

// The ": " makes error_ non-empty even for an empty detail, which is what Failed() tests.
void MessageFields::Fail(std::string detail) {
    if (Failed()) return;
    error_.reserve(name_.size() + 2 + detail.size());
    error_.append(name_).append(": ").append(detail);
}

// Reads the field without a bounds check, so call it only after Has() has accepted the index.
void MessageFields::FailField(std::size_t index, std::string_view what, std::string_view problem) {
    if (Failed()) return;
    std::string_view text = Field(index);
    // Keep the diagnostic short when the field is huge.
    constexpr std::size_t SHOWN = 40;
    std::string shown(text.substr(0, SHOWN));
    if (text.size() > SHOWN) shown += "...";
    Fail("field " + std::to_string(index) + " (" + std::string(what) + ") \"" + shown + "\" " +
         std::string(problem));
}

bool MessageFields::Has(std::size_t index, std::string_view what) {
    if (Failed()) return false;
    if (index < count_) return true;
    Fail("field " + std::to_string(index) + " (" + std::string(what) + ") is missing");
    return false;
}

bool MessageFields::ExpectCount(std::size_t count) {
    if (Failed()) return false;
    if (count_ == count) return true;
    Fail("expected " + std::to_string(count) + " fields, got " + std::to_string(count_));
    return false;
}

// An empty payload still splits into one empty field, hence the count of 1 and not 0.
bool MessageFields::ExpectEmpty() {
    if (Failed()) return false;
    if (count_ == 1 && Field(0).empty()) return true;
    Fail("expected an empty payload");
    return false;
}

// Each failure returns min, so the result stays within the caller's range: for the text "4", Seat
// records "is not in 0..3" and returns 0, while SeatOrNone returns -1.
int MessageFields::Int(std::size_t index, std::string_view what, int min, int max) {
    if (!Has(index, what)) return min;
    int value = 0;
    bool outOfRange = false;
    if (!ParseMessageInt(Field(index), value, outOfRange)) {
        FailField(index, what, outOfRange ? "is too large" : "is not a number");
        return min;
    }
    if (value < min || value > max) {
        FailField(index, what, "is not in " + std::to_string(min) + ".." + std::to_string(max));
        return min;
    }
    return value;
}

// The 0 returned on failure is only a placeholder; test Failed() before using the card.
CardId MessageFields::Card(std::size_t index, std::string_view what) {
    if (!Has(index, what)) return 0;
    std::optional<CardId> card = ParseCardName(Field(index));
    if (!card) {
        FailField(index, what, "is not a card name");
        return 0;
    }
    return *card;
}

std::string_view MessageFields::OneOf(std::size_t index, std::string_view what,
                                      std::initializer_list<std::string_view> allowed) {
    if (!Has(index, what)) return {};
    // Returns the matching entry of the allowed list, not the field, so the result does not depend
    // on the payload's lifetime.
    for (std::string_view text : allowed)
        if (Field(index) == text) return text;
    FailField(index, what, "is not allowed here");
    return {};
}

void MessageFields::ExpectDistinct(const CardId* cards, std::size_t count, std::string_view what) {
    // After an earlier fault the cards may be placeholders from Card(), so comparing them would
    // mean nothing.
    if (Failed()) return;
    CardMask seen = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (seen & Bit(cards[i])) {
            Fail(std::string(what) + " holds " + CardName(cards[i]) + " twice");
            return;
        }
        seen |= Bit(cards[i]);
    }
}

void PayloadBuilder::Separate() {
    if (!first_) text_.push_back(',');
    first_ = false;
}

// Every message is composed field by field: the comma and the field go in with one append.
PayloadBuilder& PayloadBuilder::Int(int value) {
    char field[16];
    char* at = field;
    if (!first_) *at++ = ',';
    first_ = false;
    const auto [end, error] = std::to_chars(at, field + sizeof field, value);
    text_.append(field, error == std::errc{} ? end : at);
    return *this;
}

// The text is appended unescaped, so a comma inside it would split it into two fields when read.
PayloadBuilder& PayloadBuilder::Text(std::string_view text) {
    Separate();
    text_ += text;
    return *this;
}

PayloadBuilder& PayloadBuilder::Card(CardId card) {
    // An id outside the deck is a caller's fault; write something no reader accepts.
    const std::string_view name = card < CARD_COUNT ? std::string_view(CardName(card)) : std::string_view("?");
    char field[8];
    char* at = field;
    if (!first_) *at++ = ',';
    first_ = false;
    if (name.size() <= sizeof field - 1) {
        at = std::copy(name.begin(), name.end(), at);
        text_.append(field, at);
    } else {
        text_.append(field, at).append(name);
    }
    return *this;
}

}  // namespace varnok
