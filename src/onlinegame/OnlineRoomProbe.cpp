// The menu's look at varnok-server.
#include "onlinegame/OnlineRoomProbe.h"

#include <utility>

#include "platform/Debug.h"

namespace varnok {

using online::Event;
using online::Op;
using wire::Value;

OnlineRoomProbe::OnlineRoomProbe(OnlineOptions options) : server(std::move(options)) {}

OnlineRoomProbe::~OnlineRoomProbe() { Stop(); }

// The number indexes the counts in Finish and does not follow the order of GROUPS: "Differenzler"
// is asked for second but counts as variant 2. An exact match is needed; a room of an unknown
// group gets -1 and Finish leaves it out.
int OnlineRoomProbe::VariantOfGroup(const std::string& group) {
    if (group == "Varnok") return 0;
    if (group == "Coiffeur") return 1;
    if (group == "Differenzler") return 2;
    return -1;
}

// A look still under way is dropped without a word to its caller, as its callback is replaced
// before it was called.
void OnlineRoomProbe::Start(std::function<void(const OpenRoomCounts&)> whenDone) {
    Stop();
    done = std::move(whenDone);
    rooms.clear();
    finished = false;
    online::ConnectionSettings settings;
    settings.host = server.host;
    settings.port = server.port;
    settings.tls = server.tls;
    settings.trustFile = server.trustFile;
    // A look that loses its connection is simply over: nothing is worth a retry here.
    settings.reconnectSeconds = 0;
    connection = std::make_unique<online::Connection>(std::move(settings));
    connection->Connect();
}

// Leaves the callback alone: a look stopped from outside reports nothing, because Poll returns at
// once without a connection.
void OnlineRoomProbe::Stop() {
    if (!connection) return;
    connection->Disconnect();
    connection.reset();
}

void OnlineRoomProbe::Poll() {
    if (!connection) return;
    connection->Poll([this](const Event& e) {
        if (connection && !finished) OnEvent(e);
    });
    // The connection goes only after its own delivery has returned.
    if (!finished) return;
    Stop();
    // The member is emptied before the call, so a callback that calls Start again does not lose
    // its new callback. After a failure it is already empty and nobody is called.
    if (auto call = std::exchange(done, nullptr)) call(counts);
}

// Keyed by id, so a later update replaces the room instead of counting it twice.
void OnlineRoomProbe::Remember(const Value& room) {
    Listed listed;
    listed.variant = VariantOfGroup(room.String("group").value_or(""));
    listed.users = static_cast<int>(room.Int("users").value_or(0));
    listed.hidden = room.Bool("hidden").value_or(false);
    rooms[room.Int("id").value_or(0)] = listed;
}

void OnlineRoomProbe::OnEvent(const Event& e) {
    switch (e.kind) {
        case Event::Kind::Connected: connection->Login(""); return;
        case Event::Kind::ConnectionFailed:
        case Event::Kind::ConnectionLost:
        case Event::Kind::Reconnecting:
            Debug::Log("OnlineRoomProbe: no counts: " + e.text);
            // Without a callback Poll still ends the connection but reports no counts.
            done = nullptr;
            finished = true;
            return;
        case Event::Kind::Resumed: return;
        case Event::Kind::Message: break;
    }
    const Value& m = e.message;
    switch (static_cast<Op>(m.Int("op").value_or(0))) {
        case Op::LoginOk: connection->Subscribe(GROUPS[0]); return;
        case Op::LoginError:
            Debug::Log("OnlineRoomProbe: login refused: " + m.String("text").value_or(""));
            done = nullptr;
            finished = true;
            return;
        case Op::GroupSubscribed: {
            const std::string group = m.String("group").value_or("");
            if (const Value* list = m.ListAt("rooms"))
                for (const Value& r : list->AsList()) Remember(r);
            // The reply names its group and so tells which one to ask for next: "Varnok" leads to
            // "Differenzler". The loop stops short of the last group, whose reply finishes the
            // look.
            for (std::size_t i = 0; i + 1 < GROUPS.size(); ++i)
                if (group == GROUPS[i]) return connection->Subscribe(GROUPS[i + 1]);
            if (group == GROUPS.back()) Finish();
            return;
        }
        case Op::RoomAdded:
        case Op::RoomUpdated:
            if (const Value* r = m.ObjectAt("room")) Remember(*r);
            return;
        case Op::RoomRemoved: rooms.erase(m.Int("id").value_or(0)); return;
        default: return;
    }
}

void OnlineRoomProbe::Finish() {
    counts = {};
    for (const auto& [id, room] : rooms) {
        // The test for a negative variant also keeps the index below valid. A hidden room of
        // variant 1 with three users adds one to hidden[1].
        if (room.users <= 0 || room.variant < 0) continue;
        if (room.hidden) ++counts.hidden[room.variant];
        else ++counts.visible[room.variant];
    }
    finished = true;
}

}  // namespace varnok
