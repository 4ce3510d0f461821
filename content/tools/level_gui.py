#!/usr/bin/env python3
"""Adds the flow's parts to the HUD of level scenes, once (running it again changes nothing):
the fail panel's reason line, the quit confirmation's way back into the level, the level
caption with its next-level rule (LevelNumbring), and the replays: the ghost's split line, the
best-run lines of the result panels and their buttons to watch a run again (GhostRun,
ReplayButtons). Run from the repository root with files
inside the content folder: python3 content/tools/level_gui.py prefabs/level/LevelRig scenes/StraightCourse
"""
import json
import pathlib
import sys

CONTENT = pathlib.Path(__file__).resolve().parent.parent


def find(nodes, name):
    return next((n for n in nodes if n.get("name") == name), None)


def text(value, font, pos, size, bold=False, color=None, anchor=(0.5, 0.5)):
    c = {"class": "Text", "text": value, "fontSize": font, "bold": bold, "position": [pos[0], pos[1], 0],
         "size": [size[0], size[1], 0], "anchor": [anchor[0], anchor[1], 0], "pivot": [0.5, 0.5, 0],
         "alignment": "MiddleCenter", "raycastTarget": False}
    if color:
        c["color"] = color
    return c


def button(name, label, method, prefix, pos, size, color, anchor=(0.5, 0.5)):
    return {"name": name, "components": [
        {"class": "Image", "anchor": [anchor[0], anchor[1], 0], "pivot": [0.5, 0.5, 0], "position": [pos[0], pos[1], 0],
         "size": [size[0], size[1], 0], "color": color, "raycastTarget": False},
        {"class": "Button", "position": [pos[0], pos[1], 0], "size": [size[0], size[1], 0], "target": prefix + "/GUI",
         "component": "ReplayButtons", "method": method, "anchor": [anchor[0], anchor[1], 0], "pivot": [0.5, 0.5, 0]}],
        "children": [{"name": "Label", "components": [dict(text(label, 20, (0, 0), (400, 40), True), stretch=True)]}]}


def replays(kids, gui, prefix):
    """The ghost's HUD line, the result panels' best-run lines and the buttons to watch a run."""
    purple = [0.42, 0.3, 0.62, 1]
    if not find(kids, "GhostSplit"):
        kids.append({"name": "GhostSplit", "components": [
            dict(text("", 22, (0, 0), (600, 36), True, anchor=(0.5, 0.72)), raycastTarget=False)]})
    panels = {"CompletePanel": (330, 95, 35), "FailPanel": (320, 85, 30)}
    for name, (height, title_y, line_y) in panels.items():
        panel = find(kids, name)
        box = find(panel["children"], "Box")
        if not find(box["children"], "BestRun"):
            box["components"][0]["size"] = [440, height, 0]
            box["children"].append({"name": "BestRun", "components": [
                text("", 20, (0, line_y - 50), (420, 34), color=[0.85, 0.9, 1, 1])]})
        if not find(panel["children"], "WatchButton"):
            panel["children"].append(button("WatchButton", "Watch the replay", "WatchReplay", prefix, (0, -54),
                                            (330, 40), purple, anchor=(0.5, 0.3)))
    pause_box = find(find(kids, "PausePanel")["children"], "Box")
    if not find(pause_box["children"], "WatchBestButton"):
        pause_box["components"][0]["size"] = [380, 390, 0]
        pause_box["children"].append(button("WatchBestButton", "Watch your best run", "WatchBest", prefix, (0, -180),
                                            (230, 46), purple))
    if not any(c["class"] == "GhostRun" for c in gui["components"]):
        gui["components"].append({
            "class": "GhostRun", "splitText": {"path": prefix + "/GUI/GhostSplit", "class": "Text"},
            "bestText": {"path": prefix + "/GUI/CompletePanel/Box/BestRun", "class": "Text"},
            "failBestText": {"path": prefix + "/GUI/FailPanel/Box/BestRun", "class": "Text"}})
    if not any(c["class"] == "ReplayButtons" for c in gui["components"]):
        gui["components"].append({
            "class": "ReplayButtons",
            "watchLastButtons": [prefix + "/GUI/CompletePanel/WatchButton", prefix + "/GUI/FailPanel/WatchButton"],
            "watchBestButton": prefix + "/GUI/PausePanel/Box/WatchBestButton"})


def patch(path):
    raw = path.read_text()
    indent = len(raw.split("\n")[1]) - len(raw.split("\n")[1].lstrip(" ")) if "\n" in raw else 2
    data = json.loads(raw)
    # A prefab's paths start at its root; a scene's at its top nodes.
    if "root" in data:
        top, prefix = data["root"]["children"], "/" + data["root"]["name"]
    else:
        top, prefix = data["nodes"], ""
    gui = find(top, "GUI")
    if not gui:
        print("skipped", path.name, "(no GUI)")
        return
    kids = gui["children"]
    fail_box = find(find(kids, "FailPanel")["children"], "Box")
    if not find(fail_box["children"], "Reason"):
        # GameManager finds the line by this name under its fail panel.
        fail_box["children"].append({"name": "Reason", "components": [
            text("", 24, (0, 30), (420, 40), color=[1, 0.8, 0.7, 1])]})
    quit_box = find(find(kids, "QuitPanel")["children"], "Box")
    if not find(quit_box["children"], "BackButton"):
        quit_box["components"][0]["size"] = [420, 270, 0]
        quit_box["children"].append({"name": "BackButton", "components": [
            {"class": "Image", "anchor": [0.5, 0.5, 0], "pivot": [0.5, 0.5, 0], "position": [0, -100, 0],
             "size": [390, 46, 0], "color": [0.2, 0.6, 0.3, 1], "raycastTarget": False},
            {"class": "Button", "position": [0, -100, 0], "size": [390, 46, 0], "target": prefix + "/GUI", "component": "Gui",
             "method": "BackToLevel", "anchor": [0.5, 0.5, 0], "pivot": [0.5, 0.5, 0]}],
            "children": [{"name": "Label", "components": [dict(text("Back to the level", 22, (0, 0), (400, 40), True),
                                                               stretch=True)]}]})
    pause_box = find(find(kids, "PausePanel")["children"], "Box")
    if not find(pause_box["children"], "SettingsButton"):
        pause_box["components"][0]["size"] = [380, 330, 0]
        pause_box["children"].append({"name": "SettingsButton", "components": [
            {"class": "Image", "anchor": [0.5, 0.5, 0], "pivot": [0.5, 0.5, 0], "position": [0, -125, 0],
             "size": [230, 46, 0], "color": [0.35, 0.38, 0.45, 1], "raycastTarget": False},
            {"class": "Button", "position": [0, -125, 0], "size": [230, 46, 0], "target": prefix + "/GUI", "component": "Gui",
             "method": "openSettings", "anchor": [0.5, 0.5, 0], "pivot": [0.5, 0.5, 0]}],
            "children": [{"name": "Label", "components": [dict(text("Settings", 22, (0, 0), (400, 40), True), stretch=True)]}]})
    if not find(kids, "SettingsPanel"):
        kids.append({"prefab": "prefabs/ui/SettingsPanel", "name": "SettingsPanel", "active": False})
    gui_class = next(c for c in gui["components"] if c["class"] == "Gui")
    gui_class["SettingsPanel"] = prefix + "/GUI/SettingsPanel"
    if not any(c["class"] == "ControlsLayout" for c in gui["components"]):
        gui["components"].insert(0, {"class": "ControlsLayout"})
    if not find(kids, "LevelCaption"):
        kids.append({"name": "LevelCaption", "components": [
            text("", 30, (0, -110), (600, 44), True, anchor=(0.5, 1)),
            {"class": "LevelNumbring", "curlvlText": {"path": ".", "class": "Text"},
             "NextBTN": prefix + "/GUI/CompletePanel/NextButton",
             "CurLevelDesc": ["Level %d" % (i + 1) for i in range(10)]}]})
    replays(kids, gui, prefix)
    path.write_text(json.dumps(data, indent=indent) + "\n")
    print("patched", path.name)


if __name__ == "__main__":
    for name in sys.argv[1:]:
        patch(CONTENT / (name + ".json"))
