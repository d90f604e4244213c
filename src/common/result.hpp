// A value or a short English error text: the way failures cross every command boundary.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace vantor {

struct Error {
    std::string message;
};

template <class T> class Result {
  public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    const T& value() const& { return std::get<0>(state_); }
    const std::string& error() const { return std::get<1>(state_).message; }

  private:
    std::variant<T, Error> state_;
};

// Commands without a result answer JSON null.
using Unit = std::nullptr_t;

} // namespace vantor
