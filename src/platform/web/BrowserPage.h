#pragma once

#include <string>

namespace isle {

/// The game's side of the web page it runs in. The page (web/islestack-pre.js) keeps the data folder in
/// the browser's persistent storage, turns the browser's back gesture into the back key, starts the sound
/// on the first tap and reports how long frames take; this is what the game tells it. On the desktop the
/// files are on disk the moment they are written and there is no page, so every call does nothing there.
class BrowserPage {
 public:
  BrowserPage() = delete;

  /// The game is up and its loop is about to run: the page takes its loading notice away.
  static void Attach();
  /// Files in the data folder were committed: the page copies them to persistent storage (a copy already
  /// under way is followed by one more, so the last commit always lands).
  static void FilesChanged();
  /// How long the last loop body took, in milliseconds, for the page's frame-time figure.
  static void FrameWorked(double milliseconds);
  /// Whether the player has touched, clicked or typed on the page yet: browsers let sound start only then
  /// (and warn of any that tries earlier). Always true on the desktop.
  static bool PlayerHasActed();
  /// The name of the GPU or rasteriser behind the page's WebGL, which the browser hides behind a generic
  /// "WebKit WebGL" unless asked through its debug extension; empty where it will not say (and on the
  /// desktop, whose driver names itself).
  static std::string RendererName();
};

}  // namespace isle
