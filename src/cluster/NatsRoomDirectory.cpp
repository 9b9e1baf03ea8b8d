#include "cluster/NatsRoomDirectory.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

namespace varnok::cluster {

using wire::Value;

std::string HexName(const std::string& name) {
    static const char* DIGITS = "0123456789abcdef";
    std::string out;
    out.reserve(name.size() * 2);
    for (unsigned char c : name) {
        out += DIGITS[c >> 4];
        out += DIGITS[c & 15];
    }
    return out;
}

std::string UnhexName(const std::string& hex) {
    const auto digit = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    if (hex.size() % 2) return {};
    std::string out;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int hi = digit(hex[i]), lo = digit(hex[i + 1]);
        if (hi < 0 || lo < 0) return {};
        out += static_cast<char>(hi * 16 + lo);
    }
    return out;
}

namespace {

constexpr const char* ROOM_PREFIX = "room.";
constexpr const char* USER_PREFIX = "user.";

std::string Encode(const Value& v) {
    std::string out;
    wire::EncodeBody(v, out);
    return out;
}

std::optional<Value> Decode(const std::string& bytes) {
    std::string error;
    return wire::DecodeBody(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                              wire::Limits::ForClient(), error);
}

}  // namespace

struct NatsRoomDirectory::Impl {
    std::unique_ptr<Connection> connection;
    std::unique_ptr<KvBucket> rooms, users;
    std::string node, advertise;
    KvWatch watch;

    std::string RoomEntry(const Value& room) const {
        Value v = Value::MakeObject();
        v.Set("node", node);
        v.Set("address", advertise);
        v.Set("room", room);
        return Encode(v);
    }

    // Waits for the bucket's present entries and removes those this node id holds.
    void RemoveLeftovers(KvBucket& bucket, bool decodeNode) {
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
        std::vector<std::string> own;
        auto w = bucket.Watch(
            ">",
            [&](const KvEntry& e) {
                if (e.deleted) return;
                std::string holder = e.value;
                if (decodeNode) {
                    auto v = Decode(e.value);
                    holder = v ? v->String("node").value_or("") : "";
                }
                std::lock_guard lock(m);
                if (holder == node) own.push_back(e.key);
            },
            [&] {
                std::lock_guard lock(m);
                done = true;
                cv.notify_all();
            });
        if (!w.ok()) return;
        {
            std::unique_lock lock(m);
            cv.wait_for(lock, std::chrono::seconds(5), [&] { return done; });
        }
        w.value = KvWatch();
        for (const auto& key : own) bucket.Delete(key);
    }
};

NatsRoomDirectory::NatsRoomDirectory(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
NatsRoomDirectory::~NatsRoomDirectory() = default;

Result<std::shared_ptr<NatsRoomDirectory>> NatsRoomDirectory::Open(const ConnectOptions& options,
                                                                   const std::string& nodeId,
                                                                   const std::string& advertise) {
    Result<std::shared_ptr<NatsRoomDirectory>> result;
    auto impl = std::make_unique<Impl>();
    impl->node = nodeId;
    impl->advertise = advertise;
    auto c = Connection::Connect(options);
    if (!c.ok()) {
        result.status = c.status;
        return result;
    }
    impl->connection = std::move(c.value);
    auto rooms = impl->connection->Bucket(ROOMS_BUCKET);
    if (!rooms.ok()) {
        result.status = rooms.status;
        return result;
    }
    auto users = impl->connection->Bucket(USERS_BUCKET);
    if (!users.ok()) {
        result.status = users.status;
        return result;
    }
    impl->rooms = std::move(rooms.value);
    impl->users = std::move(users.value);
    impl->RemoveLeftovers(*impl->rooms, true);
    impl->RemoveLeftovers(*impl->users, false);
    result.value.reset(new NatsRoomDirectory(std::move(impl)));
    return result;
}

// Without an answer from the cluster a name cannot be known free: it is refused.
bool NatsRoomDirectory::ClaimUser(const std::string& key) {
    return impl_->users->Create(USER_PREFIX + HexName(key), impl_->node).ok();
}

void NatsRoomDirectory::ReleaseUser(const std::string& key) {
    const std::string k = USER_PREFIX + HexName(key);
    auto held = impl_->users->Get(k);
    if (held.ok() && held.value.value == impl_->node) impl_->users->Delete(k);
}

bool NatsRoomDirectory::TakeUser(const std::string& key) {
    return impl_->users->Put(USER_PREFIX + HexName(key), impl_->node).ok();
}

std::optional<server::RoomDirectory::Location> NatsRoomDirectory::Locate(const std::string& name) {
    auto e = impl_->rooms->Get(ROOM_PREFIX + HexName(name));
    if (!e.ok() || e.value.deleted) return std::nullopt;
    auto v = Decode(e.value.value);
    if (!v) return std::nullopt;
    Location where{v->String("node").value_or(""), v->String("address").value_or("")};
    if (where.node.empty() || where.node == impl_->node) return std::nullopt;
    return where;
}

bool NatsRoomDirectory::ClaimRoom(const std::string& name, const Value& room) {
    return impl_->rooms->Create(ROOM_PREFIX + HexName(name), impl_->RoomEntry(room)).ok();
}

void NatsRoomDirectory::UpdateRoom(const std::string& name, const Value& room) {
    impl_->rooms->Put(ROOM_PREFIX + HexName(name), impl_->RoomEntry(room));
}

void NatsRoomDirectory::ReleaseRoom(const std::string& name) { impl_->rooms->Delete(ROOM_PREFIX + HexName(name)); }

void NatsRoomDirectory::WatchRemote(RemoteChange changed) {
    const std::string node = impl_->node;
    auto w = impl_->rooms->Watch(std::string(ROOM_PREFIX) + ">", [changed, node](const KvEntry& e) {
        const std::string name = UnhexName(e.key.substr(std::string(ROOM_PREFIX).size()));
        if (name.empty()) return;
        if (e.deleted) return changed(name, nullptr);
        auto v = Decode(e.value);
        if (!v || v->String("node").value_or("") == node) return;
        const Value* room = v->ObjectAt("room");
        if (room) changed(name, room);
    });
    if (w.ok()) impl_->watch = std::move(w.value);
}

}  // namespace varnok::cluster
