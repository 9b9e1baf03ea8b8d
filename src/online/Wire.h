// The online game's wire: frames of a version byte, a 32-bit big-endian body length and a body
// of typed values (integers, booleans, texts, objects and lists). Every limit is fixed before
// a single value is built, so a hostile peer can cost at most one frame of memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace varnok::wire {

constexpr std::uint8_t VERSION = 1;
constexpr std::size_t HEADER_BYTES = 5;

class Value;
using Object = std::vector<std::pair<std::string, Value>>;
using List = std::vector<Value>;

class Value {
public:
    enum class Type : std::uint8_t { Null = 0, Int = 1, Bool = 2, String = 3, Object = 4, List = 5 };

    Value() = default;
    Value(std::int64_t v) : type(Type::Int), integer(v) {}
    Value(int v) : type(Type::Int), integer(v) {}
    Value(bool v) : type(Type::Bool), integer(v ? 1 : 0) {}
    Value(std::string v) : type(Type::String), text(std::move(v)) {}
    Value(const char* v) : type(Type::String), text(v) {}
    Value(std::string_view v) : type(Type::String), text(v) {}
    static Value MakeObject(Object o = {}) {
        Value v;
        v.type = Type::Object;
        v.object = std::move(o);
        return v;
    }
    static Value MakeList(List l = {}) {
        Value v;
        v.type = Type::List;
        v.list = std::move(l);
        return v;
    }

    Type GetType() const { return type; }
    bool IsNull() const { return type == Type::Null; }
    bool IsInt() const { return type == Type::Int; }
    bool IsBool() const { return type == Type::Bool; }
    bool IsString() const { return type == Type::String; }
    bool IsObject() const { return type == Type::Object; }
    bool IsList() const { return type == Type::List; }

    std::int64_t AsInt() const { return integer; }
    bool AsBool() const { return integer != 0; }
    const std::string& AsString() const { return text; }
    const Object& AsObject() const { return object; }
    Object& AsObject() { return object; }
    const List& AsList() const { return list; }
    List& AsList() { return list; }

    // Object access: the first entry of that key, or nothing.
    const Value* Find(std::string_view key) const;
    Value* Find(std::string_view key);
    // Sets (replaces the first entry of) a key of an object.
    Value& Set(std::string key, Value value);
    // Typed reads of an object's entry; nothing when the key is missing or of another type.
    std::optional<std::int64_t> Int(std::string_view key) const;
    std::optional<bool> Bool(std::string_view key) const;
    std::optional<std::string> String(std::string_view key) const;
    const Value* ObjectAt(std::string_view key) const;
    const Value* ListAt(std::string_view key) const;

    bool operator==(const Value& other) const;

private:
    Type type = Type::Null;
    std::int64_t integer = 0;
    std::string text;
    Object object;
    List list;
};

struct Limits {
    std::size_t maxBodyBytes = 16 * 1024;
    std::size_t maxDepth = 8;       // nesting of objects and lists
    std::size_t maxValues = 2048;   // values in one body, at every depth
    std::size_t maxKeyBytes = 64;
    // A client reads room lists, which are larger than anything a client sends.
    static Limits ForClient() { return {4 * 1024 * 1024, 8, 200000, 64}; }
};

// Appends the body of one value (without the frame header).
void EncodeBody(const Value& value, std::string& out);
// Appends one whole frame; false (nothing appended) when the body would exceed `maxBodyBytes`.
bool AppendFrame(const Value& value, std::string& out, std::size_t maxBodyBytes);

// Reads one body; nothing and `error` set when it is malformed or breaks a limit. The whole of
// `bytes` must be exactly one value.
std::optional<Value> DecodeBody(std::span<const std::uint8_t> bytes, const Limits& limits, std::string& error);

// Takes the bytes of a stream as they arrive and hands out every value they complete. It never
// reads past what arrived and keeps at most one frame. Stops at the first bad frame: every later
// call refuses too.
class FrameReader {
public:
    explicit FrameReader(Limits limits = {}) : limits(limits) {}
    bool Feed(std::span<const std::uint8_t> bytes, std::vector<Value>& out);
    bool Refused() const { return !error.empty(); }
    const std::string& Error() const { return error; }
    bool InsideFrame() const { return !pending.empty(); }
    const Limits& GetLimits() const { return limits; }

private:
    bool Refuse(std::string why);

    Limits limits;
    std::vector<std::uint8_t> pending;
    std::size_t wanted = 0;  // body bytes of the frame under way, once its header is in
    std::string error;
};

}  // namespace varnok::wire
