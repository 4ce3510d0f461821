// The page's side of the browser build, run before the program starts: the preference folder on
// the browser's persistent storage, the program's arguments from the page's address, and what
// browsers allow only after the player's first touch (sound, the orientation sensor, full screen).

// SDL keeps the per-user folder under /libsdl; there it lives in IndexedDB. It is read before
// the program starts and saved after every committed write of the store (BrowserPage).
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir("/libsdl");
  FS.mount(IDBFS, {}, "/libsdl");
  addRunDependency("airborne-store");
  FS.syncfs(true, function (err) {
    if (err) console.warn("airborne: the saved preferences could not be read: " + err);
    removeRunDependency("airborne-store");
  });
});

(function () {
  var saving = false, again = false;
  Module.airborneSaves = 0;
  Module.airbornePersist = function () {
    if (saving) { again = true; return; }
    saving = true;
    FS.syncfs(false, function (err) {
      saving = false;
      if (err) console.warn("airborne: the preferences could not be saved: " + err);
      else Module.airborneSaves++;
      if (again) { again = false; Module.airbornePersist(); }
    });
  };
  // True once every write asked for so far is in IndexedDB (the page may then be closed).
  Module.airborneSaved = function () { return !saving && !again; };
})();

// ?scene=Mission&level=0 starts there, as the desktop's --scene and --level do (and ?quality=N as
// --quality: the graphics quality, stored as the settings screen stores it); nothing else of
// the address reaches the program, and the program checks these as it checks its command line.
(function () {
  var args = ["--content-dir", "/content"];
  var query = new URLSearchParams(window.location.search);
  ["scene", "level", "quality"].forEach(function (key) {
    var v = query.get(key);
    if (v !== null && v !== "") args.push("--" + key, v);
  });
  Module.arguments = args;
})();

// The device's orientation is the game's accelerometer, turned with the screen.
window.addEventListener("deviceorientation", function (e) {
  if (e.beta === null || e.gamma === null || !runtimeInitialized) return;
  var angle = screen.orientation && typeof screen.orientation.angle === "number" ? screen.orientation.angle
            : typeof window.orientation === "number" ? window.orientation : 0;
  Module._airborne_orientation(e.beta, e.gamma, angle);
});

(function () {
  function resumeSound() {
    var running = true;
    if (typeof AL !== "undefined" && AL.contexts) {
      for (var id in AL.contexts) {
        var c = AL.contexts[id];
        if (c && c.audioCtx && c.audioCtx.state !== "running") { running = false; c.audioCtx.resume(); }
      }
    }
    return running;
  }
  var askedOrientation = false, askedFullscreen = false;
  function firstTouches(e) {
    resumeSound();
    // Phones that guard the orientation sensor ask the player, and only from a touch.
    if (!askedOrientation && window.DeviceOrientationEvent &&
        typeof DeviceOrientationEvent.requestPermission === "function") {
      askedOrientation = true;
      DeviceOrientationEvent.requestPermission().then(function (answer) {
        if (answer !== "granted") console.warn("airborne: tilt is off: the orientation sensor was refused");
      }).catch(function (err) { console.warn("airborne: tilt is off: " + err); });
    }
    // On a touch screen the game fills it, held in landscape.
    if (!askedFullscreen && e.type === "touchend") {
      askedFullscreen = true;
      var page = document.documentElement;
      if (page.requestFullscreen && !document.fullscreenElement) {
        page.requestFullscreen({navigationUI: "hide"}).then(function () {
          if (screen.orientation && screen.orientation.lock) return screen.orientation.lock("landscape");
        }).catch(function () {});
      }
    }
  }
  ["touchend", "mousedown", "keydown"].forEach(function (type) {
    window.addEventListener(type, firstTouches, {capture: true, passive: true});
  });
})();
