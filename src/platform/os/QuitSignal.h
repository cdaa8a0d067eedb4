#pragma once

namespace isle {

/// SIGTERM and SIGINT (a desktop session ending, the system closing the app, Ctrl-C) as a request to
/// quit: the game's loop sees it and ends as when the window is closed, so that the store commits what is
/// still pending and the log is written out. The first signal only asks; a second one ends the process at
/// once, for a quit that hangs. For the program's main.
class QuitSignal {
 public:
  QuitSignal() = delete;

  /// From now on SIGTERM and SIGINT ask to quit instead of ending the process.
  static void Install();
  /// The signal that asked to quit, or 0 while none has.
  static int Received();
  /// "SIGTERM" or "SIGINT" for those two, else the number.
  static const char* Name(int signal);
};

}  // namespace isle
