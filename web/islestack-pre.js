// The page's side of the game, run before the game's main(): persistent storage for the data folder, the
// back gesture, sound on the first tap, and the frame-time figures. (Part of the game's script, so the
// runtime's FS and IDBFS are in scope.)
(function () {
  'use strict';
  // SDL keeps each game's data folder under /libsdl; that folder lives in the browser's IndexedDB.
  var DATA_ROOT = '/libsdl';
  var syncing = false;
  var again = false;

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    FS.mkdir(DATA_ROOT);
    try {
      FS.mount(IDBFS, {}, DATA_ROOT);
    } catch (e) {
      console.warn('Islestack: no persistent storage in this browser (' + e + '); progress lasts this visit only');
      return;
    }
    addRunDependency('isle-storage');
    FS.syncfs(true, function (error) {
      // Unreadable storage is reported and the game starts from what could be read, as from a fresh folder.
      if (error) console.warn('Islestack: persistent storage could not be read (' + error + '); starting afresh');
      removeRunDependency('isle-storage');
    });
  });

  // A copy to IndexedDB already under way is followed by one more, so the last commit always lands.
  Module.isleSyncFiles = function () {
    if (syncing) {
      again = true;
      return;
    }
    syncing = true;
    FS.syncfs(false, function (error) {
      syncing = false;
      if (error) console.warn('Islestack: progress could not be stored (' + error + ')');
      Module.isleSyncedAt = Date.now();
      if (again) {
        again = false;
        Module.isleSyncFiles();
      }
    });
  };

  // The back gesture walks the page's history: a spare entry is kept on top of it while the game runs, so
  // going back lands on the page again and reaches the game as its back key. Browsers only honour entries
  // added in answer to the player, so the entry is put back at the player's next tap.
  var armed = false;
  function arm() {
    if (armed) return;
    armed = true;
    history.pushState({ islestack: true }, '');
  }
  window.addEventListener('popstate', function () {
    if (!armed) return;
    armed = false;
    if (Module._isle_browser_back) Module._isle_browser_back();
  });

  // Browsers keep sound off until the player first touches the page. SDL resumes it at the first touch's
  // start, which phones do not count as the player's say; the end of the touch does count.
  function resumeSound() {
    var sdl = Module.SDL2;
    if (sdl && sdl.audioContext && sdl.audioContext.state !== 'running') sdl.audioContext.resume();
  }
  function onPlayer() {
    resumeSound();
    arm();
  }
  ['pointerup', 'touchend', 'mousedown', 'keydown'].forEach(function (type) {
    window.addEventListener(type, onPlayer, { capture: true, passive: true });
  });

  // Whatever was written since the last commit (the log) is stored when the page goes away.
  window.addEventListener('pagehide', function () { Module.isleSyncFiles(); });
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') Module.isleSyncFiles();
  });

  Module.isleAttached = function () {
    Module.isleStartedAt = performance.now();
    var notice = document.getElementById('loading');
    if (notice) notice.remove();
  };

  // Frame figures for the page's measurements: the loop body's time and the time between animation frames.
  Module.isleFrameFigures = function (seconds) {
    return new Promise(function (resolve) {
      var stamps = [];
      var work = [];
      var end = performance.now() + seconds * 1000;
      function tick(now) {
        stamps.push(now);
        work.push(Module._isle_browser_frame_ms());
        if (now < end) requestAnimationFrame(tick);
        else {
          var gaps = [];
          for (var i = 1; i < stamps.length; i++) gaps.push(stamps[i] - stamps[i - 1]);
          var mean = function (a) { return a.reduce(function (x, y) { return x + y; }, 0) / Math.max(a.length, 1); };
          resolve({ frames: gaps.length, meanIntervalMs: mean(gaps), meanWorkMs: mean(work),
                    maxIntervalMs: Math.max.apply(null, gaps) });
        }
      }
      requestAnimationFrame(tick);
    });
  };
})();
