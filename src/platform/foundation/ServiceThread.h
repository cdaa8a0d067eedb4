#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace isle {

/// The thread of a local stand-in for an outside service, and the queue that brings what the service
/// reports back onto the main loop. Outside services answer on threads of their own, while the game's code
/// runs on the main loop only: so a job runs on the worker and posts its notification, and the notification
/// runs in Pump(), which the component owning the service calls once per frame.
/// The browser build has no threads: there the jobs run on the main loop too, in Pump() once they fall due,
/// before the notifications; what callers see is the same order and the same real-time delays.
class ServiceThread {
 public:
  using Job = std::function<void()>;

  /// Starts the worker.
  ServiceThread();
  ServiceThread(const ServiceThread&) = delete;
  ServiceThread& operator=(const ServiceThread&) = delete;
  /// Stops and joins the worker. Jobs not yet run and notifications not yet pumped are dropped.
  ~ServiceThread();

  /// Runs `job` on the worker after `seconds` of real time (at once when 0 or less). Jobs due at the same
  /// moment run in the order posted. Any thread.
  void Post(float seconds, Job job);
  /// Queues `notification` for the next Pump. Any thread; this is how a job reports.
  void PostToMain(Job notification);
  /// Runs the queued notifications in the order queued. Main loop only. Notifications queued while it
  /// runs (a handler that starts a new request, say) wait for the next Pump.
  void Pump();

  /// Blocks until the worker has run every job that falls due within `timeout`; false when one is still
  /// waiting or running when it has passed. Jobs due later are not waited for. Headless runs and tests step
  /// frames far faster than real time and use this to let the worker catch up.
  bool WaitUntilIdle(std::chrono::milliseconds timeout);
  /// Notifications waiting for Pump.
  std::size_t pendingNotifications() const;
  /// The worker's id, so tests can tell which thread ran a handler.
#ifdef __EMSCRIPTEN__
  std::thread::id workerId() const { return _mainThread; }
#else
  std::thread::id workerId() const { return _worker.get_id(); }
#endif

 private:
#ifdef __EMSCRIPTEN__
  /// Runs the jobs due by `now`, in order.
  void RunDue(std::chrono::steady_clock::time_point now);
#else
  void Run();
#endif

  mutable std::mutex _jobsMutex;
  std::multimap<std::chrono::steady_clock::time_point, Job> _jobs;  ///< by due time; ties keep post order
#ifndef __EMSCRIPTEN__
  std::condition_variable _wake;
  std::condition_variable _idle;
  bool _running = false;
  bool _stopping = false;
#endif

  mutable std::mutex _outboxMutex;
  std::vector<Job> _outbox;

#ifdef __EMSCRIPTEN__
  std::thread::id _mainThread = std::this_thread::get_id();
#else
  std::thread _worker;  ///< last, so it starts after the state above exists
#endif
};

}  // namespace isle
