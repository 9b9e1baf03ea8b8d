#include "online/Wire.h"

namespace varnok::wire {

const Value* Value::Find(std::string_view key) const {
    if (type != Type::Object) return nullptr;
    for (const auto& [k, v] : object)
        if (k == key) return &v;
    return nullptr;
}

Value* Value::Find(std::string_view key) {
    if (type != Type::Object) return nullptr;
    for (auto& [k, v] : object)
        if (k == key) return &v;
    return nullptr;
}

Value& Value::Set(std::string key, Value value) {
    if (type != Type::Object) {
        *this = MakeObject();
    }
    if (Value* existing = Find(key)) {
        *existing = std::move(value);
        return *existing;
    }
    object.emplace_back(std::move(key), std::move(value));
    return object.back().second;
}

std::optional<std::int64_t> Value::Int(std::string_view key) const {
    const Value* v = Find(key);
    if (!v || !v->IsInt()) return std::nullopt;
    return v->AsInt();
}

std::optional<bool> Value::Bool(std::string_view key) const {
    const Value* v = Find(key);
    if (!v || !v->IsBool()) return std::nullopt;
    return v->AsBool();
}

std::optional<std::string> Value::String(std::string_view key) const {
    const Value* v = Find(key);
    if (!v || !v->IsString()) return std::nullopt;
    return v->AsString();
}

const Value* Value::ObjectAt(std::string_view key) const {
    const Value* v = Find(key);
    return v && v->IsObject() ? v : nullptr;
}

const Value* Value::ListAt(std::string_view key) const {
    const Value* v = Find(key);
    return v && v->IsList() ? v : nullptr;
}

bool Value::operator==(const Value& other) const {
    if (type != other.type) return false;
    switch (type) {
        case Type::Null: return true;
        case Type::Int:
        case Type::Bool: return integer == other.integer;
        case Type::String: return text == other.text;
        case Type::Object: return object == other.object;
        case Type::List: return list == other.list;
    }
    return false;
}

namespace {

void PutUnsigned(std::string& out, std::uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

void Encode(const Value& value, std::string& out) {
    out.push_back(static_cast<char>(value.GetType()));
    switch (value.GetType()) {
        case Value::Type::Null: break;
        case Value::Type::Int: PutUnsigned(out, static_cast<std::uint64_t>(value.AsInt()), 8); break;
        case Value::Type::Bool: out.push_back(value.AsBool() ? 1 : 0); break;
        case Value::Type::String:
            PutUnsigned(out, value.AsString().size(), 4);
            out += value.AsString();
            break;
        case Value::Type::Object:
            PutUnsigned(out, value.AsObject().size(), 4);
            for (const auto& [key, v] : value.AsObject()) {
                const std::string_view k = std::string_view(key).substr(0, 255);
                PutUnsigned(out, k.size(), 1);
                out += k;
                Encode(v, out);
            }
            break;
        case Value::Type::List:
            PutUnsigned(out, value.AsList().size(), 4);
            for (const Value& v : value.AsList()) Encode(v, out);
            break;
    }
}

class Decoder {
public:
    Decoder(std::span<const std::uint8_t> bytes, const Limits& limits, std::string& error)
        : bytes(bytes), limits(limits), error(error) {}

    std::optional<Value> Read(std::size_t depth) {
        if (++values > limits.maxValues) return Fail("more than " + std::to_string(limits.maxValues) + " values");
        std::uint64_t tag = 0;
        if (!Get(1, tag)) return std::nullopt;
        switch (static_cast<Value::Type>(tag)) {
            case Value::Type::Null: return Value();
            case Value::Type::Int: {
                std::uint64_t v = 0;
                if (!Get(8, v)) return std::nullopt;
                return Value(static_cast<std::int64_t>(v));
            }
            case Value::Type::Bool: {
                std::uint64_t v = 0;
                if (!Get(1, v)) return std::nullopt;
                if (v > 1) return Fail("a boolean of " + std::to_string(v));
                return Value(v == 1);
            }
            case Value::Type::String: {
                std::uint64_t n = 0;
                if (!Get(4, n)) return std::nullopt;
                if (n > bytes.size() - at) return Fail("a text longer than the frame");
                std::string text(reinterpret_cast<const char*>(bytes.data() + at), n);
                at += n;
                return Value(std::move(text));
            }
            case Value::Type::Object: {
                if (depth >= limits.maxDepth) return Fail("nested deeper than " + std::to_string(limits.maxDepth));
                std::uint64_t n = 0;
                if (!Get(4, n)) return std::nullopt;
                // Each entry takes at least three bytes: the check comes before any reservation.
                if (n > (bytes.size() - at) / 3) return Fail("more entries than the frame holds");
                Object object;
                object.reserve(n);
                for (std::uint64_t i = 0; i < n; ++i) {
                    std::uint64_t keyBytes = 0;
                    if (!Get(1, keyBytes)) return std::nullopt;
                    if (keyBytes > limits.maxKeyBytes) return Fail("a key longer than " + std::to_string(limits.maxKeyBytes));
                    if (keyBytes > bytes.size() - at) return Fail("a key longer than the frame");
                    std::string key(reinterpret_cast<const char*>(bytes.data() + at), keyBytes);
                    at += keyBytes;
                    auto v = Read(depth + 1);
                    if (!v) return std::nullopt;
                    object.emplace_back(std::move(key), std::move(*v));
                }
                return Value::MakeObject(std::move(object));
            }
            case Value::Type::List: {
                if (depth >= limits.maxDepth) return Fail("nested deeper than " + std::to_string(limits.maxDepth));
                std::uint64_t n = 0;
                if (!Get(4, n)) return std::nullopt;
                if (n > bytes.size() - at) return Fail("more items than the frame holds");
                List list;
                list.reserve(n);
                for (std::uint64_t i = 0; i < n; ++i) {
                    auto v = Read(depth + 1);
                    if (!v) return std::nullopt;
                    list.push_back(std::move(*v));
                }
                return Value::MakeList(std::move(list));
            }
        }
        return Fail("an unknown value type " + std::to_string(tag));
    }

    bool AtEnd() const { return at == bytes.size(); }

private:
    std::nullopt_t Fail(std::string why) {
        if (error.empty()) error = std::move(why);
        return std::nullopt;
    }
    bool Get(int n, std::uint64_t& v) {
        if (bytes.size() - at < static_cast<std::size_t>(n)) {
            Fail("the body ends inside a value");
            return false;
        }
        v = 0;
        for (int i = 0; i < n; ++i) v = (v << 8) | bytes[at++];
        return true;
    }

    std::span<const std::uint8_t> bytes;
    const Limits& limits;
    std::string& error;
    std::size_t at = 0;
    std::size_t values = 0;
};

}  // namespace

void EncodeBody(const Value& value, std::string& out) { Encode(value, out); }

bool AppendFrame(const Value& value, std::string& out, std::size_t maxBodyBytes) {
    const std::size_t start = out.size();
    out.push_back(static_cast<char>(VERSION));
    PutUnsigned(out, 0, 4);
    Encode(value, out);
    const std::size_t body = out.size() - start - HEADER_BYTES;
    if (body > maxBodyBytes || body > 0xffffffffu) {
        out.resize(start);
        return false;
    }
    for (int i = 0; i < 4; ++i) out[start + 1 + i] = static_cast<char>((body >> (8 * (3 - i))) & 0xff);
    return true;
}

std::optional<Value> DecodeBody(std::span<const std::uint8_t> bytes, const Limits& limits, std::string& error) {
    if (bytes.size() > limits.maxBodyBytes) {
        error = "a body of " + std::to_string(bytes.size()) + " bytes";
        return std::nullopt;
    }
    Decoder decoder(bytes, limits, error);
    auto value = decoder.Read(0);
    if (!value) return std::nullopt;
    if (!decoder.AtEnd()) {
        error = "bytes after the body's value";
        return std::nullopt;
    }
    return value;
}

bool FrameReader::Refuse(std::string why) {
    if (error.empty()) error = std::move(why);
    pending.clear();
    pending.shrink_to_fit();
    return false;
}

bool FrameReader::Feed(std::span<const std::uint8_t> bytes, std::vector<Value>& out) {
    if (Refused()) return false;
    std::size_t at = 0;
    while (at < bytes.size()) {
        if (pending.size() < HEADER_BYTES) {
            const std::size_t take = std::min(HEADER_BYTES - pending.size(), bytes.size() - at);
            pending.insert(pending.end(), bytes.begin() + at, bytes.begin() + at + take);
            at += take;
            if (pending.size() < HEADER_BYTES) break;
            if (pending[0] != VERSION) return Refuse("a frame of version " + std::to_string(pending[0]));
            std::uint64_t length = 0;
            for (int i = 1; i < 5; ++i) length = (length << 8) | pending[i];
            if (length > limits.maxBodyBytes)
                return Refuse("a frame of " + std::to_string(length) + " bytes (at most " +
                              std::to_string(limits.maxBodyBytes) + ")");
            if (length == 0) return Refuse("an empty frame");
            wanted = length;
        }
        const std::size_t have = pending.size() - HEADER_BYTES;
        const std::size_t take = std::min(wanted - have, bytes.size() - at);
        pending.insert(pending.end(), bytes.begin() + at, bytes.begin() + at + take);
        at += take;
        if (pending.size() - HEADER_BYTES < wanted) break;
        std::string why;
        auto value = DecodeBody(std::span(pending).subspan(HEADER_BYTES), limits, why);
        if (!value) return Refuse(why);
        out.push_back(std::move(*value));
        pending.clear();
        wanted = 0;
    }
    return true;
}

}  // namespace varnok::wire
