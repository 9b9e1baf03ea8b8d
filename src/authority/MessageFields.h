// Reading and writing the comma-separated fields of a payload, with range checks.
#pragma once

#include <array>
#include <climits>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "authority/MessageResult.h"
#include "rules/Types.h"

namespace varnok {

// The fields of one payload. Every getter checks its field; the first fault is kept and later
// getters return a harmless default, so a reader can read everything and test Failed() once.
class MessageFields {
  public:
    // An empty payload has one empty field, as splitting "" on "," gives. The name is kept as
    // a view: it must outlive the fields (the codecs pass literals).
    MessageFields(std::string_view messageName, std::string_view payload);

    std::size_t Count() const { return count_; }
    std::string_view Text(std::size_t index) const;

    bool ExpectCount(std::size_t count);
    bool ExpectEmpty();

    int Int(std::size_t index, std::string_view what, int min = INT_MIN, int max = INT_MAX);
    int Seat(std::size_t index, std::string_view what) { return Int(index, what, 0, 3); }
    // -1 marks that no seat is meant.
    int SeatOrNone(std::size_t index, std::string_view what) { return Int(index, what, -1, 3); }
    CardId Card(std::size_t index, std::string_view what);
    // A fixed text out of a few allowed ones.
    std::string_view OneOf(std::size_t index, std::string_view what,
                           std::initializer_list<std::string_view> allowed);
    // Fails when the cards repeat one another.
    void ExpectDistinct(const CardId* cards, std::size_t count, std::string_view what);

    void Fail(std::string detail);
    bool Failed() const { return !error_.empty(); }
    MessageError Error() const { return MessageError{error_}; }

  private:
    bool Has(std::size_t index, std::string_view what);
    void FailField(std::size_t index, std::string_view what, std::string_view problem);

    std::string_view Field(std::size_t index) const {
        return count_ <= INLINE_FIELDS ? inlineFields_[index] : moreFields_[index];
    }

    // Payloads are short: their fields usually fit here and reading needs no allocation.
    static constexpr std::size_t INLINE_FIELDS = 16;
    std::string_view name_;
    std::size_t count_ = 0;
    std::array<std::string_view, INLINE_FIELDS> inlineFields_;
    std::vector<std::string_view> moreFields_;  // all fields, when they do not fit inline
    std::string error_;
};

// Decimal text of an int with an optional minus sign; "-0", "+1", "01" and " 1" are not numbers.
bool ParseMessageInt(std::string_view text, int& value, bool& outOfRange);

// Joins fields with ",".
class PayloadBuilder {
  public:
    PayloadBuilder& Int(int value);
    PayloadBuilder& Text(std::string_view text);
    PayloadBuilder& Card(CardId card);
    template <typename Range>
    PayloadBuilder& Ints(const Range& values) {
        for (int value : values) Int(value);
        return *this;
    }
    template <typename Range>
    PayloadBuilder& Cards(const Range& cards) {
        // A card and its comma are four characters: one allocation for a whole hand.
        text_.reserve(text_.size() + 4 * std::size(cards) + 8);
        for (CardId card : cards) Card(card);
        return *this;
    }
    std::string Take() { return std::move(text_); }

  private:
    void Separate();
    std::string text_;
    bool first_ = true;
};

}  // namespace varnok
