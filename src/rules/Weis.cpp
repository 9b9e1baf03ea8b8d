/*
 * Writes a meld as one comma-separated line, its five fixed fields first and then one name per
 * card.
 */
#include "rules/Weis.h"

namespace varnok {

std::string Weis::ToString() const {
    std::string text = std::to_string(playerNo) + "," + std::to_string(value) + "," +
                       std::to_string(quantity) + "," + bestCard + "," + std::to_string(type);
    for (const Card* card : cards) {
        text += ',';
        text += card->name();
    }
    return text;
}

}  // namespace varnok
