/*
 * Checks the two-way hand-off of a ServiceThread: a job given to Post runs away from the main
 * loop, and whatever it sends back with PostToMain waits until the test's own thread calls Pump.
 * Because of that, the counters and vectors changed inside those callbacks are plain variables
 * with no lock. The tests cover order, callbacks that queue more callbacks, several posting
 * threads at once, and destruction with work still queued.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "platform/foundation/ServiceThread.h"

// The worker of the outside services and its way back to the main loop; the ThreadSanitizer build runs
// these with the other threaded parts.
namespace isle {
namespace {

using namespace std::chrono_literals;

TEST(ServiceThreadTest, JobsDueTogetherRunInPostOrderAndReportOnlyThroughPump) {
  ServiceThread thread;
  std::vector<int> order;
  for (int i = 0; i < 100; ++i) {
    thread.Post(0.0f, [&thread, &order, i] { thread.PostToMain([&order, i] { order.push_back(i); }); });
  }
  // Once this returns true all 100 jobs have run, yet order is still empty, since each job only
  // queued a notification.
  ASSERT_TRUE(thread.WaitUntilIdle(5s));
  EXPECT_TRUE(order.empty());
  EXPECT_EQ(thread.pendingNotifications(), 100u);
  thread.Pump();
  ASSERT_EQ(order.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
}

TEST(ServiceThreadTest, ANotificationQueuedDuringPumpWaitsForTheNextPump) {
  ServiceThread thread;
  int nRuns = 0;
  thread.PostToMain([&] {
    ++nRuns;
    // A Pump that drained until the queue was empty would run this inner callback too and give 2
    // after the first call.
    thread.PostToMain([&] { ++nRuns; });
  });
  thread.Pump();
  EXPECT_EQ(nRuns, 1);
  thread.Pump();
  EXPECT_EQ(nRuns, 2);
}

TEST(ServiceThreadTest, ManyThreadsPostWhileTheMainLoopPumps) {
  ServiceThread thread;
  constexpr int THREADS = 4, JOBS_EACH = 300;
  int nDone = 0;  // main loop only
  const auto mainId = std::this_thread::get_id();
  std::atomic<bool> offMain{false};
  std::vector<std::thread> posters;
  for (int t = 0; t < THREADS; ++t) {
    posters.emplace_back([&, t] {
      for (int i = 0; i < JOBS_EACH; ++i) {
        // The delays cycle through 0, 1 and 2 ms, shifted by t, so jobs from different posters
        // fall due interleaved.
        thread.Post(static_cast<float>((i + t) % 3) * 0.001f, [&] {
          thread.PostToMain([&] {
            if (std::this_thread::get_id() != mainId) offMain = true;
            ++nDone;
          });
        });
      }
    });
  }
  // The deadline turns a lost notification into a wrong count, short of 1200, instead of an
  // endless loop.
  const auto until = std::chrono::steady_clock::now() + 20s;
  while (nDone < THREADS * JOBS_EACH && std::chrono::steady_clock::now() < until) {
    thread.Pump();
    std::this_thread::sleep_for(100us);
  }
  for (auto& poster : posters) poster.join();
  EXPECT_EQ(nDone, THREADS * JOBS_EACH);
  EXPECT_FALSE(offMain);
}

TEST(ServiceThreadTest, EndingWithJobsPendingDropsThemWithoutRunningThem) {
  auto capture = std::make_shared<int>(0);
  bool ran = false;
  {
    ServiceThread thread;
    thread.Post(30.0f, [capture, &ran] { ran = true; });
    thread.PostToMain([capture, &ran] { ran = true; });
    // Three owners: the local, the pending job and the queued notification. Destroying the thread
    // must release the last two.
    EXPECT_EQ(capture.use_count(), 3);
    EXPECT_TRUE(thread.WaitUntilIdle(10ms));  // a job due later is not waited for
  }
  EXPECT_FALSE(ran);
  EXPECT_EQ(capture.use_count(), 1);
}

}  // namespace
}  // namespace isle
