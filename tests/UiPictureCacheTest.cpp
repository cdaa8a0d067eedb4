// Where the screens' pictures go in their cache, and how it makes room: no GL context needed.
#include <gtest/gtest.h>

#include <vector>

#include <glm/common.hpp>

#include "platform/gl/UiPictureCache.h"

namespace isle {
namespace {

constexpr Color BLUE{0.27f, 0.55f, 0.93f, 1.0f};
constexpr Color GOLD{1.0f, 0.84f, 0.2f, 1.0f};

glm::vec2 ReachOf(glm::vec2 half) { return half + glm::vec2(0.5f * std::min(half.x, half.y) + 1.0f); }

const UiPictureCache::Cell* Find(UiPictureCache& cache, int picture, float half, const Color& color = BLUE,
                                 glm::vec2 phase = {0.0f, 0.0f}) {
  return cache.Find(picture, glm::vec2(half), ReachOf(glm::vec2(half)), phase, color);
}

bool Overlap(const UiPictureCache::Cell& a, const UiPictureCache::Cell& b) {
  return a.min.x < b.min.x + b.size.x && b.min.x < a.min.x + a.size.x && a.min.y < b.min.y + b.size.y &&
         b.min.y < a.min.y + a.size.y;
}

TEST(UiPictureCacheTest, APictureIsPlacedOnceAndEveryOtherLookGetsACellOfItsOwn) {
  UiPictureCache cache;
  cache.BeginFrame();
  const UiPictureCache::Cell* first = Find(cache, 3, 40.0f);
  ASSERT_NE(first, nullptr);
  const UiPictureCache::Cell kept = *first;
  // The same picture, size and colour, whatever its alpha (a fade multiplies it when drawn).
  Color faded = BLUE;
  faded.a = 0.3f;
  cache.BeginFrame();
  const UiPictureCache::Cell* again = Find(cache, 3, 40.0f, faded);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->min, kept.min);
  EXPECT_EQ(cache.nPlaced(), 1u);

  // Anything the picture's pixels depend on is another cell.
  std::vector<UiPictureCache::Cell> cells{kept};
  struct Other {
    int picture;
    float half;
    Color color;
    glm::vec2 phase;
  };
  for (const Other& o :
       {Other{4, 40.0f, BLUE, {0.0f, 0.0f}}, Other{3, 40.5f, BLUE, {0.0f, 0.0f}}, Other{3, 40.0f, GOLD, {0.0f, 0.0f}},
        Other{3, 40.0f, BLUE, {0.5f, 0.0f}}, Other{3, 40.0f, BLUE, {0.0f, 0.5f}}, Other{3, 40.0f, BLUE, {1.0f, 0.0f}},
        Other{3, 40.0f, BLUE, {1.5f, 1.0f}}}) {
    const UiPictureCache::Cell* cell = Find(cache, o.picture, o.half, o.color, o.phase);
    ASSERT_NE(cell, nullptr);
    cells.push_back(*cell);
  }
  EXPECT_EQ(cache.nPlaced(), cells.size());
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const UiPictureCache::Cell& c = cells[i];
    EXPECT_GE(c.min.x, 0);
    EXPECT_GE(c.min.y, 0);
    EXPECT_LE(c.min.x + c.size.x, cache.size());
    EXPECT_LE(c.min.y + c.size.y, cache.size());
    // Room for the picture's reach and a clear border round it, the centre a whole or half texel in.
    for (int axis = 0; axis < 2; ++axis) {
      EXPECT_GE(c.center[axis] - c.reach[axis], static_cast<float>(c.min[axis]) + 1.0f);
      EXPECT_LE(c.center[axis] + c.reach[axis], static_cast<float>(c.min[axis] + c.size[axis]) - 1.0f);
    }
    for (std::size_t j = i + 1; j < cells.size(); ++j) EXPECT_FALSE(Overlap(c, cells[j])) << i << " and " << j;
  }
  // Cells start on even texels, their centres the phase from an even texel corner.
  for (const UiPictureCache::Cell& c : cells) {
    EXPECT_EQ(c.min.x % 2, 0);
    EXPECT_EQ(c.min.y % 2, 0);
  }
  const auto phaseOf = [](const UiPictureCache::Cell& c) { return c.center - 2.0f * glm::floor(c.center * 0.5f); };
  EXPECT_EQ(phaseOf(cells[0]), glm::vec2(0.0f, 0.0f));
  EXPECT_EQ(phaseOf(cells[4]), glm::vec2(0.5f, 0.0f));
  EXPECT_EQ(phaseOf(cells[5]), glm::vec2(0.0f, 0.5f));
  EXPECT_EQ(phaseOf(cells[7]), glm::vec2(1.5f, 1.0f));

  bool cleared = false;
  EXPECT_EQ(cache.TakeQueued(cleared).size(), cells.size()) << "every new cell is to be drawn";
  EXPECT_TRUE(cleared) << "into a texture cleared first";
  EXPECT_TRUE(cache.TakeQueued(cleared).empty());
  EXPECT_FALSE(cleared);
}

TEST(UiPictureCacheTest, AFullCacheDropsWhatOtherScreensLeftAndGrowsOnlyForWhatOneFrameShows) {
  UiPictureCache cache;
  // Screens come and go, each with pictures of its own: the old ones are dropped, the texture stays.
  int picture = 0;
  for (int screen = 0; screen < 20; ++screen) {
    cache.BeginFrame();
    for (int i = 0; i < 4; ++i) {
      if (Find(cache, picture + i, 40.0f) == nullptr) {
        ASSERT_TRUE(cache.full());
        EXPECT_TRUE(cache.MakeRoom());
        cache.BeginFrame();
        for (int j = 0; j <= i; ++j) ASSERT_NE(Find(cache, picture + j, 40.0f), nullptr);
      }
    }
    picture += 4;
  }
  EXPECT_EQ(cache.size(), UiPictureCache::INITIAL_SIZE);
  EXPECT_LT(cache.nCells(), 4u * 20u);

  // One frame with more than half the texture's worth of pictures: it grows.
  cache.MakeRoom();
  cache.BeginFrame();
  int n = 0;
  while (Find(cache, 1000 + n, 40.0f) != nullptr) ++n;
  EXPECT_TRUE(cache.MakeRoom());
  EXPECT_EQ(cache.size(), 2 * UiPictureCache::INITIAL_SIZE);
  cache.BeginFrame();
  for (int i = 0; i <= n; ++i) EXPECT_NE(Find(cache, 1000 + i, 40.0f), nullptr) << i;
  bool cleared = false;
  EXPECT_EQ(cache.TakeQueued(cleared).size(), static_cast<std::size_t>(n + 1)) << "only this frame's come back";
  EXPECT_TRUE(cleared);
}

TEST(UiPictureCacheTest, WhatNoTextureCanHoldIsLeftToTheCallerAndTheRestIsKept) {
  UiPictureCache cache;
  cache.BeginFrame();
  ASSERT_NE(Find(cache, 0, 40.0f), nullptr);
  // Larger than the largest texture: no room, and making room cannot help.
  EXPECT_EQ(Find(cache, 1, 0.6f * UiPictureCache::MAX_SIZE), nullptr);
  EXPECT_TRUE(cache.full());
  while (cache.size() < UiPictureCache::MAX_SIZE) {
    ASSERT_TRUE(cache.MakeRoom());
    cache.BeginFrame();
    ASSERT_NE(Find(cache, 0, 40.0f), nullptr);
    EXPECT_EQ(Find(cache, 1, 0.6f * UiPictureCache::MAX_SIZE), nullptr);
  }
  EXPECT_FALSE(cache.MakeRoom());
  EXPECT_FALSE(cache.full()) << "asked once a frame, not again until the next";
  EXPECT_EQ(cache.nCells(), 1u) << "the picture that fits stays";
  const std::size_t placed = cache.nPlaced();
  cache.BeginFrame();
  EXPECT_NE(Find(cache, 0, 40.0f), nullptr);
  EXPECT_EQ(cache.nPlaced(), placed) << "and is not drawn again";
}

}  // namespace
}  // namespace isle
