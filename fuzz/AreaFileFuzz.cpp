// The area loader on any bytes as an area file: every input is an area or a ContentError naming the file,
// never a crash, a hang or an exception of another kind.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FuzzRuntime.h"
#include "content/ContentError.h"
#include "content/LevelLoader.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace isle;
  static LevelLoader& loader = fuzz::SharedRuntime().scene().CreateObject("GameLogic").AddComponent<LevelLoader>();
  fuzz::WriteInput(fuzz::ScratchDir() / "assets" / "Areas" / "Area0.json", data, size);
  try {
    const Area area = loader.LoadAreaFromJSON("Areas/Area0");
    if (area.stages.size() != static_cast<std::size_t>(Constants::STAGES_PER_AREA)) std::abort();
  } catch (const ContentError& error) {
    if (std::string_view(error.what()).rfind("Areas/Area0", 0) != 0) std::abort();  // the file is named first
  }
  return 0;
}
