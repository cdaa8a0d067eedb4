/*
 * Runs delayed jobs and carries their notifications back to the main loop. Post files a job under
 * its due time, Run takes the earliest once it is due, and what the job hands to PostToMain waits
 * in the outbox for Pump. Queue and outbox have a mutex each, and neither is held while a job or
 * notification runs, so both may post again. The Emscripten build has no worker; Pump and
 * WaitUntilIdle run due jobs through RunDue instead.
 */
#include "platform/foundation/ServiceThread.h"

#include <utility>

namespace isle {

#ifdef __EMSCRIPTEN__
ServiceThread::ServiceThread() = default;

ServiceThread::~ServiceThread() = default;
#else
ServiceThread::ServiceThread() : _worker([this] { Run(); }) {}

ServiceThread::~ServiceThread() {
  {
    const std::lock_guard lock(_jobsMutex);
    // Set under the lock, so the worker cannot miss the wake-up between testing the flag and
    // starting to wait.
    _stopping = true;
  }
  _wake.notify_all();
  // A job already running is waited for, so a long one delays destruction.
  _worker.join();
}
#endif

void ServiceThread::Post(float seconds, Job job) {
  // A negative or NaN delay counts as 0.
  const auto delay = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(seconds > 0.0f ? static_cast<double>(seconds) : 0.0));
  {
    const std::lock_guard lock(_jobsMutex);
    _jobs.emplace(std::chrono::steady_clock::now() + delay, std::move(job));
  }
#ifndef __EMSCRIPTEN__
  // The new job may be due before the one the worker is sleeping towards, so it has to look at the
  // queue again.
  _wake.notify_all();
#endif
}

void ServiceThread::PostToMain(Job notification) {
  const std::lock_guard lock(_outboxMutex);
  _outbox.push_back(std::move(notification));
}

void ServiceThread::Pump() {
#ifdef __EMSCRIPTEN__
  RunDue(std::chrono::steady_clock::now());
#endif
  std::vector<Job> due;
  {
    const std::lock_guard lock(_outboxMutex);
    due.swap(_outbox);
  }
  for (auto& notification : due) notification();
}

bool ServiceThread::WaitUntilIdle(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
#ifdef __EMSCRIPTEN__
  // With no worker to wait for, the wait is spent running the jobs as they fall due.
  for (auto now = std::chrono::steady_clock::now(); now <= deadline; now = std::chrono::steady_clock::now()) {
    RunDue(now);
    const std::lock_guard lock(_jobsMutex);
    if (_jobs.empty() || _jobs.begin()->first > deadline) return true;
  }
  const std::lock_guard lock(_jobsMutex);
  return _jobs.empty() || _jobs.begin()->first > deadline;
#else
  std::unique_lock lock(_jobsMutex);
  // The queue alone is not enough: Run erases a job before calling it, so only _running shows that
  // it is still at work.
  return _idle.wait_until(lock, deadline,
                          [this, deadline] { return !_running && (_jobs.empty() || _jobs.begin()->first > deadline); });
#endif
}

std::size_t ServiceThread::pendingNotifications() const {
  const std::lock_guard lock(_outboxMutex);
  return _outbox.size();
}

#ifdef __EMSCRIPTEN__
void ServiceThread::RunDue(std::chrono::steady_clock::time_point now) {
  for (;;) {
    Job job;
    {
      const std::lock_guard lock(_jobsMutex);
      if (_jobs.empty() || _jobs.begin()->first > now) return;
      job = std::move(_jobs.begin()->second);
      _jobs.erase(_jobs.begin());
    }
    // A job may post more jobs; those due already run in this same pass, as a worker would run them.
    job();
  }
}
#else
void ServiceThread::Run() {
  std::unique_lock lock(_jobsMutex);
  while (!_stopping) {
    if (_jobs.empty()) {
      _wake.wait(lock);
      continue;
    }
    const auto next = _jobs.begin();
    const auto due = next->first;
    if (std::chrono::steady_clock::now() < due) {
      // Ends early when a job is posted or the thread is stopping; the loop then checks everything
      // afresh.
      _wake.wait_until(lock, due);
      continue;
    }
    Job job = std::move(next->second);
    _jobs.erase(next);
    _running = true;
    lock.unlock();
    job();
    job = nullptr;  // the job's captures go on the worker, before the worker reports itself idle
    lock.lock();
    _running = false;
    _idle.notify_all();
  }
}

#endif

}  // namespace isle
