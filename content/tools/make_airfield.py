#!/usr/bin/env python3
"""Writes content/scenes/Airfield.json: the kit's own scene, a runway in open country where
`airborne fly FILE` puts an aircraft file on the runway with the camera rig beside it.

    python3 content/tools/make_airfield.py

The scene: a 900 m runway along +Z (layer "AirField") with its markings, an apron with two
hangars, the tower and a windsock; land 8 km across with a village, copses and a ring of
mountains; the sea beyond as the rig's ground tile ("Scene ground", which reflects the painted
sky and follows the aircraft), a cloud layer ("Scene clouds") drifting with the wind; the sun and
the fog; the main camera; the rig's readout, cursor and autopilot text, and the controls help.
The aircraft starts at the node "Start", on the runway's southern end facing north.
"""
import json
import math
import random
from pathlib import Path

CONTENT = Path(__file__).resolve().parents[1]
OUT = CONTENT / "scenes" / "Airfield.json"

RUNWAY_LENGTH = 900.0
RUNWAY_WIDTH = 30.0
LAND = 8000.0


def node(name, position=(0, 0, 0), rotation=None, scale=None, **extra):
    n = {"name": name, "transform": {"position": [round(v, 2) for v in position]}}
    if rotation is not None:
        n["transform"]["rotation"] = [round(v, 2) for v in rotation]
    if scale is not None:
        n["transform"]["scale"] = [round(v, 3) for v in scale]
    n.update(extra)
    return n


def prefab(path, name, position, rotation=(0, 0, 0), scale=1.0):
    s = scale if isinstance(scale, (list, tuple)) else (scale, scale, scale)
    return {"prefab": path, "name": name,
            "transform": {"position": [round(v, 2) for v in position], "rotation": [round(v, 2) for v in rotation],
                          "scale": [round(v, 3) for v in s]}}


def box(size, color, material=None):
    v = {"mesh": "Cube", "size": list(size), "color": color}
    if material:
        v["material"] = material
    return v


def collider(size):
    return {"class": "BoxCollider", "isTrigger": False, "size": list(size)}


def clear_of_airfield(x, z, margin=0.0):
    """Nothing tall near the runway, its approaches and the apron."""
    if abs(x) < 90 + margin and abs(z) < RUNWAY_LENGTH / 2 + 700 + margin:
        return False
    if -60 - margin < x < 260 + margin and -200 - margin < z < 380 + margin:
        return False
    return True


def scenery(rnd):
    kids = []
    # Copses of trees on the open land.
    for c in range(26):
        while True:
            cx, cz = rnd.uniform(-2600, 2600), rnd.uniform(-2600, 2600)
            if clear_of_airfield(cx, cz, 60):
                break
        for t in range(rnd.randint(6, 14)):
            x, z = cx + rnd.gauss(0, 28), cz + rnd.gauss(0, 28)
            if not clear_of_airfield(x, z):
                continue
            kind = "PineTree" if rnd.random() < 0.55 else "RoundTree"
            kids.append(prefab("prefabs/scenery/" + kind, f"{kind}{len(kids)}", (x, -0.3, z), (0, rnd.uniform(0, 360), 0),
                               rnd.uniform(0.9, 1.6)))
    # A row of trees along the airfield's fence, west of the runway.
    for i, z in enumerate(range(-700, 701, 45)):
        kids.append(prefab("prefabs/scenery/RoundTree", f"FenceTree{i}", (-120 + rnd.uniform(-4, 4), -0.3, z),
                           (0, rnd.uniform(0, 360), 0), rnd.uniform(1.0, 1.3)))
    # A village to the west.
    for i in range(34):
        x, z = rnd.uniform(-900, -520), rnd.uniform(150, 650)
        kind = "HouseRed" if rnd.random() < 0.5 else "HouseBlue"
        kids.append(prefab("prefabs/scenery/" + kind, f"{kind}{i}", (x, -0.3, z), (0, rnd.choice([0, 90, 180, 270]) + rnd.uniform(-8, 8), 0),
                           rnd.uniform(0.9, 1.2)))
    # Rocks here and there.
    for i in range(20):
        while True:
            x, z = rnd.uniform(-3000, 3000), rnd.uniform(-3000, 3000)
            if clear_of_airfield(x, z, 40):
                break
        kids.append(prefab("prefabs/scenery/Rock", f"Rock{i}", (x, -0.5, z), (0, rnd.uniform(0, 360), 0), rnd.uniform(1.5, 4)))
    # A ring of mountains near the coast, the horizon of the land.
    for i in range(16):
        a = 2 * math.pi * i / 16 + rnd.uniform(-0.1, 0.1)
        r = rnd.uniform(3000, 3500)
        kids.append(prefab("prefabs/scenery/Mountain", f"Mountain{i}", (math.sin(a) * r, -1, math.cos(a) * r),
                           (0, rnd.uniform(0, 360), 0), rnd.uniform(1.2, 2.2)))
    return kids


def airfield():
    half = RUNWAY_LENGTH / 2
    runway = node("Runway", (0, -0.5, 0), layer="AirField", visual=box((RUNWAY_WIDTH, 1, RUNWAY_LENGTH), "#44474e"),
                  components=[collider((RUNWAY_WIDTH, 1, RUNWAY_LENGTH))])
    runway["children"] = [prefab("prefabs/scenery/RunwayMarks", "Marks", (0, 0.52, 0), scale=(1, 1, RUNWAY_LENGTH / 300))]
    taxi = node("Taxiway", (55, -0.5, 200), layer="AirField", visual=box((12, 1, 40), "#505359"),
                components=[collider((12, 1, 40))])
    link = node("TaxiLink", (35, -0.5, 200), layer="AirField", visual=box((40, 1, 12), "#505359"),
                components=[collider((40, 1, 12))])
    apron = node("Apron", (130, -0.5, 200), layer="AirField", visual=box((140, 1, 120), "#5a5d63"),
                 components=[collider((140, 1, 120))])
    buildings = []
    for i, z in enumerate((150, 250)):
        h = node(f"Hangar{i}", (210, 8, z), (0, -90, 0), layer="AirField", components=[collider((40, 16, 30))])
        h["children"] = [prefab("prefabs/scenery/Hangar", "Model", (0, -8, 0))]
        buildings.append(h)
    tower = node("Tower", (110, 15, 320), layer="AirField", components=[collider((10, 30, 10))])
    tower["children"] = [prefab("prefabs/scenery/Tower", "Model", (0, -15, 0), scale=(1.5, 1.11, 1.5))]
    buildings.append(tower)
    buildings.append(prefab("prefabs/scenery/Windsock", "Windsock", (-35, -0.3, -half + 60)))
    buildings.append(prefab("prefabs/scenery/Windsock", "WindsockNorth", (-35, -0.3, half - 60)))
    return [runway, taxi, link, apron] + buildings


def clouds(rnd):
    layer = node("Scene clouds", (0, 0, 0))
    layer["children"] = []
    for i in range(60):
        x, z = rnd.uniform(-3500, 3500), rnd.uniform(-3500, 3500)
        layer["children"].append(prefab("prefabs/scenery/Cloud", f"Cloud{i}", (x, rnd.uniform(520, 820), z),
                                        (0, rnd.uniform(0, 360), 0), rnd.uniform(2.5, 5.0)))
    return layer


def hud():
    readout = node("Screen speed meter", (0.5, 0.5, 0),
                   components=[{"class": "GUIText", "fontSize": 13, "anchor": "UpperLeft", "color": "#ffffffff"}])
    autopilot = node("Screen autopilot meter", (0.5, 0.5, 0),
                     components=[{"class": "GUIText", "fontSize": 13, "anchor": "LowerLeft", "color": "#ffffffff"}])
    cursor = node("Screen cursor", (0.5, 0.5, 0),
                  components=[{"class": "GUITexture", "texture": "ring", "color": "#ffffff90",
                               "x": -32, "y": -32, "width": 64, "height": 64}])
    help_ = node("Controls help", (0.5, 0.3, 0),
                 components=[{"class": "GUITexture", "color": "#0b1a2ab0", "x": -300, "y": -78, "width": 600, "height": 156},
                             {"class": "GUIText", "fontSize": 14, "anchor": "MiddleCenter", "color": "#ffffffff"},
                             {"class": "FlightKeysHelp"}])
    gui = node("GUI", (0, 0, 0))
    gui["children"] = [readout, autopilot, cursor, help_]
    return gui


def main():
    rnd = random.Random(2212)
    sun = node("Sun", (0, 300, 0), (48, 35, 0), components=[
        {"class": "Light", "intensity": 1.05, "color": "#fff3dc"},
        {"class": "RenderSettings", "fog": True, "fogMode": "Linear", "fogColor": "#c4d8ec", "fogStartDistance": 600,
         "fogEndDistance": 5200, "ambientLight": "#7c8aa0", "sky": True, "skyTopColor": "#3b78d0", "sunSize": 1.0,
         "shadows": True, "shadowDistance": 90}])
    camera = node("Main Camera", (-25, 8, -460), (8, 25, 0), tag="MainCamera", components=[
        {"class": "Camera", "fieldOfView": 60, "nearClipPlane": 0.3, "farClipPlane": 8000, "backgroundColor": "#7dafff"}])
    land = node("Land", (0, -1.3, 0), tag="wall", layer="AirField", visual=box((LAND, 2, LAND), "#ffffff", "Terrain"),
                components=[collider((LAND, 2, LAND))])
    sea = node("Scene ground", (0, -2.0, 0), layer="Water",
               visual={"mesh": "Plane", "size": [60000, 1, 60000], "material": "Water", "color": "#3f88c5"})
    scene_root = node("Scene", (0, 0, 0))
    scene_root["children"] = [land] + airfield() + [node("Scenery", children=scenery(rnd))]
    start = node("Start", (0, 0, -RUNWAY_LENGTH / 2 + 40), (0, 0, 0))
    doc = {"nodes": [sun, camera, scene_root, sea, clouds(rnd), start, hud()]}
    OUT.write_text(json.dumps(doc, indent=1) + "\n")
    print("wrote", OUT.relative_to(CONTENT.parent))


if __name__ == "__main__":
    main()
