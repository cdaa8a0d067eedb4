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
         "  --data-dir DIR       keep progress, settings and the log in DIR (default: the per-user\n"
         "                       preference directory in the window; with --headless or\n"
         "                       --validate-content a fresh temporary one, removed at exit)\n"
         "  --validate-content   load every area file and the translation table, report, and exit;\n"
         "                       the exit status is non-zero on the first fault\n"
         "  --headless           run without a window\n"
         "  --fullscreen         fill the screen\n"
         "  --screenshot FILE    save a PNG of the window after the last frame (with --frames N);\n"
         "                       the exit status is non-zero when it could not be saved\n"
         "  --frames N           stop after N frames\n"
         "  --autoplay           a bot plays from the stored position, one line per stage\n"
         "  --stages N           stages the bot plays (default 3)\n"
         "  --monkey             (with --headless) the bot plays while a monkey taps, presses buttons and\n"
         "                       back at random and lets ads finish, fail or close early; every frame the\n"
         "                       game's invariants are checked; exits non-zero at the first one broken.\n"
         "                       Without --data-dir it plays on a fresh store of its own\n"
         "  --seconds N          game seconds the monkey plays (default 60)\n"
         "  --seed S             varies the bot's aim and the monkey's choices, for different runs\n";
}

Result<CommandLine> CommandLine::Parse(const std::vector<std::string>& args) {
  CommandLine line;
  std::optional<std::string> error;
  for (std::size_t i = 0; i < args.size() && !error; ++i) {
    const std::string& arg = args[i];
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= args.size()) {
        error = arg + " needs a value";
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
    } else if (arg == "--fullscreen") {
      line.fullscreen = true;
    } else if (arg == "--screenshot") {
      if (auto file = value()) line.screenshot = *file;
    } else if (arg == "--data-dir") {
      if (auto dir = value()) line.dataDir = *dir;
    } else if (arg == "--autoplay") {
      line.autoplay = true;
    } else if (arg == "--monkey") {
      line.monkey = true;
    } else if (arg == "--frames" || arg == "--stages" || arg == "--seed" || arg == "--seconds") {
      if (auto text = value()) {
        std::int32_t number = 0;
        auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), number);
        const bool negativeAllowed = arg == "--seed";
        if (ec != std::errc() || end != text->data() + text->size() || (!negativeAllowed && number < 0)) {
          error = arg + " needs a whole number, not " + *text;
        } else if (arg == "--frames") {
          line.frames = number;
        } else if (arg == "--stages") {
          line.stages = number;
        } else if (arg == "--seconds") {
          line.seconds = number;
        } else {
          line.seed = number;
        }
      }
    } else {
      error = "unknown option " + arg;
    }
  }
  if (!error && line.monkey && !line.headless) {
    error = "--monkey plays without a window; use it with --headless";
  }
  if (!error && line.headless && !line.screenshot.empty()) {
    error = "--screenshot needs the window; it cannot be used with --headless";
  }
  if (error) return Fail(*error);
  return line;
}

}  // namespace isle
