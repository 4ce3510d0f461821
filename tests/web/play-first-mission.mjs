// The browser build in Debian's Chromium, headless, as a player on a phone would use it: the page
// loads from a local server, the first Mission level is flown with touch events (several fingers:
// the on-screen stick held while the gear lever is pushed up) and a simulated tilt from the
// device's orientation events, until it is won; the store must then survive a reload of the page.
// Screenshots at 800 x 480 and at a phone's 844 x 390 go to the folder given by --shots.
//
// Usage: node tests/web/play-first-mission.mjs [--build build/web/app] [--shots DIR] [--fps-seconds S]
// Skips (exit 0, a line that says why) when the browser build or Chromium is not there.
import { spawn, execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, rmSync, statSync, mkdirSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, "../..");
const opt = { build: path.join(root, "build/web/app"), shots: null, fpsSeconds: 5 };
for (let i = 2; i < process.argv.length; i += 2) {
  const [k, v] = [process.argv[i], process.argv[i + 1]];
  if (k === "--build") opt.build = path.resolve(v);
  else if (k === "--shots") opt.shots = path.resolve(v);
  else if (k === "--fps-seconds") opt.fpsSeconds = Number(v);
  else { console.error(`web test: unknown option ${k}`); process.exit(2); }
}

function skip(why) {
  console.log(`web test: skipped: ${why}`);
  process.exit(0);
}
if (!existsSync(path.join(opt.build, "airborne.wasm"))) skip(`no browser build in ${opt.build} (scripts/setup.sh web builds it)`);
function findChromium() {
  if (process.env.AIRBORNE_CHROMIUM) return process.env.AIRBORNE_CHROMIUM;
  for (const name of ["chromium", "chromium-browser"]) {
    try { return execFileSync("sh", ["-c", `command -v ${name}`]).toString().trim(); } catch { /* next */ }
  }
  return null;
}
const chromiumPath = findChromium();
if (!chromiumPath) skip("no chromium on PATH (Debian's chromium; AIRBORNE_CHROMIUM names another)");
let chromium;
try {
  ({ chromium } = await import("playwright-core"));
} catch {
  skip("playwright-core is not installed (cd tests/web && npm install)");
}

let failures = 0, passes = 0;
function check(ok, what, detail = "") {
  if (ok) { passes++; console.log(`  ok   ${what}${detail ? ": " + detail : ""}`); }
  else { failures++; console.log(`  FAIL ${what}${detail ? ": " + detail : ""}`); }
}

// The server: the repository's own, on a free loopback port.
const server = spawn("python3", [path.join(root, "scripts/web/serve.py"), "--port", "0", "--quiet", opt.build],
  { stdio: ["ignore", "pipe", "inherit"] });
const base = await new Promise((resolve, reject) => {
  server.stdout.once("data", (d) => resolve(d.toString().trim()));
  server.once("exit", (c) => reject(new Error(`the server stopped (${c})`)));
});
const profile = mkdtempSync(path.join(tmpdir(), "airborne-web-"));
const context = await chromium.launchPersistentContext(profile, {
  executablePath: chromiumPath, headless: true,
  args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
         "--disable-component-update", "--disable-sync", "--autoplay-policy=user-gesture-required"],
  viewport: { width: 800, height: 480 }, hasTouch: true, isMobile: false,
});
// A phone in landscape, its top to the left: the screen is turned by 90 degrees.
await context.addInitScript(() => Object.defineProperty(screen.orientation, "angle", { get: () => 90, configurable: true }));
const page = context.pages()[0] ?? await context.newPage();
const errors = [];
page.on("pageerror", (e) => errors.push(e.message));
page.on("console", (m) => { if (/abort|exception|RuntimeError/i.test(m.text())) errors.push(m.text()); });
const cdp = await context.newCDPSession(page);

const report = () => page.evaluate(() => JSON.parse(Module.ccall("airborne_report", "string", [], [])));
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
async function waitFor(what, test, seconds) {
  const end = Date.now() + seconds * 1000;
  let r = null;
  while (Date.now() < end) {
    try { r = await report(); if (test(r)) return r; } catch { /* not started yet */ }
    await sleep(100);
  }
  throw new Error(`${what}: not within ${seconds} s (last report: ${JSON.stringify(r?.level ?? r)?.slice(0, 400)})`);
}

// Fingers on the screen by id; every event carries all of them, as a touch screen reports.
const fingers = new Map();
async function touch(type, id, x, y) {
  if (type === "end") fingers.delete(id); else fingers.set(id, { x, y, id });
  const points = [...fingers.values()];
  await cdp.send("Input.dispatchTouchEvent", {
    type: type === "start" ? "touchStart" : points.length === 0 ? "touchEnd" : "touchMove", touchPoints: points,
  });
}
// The device held in landscape (its top to the left), pitched by `beta` and rolled by `gamma`.
async function tilt(beta, gamma) {
  await page.evaluate(([b, g]) => {
    window.dispatchEvent(new DeviceOrientationEvent("deviceorientation", { alpha: 0, beta: b, gamma: g, absolute: false }));
  }, [beta, gamma]);
}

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
  console.log(`web test: ${base} in ${chromiumPath}`);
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
  // The game runs whole fixed steps: where a frame takes long to draw (software WebGL on a busy
  // machine), game time runs slower than the wall clock, so the waits below are generous.
  await waitFor("Ingame", (q) => q.level?.gameState === "Ingame", 120);
  await shot("level-800x480.png");

  // Finger 1 holds the stick at its centre; finger 2 pushes the gear lever to the top meanwhile.
  const stick = { x: 110, y: 370 }, radius = 60;
  await touch("start", 1, stick.x, stick.y);
  await touch("start", 2, 750, 455);
  for (let y = 455; y >= 300; y -= 15) { await touch("move", 2, 750, y); await sleep(30); }
  await touch("end", 2);
  r = await waitFor("the gear lever at the top", (q) => q.level?.plane?.gearLevel === 4, 20);
  check(true, "two fingers: the stick held while the gear lever goes up", `gear ${r.level.plane.gearLevel}`);

  // Fly: the stick keeps the height of the next checkpoint (down climbs) while the phone is held
  // about its calibrated level; every report is a fresh reading of the plane.
  let last = r, lastT = Date.now();
  const deadline = Date.now() + 600 * 1000;
  let fpsShot = false;
  while (Date.now() < deadline) {
    r = await report();
    const lv = r.level;
    if (lv.outcome === "won" || lv.outcome === "failed" || lv.gameState === "Failed") break;
    const [x, y, z] = lv.plane.position;
    const dt = Math.max(0.05, (Date.now() - lastT) / 1000);
    const vy = (y - last.level.plane.position[1]) / dt;
    last = r; lastT = Date.now();
    const target = z < 450 ? 42 : 58;
    let v = 0;
    if (lv.plane.speed > 9) v = Math.max(-1, Math.min(1, 0.08 * (target - y) - 0.15 * vy));
    const h = Math.max(-0.5, Math.min(0.5, -0.05 * x));
    await touch("move", 1, stick.x + h * radius, stick.y + v * radius);
    await tilt(4 + 3 * Math.sin(Date.now() / 700), -35 + 2 * Math.sin(Date.now() / 900));
    if (!fpsShot && z > 300) { fpsShot = true; await shot("flight-800x480.png"); }
    await sleep(80);
  }
  await touch("end", 1);
  check(r.level.outcome === "won", "the first Mission level is won by touch", `${r.level.outcome} after ${r.gameTime.toFixed(1)} s game time, plane at [${r.level.plane.position.map((v) => v.toFixed(0))}]`);
  r = await waitFor("the stored progress", (q) => q.level?.progress >= 1, 30);
  const saves = await page.evaluate(() => Module.airborneSaves);
  check(saves > 0, "the store was saved to the browser's storage", `${saves} saves`);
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
  console.log(`web test: ${(shown / wall).toFixed(1)} frames shown per second at 800 x 480 in the level (headless, ` +
    `software WebGL); ${((f1.frames - f0.frames) / wall).toFixed(1)} game frames a second, game time at ` +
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
  await context.close().catch(() => {});
  server.kill();
  rmSync(profile, { recursive: true, force: true });
}
console.log(`${passes} passed, ${failures} failed`);
process.exit(failures ? 1 : 0);
