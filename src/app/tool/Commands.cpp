// Command registry and the field readers shared by every command.
#include "app/tool/Commands.h"

#include "app/tool/LineReader.h"
#include "platform/JsonRead.h"

namespace varnok::tool {
namespace {
std::map<std::string, Handler>& Registry() {
    static std::map<std::string, Handler> registry;
    return registry;
}
const char* TypeName(const json& v) { return v.type_name(); }
}  // namespace

bool RegisterCommand(const std::string& name, Handler handler) {
    Registry()[name] = std::move(handler);
    return true;
}

std::vector<std::string> CommandNames() {
    std::vector<std::string> names;
    for (const auto& [name, h] : Registry()) names.push_back(name);
    return names;
}

namespace {
bool checkingOnly = false;

json Answer(const std::string& line) {
    try {
        // The parser would stop reading at a NUL and answer what came before it.
        if (const auto nul = line.find('\0'); nul != std::string::npos)
            throw ToolError("the line holds a NUL byte (byte " + std::to_string(nul + 1) + "); it is skipped");
        json request;
        switch (ReadJson(line, request)) {
            case JsonFault::None: break;
            case JsonFault::Syntax: throw ToolError("the line is not valid JSON");
            case JsonFault::TooDeep: throw ToolError("the line is " + JsonDepthText());
        }
        if (!request.is_object()) throw ToolError("a request must be a JSON object");
        std::string cmd = RequireString(request, "cmd");
        auto it = Registry().find(cmd);
        if (it == Registry().end()) {
            std::string known;
            for (const auto& name : CommandNames()) known += (known.empty() ? "" : ", ") + name;
            throw ToolError("unknown command \"" + cmd + "\" (known: " + known + ")");
        }
        return it->second(request);
    } catch (const ToolError& e) {
        return json{{"error", e.what()}};
    } catch (const std::exception& e) {
        return json{{"error", std::string("internal error: ") + e.what()}};
    }
}
}  // namespace

std::string AnswerLine(const std::string& line) {
    // Texts are valid UTF-8 once parsed; should one not be, it is shown replaced, never thrown.
    return Answer(line).dump(-1, ' ', false, json::error_handler_t::replace);
}

std::optional<std::string> CheckLine(const std::string& line) {
    checkingOnly = true;
    const json answer = Answer(line);
    checkingOnly = false;
    if (auto it = answer.find("error"); it != answer.end()) return it->get<std::string>();
    return std::nullopt;
}

bool CheckingOnly() { return checkingOnly; }

std::string LineTooLongAnswer(std::size_t bytes) {
    return json{{"error", "the line holds " + std::to_string(bytes) + " bytes, more than the limit of " +
                              std::to_string(LineReader::MAX_LINE_BYTES) + "; it is skipped"}}
        .dump();
}

const json* Field(const json& request, const char* key) {
    auto it = request.find(key);
    return it == request.end() || it->is_null() ? nullptr : &*it;
}

std::string RequireString(const json& request, const char* key) {
    const json* v = Field(request, key);
    if (!v) throw ToolError(std::string("missing field \"") + key + "\"");
    if (!v->is_string())
        throw ToolError(std::string("field \"") + key + "\" must be a string, not " + TypeName(*v));
    return v->get<std::string>();
}

std::string OptionalString(const json& request, const char* key, const std::string& fallback) {
    return Field(request, key) ? RequireString(request, key) : fallback;
}

long long IntegerIn(const json& value, const std::string& what, long long min, long long max) {
    if (!value.is_number_integer())
        throw ToolError(what + " must be an integer, not " + TypeName(value));
    const auto refuse = [&]() {
        return ToolError(what + " must be from " + std::to_string(min) + " to " + std::to_string(max) + ", not " +
                         value.dump());
    };
    // An unsigned value above the signed range would wrap if it were read as signed.
    if (value.is_number_unsigned()) {
        const std::uint64_t n = value.get<std::uint64_t>();
        if (max < 0 || n > static_cast<std::uint64_t>(max) || static_cast<long long>(n) < min) throw refuse();
        return static_cast<long long>(n);
    }
    const std::int64_t n = value.get<std::int64_t>();
    if (n < min || n > max) throw refuse();
    return n;
}

int RequireInt(const json& request, const char* key) {
    const json* v = Field(request, key);
    if (!v) throw ToolError(std::string("missing field \"") + key + "\"");
    return static_cast<int>(IntegerIn(*v, std::string("field \"") + key + "\"", INT32_MIN, INT32_MAX));
}

int OptionalInt(const json& request, const char* key, int fallback, int min, int max) {
    const json* v = Field(request, key);
    if (!v) return fallback;
    return static_cast<int>(IntegerIn(*v, std::string("field \"") + key + "\"", min, max));
}

bool OptionalBool(const json& request, const char* key, bool fallback) {
    const json* v = Field(request, key);
    if (!v) return fallback;
    if (!v->is_boolean())
        throw ToolError(std::string("field \"") + key + "\" must be true or false, not " + TypeName(*v));
    return v->get<bool>();
}

std::uint64_t RequireSeed(const json& request, const char* key) {
    const json* v = Field(request, key);
    if (!v) throw ToolError(std::string("missing field \"") + key + "\"");
    if (v->is_number_unsigned()) return v->get<std::uint64_t>();
    if (v->is_number_integer() && v->get<long long>() >= 0) return static_cast<std::uint64_t>(v->get<long long>());
    throw ToolError(std::string("field \"") + key + "\" must be a non-negative integer");
}

std::vector<CardId> ReadCards(const json& value, const std::string& what, size_t maxCount) {
    if (!value.is_array()) throw ToolError(what + " must be a list of card names");
    if (value.size() > maxCount)
        throw ToolError(what + " holds " + std::to_string(value.size()) + " cards, at most " +
                        std::to_string(maxCount) + " are possible");
    std::vector<CardId> ids;
    CardMask seen = 0;
    for (const json& item : value) {
        if (!item.is_string()) throw ToolError(what + " must hold card names (strings)");
        auto id = ParseCardName(item.get<std::string>());
        if (!id) throw ToolError("unknown card name \"" + item.get<std::string>() + "\" in " + what);
        if (seen & Bit(*id)) throw ToolError(what + " is not a set of cards: " + CardName(*id) + " twice");
        seen |= Bit(*id);
        ids.push_back(*id);
    }
    return ids;
}

std::string RequireTrumpfCode(const json& request, const char* key) {
    std::string code = RequireString(request, key);
    if (!IsTrumpfCode(code))
        throw ToolError("field \"" + std::string(key) + "\": \"" + code +
                        "\" is not a trump mode (a, b, c, d, o, u, os, us, or 7/8 followed by a, b, c, d, o, u)");
    return code;
}

json CardNames(const std::vector<CardId>& ids) {
    json list = json::array();
    for (CardId id : ids) list.push_back(CardName(id));
    return list;
}

}  // namespace varnok::tool
