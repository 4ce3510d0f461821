#!/usr/bin/env python3
"""Writes the stand-in scenes of the game modes whose own levels are not built yet.

Each is the Mission scene's furniture (runway, landing strip, walls, HUD, panels) with one short
course of its own, so every menu path ends in a level that can be flown and won. A mode's real
scene replaces its file; this script never overwrites a scene that is not a stand-in.
Run from the repository root: python3 content/tools/make_mode_placeholders.py
"""
import json
import pathlib

SCENES = pathlib.Path(__file__).resolve().parent.parent / "scenes"
MARK = "StandInCourse"  # a top node of that name marks a stand-in

# scene: (ring colour, ground colour, ring positions of the one level)
MODES = {
    "AirShow": ("#ff4fa0", None, [[0, 50, 300], [-30, 70, 420], [0, 40, 540]]),
    "Mountain": ("#7fd0ff", "#6f7a5a", [[20, 70, 300], [-20, 80, 430], [0, 35, 560]]),
    "Strom": ("#c0c8ff", "#3f5a40", [[0, 55, 300], [15, 60, 440], [0, 30, 560]]),
    "PlaneDamage": ("#ff8040", None, [[0, 45, 300], [0, 50, 440], [0, 30, 560]]),
    "TestFligh": ("#80ff80", None, [[0, 40, 320], [0, 45, 460], [0, 30, 570]]),
}


def find(nodes, name):
    for n in nodes:
        if n.get("name") == name:
            return n
    raise KeyError(name)


def make(scene, ring, ground, rings):
    data = json.loads((SCENES / "Mission.json").read_text())
    nodes = data["nodes"]
    manager = find(nodes, "GameManager")
    level = find(manager["children"], "Level1")
    manager["children"] = [level]
    for cp, pos in zip(level["children"], rings):
        cp["transform"]["position"] = pos
        cp["visual"]["color"] = ring
    for comp in manager["components"]:
        if comp["class"] == "GameManager":
            comp["Level"] = ["Level1"]
        if comp["class"] == "GameTime":
            comp["mins"], comp["secs"], comp["levelsWithClock"] = [3], [0], []
    if ground:
        g = find(find(nodes, "World")["children"], "Ground")
        if "visual" in g:
            g["visual"]["color"] = ground
    nodes.insert(0, {"name": MARK})
    return data


def main():
    for scene, (ring, ground, rings) in MODES.items():
        path = SCENES / (scene + ".json")
        if path.exists() and not any(n.get("name") == MARK for n in json.loads(path.read_text())["nodes"]):
            print("kept", path.name, "(a real scene)")
            continue
        path.write_text(json.dumps(make(scene, ring, ground, rings), indent=2) + "\n")
        print("wrote", path.name)


if __name__ == "__main__":
    main()
