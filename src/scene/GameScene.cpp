#include "scene/GameScene.h"

#include <set>

#include <fmt/format.h>

#include "content/LevelLoader.h"
#include "core/DropGuide.h"
#include "core/GameLogic.h"
#include "core/GameRenderer.h"
#include "core/ObjectController.h"
#include "platform/foundation/Layers.h"
#include "platform/os/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Utilities.h"
#include "platform/scene/RigidBody.h"
#include "platform/scene/Runtime.h"
#include "platform/ui/AnimationController.h"
#include "presentation/BaseController.h"
#include "presentation/CameraController.h"
#include "presentation/Environment.h"
#include "scene/Effects.h"
#include "scene/IslandDef.h"
#include "scene/ObjectCatalog.h"
#include "scene/ObjectFactory.h"
#include "scene/ServicesBuilder.h"
#include "scene/UiBuilder.h"
#include "ui/GameUI.h"

namespace isle {

namespace {

SceneObject& BuildCamera(Scene& scene) {
  SceneObject& object = scene.CreateObject("Main Camera");
  object.SetTag("MainCamera");
  object.localPosition = CameraController::MENU_POSITION;
  // The camera looks along +z, slightly down at the island.
  object.localRotation = glm::angleAxis(glm::radians(14.0f), glm::vec3(1, 0, 0));
  auto& camera = object.AddComponent<Camera>();
  camera.backgroundColor = {0.53f, 0.78f, 0.95f, 1.0f};
  // The views are framed for a phone held upright; a narrower window sees as wide as that, never less, so
  // the whole sweep of the offered object stays in the picture.
  camera.narrowestFramedAspect = 9.0f / 16.0f;
  object.AddComponent<CameraController>();
  return object;
}

SceneObject& BuildLight(Scene& scene, SceneObject& world) {
  SceneObject& object = scene.CreateObject("Directional Light", &world);
  object.localRotation = glm::angleAxis(glm::radians(-35.0f), glm::vec3(0, 1, 0)) *
                         glm::angleAxis(glm::radians(50.0f), glm::vec3(1, 0, 0));
  auto& light = object.AddComponent<Light>();
  light.color = {1.0f, 0.97f, 0.9f, 1.0f};
  light.intensity = 1.0f;
  light.shadowStrength = 0.8f;
  light.shadows = LightShadows::HARD;
  return object;
}

SceneObject& BuildBase(Scene& scene, SceneObject& world, const IslandDef& island,
                       std::vector<Handle<SceneObject>>& upgrades) {
  SceneObject& base = scene.CreateObject("Base", &world);
  const auto parts = ObjectFactory::AddParts(scene, base, island.baseParts);
  auto& body = base.AddComponent<RigidBody>();
  body.def.kinematic = true;
  body.def.mass = 0.0f;
  ObjectFactory::AddColliders({island.baseCollider}, glm::vec3(0.0f), body.def);
  base.AddComponent<AnimationController>().AddState("Idle");
  // The part that takes the bought colour is a child, so that its size does not scale what stands on the base.
  // Its authored colour becomes the albedo that the bought colour tints, so the default white shows it as made.
  auto tinted = parts[island.tintedPart]->GetComponent<MeshRenderer>()->material;
  tinted->SetColor("_Albedo", tinted->color);
  tinted->color = Color::White();
  base.AddComponent<BaseController>().material = tinted;

  SceneObject& decorations = scene.CreateObject("Upgrades", &base);
  for (const DecorationDef& def : island.decorations) {
    SceneObject& decoration = scene.CreateObject(def.name, &decorations);
    decoration.localPosition = def.position;
    decoration.localRotation = glm::angleAxis(glm::radians(def.yawDegrees), glm::vec3(0, 1, 0));
    decoration.localScale = glm::vec3(0.0f);
    ObjectFactory::AddParts(scene, decoration, def.parts);
    upgrades.push_back(decoration.handle());
  }
  return base;
}

SceneObject& BuildVolume(Scene& scene, SceneObject& world, const char* name, const char* tag, glm::vec3 centre,
                         glm::vec3 size) {
  SceneObject& volume = scene.CreateObject(name, &world);
  volume.SetTag(tag);
  volume.localPosition = centre;
  auto& body = volume.AddComponent<RigidBody>();
  body.def.trigger = true;
  body.def.mass = 0.0f;
  ColliderPart box;
  box.halfExtents = size * 0.5f;
  body.def.parts = {box};
  return volume;
}

ParticleSystem& BuildEffect(Scene& scene, SceneObject& parent, const char* name, glm::vec3 position,
                            ParticleSystem::Settings settings) {
  SceneObject& object = scene.CreateObject(name, &parent);
  object.localPosition = position;
  return object.AddComponent<ParticleSystem>(std::move(settings));
}

/// Every kind a shipped area uses must have a template; say which do not, so the fault is found at start.
void CheckTemplates(Runtime& runtime, const std::vector<Handle<ObjectController>>& templates) {
  std::set<Constants::ObjectType> have;
  for (const auto& t : templates) {
    if (t) have.insert(t->objectType);
  }
  for (Constants::ObjectType kind : Constants::AllObjectTypes()) {
    if (Constants::HasTemplate(kind) && !have.contains(kind)) {
      runtime.log().Warn(fmt::format("No template for object type {}", Constants::ObjectTypeName(kind)));
    }
  }
}

/// The water: its surface, and a trigger just below it that tells what enters it. `waterMesh` is set to
/// the surface's mesh, which the environment colours.
SceneObject& BuildWater(Scene& scene, SceneObject& world, const IslandDef& island, MeshRenderer*& waterMesh) {
  SceneObject& water = scene.CreateObject("Water", &world);
  water.SetTag("Water");
  ObjectFactory::AddParts(scene, water, {island.water});
  waterMesh = water.children().front()->GetComponent<MeshRenderer>();
  waterMesh->castShadows = false;
  waterMesh->material->SetColor("_BaseColor", {0.3f, 0.72f, 0.86f, 0.71f});
  waterMesh->material->SetColor("_SpecularColor", {0.8f, 0.9f, 1.0f, 1.0f});
  // The water reacts to what enters it just below its surface; the lethal volume lies deeper, so a lost
  // object splashes first and counts as fallen once it has sunk.
  {
    ColliderPart box;
    box.halfExtents = {80.0f, 0.5f, 80.0f};
    auto& body = water.AddComponent<RigidBody>();
    body.def.trigger = true;
    body.def.mass = 0.0f;
    box.offset = {0.0f, island.waterLevel - 0.5f, 0.0f};
    body.def.parts = {box};
  }
  return water;
}

/// The particle effects the stack scene and the environment play.
struct SceneEffects {
  ParticleSystem* win;
  ParticleSystem* splash;
  ParticleSystem* dust;
  ParticleSystem* rain;
  ParticleSystem* toxicGas;
};

SceneEffects BuildEffects(Scene& scene, SceneObject& world, const IslandDef& island) {
  SceneObject& effects = scene.CreateObject("Effects", &world);
  auto& winPS = BuildEffect(scene, effects, "WinPS", {0.0f, island.topHeight + 0.5f, 0.0f}, Effects::Win());
  auto& splashPS = BuildEffect(scene, effects, "SplashPS", {0.0f, 0.0f, 0.0f}, Effects::Splash());
  auto& dustPS = BuildEffect(scene, effects, "DustPS", {0.0f, 0.0f, 0.0f}, Effects::Dust());
  auto& rainPS = BuildEffect(scene, effects, "RainPS", {0.0f, 22.0f, 2.0f}, Effects::Rain());
  auto& toxicPS = BuildEffect(scene, effects, "ToxicGasPS", {0.0f, 1.2f, 4.0f}, Effects::ToxicGas());
  // Under the gas, so they start and stop with it; just above the water, round the island.
  BuildEffect(scene, toxicPS.sceneObject(), "ToxicBubbles", {0.0f, island.waterLevel + 0.05f - 1.2f, -4.0f},
              Effects::ToxicBubbles());
  return {&winPS, &splashPS, &dustPS, &rainPS, &toxicPS};
}

SceneObject& BuildGiftHalo(Scene& scene, SceneObject& world, AnimationController*& animator, ParticleSystem*& sparkle) {
  // The halo stands behind the presented gift (the stack scene puts it there); "Appear" lights it, "Hidden"
  // lets its glow die out. The lid's sparkle and the opening bursts go off from the same place.
  SceneObject& halo = scene.CreateObject("GiftHalo", &world);
  auto& haloGlow = BuildEffect(scene, halo, "HaloGlow", {0.0f, 0.0f, 0.0f}, Effects::HaloGlow());
  auto& haloTwinkles = BuildEffect(scene, halo, "HaloTwinkles", {0.0f, 0.0f, 0.0f}, Effects::HaloTwinkles());
  sparkle = &BuildEffect(scene, halo, "GiftSparklePS", {0.0f, 0.0f, -0.9f}, Effects::GiftSparkle());
  auto& haloAnimator = halo.AddComponent<AnimationController>();
  animator = &haloAnimator;
  haloAnimator.AddState("Hidden");
  haloAnimator.AddState("Appear");
  haloAnimator.animateState = [glow = haloGlow.handle<ParticleSystem>(),
                               twinkles = haloTwinkles.handle<ParticleSystem>()](const std::string& state, float t) {
    if (t != 0.0f) return;
    for (ParticleSystem* effect : {glow.Get(), twinkles.Get()}) {
      if (effect == nullptr) continue;
      if (state == "Appear") {
        effect->Play(false);
      } else {
        effect->Stop(false, false);
      }
    }
  };
  return halo;
}

void BuildDropGuide(Scene& scene, SceneObject& world, SceneObject& game, GameRenderer& renderer, SceneObject& base,
                    const IslandDef& island) {
  // The drop guide: a faint upright line, stretched each frame from the offered object down to what it would
  // land on. It neither casts nor catches shadows, so it never reads as a piece of the scene.
  SceneObject& guideLine = scene.CreateObject("DropGuideLine", &world);
  ObjectFactory::AddParts(scene, guideLine,
                          {PartDef{.name = "Line",
                                   .primitive = Primitive::CYLINDER,
                                   .size = {0.05f, 1.0f, 0.05f},
                                   .color = {1.0f, 1.0f, 1.0f, 0.35f},
                                   .collider = false}});
  Utilities::ForEachActiveMeshPart(guideLine, [](MeshRenderer& mesh) {
    mesh.castShadows = false;
    mesh.receiveShadows = false;
    mesh.sceneObject().SetLayer(Layers::NameToLayer("IgnoreShadow"));
  });
  guideLine.localScale = glm::vec3(0.0f);
  auto& guide = game.AddComponent<DropGuide>();
  guide.gameRenderer = renderer.handle<GameRenderer>();
  guide.line = guideLine.handle();
  guide.base = base.handle();
  guide.islandTop = island.topHeight;
  guide.islandRadius = island.topRadius;
  guide.waterLevel = island.waterLevel;
}

}  // namespace

GameScene GameScene::Build(Scene& scene, const GameSceneSettings& settings) {
  Runtime& runtime = scene.runtime();
  GameScene built;
  const IslandDef& island = IslandDef::Get();

  SceneObject& services = ServicesBuilder::Build(scene, settings);
  built.services = services.handle();

  SceneObject& world = scene.CreateObject("World");
  built.world = world.handle();
  SceneObject& cameraObject = BuildCamera(scene);
  built.camera = cameraObject.GetComponent<CameraController>()->handle<CameraController>();
  SceneObject& lightObject = BuildLight(scene, world);
  // The light's shadow map covers the play area: the island and what stands on it, out to a little past
  // the sweep of the offered object, from under the island to the top of the tallest stack.
  runtime.Shared<RenderSettings>().shadowArea = {glm::vec3(-12.0f, -4.0f, -12.0f), glm::vec3(12.0f, 80.0f, 12.0f)};

  std::vector<Handle<SceneObject>> upgrades;
  SceneObject& base = BuildBase(scene, world, island, upgrades);
  built.base = base.GetComponent<BaseController>()->handle<BaseController>();

  MeshRenderer* waterMesh = nullptr;
  SceneObject& water = BuildWater(scene, world, island, waterMesh);
  built.water = water.handle();
  SceneObject& rip =
      BuildVolume(scene, world, "RIP", "RIP", {0.0f, island.waterLevel - 4.0f, 0.0f}, {160.0f, 2.0f, 160.0f});
  built.lethalVolume = rip.handle();

  const SceneEffects effects = BuildEffects(scene, world, island);
  AnimationController* haloAnimator = nullptr;
  ParticleSystem* giftSparklePS = nullptr;
  SceneObject& halo = BuildGiftHalo(scene, world, haloAnimator, giftSparklePS);
  built.giftHalo = halo.handle();

  SceneObject& templates = scene.CreateObject("Templates");
  templates.SetActive(false);
  built.templates = templates.handle();
  std::vector<Handle<ObjectController>> objectTemplates;
  for (const ObjectDef& def : ObjectCatalog::All()) {
    objectTemplates.push_back(ObjectFactory::BuildTemplate(scene, def, templates).handle<ObjectController>());
  }
  CheckTemplates(runtime, objectTemplates);

  // The game-flow object. The stack scene is added before the game flow so that it starts first: its start
  // turns shadows on, and the game flow's start then applies the stored quality setting.
  SceneObject& game = scene.CreateObject("Game");
  game.AddComponent<LevelLoader>();
  auto& environment = game.AddComponent<Environment>();
  auto& renderer = game.AddComponent<GameRenderer>();
  auto& gameUI = game.AddComponent<GameUI>();
  auto& logic = game.AddComponent<GameLogic>();
  built.gameLogic = logic.handle<GameLogic>();
  built.gameRenderer = renderer.handle<GameRenderer>();
  built.gameUI = gameUI.handle<GameUI>();

  environment.waterRenderers = {waterMesh->handle<MeshRenderer>()};
  environment.light = lightObject.GetComponent<Light>()->handle<Light>();
  environment.rainPS = effects.rain->handle<ParticleSystem>();
  environment.toxicGasPS = effects.toxicGas->handle<ParticleSystem>();

  BuildDropGuide(scene, world, game, renderer, base, island);

  renderer.camera = built.camera;
  renderer.worldObject = built.world;
  renderer.winPS = effects.win->handle<ParticleSystem>();
  renderer.splashPS = effects.splash->handle<ParticleSystem>();
  renderer.dustPS = effects.dust->handle<ParticleSystem>();
  renderer.giftHaloAnimator = haloAnimator->handle<AnimationController>();
  renderer.giftSparklePS = giftSparklePS->handle<ParticleSystem>();
  renderer.baseController = built.base;
  renderer.light = environment.light;
  renderer.upgrades = upgrades;

  logic.camera = built.camera;
  logic.objectTemplates = objectTemplates;

  UiBuilder::Build(scene, built);
  return built;
}

}  // namespace isle
