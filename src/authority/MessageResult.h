// The outcome of reading a message payload: the payload's fields, or why they were refused.
#pragma once

#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace varnok {

struct MessageError {
    std::string text;
};

template <typename T>
class Result {
  public:
    Result(T value) : state_(std::move(value)) {}
    Result(MessageError error) : state_(std::move(error)) {}

    bool IsOk() const { return std::holds_alternative<T>(state_); }
    explicit operator bool() const { return IsOk(); }

    // Only valid when IsOk().
    const T& Value() const& {
        assert(IsOk());
        return *std::get_if<T>(&state_);
    }
    T& Value() & {
        assert(IsOk());
        return *std::get_if<T>(&state_);
    }
    T&& Value() && {
        assert(IsOk());
        return std::move(*std::get_if<T>(&state_));
    }
    const T& operator*() const& { return Value(); }
    const T* operator->() const { return &Value(); }

    // Empty when IsOk().
    const std::string& Error() const {
        static const std::string none;
        const MessageError* error = std::get_if<MessageError>(&state_);
        return error ? error->text : none;
    }

  private:
    std::variant<T, MessageError> state_;
};

}  // namespace varnok
