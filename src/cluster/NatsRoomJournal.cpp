/*
 * Keeps each room's game as an ordered run of JSON records on its own stream subject, with one
 * node at a time able to write. Public calls queue tasks in a lane per room, and writer threads
 * take runnable lanes in turn, so one room's tasks stay in order while different rooms proceed
 * side by side. Each write names the sequence it must follow; once another node has written, the
 * lane is fenced and its appends are refused until the room is begun or adopted anew. Callbacks
 * run on the writer threads, or in the destructor for tasks left over.
 */
#include "cluster/NatsRoomJournal.h"

#include "cluster/NatsRoomDirectory.h"

namespace varnok::cluster {

// "Bob" gives varnok.room.426f62.log. Hex holds no dots, so the name stays one token and matches
// the `*` in the stream's subject.
std::string RoomLogSubject(const std::string& room) { return "varnok.room." + HexName(room) + ".log"; }

namespace {
// Writes at most this many queued records in one message.
constexpr std::size_t MAX_BATCH = 64;
// A takeover that finds the former holder still writing reads again this often.
constexpr int ADOPT_ATTEMPTS = 8;
// NATS out of reach (a server of the cluster lost, its leader being chosen anew): a write or a
// read is tried again this long before the room counts as unable to keep its record.
constexpr auto RETRY_FOR = std::chrono::seconds(10);
// Within the 10 seconds this allows about 50 tries at most, fewer when each waits for its own
// timeout.
constexpr auto RETRY_PAUSE = std::chrono::milliseconds(200);
}  // namespace

Result<std::shared_ptr<NatsRoomJournal>> NatsRoomJournal::Open(const ConnectOptions& options, const std::string& nodeId,
                                                                std::function<void(const std::string&)> log,
                                                                int writers) {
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
    // An empty function is replaced so that `log_` can be called without a check.
    journal->log_ = log ? std::move(log) : [](const std::string&) {};
    // Started last, as Work uses the fields set above. The threads hold a plain pointer: a shared
    // one would keep the journal alive and its destructor, which joins them, would never run. Zero
    // or fewer writers still gives one.
    for (int i = 0; i < std::max(1, writers); ++i) journal->writers_.emplace_back([j = journal.get()] { j->Work(); });
    result.value = std::move(journal);
    return result;
}

NatsRoomJournal::~NatsRoomJournal() {
    {
        std::unique_lock lock(mutex_);
        // What the rooms accepted is written before the journal goes.
        drained_.wait_for(lock, std::chrono::seconds(5), [&] {
            for (const auto& [_, lane] : lanes_)
                if (lane.busy || !lane.tasks.empty()) return false;
            return true;
        });
        // A writer finishes the batch it is running, then leaves without taking another lane.
        stopping_ = true;
    }
    ready_.notify_all();
    for (auto& t : writers_) t.join();
    // Those never written are refused, so their rooms hear of it.
    for (auto& [_, lane] : lanes_)
        for (auto& task : lane.tasks) {
            if (task.written) task.written(false);
            if (task.adopted) task.adopted(std::nullopt);
        }
}

// `busy` means the lane is queued in `runnable_` or being run. A room is thus listed at most once
// and no two threads write it together, which keeps its records in order.
void NatsRoomJournal::Enqueue(const std::string& room, Task task) {
    {
        std::lock_guard lock(mutex_);
        Lane& lane = lanes_[room];
        lane.tasks.push_back(std::move(task));
        if (lane.busy) return;
        lane.busy = true;
        runnable_.push_back(room);
    }
    ready_.notify_one();
}

void NatsRoomJournal::Begin(const std::string& room) { Enqueue(room, {Task::Kind::Begin, {}, {}, {}}); }

void NatsRoomJournal::Append(const std::string& room, const nlohmann::json& record, Written done) {
    Enqueue(room, {Task::Kind::Append, record, std::move(done), {}});
}

void NatsRoomJournal::Adopt(const std::string& room, Adopted done) {
    Enqueue(room, {Task::Kind::Adopt, {}, {}, std::move(done)});
}

// Writes nothing to the stream; it passes through the queue so that earlier tasks of the room
// finish first.
void NatsRoomJournal::Forget(const std::string& room) { Enqueue(room, {Task::Kind::Forget, {}, {}, {}}); }

void NatsRoomJournal::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        ready_.wait(lock, [&] { return stopping_ || !runnable_.empty(); });
        if (stopping_) return;
        const std::string room = runnable_.front();
        runnable_.pop_front();
        Lane& lane = lanes_[room];
        // Appends queued together become one message; anything else goes alone.
        std::vector<Task> tasks;
        // A queue of append, append, forget, append is run as three batches: two appends, the
        // forget, the last append. A hundred waiting appends go as 64 and 36.
        while (!lane.tasks.empty() && tasks.size() < MAX_BATCH) {
            const bool append = lane.tasks.front().kind == Task::Kind::Append;
            if (!tasks.empty() && (!append || tasks.front().kind != Task::Kind::Append)) break;
            tasks.push_back(std::move(lane.tasks.front()));
            lane.tasks.pop_front();
            if (!append) break;
        }
        // The lane's place is this thread's alone while it is busy.
        Lane working{lane.last, lane.fenced, true, {}};
        lock.unlock();
        Run(room, working, tasks);
        lock.lock();
        Lane& after = lanes_[room];
        after.last = working.last;
        after.fenced = working.fenced;
        // Tasks queued during the Forget keep the lane alive.
        if (tasks.size() == 1 && tasks.front().kind == Task::Kind::Forget && after.tasks.empty()) {
            lanes_.erase(room);
        } else if (after.tasks.empty()) {
            after.busy = false;
        } else {
            // Goes to the back of the line so that a busy room does not hold up others; `busy`
            // stays true, so Enqueue does not list it twice.
            runnable_.push_back(room);
            ready_.notify_one();
        }
        drained_.notify_all();
    }
}

// Called without the mutex on a private copy of the lane. The first task's kind holds for the
// whole batch, since only appends are grouped.
void NatsRoomJournal::Run(const std::string& room, Lane& lane, std::vector<Task>& tasks) {
    const Task::Kind kind = tasks.front().kind;
    if (kind == Task::Kind::Forget) return;
    if (kind == Task::Kind::Begin) {
        // The room's name is this node's (the directory said so): a former writer is overtaken.
        for (int attempt = 0; attempt < ADOPT_ATTEMPTS; ++attempt) {
            auto last = stream_->LastSequence(RoomLogSubject(room));
            if (!last.ok()) {
                lane.fenced = true;
                log_("room \"" + room + "\" keeps no record: " + last.status.message);
                return;
            }
            auto written = stream_->Publish(RoomLogSubject(room), nlohmann::json{{"kind", "room"}, {"node", node_}}.dump(),
                                            last.value);
            lane.fenced = !written.ok();
            lane.last = written.ok() ? written.value : 0;
            // Only a conflict is tried again, with the sequence read anew; after another failure
            // the room stays fenced. The "room" record written here makes Read drop what an
            // earlier room of that name left.
            if (written.status.outcome != Outcome::Conflict) break;
        }
        if (lane.fenced) log_("room \"" + room + "\" keeps no record");
        return;
    }
    if (kind == Task::Kind::Adopt) {
        // The takeover record goes first, after the subject's last record as its stream's leader
        // knows it: from then on the former holder's appends are refused, so what precedes the
        // takeover record is all there will ever be of the room's game.
        std::optional<std::vector<nlohmann::json>> records;
        std::string why = "its record is empty";
        lane.fenced = true;
        const std::string subject = RoomLogSubject(room);
        const auto until = std::chrono::steady_clock::now() + RETRY_FOR;
        // Remembers the latest failure for the log and pauses, or answers false once the time is
        // up. Conflicts are counted apart from this.
        const auto again = [&](const Status& status) {
            why = status.message;
            if (std::chrono::steady_clock::now() >= until) return false;
            std::this_thread::sleep_for(RETRY_PAUSE);
            return true;
        };
        for (int conflicts = 0; conflicts < ADOPT_ATTEMPTS;) {
            auto last = stream_->LastSequence(subject);
            if (!last.ok()) {
                if (again(last.status)) continue;
                break;
            }
            if (last.value == 0) break;
            auto written = stream_->Publish(subject, nlohmann::json{{"kind", "takeover"}, {"node", node_}}.dump(), last.value);
            if (written.status.outcome == Outcome::Conflict) {
                ++conflicts;  // the former holder wrote meanwhile
                continue;
            }
            if (!written.ok()) {
                // A takeover record stored despite a timeout does no harm: the next pass follows
                // it with a second one, and Read leaves out both.
                if (again(written.status)) continue;
                break;
            }
            lane.fenced = false;
            lane.last = written.value;
            for (;;) {
                auto read = Read(room, nullptr);
                if (read.ok()) {
                    if (!read.value.empty()) records = std::move(read.value);
                    break;
                }
                if (!again(read.status)) break;
            }
            break;
        }
        if (!records) {
            // Also undoes a takeover that was written but whose records could not be read: this
            // node must not go on with a game it does not know.
            lane.fenced = true;
            log_("room \"" + room + "\" cannot be taken over: " + why);
        }
        if (tasks.front().adopted) tasks.front().adopted(std::move(records));
        return;
    }
    bool written = false;
    if (!lane.fenced) {
        std::string data;
        // One record is sent as a plain object, several as an array; Read takes both.
        if (tasks.size() == 1) {
            data = tasks.front().record.dump();
        } else {
            nlohmann::json batch = nlohmann::json::array();
            for (auto& t : tasks) batch.push_back(std::move(t.record));
            data = batch.dump();
        }
        written = Write(room, lane, data);
    }
    // The batch was one message, so its tasks share one result.
    for (auto& t : tasks)
        if (t.written) t.written(written);
}

bool NatsRoomJournal::Write(const std::string& room, Lane& lane, const std::string& data) {
    if (lane.fenced) return false;
    const std::string subject = RoomLogSubject(room);
    const auto until = std::chrono::steady_clock::now() + RETRY_FOR;
    auto written = stream_->Publish(subject, data, lane.last);
    bool retried = false;
    while (!written.ok() && written.status.outcome != Outcome::Conflict && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(RETRY_PAUSE);
        retried = true;
        // Expects the same sequence as the first try, so a message that was stored after all
        // cannot be stored twice: the retry meets a conflict instead.
        written = stream_->Publish(subject, data, lane.last);
    }
    // Say the lane is at 17 and a timed-out try was stored as 18. The retry conflicts, the last
    // sequence is 18, and the one message from there on equals `data`, so the write counts as
    // done. A conflict on the first try is another writer's.
    if (!written.ok() && retried && written.status.outcome == Outcome::Conflict) {
        // A try that timed out may have been stored after all: then the last record is this one.
        auto last = stream_->LastSequence(subject);
        auto mine = last.ok() && last.value > lane.last ? stream_->Replay(subject, last.value) : decltype(stream_->Replay(subject)){};
        if (mine.ok() && mine.value.size() == 1 && mine.value[0].data == data) {
            written.status = {};
            written.value = last.value;
        }
    }
    if (written.ok()) {
        lane.last = written.value;
        return true;
    }
    // From here on appends fail at once, so the record ends where it stopped and never goes on
    // with a gap.
    lane.fenced = true;
    log_("room \"" + room + "\" keeps no more record: " +
         (written.status.outcome == Outcome::Conflict ? "another node wrote to it" : written.status.message));
    return false;
}

Result<std::vector<nlohmann::json>> NatsRoomJournal::Read(const std::string& room, std::uint64_t* last) {
    Result<std::vector<nlohmann::json>> result;
    auto all = stream_->Replay(RoomLogSubject(room));
    if (!all.ok()) {
        result.status = all.status;
        return result;
    }
    const auto take = [&](nlohmann::json record) {
        const std::string kind = record.value("kind", "");
        // A "room" record starts a new game: room, a, b, room, c is read as room, c. Takeover
        // records only mark a change of writer and are left out.
        if (kind == "room") result.value.clear();
        if (kind != "takeover") result.value.push_back(std::move(record));
    };
    for (const auto& m : all.value) {
        if (last) *last = m.sequence;
        // Parsing without exceptions gives a discarded value for bad text, which is neither array
        // nor object and is skipped.
        auto record = nlohmann::json::parse(m.data, nullptr, false);
        if (record.is_array()) {
            for (auto& r : record)
                if (r.is_object()) take(std::move(r));
        } else if (record.is_object()) {
            take(std::move(record));
        }
    }
    return result;
}

// Waits for the room's queued writes so that they are included, but after 5 seconds reads what is
// there. The read itself runs on the caller's thread without the mutex.
Result<std::vector<nlohmann::json>> NatsRoomJournal::Records(const std::string& room) {
    {
        std::unique_lock lock(mutex_);
        drained_.wait_for(lock, std::chrono::seconds(5), [&] {
            auto it = lanes_.find(room);
            return it == lanes_.end() || (!it->second.busy && it->second.tasks.empty());
        });
    }
    return Read(room, nullptr);
}

}  // namespace varnok::cluster
