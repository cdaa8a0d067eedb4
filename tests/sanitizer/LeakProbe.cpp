// A program that leaks on purpose, run by the sanitize build's sanitizer_reports_a_leak test with the
// suite's own suppressions: the leak check must still report a leak made by our code while the GL driver
// is loaded, or the suppressions hide too much.
#include <cstdio>
#include <string>

#include "platform/gl/GlContext.h"

namespace {
// Not inlined, so the leak's stack names this function.
[[gnu::noinline]] char* LeakOnPurpose() {
  auto* bytes = new char[4096];
  bytes[0] = 1;
  return bytes;
}
}  // namespace

int main() {
  auto context = isle::GlContext::CreateHidden({64, 64});
  if (!context) std::fprintf(stderr, "leak probe: no GL context (%s); leaking without one\n", context.error().c_str());
  char* volatile leaked = LeakOnPurpose();
  leaked = nullptr;
  if (context) context->reset();
  std::puts("leak probe: leaked 4096 bytes");
  return 0;
}
