// The page's side of the game, run before the game's main(): one game per browser, persistent storage for
// the data folder, the back gesture, sound on the first tap, and the frame-time figures. (Part of the
// game's script, so the runtime's FS and IDBFS are in scope.)
(function () {
  'use strict';
  // SDL keeps each game's data folder under /libsdl; that folder lives in the browser's IndexedDB.
  var DATA_ROOT = '/libsdl';
  // The one tab that may write the store holds this lock; the others wait behind the notice.
  var LOCK = 'islestack-store';
  var TAKE_OVER = 'isleTakeOver';
  var DEVICE_FULL = 'Progress could not be saved: the device is full';
  var syncing = false;
  var again = false;
  var afterSync = [];
  // Whether this tab writes the store: only while it holds the lock.
  var owner = false;
  var releaseLock = null;
  var channel = typeof BroadcastChannel === 'function' ? new BroadcastChannel('islestack') : null;
  var id = Math.random().toString(36).slice(2);

  function show(elementId, shown) {
    var element = document.getElementById(elementId);
    if (element) element.style.display = shown ? 'flex' : 'none';
  }
  function notice(text) {
    var element = document.getElementById('notice');
    if (!element) return;
    element.textContent = text || '';
    element.style.display = text ? 'block' : 'none';
  }

  // --- one game per browser ----------------------------------------------------------------------------
  // The store is copied whole between the page and IndexedDB, so two tabs writing it would each put back
  // their own older copy. The first tab plays; another one shows a notice with a button that hands the game
  // over: the playing tab stops, stores what it has, and only then lets go.
  function hold(start) {
    owner = true;
    if (navigator.locks) {
      return new Promise(function (resolve) { releaseLock = resolve; start(); });
    }
    start();
    return null;
  }
  function claim(wait, start) {
    if (navigator.locks) {
      navigator.locks.request(LOCK, wait ? {} : { ifAvailable: true }, function (lock) {
        if (!lock) {
          waitBehindOther(start);
          return null;
        }
        return hold(start);
      });
      return;
    }
    // Without Web Locks: ask the other tabs on the channel; a playing one answers within a moment, and
    // one asked to hand over says so once it has stored everything (a tab that closed says nothing).
    if (!channel) {
      hold(start);
      return;
    }
    var done = false;
    var decide = function (playing) {
      if (done) return;
      done = true;
      channel.removeEventListener('message', listen);
      if (playing) waitBehindOther(start);
      else hold(start);
    };
    var listen = function (event) {
      var data = event.data || {};
      if (data.to !== id) return;
      if (data.kind === 'playing' && !wait) decide(true);
      else if (data.kind === 'released' && wait) decide(false);
    };
    channel.addEventListener('message', listen);
    channel.postMessage({ kind: wait ? 'take' : 'who', from: id });
    setTimeout(function () { decide(false); }, wait ? 5000 : 400);
  }
  function waitBehindOther(start) {
    Module.isleWaiting = true;
    show('other-tab', true);
    var button = document.getElementById('play-here');
    if (!button) return;
    button.onclick = function () {
      button.onclick = null;
      Module.isleWaiting = false;
      show('other-tab', false);
      if (channel) channel.postMessage({ kind: 'take', from: id });
      claim(true, start);
    };
  }
  // Another tab asked for the game: this one stops where it is, stores everything, and lets go.
  function handOver(to) {
    if (!owner) return;
    owner = false;
    Module.isleHandedOver = true;
    if (Module.pauseMainLoop) Module.pauseMainLoop();
    if (Module.SDL2 && Module.SDL2.audioContext) Module.SDL2.audioContext.suspend();
    storeNow(function () {
      if (releaseLock) releaseLock();
      releaseLock = null;
      if (channel) channel.postMessage({ kind: 'released', from: id, to: to });
      show('other-tab', true);
      var button = document.getElementById('play-here');
      // The game here holds an older picture of the store: playing here again starts it afresh.
      if (button) button.onclick = function () {
        sessionStorage.setItem(TAKE_OVER, '1');
        location.reload();
      };
    });
  }
  if (channel) {
    channel.addEventListener('message', function (event) {
      var data = event.data || {};
      if (data.from === id) return;
      if (data.kind === 'take') handOver(data.from);
      else if (data.kind === 'who' && owner) channel.postMessage({ kind: 'playing', from: id, to: data.from });
    });
  }

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    addRunDependency('isle-storage');
    var takeOver = sessionStorage.getItem(TAKE_OVER) === '1';
    sessionStorage.removeItem(TAKE_OVER);
    if (takeOver && channel) channel.postMessage({ kind: 'take', from: id });
    claim(takeOver, function () {
      FS.mkdir(DATA_ROOT);
      try {
        FS.mount(IDBFS, {}, DATA_ROOT);
      } catch (e) {
        console.warn('Islestack: no persistent storage in this browser (' + e + '); progress lasts this visit only');
        removeRunDependency('isle-storage');
        return;
      }
      FS.syncfs(true, function (error) {
        // Unreadable storage is reported and the game starts from what could be read, as from a fresh folder.
        if (error) console.warn('Islestack: persistent storage could not be read (' + error + '); starting afresh');
        removeRunDependency('isle-storage');
      });
    });
  });

  // --- storage ---------------------------------------------------------------------------------------------
  function isFull(error) {
    var name = error && (error.name || (error.target && error.target.error && error.target.error.name));
    return name === 'QuotaExceededError' || /quota/i.test(String(error));
  }
  // A copy to IndexedDB already under way is followed by one more, so the last commit always lands; `done`
  // runs once the copy that includes everything written so far has finished.
  function storeNow(done) {
    if (done) afterSync.push(done);
    if (syncing) {
      again = true;
      return;
    }
    syncing = true;
    var waiting = afterSync;
    afterSync = [];
    var finished = false;
    // IndexedDB aborts a copy that finds no room, and the runtime's copy then never calls back: the abort
    // is watched here and ends the copy with its own error.
    var openTransaction = IDBDatabase.prototype.transaction;
    IDBDatabase.prototype.transaction = function () {
      var transaction = openTransaction.apply(this, arguments);
      transaction.addEventListener('abort', function () {
        finish(transaction.error || new DOMException('The copy was aborted', 'AbortError'));
      });
      return transaction;
    };
    var finish = function (error) {
      if (finished) return;
      finished = true;
      IDBDatabase.prototype.transaction = openTransaction;
      syncing = false;
      if (error) {
        if (isFull(error)) {
          Module.isleDeviceFull = true;
          notice(DEVICE_FULL);
        }
        console.warn('Islestack: progress could not be stored (' + (error.name || error) + ')');
      } else if (Module.isleDeviceFull) {
        Module.isleDeviceFull = false;
        notice('');
      }
      Module.isleSyncedAt = Date.now();
      waiting.forEach(function (f) { f(); });
      if (again) {
        again = false;
        storeNow();
      }
    };
    FS.syncfs(false, finish);
  }
  Module.isleSyncFiles = function () {
    if (owner) storeNow();
  };

  // --- the back gesture --------------------------------------------------------------------------------
  // The back gesture walks the page's history: a spare entry is kept on top of it while the game runs, so
  // going back lands on the page again and reaches the game as its back key. The spare is put back at
  // once, and again at each tap (browsers trust entries added in answer to the player most).
  var armed = false;
  function arm() {
    if (armed) return;
    armed = true;
    history.pushState({ islestack: true }, '');
  }
  window.addEventListener('popstate', function () {
    if (!armed) return;
    armed = false;
    arm();
    if (Module._isle_browser_back && owner) Module._isle_browser_back();
  });

  // Browsers keep sound off until the player first touches the page: the game opens its sound after that
  // (Module.islePlayerActed), and a context the browser still holds back is resumed at the end of a touch
  // (phones do not count a touch's start as the player's say).
  function resumeSound() {
    var sdl = Module.SDL2;
    if (owner && sdl && sdl.audioContext && sdl.audioContext.state !== 'running') sdl.audioContext.resume();
  }
  // The store is asked to be kept under storage pressure at the first tap (browsers grant it only to a
  // page the player uses); refused, the game plays on as before.
  var persistAsked = false;
  function askToPersist() {
    if (persistAsked || !navigator.storage || !navigator.storage.persist) return;
    persistAsked = true;
    navigator.storage.persist().then(function (granted) { Module.islePersisted = granted; },
                                     function () { Module.islePersisted = false; });
  }
  function onPlayer() {
    Module.islePlayerActed = true;
    resumeSound();
    arm();
    askToPersist();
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
    var splash = document.getElementById('splash');
    if (splash) splash.remove();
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
