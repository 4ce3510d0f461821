// Frames per second of the browser build in flight: the first Mission level in headless
// Chromium, taken off by touch and flown by the test's pilot, counted in the page (its animation
// frames) over --seconds of flight. Also says which WebGL renderer Chromium chose, and how much
// of each frame the game's own code took.
//
// Usage: node bench/web/page-fps.mjs [--build build/web/app] [--seconds 10] [--size 800x480]
//        [--quality N] [--webgl llvmpipe|swiftshader] [--gl "FLAGS"] [--gl-calls]
// --webgl picks the way Chromium draws WebGL (tests/web/page.mjs's webglPaths; llvmpipe by
// default); --gl replaces that path's Chromium flags.
// --gl-calls also counts the page's WebGL calls over the counted frames, by kind, with the time the
// page's thread spent in them: a call that must wait for the GPU process (a query, a read back)
// stops the page until everything before it is drawn.
import path from "node:path";
import { root, defaultWebgl, webglPaths, missing, openPage, raiseGear, pilotStep, sleep } from "../../tests/web/page.mjs";

const opt = { build: path.join(root, "build/web/app"), seconds: 10, size: "800x480", quality: null, webgl: defaultWebgl, gl: null, glCalls: false };
for (let i = 2; i < process.argv.length; i += 2) {
  const [k, v] = [process.argv[i], process.argv[i + 1]];
  if (k === "--gl-calls") { opt.glCalls = true; i--; }
  else if (k === "--build") opt.build = path.resolve(v);
  else if (k === "--seconds") opt.seconds = Number(v);
  else if (k === "--size") opt.size = v;
  else if (k === "--quality") opt.quality = v;
  else if (k === "--webgl") opt.webgl = v;
  else if (k === "--gl") opt.gl = v.split(/\s+/).filter(Boolean);
  else { console.error(`page-fps: unknown option ${k}`); process.exit(2); }
}
const [width, height] = opt.size.split("x").map(Number);
if (!(width > 0 && height > 0)) { console.error(`page-fps: --size wants WIDTHxHEIGHT, not ${opt.size}`); process.exit(2); }
if (!webglPaths[opt.webgl]) { console.error(`page-fps: --webgl is one of ${Object.keys(webglPaths).join(", ")}`); process.exit(2); }
const why = await missing(opt.build, opt.webgl);
if (why) { console.log(`page-fps: skipped: ${why}`); process.exit(0); }

// The pilot's fingers are placed for 800 x 480: the page is resized to --size once in the air.
const p = await openPage(opt.build, { width: 800, height: 480, webgl: opt.webgl, glFlags: opt.gl });
let code = 0;
// Every WebGL 2 call wrapped before the page starts; counted only while `on`.
const glCalls = () => {
  const P = (window.airborneGlCalls = { on: false, calls: {} });
  const proto = WebGL2RenderingContext.prototype;
  for (const name of Object.getOwnPropertyNames(proto)) {
    const d = Object.getOwnPropertyDescriptor(proto, name);
    if (name === "constructor" || typeof d.value !== "function") continue;
    const f = d.value;
    proto[name] = function (...a) {
      if (!P.on) return f.apply(this, a);
      const key = name === "getParameter" || name === "isEnabled" ? `${name}(0x${Number(a[0]).toString(16)})` : name;
      const t = performance.now(), r = f.apply(this, a), c = (P.calls[key] ??= [0, 0]);
      c[0]++; c[1] += performance.now() - t;
      return r;
    };
  }
};
if (opt.glCalls) await p.page.context().addInitScript(glCalls);
try {
  await p.page.goto(`${p.base}?scene=Mission&level=0${opt.quality !== null ? `&quality=${opt.quality}` : ""}`);
  await p.waitFor("Ingame", (q) => q.scene === "Mission" && q.level?.gameState === "Ingame", 120);
  const gl = await p.page.evaluate(() => {
    const c = document.createElement("canvas").getContext("webgl2");
    const ext = c && c.getExtension("WEBGL_debug_renderer_info");
    return c ? (ext ? c.getParameter(ext.UNMASKED_RENDERER_WEBGL) : c.getParameter(c.RENDERER)) : "no WebGL 2";
  });
  let r = await raiseGear(p);
  let last = r, lastT = Date.now();
  const fly = async () => {
    r = await p.report();
    const dt = Math.max(0.05, (Date.now() - lastT) / 1000);
    await pilotStep(p, r, last, dt);
    last = r; lastT = Date.now();
  };
  // Off the ground and up to about 25 m, then the stick let go: the plane flies on by itself
  // while the frames are counted, and nothing polls the page meanwhile.
  const takeOff = Date.now() + 120 * 1000;
  while (Date.now() < takeOff && !(r.level.plane.position[1] > 25)) { await fly(); await sleep(80); }
  if (!(r.level.plane.position[1] > 25)) throw new Error("the plane did not take off");
  await p.touch("end", 1);
  if (width !== 800 || height !== 480) { await p.page.setViewportSize({ width, height }); await sleep(500); }
  const f0 = await p.report();
  const c0 = p.cpuSeconds();
  const since = Date.now();
  const shown = await p.page.evaluate((ms) => new Promise((done) => {
    if (window.airborneGlCalls) window.airborneGlCalls.on = true;
    let n = 0;
    const end = performance.now() + ms;
    const count = () => { n++; if (performance.now() < end) requestAnimationFrame(count); else done(n); };
    requestAnimationFrame(count);
  }), opt.seconds * 1000);
  const wall = (Date.now() - since) / 1000;
  const f1 = await p.report();
  const c1 = p.cpuSeconds();
  const cpu = Object.keys(c1).filter((k) => c1[k] - (c0[k] ?? 0) > 0.005)
    .map((k) => `${k} ${(1000 * (c1[k] - (c0[k] ?? 0)) / shown).toFixed(1)}`).join(", ");
  console.log(`page-fps: ${(shown / wall).toFixed(1)} fps at ${width} x ${height} over ${wall.toFixed(1)} s of flight ` +
    `(${f1.level.outcome}, plane at height ${f1.level.plane.position[1].toFixed(0)} m); ` +
    `game time at ${((f1.gameTime - f0.gameTime) / wall).toFixed(2)} of the wall clock; ` +
    `${(1000 * (f1.frameSeconds - f0.frameSeconds) / Math.max(1, shown)).toFixed(1)} ms of each frame in the game's code; ` +
    `CPU ms per frame: ${cpu}; renderer: ${gl}; WebGL path ${opt.webgl}, flags: ${p.glFlags.join(" ")}`);
  if (opt.glCalls) {
    const calls = await p.page.evaluate(() => { window.airborneGlCalls.on = false; return window.airborneGlCalls.calls; });
    const rows = Object.entries(calls).sort((a, b) => b[1][1] - a[1][1]);
    const n = rows.reduce((s, [, c]) => s + c[0], 0), ms = rows.reduce((s, [, c]) => s + c[1], 0);
    console.log(`page-fps: ${(n / shown).toFixed(0)} WebGL calls a frame, ${(ms / shown).toFixed(1)} ms of the page's thread in them; by kind (calls a frame, ms a frame):`);
    for (const [name, [count, t]] of rows.slice(0, 25))
      console.log(`  ${name.padEnd(30)} ${(count / shown).toFixed(1).padStart(7)} ${(t / shown).toFixed(2).padStart(7)}`);
  }
  if (p.errors.length) { console.log(`page-fps: page errors: ${p.errors.slice(0, 3).join(" | ")}`); code = 1; }
} catch (e) {
  console.log(`page-fps: failed: ${e.message}`);
  code = 1;
} finally {
  await p.close();
}
process.exit(code);
