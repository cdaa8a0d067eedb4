// The translation table on any bytes: a table that loads, or a message, never a crash; lookups on a table
// that did not load give the key back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzRuntime.h"
#include "platform/os/Localization.h"
#include "platform/os/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace isle;
  Runtime& runtime = fuzz::SharedRuntime();
  fuzz::WriteInput(fuzz::ScratchDir() / "assets" / "Locales" / "en-US.json", data, size);
  Localization table(runtime.resources(), runtime.log());
  const auto fault = table.Load();
  if (fault && table.entryCount() != 0) std::abort();  // a faulty table is not half used
  // A key the shipped table has, and one no table has.
  const std::string play = table.Translate("PLAY");
  if (fault && play != "PLAY") std::abort();
  if (table.Translate("no such key \x01") != "no such key \x01") std::abort();
  runtime.log().ClearLines();
  return 0;
}
