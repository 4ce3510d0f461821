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

// The GUI's GL back-end reads the scissor box and the blend state back before each of its draws
// (to put them back after). In a browser each such read is a round trip to the GPU process that
// waits until everything asked for before it is drawn: 1-14 ms a frame with a software GPU. The
// page keeps its own copy of that state as it is set and answers those reads from it. A value
// it cannot be sure GL took (an odd argument, a lost context) is asked of GL again.
(function () {
  if (typeof WebGL2RenderingContext === "undefined") return;
  var gl = WebGL2RenderingContext.prototype;
  var SCISSOR_BOX = 0x0C10, SRC_RGB = 0x80C9, DST_RGB = 0x80C8, SRC_ALPHA = 0x80CB, DST_ALPHA = 0x80CA,
      EQ_RGB = 0x8009, EQ_ALPHA = 0x883D;
  var shadowed = [SCISSOR_BOX, SRC_RGB, DST_RGB, SRC_ALPHA, DST_ALPHA, EQ_RGB, EQ_ALPHA];
  // Factors and equations every WebGL 2 context takes in any combination.
  var factors = [0, 1, 0x300, 0x301, 0x302, 0x303, 0x304, 0x305, 0x306, 0x307];
  var equations = [0x8006, 0x800A, 0x800B, 0x8007, 0x8008];
  var kept = new WeakMap();
  function stateOf(c) {
    var s = kept.get(c);
    if (!s) {
      s = {};
      kept.set(c, s);
      // A restored context starts from GL's defaults again.
      var forget = function () { kept.set(c, {}); };
      if (c.canvas && c.canvas.addEventListener) {
        c.canvas.addEventListener("webglcontextlost", forget);
        c.canvas.addEventListener("webglcontextrestored", forget);
      }
    }
    return s;
  }
  function keep(c, names, values, valid) {
    var s = stateOf(c);
    for (var i = 0; i < names.length; i++) {
      if (valid && !c.isContextLost()) s[names[i]] = values[i];
      else delete s[names[i]];
    }
  }
  function wrap(name, after) {
    var f = gl[name];
    gl[name] = function () {
      var r = f.apply(this, arguments);
      after(this, arguments);
      return r;
    };
  }
  var isFactor = function (v) { return factors.indexOf(v) >= 0; };
  var isEquation = function (v) { return equations.indexOf(v) >= 0; };
  wrap("scissor", function (c, a) {
    var box = [a[0] | 0, a[1] | 0, a[2] | 0, a[3] | 0];
    keep(c, [SCISSOR_BOX], [box], a.length >= 4 && box[2] >= 0 && box[3] >= 0);
  });
  wrap("blendFunc", function (c, a) {
    keep(c, [SRC_RGB, SRC_ALPHA, DST_RGB, DST_ALPHA], [a[0], a[0], a[1], a[1]], isFactor(a[0]) && isFactor(a[1]));
  });
  wrap("blendFuncSeparate", function (c, a) {
    keep(c, [SRC_RGB, DST_RGB, SRC_ALPHA, DST_ALPHA], [a[0], a[1], a[2], a[3]],
         isFactor(a[0]) && isFactor(a[1]) && isFactor(a[2]) && isFactor(a[3]));
  });
  wrap("blendEquation", function (c, a) { keep(c, [EQ_RGB, EQ_ALPHA], [a[0], a[0]], isEquation(a[0])); });
  wrap("blendEquationSeparate", function (c, a) {
    keep(c, [EQ_RGB, EQ_ALPHA], [a[0], a[1]], isEquation(a[0]) && isEquation(a[1]));
  });
  var getParameter = gl.getParameter;
  gl.getParameter = function (pname) {
    if (shadowed.indexOf(pname) < 0 || this.isContextLost()) return getParameter.call(this, pname);
    var s = stateOf(this);
    if (!(pname in s)) s[pname] = pname === SCISSOR_BOX ? Array.from(getParameter.call(this, pname)) : getParameter.call(this, pname);
    return pname === SCISSOR_BOX ? new Int32Array(s[pname]) : s[pname];
  };
  // What GL itself answers, for the browser test to compare with.
  gl.getParameter.fromGL = getParameter;
})();
