// The browser build in Debian's Chromium, headless, as a player on a phone would use it: the page
// loads from a local server, the first Mission level is flown with touch events (several fingers:
// the on-screen stick held while the gear lever is pushed up) and a simulated tilt from the
// device's orientation events, until it is won (on the way, the phone's tilt alone must turn the
// plane); the store must then survive a reload of the page. The frame rate in flight is
// bench/web/page-fps.mjs's. Screenshots at 800 x 480 and at a phone's 844 x 390 go to the folder given by --shots.
//
// Usage: node tests/web/play-first-mission.mjs [--build build/web/app] [--shots DIR] [--fps-seconds S]
//        [--webgl llvmpipe|swiftshader]   (the way Chromium draws WebGL, as in bench/web/page-fps.mjs)
// Skips (exit 0, a line that says why) when the browser build or Chromium is not there.
import { statSync, mkdirSync } from "node:fs";
import path from "node:path";
import { root, defaultWebgl, webglPaths, missing, openPage, raiseGear, pilotStep, stick, sleep } from "./page.mjs";

const opt = { build: path.join(root, "build/web/app"), shots: null, fpsSeconds: 5, webgl: defaultWebgl };
for (let i = 2; i < process.argv.length; i += 2) {
  const [k, v] = [process.argv[i], process.argv[i + 1]];
  if (k === "--build") opt.build = path.resolve(v);
  else if (k === "--shots") opt.shots = path.resolve(v);
  else if (k === "--fps-seconds") opt.fpsSeconds = Number(v);
  else if (k === "--webgl" && webglPaths[v]) opt.webgl = v;
  else { console.error(`web test: unknown option ${k}`); process.exit(2); }
}
const why = await missing(opt.build, opt.webgl);
if (why) { console.log(`web test: skipped: ${why}`); process.exit(0); }

let failures = 0, passes = 0;
function check(ok, what, detail = "") {
  if (ok) { passes++; console.log(`  ok   ${what}${detail ? ": " + detail : ""}`); }
  else { failures++; console.log(`  FAIL ${what}${detail ? ": " + detail : ""}`); }
}

const p = await openPage(opt.build, { webgl: opt.webgl });
const { page, base, errors, report, waitFor, touch, tilt } = p;

async function load(url) {
  const t0 = Date.now();
  await page.goto(url);
  const r = await waitFor("the level's first frame", (q) => q.scene === "Mission" && q.frames > 0, 30);
  return { ms: Date.now() - t0, report: r };
}

async function shot(name) {
  if (!opt.shots) return;
  mkdirSync(opt.shots, { recursive: true });
  await page.screenshot({ path: path.join(opt.shots, name) });
}

// A tap held for a few of the game's frames, however slowly they come.
async function frames(n) {
  const from = (await report()).frames;
  while ((await report()).frames < from + n) await sleep(20);
}
async function tap(x, y) {
  await touch("start", 9, x, y);
  await frames(3);
  await touch("end", 9);
  await frames(3);
}
const hasText = (r, text) => (r.gui?.texts ?? []).includes(text);
// Taps a label where the game drew it in its last frame (the topmost one of that text).
async function tapText(label) {
  const places = (await report()).textPlaces ?? [];
  const at = places.filter(([text]) => text === label).pop();
  if (!at) throw new Error(`no "${label}" on the screen (${places.map(([t]) => t).join(", ")})`);
  await tap(at[1], at[2]);
}

try {
  const levelUrl = `${base}?scene=Mission&level=0`;
  console.log(`web test: ${base} in ${p.chromiumPath}, WebGL by ${opt.webgl} (${p.glFlags.join(" ")})`);
  const size = ["airborne.wasm", "airborne.data", "airborne.js", "index.html"]
    .reduce((n, f) => n + statSync(path.join(opt.build, f)).size, 0);
  check(size < 15 * 1024 * 1024, "the download is under 15 MB", `${(size / 1048576).toFixed(1)} MB`);

  // The first screen, then the start menu.
  let t0 = Date.now();
  await page.goto(base);
  let r = await waitFor("the first screen", (q) => q.frames > 0, 30);
  const firstFrame = Date.now() - t0;
  check(firstFrame < 3000, "the first screen plays within 3 s of loading the page", `${firstFrame} ms (${r.scene})`);
  await waitFor("the start menu", (q) => q.scene === "StartMenu" && q.menu?.openPanel === "menu", 30);
  await sleep(800);

  // The page answers reads of the scissor box and the blend state from its own copy: after each
  // step of the table (good values, values GL refuses, a lost and restored context) the copy must
  // say what GL says. A second canvas, so the game's own context is left alone.
  const kept = await page.evaluate(async () => {
    const get = WebGL2RenderingContext.prototype.getParameter;
    if (typeof get.fromGL !== "function") return ["the page keeps no copy of the GL state"];
    const gl = document.createElement("canvas").getContext("webgl2");
    const names = [gl.SCISSOR_BOX, gl.BLEND_SRC_RGB, gl.BLEND_DST_RGB, gl.BLEND_SRC_ALPHA, gl.BLEND_DST_ALPHA,
                   gl.BLEND_EQUATION_RGB, gl.BLEND_EQUATION_ALPHA];
    const steps = [
      ["a fresh context", () => {}],
      ["scissor", () => gl.scissor(1, 2, 30, 40)],
      ["scissor with a negative width", () => gl.scissor(5, 6, -1, 4)],
      ["blendFunc", () => gl.blendFunc(gl.SRC_ALPHA, gl.ONE_MINUS_SRC_ALPHA)],
      ["blendFuncSeparate", () => gl.blendFuncSeparate(gl.ONE, gl.ZERO, gl.SRC_COLOR, gl.DST_ALPHA)],
      ["blendFunc with constant colour and alpha", () => gl.blendFunc(gl.CONSTANT_COLOR, gl.CONSTANT_ALPHA)],
      ["blendFunc with constant colour", () => gl.blendFunc(gl.CONSTANT_COLOR, gl.ONE)],
      ["blendFunc with no such factor", () => gl.blendFunc(0x1234, gl.ONE)],
      ["blendEquation", () => gl.blendEquation(gl.FUNC_SUBTRACT)],
      ["blendEquationSeparate", () => gl.blendEquationSeparate(gl.MIN, gl.MAX)],
      ["blendEquation with no such mode", () => gl.blendEquation(0x1234)],
      ["a lost and restored context", () => new Promise((done) => {
        gl.scissor(7, 8, 9, 10);
        gl.blendFunc(gl.ONE, gl.ONE);
        gl.getParameter(gl.SCISSOR_BOX);
        const lose = gl.getExtension("WEBGL_lose_context");
        gl.canvas.addEventListener("webglcontextlost", (e) => { e.preventDefault(); setTimeout(() => lose.restoreContext(), 10); });
        gl.canvas.addEventListener("webglcontextrestored", () => done());
        lose.loseContext();
      })],
    ];
    const wrong = [];
    for (const [what, step] of steps) {
      await step();
      for (const n of names) {
        const text = (x) => String(x instanceof Int32Array ? Array.from(x) : x);
        const ours = text(get.call(gl, n)), gls = text(get.fromGL.call(gl, n));
        if (ours !== gls) wrong.push(`${what}: 0x${n.toString(16)} is ${ours}, GL says ${gls}`);
      }
    }
    return wrong;
  });
  check(kept.length === 0, "the page's copy of the scissor and blend state says what GL says", kept.slice(0, 3).join("; "));

  // Tilt: the page's orientation events are the game's accelerometer, in the screen's frame. The
  // phone is held in landscape (its top to the left) and tipped back 35 degrees, as players hold it.
  await tilt(4, -35);
  r = await report();
  const a = r.accelerometer ?? [0, 0, 0];
  const rad = Math.PI / 180;
  const expect = [Math.sin(4 * rad), Math.sin(-35 * rad) * Math.cos(4 * rad), -Math.cos(-35 * rad) * Math.cos(4 * rad)];
  check(a.every((v, i) => Math.abs(v - expect[i]) < 1e-3), "the orientation reaches the game as the accelerometer",
    `[${a.map((v) => v.toFixed(3))}]`);

  // Settings: "Set level here" takes that hold as level.
  await tapText("Settings");
  r = await waitFor("the settings panel", (q) => q.menu?.openPanel === "settings", 5);
  await tapText("Set level here");
  const level = `level at ${(expect[1] >= 0 ? "+" : "")}${expect[1].toFixed(2)} g`;
  r = await waitFor(`"${level}"`, (q) => hasText(q, level), 5);
  check(true, "touches in the settings calibrate the tilt", level);
  await shot("settings-800x480.png");
  await tapText("Done");

  t0 = Date.now();
  await page.goto(levelUrl);
  r = await waitFor("the level's first frame", (q) => q.scene === "Mission" && q.frames > 0, 30);
  check(Date.now() - t0 < 3000, "the first Mission level plays within 3 s of loading the page", `${Date.now() - t0} ms`);
  check(r.level?.progress === 0, "a new player's store has no Mission progress", `progress ${r.level?.progress}`);
  await tilt(4, -35);
  // On a busy machine software WebGL may draw slower than the game runs: the waits are generous.
  await waitFor("Ingame", (q) => q.level?.gameState === "Ingame", 120);
  await shot("level-800x480.png");

  // Finger 1 holds the stick at its centre; finger 2 pushes the gear lever to the top meanwhile.
  r = await raiseGear(p);
  check(true, "two fingers: the stick held while the gear lever goes up", `gear ${r.level.plane.gearLevel}`);

  // Fly: the stick keeps the height of the next checkpoint (down climbs) while the phone is held
  // about its calibrated level; every report is a fresh reading of the plane. Once past the
  // climb-out and the first checkpoint, the stick is let go and the phone tipped to the right
  // for 1.5 s of game time: the plane must turn right.
  let last = r, lastT = Date.now();
  const deadline = Date.now() + 600 * 1000;
  let fpsShot = false, tilted = null;
  while (Date.now() < deadline) {
    r = await report();
    const lv = r.level;
    if (lv.outcome === "won" || lv.outcome === "failed" || lv.gameState === "Failed") break;
    const [, y, z] = lv.plane.position;
    if (!tilted && z > 520 && y > 30) {
      check(lv.plane.tiltSteers === true, "past the climb-out the phone's tilt steers", `at z ${z.toFixed(0)}`);
      await touch("end", 1);
      tilted = { heading: lv.plane.heading, time: r.gameTime };
      await tilt(4 + 20, -35);
      r = await waitFor("1.5 s of tilted flight", (q) => q.gameTime >= tilted.time + 1.5, 60);
      let turned = r.level.plane.heading - tilted.heading;
      if (turned > 180) turned -= 360;
      if (turned < -180) turned += 360;
      check(turned > 5, "tipping the phone to the right turns the plane right", `${turned.toFixed(1)} degrees in 1.5 s`);
      await tilt(4, -35);
      await touch("start", 1, stick.x, stick.y);
      last = r; lastT = Date.now();
      continue;
    }
    await pilotStep(p, r, last, Math.max(0.05, (Date.now() - lastT) / 1000));
    last = r; lastT = Date.now();
    await tilt(4 + 3 * Math.sin(Date.now() / 700), -35 + 2 * Math.sin(Date.now() / 900));
    if (!fpsShot && z > 300) { fpsShot = true; await shot("flight-800x480.png"); }
    await sleep(80);
  }
  if (!tilted) check(false, "past the climb-out the phone's tilt steers", "the plane never got there");
  await touch("end", 1);
  check(r.level.outcome === "won", "the first Mission level is won by touch", `${r.level.outcome} after ${r.gameTime.toFixed(1)} s game time, plane at [${r.level.plane.position.map((v) => v.toFixed(0))}]`);
  r = await waitFor("the stored progress", (q) => q.level?.progress >= 1, 30);
  // The write of the progress asked for its save at once; the page is reloaded once it is done.
  const t1 = Date.now();
  // (The game may ask for another save meanwhile: what counts is that the store was all saved once.)
  let saved = false;
  while (Date.now() - t1 < 30000 && !(saved = await page.evaluate(() => Module.airborneSaved()))) await sleep(50);
  const saves = await page.evaluate(() => Module.airborneSaves);
  check(saves > 0 && saved, "the store was saved to the browser's storage",
    `${saves} saves`);
  await shot("won-800x480.png");

  // Frames per second in flight: a fresh start of the level, the plane on its way.
  const again = await load(levelUrl);
  check(again.report.level?.progress >= 1, "the progress survives a reload of the page", `progress ${again.report.level?.progress}`);
  await waitFor("Ingame", (q) => q.level?.gameState === "Ingame", 120);
  // Frames shown: the page's animation frames, each of which draws the game once or more.
  const f0 = await report();
  const since = Date.now();
  const shown = await page.evaluate((ms) => new Promise((done) => {
    let n = 0;
    const end = performance.now() + ms;
    const count = () => { n++; if (performance.now() < end) requestAnimationFrame(count); else done(n); };
    requestAnimationFrame(count);
  }), opt.fpsSeconds * 1000);
  const f1 = await report();
  const wall = (Date.now() - since) / 1000;
  console.log(`web test: ${(shown / wall).toFixed(1)} frames shown per second at 800 x 480 in the level (${opt.webgl}); ` +
    `${((f1.frames - f0.frames) / wall).toFixed(1)} game frames a second, game time at ` +
    `${((f1.gameTime - f0.gameTime) / wall).toFixed(2)} of the wall clock; ` +
    `${(1000 * (f1.frameSeconds - f0.frameSeconds) / Math.max(1, shown)).toFixed(1)} ms of each shown frame in the game's code`);

  // A phone held in landscape: 844 x 390.
  await page.setViewportSize({ width: 844, height: 390 });
  await sleep(1000);
  r = await report();
  check(r.screen.width === 844 && r.screen.height === 390, "the game fills a phone's landscape screen", `${r.screen.width} x ${r.screen.height}`);
  await shot("level-844x390.png");
  // The phone held upright: the page asks to turn it (a touch screen; a mouse's page never asks).
  await page.setViewportSize({ width: 390, height: 844 });
  await sleep(300);
  const turn = await page.evaluate(() => getComputedStyle(document.getElementById("turn")).display);
  check(turn !== "none", "held upright, the page asks to turn the phone", turn);
  await shot("upright-390x844.png");
  // The calibration was stored with the progress: the settings still show it after the reloads.
  await page.setViewportSize({ width: 800, height: 480 });
  await page.goto(base);
  await waitFor("the start menu", (q) => q.scene === "StartMenu" && q.menu?.openPanel === "menu", 30);
  await sleep(800);
  await tapText("Settings");
  r = await waitFor("the settings panel", (q) => q.menu?.openPanel === "settings", 5);
  check(hasText(r, level), "the tilt calibration survives the reloads", (r.gui?.texts ?? []).find((t) => t.startsWith("level at")));
  check(errors.length === 0, "no errors on the page", errors.slice(0, 3).join(" | "));
} catch (e) {
  check(false, "the run", e.message);
} finally {
  await p.close();
}
console.log(`${passes} passed, ${failures} failed`);
process.exit(failures ? 1 : 0);
