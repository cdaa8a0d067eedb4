#pragma once

namespace isle {

/// SIGTERM, SIGINT, SIGHUP and SIGQUIT (a desktop session ending, the system closing the app, Ctrl-C, a
/// closed terminal) as a request to quit: the game's loop sees it and ends as when the window is closed, so
/// that the store commits what is still pending and the log is written out. The first signal only asks,
/// and so do the ones that follow within REPEAT_GRACE_MS; a later one ends the process at once, for a quit
/// that hangs. For the program's main.
class QuitSignal {
 public:
  QuitSignal() = delete;

  /// How long after the first quit signal another one still only asks again.
  static constexpr long long REPEAT_GRACE_MS = 1000;

  /// From now on the quit signals ask to quit instead of ending the process.
  static void Install();
  /// The signal that asked to quit, or 0 while none has.
  static int Received();
  /// The name of a quit signal ("SIGTERM"), else "a signal".
  static const char* Name(int signal);
};

}  // namespace isle
