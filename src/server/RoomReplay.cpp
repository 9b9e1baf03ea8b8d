#include "server/RoomReplay.h"

#include <cmath>

#include <sodium.h>

namespace varnok::server {

std::optional<RoomGameSettings> ReplaySettings(const std::vector<nlohmann::json>& records) {
    for (const auto& r : records) {
        if (r.value("kind", "") != "game") continue;
        RoomGameSettings s;
        s.gameType = r.value("gameType", 0);
        s.weisSetting = r.value("weisSetting", 0);
        s.endType = r.value("endType", 0);
        s.endPoints = r.value("endPoints", 1000);
        if (r.contains("colorFactors") && r["colorFactors"].is_array())
            for (const auto& f : r["colorFactors"]) s.colorFactors.push_back(f.get<int>());
        if (!r.contains("seed") || !r["seed"].is_number_unsigned()) return std::nullopt;
        s.seed = r["seed"].get<std::uint64_t>();
        return s;
    }
    return std::nullopt;
}

ReplayedRoom Replay(RoomGame& game, const std::vector<nlohmann::json>& records, double paceStep) {
    ReplayedRoom out;
    for (const auto& r : records) {
        const std::string kind = r.value("kind", "");
        // The pauses first, in the room's own steps: a trick shown for a moment ends as it did.
        if (const double after = r.value("afterSeconds", 0.0); after > 0 && paceStep > 0) {
            const long steps = std::lround(after / paceStep);
            for (long k = 0; k < steps; ++k) game.Advance(paceStep);
        }
        const int seat = r.value("seat", -1);
        if (kind == "game") {
            out.passwordHash = r.value("passwordHash", "");
        } else if (kind == "person" && seat >= 0 && seat < 4) {
            const bool person = r.value("person", false);
            game.SetPerson(seat, person, r.value("name", ""));
            ReplayedSeat& s = out.seats[seat];
            if (!person) {
                s = {};
                continue;
            }
            s.person = true;
            s.name = r.value("name", "");
            if (r.contains("login")) s.login = r.value("login", "");
            if (r.contains("pid")) s.pid = r.value("pid", std::int64_t{0});
            if (r.contains("token")) s.tokenHash = r.value("token", "");
        } else if (kind == "start") {
            game.Start();
            out.started = true;
        } else if (kind == "stop") {
            out.stopped = true;
        } else if (kind == "continue") {
            out.stopped = false;
        } else if (kind == "request" && seat >= 0 && seat < 4) {
            game.Request(seat, r.value("number", 0), r.value("payload", ""));
            if (r.contains("q")) out.seats[seat].lastRequest = std::max(out.seats[seat].lastRequest, r.value("q", std::uint64_t{0}));
        } else if (kind == "decide" && seat >= 0 && seat < 4) {
            game.DecideFor(seat);
        }
        // "room", "advance" and kinds of later versions carry nothing more to do.
    }
    return out;
}

std::string HashHex(const std::string& text) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    static const char* HEX = "0123456789abcdef";
    std::string out;
    for (unsigned char c : digest) {
        out += HEX[c >> 4];
        out += HEX[c & 15];
    }
    return out;
}

}  // namespace varnok::server
