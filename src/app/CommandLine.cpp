#include "app/CommandLine.h"

#include <charconv>

namespace isle {

const char* CommandLine::Usage() {
  return "Usage: islestack [options]\n"
         "\n"
         "A physics stacking game: drop each object onto the island and keep the stack standing.\n"
         "\n"
         "Options:\n"
         "  --help               show this text and exit\n"
         "  --data-dir DIR       keep progress, settings and the log in DIR\n"
         "                       (default: the per-user preference directory)\n"
         "  --validate-content   load every area file and the translation table, report, and exit;\n"
         "                       the exit status is non-zero on the first fault\n"
         "  --headless           run without a window\n"
         "  --frames N           stop after N frames\n";
}

CommandLine CommandLine::Parse(const std::vector<std::string>& args) {
  CommandLine line;
  for (std::size_t i = 0; i < args.size() && !line.error; ++i) {
    const std::string& arg = args[i];
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= args.size()) {
        line.error = arg + " needs a value";
        return std::nullopt;
      }
      return args[++i];
    };
    if (arg == "--help" || arg == "-h") {
      line.help = true;
    } else if (arg == "--validate-content") {
      line.validateContent = true;
    } else if (arg == "--headless") {
      line.headless = true;
    } else if (arg == "--data-dir") {
      if (auto dir = value()) line.dataDir = *dir;
    } else if (arg == "--frames") {
      if (auto text = value()) {
        auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), line.frames);
        if (ec != std::errc() || end != text->data() + text->size() || line.frames < 0) {
          line.error = "--frames needs a whole number of frames, not " + *text;
        }
      }
    } else {
      line.error = "unknown option " + arg;
    }
  }
  return line;
}

}  // namespace isle
