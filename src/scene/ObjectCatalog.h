#pragma once

#include <vector>

#include "content/Constants.h"
#include "scene/ObjectDef.h"

namespace isle {

/// The definitions of every object kind that a stage can hold, one each. ELEPHANT, SHARK and MEDIEVAL_ROOFTOP
/// never reach a stage and have none.
class ObjectCatalog {
 public:
  ObjectCatalog() = delete;

  /// The definitions in ObjectType order. Built on first use and alive until the program ends.
  static const std::vector<ObjectDef>& All();
  /// The definition of `type`, or nullptr for a kind that no stage can hold. Lives as long as All().
  static const ObjectDef* Find(Constants::ObjectType type);
};

}  // namespace isle
