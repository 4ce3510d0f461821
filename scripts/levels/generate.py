#!/usr/bin/env python3
"""Writes the level scenes of the modes Mission, AirShow, Mountain, TestFligh, Strom and PlaneDamage.

The scene files in content/scenes are the levels' data and may be edited by hand; this script is
how they were laid out, kept so that a course can be redrawn from its table below and the scene
written again:

    scripts/levels/generate.py            # writes content/scenes/{Mission,AirShow,...,PlaneDamage}.json
    scripts/levels/generate.py Mountain   # just one

Each scene places the shared level rig (prefabs/level/LevelRig: the plane, the HUD, the cameras,
the level state machine) and holds, per level: a checkpoint chain under GameManager's level root
(GameManager collects the whole subtree, so nothing else lives there), and a content node with
LevelContent {level, planeStart} for its rings, strips, zones, finish and flight-area boundary.
"""
import json
import math
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
SCENES = ROOT / "content" / "scenes"
RIG = "/LevelRig"


def node(name, pos=None, rot=None, scale=None, tag=None, layer=None, active=None, visual=None, comps=None, children=None):
    n = {"name": name}
    if tag:
        n["tag"] = tag
    if layer:
        n["layer"] = layer
    if active is not None:
        n["active"] = active
    t = {}
    if pos is not None:
        t["position"] = [round(v, 2) for v in pos]
    if rot is not None:
        t["rotation"] = [round(v, 2) for v in rot]
    if scale is not None:
        t["scale"] = [round(v, 3) for v in scale]
    if t:
        n["transform"] = t
    if visual:
        n["visual"] = visual
    if comps:
        n["components"] = comps
    if children:
        n["children"] = children
    return n


def box(size, trigger=True):
    return {"class": "BoxCollider", "isTrigger": trigger, "size": [round(v, 2) for v in size]}


def heading(a, b):
    return math.degrees(math.atan2(b[0] - a[0], b[2] - a[2]))


def solid(name, pos, size, color, tag="wall", rot=None):
    """A body the plane crashes into (tag "wall"), or a surface it rolls on (tag None)."""
    return node(name, pos, rot, tag=tag, visual={"mesh": "Cube", "size": size, "color": color}, comps=[box(size, False)])


# --- shared furniture -------------------------------------------------------------------------

def runway(name, pos, hdg, length, width=30, color="#505058"):
    """A strip whose top is at pos.y; the plane rolls on it (untagged)."""
    x, y, z = pos
    return solid(name, (x, y - 0.5, z), [width, 1, length], color, tag=None, rot=(0, hdg, 0))


def start(level, pos, hdg):
    """The start: the plane's place, the take-off zone around the runway (layer AirField), and
    the climb-out just past it (tag "UPMSG"): the "UP!" prompt, and from there on the phone's
    tilt steers, where the player chose tilt. It is wide and tall, so a plane that lifts off late
    or turns early for its first target still passes it."""
    x, y, z = pos
    r = math.radians(hdg)
    fx, fz = math.sin(r), math.cos(r)
    mid = (x + fx * 110, y + 12, z + fz * 110)
    out = (x + fx * 290, y + 60, z + fz * 290)
    return [node("Start", (x, y + 0.6, z), (0, hdg, 0)),
            node("TakeOffZone", mid, (0, hdg, 0), layer="AirField", comps=[box([80, 30, 260])]),
            node("ClimbOut", out, (0, hdg, 0), tag="UPMSG", comps=[box([600, 200, 40])])]


def boundary(center, size):
    """The allowed flight area: leaving it starts the turn-back countdown."""
    return node("FlightArea", center, tag="Boing747", comps=[
        box(size),
        {"class": "FailScript", "startDelay": 20,
         "warning_text": {"path": RIG + "/GUI/WarningText", "class": "GUIText"},
         "timer_text": {"path": RIG + "/GUI/WarningTimer", "class": "GUIText"}}])


def landing_group(name, pos, hdg, length, hint=None, active=False, level=None):
    """What a landing strip needs once it is the goal: the landing field (layer AirField1), the
    speed-limit judge near the threshold and the stop on the strip."""
    x, y, z = pos
    r = math.radians(hdg)
    fx, fz = math.sin(r), math.cos(r)
    judge = (x - fx * (length / 2 - 40), y + 2.5, z - fz * (length / 2 - 40))
    kids = [node("LandingField", (x, y + 6, z), (0, hdg, 0), layer="AirField1",
                 comps=[box([70, 14, length]), {"class": "endLevel"}]),
            node("SpeedLimit", judge, (0, hdg, 0), tag="SpeedLimit", comps=[box([60, 5, 24])]),
            node("Marker", (judge[0], y + 0.06, judge[2]), (0, hdg, 0),
                 visual={"mesh": "Cylinder", "radius": 14, "height": 0.1, "color": "#00ff88"})]
    if hint:
        ax, az = x - fx * (length / 2 + 600), z - fz * (length / 2 + 600)
        kids.append(node("Hint", (ax, y + 60, az), (0, hdg, 0), comps=[
            box([300, 160, 40]),
            {"class": "LandingInstruction", "InstructionPanel": RIG + "/GUI/HintPanel",
             "Instruction": {"path": RIG + "/GUI/HintPanel/Text", "class": "Text"}, "Hinttext": hint}]))
    if level is not None:  # under World/LandingTargets, which the chain's end shows
        return node(name, comps=[{"class": "LevelContent", "level": level}], children=kids)
    return node(name, active=active, children=kids)


def ring_chain(points, radius, movers=None, vanish=(), last_shows=None, last_hides=None):
    """Rings through `points` (each faces the way from the one before), chained in order."""
    movers = movers or {}
    nodes = []
    for i, p in enumerate(points):
        prev = points[i - 1] if i > 0 else (p[0], p[1], p[2] - 100)
        hdg = heading(prev, p)
        comps = [{"class": "RingSign", "indicator": "Ring/Sign", "signing": i == 0},
                 {"class": "RingData", "nextRing": f"../Ring{i + 1}" if i + 1 < len(points) else None}]
        if i == len(points) - 1:
            if last_shows:
                comps[0]["showOnPass"] = last_shows
            if last_hides:
                comps[0]["hideOnPass"] = last_hides
        if i in movers:
            m = movers[i]
            comps.append({"class": "RingMover", "motion": m[0], "amplitude": m[1], "period": m[2], "phase": m[3] if len(m) > 3 else 0})
        s = radius / 8.0
        prefab = "prefabs/missions/VanishingRing" if i in vanish else "prefabs/missions/Ring"
        nodes.append(node(f"Ring{i}", p, (0, hdg, 0), comps=comps,
                          children=[{"prefab": prefab, "name": "Ring", "transform": {"scale": [s, s, s]}}]))
    return nodes


def checkpoints(points, kind, size=9.0):
    """A checkpoint chain; `kind` "mission" completes the level at its end, "landing" leads to
    the landing area."""
    prefab = "prefabs/missions/Checkpoint" if kind == "mission" else "prefabs/missions/LandingCheckpoint"
    out = []
    for i, p in enumerate(points):
        prev = points[i - 1] if i > 0 else (p[0], p[1], p[2] - 100)
        s = size / 9.0
        out.append({"prefab": prefab, "name": f"Checkpoint{i + 1}",
                    "transform": {"position": [round(v, 2) for v in p], "rotation": [90, round(heading(prev, p), 2), 0],
                                  "scale": [s, s, s]}})
    return out


def finish(pos, hdg, size=(120, 80, 40)):
    """The finish gate of a ring course, shown by its last ring; the "turn back" notice stands
    there until then."""
    return [node("Finish", pos, (0, hdg, 0), tag="Complete", active=False, comps=[box(size)],
                 visual={"mesh": "Cube", "size": [size[0], size[1], 1], "color": [0.2, 1.0, 0.4, 0.25]}),
            node("NotYet", pos, (0, hdg, 0), tag="CompleteRingsFirst", comps=[box(size)])]


def scene(levels, world, clocks, complete_panel="CompletePanel", first=()):
    """The scene file: the rig, the manager with each level's checkpoint root, the world and
    each level's content. `first` are top nodes placed before the rig (a scene's own light and
    sky win over the rig's: the renderer takes the first it finds)."""
    roots, contents = [], []
    for i, lv in enumerate(levels):
        roots.append(node(f"Level{i}", children=lv.get("checkpoints", [])))
        kids = lv["content"]
        contents.append(node(f"Course{i}", comps=[{"class": "LevelContent", "level": i, "planeStart": "Start"}], children=kids))
    mins = [c // 60 for c in clocks]
    secs = [c % 60 for c in clocks]
    gm = node("GameManager", comps=[
        {"class": "GameManager", "completePanel": RIG + "/GUI/" + complete_panel, "failPanel": RIG + "/GUI/FailPanel",
         "RewardedPanel": RIG + "/GUI/RewardedPanel", "ControlZanth": RIG + "/GUI/ControlZanth",
         "Level": [f"Level{i}" for i in range(len(levels))],
         "AirPlanes": [f"{RIG}/plane/Models/Model{i}" for i in range(8)],
         "LandingArea": ["/World/LandingTargets", RIG + "/GUI/CheckpointGuide"],
         "Arrow": RIG + "/plane/Arrow", "Checkpoint": RIG + "/GUI/CheckpointGuide",
         "RemainingCoins": {"path": RIG + "/GUI/Coins", "class": "Text"},
         "CheckPointCounter": {"path": RIG + "/GUI/CheckPointCounter", "class": "Text"}},
        {"class": "GameTime", "timeLimit": True, "mins": mins, "secs": secs,
         "TimeDownMenu": RIG + "/GUI/TimeDownMenu", "_text": {"path": RIG + "/GUI/TimeDownMenu/ClockText", "class": "Text"}}],
        children=roots)
    targets = [lv["landing"] for lv in levels if lv.get("landing")]
    world = node("World", children=world + [node("LandingTargets", active=False, children=targets)])
    # The ad sequencer is a top node of its own: it outlives the scene's loads.
    return {"nodes": list(first) + [{"prefab": "prefabs/level/LevelRig", "name": "LevelRig"}, {"prefab": "prefabs/services/AdManager"},
                      gm, world] + contents}


def flat_world(size=6000, center=(0, 0, 1500)):
    cx, _, cz = center
    return [solid("Ground", (cx, -1.3, cz), [size, 2, size], "#4f7a3a"),
            runway("Runway", (0, 0, 120), 0, 300)]


def clock_for(path_m, slack):
    """Seconds: the start countdown, the take-off, the course at cruise and the level's slack."""
    return int(5 + 20 + path_m / 29.0 + slack)


def path_length(points, start=(0, 0, 0)):
    total, prev = 0.0, start
    for p in points:
        total += math.dist(prev, p)
        prev = p
    return total


# --- Mission ------------------------------------------------------------------------------------

def mission():
    levels, clocks = [], []

    def add(content, cps=(), landing=None, path=1000):
        lv = {"content": content, "checkpoints": list(cps)}
        if landing:
            lv["landing"] = landing
        levels.append(lv)
        clocks.append(clock_for(path, 45 - 3 * (len(levels) - 1)))

    area = lambda: boundary((0, 150, 1500), [3000, 400, 4000])

    # 0: take-off and three checkpoints straight ahead.
    pts = [(0, 40, 500), (0, 60, 800), (0, 60, 1100)]
    # A banner over the climb-out that is gone once flown through, and the finish beacon that
    # lights up when the plane reaches the second checkpoint.
    banner = node("Banner", (0, 32, 380), comps=[box([40, 20, 6]), {"class": "MapDisable"}],
                  visual={"mesh": "Cube", "size": [40, 4, 1], "color": "#e8e8ff"})
    beacon = node("BeaconTrigger", (0, 60, 800), comps=[box([60, 60, 10]), {"class": "mission13las", "last": "../Beacon"}])
    lamp = node("Beacon", (0, 90, 1100), visual={"mesh": "Sphere", "radius": 3, "color": "#ff3030"})
    add(start(0, (0, 0, 0), 0) + [area(), banner, beacon, lamp], checkpoints(pts, "mission", 11), path=path_length(pts))

    # 1: a ring course, gentle bends.
    pts = [(0, 40, 500), (30, 50, 750), (80, 55, 1000), (80, 50, 1250), (30, 45, 1500)]
    add(start(1, (0, 0, 0), 0) + [area()] + ring_chain(pts, 10, last_shows="../Finish", last_hides="../NotYet")
        + finish((0, 50, 1750), 0), path=path_length(pts) + 250)

    # 2: a checkpoint chain with turns.
    pts = [(0, 40, 500), (150, 60, 800), (350, 70, 1000), (400, 60, 1300), (200, 50, 1550)]
    add(start(2, (0, 0, 0), 0) + [area()], checkpoints(pts, "mission", 10), path=path_length(pts))

    # 3: two checkpoints, then land on a long strip.
    pts = [(0, 50, 600), (120, 50, 1100)]
    strip = ((200, 0, 1900), 0, 500)
    add(start(3, (0, 0, 0), 0) + [area(), runway("Strip", *strip)], checkpoints(pts, "landing", 11),
        landing_group("Landing3", *strip, hint="Gear down to slow, and land gently on the strip", level=3),
        path=path_length(pts) + 900)

    # 4: rings up and down, with a climb.
    pts = [(0, 35, 450), (-60, 60, 700), (-120, 100, 950), (-100, 120, 1200), (-20, 80, 1450), (60, 40, 1700), (80, 30, 1950)]
    add(start(4, (0, 0, 0), 0) + [area()] + ring_chain(pts, 8, last_shows="../Finish", last_hides="../NotYet")
        + finish((60, 40, 2200), 0), path=path_length(pts) + 250)

    # 5: a chain across to a medium strip that lies across the course.
    pts = [(0, 50, 600), (-200, 60, 1000), (-500, 60, 1300)]
    strip = ((-1200, 0, 1500), -90, 350)
    add(start(5, (0, 0, 0), 0) + [area(), runway("Strip", *strip)], checkpoints(pts, "landing", 10),
        landing_group("Landing5", *strip, hint="Line up with the strip and keep below 33 m/s", level=5),
        path=path_length(pts) + 800)

    # 6: the rescue: plane 7 only; a drop over the fire, a cut-scene at the camp, then land at it.
    pts = [(0, 60, 700), (250, 50, 1200), (500, 40, 1600)]
    strip = ((700, 0, 2400), 0, 350)
    rescue = node("Rescue", comps=[{"class": "RescueCondition", "RescueLock": "RescueLock", "UnlockPanel": "UnlockPanel"}], children=[
        node("RescueLock", active=False, comps=[{"class": "Image", "stretch": True, "color": [0, 0, 0, 0.7]}], children=[
            node("Title", comps=[{"class": "Text", "text": "The rescue needs the rescue plane (plane 7)", "fontSize": 26,
                                  "bold": True, "anchor": [0.5, 0.62, 0], "size": [640, 50, 0], "alignment": "MiddleCenter", "raycastTarget": False}]),
            node("UnlockButton", comps=[
                {"class": "Image", "anchor": [0.5, 0.4, 0], "size": [220, 48, 0], "color": [0.18, 0.42, 0.72, 1], "raycastTarget": False},
                {"class": "Button", "target": "../..", "component": "RescueCondition", "method": "UnlockPlane",
                 "anchor": [0.5, 0.4, 0], "size": [220, 48, 0]}], children=[
                node("Label", comps=[{"class": "Text", "text": "Get plane 7", "fontSize": 22, "bold": True, "stretch": True,
                                      "alignment": "MiddleCenter", "raycastTarget": False}])])]),
        node("UnlockPanel", active=False, comps=[{"class": "Image", "stretch": True, "color": [0, 0, 0, 0.7]}], children=[
            node("Text", comps=[{"class": "Text", "text": "Pick plane 7 in the garage to fly the rescue", "fontSize": 26,
                                 "bold": True, "anchor": [0.5, 0.5, 0], "size": [640, 50, 0], "alignment": "MiddleCenter", "raycastTarget": False}])])])
    fire = node("Fire", (250, 20, 1200), tag="Fire", comps=[box([80, 80, 40])],
                visual={"mesh": "Cone", "radius": 10, "height": 18, "color": "#ff5a1a"})
    camp = node("CampCut", (500, 40, 1600), comps=[box([90, 90, 40]),
                {"class": "MissionsPre", "FinalCam": "CamCut", "Parcle": "Smoke", "NextPoint": "../Camp"}], children=[
        node("CamCut", (40, 15, -40), (15, -40, 0), active=False, comps=[{"class": "Camera", "fieldOfView": 60, "depth": 5}]),
        node("Smoke", (0, -30, 0), active=False, visual={"mesh": "Sphere", "radius": 8, "color": [0.6, 0.6, 0.6, 0.6]})])
    campsite = node("Camp", (720, 0, 2250), active=False, visual={"mesh": "Cube", "size": [12, 6, 12], "color": "#c8b070"})
    add(start(6, (0, 0, 0), 0) + [area(), runway("Strip", *strip), rescue, fire, camp, campsite],
        checkpoints(pts, "landing", 10), landing_group("Landing6", *strip, hint="Land at the camp", level=6),
        path=path_length(pts) + 900)

    # 7: a narrow corridor: the flight area is in play.
    pts = [(0, 50, 600), (120, 60, 1000), (-120, 60, 1400), (120, 60, 1800), (0, 50, 2200)]
    add(start(7, (0, 0, 0), 0) + [boundary((0, 120, 1300), [420, 260, 3000])],
        checkpoints(pts, "mission", 9), path=path_length(pts))

    # 8: vanishing rings, then land on a short strip.
    pts = [(0, 40, 500), (60, 45, 800), (150, 40, 1100), (220, 35, 1400)]
    strip = ((300, 0, 2000), 0, 260)
    land = landing_group("Landing", *strip, hint="Short strip: slow down early")
    add(start(8, (0, 0, 0), 0) + [area(), runway("Strip", *strip), land]
        + ring_chain(pts, 8, vanish=(1, 2, 3), last_shows="../Landing"), path=path_length(pts) + 700)

    # 9: the long one: a chain around to a short strip behind the start.
    pts = [(0, 60, 700), (300, 80, 1200), (700, 80, 1400), (900, 70, 1000), (800, 60, 400)]
    strip = ((500, 0, -300), 180, 240)
    add(start(9, (0, 0, 0), 0) + [area(), runway("Strip", *strip), solid("Hangar", (500, 10, -560), [80, 20, 30], "#8a8a90")],
        checkpoints(pts, "landing", 9), landing_group("Landing9", *strip, hint="Short strip behind the hangar: land slowly", level=9),
        path=path_length(pts) + 900)

    world = flat_world() + [solid("Tower", (60, 15, 300), [10, 30, 10], "#9a9aa5"),
                            solid("Hangar0", (-70, 8, 100), [40, 16, 30], "#8a8a90")]
    return scene(levels, world, clocks)


# --- AirShow ------------------------------------------------------------------------------------

def airshow():
    levels, clocks = [], []
    for i in range(10):
        n = 6 + i // 2
        radius = 11 - i * 0.6
        amp = 3 + i * 1.6
        period = max(9 - i * 0.5, 4.5)
        pts = []
        for k in range(n):
            z = 450 + k * (300 - i * 8)
            x = (90 + i * 8) * math.sin(k * 0.9 + i)
            y = max(28, 55 + (12 + i * 2.5) * math.sin(k * 0.7 + i * 0.5))
            pts.append((round(x, 1), round(y, 1), z))
        kinds = ["Slide", "Bob", "Circle", "Spin"]
        movers = {}
        for k in range(1, n):
            if k % 2 == 1 or i >= 6:
                kind = kinds[(k + i) % 4]
                movers[k] = (kind, amp if kind != "Circle" else amp * 0.6, period, (k * 0.37) % 1.0)
        end = pts[-1]
        fin = (end[0], end[1], end[2] + 280)
        content = start(i, (0, 0, 0), 0) + [boundary((0, 150, 2500), [3000, 400, 6000])] + \
            ring_chain(pts, radius, movers=movers, vanish=tuple(k for k in range(n) if i >= 8 and k % 3 == 2),
                       last_shows="../Finish", last_hides="../NotYet") + finish(fin, 0)
        levels.append({"content": content})
        clocks.append(clock_for(path_length(pts) + 280, 30 - i * 2))
    world = flat_world(8000, (0, 0, 3000)) + [
        solid("Grandstand", (-80, 6, 200), [20, 12, 120], "#b0b0c0"),
        solid("Pylon", (60, 20, 320), [6, 40, 6], "#e04040")]
    return scene(levels, world, clocks)


# --- Mountain -----------------------------------------------------------------------------------

TERRAIN_SIZE = 4800.0
TERRAIN_N = 121
TERRAIN_TOP = 420.0
# Valleys: centre lines from the basin at the start, each with its floor height at each point.
VALLEYS = [
    [(0, 0, 200), (0, 5, 900), (350, 25, 1400), (350, 40, 2000), (0, 60, 2500)],          # north
    [(0, 5, 900), (-450, 30, 1250), (-900, 70, 1250), (-1200, 120, 1700)],               # north-west, high end
    [(0, 0, 200), (500, 10, 450), (1000, 40, 300), (1500, 90, 700), (1600, 150, 1300)],  # east, climbing
    [(0, 0, 200), (-600, 15, 300), (-1200, 45, 0), (-1600, 100, -500)],                  # west
    [(350, 40, 2000), (900, 90, 2300), (1400, 180, 2200)],                                # a high shelf
]
BASIN = (0, 250, 380)  # centre z, radius of the flat basin around the runway


def seg_dist(p, a, b):
    ax, az, bx, bz = a[0], a[2], b[0], b[2]
    dx, dz = bx - ax, bz - az
    L = dx * dx + dz * dz
    t = 0 if L == 0 else max(0, min(1, ((p[0] - ax) * dx + (p[1] - az) * dz) / L))
    cx, cz = ax + t * dx, az + t * dz
    return math.hypot(p[0] - cx, p[1] - cz), a[1] + t * (b[1] - a[1])


def floor_at(x, z):
    """The valley floor's height and the distance from the nearest centre line."""
    best = (1e9, 0)
    for v in VALLEYS:
        for a, b in zip(v, v[1:]):
            d, f = seg_dist((x, z), a, b)
            if d < best[0]:
                best = (d, f)
    d0 = math.hypot(x - BASIN[0], z - BASIN[1])
    if d0 < BASIN[2] and d0 - BASIN[2] + 150 < best[0]:
        best = (max(d0 - BASIN[2] + 150, 0), 0)
    return best


def mountain_height(x, z):
    peaks = 240 + 90 * math.sin(x / 310.0) * math.cos(z / 270.0) + 60 * math.sin((x + z) / 190.0) + 30 * math.cos(x / 97.0 - z / 131.0)
    d, f = floor_at(x, z)
    half = 140.0
    if d <= half:
        return f
    t = min((d - half) / 260.0, 1.0)
    t = t * t * (3 - 2 * t)
    return f + (max(peaks, f + 120) - f) * t


def terrain():
    n = TERRAIN_N
    hs = []
    for iz in range(n):
        z = -TERRAIN_SIZE / 2 + iz * TERRAIN_SIZE / (n - 1) + 1000
        for ix in range(n):
            x = -TERRAIN_SIZE / 2 + ix * TERRAIN_SIZE / (n - 1)
            hs.append(round(max(0.0, min(mountain_height(x, z), TERRAIN_TOP)) / TERRAIN_TOP, 4))
    size = [TERRAIN_SIZE, TERRAIN_TOP, TERRAIN_SIZE]
    return node("Mountains", (0, -0.6, 1000), tag="wall",
                visual={"mesh": "Terrain", "size": size, "terrainResolution": n, "terrainHeights": hs, "color": "#6d7f52"},
                comps=[{"class": "TerrainCollider", "size": size, "samplesX": n, "samplesZ": n, "heights": hs}])


def along(valley, upto=None, step=None):
    """Waypoints along a valley: its bends, and points between where the legs are long."""
    v = valley if upto is None else valley[:upto]
    out = []
    for a, b in zip(v, v[1:]):
        L = math.dist((a[0], a[2]), (b[0], b[2]))
        k = max(1, int(L // (step or 400)))
        for j in range(1, k + 1):
            t = j / k
            out.append((a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]), a[2] + t * (b[2] - a[2])))
    return out


def mountain():
    levels, clocks = [], []
    N, NW, E, W, SHELF = VALLEYS
    courses = [
        # (waypoints, kind, ring or checkpoint radius, height above the floor, strip at the end or None)
        (along(N, 3), "mission", 12, 45, None),
        (along(N, 3) + along(N[2:]), "rings", 11, 40, None),
        (along(W), "mission", 11, 45, None),
        (along(N, 2) + along(NW, 3), "landing", 11, 45, (NW[3], 350)),
        (along(E, 4), "rings", 10, 40, None),
        (along(E), "landing", 10, 45, (E[4], 320)),
        (along(N) , "rings", 9, 35, None),
        (along(N, 4) + along(SHELF), "landing", 9, 40, (SHELF[2], 300)),
        (along(W, 3) + [(-1500, 90, -380)], "rings", 8, 35, None),
        (along(N, 2) + along(NW), "landing", 8, 35, (NW[3], 260)),
    ]
    for i, (pts, kind, size, above, strip) in enumerate(courses):
        wps = []
        for p in pts:
            wps.append((round(p[0], 1), round(p[1] + above, 1), round(p[2], 1)))
        content = start(i, (0, 0, 250), heading((0, 0, 250), wps[0])) + [boundary((0, 300, 1000), [TERRAIN_SIZE - 200, 800, TERRAIN_SIZE - 200])]
        lv = {"content": content}
        path = path_length(wps, (0, 0, 250))
        if strip:
            (sx, sy, sz), length = strip
            prev = wps[-2] if len(wps) > 1 else (0, 0, 0)
            hdg = heading(prev, (sx, sy, sz))
            # A plateau for the strip, flat and a little above the valley floor.
            pad = solid("Plateau", (sx, sy - 15, sz), [90, 30, length + 120], "#7d7a6a", rot=(0, hdg, 0))
            content += [pad, runway("Strip", (sx, sy + 0.2, sz), hdg, length)]
            lv["landing"] = landing_group(f"Landing{i}", (sx, sy + 0.2, sz), hdg, length,
                                          hint="A high strip: come in low and slow", level=i)
            # The last checkpoint is the approach: on the strip's line, where the glide down begins.
            r = math.radians(hdg)
            back = length / 2 + 450
            fix = (sx - math.sin(r) * back, sy + 40, sz - math.cos(r) * back)
            wps = [w for w in wps[:-1] if math.dist((w[0], w[2]), (sx, sz)) > back + 150] + [fix]
            lv["checkpoints"] = checkpoints(wps, "landing", size)
            path += 500
        elif kind == "rings":
            # The finish stands at the course's last point: a valley's end is a dead end.
            fin, before = wps[-1], wps[-2]
            content += ring_chain(wps[:-1], size, last_shows="../Finish", last_hides="../NotYet") + finish(fin, heading(before, fin), (160, 100, 40))
        else:
            lv["checkpoints"] = checkpoints(wps, "mission", size)
        levels.append(lv)
        clocks.append(clock_for(path, 45 - 3 * i))
    world = [terrain(), runway("Runway", (0, 0, 370), 0, 300)]
    return scene(levels, world, clocks)


# --- TestFligh ----------------------------------------------------------------------------------

def testflight():
    levels, clocks = [], []
    courses = [
        [(0, 30, 450), (0, 40, 700)],
        [(0, 40, 500), (80, 50, 800), (160, 50, 1100)],
        [(0, 40, 500), (-100, 60, 800), (0, 80, 1100), (100, 60, 1400)],
        [(0, 50, 500), (150, 50, 800), (300, 40, 600), (250, 40, 300)],
    ]
    for i, pts in enumerate(courses):
        levels.append({"content": start(i, (0, 0, 0), 0) + [boundary((0, 150, 1000), [2400, 400, 3000])],
                       "checkpoints": checkpoints(pts, "mission", 12 - i)})
        clocks.append(clock_for(path_length(pts), 45 - i * 5))
    # The last test flight: once round and down on the strip.
    pts = [(0, 50, 600), (200, 50, 1000)]
    strip = ((400, 0, 1700), 0, 450)
    levels.append({"content": start(4, (0, 0, 0), 0) + [boundary((0, 150, 1000), [2400, 400, 3000]), runway("Strip", *strip)],
                   "checkpoints": checkpoints(pts, "landing", 11),
                   "landing": landing_group("Landing4", *strip, hint="Gear down and land on the strip", level=4)})
    clocks.append(clock_for(path_length(pts) + 800, 25))
    world = flat_world(5000, (0, 0, 1000))
    return scene(levels, world, clocks, complete_panel="TestFlightCompletePanel")


# --- hazards: shared pieces ---------------------------------------------------------------------

SHAKE = RIG + "/MainCamera/Shake"      # the view's shake node under the follow camera
COCKPIT = RIG + "/plane/CockpitCam"
DAMAGE = RIG + "/plane/Models/Damage"  # the damaged plane's burst, fire and smoke
# The damage rolls the models: the controller sets the plane node's own attitude every step.
MODELS = RIG + "/plane/Models"


def ui_text(name, value, font, anchor, size, pos=(0, 0), color=None, bold=True):
    c = {"class": "Text", "text": value, "fontSize": font, "bold": bold, "anchor": [anchor[0], anchor[1], 0],
         "position": [pos[0], pos[1], 0], "size": [size[0], size[1], 0], "alignment": "MiddleCenter", "raycastTarget": False}
    if color:
        c["color"] = color
    return node(name, comps=[c])


def ui_panel(name, anchor, size, children, color=(0.05, 0.07, 0.1, 0.72), active=False):
    return node(name, active=active, comps=[{"class": "Image", "anchor": [anchor[0], anchor[1], 0], "size": [size[0], size[1], 0],
                                              "color": list(color), "raycastTarget": False}], children=children)


def ui_button(name, label, anchor, pos, size, target, component, method):
    place = {"anchor": [anchor[0], anchor[1], 0], "position": [pos[0], pos[1], 0], "size": [size[0], size[1], 0]}
    return node(name, comps=[dict({"class": "Image", "color": [0.2, 0.55, 0.3, 1], "raycastTarget": False}, **place),
                             dict({"class": "Button", "target": target, "component": component, "method": method}, **place)],
                children=[node("Label", comps=[{"class": "Text", "text": label, "fontSize": 18, "bold": True, "stretch": True,
                                                 "alignment": "MiddleCenter", "raycastTarget": False}])])


def tutorial(course, title, lines, camera_line, seen_key=None):
    """The first level's instruction panels: the mode's own, then the camera's, with a button
    that puts them away."""
    # Under the clock, above the take-off's gear notice.
    # The panel's parts are placed in the panel (their anchors are the panel's).
    at, mid = (0.5, 0.775), (0.5, 0.5)
    me = f"/{course}/Tutorial"
    panel = ui_panel("TutorialPanel", at, (560, 94), [
        ui_text("Title", title, 22, mid, (540, 26), (0, 30), color=[1, 0.85, 0.3, 1]),
        ui_text("Text", lines, 16, mid, (540, 44), (0, -2), bold=False),
        ui_button("OkButton", "Got it", mid, (222, -32), (96, 24), me, "Tutorial", "Panalsoff")])
    cam = ui_panel("CameraTutorialPanel", at, (560, 64), [
        ui_text("Text", camera_line, 18, mid, (540, 30), (0, 10)),
        ui_button("OkButton", "Got it", mid, (222, -18), (96, 22), me, "Tutorial", "Panalsoff")])
    comp = {"class": "Tutorial", "TutorialPanel": "TutorialPanel", "CameraTutorialPanel": "CameraTutorialPanel"}
    if seen_key:
        comp["seenKey"] = seen_key
    return node("Tutorial", comps=[comp], children=[panel, cam])


def tutorial_done(text):
    at = (0.5, 0.86)
    return ui_panel("TutorialDone", at, (560, 64), [ui_text("Text", text, 26, (0.5, 0.5), (540, 50), color=[0.6, 1, 0.6, 1])])


def storm_cloud(rnd, size):
    """The look of a turbulence zone: dark cloud masses around the way through, and churning
    smoke inside."""
    w, h = size[0], size[1]
    kids = []
    for k in range(7):
        a = k / 7.0 * 2 * math.pi + rnd.uniform(-0.3, 0.3)
        r = rnd.uniform(0.55, 0.8)
        pos = (math.cos(a) * w * 0.55 * r, math.sin(a) * h * 0.55 * r + h * 0.1, rnd.uniform(-15, 15))
        shade = rnd.uniform(0.2, 0.32)
        kids.append(node(f"Mass{k}", pos, visual={"mesh": "Sphere", "radius": round(rnd.uniform(28, 46), 1),
                                                   "color": [round(shade, 2), round(shade + 0.02, 2), round(shade + 0.06, 2), 0.55]}))
    # Beside the way through, not on it: inside the smoke the plane would vanish from view.
    for side in (-1, 1):
        kids.append(node("Churn" + ("L" if side < 0 else "R"), (side * w * 0.42, h * 0.2, 0), comps=[
            {"class": "ParticleEmitter", "kind": "Smoke", "rate": 5, "lifetime": 6, "speed": 2, "spread": 85, "size": 9,
             "maxParticles": 36}]))
    return kids


def midway(a, b, t=0.5):
    return tuple(a[j] + (b[j] - a[j]) * t for j in range(3))


def turbulence_zone(name, a, b, rnd, size=(170, 120, 50)):
    """A stretch of turbulence across the way from `a` to `b`, halfway."""
    return node(name, midway(a, b), (0, heading(a, b), 0), comps=[
        box(size), {"class": "TurbulenceEnable", "Camera": SHAKE, "CockpitCamera": COCKPIT}], children=storm_cloud(rnd, size))


def jolt(name, a, b, t=0.5, size=(150, 110, 16)):
    return node(name, midway(a, b, t), (0, heading(a, b), 0), comps=[box(size), {"class": "ShakingEnable", "Camera": SHAKE}])


# --- Strom --------------------------------------------------------------------------------------

def storm():
    import random
    rnd = random.Random(17)
    levels, clocks = [], []
    for i in range(10):
        n = 4 + (i + 1) // 2 if i else 4
        pts = []
        for k in range(n):
            z = 480 + k * (310 - i * 6)
            x = (50 + i * 12) * math.sin(k * 0.85 + i * 0.7) if i else 20 * math.sin(k * 0.8)
            y = max(35, 55 + (8 + i * 2.2) * math.sin(k * 0.6 + i))
            pts.append((round(x, 1), round(y, 1), z))
        rings = i % 2 == 0
        legs = [((0, 30, 250), pts[0])] + list(zip(pts, pts[1:]))
        zones = []
        for k, (a, b) in enumerate(legs):
            if k == 0:
                continue
            if (k + i) % 2 == 1:
                zones.append(turbulence_zone(f"Turbulence{k}", a, b, rnd))
            elif (k + i) % 3 == 0 or (i == 0 and k == 2):
                zones.append(jolt(f"Jolt{k}", a, b))
        content = start(i, (0, 0, 0), 0) + [boundary((0, 150, 1900), [3200, 420, 4800])] + zones
        lv = {"content": content}
        if rings:
            end = pts[-1]
            fin = (end[0], end[1], end[2] + 280)
            content += ring_chain(pts, 10 - i * 0.35, last_shows="../Finish", last_hides="../NotYet") + finish(fin, 0)
            path = path_length(pts) + 280
        else:
            lv["checkpoints"] = checkpoints(pts, "mission", 11 - i * 0.3)
            path = path_length(pts)
        if i == 0:
            content.append(tutorial("Course0", "Storm flying",
                                    "Dark clouds hide turbulence: the view shakes as you fly through.\n"
                                    "Hold the stick steady and aim for the middle of each ring.",
                                    "Tap CAM to switch between the chase view and the cockpit."))
            content.append(tutorial_done("Tutorial complete: you can fly the storm!"))
            # The finish volume of the tutorial rides the finish gate, shown by the last ring.
            gate = next(c for c in content if c["name"] == "Finish")
            gate["children"] = [node("TutorialFinish", comps=[box([120, 80, 40]),
                                                              {"class": "TutorialCompleteScript", "CompletePanel": "../../TutorialDone"}])]
        levels.append(lv)
        clocks.append(clock_for(path, 40 - 2 * i))
    world = flat_world(7000, (0, 0, 2000)) + [solid("Tower", (60, 15, 300), [10, 30, 10], "#9a9aa5"),
                                              solid("Hangar0", (-70, 8, 100), [40, 16, 30], "#8a8a90")]
    weather = node("Weather", rot=(35, 20, 0), comps=[
        {"class": "Light", "color": "#c9d2e2", "intensity": 0.62},
        {"class": "RenderSettings", "ambientLight": "#566072", "fog": True, "fogColor": "#646d7b", "fogStartDistance": 120,
         "fogEndDistance": 1500, "sky": True, "skyTopColor": "#262d38", "sunSize": 0.0, "shadows": True, "shadowDistance": 70}])
    return scene(levels, world, clocks, first=[weather])


# --- PlaneDamage --------------------------------------------------------------------------------

def emergency_landing(pos, hdg, length, level):
    """The strip the damaged plane makes for, shown by the damage: the landing field, the judge,
    a smoke signal and a beacon to find it by, the slow-down zone on the approach, and the
    camera that watches the plane roll out."""
    group = landing_group("EmergencyLanding", pos, hdg, length, hint="Gear down, under 33 m/s, land on the strip")
    x, y, z = pos
    r = math.radians(hdg)
    fx, fz = math.sin(r), math.cos(r)
    rx, rz = fz, -fx
    thr = (x - fx * length / 2, y, z - fz * length / 2)
    group["children"] += [
        node("Beacon", (thr[0] + rx * 26, y + 40, thr[2] + rz * 26), visual={"mesh": "Cylinder", "radius": 1.6, "height": 80,
                                                                               "color": [1, 0.45, 0.1, 0.7]}),
        node("SmokeSignal", (thr[0] + rx * 26, y + 1, thr[2] + rz * 26), comps=[
            {"class": "ParticleEmitter", "kind": "Smoke", "rate": 6, "lifetime": 9, "speed": 7, "spread": 8, "size": 7,
             "maxParticles": 60}]),
        node("portArea", (x - fx * (length / 2 + 300), y + 30, z - fz * (length / 2 + 300)), (0, hdg, 0), tag="DamageportArea",
             comps=[box([120, 70, 160])])]
    # The roll-out, from just past the judge to the end (a landed plane stops well before the
    # end): the safe-landing camera beside the strip watches it come in.
    roll = node("SafeLanding", (x + fx * 30, y + 4, z + fz * 30), (0, hdg, 0), comps=[
        box([70, 10, length - 60]), {"class": "planeDamageMissionComplete", "Camera": "LandingCam"}], children=[
        node("LandingCam", (38, 5, -length / 6 - 30), (6, -125, 0), active=False,
             comps=[{"class": "Camera", "fieldOfView": 50, "depth": 5, "farClipPlane": 3000}])])
    if level == 0:
        roll["components"].append({"class": "TutorialCompleteDamagePlaneScript", "CompletePanel": "../../TutorialDone"})
    group["children"].append(roll)
    return group


def plane_damage():
    import random
    rnd = random.Random(23)
    levels, clocks = [], []
    # Where the plane fails (after which ring) and where its strip lies from there: metres ahead
    # and to the right of the failure, the landing heading and the strip's length.
    plan = [(2, 900, 0, 0, 520), (2, 1000, 260, 10, 460), (3, 850, -380, -25, 440), (2, 1150, 120, 20, 420),
            (3, 650, 650, 80, 420), (3, 1000, -300, -10, 380), (3, 650, -850, -90, 400), (4, 1250, 480, 30, 360),
            (3, 300, 950, 150, 380), (4, 950, 0, 0, 320)]
    for i, (m, ahead, side, hdg, length) in enumerate(plan):
        n = m + 3
        pts = []
        for k in range(n):
            z = 480 + k * 320
            x = (40 + i * 9) * math.sin(k * 0.9 + i * 0.8) if i else 15 * math.sin(k)
            y = max(40, 60 + (8 + i * 1.5) * math.sin(k * 0.7 + i))
            pts.append((round(x, 1), round(y, 1), z))
        a, b = pts[m], pts[m + 1]
        hd = heading(a, b)
        fr = math.radians(hd)
        f = (math.sin(fr), 0, math.cos(fr))
        rt = (math.cos(fr), 0, -math.sin(fr))
        fail = (a[0] + f[0] * 90, a[1], a[2] + f[2] * 90)
        strip_at = (fail[0] + f[0] * ahead + rt[0] * side, 0, fail[2] + f[2] * ahead + rt[2] * side)
        strip_hdg = hd + hdg
        damage = node("Damage", fail, (0, hd, 0), comps=[box([240, 170, 30]), {
            "class": "planeDamage", "Fireparticlz": DAMAGE + "/FireFX", "Stromparticlz": DAMAGE + "/Burst",
            "EmergenyLanding": "../EmergencyLanding", "Fire": DAMAGE + "/Flames", "player": MODELS,
            "EmergencyText": {"path": "/EmergencyText", "class": "Text"}, "Camera": SHAKE}])
        content = start(i, (0, 0, 0), 0) + [
            boundary((0, 150, 1800), [4400, 420, 5200]), runway("Strip", strip_at, strip_hdg, length),
            emergency_landing(strip_at, strip_hdg, length, i), damage,
            jolt("Jolt", pts[m - 1], a, 0.6)] + \
            ring_chain(pts, 10 - i * 0.3, last_shows="../EmergencyLanding")
        if i == 0:
            content.append(tutorial("Course0", "Plane damage",
                                    "On this flight the engine will catch fire. When it does, forget the rings:\n"
                                    "head for the strip with the smoke signal, gear down, and land at once.",
                                    "Tap CAM to switch between the chase view and the cockpit.", seen_key="Toturial1"))
            content.append(tutorial_done("Tutorial complete: safe landing!"))
        levels.append({"content": content})
        clocks.append(clock_for(path_length(pts[:m + 1]) + ahead + abs(side) + 1100, 45 - 2 * i))
    world = flat_world(9000, (0, 0, 2000)) + [solid("Tower", (60, 15, 300), [10, 30, 10], "#9a9aa5"),
                                              solid("Hangar0", (-70, 8, 100), [40, 16, 30], "#8a8a90")]
    doc = scene(levels, world, clocks)
    # The order to land: one line for every level, above the HUD's own notices.
    doc["nodes"].append(ui_text("EmergencyText", "", 25, (0.5, 0.6), (600, 70), color=[1, 0.3, 0.2, 1]))
    return doc


SCENE_MAKERS = {"Mission": mission, "AirShow": airshow, "Mountain": mountain, "TestFligh": testflight,
                "Strom": storm, "PlaneDamage": plane_damage}


def write(name):
    doc = SCENE_MAKERS[name]()
    # The look (scenery prefab, ground material, runway markings, building models) is the look
    # issue's: content/tools/make_scenery.py, applied to every scene written here.
    sys.path.insert(0, str(ROOT / "content" / "tools"))
    from make_scenery import dress
    dress(name, doc)
    text = json.dumps(doc, indent=1)
    # Number lists (positions, colours, the terrain's heights) on one line each.
    text = re.sub(r"\[\s*(-?[\d.e+-]+(?:,\s*-?[\d.e+-]+)*)\s*\]", lambda m: "[" + re.sub(r"\s+", " ", m.group(1)) + "]", text)
    (SCENES / f"{name}.json").write_text(text + "\n")
    print(f"content/scenes/{name}.json: {sum(1 for n in doc['nodes'] if n.get('name', '').startswith('Course'))} levels, {len(text) // 1024} KiB")


if __name__ == "__main__":
    for n in sys.argv[1:] or SCENE_MAKERS:
        if n not in SCENE_MAKERS:
            sys.exit(f"generate.py: no scene {n!r} (one of {', '.join(SCENE_MAKERS)})")
        write(n)
