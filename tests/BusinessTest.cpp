/*
 * Checks which analytics events Business hands to LocalAnalyticsSink, which ads it asks for at the
 * start and when it offers the rating prompt, then the sink's own threading and file rotation. The
 * fixture builds the services object in a TestRuntime; tests call Business and read the outcome
 * from the sink's recorded events, its JSON lines file or the shared random generator. The sink
 * gets ready on a worker thread, but its completion is delivered by a pump that runs with the
 * frames. So the delay is set before the services are built, the worker is waited for, and a frame
 * then lets the completion through. Gated events wait for that delivery, while ungated ones are
 * recorded at once.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "GameServices.h"
#include "TestRuntime.h"
#include "content/Constants.h"
#include "harness/GameSession.h"
#include "outside/Advertising.h"
#include "outside/Business.h"
#include "platform/audio/AudioSource.h"
#include "platform/foundation/Random.h"
#include "platform/render/RenderSettings.h"
#include "platform/services/LocalAdProvider.h"
#include "platform/services/LocalAnalyticsSink.h"
#include "services/GameStorage.h"
#include "services/Singleton.h"
#include "services/SoundManager.h"

namespace isle {
namespace {

/// "Name: param=type:value, ..." so that a wrong name, order, type or value shows in the failure.
std::string Describe(const std::string& name, const AnalyticsParameters& params) {
  // The stream's default six significant digits make 59.9f print as 59.9 and 0.8f as 0.8, which
  // the expected strings rely on.
  std::ostringstream out;
  out << name << ":";
  for (const auto& p : params) {
    out << " " << p.name << "=";
    // Here v is a const reference, so its type has to be decayed before it is compared; otherwise
    // no is_same test would match and every value would be labelled a string. The last branch
    // takes whatever is left, so a new alternative in the variant needs a branch of its own.
    std::visit(
        [&out](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, std::int32_t>)
            out << "int:" << v;
          else if constexpr (std::is_same_v<T, bool>)
            out << "bool:" << (v ? "true" : "false");
          else if constexpr (std::is_same_v<T, float>)
            out << "float:" << v;
          else
            out << "string:" << v;
        },
        p.value);
  }
  return out.str();
}

// The runtime is declared first because the sink reference is taken from it. The pointers stay
// null until Start has run or a test has built the services itself, so nothing may go through them
// before that.
struct BusinessTest : ::testing::Test {
  test::TestRuntime t;
  LocalAnalyticsSink& sink = t.runtime.Shared<LocalAnalyticsSink>();
  SceneObject* services = nullptr;
  Business* business = nullptr;
  GameStorage* gs = nullptr;

  // With an hour's load time, no requested ad arrives during a test, which keeps the ad flags in
  // the expected events at false.
  BusinessTest() { t.runtime.Shared<LocalAdProvider>().loadSeconds = 3600.0f; }

  // The delay has to be in place before the first frame, because creating the services already
  // starts the initialisation with whatever value the sink holds then.
  void Start(float initializeSeconds) {
    sink.initializeSeconds = initializeSeconds;
    services = &test::GameServices::Build(t.runtime.scene());
    business = services->GetComponent<Business>();
    gs = services->GetComponent<GameStorage>();
    t.Frames(1);
  }
  /// Starts and lets the service's initialisation complete.
  void StartInitialised() {
    Start(0.0f);
    // Waiting for the worker first makes the next frame certain to find the completion ready;
    // without it the outcome would depend on thread timing.
    ASSERT_TRUE(sink.WaitUntilIdle());
    t.Frames(1);
    ASSERT_TRUE(business->fbInitialized);
  }
  // Activations are not among these events; the sink counts them separately, so tests check
  // nActivations for them.
  std::vector<std::string> Sent() const {
    std::vector<std::string> sent;
    for (const auto& e : sink.events()) sent.push_back(Describe(e.name, e.params));
    return sent;
  }
  /// Calls every reporting operation once.
  void ReportEverything() {
    business->OnLevelStart(4, 1);
    // The drops come before the restarts in this call, but the event lists them the other way
    // round: 3, 2 here is expected as nRestarts=2 nDrops=3.
    business->OnLevelComplete(4, 1, true, 3, 2, 59.9f);
    business->OnShowMenu();
    business->OnShowShop(true);
    business->OnShowShop(false);
    business->OnBuyShopItem("Island upgrade", 300);
    business->OnMultiplyGiftReward();
    business->OnGameRated();
    business->OnReviewDialogOpen();
  }
};

TEST_F(BusinessTest, EveryEventCarriesItsParametersInOrderWithTheirTypes) {
  StartInitialised();
  EXPECT_EQ(sink.nActivations(), 1);
  // Sound goes off while vibration stays on, so swapping the two flags would show in the expected
  // strings. The 250 coins come back as Cash.
  gs->SetSoundEnabled(false);
  gs->SetHighQuality(false);
  gs->SetCoins(250);
  t.runtime.Shared<RenderSettings>().renderScale = 0.8f;
  ReportEverything();
  const std::vector<std::string> expected{
      "Start Level: Level=int:13 Area=int:4 Stage=int:1 Sound Enabled=bool:false Vibration Enabled=bool:true "
      "Show Banner ad=bool:false High Quality=bool:false",
      "Complete Level: Level=int:13 Area=int:4 Stage=int:1 nRestarts=int:2 nDrops=int:3 "
      "Sound Enabled=bool:false Vibration Enabled=bool:true Show Interstitial Ad=bool:false "
      "Show Banner ad=bool:false Skipped Level=bool:true FPS=float:59.9 High Quality=bool:false "
      "Render Scale=float:0.8",
      "Show Menu: Sound Enabled=bool:false Vibration Enabled=bool:true",
      "Show Shop: MainButtonClick=bool:true Cash=int:250",
      "Show Shop: MainButtonClick=bool:false Cash=int:250",
      "Buy Shop Item: Item=string:Island upgrade Cost=int:300",
      "Multiply gift reward:",
      "Game rated:",
      "Open Review Dialog:",
  };
  EXPECT_EQ(Sent(), expected);
  // Reporting the rating also stores it, and that is what later holds the prompt back.
  EXPECT_TRUE(gs->wasGameRated());
}

TEST_F(BusinessTest, LevelIsStagePlusAreaTimesStagesPerArea) {
  StartInitialised();
  struct Case {
    int area, stage, level;
  };
  // With three stages to an area, area 25 stage 2 gives 25 * 3 + 2 = 77, and area 1 stage 0
  // follows straight on from area 0 stage 2.
  for (const Case& c : {Case{0, 0, 0}, Case{0, 2, 2}, Case{1, 0, 3}, Case{4, 1, 13}, Case{25, 2, 77}}) {
    business->OnLevelStart(c.area, c.stage);
    const auto& params = sink.events().back().params;
    // The get throws when the parameter holds another type, so this checks the type as well as the
    // number.
    EXPECT_EQ(std::get<std::int32_t>(params[0].value), c.level) << "area " << c.area << " stage " << c.stage;
    EXPECT_EQ(std::get<std::int32_t>(params[1].value), c.area);
    EXPECT_EQ(std::get<std::int32_t>(params[2].value), c.stage);
  }
}

TEST_F(BusinessTest, BeforeInitialisationOnlyTheUngatedEventsAreSent) {
  Start(3600.0f);  // initialisation never completes during the test
  t.Frames(10);
  ASSERT_FALSE(business->fbInitialized);
  gs->SetCoins(7);
  ReportEverything();
  // Of the nine reports only four get through: the start, completion, menu, purchase and gift
  // events are gated and do not show up while the service is still starting.
  const std::vector<std::string> expected{
      "Show Shop: MainButtonClick=bool:true Cash=int:7",
      "Show Shop: MainButtonClick=bool:false Cash=int:7",
      "Game rated:",
      "Open Review Dialog:",
  };
  EXPECT_EQ(Sent(), expected);
  EXPECT_EQ(sink.nActivations(), 0);
}

// The game loads the stored stage in its first frame, long before a real service answers: what it reports
// then waits and goes once, in order, right after the activation, and later events go at once.
TEST_F(BusinessTest, EventsReportedBeforeInitialisationGoOnceItCompletesInTheirOrder) {
  // Start is not used here because it runs a frame, which could already deliver the completion.
  // The test needs the moment when the worker is done but nothing has been pumped.
  sink.initializeSeconds = 0.0f;
  services = &test::GameServices::Build(t.runtime.scene());
  business = services->GetComponent<Business>();
  t.runtime.scene().FlushCreated();  // creation starts the initialisation; no frame has pumped yet
  ASSERT_TRUE(sink.WaitUntilIdle());
  business->OnLevelStart(2, 1);
  business->OnShowShop(true);
  business->OnShowMenu();
  EXPECT_FALSE(business->fbInitialized) << "the completion waits for the pump";
  ASSERT_EQ(sink.events().size(), 1u) << "only the ungated event goes before the service is up";
  t.Frames(1);
  EXPECT_TRUE(business->fbInitialized);
  EXPECT_EQ(sink.nActivations(), 1);
  std::vector<std::string> names;
  for (const auto& e : sink.events()) names.push_back(e.name);
  // Show Shop was reported second but comes first, since it did not wait; the two gated events
  // follow in the order they were reported.
  ASSERT_EQ(names, (std::vector<std::string>{"Show Shop", "Start Level", "Show Menu"}));
  EXPECT_EQ(std::get<std::int32_t>(sink.events()[1].params[1].value), 2);
  EXPECT_EQ(std::get<std::int32_t>(sink.events()[1].params[2].value), 1);
  business->OnLevelStart(0, 0);
  // Three events from before plus this one, recorded without another frame.
  EXPECT_EQ(sink.events().size(), 4u);
  t.Frames(10);
  EXPECT_EQ(sink.events().size(), 4u) << "nothing is sent twice";
  EXPECT_EQ(sink.nActivations(), 1);
}

// A player who comes back to a save: the game loads the stored stage as it starts, before the service is
// up, and that stage's "Start Level" still reaches the analytics file, once, naming the stored stage.
TEST(BusinessLaunchTest, TheStageLoadedAtLaunchIsReportedOnceTheServiceIsUp) {
  test::TempDir dir;
  GameSession::Options options = GameSession::Options::In(dir.path());
  options.prepare = [](Runtime& runtime) {
    runtime.prefs().SetInt("currentArea", 3);
    runtime.prefs().SetInt("currentStage", 1);
  };
  GameSession game(options);
  game.Frames(10);
  ASSERT_TRUE(game.analytics().IsInitialized());
  // Collecting every start, not just looking for one, makes a repeated report fail the comparison
  // too.
  std::vector<std::pair<std::int32_t, std::int32_t>> starts;
  for (const auto& e : game.analytics().events()) {
    if (e.name == "Start Level") {
      starts.emplace_back(std::get<std::int32_t>(e.params[1].value), std::get<std::int32_t>(e.params[2].value));
    }
  }
  EXPECT_EQ(starts, (std::vector<std::pair<std::int32_t, std::int32_t>>{{3, 1}}));
}

TEST(LocalAnalyticsSinkTest, CompletionRunsOnlyFromPumpOnTheCallingThread) {
  test::TestRuntime t;
  LocalAnalyticsSink& sink = t.runtime.Shared<LocalAnalyticsSink>();
  sink.initializeSeconds = 0.0f;
  std::vector<std::thread::id> ranOn;
  sink.Initialize([&ranOn] { ranOn.push_back(std::this_thread::get_id()); });
  ASSERT_TRUE(sink.WaitUntilIdle());
  EXPECT_TRUE(ranOn.empty());
  EXPECT_FALSE(sink.IsInitialized());
  sink.Pump();
  // The second pump shows that a completion already delivered does not run again.
  sink.Pump();
  ASSERT_EQ(ranOn.size(), 1u);
  EXPECT_EQ(ranOn[0], std::this_thread::get_id());
  EXPECT_NE(ranOn[0], sink.workerThreadId());
  EXPECT_TRUE(sink.IsInitialized());
}

TEST(LocalAnalyticsSinkTest, TheFileIsRotatedAtItsLimitKeepingOnePreviousFile) {
  test::TestRuntime t;
  LocalAnalyticsSink& sink = t.runtime.Shared<LocalAnalyticsSink>();
  sink.maxFileBytes = 2000;
  // Even at a modest 50 bytes a line, 300 events come to 15000 bytes, so the 2000 byte limit is
  // passed several times and a second old file would have had the chance to appear.
  for (int i = 0; i < 300; ++i) sink.LogEvent("Start Level", {{"Level", std::int32_t{i}}});
  const auto current = t.dataDir.path() / "analytics.jsonl";
  const auto previous = t.dataDir.path() / "analytics.jsonl.1";
  // This form of file_size throws for a missing file, so both lines also prove that the files
  // exist.
  EXPECT_LE(std::filesystem::file_size(current), 2000u);
  EXPECT_LE(std::filesystem::file_size(previous), 2000u);
  EXPECT_FALSE(std::filesystem::exists(t.dataDir.path() / "analytics.jsonl.2"));
  // Whole lines only, and the newest one last.
  std::ifstream in(current);
  std::string line, last;
  while (std::getline(in, line)) {
    // A line cut in two by the rotation would not parse as JSON.
    EXPECT_TRUE(nlohmann::json::accept(line)) << line;
    last = line;
  }
  EXPECT_EQ(nlohmann::json::parse(last)["params"][0]["value"], 299);
}

TEST_F(BusinessTest, AServiceAlreadyInitialisedIsActivatedAtOnceButGatedEventsAreNeverSent) {
  sink.initializeSeconds = 0.0f;
  // The sink is brought up before Business exists, so Business meets a service that has no
  // completion left to deliver to it.
  sink.Initialize({});
  ASSERT_TRUE(sink.WaitUntilIdle());
  sink.Pump();
  ASSERT_TRUE(sink.IsInitialized());
  Start(0.0f);
  EXPECT_EQ(sink.nActivations(), 1);
  t.Frames(10);
  // Activation happened, yet the flag stays down even after ten frames, so the level start below
  // is not recorded and only the ungated shop event is.
  EXPECT_FALSE(business->fbInitialized);
  business->OnLevelStart(0, 0);
  business->OnShowShop(true);
  ASSERT_EQ(sink.events().size(), 1u);
  EXPECT_EQ(sink.events()[0].name, "Show Shop");
}

TEST_F(BusinessTest, StartAsksForTheFirstAds) {
  Start(0.0f);
  const auto& loads = t.runtime.Shared<LocalAdProvider>().loads();
  ASSERT_EQ(loads.size(), 2u);
  EXPECT_EQ(loads[0].format, AdFormat::INTERSTITIAL);
  EXPECT_EQ(loads[1].format, AdFormat::REWARDED);
}

/// What the rating decision must give for a stage completed in the frame `frame`: the generator reseeded
/// with the frame count, one draw discarded, the next compared with the threshold.
bool ExpectedRatingPrompt(std::int64_t frame) {
  Random expected(static_cast<std::int32_t>(frame));
  expected.Value();
  // The prompt is offered above the constant, so raising it makes prompts rarer: with 0.3, a draw
  // of 0.4 offers one and 0.2 does not.
  return expected.Value() > Constants::SHOW_RATE_US_DIALOG_PROBABILITY;
}

TEST_F(BusinessTest, RatingPromptFollowsTheReseededGeneratorOnLastStagesOnly) {
  StartInitialised();
  int nOffered = 0;
  int nWithheld = 0;
  for (int i = 0; i < 150; ++i) {
    t.Frames(1);
    const std::int64_t frame = t.runtime.clock().frameCount();
    // An earlier offer would survive these stages, so expecting false depends on the previous
    // round having read the flag and cleared it.
    for (int stage : {0, 1}) {
      business->OnLevelComplete(2, stage, false, 0, 0, 60.0f);
      EXPECT_FALSE(business->ShouldShowRateUsDialog()) << "stage " << stage << " frame " << frame;
    }
    business->OnLevelComplete(2, 2, false, 0, 0, 60.0f);
    const bool expected = ExpectedRatingPrompt(frame);
    // Reading the answer also clears it, which is why the next line expects false whatever came
    // out here.
    ASSERT_EQ(business->ShouldShowRateUsDialog(), expected) << "frame " << frame;
    EXPECT_FALSE(business->ShouldShowRateUsDialog()) << "answered once";
    (expected ? nOffered : nWithheld)++;
  }
  // Both outcomes occurred, so the comparison above was not trivially one-sided.
  EXPECT_GT(nOffered, nWithheld);
  EXPECT_GT(nWithheld, 0);
}

TEST_F(BusinessTest, TheFlagWaitsThroughLaterStagesAndNeverComesAfterRating) {
  StartInitialised();
  // Find a frame whose last stage offers the prompt.
  while (!ExpectedRatingPrompt(t.runtime.clock().frameCount())) t.Frames(1);
  business->OnLevelComplete(0, 2, false, 0, 0, 60.0f);
  t.Frames(1);
  business->OnLevelComplete(1, 0, false, 0, 0, 60.0f);  // a first stage leaves the flag as it was
  EXPECT_TRUE(business->ShouldShowRateUsDialog());

  business->OnGameRated();
  // Each frame brings a new seed, so fifty of them give the draw many chances to offer a prompt if
  // the stored rating were ignored.
  for (int i = 0; i < 50; ++i) {
    t.Frames(1);
    business->OnLevelComplete(3, 2, false, 0, 0, 60.0f);
    ASSERT_FALSE(business->ShouldShowRateUsDialog()) << "after rating, frame " << t.runtime.clock().frameCount();
  }
}

// Every completion reseeds from the frame count, even for stage 0, so the next value anyone draws
// is fixed: the seed's second after stage 0, its third after stage 2. One more or one fewer draw
// inside OnLevelComplete shifts what later users of the generator get.
TEST_F(BusinessTest, ACompletedStageReseedsTheSharedGenerator) {
  StartInitialised();
  t.Frames(41);
  for (int stage : {0, 2}) {
    const std::int64_t frame = t.runtime.clock().frameCount();
    business->OnLevelComplete(0, stage, false, 0, 0, 60.0f);
    Random expected(static_cast<std::int32_t>(frame));
    expected.Value();                  // discarded by the reseed
    if (stage == 2) expected.Value();  // the rating decision's draw
    EXPECT_EQ(t.runtime.random().Value(), expected.Value()) << "stage " << stage;
  }
}

TEST_F(BusinessTest, EventsAreWrittenAsJsonLinesWithTypedParameters) {
  StartInitialised();
  t.Frames(28);  // 30 frames of 1/60 s: half a second of real time
  business->OnLevelComplete(4, 1, false, 0, 1, 59.9f);
  business->OnBuyShopItem("Base colour", 150);
  business->OnGameRated();

  // Read while the run goes on: each line is on disk as soon as it is written.
  std::ifstream in(t.dataDir.path() / "analytics.jsonl");
  ASSERT_TRUE(in) << "analytics.jsonl was not created";
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // One line for the activation, then one for each of the three reports.
  ASSERT_EQ(lines.size(), 4u);

  const auto activation = nlohmann::json::parse(lines[0]);
  EXPECT_EQ(activation.value("activateApp", false), true);
  EXPECT_FALSE(activation.contains("name"));

  // Key order has to be checked on the raw text, because the parsed object sorts its keys.
  // Searching backwards from position 0 can only match at the very start.
  EXPECT_EQ(lines[1].rfind("{\"time\":", 0), 0u) << "time, name, params in this order: " << lines[1];
  // Widened to a double before printing, 59.9f would come out as 59.900001525878906.
  EXPECT_NE(lines[1].find("\"value\":59.9}"), std::string::npos) << "a float is written as itself: " << lines[1];
  const auto complete = nlohmann::json::parse(lines[1]);
  ASSERT_TRUE(complete.contains("time") && complete.contains("name") && complete.contains("params")) << lines[1];
  EXPECT_NEAR(complete["time"].get<double>(), 0.5, 1e-4);
  EXPECT_EQ(complete["name"], "Complete Level");
  ASSERT_EQ(complete["params"].size(), 13u);
  EXPECT_EQ(complete["params"][0], nlohmann::json::parse(R"({"name": "Level", "type": "int", "value": 13})"));
  EXPECT_EQ(complete["params"][5],
            nlohmann::json::parse(R"({"name": "Sound Enabled", "type": "bool", "value": true})"));
  EXPECT_EQ(complete["params"][10]["name"], "FPS");
  EXPECT_EQ(complete["params"][10]["type"], "float");
  EXPECT_EQ(complete["params"][12]["name"], "Render Scale");

  const auto buy = nlohmann::json::parse(lines[2]);
  EXPECT_EQ(buy["params"], nlohmann::json::parse(R"([{"name": "Item", "type": "string", "value": "Base colour"},
                                                       {"name": "Cost", "type": "int", "value": 150}])"));
  const auto rated = nlohmann::json::parse(lines[3]);
  EXPECT_EQ(rated["name"], "Game rated");
  // An event without parameters still carries an empty array, so a reader can count on the key.
  EXPECT_EQ(rated["params"], nlohmann::json::array());
}

}  // namespace
}  // namespace isle
