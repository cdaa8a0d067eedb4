/*
 * Turns the program's arguments into one set of options, or into the message that says what is
 * wrong with them. Parsing has two passes: a loop reads the arguments left to right and checks
 * each value by itself, then a list of rules checks the options against each other, which needs
 * the whole line and so works in whatever order they were typed. Both passes report through the
 * same error field, and the first message set is the one kept. The help text is written by hand,
 * so a new option, default or rule has to be changed there as well.
 */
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
         "  --screenshot FILE    save a PNG of the window's last frame, however the run ends;\n"
         "                       the exit status is non-zero when it could not be saved\n"
         "  --frames N           stop after N frames (N > 0; without a window, 600 by default)\n"
         "  --autoplay           a bot plays from the stored position, one line per stage\n"
         "  --stages N           (with --autoplay) stages the bot plays (default 3; in the window\n"
         "                       0 plays on until it is closed)\n"
         "  --monkey             (with --headless) the bot plays while a monkey taps, presses buttons and\n"
         "                       back at random and lets ads finish, fail or close early; every frame the\n"
         "                       game's invariants are checked; exits non-zero at the first one broken.\n"
         "                       Without --data-dir it plays on a fresh store of its own\n"
         "  --seconds N          (with --monkey) game seconds the monkey plays (default 60)\n"
         "  --seed S             (with --autoplay or --monkey) varies the bot's aim and the monkey's\n"
         "                       choices, for different runs\n"
         "\n"
         "Exit status: 0 when all went well; 1 when the run failed (a save that could not be written, output\n"
         "that could not be written, a screenshot not saved); 2 for a usage error; 3 when the data directory\n"
         "is in use or cannot be locked; 128 + N when signal N ended the run (after saving).\n";
}

// Expects the arguments without the program's name, since element 0 is already read as an option.
// An empty list gives the defaults. When an option is repeated, its last value wins: "--frames 5
// --frames 9" leaves 9.
CommandLine CommandLine::Parse(const std::vector<std::string>& args) {
  CommandLine line;
  // Records that an option was typed, which its number alone cannot show: "--stages 3" and no
  // --stages may both leave 3. The seed needs no flag, being an optional itself.
  struct {
    bool frames = false, stages = false, seconds = false;
  } given;
  for (std::size_t i = 0; i < args.size() && !line.error; ++i) {
    const std::string& arg = args[i];
    // Takes the next argument as the value and moves the loop's own index past it, so it is not
    // read again as an option. Whatever stands there is taken, even with a leading dash, which is
    // how "--seed -5" works.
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
    } else if (arg == "--fullscreen") {
      line.fullscreen = true;
    } else if (arg == "--screenshot") {
      if (auto file = value()) {
        line.screenshot = *file;
        // An empty name has to stop here: the checks below read an empty screenshot as one not
        // asked for.
        if (file->empty()) line.error = "--screenshot needs a file name";
      }
    } else if (arg == "--data-dir") {
      if (auto dir = value()) {
        line.dataDir = *dir;
        if (dir->empty()) line.error = "--data-dir needs a directory";
      }
    } else if (arg == "--autoplay") {
      line.autoplay = true;
    } else if (arg == "--monkey") {
      line.monkey = true;
    } else if (arg == "--frames" || arg == "--stages" || arg == "--seed" || arg == "--seconds") {
      if (auto text = value()) {
        std::int32_t number = 0;
        auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), number);
        const bool negativeAllowed = arg == "--seed";
        // The whole text must be the number. "12x" stops before the end, an empty text or "+5"
        // does not parse, and 2147483648 is out of range for 32 bits; each gives the same message.
        if (ec != std::errc() || end != text->data() + text->size() || (!negativeAllowed && number < 0)) {
          line.error = arg + " needs a whole number, not " + *text;
        } else if (arg == "--frames") {
          line.frames = number;
          given.frames = true;
          if (number == 0) line.error = "--frames needs a number of frames above 0";
        } else if (arg == "--stages") {
          line.stages = number;
          // Zero passes for now, because whether it is allowed depends on --headless and
          // --autoplay, which may come later in the line.
          given.stages = true;
        } else if (arg == "--seconds") {
          line.seconds = number;
          given.seconds = true;
        } else {
          line.seed = number;
        }
      }
    } else {
      line.error = "unknown option " + arg;
    }
  }
  // An option that the chosen mode would ignore is a mistake in the call: said, never silently dropped.
  const auto unless = [&](bool wrong, const char* message) {
    if (!line.error && wrong) line.error = message;
  };
  // Help skips the rules on combinations, so "--help --monkey" is no error, but an unknown option
  // or a bad value beside it still is.
  if (line.help) return line;
  unless(line.validateContent && (line.headless || line.fullscreen || !line.screenshot.empty() || given.frames ||
                                  line.autoplay || line.monkey || given.stages || given.seconds || line.seed),
         "--validate-content only checks the content; use it alone or with --data-dir");
  unless(line.monkey && !line.headless, "--monkey plays without a window; use it with --headless");
  unless(line.monkey && line.autoplay, "--monkey brings its own bot; use it without --autoplay");
  unless(line.headless && !line.screenshot.empty(), "--screenshot needs the window; it cannot be used with --headless");
  unless(line.headless && line.fullscreen, "--fullscreen needs the window; it cannot be used with --headless");
  unless(given.stages && !line.autoplay, "--stages counts the bot's stages; use it with --autoplay");
  unless(given.seconds && !line.monkey, "--seconds is the monkey's play time; use it with --monkey");
  unless(line.seed.has_value() && !line.autoplay && !line.monkey,
         "--seed varies the bot or the monkey; use it with --autoplay or --monkey");
  // In the window --frames may be combined with --autoplay; without a bot it also limits a
  // headless run.
  unless(line.headless && given.frames && (line.autoplay || line.monkey),
         "--frames does not end a headless run of the bot or the monkey; use --stages or --seconds");
  unless(line.headless && line.autoplay && line.stages == 0, "--stages needs a number above 0 without a window");
  return line;
}

}  // namespace isle
