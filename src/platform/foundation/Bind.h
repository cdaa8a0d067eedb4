#pragma once

#include <functional>
#include <utility>

#include "platform/foundation/Handle.h"

namespace isle {

/// A callback that calls `method` on the target of `handle` when it runs, not when it is made: a press, a
/// slider move or a delayed step that arrives after the target is gone does nothing. `bound` arguments come
/// first, then whatever the caller passes (a slider's value, a toggle's state), so one helper serves
/// buttons, sliders and toggles: `button.onClick.AddListener(Bind(shop, &Shop::ShowColorPicker))`.
template <class T, class Method, class... Bound>
auto Bind(Handle<T> handle, Method method, Bound... bound) {
  return [handle = std::move(handle), method, bound...](auto&&... passed) {
    if (T* target = handle.Get()) std::invoke(method, *target, bound..., std::forward<decltype(passed)>(passed)...);
  };
}

}  // namespace isle
