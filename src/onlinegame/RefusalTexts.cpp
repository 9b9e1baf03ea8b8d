// The game server's refusals in the player's language.
#include "onlinegame/RefusalTexts.h"

#include "online/Protocol.h"
#include "platform/Localisation.h"

namespace varnok {

// Returns a key for Localisation, not text to show. A new code needs a case here and a text under
// its key; until then RoomRefusalText shows the server's own words.
const char* RoomRefusalKey(long long code) {
    switch (code) {
        case online::ROOM_EXISTS: return "refusalRoomExists";
        case online::ROOM_WRONG_PASSWORD: return "refusalWrongPassword";
        case online::ROOM_FULL: return "refusalRoomFull";
        case online::ROOM_GAME_RUNNING: return "refusalGameRunning";
        case online::ROOM_NOT_FOUND: return "refusalNoRoom";
        case online::ROOM_CLOSED: return "refusalRoomClosed";
        case online::ROOM_LEAVE_FIRST: return "refusalLeaveFirst";
        case online::ROOM_LIMIT: return "refusalRoomLimit";
        case online::ROOM_BAD_SETTINGS: return "refusalRoomSettings";
        default: return nullptr;
    }
}

// Knows the login codes only, and LoginRefusalText alone feeds it here; room codes belong to
// RoomRefusalKey.
const char* LoginRefusalKey(long long code) {
    switch (code) {
        case online::ERROR_BAD_ZONE: return "refusalBadZone";
        case online::ERROR_BAD_NAME: return "refusalBadName";
        case online::ERROR_BAD_TOKEN: return "refusalBadToken";
        case online::ERROR_TOO_MANY_LOGINS: return "refusalTooManyLogins";
        case online::ERROR_SERVER_FULL: return "refusalServerFull";
        case online::ERROR_NAME_TAKEN: return "refusalNameTaken";
        default: return nullptr;
    }
}

namespace {
// The server's words serve in two cases: the code has no key, or the texts lack that key. The null
// test comes first, so Has is not asked about a null key. A frame without "text" then gives an
// empty string.
std::string Localised(const char* key, const wire::Value& frame, const Localisation& texts) {
    const std::string own = frame.String("text").value_or("");
    if (!key || !texts.Has(key)) return own;
    return texts.Get(key);
}
}  // namespace

std::string RoomRefusalText(const wire::Value& frame, const Localisation& texts) {
    const auto code = frame.Int("code");
    // A frame without a code goes straight to the server's words instead of being looked up as
    // code 0.
    return Localised(code ? RoomRefusalKey(*code) : nullptr, frame, texts);
}

std::string LoginRefusalText(const wire::Value& frame, const Localisation& texts) {
    const auto code = frame.Int("code");
    return Localised(code ? LoginRefusalKey(*code) : nullptr, frame, texts);
}

}  // namespace varnok
