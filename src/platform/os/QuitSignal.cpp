#include "platform/os/QuitSignal.h"

#include <atomic>
#include <csignal>
#include <cstdint>
#include <ctime>

namespace isle {

namespace {

constexpr int QUIT_SIGNALS[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};

// Lock-free, so that the handler may set them on whichever thread the signal lands, async-signal-safely.
std::atomic<int> received{0};
std::atomic<std::int64_t> firstAtMs{0};
static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<std::int64_t>::is_always_lock_free);

std::int64_t MonotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);  // async-signal-safe
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

extern "C" void OnQuitSignal(int signal) {
  const std::int64_t now = MonotonicMs();
  // The time first, so that a signal landing on another thread at once never sees a quit without it.
  std::int64_t unset = 0;
  firstAtMs.compare_exchange_strong(unset, now, std::memory_order_relaxed);
  int expected = 0;
  if (received.compare_exchange_strong(expected, signal, std::memory_order_relaxed)) return;
  // A signal that follows within the grace time is the same request again (a terminal sends SIGINT to the
  // whole group, `timeout` sends SIGTERM twice); only a later one means the quit hangs, and ends the process.
  if (now - firstAtMs.load(std::memory_order_relaxed) < QuitSignal::REPEAT_GRACE_MS) return;
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

}  // namespace

void QuitSignal::Install() {
  struct sigaction action {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  // Restarted system calls keep a read or a write that the signal lands in from failing.
  action.sa_flags = static_cast<int>(SA_RESTART);
  // Installed before SDL starts, which then leaves these signals to us (it takes only unhandled ones).
  for (const int signal : QUIT_SIGNALS) sigaction(signal, &action, nullptr);
}

int QuitSignal::Received() { return received.load(std::memory_order_relaxed); }

const char* QuitSignal::Name(int signal) {
  switch (signal) {
    case SIGTERM:
      return "SIGTERM";
    case SIGINT:
      return "SIGINT";
    case SIGHUP:
      return "SIGHUP";
    case SIGQUIT:
      return "SIGQUIT";
    default:
      return "a signal";
  }
}

}  // namespace isle
