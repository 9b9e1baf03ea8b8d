/*
 * Keeps rooms, login names and node leases as entries in three shared key-value buckets, and takes
 * over what a dead node leaves behind. Public calls turn a name into a hex key and act on a bucket
 * from the caller's thread. Beside them a lease thread renews this node's key and judges the other
 * nodes by what the watches copy into maps under one mutex. Before it acts on a death it reads the
 * lease again, then claims rooms by revision and passes them to the orphan handler. Old entries of
 * this node are cleared before the lease starts.
 */
#include "cluster/NatsRoomDirectory.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

namespace varnok::cluster {

using wire::Value;

// Each byte becomes two lower-case digits, so "Bob" (0x42 0x6f 0x62) gives "426f62". The loop
// variable is unsigned because a negative char would shift to a negative index into DIGITS.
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

// Accepts just what HexName makes: an odd length or an upper-case digit gives an empty string.
// "6f" is 6 * 16 + 15 = 111, the letter o. The room code takes an empty name as unusable.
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
constexpr const char* NODE_PREFIX = "node.";
using SteadyClock = std::chrono::steady_clock;

std::string Encode(const Value& v) {
    std::string out;
    wire::EncodeBody(v, out);
    return out;
}

// The error text is dropped, so callers see a failed decode only as an empty optional.
std::optional<Value> Decode(const std::string& bytes) {
    std::string error;
    return wire::DecodeBody(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                              wire::Limits::ForClient(), error);
}

}  // namespace

struct NatsRoomDirectory::Impl {
    // Members are destroyed in reverse order, so the watches go before the buckets and the buckets
    // before the connection that opened them.
    std::unique_ptr<Connection> connection;
    std::unique_ptr<KvBucket> rooms, users, nodes;
    std::string node, advertise;
    KvWatch watch;
    LeaseSettings lease;

    // What the lease thread knows of the cluster, under `mutex`.
    struct Held {
        // Empty when a room's entry could not be decoded or names no node.
        std::string holder;
        std::string value;
        // A takeover must still find this revision in the bucket; any write since makes the Update
        // in CheckDead fail.
        std::uint64_t revision = 0;
    };
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::map<std::string, SteadyClock::time_point> renewed;  // node id: when its lease last moved
    std::map<std::string, std::uint64_t> leaseRevision;       // node id: its lease's revision then
    std::map<std::string, Held> roomHolders, userHolders;     // by key
    // Stands in for the last renewal of a node that holds entries but whose lease was never seen,
    // so it too gets a full timeout.
    SteadyClock::time_point watchingSince = SteadyClock::now();
    // While this node's own renewals fail or crawl, NATS itself is in trouble (a server lost, a
    // leader being chosen): no other node is judged then, and after it each gets a full lease.
    bool troubled = false;
    SteadyClock::time_point healthySince = SteadyClock::now();
    Orphan orphan;
    KvWatch nodeWatch, roomWatch, userWatch;
    std::thread leaseThread;

    // The caller holds `mutex`. Time counts from the later of the node's last renewal and the end
    // of this node's own trouble: with a 3000 ms timeout, a renewal at 10 s and `healthySince` at
    // 12 s, the node is dead from 15 s on, not 13 s.
    bool Alive(const std::string& id, SteadyClock::time_point now) const {
        if (id == node || troubled) return true;
        auto it = renewed.find(id);
        const auto since = std::max(it == renewed.end() ? watchingSince : it->second, healthySince);
        return now - since < std::chrono::milliseconds(lease.timeoutMs);
    }

    // Puts this node's key, opens the three watches, then starts the thread that judges by them.
    // The handlers get no executor and so run on the client's thread, which is why they lock
    // `mutex`.
    void StartLease() {
        const std::string own = NODE_PREFIX + HexName(node);
        nodes->Put(own, node);
        auto n = nodes->Watch(std::string(NODE_PREFIX) + ">", [this](const KvEntry& e) {
            const std::string id = UnhexName(e.key.substr(std::string(NODE_PREFIX).size()));
            std::lock_guard lock(mutex);
            // A node that stopped on purpose removed its key: it is gone at once.
            renewed[id] = e.deleted ? SteadyClock::time_point{} : SteadyClock::now();
            leaseRevision[id] = e.revision;
        });
        if (n.ok()) nodeWatch = std::move(n.value);
        // `into` is bound to one of the member maps, not to a copy; StopLease closes the watches
        // while those maps still exist.
        const auto track = [this](std::map<std::string, Held>& into, bool decode) {
            return [this, &into, decode](const KvEntry& e) {
                std::lock_guard lock(mutex);
                if (e.deleted) {
                    into.erase(e.key);
                    return;
                }
                std::string holder = e.value;
                if (decode) {
                    auto v = Decode(e.value);
                    holder = v ? v->String("node").value_or("") : "";
                }
                // The whole value is kept so that a takeover can rebuild the room's entry without
                // reading it again.
                into[e.key] = {holder, e.value, e.revision};
            };
        };
        auto r = rooms->Watch(std::string(ROOM_PREFIX) + ">", track(roomHolders, true));
        if (r.ok()) roomWatch = std::move(r.value);
        auto u = users->Watch(std::string(USER_PREFIX) + ">", track(userHolders, false));
        if (u.ok()) userWatch = std::move(u.value);
        leaseThread = std::thread([this, own] {
            auto nextRenew = SteadyClock::now() + std::chrono::milliseconds(lease.renewMs);
            std::unique_lock lock(mutex);
            while (!stopping) {
                // Returns after `checkMs` or when StopLease notifies. An early wake-up costs one
                // extra check, since renewal goes by the clock: with the defaults about every
                // fourth pass renews.
                wake.wait_for(lock, std::chrono::milliseconds(lease.checkMs));
                if (stopping) break;
                const auto now = SteadyClock::now();
                if (now >= nextRenew) {
                    nextRenew = now + std::chrono::milliseconds(lease.renewMs);
                    // The Put may block on the network, and the watch handlers need `mutex`
                    // meanwhile.
                    lock.unlock();
                    const bool renewedOwn = nodes->Put(own, node).ok();
                    const auto after = SteadyClock::now();
                    lock.lock();
                    // A renewal that succeeds too slowly counts as trouble as well: 1200 ms
                    // against a `renewMs` of 1000 says that other nodes' renewals may be just as
                    // late.
                    if (!renewedOwn || after - now > std::chrono::milliseconds(lease.renewMs)) {
                        troubled = true;
                    } else if (troubled) {
                        troubled = false;
                        healthySince = after;
                    }
                }
                // Runs in troubled times too, but then Alive answers true for each node and
                // nothing is collected.
                CheckDead(lock);
            }
        });
    }

    // Frees the login names of dead nodes and claims their rooms; each surviving node tries the
    // rooms it is first in line for at once, the others one lease later, so rooms spread.
    void CheckDead(std::unique_lock<std::mutex>& lock) {
        const auto now = SteadyClock::now();
        // This node is always in the list, so the modulo below never divides by zero. Sorting
        // gives nodes that see the same members the same order.
        std::vector<std::string> alive = {node};
        for (const auto& [id, at] : renewed)
            if (id != node && Alive(id, now)) alive.push_back(id);
        std::sort(alive.begin(), alive.end());
        std::vector<std::pair<std::string, Held>> claim;
        std::vector<std::string> freeUsers;
        for (const auto& [key, held] : roomHolders) {
            if (held.holder == node || Alive(held.holder, now)) continue;
            auto it = renewed.find(held.holder);
            const auto since = std::max(it == renewed.end() ? watchingSince : it->second, healthySince);
            // With three live nodes and a hash of 7, index 7 % 3 = 1 is first in line: it claims
            // once the holder is dead at 3000 ms, the others from 6000 ms. Nodes that disagree on
            // the list may both try; the Update below lets one through.
            const std::size_t first = std::hash<std::string>{}(key) % alive.size();
            const bool mine = alive[first] == node;
            if (mine || now - since >= std::chrono::milliseconds(2 * lease.timeoutMs)) claim.emplace_back(key, held);
        }
        for (const auto& [key, held] : userHolders)
            if (held.holder != node && !Alive(held.holder, now)) freeUsers.push_back(key);
        // A dead node that holds nothing any more: its lease key goes (else it stays for ever).
        std::vector<std::pair<std::string, std::uint64_t>> spentLeases;
        for (const auto& [id, at] : renewed) {
            // A zero time marks a key already removed, so there is no lease left to delete.
            if (id == node || at == SteadyClock::time_point{} || Alive(id, now)) continue;
            const auto holds = [&](const auto& held) {
                return std::any_of(held.begin(), held.end(), [&](const auto& h) { return h.second.holder == id; });
            };
            if (!holds(roomHolders) && !holds(userHolders)) spentLeases.emplace_back(id, leaseRevision[id]);
        }
        if (claim.empty() && freeUsers.empty() && spentLeases.empty()) return;
        // Network calls follow, so the mutex is let go and retaken only around the maps. The lease
        // loop expects it held again, hence each way out from here locks first.
        lock.unlock();
        // The watch may have missed renewals (a NATS server lost under it): each holder's lease is
        // read before it counts as dead. Without an answer nothing is taken this round.
        std::map<std::string, bool> dead;
        for (const auto& [key, held] : claim) dead[held.holder] = true;
        for (const auto& key : freeUsers) {
            // The watch may have dropped the key since the lock was released; the empty holder
            // then stands in.
            std::lock_guard relock(mutex);
            dead[userHolders.count(key) ? userHolders[key].holder : std::string()] = true;
        }
        for (auto& [holder, isDead] : dead) {
            // An empty holder has no lease to read and stays marked dead.
            if (holder.empty()) continue;
            auto lease = nodes->Get(NODE_PREFIX + HexName(holder));
            // NotFound is an answer too: the lease is gone and the holder stays dead. Any other
            // failure ends the round.
            if (!lease.ok() && lease.status.outcome != Outcome::NotFound) {
                lock.lock();
                return;
            }
            std::lock_guard relock(mutex);
            // A moved revision proves a renewal the watch did not deliver: last seen 41, now 44,
            // so the node lives and its time starts afresh.
            if (lease.ok() && lease.value.revision != leaseRevision[holder]) {
                isDead = false;
                renewed[holder] = SteadyClock::now();
                leaseRevision[holder] = lease.value.revision;
            }
        }
        std::erase_if(claim, [&](const auto& c) { return !dead[c.second.holder]; });
        for (const auto& key : freeUsers) {
            // Only when it is still the dead node's: a name logged in since is not touched.
            auto held = users->Get(key);
            // Indexing adds false for a holder not judged this round, so a name that has passed to
            // such a node is left alone.
            if (held.ok() && !dead[held.value.value]) continue;
            if (held.ok() && held.value.value != node) {
                std::lock_guard relock(mutex);
                if (!Alive(held.value.value, SteadyClock::now())) {
                    auto u = userHolders.find(key);
                    // The revision must also match the one the watch recorded, so an entry
                    // rewritten since is kept until the watch catches up.
                    if (u != userHolders.end() && u->second.revision == held.value.revision) users->Delete(key);
                }
            }
        }
        for (const auto& [key, held] : claim) {
            auto v = Decode(held.value);
            const Value* listed = v ? v->ObjectAt("room") : nullptr;
            const std::string name = UnhexName(key.substr(std::string(ROOM_PREFIX).size()));
            // Without a room object or a readable name there is nothing to adopt, so the entry is
            // removed.
            if (!listed || name.empty()) {
                rooms->Delete(key);
                continue;
            }
            // `listed` points into the decoded value `v`; the copy is what goes into the new entry
            // and to the handler.
            const Value room = *listed;
            // Compare-and-set on the revision the dead node left: exactly one node wins.
            auto won = rooms->Update(key, RoomEntry(room), held.revision);
            if (!won.ok()) continue;
            {
                std::lock_guard relock(mutex);
                // Recorded at once, without waiting for the watch, so the next round does not take
                // the room for the dead node's again.
                roomHolders[key] = {node, RoomEntry(room), won.value};
            }
            Orphan adopt;
            {
                std::lock_guard relock(mutex);
                // Copied out so that the handler runs without the mutex; a call to WatchOrphans
                // from inside it would otherwise block on itself.
                adopt = orphan;
            }
            if (adopt) adopt(name, room);
            else rooms->Delete(key);
        }
        for (const auto& [id, revision] : spentLeases) {
            // Read once more: a node of that id that came back has renewed it since.
            auto held = nodes->Get(NODE_PREFIX + HexName(id));
            if (held.ok() && held.value.revision == revision) nodes->Delete(NODE_PREFIX + HexName(id));
        }
        lock.lock();
    }

    // The thread is joined before the lease key is deleted, as a renewal still under way could put
    // the key back. Joining waits for the current round to finish.
    void StopLease() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        if (leaseThread.joinable()) leaseThread.join();
        nodeWatch = KvWatch();
        roomWatch = KvWatch();
        userWatch = KvWatch();
        if (nodes) nodes->Delete(NODE_PREFIX + HexName(node));
    }

    // Locate, WatchRemote and the room watch read these field names back. The entry always names
    // this node, so writing it over a dead node's entry also moves the room's address.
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
        // Closed before `own` is read without its lock and before the locals the handlers refer to
        // go out of scope.
        w.value = KvWatch();
        for (const auto& key : own) bucket.Delete(key);
    }
};

NatsRoomDirectory::NatsRoomDirectory(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// The thread must be joined here: destroying a joinable std::thread ends the process.
NatsRoomDirectory::~NatsRoomDirectory() { impl_->StopLease(); }

// Each early return leaves `value` null and releases what was opened; the lease thread is not
// running yet, so there is nothing to stop.
Result<std::shared_ptr<NatsRoomDirectory>> NatsRoomDirectory::Open(const ConnectOptions& options,
                                                                   const std::string& nodeId,
                                                                   const std::string& advertise,
                                                                   LeaseSettings lease) {
    Result<std::shared_ptr<NatsRoomDirectory>> result;
    auto impl = std::make_unique<Impl>();
    impl->node = nodeId;
    impl->advertise = advertise;
    impl->lease = lease;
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
    auto nodes = impl->connection->Bucket(NODES_BUCKET);
    if (!nodes.ok()) {
        result.status = nodes.status;
        return result;
    }
    impl->rooms = std::move(rooms.value);
    impl->users = std::move(users.value);
    impl->nodes = std::move(nodes.value);
    // Must come before any claim through this object, because a fresh claim carries the same node
    // id as a leftover.
    impl->RemoveLeftovers(*impl->rooms, true);
    impl->RemoveLeftovers(*impl->users, false);
    impl->StartLease();
    result.value.reset(new NatsRoomDirectory(std::move(impl)));
    return result;
}

// Without an answer from the cluster a name cannot be known free: it is refused.
bool NatsRoomDirectory::ClaimUser(const std::string& key) {
    return impl_->users->Create(USER_PREFIX + HexName(key), impl_->node).ok();
}

// Reads the holder first, since another node may have taken the name with TakeUser.
void NatsRoomDirectory::ReleaseUser(const std::string& key) {
    const std::string k = USER_PREFIX + HexName(key);
    auto held = impl_->users->Get(k);
    if (held.ok() && held.value.value == impl_->node) impl_->users->Delete(k);
}

// Overwrites whoever holds the name, where ClaimUser gives way to them.
bool NatsRoomDirectory::TakeUser(const std::string& key) {
    return impl_->users->Put(USER_PREFIX + HexName(key), impl_->node).ok();
}

std::optional<server::RoomDirectory::Location> NatsRoomDirectory::Locate(const std::string& name) {
    auto e = impl_->rooms->Get(ROOM_PREFIX + HexName(name));
    if (!e.ok() || e.value.deleted) return std::nullopt;
    auto v = Decode(e.value.value);
    if (!v) return std::nullopt;
    Location where{v->String("node").value_or(""), v->String("address").value_or("")};
    // A room held by this node gives the same empty answer as an unknown one: only rooms elsewhere
    // have a location.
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

// The handler is called on the lease thread and replaces any set before.
void NatsRoomDirectory::WatchOrphans(Orphan adopt) {
    std::lock_guard lock(impl_->mutex);
    impl_->orphan = std::move(adopt);
}

// The handler captures copies and not `this`, so it needs no lock. The room pointer passed to
// `changed` lives only as long as that call.
void NatsRoomDirectory::WatchRemote(RemoteChange changed) {
    const std::string node = impl_->node;
    auto w = impl_->rooms->Watch(std::string(ROOM_PREFIX) + ">", [changed, node](const KvEntry& e) {
        const std::string name = UnhexName(e.key.substr(std::string(ROOM_PREFIX).size()));
        if (name.empty()) return;
        // A deleted entry has no value and so no holder: removals of this node's own rooms are
        // reported too.
        if (e.deleted) return changed(name, nullptr);
        auto v = Decode(e.value);
        if (!v || v->String("node").value_or("") == node) return;
        const Value* room = v->ObjectAt("room");
        if (room) changed(name, room);
    });
    if (w.ok()) impl_->watch = std::move(w.value);
}

}  // namespace varnok::cluster
