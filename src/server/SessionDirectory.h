// Where a login's session is known beyond the node that issued it, so that a client may resume
// it on any node: after its node failed, or when it was sent to the node hosting its room. The
// record is keyed by a hash of the resume token; the token itself is never stored.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "online/Wire.h"

namespace varnok::server {

struct SessionRecord {
    std::string name;              // the login name, as shown
    std::int64_t userId = 0;       // the user id on `node` (ids are per node)
    std::int64_t pid = 0;          // a signed-in player's verified id; 0 for guests
    std::string node;              // the node holding the session
    std::string address;           // where clients reach that node
    std::string room;              // the room it sits in ("" in the lobby), on `node`
    int seat = -1;
    wire::Value vars = wire::Value::MakeObject();  // the user variables
    std::vector<std::string> groups;               // the room groups it follows
    std::uint64_t lastRequest = 0; // the last request carried out for it
    bool redirects = false;        // the client follows a Redirect
    std::string movingTo;          // the node it was sent to, while it moves
    std::int64_t at = 0;           // unix seconds of the write
    std::uint64_t revision = 0;    // the store's revision of this record (not stored)

    nlohmann::json ToJson() const;
    // Nothing when the text is no record.
    static std::optional<SessionRecord> FromJson(const std::string& text);
};

// The record's key: "session." and the hex SHA-256 of the token.
std::string SessionKey(const std::string& resumeToken);

class SessionDirectory {
public:
    virtual ~SessionDirectory() = default;
    virtual const std::string& Node() const = 0;
    virtual const std::string& Address() const = 0;
    // A new login; false when it cannot be recorded. Sets `record.revision`.
    virtual bool Create(const std::string& key, SessionRecord& record) = 0;
    // Writes the record only while it is still at `record.revision` (the session has not moved to
    // another node since); false otherwise. Sets the new revision.
    virtual bool Update(const std::string& key, SessionRecord& record) = 0;
    // Nothing when there is no such record, or the store cannot be read: then `unavailable`, if
    // given, is set (the answer may change once the store is back).
    virtual std::optional<SessionRecord> Find(const std::string& key, bool* unavailable = nullptr) = 0;
    // Deletes the record while `node` holds it.
    virtual void Remove(const std::string& key, const std::string& node) = 0;
    // Records written by other nodes (a session taken there), from any thread.
    using Taken = std::function<void(const std::string& key, const SessionRecord& record)>;
    virtual void WatchTaken(Taken taken) = 0;
};

}  // namespace varnok::server
