#pragma once

#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace isle {

/// Why an operation failed: a sentence for the log or the player, naming the file or the resource.
struct Failure {
  std::string message;
};

/// The failure of an operation that returns a Result: `return Fail("cannot open " + path);`.
inline Failure Fail(std::string message) { return Failure{std::move(message)}; }

/// What an operation that can fail on input or I/O returns: its value, or the reason it failed. The one way
/// the game's code reports such failures; the caller must look (a Result cannot be dropped unread).
/// Exceptions stay in two places only, each for a reason of its own: the content loader, whose fixed
/// messages come up from deep inside a parse and are caught once where areas load (ContentError.h); and
/// programming errors no caller can handle, such as a scene built without a service it needs, or a
/// runtime built by its constructor (for tests and tools, on a directory of their own) where Open would
/// have failed (std::logic_error). docs/ARCHITECTURE.md says more under "Failing".
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : _state(std::in_place_index<0>, std::move(value)) {}  // NOLINT: a value converts to its Result
  Result(Failure failure) : _state(std::in_place_index<1>, std::move(failure.message)) {}  // NOLINT: so does a failure

  bool ok() const { return _state.index() == 0; }
  explicit operator bool() const { return ok(); }

  /// The value; only when ok().
  T& value() & {
    assert(ok());
    return std::get<0>(_state);
  }
  const T& value() const& {
    assert(ok());
    return std::get<0>(_state);
  }
  T&& value() && {
    assert(ok());
    return std::get<0>(std::move(_state));
  }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  /// The value, or `fallback` when it failed.
  template <class U>
  T ValueOr(U&& fallback) const& {
    return ok() ? std::get<0>(_state) : static_cast<T>(std::forward<U>(fallback));
  }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  /// Why it failed; only when not ok().
  const std::string& error() const {
    assert(!ok());
    return std::get<1>(_state);
  }

 private:
  std::variant<T, std::string> _state;
};

/// An operation that gives nothing but can fail: `return {};` when it went well.
template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Failure failure) : _error(std::move(failure.message)), _failed(true) {}  // NOLINT: a failure converts

  bool ok() const { return !_failed; }
  explicit operator bool() const { return ok(); }
  /// Why it failed; only when not ok().
  const std::string& error() const {
    assert(!ok());
    return _error;
  }

 private:
  std::string _error;
  bool _failed = false;
};

}  // namespace isle
