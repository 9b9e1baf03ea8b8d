// A meld: a sequence, four of a kind, or the Stoecke.
#pragma once

#include <string>
#include <vector>

#include "rules/Card.h"

namespace varnok {

class Weis {
public:
    static constexpr int TYPE_NORMAL = 0;
    static constexpr int TYPE_4GLEICHE = 1;
    static constexpr int TYPE_STOECKE = 2;

    // "playerNo,value,quantity,bestCard,type,card,card,..." as it travels in messages.
    std::string ToString() const;

    int playerNo = 0;
    std::vector<Card*> cards;
    int quantity = 0;
    int value = 0;
    std::string bestCard;
    int type = 0;
};

}  // namespace varnok
