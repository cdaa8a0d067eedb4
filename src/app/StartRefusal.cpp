#include "app/StartRefusal.h"

#include <cstdio>

#include <SDL.h>

namespace isle {

namespace {
// What scripts and the second copy's caller read to tell a refused start from a failed one.
constexpr int REFUSED_STATUS = 3;
}  // namespace

int RefuseToStart(const std::string& why, bool tellInABox) {
  const std::string message = "islestack: " + why;
  std::fprintf(stderr, "%s\n", message.c_str());
  if (tellInABox) SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Islestack", message.c_str(), nullptr);
  return REFUSED_STATUS;
}

}  // namespace isle
