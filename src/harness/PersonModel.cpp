#include "harness/PersonModel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "content/Constants.h"
#include "core/GameRenderer.h"
#include "platform/foundation/Random.h"

namespace isle {

namespace {

using Type = Constants::ObjectType;

// Human ranges, from a beginner (skill 0) to an expert (skill 1): each player's timing scatter is drawn
// between the two ends of its range, and so is the reaction.
constexpr float TIMING_LOW_BEGINNER = 0.045f;
constexpr float TIMING_HIGH_BEGINNER = 0.075f;
constexpr float TIMING_LOW_EXPERT = 0.025f;
constexpr float TIMING_HIGH_EXPERT = 0.045f;
constexpr float REACTION_LOW_BEGINNER = 0.30f;
constexpr float REACTION_HIGH_BEGINNER = 0.45f;
constexpr float REACTION_LOW_EXPERT = 0.18f;
constexpr float REACTION_HIGH_EXPERT = 0.28f;
constexpr float HABIT_SPREAD = 0.012f;  // s, standard deviation of the habit between players
// units: how far off a player judges the middle of a top, from a sharp eye to a careless one.
constexpr float JUDGE_LOW = 0.03f;
constexpr float JUDGE_HIGH = 0.09f;
constexpr float LAPSE_BEGINNER = 0.012f;
constexpr float LAPSE_EXPERT = 0.004f;
// A lapse: the tap comes this much early or late on top of the usual scatter.
constexpr float LAPSE_LOW = 0.10f;
constexpr float LAPSE_HIGH = 0.20f;

// A spot this far inside the sweep's turn is always reached.
constexpr float AIM_LIMIT = GameRenderer::SWEEP_BOUND - 0.2f;
// Offered objects at least this wide (half width) are beams: a player lays them across two tops.
constexpr float BEAM_HALF_WIDTH = 0.9f;
// Two tops closer than this in height carry a beam laid across them.
constexpr float BEAM_HEIGHT_STEP = 0.35f;
// units a player leaves between an object and one set down beside it.
constexpr float BESIDE_GAP = 0.3f;

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

float Normal(Random& random) {
  // Box-Muller; the first draw is kept off 0 so that the logarithm stays finite.
  const float u = std::max(random.Value(), 1e-6f);
  const float v = random.Value();
  return std::sqrt(-2.0f * std::log(u)) * std::cos(2.0f * std::numbers::pi_v<float> * v);
}

// Tall narrow pieces that come in pairs under a beam: set the second beside the first, never on it.
bool IsPillar(std::int32_t kind) {
  switch (static_cast<Type>(kind)) {
    case Type::GREEK_COLUMN:
    case Type::CHESS_PIECE_WHITE:
    case Type::CHESS_PIECE_BLACK:
    case Type::STATUE_APHRODITE:
      return true;
    default:
      return false;
  }
}

bool SamePair(std::int32_t a, std::int32_t b) {
  const auto chess = [](std::int32_t k) {
    return k == static_cast<std::int32_t>(Type::CHESS_PIECE_WHITE) ||
           k == static_cast<std::int32_t>(Type::CHESS_PIECE_BLACK);
  };
  return a == b || (chess(a) && chess(b));
}

}  // namespace

bool PersonModel::HasFlatTop(std::int32_t kind) {
  switch (static_cast<Type>(kind)) {
    case Type::ROCK:
    case Type::ICE_CREAM:
    case Type::LAMPPOST:
    case Type::STATUE_APHRODITE:
    case Type::CHESS_PIECE_WHITE:
    case Type::CHESS_PIECE_BLACK:
    case Type::GREEK_ROOF:
      return false;
    default:
      return true;
  }
}

PersonModel::Habits PersonModel::DrawPlayer(Random& random, float skill) {
  skill = std::clamp(skill, 0.0f, 1.0f);
  Habits h;
  h.timingError = random.Range(Lerp(TIMING_LOW_BEGINNER, TIMING_LOW_EXPERT, skill),
                               Lerp(TIMING_HIGH_BEGINNER, TIMING_HIGH_EXPERT, skill));
  h.timingBias = HABIT_SPREAD * Normal(random);
  h.reaction = random.Range(Lerp(REACTION_LOW_BEGINNER, REACTION_LOW_EXPERT, skill),
                            Lerp(REACTION_HIGH_BEGINNER, REACTION_HIGH_EXPERT, skill));
  h.judgeError = random.Range(JUDGE_LOW, JUDGE_HIGH);
  h.lapseChance = Lerp(LAPSE_BEGINNER, LAPSE_EXPERT, skill);
  return h;
}

float PersonModel::TapError(const Habits& habits, Random& random) {
  float error = habits.timingBias + habits.timingError * Normal(random);
  if (random.Value() < habits.lapseChance) {
    const float off = random.Range(LAPSE_LOW, LAPSE_HIGH);
    error += random.Value() < 0.5f ? -off : off;
  }
  return error;
}

DropPlanner::Candidate PersonModel::Choose(const std::vector<DropPlanner::Top>& tops, std::int32_t offered,
                                           float offeredHalfWidth) {
  const auto at = [](float x, std::optional<std::int32_t> kind) {
    return DropPlanner::Candidate{std::clamp(x, -AIM_LIMIT, AIM_LIMIT), kind};
  };
  if (tops.empty()) return at(0.0f, std::nullopt);
  // Beside `t`, on what it stands on, on the side with more room.
  const auto beside = [&](const DropPlanner::Top& t) {
    const float apart = t.halfWidth + offeredHalfWidth + BESIDE_GAP;
    // Towards the middle of what it stands on; from a centred piece, towards the island's middle.
    constexpr float CENTRED = 0.05f;
    const float from = std::abs(t.x - t.standsOnX) > CENTRED ? t.x - t.standsOnX : t.x;
    const float side = from > 0.0f ? -1.0f : 1.0f;
    return at(t.x + side * apart, t.standsOn);
  };
  // A beam goes across the highest two neighbouring tops of about one height that it can span.
  if (offeredHalfWidth >= BEAM_HALF_WIDTH) {
    for (std::size_t i = 0; i < tops.size(); ++i) {
      for (std::size_t j = i + 1; j < tops.size(); ++j) {
        const DropPlanner::Top& a = tops[i];
        const DropPlanner::Top& b = tops[j];
        if (std::abs(a.y - b.y) > BEAM_HEIGHT_STEP) continue;
        if (std::abs(a.x - b.x) * 0.5f + 0.3f > offeredHalfWidth) continue;
        return at(0.5f * (a.x + b.x), a.kind);
      }
    }
  }
  const DropPlanner::Top& highest = tops.front();
  // The second of a pair goes beside the first, as long as nothing as high stands beside it yet.
  if (IsPillar(offered) && IsPillar(highest.kind) && SamePair(offered, highest.kind)) {
    const bool alone = std::none_of(tops.begin() + 1, tops.end(), [&](const DropPlanner::Top& t) {
      return std::abs(t.y - highest.y) <= BEAM_HEIGHT_STEP;
    });
    if (alone) return beside(highest);
  }
  for (const DropPlanner::Top& t : tops) {
    if (HasFlatTop(t.kind)) return at(t.x, t.kind);
  }
  return beside(highest);
}

}  // namespace isle
