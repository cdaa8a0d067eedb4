#include "platform/os/QuitSignal.h"

#include <atomic>
#include <csignal>

namespace isle {

namespace {

// Lock-free, so that the handler may set it on whichever thread the signal lands, async-signal-safely.
std::atomic<int> received{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void OnQuitSignal(int signal) { received.store(signal, std::memory_order_relaxed); }

}  // namespace

void QuitSignal::Install() {
  struct sigaction action {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  // Reset on entry: a second signal does what it would have done without us. Restarted system calls keep
  // a read or a write that the signal lands in from failing.
  action.sa_flags = static_cast<int>(SA_RESETHAND | SA_RESTART);
  // Installed before SDL starts, which then leaves these signals to us (it takes only unhandled ones).
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

int QuitSignal::Received() { return received.load(std::memory_order_relaxed); }

const char* QuitSignal::Name(int signal) {
  switch (signal) {
    case SIGTERM:
      return "SIGTERM";
    case SIGINT:
      return "SIGINT";
    default:
      return "a signal";
  }
}

}  // namespace isle
