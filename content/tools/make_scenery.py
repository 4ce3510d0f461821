#!/usr/bin/env python3
"""Writes the plane and scenery prefabs and dresses the mode scenes with them.

    python3 content/tools/make_models.py    # the .glb models these prefabs draw
    python3 content/tools/make_scenery.py   # prefabs/planes, prefabs/scenery, and the scenes' look

What it writes:
- prefabs/planes/PlaneModel0..7: the eight garage planes (models/planes/*.glb) with a turning
  propeller (PropellerSpin) where a plane has one;
- prefabs/scenery/*.json: one prefab per scenery model (trees, houses, hangar, tower, rocks,
  clouds, birds, mountains, rings, checkpoints, windsock, runway markings);
- prefabs/scenery/<Scene>Scenery.json: each mode scene's decoration (trees, houses, rocks, hills,
  clouds, a lake), placed clear of its runways, strips, checkpoints and rings, read from the scene.

And in each mode scene (idempotent; the level layout is left as it is): a "Scenery" node placing
its decoration prefab, the ground drawn with the "Terrain" material, runway markings on the
runways and strips, and the airfield buildings drawn with their models. scripts/levels/generate.py
calls dress() on every scene it writes, so a regenerated level keeps its look.
"""
import json
import math
import random
import re
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import make_models  # noqa: E402  (the mountain's collider is its model's mesh)
from pngfile import write_png  # noqa: E402

CONTENT = Path(__file__).resolve().parents[1]
PREFABS = CONTENT / "prefabs"
MODES = ["Mission", "AirShow", "Mountain", "TestFligh", "Strom", "PlaneDamage"]

# Plane number, model, propeller model and places (from make_models.PLANES), and whether the
# scenes turn this model's node by (90, 0, 0) (the garage's and level rig's placement does for
# planes 1, 2, 3, 6 and 7), which the prefab undoes inside so every plane faces +Z.
PLANES = [
    ("Cub", "Prop2", [(0, 0.0, 2.15)], False),
    ("Racer", "Prop3", [(0, 0.0, 2.2)], True),
    ("Biplane", "Prop2", [(0, 0.0, 1.95)], True),
    ("Bush", "Prop3", [(0, 0.05, 2.15)], True),
    ("Twin", "Prop3Small", [(1.6, -0.1, 1.8), (-1.6, -0.1, 1.8)], False),
    ("Jet", None, [], False),
    ("Stunt", "Prop2", [(0, 0.0, 2.15)], True),
    ("Warbird", "Prop3", [(0, 0.0, 2.6)], True),
]

SCENERY = ["Arrow", "PineTree", "RoundTree", "HouseRed", "HouseBlue", "Hangar", "Tower", "Rock", "Cloud", "Bird", "Ring",
           "Checkpoint", "RunwayMarks", "Windsock", "Mountain"]


def model(name, **extra):
    v = {"mesh": "Model", "model": name}
    v.update(extra)
    return v


def r2(v):
    return [round(x, 2) for x in v]


def dump(doc):
    """JSON with one node a block and each list of numbers on one line."""
    text = json.dumps(doc, indent=1)
    return re.sub(r"\[\s*(-?[\d.e+-]+(?:,\s*-?[\d.e+-]+)*)\s*\]", lambda m: "[" + re.sub(r"\s+", " ", m.group(1)) + "]", text) + "\n"


def write(path, doc, compact=False):
    """compact: lists of numbers on one line (the scenery); the rig keeps the layout
    level_gui.py writes too."""
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(dump(doc) if compact else json.dumps(doc, indent=1) + "\n")


def plane_prefabs():
    for i, (name, prop, places, turned) in enumerate(PLANES):
        props = [{"name": f"Propeller{k}" if len(places) > 1 else "Propeller", "transform": {"position": list(p)},
                  "visual": model("planes/" + prop), "components": [{"class": "PropellerSpin"}]}
                 for k, p in enumerate(places)] if prop else []
        body = {"name": "Body", "visual": model("planes/" + name)}
        if turned:
            body["transform"] = {"rotation": [-90, 0, 0]}
        if props:
            body["children"] = props
        write(PREFABS / "planes" / f"PlaneModel{i}.json", {"root": {"name": f"PlaneModel{i}", "children": [body]}})


# What a plane hits: a box (size, centre) inside each solid model, so a wing that clips a roof's
# overhang or a pine's lowest branch does not crash; the mountains collide as their own mesh. The
# tower and hangar models carry none: they stand under the levels' own solid "wall" nodes.
SOLID = {
    "PineTree": ([3.0, 8.2, 3.0], [0, 4.1, 0]),
    "RoundTree": ([3.6, 6.6, 3.6], [0, 3.3, 0]),
    "HouseRed": ([8.0, 6.2, 6.0], [0, 3.1, 0]),
    "HouseBlue": ([8.0, 6.2, 6.0], [0, 3.1, 0]),
    "Rock": ([5.0, 3.0, 5.0], [0, 1.5, 0]),
    "Windsock": ([0.6, 6.0, 3.4], [0, 3.0, 1.2]),
    "Radar": ([3.2, 10.2, 3.2], [0, 5.1, 0]),
}


def mesh_collider(make):
    """The model's own triangles (from make_models) as a static mesh collider, corners shared."""
    b = make()
    verts, index, tris = [], {}, []
    for i in b.idx:
        key = tuple(round(c, 3) for c in b.pos[i])
        if key not in index:
            index[key] = len(verts)
            verts.append(list(key))
        tris.append(index[key])
    return {"class": "MeshCollider", "vertices": verts, "triangles": tris}


def solid(root, name):
    root["tag"] = "wall"
    if name in SOLID:
        size, centre = SOLID[name]
        root["components"] = [{"class": "BoxCollider", "isTrigger": False, "size": size, "center": centre}]
    elif name == "Mountain":
        root["components"] = [mesh_collider(make_models.mountain_peak)]


def scenery_prefabs():
    for name in SCENERY:
        root = {"name": name, "visual": model("scenery/" + name)}
        if name in SOLID or name == "Mountain":
            solid(root, name)
        if name in ("Cloud", "Bird", "RunwayMarks", "Ring", "Checkpoint"):
            root["visual"]["castShadows"] = name in ("Ring", "Checkpoint")
        if name == "Cloud":
            root["visual"]["material"] = "Unlit"  # clouds glow; lit from below they look like rocks
        write(PREFABS / "scenery" / f"{name}.json", {"root": root}, compact=True)
    # The airfield's radar: a mast whose antenna turns a little every frame.
    radar = {"name": "Radar", "visual": model("scenery/RadarMast"), "children": [
        {"name": "Antenna", "transform": {"position": [0, 10.25, 0]}, "visual": model("scenery/RadarAntenna"),
         "components": [{"class": "TP_RotatingScript", "yRotation": 1, "SpeedRotation": 1.5}]}]}
    solid(radar, "Radar")
    write(PREFABS / "scenery" / "Radar.json", {"root": radar}, compact=True)
    # Wisps of wind at a ring, copied there by a course's CloudyParticleClone.
    write(PREFABS / "scenery" / "WindPuff.json", {"root": {"name": "WindPuff", "components": [
        {"class": "ParticleEmitter", "kind": "Wind", "rate": 6, "lifetime": 3.5, "speed": 2.5, "spread": 85, "size": 2.6,
         "maxParticles": 30}]}}, compact=True)
    write(PREFABS / "scenery" / "Water.json", {"root": {"name": "Water", "visual": {
        "mesh": "Plane", "size": [1, 1, 1], "material": "Water", "color": "#3f88c5"}}})


# ---------------------------------------------------------------- reading a scene


def walk(n, parent=(0.0, 0.0, 0.0), out=None):
    """Every node with its world position (rotations of parents ignored: the layouts use none)."""
    out = [] if out is None else out
    t = n.get("transform", {})
    p = t.get("position", [0, 0, 0])
    w = (parent[0] + p[0], parent[1] + p[1], parent[2] + p[2])
    out.append((n, w))
    for c in n.get("children", []):
        walk(c, w, out)
    return out


class Ground:
    """Height of the scene's ground at (x, z): a flat box's top, or a terrain's sampled height."""

    def __init__(self, doc):
        self.flat = None
        self.terrain = None
        for n, w in walk({"children": doc["nodes"]}):
            v = n.get("visual") or {}
            if n.get("name") == "Ground" and v.get("mesh") == "Cube":
                self.flat = (w[1] + v["size"][1] / 2, w, v["size"])
            if v.get("mesh") == "Terrain":
                self.terrain = (w, v["size"], v["terrainResolution"], v["terrainHeights"])

    def extent(self):
        if self.terrain:
            w, s, _, _ = self.terrain
        else:
            _, w, s = self.flat
        return (w[0] - s[0] / 2, w[2] - s[2] / 2, w[0] + s[0] / 2, w[2] + s[2] / 2)

    def height(self, x, z):
        if self.terrain:
            w, s, n, hs = self.terrain
            u = ((x - w[0]) / s[0] + 0.5) * (n - 1)
            v = ((z - w[2]) / s[2] + 0.5) * (n - 1)
            if not (0 <= u < n - 1 and 0 <= v < n - 1):
                return w[1]
            i, k = int(u), int(v)
            fu, fv = u - i, v - k
            h = lambda a, b: hs[b * n + a]
            top = h(i, k) + (h(i + 1, k) - h(i, k)) * fu
            bot = h(i, k + 1) + (h(i + 1, k + 1) - h(i, k + 1)) * fu
            return w[1] + (top + (bot - top) * fv) * s[1]
        return self.flat[0] if self.flat else 0.0

    def slope(self, x, z):
        d = 6.0
        return max(abs(self.height(x + d, z) - self.height(x - d, z)), abs(self.height(x, z + d) - self.height(x, z - d))) / (2 * d)


def keep_out(doc):
    """Rectangles (x0, z0, x1, z1) where nothing may stand: runways, strips, buildings, and discs
    around checkpoints and the plane's start."""
    zones = []
    for n, w in walk({"children": doc["nodes"]}):
        name = n.get("name", "")
        solid = [c for c in n.get("components", []) if c.get("class") == "BoxCollider" and not c.get("isTrigger")]
        if solid and name != "Ground" and solid[0]["size"][0] < 1000:
            sx, _, sz = solid[0]["size"]
            rot = n.get("transform", {}).get("rotation", [0, 0, 0])[1]
            half = max(sx, sz) / 2 + 40 if abs(rot) > 1 else None
            if half:
                zones.append((w[0] - half, w[2] - half, w[0] + half, w[2] + half))
            else:
                zones.append((w[0] - sx / 2 - 40, w[2] - sz / 2 - 40, w[0] + sx / 2 + 40, w[2] + sz / 2 + 40))
        if name.startswith("Checkpoint") or name in ("Start", "TakeOffZone") or "Landing" in name:
            zones.append((w[0] - 50, w[2] - 50, w[0] + 50, w[2] + 50))
    zones.append((-60, -200, 60, 500))  # the airfield itself
    return zones


def flight_area(doc):
    """The union of the levels' flight-area boxes on the ground plane, or None."""
    box = None
    for n, w in walk({"children": doc["nodes"]}):
        if n.get("name") != "FlightArea":
            continue
        size = next(c["size"] for c in n["components"] if c["class"] == "BoxCollider")
        r = (w[0] - size[0] / 2, w[2] - size[2] / 2, w[0] + size[0] / 2, w[2] + size[2] / 2)
        box = r if box is None else (min(box[0], r[0]), min(box[1], r[1]), max(box[2], r[2]), max(box[3], r[3]))
    return box


def clear(zones, x, z, margin=0.0):
    return all(not (a - margin <= x <= c + margin and b - margin <= z <= d + margin) for a, b, c, d in zones)


# ---------------------------------------------------------------- dressing


def decoration(scene, doc, seed):
    rnd = random.Random(seed)
    g = Ground(doc)
    zones = keep_out(doc)
    x0, z0, x1, z1 = g.extent()
    kids = []

    def place(prefab, x, z, yaw=None, scale=1.0, y=None, name=None):
        h = g.height(x, z) if y is None else y
        node = {"prefab": "prefabs/scenery/" + prefab, "name": name or f"{prefab}{len(kids)}",
                "transform": {"position": r2((x, h, z)), "rotation": [0, round(rnd.uniform(0, 360) if yaw is None else yaw, 1), 0]}}
        if scale != 1.0:
            node["transform"]["scale"] = [round(scale, 2)] * 3
        kids.append(node)

    mountain = scene == "Mountain"
    inner = 1400 if not mountain else 1800  # how far out from the courses' middle things stand
    cx, cz = (x0 + x1) / 2, (z0 + z1) / 2

    # Woods: clusters of trees, and single trees between them.
    for _ in range(26 if not mountain else 34):
        for _ in range(20):
            x, z = rnd.uniform(cx - inner, cx + inner), rnd.uniform(cz - inner, cz + inner)
            if clear(zones, x, z, 30) and g.slope(x, z) < 0.35 and g.height(x, z) < 150:
                break
        else:
            continue
        for _ in range(rnd.randint(5, 11)):
            tx, tz = x + rnd.gauss(0, 22), z + rnd.gauss(0, 22)
            if clear(zones, tx, tz) and g.slope(tx, tz) < 0.45:
                place("PineTree" if mountain or rnd.random() < 0.45 else "RoundTree", tx, tz, scale=rnd.uniform(0.8, 1.5))
    # Houses in small hamlets, away from the runway.
    if not mountain:
        for _ in range(7):
            for _ in range(20):
                x, z = rnd.uniform(cx - inner, cx + inner), rnd.uniform(cz - inner, cz + inner)
                if clear(zones, x, z, 60):
                    break
            else:
                continue
            yaw = rnd.choice([0, 90, 180, 270]) + rnd.uniform(-8, 8)
            for k in range(rnd.randint(2, 5)):
                hx, hz = x + rnd.uniform(-45, 45), z + rnd.uniform(-45, 45)
                if clear(zones, hx, hz):
                    place(rnd.choice(["HouseRed", "HouseBlue"]), hx, hz, yaw=yaw + rnd.choice([0, 90]))
    # Rocks.
    for _ in range(30):
        x, z = rnd.uniform(cx - inner, cx + inner), rnd.uniform(cz - inner, cz + inner)
        if clear(zones, x, z, 10):
            place("Rock", x, z, scale=rnd.uniform(0.6, 2.2), y=g.height(x, z) - 0.3)
    # Hills just outside the flight area, so its edge reads as the end of the open country.
    if not mountain:
        area = flight_area(doc)
        ax0, az0, ax1, az1 = area if area else (cx - 1500, cz - 1500, cx + 1500, cz + 1500)
        step = 330.0
        sides = [((ax0, az0), (ax1, az0), (0, -1)), ((ax1, az0), (ax1, az1), (1, 0)),
                 ((ax1, az1), (ax0, az1), (0, 1)), ((ax0, az1), (ax0, az0), (-1, 0))]
        for (a, b, out) in sides:
            length = math.dist(a, b)
            for k in range(int(length // step) + 1):
                t = k * step / length
                off = rnd.uniform(260, 520)
                x = a[0] + (b[0] - a[0]) * t + out[0] * off + rnd.uniform(-60, 60)
                z = a[1] + (b[1] - a[1]) * t + out[1] * off + rnd.uniform(-60, 60)
                place("Mountain", x, z, scale=rnd.uniform(0.9, 2.1), y=g.height(x, z) - 2)
    # Clouds high over the land.
    for k in range(24):
        x, z = rnd.uniform(cx - 2200, cx + 2200), rnd.uniform(cz - 2200, cz + 2200)
        top = g.height(x, z) if mountain else 0
        place("Cloud", x, z, y=max(top + 140, 0) + rnd.uniform(170, 300), scale=rnd.uniform(0.9, 2.2))
    # A lake on the flat lands.
    if not mountain:
        for _ in range(40):
            x, z = rnd.uniform(cx - inner, cx + inner), rnd.uniform(cz - inner, cz + inner)
            if clear(zones, x, z, 260):
                kids.append({"prefab": "prefabs/scenery/Water", "name": "Lake",
                             "transform": {"position": r2((x, g.height(x, z) + 0.04, z)), "scale": [360, 1, 240]}})
                break
    # A windsock and a radar beside the runway.
    runway = next((w for n, w in walk({"children": doc["nodes"]}) if n.get("name") == "Runway"), None)
    if runway:
        place("Windsock", runway[0] + 28, runway[2] + 20, yaw=0, y=g.height(runway[0] + 28, runway[2] + 20) if mountain else 0)
        rx, rz = runway[0] - 45, runway[2] + 230
        place("Radar", rx, rz, yaw=20, y=g.height(rx, rz) if mountain else 0, name="Radar")
    kids.extend(life(scene, doc, g, kids, runway, rnd))
    return {"root": {"name": f"{scene}Scenery", "children": kids}}


def course_targets(doc):
    """World positions of what the levels fly to (rings, checkpoints, beacons, landings, finishes)."""
    out = []
    for n in doc["nodes"]:
        if n.get("name", "").startswith("Course") or n.get("name") == "World":
            for m, w in walk(n):
                if m.get("name") not in ("FlightArea", n.get("name")) and "components" in m:
                    out.append(w)
    return out


def life(scene, doc, g, kids, runway, rnd):
    """What moves by itself: aircraft on a patrol route high over the courses, and birds that take
    off from a wood near the airfield now and then."""
    out = []
    x0, z0, x1, z1 = flight_area(doc) or g.extent()
    cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
    ax, az = (x1 - x0) * 0.38, (z1 - z0) * 0.38
    points = [(cx + ax * math.cos(2 * math.pi * k / 12), cz + az * math.sin(2 * math.pi * k / 12)) for k in range(12)]
    # Above every target and every hill on the way: the traffic has no collider, and flies clear of
    # the courses so it is never mistaken for one.
    top = max([w[1] for w in course_targets(doc)] + [0.0])
    ground = max(g.height(x, z) for x, z in points)
    height = round(max(top + 80, ground + 120, 160))
    route = {"name": "Route", "components": [{"class": "PatrolRoute", "drawGizmos": False}],
             "children": [{"name": f"Waypoint{k}", "transform": {"position": r2((x, height, z))}} for k, (x, z) in enumerate(points)]}
    out.append(route)
    for i, (plane, start, speed) in enumerate([(4, 0, 38), (5, 6, 46)]):
        x, z = points[start]
        nx, nz = points[(start + 1) % 12]
        yaw = round(math.degrees(math.atan2(nx - x, nz - z)), 1)
        out.append({"name": f"Traffic{i}", "children": [{
            "name": "Pilot", "transform": {"position": r2((x, height, z)), "rotation": [0, yaw, 0]},
            "components": [{"class": "PatrolMoveController", "patrolRoute": {"path": "../../Route", "class": "PatrolRoute"}, "patrolPointRadius": 60,
                            "moveSpeed": speed, "angularSpeed": 0.8, "yType": "FREEZE"}],
            "children": [{"prefab": f"prefabs/planes/PlaneModel{plane}", "name": "Model", "transform": {"scale": [1.3, 1.3, 1.3]}}]}]})
    # Birds: from the wood nearest the runway's end, off toward the open country.
    if runway:
        trees = [k["transform"]["position"] for k in kids if "Tree" in k.get("prefab", "")]
        near = sorted(trees, key=lambda p: math.dist((p[0], p[2]), (runway[0] + 150, runway[2] + 400)))
        if near:
            bx, by, bz = near[0]
            dx, dz = bx - runway[0], bz - runway[2]
            d = math.hypot(dx, dz) or 1.0
            target = (bx + dx / d * 420, by + 160, bz + dz / d * 420)
            yaw = round(math.degrees(math.atan2(dx, dz)), 1)
            spot = r2((bx, by + 9, bz))
            # A flock of five in a V; BirdsBehaviour copies it, and the copy flies to its target.
            flock = {"name": "Flock", "active": False, "components": [
                {"class": "TP_PropMovementScript", "isMoving": True, "targetPosition": r2(target), "speed": 11}],
                "children": [{"prefab": "prefabs/scenery/Bird", "name": f"Bird{k}", "transform": {
                    "position": [(k + 1) // 2 * (1 if k % 2 else -1) * 1.8, 0.2 * k, -((k + 1) // 2) * 2.0],
                    "scale": [1.4, 1.4, 1.4]}} for k in range(5)]}
            out.append({"name": "Birds", "transform": {"position": spot, "rotation": [0, yaw, 0]},
                        "components": [{"class": "BirdsBehaviour", "birdsTemplate": "Flock"}], "children": [flock]})
    # The wind puff copied at each ring (see dress()).
    out.append({"prefab": "prefabs/scenery/WindPuff", "name": "WindPuff", "active": False})
    return out


def dress(scene, doc):
    """The look of one mode scene: its decoration prefab, the ground's material, runway markings
    and building models. Changes only visuals, never colliders or level content."""
    nodes = doc["nodes"]
    if not any(n.get("name") == "Scenery" for n in nodes):
        nodes.append({"prefab": f"prefabs/scenery/{scene}Scenery", "name": "Scenery"})
    for course in nodes:
        rings = [k["name"] for k in course.get("children", []) if k.get("name", "").startswith("Ring")
                 and any(c.get("class") == "RingData" for c in k.get("components", []))]
        if course.get("name", "").startswith("Course") and rings:
            kids = course["children"]
            kids[:] = [k for k in kids if k.get("name") != "Wind"]
            kids.append({"name": "Wind", "components": [{"class": "CloudyParticleClone", "windparticle": "/Scenery/WindPuff",
                                                         "ring": [f"../{r}" for r in rings]}]})
    for n, w in walk({"children": nodes}):
        v = n.get("visual") or {}
        name = n.get("name", "")
        if name == "Ground" or v.get("mesh") == "Terrain":
            v["material"] = "Terrain"
            v["color"] = "#ffffff"
        if v.get("mesh") == "Cube" and (name in ("Runway", "Strip") or name.startswith("Strip")):
            v["color"] = "#44474e"
            length = v["size"][2]
            kids = n.setdefault("children", [])
            if not any(k.get("name") == "Marks" for k in kids):
                kids.append({"prefab": "prefabs/scenery/RunwayMarks", "name": "Marks",
                             "transform": {"position": [0, 0.52, 0], "scale": [round(v["size"][0] / 30, 3), 1, round(length / 300, 3)]}})
        for kind in ("Tower", "Hangar"):
            if name.startswith(kind) and v.get("mesh") == "Cube":
                sx, sy, sz = v["size"]
                n.pop("visual")
                scale = [round(sx / 10 * 1.5, 2), round(sy / 27, 2), round(sz / 10 * 1.5, 2)] if kind == "Tower" else \
                    [round(sx / 40, 2), round(sy / 16, 2), round(sz / 30, 2)]
                n.setdefault("children", []).append({"prefab": "prefabs/scenery/" + kind, "name": "Model",
                                                     "transform": {"position": [0, -sy / 2, 0], "scale": scale}})
    return doc


def find(n, name):
    for c in n.get("children", []):
        if c.get("name") == name:
            return c
    raise KeyError(name)


def comp(n, cls):
    return next(c for c in n.get("components", []) if c.get("class") == cls)


def dress_rig():
    """The level rig's look: sky, light and fog; the cameras; the cockpit; the arrow; the crash."""
    path = PREFABS / "level" / "LevelRig.json"
    doc = json.loads(path.read_text())
    rig = doc["root"]
    sun = find(rig, "Sun")
    sun["transform"] = {"rotation": [48, 35, 0]}
    comp(sun, "Light").update({"color": "#fff3dc", "intensity": 1.05})
    comp(sun, "RenderSettings").update({
        "ambientLight": "#7c8aa0", "fog": True, "fogColor": "#c4d8ec", "fogStartDistance": 350, "fogEndDistance": 2800,
        "sky": True, "skyTopColor": "#3b78d0", "sunSize": 1.0, "shadows": True, "shadowDistance": 90})
    main = find(rig, "MainCamera")
    # The view hangs under the follow camera on its shake node (hazard_rig), once that exists.
    view = next((c for c in main.get("children", []) if c.get("name") == "Shake"), main)
    # Ten metres behind on the runway, about seventeen along the flight path at cruise, four up,
    # with a wider lens: a 45-degree climb still shows the horizon under the plane, a 20-degree
    # dive above it.
    comp(main, "FolllowCamera").update({"distance": 2.0, "height": 4.0})
    comp(view, "Camera").update({"fieldOfView": 65, "farClipPlane": 3200})
    chase = find(rig, "ChaseCam")
    comp(chase, "Camera").update({"fieldOfView": 55, "farClipPlane": 3200})
    chase["components"] = [c for c in chase["components"] if c["class"] != "FolllowCamera"]
    chase["components"].append({"class": "FolllowCamera", "target": "/LevelRig/plane", "distance": 1.4, "height": 9})
    chase["transform"] = {"position": [0, 10, -25]}
    # The screen effects, switched on above quality 2 by the EffectController.
    view["components"] = [c for c in view["components"] if c["class"] not in ("MotionBlurEdge", "ColorCorrectionEffectPCMac_26", "EffectController")]
    view["components"] += [
        {"class": "MotionBlurEdge", "blurAmount": 0.6, "startRadius": 0.55, "endRadius": 1.1, "minSpeed": 25, "maxSpeed": 70},
        {"class": "ColorCorrectionEffectPCMac_26", "textureRampPC": "ColorRampSunny", "textureRampMac": "ColorRampSunny"},
        {"class": "EffectController", "motionBlur": {"path": ".", "class": "MotionBlurEdge"},
         "colorCorrection": {"path": ".", "class": "ColorCorrectionEffectPCMac_26"}}]
    plane = find(rig, "plane")
    cockpit = find(plane, "CockpitCam")
    cockpit["transform"] = {"position": [0, 1.05, 0.5]}
    comp(cockpit, "Camera").update({"fieldOfView": 70, "nearClipPlane": 0.05, "farClipPlane": 3200})
    cockpit["children"] = [{"name": "Cockpit", "visual": model("planes/Cockpit")}]
    for flap in find(plane, "Flaps")["children"]:
        flap.pop("visual", None)  # the models draw the wings; the flaps only turn
    arrow = find(plane, "Arrow")
        # Low and ahead of the nose, where the follow camera looks down on its bright top face.
    arrow["transform"] = {"position": [0, 1.5, 4.0]}
    arrow["children"] = [{"prefab": "prefabs/scenery/Arrow", "name": "Model", "transform": {"scale": [0.75, 0.75, 0.75]}}]
    templates = find(rig, "Templates")
    for t in templates["children"]:
        if t["name"] == "Fire":
            t.pop("visual", None)
            t["components"] = [{"class": "ParticleEmitter", "kind": "Fire", "rate": 70, "lifetime": 1.1, "speed": 7,
                                "spread": 35, "size": 3.2, "maxParticles": 160}]
            t["children"] = [
                {"name": "Smoke", "transform": {"position": [0, 1.5, 0]}, "components": [
                    {"class": "ParticleEmitter", "kind": "Smoke", "rate": 22, "lifetime": 4, "speed": 6, "spread": 20,
                     "size": 4.5, "maxParticles": 120}]},
                {"name": "Scorch", "transform": {"position": [0, -0.4, 0]},
                 "visual": {"mesh": "Cylinder", "radius": 5, "height": 0.1, "segments": 10, "color": "#2a2622"}}]
        if t["name"] == "Water":
            t.pop("visual", None)
            t["components"] = [{"class": "ParticleEmitter", "kind": "WaterSpray", "rate": 60, "lifetime": 1.4, "speed": 8,
                                "spread": 30, "size": 1.6, "maxParticles": 120}]
    hazard_rig(rig)
    write(path, doc)


def hazard_rig(rig):
    """The hazards' parts of the rig. A shake moves its node about its place under the parent, so
    the view hangs on a node "Shake" under the follow camera: the follower moves the pair, the
    shake moves the view about it. The cockpit shakes in the plane. The damaged plane's fire,
    smoke and burst hang under its models, hidden until a damage volume shows them."""
    main = find(rig, "MainCamera")
    kids = main.setdefault("children", [])
    shake = next((c for c in kids if c.get("name") == "Shake"), None)
    if shake is None:
        shake = {"name": "Shake", "components": []}
        kids.insert(0, shake)
    moved = [c for c in main["components"] if c["class"] != "FolllowCamera"]
    main["components"] = [c for c in main["components"] if c["class"] == "FolllowCamera"]
    shakes = ("Turbulence", "Shaking", "damageShake")
    shake["components"] = moved + [c for c in shake["components"] if c["class"] not in shakes] if moved else \
        [c for c in shake["components"] if c["class"] not in shakes]
    # Lengths are whole lives: the storm's zones share the turbulence's 40 s, a jolt is short, and
    # the damage shake runs on into the landing.
    shake["components"] += [
        {"class": "Turbulence", "enabled": False, "axisShakeMin": [-0.35, -0.3, -0.2], "axisShakeMax": [0.35, 0.3, 0.2], "timeOfShake": 40},
        {"class": "Shaking", "enabled": False, "axisShakeMin": [-0.9, -0.7, -0.3], "axisShakeMax": [0.9, 0.7, 0.3], "timeOfShake": 3},
        {"class": "damageShake", "enabled": False, "axisShakeMin": [-0.25, -0.2, -0.1], "axisShakeMax": [0.25, 0.2, 0.1], "timeOfShake": 6}]
    plane = find(rig, "plane")
    cockpit = find(plane, "CockpitCam")
    cockpit["components"] = [c for c in cockpit["components"] if c["class"] != "Turbulence"] + [
        {"class": "Turbulence", "enabled": False, "axisShakeMin": [-0.03, -0.03, -0.01], "axisShakeMax": [0.03, 0.03, 0.01], "timeOfShake": 40}]
    # Small smoke that hardly rises: the trail passes under the follow camera, not through it.
    damage = {"name": "Damage", "children": [
        {"name": "Burst", "active": False, "transform": {"position": [0, 0.6, 1.0]}, "components": [
            {"class": "ParticleEmitter", "kind": "Smoke", "rate": 18, "lifetime": 0.9, "speed": 2.5, "spread": 60, "size": 0.8,
             "maxParticles": 30}]},
        {"name": "FireFX", "active": False, "transform": {"position": [0, 0.5, 1.6]}, "components": [
            {"class": "ParticleEmitter", "kind": "Fire", "rate": 90, "lifetime": 0.45, "speed": 2.5, "spread": 30, "size": 1.5,
             "maxParticles": 60}], "children": [
            {"name": "Wing", "transform": {"position": [2.0, -0.3, -1.8]}, "components": [
                {"class": "ParticleEmitter", "kind": "Fire", "rate": 50, "lifetime": 0.4, "speed": 2, "spread": 30, "size": 1.0,
                 "maxParticles": 30}]}]},
        {"name": "Flames", "active": False, "transform": {"position": [0, 0.7, 0.6]}, "components": [
            {"class": "ParticleEmitter", "kind": "Smoke", "rate": 30, "lifetime": 1.6, "speed": 0.8, "spread": 15, "size": 0.9,
             "maxParticles": 60}]}]}
    # Under the models, so the fire stays on the wing when the damage rolls them.
    plane["children"] = [c for c in plane["children"] if c.get("name") != "Damage"]
    models = find(plane, "Models")
    models["children"] = [c for c in models["children"] if c.get("name") != "Damage"] + [damage]


def ramp_png(path):
    """A 256 x 4 colour ramp: a gentle S-curve with warm highlights and slightly cool shadows."""
    def pixel(i, _):
        x = i / 255.0
        s = min(max(x + 0.35 * (x - 0.5) * 4 * x * (1 - x) * 0.5, 0.0), 1.0)
        return (min(1.0, s * 1.03 + 0.01), s, s * 0.96 + 0.03 * (1 - x), 1.0)

    write_png(path, 256, 4, pixel)


def main(argv):
    ramp_png(CONTENT / "textures" / "ColorRampSunny.png")
    dress_rig()
    plane_prefabs()
    scenery_prefabs()
    for i, scene in enumerate(MODES):
        path = CONTENT / "scenes" / f"{scene}.json"
        if not path.exists():
            continue
        doc = json.loads(path.read_text())
        write(PREFABS / "scenery" / f"{scene}Scenery.json", decoration(scene, doc, seed=1000 + i), compact=True)
        if "--prefabs-only" not in argv:
            path.write_text(dump(dress(scene, doc)))
        print(f"content/prefabs/scenery/{scene}Scenery.json")


if __name__ == "__main__":
    main(sys.argv[1:])
