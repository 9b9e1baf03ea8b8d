// Points at the card the computer would play when the player of an offline game hesitates.
#include "table/HintTimer.h"

#include "platform/Preferences.h"
#include "table/CardController.h"
#include "table/GameController.h"

namespace varnok {

namespace {
// The hint's punch: a short swell of the card.
constexpr Vec3 HINT_PUNCH{0.1f, 0.1f, 0.0f};
constexpr float HINT_PUNCH_SECONDS = 1.0f;
constexpr int HINT_PUNCH_VIBRATO = 5;
constexpr float HINT_PUNCH_ELASTICITY = 1.0f;
}  // namespace

HintTimer::HintTimer(FrameLoop& frameLoop, GameController& gameClient, SecondsTimer* echo)
    : SecondsCounter(frameLoop, echo), loop(frameLoop), client(gameClient) {}

void HintTimer::Act() {
    PlayerController& own = client.Seat(client.myPlayerNumber);
    const int index = client.ChooseCardIndex(client.myPlayerNumber);
    if (index >= 0 && index < static_cast<int>(own.cardStack.size())) {
        if (auto* card = dynamic_cast<CardController*>(own.cardStack[index])) {
            if (client.GetPreferences().Get(Keys::ANIMATION))
                card->Punching(HINT_PUNCH, HINT_PUNCH_SECONDS, HINT_PUNCH_VIBRATO, HINT_PUNCH_ELASTICITY);
            else
                card->Blink();
        }
    }
    Resume(loop.GetDurations().hintRepeat);
}

}  // namespace varnok
