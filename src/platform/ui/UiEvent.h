#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace isle {

/// A list of listeners called in the order they were added. Safe to change from inside a listener:
/// a listener added during Invoke runs from the next Invoke; one removed during Invoke does not run
/// afterwards (not even later in the same Invoke).
template <class... Args>
class UiEvent {
 public:
  using Listener = std::function<void(Args...)>;
  using ListenerId = std::uint64_t;

  /// Returns an id for RemoveListener; ids are never reused by this event.
  ListenerId AddListener(Listener listener) {
    const ListenerId id = _nextId++;
    _entries.push_back({id, std::make_shared<Listener>(std::move(listener))});
    return id;
  }
  /// Removing an unknown or already removed id does nothing.
  void RemoveListener(ListenerId id) {
    for (auto& entry : _entries) {
      if (entry.id == id) entry.fn.reset();
    }
    Compact();
  }
  void RemoveAllListeners() {
    for (auto& entry : _entries) entry.fn.reset();
    Compact();
  }
  void Invoke(Args... args) {
    const std::size_t count = _entries.size();
    ++_invoking;
    for (std::size_t i = 0; i < count && i < _entries.size(); ++i) {
      // A copy of the pointer keeps the listener alive even if it removes itself or others while it runs.
      std::shared_ptr<Listener> fn = _entries[i].fn;
      if (fn) (*fn)(args...);
    }
    --_invoking;
    Compact();
  }
  /// Listeners still registered.
  std::size_t listenerCount() const {
    std::size_t n = 0;
    for (const auto& entry : _entries) n += entry.fn ? 1u : 0u;
    return n;
  }

 private:
  struct Entry {
    ListenerId id;
    std::shared_ptr<Listener> fn;  ///< empty once removed
  };
  void Compact() {
    // Indices must stay put while an Invoke walks them; removed entries are dropped once it is over.
    if (_invoking == 0) std::erase_if(_entries, [](const Entry& e) { return !e.fn; });
  }

  std::vector<Entry> _entries;
  ListenerId _nextId = 1;
  int _invoking = 0;
};

}  // namespace isle
