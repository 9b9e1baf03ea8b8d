// The JSON-line commands of varnok-tool: a registry that each command file adds itself to.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "rules/Types.h"

namespace varnok::tool {

using json = nlohmann::ordered_json;

// A bad request: the tool answers {"error": what()} and goes on.
struct ToolError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

using Handler = std::function<json(const json& request)>;

// Registers a command under its "cmd" name; returns true so it can initialise a static.
bool RegisterCommand(const std::string& name, Handler handler);
// Answers one request line (never throws).
std::string AnswerLine(const std::string& line);
// Reads and checks one request line as AnswerLine does, but asks no computer player: the error,
// or nothing for a line that would be answered.
std::optional<std::string> CheckLine(const std::string& line);
// True while CheckLine runs: a command returns once its request is read and checked.
bool CheckingOnly();
std::vector<std::string> CommandNames();
// The answer to a line over the length limit, which was skipped unread.
std::string LineTooLongAnswer(std::size_t bytes);

// Field readers that fail with a clear message.
const json* Field(const json& request, const char* key);
std::string RequireString(const json& request, const char* key);
std::string OptionalString(const json& request, const char* key, const std::string& fallback);
// An integer from min to max, checked before it is narrowed; `what` names it in the message,
// which also quotes the value sent.
long long IntegerIn(const json& value, const std::string& what, long long min, long long max);
int RequireInt(const json& request, const char* key);
int OptionalInt(const json& request, const char* key, int fallback, int min, int max);
bool OptionalBool(const json& request, const char* key, bool fallback);
std::uint64_t RequireSeed(const json& request, const char* key);
// A list of distinct card names; `what` names it in messages.
std::vector<CardId> ReadCards(const json& value, const std::string& what, size_t maxCount);
std::string RequireTrumpfCode(const json& request, const char* key);
json CardNames(const std::vector<CardId>& ids);
inline CardMask MaskOf(const std::vector<CardId>& ids) {
    CardMask mask = 0;
    for (CardId id : ids) mask |= Bit(id);
    return mask;
}

}  // namespace varnok::tool
