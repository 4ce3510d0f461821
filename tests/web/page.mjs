// The browser build in Debian's Chromium, headless, driven as a phone would drive it: the
// repository's own server, a fresh profile, touch events by finger and the device's orientation.
// Shared by the browser test and the page's frame-rate measurement.
import { spawn, execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

export const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");

// The ways this machine's Chromium draws WebGL without a GPU, by name (the test's and the
// benchmark's --webgl). The fastest here is Mesa's llvmpipe (the native build's GL) under ANGLE's
// desktop-GL back-end, which needs Chromium in a window: on a private Xvfb display, so it is as
// invisible as headless. Headless Chromium has only SwiftShader (--disable-gpu, --use-angle=
// swiftshader and --use-angle=vulkan all reach it), which costs 2-3 times the CPU a frame, and
// llvmpipe through EGL (--use-gl=angle --use-angle=gl-egl), which costs as much and at times
// stops the page's frames. Chromium keeps WebGL 2 off on llvmpipe unless told to ignore its list.
export const webglPaths = {
  llvmpipe: { window: true, flags: ["--use-gl=angle", "--use-angle=gl", "--ozone-platform=x11", "--ignore-gpu-blocklist"] },
  swiftshader: { window: false, flags: ["--disable-gpu"] },
};
export const defaultWebgl = "llvmpipe";

function findChromium() {
  if (process.env.AIRBORNE_CHROMIUM) return process.env.AIRBORNE_CHROMIUM;
  for (const name of ["chromium", "chromium-browser"]) {
    try { return execFileSync("sh", ["-c", `command -v ${name}`]).toString().trim(); } catch { /* next */ }
  }
  return null;
}

const onPath = (name) => { try { execFileSync("sh", ["-c", `command -v ${name}`]); return true; } catch { return false; } };

// What is missing for a run, or null when the build, Chromium and playwright-core are there.
export async function missing(build, webgl = defaultWebgl) {
  if (!existsSync(path.join(build, "airborne.wasm"))) return `no browser build in ${build} (scripts/setup.sh web builds it)`;
  if (!findChromium()) return "no chromium on PATH (Debian's chromium; AIRBORNE_CHROMIUM names another)";
  if (!webglPaths[webgl]) return null;
  if (webglPaths[webgl].window && !onPath("Xvfb")) return `no Xvfb for the ${webgl} WebGL path (scripts/setup.sh installs it)`;
  try { await import("playwright-core"); } catch { return "playwright-core is not installed (cd tests/web && npm install)"; }
  return null;
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// A private X display for a Chromium window: Xvfb picks a free display number and says it on fd 3.
async function startXvfb() {
  const x = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
    { stdio: ["ignore", "ignore", "ignore", "pipe"] });
  const display = await new Promise((resolve, reject) => {
    let text = "";
    x.stdio[3].on("data", (d) => { text += d; if (text.includes("\n")) resolve(`:${text.trim()}`); });
    x.once("exit", (c) => reject(new Error(`Xvfb stopped (${c})`)));
  });
  return { display, pid: x.pid, stop: () => x.kill() };
}

// Serves `build` and opens a touch-screen page on it, landscape with the phone's top to the left;
// `webgl` names the way WebGL is drawn (webglPaths), `glFlags` replaces its flags.
export async function openPage(build, { width = 800, height = 480, webgl = defaultWebgl, glFlags = null } = {}) {
  if (!webglPaths[webgl]) throw new Error(`no WebGL path "${webgl}" (${Object.keys(webglPaths).join(", ")})`);
  const { chromium } = await import("playwright-core");
  const chromiumPath = findChromium();
  const xvfb = webglPaths[webgl].window ? await startXvfb() : null;
  glFlags = glFlags ?? webglPaths[webgl].flags;
  const server = spawn("python3", [path.join(root, "scripts/web/serve.py"), "--port", "0", "--quiet", build],
    { stdio: ["ignore", "pipe", "inherit"] });
  const base = await new Promise((resolve, reject) => {
    server.stdout.once("data", (d) => resolve(d.toString().trim()));
    server.once("exit", (c) => reject(new Error(`the server stopped (${c})`)));
  });
  const profile = mkdtempSync(path.join(tmpdir(), "airborne-web-"));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath, headless: !xvfb, env: xvfb ? { ...process.env, DISPLAY: xvfb.display } : process.env,
    args: [...glFlags, "--disable-quic", "--no-first-run", "--disable-background-networking",
           "--disable-component-update", "--disable-sync", "--autoplay-policy=user-gesture-required"],
    viewport: { width, height }, hasTouch: true, isMobile: false,
  });
  await context.addInitScript(() => Object.defineProperty(screen.orientation, "angle", { get: () => 90, configurable: true }));
  const page = context.pages()[0] ?? await context.newPage();
  const cdp = await context.newCDPSession(page);
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  page.on("console", (m) => { if (/abort|exception|RuntimeError/i.test(m.text())) errors.push(m.text()); });

  const report = () => page.evaluate(() => JSON.parse(Module.ccall("airborne_report", "string", [], [])));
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
  // CPU seconds (user + system) so far of this browser's processes by kind ("gpu-process",
  // "renderer", "browser", ...): on a shared machine a steadier figure than frames per second.
  // The private X server draws the window's frames to its screen: counted as "xvfb".
  function cpuSeconds() {
    const ticks = 100, out = {};
    for (const pid of readdirSync("/proc").filter((d) => /^\d+$/.test(d))) {
      try {
        const cmd = readFileSync(`/proc/${pid}/cmdline`, "utf8");
        const mine = cmd.includes(profile);
        if (!mine && !(xvfb && Number(pid) === xvfb.pid)) continue;
        const kind = mine ? /--type=([\w-]+)/.exec(cmd)?.[1] ?? "browser" : "xvfb";
        const f = readFileSync(`/proc/${pid}/stat`, "utf8").split(") ")[1].split(" ");
        out[kind] = (out[kind] ?? 0) + (Number(f[11]) + Number(f[12])) / ticks;
      } catch { /* gone */ }
    }
    return out;
  }
  async function close() {
    await context.close().catch(() => {});
    server.kill();
    if (xvfb) xvfb.stop();
    rmSync(profile, { recursive: true, force: true });
  }
  return { page, base, errors, report, waitFor, touch, tilt, close, chromiumPath, cpuSeconds, glFlags };
}

// The stick's place on an 800 x 480 screen and its travel.
export const stick = { x: 110, y: 370, radius: 60 };

// Finger 1 holds the stick at its centre; finger 2 pushes the gear lever to the top meanwhile.
export async function raiseGear(p, lever = { x: 750, bottom: 455, top: 300 }) {
  await p.touch("start", 1, stick.x, stick.y);
  await p.touch("start", 2, lever.x, lever.bottom);
  for (let y = lever.bottom; y >= lever.top; y -= 15) { await p.touch("move", 2, lever.x, y); await sleep(30); }
  await p.touch("end", 2);
  return p.waitFor("the gear lever at the top", (q) => q.level?.plane?.gearLevel === 4, 20);
}

// A closed-loop pilot on the stick (finger 1): holds the height of the next checkpoint and the
// runway's line (its heading 0, along +z); `last` is the previous report, `dt` seconds before.
export async function pilotStep(p, r, last, dt) {
  const [x, y, z] = r.level.plane.position;
  const vy = (y - last.level.plane.position[1]) / dt;
  const target = z < 450 ? 42 : 58;
  let v = 0;
  if (r.level.plane.speed > 9) v = Math.max(-1, Math.min(1, 0.08 * (target - y) - 0.15 * vy));
  const heading = r.level.plane.regime === "air" ? r.level.plane.heading ?? 0 : 0;
  const h = Math.max(-0.5, Math.min(0.5, -0.03 * x - 0.05 * heading));
  await p.touch("move", 1, stick.x + h * stick.radius, stick.y + v * stick.radius);
}
