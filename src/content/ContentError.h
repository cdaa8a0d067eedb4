#pragma once

#include <stdexcept>

namespace isle {

/// A fault in shipped content (an area file that is missing, malformed or names an unknown object kind).
/// what() starts with the resource path, so the message alone tells a designer which file to fix.
class ContentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace isle
