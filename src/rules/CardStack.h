// A seat's hand as the table shows it: a view of the hand's mask, in ascending name order.
#pragma once

#include <array>
#include <cstddef>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "rules/Card.h"
#include "rules/CardMasks.h"

namespace varnok {

// Reads a hand kept as a card mask and the card objects by id; it owns neither. Ascending ids
// are ascending names, so the mask's bit order is the hand order and nothing is ever sorted.
class CardStack {
public:
    using Cards = std::array<Card*, CARD_COUNT>;

    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Card*;
        using difference_type = std::ptrdiff_t;
        using pointer = Card* const*;
        using reference = Card*;

        Iterator() = default;
        Iterator(CardMask rest, const Cards* cards) : rest_(rest), cards_(cards) {}
        Card* operator*() const { return (*cards_)[mask::Lowest(rest_)]; }
        Iterator& operator++() {
            rest_ &= rest_ - 1;
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const Iterator& other) const { return rest_ == other.rest_; }

    private:
        CardMask rest_ = 0;
        const Cards* cards_ = nullptr;
    };

    CardStack(const CardMask& mask, const Cards& cards) : mask_(mask), cards_(cards) {}
    CardStack(const CardStack&) = delete;
    CardStack& operator=(const CardStack&) = delete;

    Iterator begin() const { return {mask_, &cards_}; }
    Iterator end() const { return {0, &cards_}; }
    std::size_t size() const { return static_cast<std::size_t>(mask::Count(mask_)); }
    bool empty() const { return mask_ == 0; }
    // The card at a position of the hand (a caller error past the end).
    Card* operator[](std::size_t position) const { return cards_[mask::Nth(mask_, static_cast<int>(position))]; }
    Card* at(std::size_t position) const {
        if (position >= size()) throw std::out_of_range("CardStack: no card at this position");
        return (*this)[position];
    }
    Card* front() const { return cards_[mask::Lowest(mask_)]; }
    Card* back() const { return cards_[mask::Highest(mask_)]; }
    std::vector<Card*> ToVector() const { return {begin(), end()}; }
    CardMask Mask() const { return mask_; }
    // The card object of a card the hand holds.
    Card* Get(CardId id) const { return cards_[id]; }

private:
    const CardMask& mask_;
    const Cards& cards_;
};

}  // namespace varnok
