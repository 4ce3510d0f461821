#!/usr/bin/env python3
"""Writes the menu scenes: the first screen, the start menu, the main menu (modes, levels,
garage) in its three scenes, and the loading screen. Layout is on the 800 x 480 reference
screen, y up, as the canvas measures it. Run from the repository root:
python3 content/tools/make_menus.py
"""
import json
import pathlib

CONTENT = pathlib.Path(__file__).resolve().parent.parent
SCENES = CONTENT / "scenes"

BG = "#101a2c"
PANEL = [0.09, 0.13, 0.2, 0.96]
BLUE = [0.18, 0.42, 0.72, 1]
GREEN = [0.2, 0.6, 0.3, 1]
RED = [0.7, 0.25, 0.2, 1]
GREY = [0.35, 0.38, 0.45, 1]
GOLD = [0.95, 0.75, 0.2, 1]

# The garage: name, price in coins, top speed km/h, agility and strength out of 5.
PLANES = [
    ("Cub Trainer", 0, 160, 3, 2),
    ("Swift", 1500, 210, 4, 2),
    ("Falcon", 2500, 240, 3, 3),
    ("Hornet", 4000, 280, 5, 2),
    ("Condor", 6000, 300, 2, 5),
    ("Raptor", 8500, 340, 4, 4),
    ("Thunderbolt", 12000, 380, 3, 5),
    ("Phantom", 18000, 420, 5, 4),
]

MODES = [  # label, MainMenu operation, colour
    ("Missions", "MissionsMode", [0.18, 0.42, 0.72, 1]),
    ("Mountain", "MountainMode", [0.3, 0.5, 0.35, 1]),
    ("Storm", "StromMode", [0.35, 0.35, 0.55, 1]),
    ("Air show", "AirshowMode", [0.72, 0.3, 0.5, 1]),
    ("Plane damage", "PlaneDamageMode", [0.72, 0.4, 0.2, 1]),
    ("Test flight", "TestFlight", [0.25, 0.55, 0.55, 1]),
]


def vec(v):
    return [v[0], v[1], 0]


def node(name, components=(), children=(), active=True, **extra):
    n = {"name": name}
    if not active:
        n["active"] = False
    n.update(extra)
    if components:
        n["components"] = list(components)
    if children:
        n["children"] = list(children)
    return n


def rect(pos=(0, 0), size=(160, 40), anchor=(0.5, 0.5), pivot=(0.5, 0.5), stretch=False):
    if stretch:
        return {"stretch": True}
    return {"anchor": vec(anchor), "pivot": vec(pivot), "position": vec(pos), "size": vec(size)}


def image(color, sprite=None, raycast=True, fill=None, **r):
    c = {"class": "Image", "color": color, **rect(**r)}
    if sprite:
        c["sprite"] = sprite
    if not raycast:
        c["raycastTarget"] = False
    if fill is not None:
        c.update({"type": "Filled", "fillMethod": "Horizontal", "fillAmount": fill})
    return c


def text(value, font=20, bold=False, align="MiddleCenter", color=None, **r):
    c = {"class": "Text", "text": value, "fontSize": font, "bold": bold, "alignment": align,
         "raycastTarget": False, **rect(**r)}
    if color:
        c["color"] = color
    return c


def label_node(name, value, font=20, bold=False, **r):
    return node(name, [text(value, font, bold, **r)])


def button(name, label, method, target, component, color=BLUE, font=22, arg=None, active=True, sprite=None, **r):
    b = {"class": "Button", "target": target, "component": component, "method": method, **rect(**r)}
    if arg is not None:
        b["argument"] = str(arg)
    return node(name, [image(color, sprite=sprite, raycast=False, **r), b],
                [node("Label", [text(label, font, True, stretch=True)])], active=active)


def panel(name, children, color=(0, 0, 0, 0.6), active=True):
    return node(name, [image(list(color), stretch=True)], children, active=active)


def box(children, size, color=PANEL, pos=(0, 0)):
    return node("Box", [image(color, raycast=False, size=size, pos=pos)], children)


def camera(color=BG, **extra):
    return node("MenuCamera", [{"class": "Camera", "backgroundColor": color}], **extra)


def ad_manager():
    # One sequencer for the whole run: the first scene's survives, later copies remove themselves.
    return {"prefab": "prefabs/services/AdManager"}


def title(value, y=-40, font=44, x=20, width=450):
    # Left of the main banner's slot (the top right 320 x 50).
    return label_node("Title", value, font, True, pos=(x, y), size=(width, 60), anchor=(0, 1), pivot=(0, 1))


def loading_bar(y=70, fill=0.0):
    return [
        node("BarBack", [image([0.05, 0.07, 0.1, 1], raycast=False, pos=(0, y), size=(520, 22), anchor=(0.5, 0))]),
        node("Bar", [image(GOLD, sprite="white", raycast=False, fill=fill, pos=(0, y), size=(520, 22), anchor=(0.5, 0))]),
        label_node("Percent", "0%", 22, True, pos=(0, y + 34), size=(200, 30), anchor=(0.5, 0)),
    ]


def write(name, nodes):
    (SCENES / (name + ".json")).write_text(json.dumps({"nodes": nodes}, indent=1) + "\n")
    print("wrote", name + ".json")


def splash():
    canvas = node("Canvas", [image([0.06, 0.09, 0.16, 1], stretch=True),
                             {"class": "loadmenu", "loadingBar": {"path": "Bar", "class": "Image"},
                              "Loadingpercent": {"path": "Percent", "class": "Text"}}],
                  [label_node("Title", "AIRBORNE", 84, True, pos=(0, 40), size=(760, 110)),
                   label_node("Subtitle", "an arcade flight game", 24, pos=(0, -40), size=(760, 40))]
                  + loading_bar())
    write("Splash", [camera(), ad_manager(), canvas])


def start_menu():
    T, C = "/StartMenu", "MainmenuScript"

    def b(name, label, method, pos, size=(260, 56), color=BLUE, font=24, **kw):
        return button(name, label, method, T, C, color, font, pos=pos, size=size, **kw)

    menu = panel("MenuPanel", [
        title("AIRBORNE", -30, 52, x=180, width=290),
        # Right of the middle: the bottom left is the medium-rectangle ad's slot.
        b("PlayButton", "Play", "play", (100, 60), (300, 70), GREEN, 32),
        b("SettingsButton", "Settings", "settings", (100, -20)),
        b("QuitButton", "Quit", "quit", (100, -90), color=GREY),
        b("SoundOnButton", "Sound: on", "SoundOn", (-20, 20), (170, 44), GREY, 18, anchor=(1, 0), pivot=(1, 0)),
        b("SoundOffButton", "Sound: off", "SoundOff", (-20, 20), (170, 44), GREY, 18, anchor=(1, 0), pivot=(1, 0)),
        # A column at the top left: the bottom left is the medium-rectangle ad's slot and the top
        # right the main banner's.
        b("RateButton", "Rate us", "rate", (20, -20), (150, 40), GREY, 18, anchor=(0, 1), pivot=(0, 1)),
        b("MoreButton", "More games", "more", (20, -66), (150, 40), GREY, 18, anchor=(0, 1), pivot=(0, 1)),
        b("PrivacyButton", "Privacy", "PrivacyPolicy", (20, -112), (150, 40), GREY, 18, anchor=(0, 1), pivot=(0, 1)),
        button("ShareButton", "Share", "ShareApp", T, "ShareManager", GREY, 18, pos=(20, -158), size=(72, 40),
               anchor=(0, 1), pivot=(0, 1)),
        button("MailButton", "Mail", "SendMail", T, "ShareManager", GREY, 18, pos=(98, -158), size=(72, 40),
               anchor=(0, 1), pivot=(0, 1)),
    ], color=[0.06, 0.09, 0.16, 1])
    exit_panel = panel("ExitPanel", [box([
        label_node("Title", "Leave the game?", 34, True, pos=(0, 60), size=(420, 50)),
        b("YesButton", "Leave", "yes_btn", (-105, -40), (180, 50), RED),
        b("NoButton", "Stay", "no_btn", (105, -40), (180, 50)),
    ], (440, 220))], color=[0.06, 0.09, 0.16, 1], active=False)
    loading = panel("LoadingPanel", [
        label_node("Title", "Getting the planes ready...", 34, True, pos=(0, 40), size=(760, 60)),
        node("LoadingAd", [{"class": "LoadingAd", "loadingBar": {"path": "Bar", "class": "Image"},
                            "Loadingpercent": {"path": "Percent", "class": "Text"}}], loading_bar(), active=True),
    ], color=[0.06, 0.09, 0.16, 1], active=False)
    has_settings = (CONTENT / "prefabs/ui/SettingsPanel.json").exists()
    settings = {"prefab": "prefabs/ui/SettingsPanel", "name": "SettingsPanel", "active": False}
    script = {"class": C, "MenuPanel": "MenuPanel", "Exitpanel": "ExitPanel", "Loadingpanel": "LoadingPanel",
              "soundOffButton": "MenuPanel/SoundOffButton", "soundOnButton": "MenuPanel/SoundOnButton",
              "SettingsPanel": "SettingsPanel" if has_settings else None}
    if not has_settings:
        menu["children"] = [c for c in menu["children"] if c["name"] != "SettingsButton"]
    write("StartMenu", [camera(), ad_manager(),
                        node("StartMenu", [script, {"class": "ShareManager"}],
                             [menu, exit_panel, loading] + ([settings] if has_settings else []))])


def main_menu(scene, after_level):
    T, C = "/MainMenu", "MainMenu"

    def b(name, label, method, pos, size=(200, 50), color=BLUE, font=22, **kw):
        return button(name, label, method, T, C, color, font, pos=pos, size=size, **kw)

    # Below the main banner's slot at the top right.
    # Under the main banner's slot at the top right; the title holds the top left.
    coins = node("CoinBar", [image([0, 0, 0, 0.45], raycast=False, pos=(-10, -58), size=(190, 38), anchor=(1, 1), pivot=(1, 1))], [
        # Inside the box: a child's place is measured in its parent's rectangle.
        label_node("Caption", "Coins", 18, pos=(-120, 0), size=(60, 38), anchor=(1, 1), pivot=(1, 1)),
        node("Value", [text("0", 22, True, "MiddleRight", color="#ffd040", pos=(-12, 0), size=(100, 38), anchor=(1, 1), pivot=(1, 1))]),
    ])
    tiles = []
    for i, (label, method, color) in enumerate(MODES):
        x, y = (-230 + 230 * (i % 3)), (50 - 120 * (i // 3))
        tiles.append(b(label.replace(" ", "") + "Button", label, method, (x, y), (210, 100), color, 28))
    modes = panel("ModeSelection", [title("Choose a mode", -10)] + tiles + [
        b("GarageButton", "Garage", "Garage", (20, 20), (160, 46), GREY, 20, anchor=(0, 0), pivot=(0, 0)),
        b("HomeButton", "Start menu", "Home", (200, 20), (160, 46), GREY, 20, anchor=(0, 0), pivot=(0, 0)),
    ], color=[0.06, 0.09, 0.16, 1])
    levels = []
    for i in range(10):
        x, y = (-280 + 140 * (i % 5)), (60 - 120 * (i // 5))
        levels.append(b("Level%d" % (i + 1), str(i + 1), "LevelSelect", (x, y), (110, 96), BLUE, 34,
                        arg=i + 1, sprite="white"))
    level_panel = panel("LevelSelectPanel", [
        node("ModeTitle", [text("Choose a level", 40, True, pos=(20, -10), size=(450, 60), anchor=(0, 1), pivot=(0, 1))]),
    ] + levels + [
        b("BackButton", "Back", "Reseting", (20, 20), (140, 46), GREY, 20, anchor=(0, 0), pivot=(0, 0)),
        b("GarageButton", "Garage", "Garage", (180, 20), (160, 46), GREY, 20, anchor=(0, 0), pivot=(0, 0)),
    ], color=[0.06, 0.09, 0.16, 1], active=False)
    stats = []
    for i, (name, price, speed, agility, strength) in enumerate(PLANES):
        stars = lambda n: "*" * n + "-" * (5 - n)
        stats.append(node("Stats%d" % i, [image([0, 0, 0, 0.45], raycast=False, pos=(20, 90), size=(250, 150), anchor=(0, 0), pivot=(0, 0))], [
            label_node("Name", name, 28, True, pos=(0, -8), size=(240, 40), anchor=(0.5, 1), pivot=(0.5, 1)),
            node("Figures", [text("Top speed %d km/h\nAgility %s\nStrength %s" % (speed, stars(agility), stars(strength)),
                                  18, align="UpperLeft", pos=(14, -52), size=(230, 90), anchor=(0, 1), pivot=(0, 1))]),
        ], active=i == 0))
    select_method = "SelectCarAfterMissionCpmplete" if after_level else "SelectCar"
    garage = node("GaragePanel", [], [
        title("Garage", -10, 40),
        b("PrevButton", "<", "PrevBtn", (20, 60), (70, 90), GREY, 40, anchor=(0, 0.5), pivot=(0, 0.5)),
        b("NextButton", ">", "NextBtn", (-20, 60), (70, 90), GREY, 40, anchor=(1, 0.5), pivot=(1, 0.5)),
        node("Price", [text("0", 26, True, color="#ffd040", pos=(-20, 150), size=(240, 40), anchor=(1, 0), pivot=(1, 0))]),
        b("BuyButton", "Buy", "Buy", (-20, 90), (240, 54), GOLD, 26, anchor=(1, 0), pivot=(1, 0)),
        b("SelectButton", "Fly this plane" if after_level else "Select", select_method, (-20, 90), (240, 54), GREEN, 26,
          anchor=(1, 0), pivot=(1, 0)),
        b("FreeCoinsButton", "Free coins", "FreeCoins", (-20, 30), (240, 46), GREY, 20, anchor=(1, 0), pivot=(1, 0)),
        b("BackButton", "Back", "Reseting", (20, 20), (140, 46), GREY, 20, anchor=(0, 0), pivot=(0, 0)),
    ] + stats, active=after_level)
    rate = panel("RatePanel", [box([
        label_node("Title", "Enjoying Airborne?", 32, True, pos=(0, 60), size=(440, 50)),
        label_node("Message", "Rate us in the store.", 20, pos=(0, 15), size=(440, 40)),
        b("RateButton", "Rate", "rate", (-105, -55), (180, 50), GREEN),
        b("LaterButton", "Later", "closeRate", (105, -55), (180, 50), GREY),
    ], (460, 230))], active=False)
    inapp = panel("InAppPanel", [box([
        label_node("Title", "Not enough coins", 32, True, pos=(0, 70), size=(460, 50)),
        label_node("Message", "Watch a video for 1000 free coins?", 20, pos=(0, 20), size=(460, 40)),
        b("WatchButton", "Watch", "FreeCoins", (-105, -55), (180, 50), GREEN),
        b("CloseButton", "Close", "ClosepopUp", (105, -55), (180, 50), GREY),
    ], (480, 240))], active=False)
    purchased = panel("PurchasedPanel", [box([
        label_node("Message", "", 24, True, pos=(0, 40), size=(440, 80)),
        b("OkButton", "OK", "ConfirmPopUp", (0, -55), (180, 50), GREEN),
    ], (460, 220))], active=False)
    loading = panel("LoadingOverlay", [
        label_node("Title", "Loading...", 40, True, pos=(0, 40), size=(760, 60)),
        node("BarBack", [image([0.05, 0.07, 0.1, 1], raycast=False, pos=(0, 70), size=(520, 22), anchor=(0.5, 0))]),
        node("Bar", [image(GOLD, sprite="white", raycast=False, fill=0.0, pos=(0, 70), size=(520, 22), anchor=(0.5, 0))]),
    ], color=[0.06, 0.09, 0.16, 1], active=False)

    menu = {"class": C, "ModeSelection": "ModeSelection", "LevelSelectPanel": "LevelSelectPanel",
            "GaragePanel": "GaragePanel", "Loading": "LoadingOverlay",
            "ProgressBar": {"path": "LoadingOverlay/Bar", "class": "Image"}, "Ratepanel": "RatePanel",
            "PurchasedPanel": "PurchasedPanel", "InAppPanel": "InAppPanel",
            "Level": [{"path": "LevelSelectPanel/Level%d" % (i + 1), "class": "Button"} for i in range(10)],
            "LevelHide": ["LevelSelectPanel/Level%d" % (i + 6) for i in range(5)],
            "lockSprite": "lock", "LevelUnlocked": "white",
            "Car": ["/Garage/Models/Model%d" % i for i in range(8)],
            "SpeedPanel": ["GaragePanel/Stats%d" % i for i in range(8)],
            "CarPrices": [p[1] for p in PLANES],
            "BuyButton": "GaragePanel/BuyButton", "SelectButton": "GaragePanel/SelectButton",
            "RemainingCoins": {"path": "CoinBar/Value", "class": "Text"},
            "CarPriceTxt": {"path": "GaragePanel/Price", "class": "Text"},
            "ModeTitle": {"path": "LevelSelectPanel/ModeTitle", "class": "Text"}}
    # The garage's planes are the models the level flies, turned three-quarters to the camera.
    rig = json.loads((CONTENT / "prefabs/level/LevelRig.json").read_text())["root"]
    plane = next(n for n in rig["children"] if n.get("name") == "plane")
    models = next(c for c in plane["children"] if c["name"] == "Models")
    garage3d = node("Garage", [], [
        node("Floor", [], transform={"position": [0, -1.6, 0]},
             visual={"mesh": "Cylinder", "radius": 5, "height": 0.3, "color": "#2a3448"}),
        dict(models, transform={"rotation": [0, 215, 0]}),
    ])
    cam = node("MenuCamera", [{"class": "Camera", "backgroundColor": "#1c2840", "fieldOfView": 45}],
               transform={"position": [0, 2.6, -15], "rotation": [8, 0, 0]})
    sun = node("Sun", [{"class": "Light", "intensity": 1.1}], transform={"rotation": [45, 30, 0]})
    write(scene, [cam, sun, ad_manager(), garage3d,
                  node("MainMenu", [menu], [modes, level_panel, garage, coins, rate, inapp, purchased, loading])])


def settings_panel():
    """The settings screen as a prefab, placed by the start menu and the level rig."""
    T, C = "/SettingsPanel", "SettingsMenu"

    def b(name, label, method, pos, size=(56, 32), color=GREY, font=20):
        return button(name, label, method, T, C, color, font, pos=pos, size=size)

    rows, fields = [], {}
    settings = [  # label, value field, buttons (label, operation)
        ("Master volume", "masterText", [("-", "MasterDown"), ("+", "MasterUp")]),
        ("Effects volume", "effectsText", [("-", "EffectsDown"), ("+", "EffectsUp")]),
        ("Music volume", "musicText", [("-", "MusicDown"), ("+", "MusicUp")]),
        ("Controls", "controlText", [("Change", "NextControl")]),
        ("Tilt", "tiltText", [("Set level here", "CalibrateTilt")]),
        ("Sensitivity", "sensitivityText", [("-", "SensitivityDown"), ("+", "SensitivityUp")]),
        ("Invert pitch", "invertText", [("Switch", "ToggleInvertPitch")]),
        ("Left-handed controls", "leftHandedText", [("Switch", "ToggleLeftHanded")]),
        ("Analytics", "analyticsText", [("Switch", "ToggleAnalytics")]),
        ("Graphics quality", "qualityText", [("-", "QualityDown"), ("+", "QualityUp")]),
    ]
    for i, (label, field, buttons) in enumerate(settings):
        y = 168 - 35 * i
        name = label.replace(" ", "").replace("-", "")
        kids = [node("Label", [text(label, 20, False, "MiddleLeft", pos=(60, y), size=(260, 34), anchor=(0, 0.5), pivot=(0, 0.5))]),
                node("Value", [text("", 20, True, "MiddleLeft", color="#ffd040", pos=(330, y), size=(220, 34), anchor=(0, 0.5), pivot=(0, 0.5))])]
        if len(buttons) == 2:
            kids += [b("Down", buttons[0][0], buttons[0][1], (190, y)), b("Up", buttons[1][0], buttons[1][1], (260, y))]
        else:
            kids += [b("Do", buttons[0][0], buttons[0][1], (225, y), (180, 32))]
        rows.append(node(name, [], kids))
        fields[field] = {"path": "%s/%s/Value" % (T, name), "class": "Text"}
    root = node("SettingsPanel", [image([0.06, 0.09, 0.16, 0.97], stretch=True), dict({"class": C}, **fields)],
                [label_node("Title", "Settings", 34, True, pos=(0, -22), size=(400, 44), anchor=(0.5, 1))] + rows +
                [b("DoneButton", "Done", "Close", (0, -200), (200, 44), GREEN, 22)])
    (CONTENT / "prefabs/ui").mkdir(parents=True, exist_ok=True)
    (CONTENT / "prefabs/ui/SettingsPanel.json").write_text(json.dumps({"root": root}, indent=1) + "\n")
    print("wrote prefabs/ui/SettingsPanel.json")


def loading_scene():
    canvas = node("Canvas", [image([0.06, 0.09, 0.16, 1], stretch=True),
                             {"class": "LoadLevel", "loadingBar": {"path": "Bar", "class": "Image"},
                              "Loadingpercent": {"path": "Percent", "class": "Text"}}],
                  [label_node("Title", "Loading the level...", 40, True, pos=(0, 60), size=(760, 60)),
                   label_node("Tip", "Lift the gear lever to take off; land gently.", 20, pos=(0, 0), size=(760, 40))]
                  + loading_bar())
    write("Loading", [camera(), ad_manager(), canvas])


if __name__ == "__main__":
    settings_panel()
    splash()
    start_menu()
    main_menu("Main", False)
    main_menu("SelectEnvironment", False)
    main_menu("SelectPlanes", True)
    loading_scene()
