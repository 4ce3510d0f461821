#!/usr/bin/env python3
"""Writes the menu scenes: the first screen, the start menu, the main menu (modes, levels,
garage) in its three scenes, and the loading screen. Layout is on the 800 x 480 reference
screen, y up, as the canvas measures it. Run from the repository root:
python3 content/tools/make_menus.py
"""
import json
import math
import pathlib
import random
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from pngfile import write_png  # noqa: E402

CONTENT = pathlib.Path(__file__).resolve().parent.parent
SCENES = CONTENT / "scenes"
TEXTURES = CONTENT / "textures"

BG = "#101a2c"
PANEL = [0.09, 0.13, 0.2, 0.96]
BLUE = [0.16, 0.5, 0.9, 1]
GREEN = [0.25, 0.72, 0.3, 1]
RED = [0.88, 0.3, 0.25, 1]
GREY = [0.3, 0.4, 0.56, 1]
GOLD = [0.98, 0.72, 0.15, 1]
SHADOW = "#1d3557"
# The front screens' painted sky (MenuBackdrop.png) and the faces buttons are tinted over.
BACKDROP = "MenuBackdrop"
FACE = "ButtonFace"
TILE = "TileFace"
# Dialog boxes stand right of the middle, their buttons clear of the bottom left ad's slot.
DIALOG = (110, 0)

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
    ("Missions", "MissionsMode", [0.16, 0.5, 0.9, 1]),
    ("Mountain", "MountainMode", [0.22, 0.62, 0.34, 1]),
    ("Storm", "StromMode", [0.46, 0.4, 0.78, 1]),
    ("Air show", "AirshowMode", [0.9, 0.35, 0.6, 1]),
    ("Plane damage", "PlaneDamageMode", [0.95, 0.5, 0.18, 1]),
    ("Test flight", "TestFlight", [0.12, 0.66, 0.7, 1]),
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


def button(name, label, method, target, component, color=BLUE, font=22, arg=None, active=True, sprite=FACE, **r):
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
        node("BarBack", [image([0.05, 0.1, 0.2, 0.75], sprite=FACE, raycast=False, pos=(0, y), size=(530, 30), anchor=(0.5, 0))]),
        node("Bar", [image(GOLD, sprite="white", raycast=False, fill=fill, pos=(0, y), size=(520, 22), anchor=(0.5, 0))]),
        label_node("Percent", "0%", 22, True, pos=(0, y + 34), size=(200, 30), anchor=(0.5, 0)),
    ]


def write(name, nodes):
    (SCENES / (name + ".json")).write_text(json.dumps({"nodes": nodes}, indent=1) + "\n")
    print("wrote", name + ".json")


# ---------------------------------------------------------------- painted textures


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def face_png(name, w, h, radius, lip):
    """A rounded button face for the Image's colour to tint: bright on top, a shade darker below,
    with a darker lip along the bottom edge, so a button reads as something to press."""
    def pixel(x, y):
        px, py = x + 0.5, y + 0.5
        qx, qy = abs(px - w / 2) - (w / 2 - radius), abs(py - h / 2) - (h / 2 - radius)
        d = math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - radius
        a = min(max(0.5 - d, 0.0), 1.0)
        v = 1.0 - 0.18 * (py / h)
        if py > h - lip:
            v *= 0.7
        elif py < 3:
            v = 1.0
        return (v, v, v, a)

    write_png(TEXTURES / f"{name}.png", w, h, pixel)


def backdrop_png():
    """The front screens' sky: a blue gradient, the sun, clouds, hazy hills, green fields and an
    airstrip; 400 x 240, drawn stretched over the whole screen."""
    W, H = 400, 240
    rnd = random.Random(14)
    clouds = [(70, 62, 1.0), (215, 40, 1.25), (330, 108, 0.85), (150, 120, 0.6), (380, 30, 0.7)]
    puffs = [(-18, 4, 14), (0, -5, 18), (19, 2, 13), (34, 6, 9), (-33, 7, 9)]
    trees = sorted(rnd.uniform(0, W) for _ in range(26))

    far = lambda x: 146 - 16 * math.sin(x * 0.021 + 1.0) - 9 * math.sin(x * 0.057 + 2.0)
    mid = lambda x: 166 - 10 * math.sin(x * 0.015 + 0.3) - 7 * math.sin(x * 0.043 + 4.0)
    near = lambda x: 196 - 8 * math.sin(x * 0.011 + 2.0) - 5 * math.sin(x * 0.037)

    def pixel(x, y):
        px, py = x + 0.5, y + 0.5
        c = mix((0.19, 0.45, 0.86), (0.80, 0.91, 0.98), min(1.0, py / 150) ** 1.4)
        d = math.hypot(px - 118, py - 58)
        glow = 0.5 * math.exp(-(d / 60) ** 2)
        c = mix(c, (1.0, 0.96, 0.78), glow)
        if d < 13:
            c = mix(c, (1.0, 0.98, 0.88), min(1.0, 13 - d))
        for cx, cy, s in clouds:
            inside = 0.0
            for ox, oy, r in puffs:
                e = r * s - math.hypot(px - (cx + ox * s), py - (cy + oy * s))
                inside = max(inside, min(1.0, e / 1.5))
            if inside > 0 and py < cy + 9 * s:
                shade = 1.0 - 0.12 * max(0.0, (py - (cy - 6 * s)) / (15 * s))
                c = mix(c, (shade, shade, min(1.0, shade + 0.02)), inside * min(1.0, (cy + 9 * s - py) / 1.5))
        if py > far(px):
            c = mix((0.55, 0.71, 0.80), (0.49, 0.66, 0.74), min(1.0, (py - far(px)) / 30))
        if py > mid(px):
            c = mix((0.46, 0.74, 0.40), (0.38, 0.64, 0.33), min(1.0, (py - mid(px)) / 30))
        for tx in trees:
            top = mid(tx) - 9
            if top <= py <= mid(tx) + 1 and abs(px - tx) <= (py - top) * 0.32:
                c = (0.16, 0.42, 0.26)
        if py > near(px):
            c = mix((0.40, 0.70, 0.30), (0.30, 0.55, 0.22), min(1.0, (py - near(px)) / 45))
            # The airstrip, narrowing toward the hills.
            t = (py - 200) / 40
            if t > 0:
                half, mid_x = 5 + 38 * t, 200 + 6 * t
                if abs(px - mid_x) < half:
                    c = (0.33, 0.35, 0.39)
                    if abs(px - mid_x) < 0.7 + 1.5 * t and int((py - 200) / (3 + 6 * t)) % 2 == 0:
                        c = (0.95, 0.95, 0.92)
        return c + (1.0,)

    write_png(TEXTURES / f"{BACKDROP}.png", W, H, pixel)


def textures():
    face_png(FACE, 256, 64, 22, 6)
    face_png(TILE, 128, 64, 12, 4)
    backdrop_png()
    print("wrote textures/%s.png, %s.png, %s.png" % (FACE, TILE, BACKDROP))


def sky(name="Backdrop"):
    """The painted sky over the whole screen, behind a screen's buttons."""
    return node(name, [image([1, 1, 1, 1], sprite=BACKDROP, raycast=False, stretch=True)])


def headline(value, font, name="Title", color="#ffffff", **r):
    """A title with a dark drop shadow, readable over the sky: two nodes, the shadow first."""
    pos = r.pop("pos", (0, 0))
    drop = max(2, font // 18)
    return [node(name + "Shadow", [text(value, font, True, color=SHADOW, pos=(pos[0] + drop, pos[1] - drop), **r)]),
            node(name, [text(value, font, True, color=color, pos=pos, **r)])]


def menu_world():
    """The start menu's world behind its buttons, as a level shows it: sky, sun and haze, green
    land with far hills and clouds, and the trainer flying by with its propeller turning."""
    sun = node("Sun", [{"class": "Light", "color": "#fff3dc", "intensity": 1.05},
                       {"class": "RenderSettings", "ambientLight": "#8090a8", "fog": True, "fogColor": "#c4d8ec",
                        "fogStartDistance": 300, "fogEndDistance": 2600, "sky": True, "skyTopColor": "#3b78d0",
                        "sunSize": 1.2, "shadows": False}],
               transform={"rotation": [38, 28, 0]})  # from behind the left shoulder: the plane in sunlight
    land = node("Land", [], transform={"position": [0, -70, 0]}, visual={
        "mesh": "Plane", "size": [9000, 1, 9000], "color": "#7fbf52"})
    rnd = random.Random(7)
    hills = [{"prefab": "prefabs/scenery/Mountain", "name": f"Hill{i}",
              "transform": {"position": [round(-2200 + 480 * i + rnd.uniform(-120, 120)), -72, round(rnd.uniform(1500, 2100))],
                            "rotation": [0, round(rnd.uniform(0, 360)), 0], "scale": [round(rnd.uniform(1.6, 2.8), 2)] * 3}}
             for i in range(10)]
    clouds = [{"prefab": "prefabs/scenery/Cloud", "name": f"Cloud{i}",
               "transform": {"position": [round(rnd.uniform(-500, 500)), round(rnd.uniform(30, 160)), round(rnd.uniform(350, 1100))],
                             "scale": [round(rnd.uniform(1.5, 3.0), 2)] * 3}} for i in range(9)]
    trees = [{"prefab": "prefabs/scenery/" + rnd.choice(["PineTree", "RoundTree"]), "name": f"Tree{i}",
              "transform": {"position": [round(rnd.uniform(-260, 260)), -70, round(rnd.uniform(160, 420))],
                            "scale": [round(rnd.uniform(2.5, 4.0), 2)] * 3}} for i in range(24)]
    plane = {"prefab": "prefabs/planes/PlaneModel0", "name": "Trainer",
             "transform": {"position": [-5.2, 5.7, 4.0], "rotation": [-6, 232, -18]}}
    world = node("World", [], [land] + hills + clouds + trees + [plane])
    cam = node("MenuCamera", [{"class": "Camera", "backgroundColor": "#8fc3ee", "fieldOfView": 50, "farClipPlane": 4000}],
               transform={"position": [0, 3, -16], "rotation": [-2, 0, 0]})
    return [cam, sun, world]


def splash():
    canvas = node("Canvas", [image([0.06, 0.09, 0.16, 1], stretch=True),
                             {"class": "loadmenu", "loadingBar": {"path": "Bar", "class": "Image"},
                              "Loadingpercent": {"path": "Percent", "class": "Text"}}],
                  [sky()] + headline("AIRBORNE", 84, pos=(0, 70), size=(760, 110)) +
                  headline("an arcade flight game", 28, "Subtitle", "#ffe066", pos=(0, -5), size=(760, 40))
                  + loading_bar())
    write("Splash", [camera(), ad_manager(), canvas])


def start_menu():
    T, C = "/StartMenu", "MainmenuScript"

    def b(name, label, method, pos, size=(260, 56), color=BLUE, font=24, **kw):
        return button(name, label, method, T, C, color, font, pos=pos, size=size, **kw)

    # The world shows through: the trainer flies under the title, on the left above the
    # medium-rectangle ad's slot (the bottom left 300 x 250); the buttons stand in a column on the
    # right, below the main banner's slot (the top right 320 x 50).
    right = dict(anchor=(1, 1), pivot=(1, 1))
    menu = panel("MenuPanel", headline("AIRBORNE", 58, pos=(24, -14), size=(440, 72), anchor=(0, 1), pivot=(0, 1),
                                       align="MiddleLeft") + headline("Take off, fly the rings, land it!", 20, "Tagline", "#ffe066", pos=(28, -84), size=(440, 30), anchor=(0, 1),
                 pivot=(0, 1), align="MiddleLeft") + [
        b("PlayButton", "Play", "play", (-20, -66), (270, 74), GREEN, 36, **right),
        b("SettingsButton", "Settings", "settings", (-20, -150), (270, 54), BLUE, 24, **right),
        b("QuitButton", "Quit", "quit", (-20, -214), (270, 54), RED, 24, **right),
        b("RateButton", "Rate us", "rate", (-160, -286), (130, 42), GOLD, 18, **right),
        b("MoreButton", "More games", "more", (-20, -286), (130, 42), GOLD, 18, **right),
        b("PrivacyButton", "Privacy", "PrivacyPolicy", (-206, -338), (84, 40), GREY, 16, **right),
        button("ShareButton", "Share", "ShareApp", T, "ShareManager", GREY, 16, pos=(-113, -338), size=(84, 40), **right),
        button("MailButton", "Mail", "SendMail", T, "ShareManager", GREY, 16, pos=(-20, -338), size=(84, 40), **right),
        b("SoundOnButton", "Sound: on", "SoundOn", (-20, 20), (170, 44), GREY, 18, anchor=(1, 0), pivot=(1, 0)),
        b("SoundOffButton", "Sound: off", "SoundOff", (-20, 20), (170, 44), GREY, 18, anchor=(1, 0), pivot=(1, 0)),
    ], color=[0, 0, 0, 0])
    exit_panel = panel("ExitPanel", [box([
        label_node("Title", "Leave the game?", 34, True, pos=(0, 60), size=(420, 50)),
        b("YesButton", "Leave", "yes_btn", (-105, -40), (180, 50), RED),
        b("NoButton", "Stay", "no_btn", (105, -40), (180, 50)),
    ], (440, 220), pos=DIALOG)], color=[0.04, 0.08, 0.16, 0.55], active=False)
    loading = panel("LoadingPanel", [sky()] + headline("Getting the planes ready...", 34, pos=(0, 40), size=(760, 60)) + [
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
    write("StartMenu", menu_world() + [ad_manager(),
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
    # Every button right of the medium-rectangle ad's slot (the bottom left 300 x 250) and below
    # the main banner's (the top right 320 x 50): tiles in three columns from x 310.
    tl, br = dict(anchor=(0, 1), pivot=(0, 1)), dict(anchor=(1, 0), pivot=(1, 0))
    tiles = []
    for i, (label, method, color) in enumerate(MODES):
        x, y = 310 + 162 * (i % 3), -112 - 112 * (i // 3)
        tiles.append(b(label.replace(" ", "") + "Button", label, method, (x, y), (152, 100), color, 22, sprite=TILE, **tl))
    modes = panel("ModeSelection", [sky()] + headline("Choose a mode", 40, pos=(20, -10), size=(450, 60), align="MiddleLeft", **tl) +
                  tiles + [
        b("GarageButton", "Garage", "Garage", (-200, 20), (160, 46), GOLD, 20, **br),
        b("HomeButton", "Start menu", "Home", (-20, 20), (160, 46), GREY, 20, **br),
    ], color=[0, 0, 0, 0])
    levels = []
    for i in range(10):
        x, y = 310 + 96 * (i % 5), -112 - 100 * (i // 5)
        levels.append(b("Level%d" % (i + 1), str(i + 1), "LevelSelect", (x, y), (86, 88), BLUE, 32,
                        arg=i + 1, sprite="white", **tl))
    level_panel = panel("LevelSelectPanel", [sky(),
        node("ModeTitle", [text("Choose a level", 30, True, "MiddleLeft", pos=(20, -10), size=(455, 60), anchor=(0, 1),
                                pivot=(0, 1))]),
    ] + levels + [
        b("BackButton", "Back", "Reseting", (-200, 20), (160, 46), GREY, 20, **br),
        b("GarageButton", "Garage", "Garage", (-20, 20), (160, 46), GOLD, 20, **br),
    ], color=[0, 0, 0, 0], active=False)
    stats = []
    for i, (name, price, speed, agility, strength) in enumerate(PLANES):
        stars = lambda n: "*" * n + "-" * (5 - n)
        stats.append(node("Stats%d" % i, [image([0.05, 0.1, 0.2, 0.6], sprite=TILE, raycast=False, pos=(-20, -108), size=(250, 150),
                                                anchor=(1, 1), pivot=(1, 1))], [
            label_node("Name", name, 28, True, pos=(0, -8), size=(240, 40), anchor=(0.5, 1), pivot=(0.5, 1)),
            node("Figures", [text("Top speed %d km/h\nAgility %s\nStrength %s" % (speed, stars(agility), stars(strength)),
                                  18, align="UpperLeft", pos=(14, -52), size=(230, 90), anchor=(0, 1), pivot=(0, 1))]),
        ], active=i == 0))
    select_method = "SelectCarAfterMissionCpmplete" if after_level else "SelectCar"
    garage = node("GaragePanel", [], headline("Garage", 40, pos=(20, -10), size=(450, 60), align="MiddleLeft", anchor=(0, 1),
                                              pivot=(0, 1)) + [
        # The plane turns in the middle; the arrows under it, right of the bottom left ad's slot.
        b("PrevButton", "<", "PrevBtn", (310, 24), (80, 64), GREY, 40, anchor=(0, 0), pivot=(0, 0)),
        b("NextButton", ">", "NextBtn", (400, 24), (80, 64), GREY, 40, anchor=(0, 0), pivot=(0, 0)),
        node("Price", [text("0", 26, True, color="#ffd040", pos=(-20, 150), size=(240, 40), anchor=(1, 0), pivot=(1, 0))]),
        b("BuyButton", "Buy", "Buy", (-20, 90), (240, 54), GOLD, 26, anchor=(1, 0), pivot=(1, 0)),
        b("SelectButton", "Fly this plane" if after_level else "Select", select_method, (-20, 90), (240, 54), GREEN, 26,
          anchor=(1, 0), pivot=(1, 0)),
        b("FreeCoinsButton", "Free coins", "FreeCoins", (-20, 30), (240, 46), GREY, 20, anchor=(1, 0), pivot=(1, 0)),
        b("BackButton", "Back", "Reseting", (20, -80), (140, 46), GREY, 20, anchor=(0, 1), pivot=(0, 1)),
    ] + stats, active=after_level)
    rate = panel("RatePanel", [box([
        label_node("Title", "Enjoying Airborne?", 32, True, pos=(0, 60), size=(440, 50)),
        label_node("Message", "Rate us in the store.", 20, pos=(0, 15), size=(440, 40)),
        b("RateButton", "Rate", "rate", (-105, -55), (180, 50), GREEN),
        b("LaterButton", "Later", "closeRate", (105, -55), (180, 50), GREY),
    ], (460, 230), pos=DIALOG)], active=False)
    inapp = panel("InAppPanel", [box([
        label_node("Title", "Not enough coins", 32, True, pos=(0, 70), size=(460, 50)),
        label_node("Message", "Watch a video for 1000 free coins?", 20, pos=(0, 20), size=(460, 40)),
        b("WatchButton", "Watch", "FreeCoins", (-105, -55), (180, 50), GREEN),
        b("CloseButton", "Close", "ClosepopUp", (105, -55), (180, 50), GREY),
    ], (480, 240), pos=DIALOG)], active=False)
    purchased = panel("PurchasedPanel", [box([
        label_node("Message", "", 24, True, pos=(0, 40), size=(440, 80)),
        b("OkButton", "OK", "ConfirmPopUp", (0, -55), (180, 50), GREEN),
    ], (460, 220), pos=DIALOG)], active=False)
    loading = panel("LoadingOverlay", [sky()] + headline("Loading...", 40, pos=(0, 40), size=(760, 60)) + [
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
    cam = node("MenuCamera", [{"class": "Camera", "backgroundColor": "#8fc3ee", "fieldOfView": 45}],
               transform={"position": [0, 2.6, -15], "rotation": [8, 0, 0]})
    # The garage's plane against the sky, as the start menu's world shows it.
    sun = node("Sun", [{"class": "Light", "intensity": 1.1},
                       {"class": "RenderSettings", "ambientLight": "#8090a8", "fog": False, "sky": True,
                        "skyTopColor": "#3b78d0", "skyHorizonColor": "#d4e8f7", "shadows": False}],
               transform={"rotation": [45, 30, 0]})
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
        ("Best run's ghost", "ghostText", [("Switch", "ToggleGhost")]),
    ]
    for i, (label, field, buttons) in enumerate(settings):
        y = 170 - 32 * i
        name = label.replace(" ", "").replace("-", "").replace("'", "")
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
                  [sky()] + headline("Loading the level...", 40, pos=(0, 60), size=(760, 60)) +
                  headline("Lift the gear lever to take off; land gently.", 22, "Tip", pos=(0, 0), size=(760, 40))
                  + loading_bar())
    write("Loading", [camera(), ad_manager(), canvas])


if __name__ == "__main__":
    textures()
    settings_panel()
    splash()
    start_menu()
    main_menu("Main", False)
    main_menu("SelectEnvironment", False)
    main_menu("SelectPlanes", True)
    loading_scene()
