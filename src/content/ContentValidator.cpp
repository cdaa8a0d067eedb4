#include "content/ContentValidator.h"

#include <fmt/format.h>

#include "content/ContentError.h"
#include "content/LevelLoader.h"
#include "platform/scene/Runtime.h"
#include "services/I18n.h"

namespace isle {

namespace {
std::string Describe(const std::string& path, const Area& area) {
  std::size_t objects = 0;
  bool gift = false;
  for (const Stage& stage : area.stages) {
    objects += stage.size();
    for (auto kind : stage) gift = gift || kind == Constants::ObjectType::GIFT;
  }
  return fmt::format("{}: {} stages, {} objects, {}{}{}", path, area.stages.size(), objects,
                     area.environmentColor.value_or("no environment"), area.environmentRaining ? ", rain" : "",
                     gift ? ", gift" : "");
}
}  // namespace

ContentValidator::Result ContentValidator::Validate(Runtime& runtime) {
  Result result;
  SceneObject& probe = runtime.scene().CreateObject("ContentValidator");
  const LevelLoader& loader = probe.AddComponent<LevelLoader>();
  for (std::int32_t index = 0; index < LevelLoader::N_AREA_FILES && !result.fault; ++index) {
    const std::string path = LevelLoader::AreaPath(index);
    try {
      const Area area = loader.LoadAreaFromJSON(path);
      for (std::size_t i = 0; i < area.stages.size() && !result.fault; ++i) {
        // The game offers a stage's first object as soon as the stage starts.
        if (area.stages[i].empty()) result.fault = fmt::format("{} has an empty stage {}", path, i);
      }
      if (!result.fault) result.checked.push_back(Describe(path, area));
    } catch (const ContentError& error) {
      result.fault = error.what();
    }
  }
  if (!result.fault) {
    I18n& i18n = I18n::Instance(runtime);
    if (const auto loaded = i18n.Load(); !loaded) {
      result.fault = loaded.error();
    } else {
      result.checked.push_back(fmt::format("Locales/{}: {} translations", i18n.locale(), i18n.entryCount()));
    }
  }
  runtime.scene().Destroy(probe);
  runtime.scene().FlushDestroyed();
  return result;
}

}  // namespace isle
