// Preloaded into the game by a test: a file system without locks, as some network ones are, where every
// flock fails with ENOLCK.
#include <cerrno>

extern "C" int flock(int, int) {
  errno = ENOLCK;
  return -1;
}
