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

# scene: (unused colour, ground colour, checkpoint positions of the one level)
MODES = {
    "Strom": ("#c0c8ff", "#3f5a40", [[0, 45, 500], [15, 60, 800], [0, 60, 1100]]),
    "PlaneDamage": ("#ff8040", None, [[0, 40, 500], [-15, 55, 800], [0, 60, 1100]]),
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
    level = manager["children"][0]
    manager["children"] = [level]
    for cp, pos in zip(level["children"], rings):
        cp["transform"]["position"] = pos
    for comp in manager["components"]:
        if comp["class"] == "GameManager":
            comp["Level"] = [level["name"]]
        if comp["class"] == "GameTime":
            comp["mins"], comp["secs"] = [3], [0]
    # The first course only: its furniture, not the other levels'.
    data["nodes"] = [n for n in nodes if not n.get("name", "").startswith("Course") or n.get("name") == "Course0"]
    if ground:
        world = find(data["nodes"], "World")
        g = next((c for c in world.get("children", []) if c.get("name") == "Ground"), None)
        if g and "visual" in g:
            g["visual"]["color"] = ground
    data["nodes"].insert(0, {"name": MARK})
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
