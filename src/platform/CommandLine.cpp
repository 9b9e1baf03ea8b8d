#include "platform/CommandLine.h"

namespace varnok {

FlagTable& FlagTable::Value(std::string name, Handler handler, std::string missing) {
    if (missing.empty()) missing = name + " needs a value";
    entries_.push_back({std::move(name), Takes::Value, std::move(handler), {}, std::move(missing)});
    return *this;
}

FlagTable& FlagTable::OptionalValue(std::string name, Handler handler) {
    entries_.push_back({std::move(name), Takes::MaybeValue, std::move(handler), {}, {}});
    return *this;
}

FlagTable& FlagTable::Flag(std::string name, Action action) {
    entries_.push_back({std::move(name), Takes::Nothing, {}, std::move(action), {}});
    return *this;
}

FlagTable& FlagTable::Switch(std::string name, bool* value, bool set) {
    return Flag(std::move(name), [value, set]() -> std::optional<std::string> {
        *value = set;
        return std::nullopt;
    });
}

FlagTable& FlagTable::Stop(std::string name, bool* seen) {
    Switch(std::move(name), seen);
    entries_.back().stops = true;
    return *this;
}

FlagTable& FlagTable::Text(std::string name, std::string* value, std::string missing) {
    return Value(
        std::move(name),
        [value](std::string_view text) -> std::optional<std::string> {
            *value = text;
            return std::nullopt;
        },
        std::move(missing));
}

FlagTable& FlagTable::Repeatable() {
    if (!entries_.empty()) entries_.back().repeatable = true;
    return *this;
}

FlagTable& FlagTable::Words(Handler handler) {
    words_ = std::move(handler);
    return *this;
}

const FlagTable::Entry* FlagTable::Find(std::string_view name) const {
    for (const Entry& entry : entries_)
        if (entry.name == name) return &entry;
    return nullptr;
}

std::optional<std::string> FlagTable::Parse(int argc, char** argv, int first) {
    std::vector<std::string> args;
    for (int i = first; i < argc; ++i) args.emplace_back(argv[i]);
    return Parse(args);
}

std::optional<std::string> FlagTable::Parse(const std::vector<std::string>& args) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const Entry* entry = Find(arg);
        if (!entry) {
            if (words_ && !arg.empty() && arg.front() != '-') {
                if (auto error = words_(arg)) return error;
                continue;
            }
            return "unknown argument \"" + arg + "\"";
        }
        if (!given_.insert(arg).second && !entry->repeatable) return arg + " is given twice";
        if (entry->stops) {
            stopped_ = true;
            entry->action();
            return std::nullopt;
        }
        std::optional<std::string> error;
        switch (entry->takes) {
            case Takes::Nothing: error = entry->action(); break;
            case Takes::Value:
                if (i + 1 >= args.size()) return entry->missing;
                error = entry->handler(args[++i]);
                break;
            case Takes::MaybeValue: {
                const bool follows = i + 1 < args.size() && !args[i + 1].empty() && args[i + 1].front() != '-';
                error = entry->handler(follows ? std::string_view(args[++i]) : std::string_view());
                break;
            }
        }
        if (error) return error;
    }
    return std::nullopt;
}

}  // namespace varnok
