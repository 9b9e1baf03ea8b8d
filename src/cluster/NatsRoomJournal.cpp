#include "cluster/NatsRoomJournal.h"

#include "cluster/NatsRoomDirectory.h"

namespace varnok::cluster {

std::string RoomLogSubject(const std::string& room) { return "varnok.room." + HexName(room) + ".log"; }

Result<std::shared_ptr<NatsRoomJournal>> NatsRoomJournal::Open(const ConnectOptions& options, const std::string& nodeId,
                                                                std::function<void(const std::string&)> log) {
    Result<std::shared_ptr<NatsRoomJournal>> result;
    auto c = Connection::Connect(options);
    if (!c.ok()) {
        result.status = c.status;
        return result;
    }
    auto s = c.value->OpenStream(ROOMS_STREAM, {"varnok.room.*.log"});
    if (!s.ok()) {
        result.status = s.status;
        return result;
    }
    std::shared_ptr<NatsRoomJournal> journal(new NatsRoomJournal());
    journal->connection_ = std::move(c.value);
    journal->stream_ = std::move(s.value);
    journal->node_ = nodeId;
    journal->log_ = log ? std::move(log) : [](const std::string&) {};
    result.value = std::move(journal);
    return result;
}

void NatsRoomJournal::Begin(const std::string& room) {
    std::lock_guard lock(mutex_);
    Place place;
    auto last = stream_->LastSequence(RoomLogSubject(room));
    if (!last.ok()) {
        log_("room \"" + room + "\" keeps no record: " + last.status.message);
        place.fenced = true;
    } else {
        place.last = last.value;
    }
    Write(room, place, {{"kind", "room"}, {"node", node_}});
    places_[room] = place;
}

void NatsRoomJournal::Append(const std::string& room, const nlohmann::json& record) {
    std::lock_guard lock(mutex_);
    auto it = places_.find(room);
    if (it == places_.end()) return;
    Write(room, it->second, record);
}

void NatsRoomJournal::Write(const std::string& room, Place& place, const nlohmann::json& record) {
    if (place.fenced) return;
    auto written = stream_->Publish(RoomLogSubject(room), record.dump(), place.last);
    if (written.ok()) {
        place.last = written.value;
        return;
    }
    place.fenced = true;
    log_("room \"" + room + "\" keeps no more record: " +
         (written.status.outcome == Outcome::Conflict ? "another node wrote to it" : written.status.message));
}

Result<std::vector<nlohmann::json>> NatsRoomJournal::Records(const std::string& room) {
    Result<std::vector<nlohmann::json>> result;
    auto all = stream_->Replay(RoomLogSubject(room));
    if (!all.ok()) {
        result.status = all.status;
        return result;
    }
    for (const auto& m : all.value) {
        auto record = nlohmann::json::parse(m.data, nullptr, false);
        if (record.is_discarded()) continue;
        if (record.value("kind", "") == "room") result.value.clear();
        result.value.push_back(std::move(record));
    }
    return result;
}

}  // namespace varnok::cluster
