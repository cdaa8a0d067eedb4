// A program with a data race on purpose, run by the ThreadSanitizer build's tsan_reports_a_race test: the
// threaded parts' tests passing there means something only if a race would have been reported.
#include <cstdio>
#include <thread>

namespace {
int shared = 0;  // written by two threads without a lock
}

int main() {
  std::thread other([] { ++shared; });
  ++shared;
  other.join();
  std::printf("race probe: %d\n", shared);
  return 0;
}
