#!/usr/bin/env python3
"""Writes the progression templates of Squad Patrol into resources/.

    python3 tools/gen_progression.py

- "Bonuses/Explosive", "Bonuses/Saw", "Bonuses/FastUnit", "Bonuses/FastVehicle": one bonus behaviour each;
  the key is the name the offer shows (and the suffix of its preference key "BONUS" + key), the sprite its icon.
- "Sprites/Skins/Skin0" .. "Skin3": the skin pictures, the police car of tools/gen_sprites.py in four liveries.
- "UI/SkinButton", "UI/BSkinButton": the skin menus' tiles (a plain one and one with a buy button).
- "Screens/MenuSkins": the two skin menus (a plain one and the random unlock), both inactive: no screen opens them.
- "Chests/Chest": one chest (body, lid on a hinge, an animator whose "Open" trigger opens the lid, and the
  reward container: a world-space canvas with the reward's icon and title).
- "UI/ChestButton": the button under a chest (the closed chest and the rewarded-ad badge).
- "Screens/ChestRoom": the chest room (its screen, the reward controller and its rewards), for the game scene.

The output is deterministic: two runs give identical files.
"""
import colorsys
import json
import os
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
RES = os.path.join(ROOT, "resources")

# (template name, behaviour, key, icon, cost). The level generator excludes the saws on helicopter levels
# by this key (tools/gen_levels.py, SAW_BONUS_KEY).
BONUSES = [
    ("Explosive", "Explosive", "WEAPON", "Sprites/Icons/Grenade", 0),
    ("Saw", "Saw", "SAWS", "Sprites/Icons/Saw", 0),
    ("FastUnit", "FastUnit", "FAST SQUAD", "Sprites/Icons/BonusFastUnits", 0),
    ("FastVehicle", "FastVehicle", "FAST VEHICLE", "Sprites/Icons/BonusFastVehicle", 0),
]


def write(rel, obj):
    path = os.path.join(RES, rel + ".json")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(json.dumps(obj, indent=2) + "\n")
    print("wrote", os.path.relpath(path, ROOT))


def bonuses():
    for name, kind, key, icon, cost in BONUSES:
        write("Bonuses/" + name, {"name": "Bonus" + name,
                                  "components": [{"type": kind, "key": key, "sprite": icon, "cost": cost}]})


# ---------------------------------------------------------------------------
# Skins
# ---------------------------------------------------------------------------

# (key, cost, hue shift of the car's blue, saturation factor); the first is free.
SKINS = [("CLASSIC", 0, 0.0, 1.0), ("RANGER", 150, -0.28, 1.0), ("FIRE", 300, 0.38, 1.1), ("GOLD", 500, 0.5, 0.9)]


def skin_pictures():
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import gen_sprites as gs
    base = gs.art_image(240, 240, gs.art_police_car()).rgba()
    for i, (_, _, shift, sat) in enumerate(SKINS):
        raw = bytearray(base)
        if shift:
            for k in range(0, len(raw), 4):
                r, g, b, a = raw[k], raw[k + 1], raw[k + 2], raw[k + 3]
                if a == 0 or not (b > r + 30 and b > g + 10):
                    continue   # only the livery's blues change
                h, l, sa = colorsys.rgb_to_hls(r / 255, g / 255, b / 255)
                r2, g2, b2 = colorsys.hls_to_rgb((h + shift) % 1.0, l, min(1.0, sa * sat))
                raw[k:k + 3] = bytes((int(r2 * 255 + 0.5), int(g2 * 255 + 0.5), int(b2 * 255 + 0.5)))
        path = os.path.join(RES, "Sprites", "Skins", "Skin%d.png" % i)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(gs.png_bytes(240, 240, bytes(raw)))
        print("wrote", os.path.relpath(path, ROOT))


def rect(anchor=(0.5, 0.5), pos=(0, 0), size=(100, 100), pivot=(0.5, 0.5), anchor_max=None):
    return {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor_max or anchor),
            "pivot": list(pivot), "anchoredPosition": list(pos), "sizeDelta": list(size)}


def stretch():
    return {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
            "anchoredPosition": [0, 0], "sizeDelta": [0, 0]}


def image(sprite=None, color=None, raycast=False, **extra):
    c = {"type": "Image", "raycastTarget": raycast}
    if sprite:
        c["sprite"] = sprite
    if color is not None:
        c["color"] = color
    c.update(extra)
    return c


def text(value, size, color=(1, 1, 1, 1), outline=6, raycast=False):
    return {"type": "Text", "text": value, "fontSize": size, "bold": True, "color": list(color),
            "alignment": "MiddleCenter", "horizontalOverflow": "Overflow", "raycastTarget": raycast,
            "outlineColor": [0.07, 0.09, 0.2, 1], "outlineWidth": outline}


def node(name, components, children=None, active=True, **extra):
    n = {"name": name}
    if not active:
        n["active"] = False
    n.update(extra)
    n["components"] = components
    if children:
        n["children"] = children
    return n


def skin_tile(buy):
    """A tile 500 x 330 (two to a 355 row): frame, picture, lock; the buy tile adds its price button."""
    comp = {"type": "BSkinButton" if buy else "SkinButton", "bSelect": "", "iSelect": "Frame", "iSkin": "Picture",
            "iLock": "Lock", "colorActive": [1, 0.78, 0.1, 1]}
    kids = [
        node("Frame", [stretch(), image("Sprites/UI/SkinFrame", imageType="Sliced")]),
        node("Picture", [rect(pos=(0, 20), size=(240, 240)), image("Sprites/UI/SkinPlaceholder")]),
        node("Lock", [rect((1, 1), (-60, -60), (90, 90)), image("Sprites/Icons/Lock")]),
    ]
    if buy:
        comp.update({"bBuy": "bBuy", "tBuy": "bBuy/tBuy"})
        kids.append(node("bBuy", [rect((0.5, 0), (0, 50), (280, 96)),
                                  image("Sprites/UI/Buttons/ButtonGreen", raycast=True, imageType="Sliced"),
                                  {"type": "Button"}], [
            node("Coin", [rect((0, 0.5), (50, 2), (64, 64)), image("Sprites/Icons/Coin")]),
            node("tBuy", [rect(pos=(30, 4), size=(180, 80)), text("0", 52, outline=5)]),
        ]))
    return node("BSkinButton" if buy else "SkinButton", [rect(size=(500, 330)),
                                                        image("Sprites/UI/SkinTile", raycast=True, imageType="Sliced"),
                                                        {"type": "Button", "disabledColor": [1, 1, 1, 1]}, comp], kids)


def skin_menu(name, kind, tile, unlock):
    """A menu under the "Screens/MenuSkins" root: its references start at its own name."""
    comp = {"type": kind, "bBack": name + "/bBack", "_content": name + "/Panel/Viewport/Content",
            "_pfSkinButton": tile}
    kids = [
        node("Shade", [stretch(), image(color=[0.02, 0.03, 0.1, 0.7], raycast=True)]),
        node("Title", [rect((0.5, 1), (0, -260), (1000, 140)), text("SKINS", 110, (1, 0.85, 0.25, 1), 8)]),
        node("Panel", [rect(pos=(0, 60), size=(1120, 1500)), image("Sprites/UI/Panel", imageType="Sliced")], [
            node("Viewport", [rect(size=(1060, 1420)), {"type": "RectMask"}], [
                node("Content", [rect((0, 1), (0, 0), (0, 0), pivot=(0.5, 0.5), anchor_max=(1, 1)),
                                 {"type": "GridLayoutGroup", "cellSize": [500, 330], "spacing": 25,
                                  "childAlignment": "UpperCenter", "constraintCount": 2}]),
            ]),
        ]),
        node("bBack", [rect((0.5, 0), (-300 if unlock else 0, 380), (520, 180)),
                       image("Sprites/UI/Buttons/ButtonWide", raycast=True, imageType="Sliced"), {"type": "Button"}], [
            node("Label", [rect(pos=(0, 8), size=(460, 120)), text("BACK", 80)]),
        ]),
    ]
    if unlock:
        comp["bUnlock"] = name + "/bUnlock"
        kids.append(node("bUnlock", [rect((0.5, 0), (300, 380), (520, 180)),
                                     image("Sprites/UI/Buttons/ButtonGreen", raycast=True, imageType="Sliced"),
                                     {"type": "Button"}], [
            node("Ad", [rect((0, 0.5), (80, 4), (100, 100)), image("Sprites/Icons/AdVideo")]),
            node("Label", [rect(pos=(50, 8), size=(340, 120)), text("RANDOM", 64)]),
        ]))
    return node(name, [stretch(), comp], kids, active=False)


def skins():
    skin_pictures()
    write("UI/SkinButton", skin_tile(False))
    write("UI/BSkinButton", skin_tile(True))
    write("Screens/MenuSkins", node("MenuSkins", [stretch()], [
        skin_menu("SkinMenu", "SkinMenu", "UI/BSkinButton", False),
        skin_menu("SkinUnlockRandom", "SMUnlockRandom", "UI/SkinButton", True),
    ]))


def skin_module():
    """The game scene's skin module and its skins (one object each)."""
    return {"name": "SkinModule", "components": [{"type": "SkinModule",
                                                  "skins": ["Managers/SkinModule/Skin%d" % i for i in range(len(SKINS))]}],
            "children": [{"name": "Skin%d" % i, "components": [{"type": "Skin", "key": k, "sprite": "Sprites/Skins/Skin%d" % i,
                                                                "cost": c}]} for i, (k, c, _, _) in enumerate(SKINS)]}


# ---------------------------------------------------------------------------
# Chest room
# ---------------------------------------------------------------------------

WOOD = "Materials/Chest/Wood"
BAND = "Materials/Chest/Band"


def cube(name, mat, pos, scale):
    return {"name": name, "transform": {"position": list(pos), "scale": list(scale)},
            "components": [{"type": "MeshFilter", "primitive": "Box"}, {"type": "MeshRenderer", "materials": [mat]}]}


def chest():
    """1.4 m wide, facing +z (its front towards whoever it looks at)."""
    controller = {"type": "AnimatorController",
                  "parameters": [{"name": "Open", "type": "Trigger"}],
                  "clips": [{"name": "Closed", "length": 1, "loop": True, "pose": {"kind": "none"}},
                            {"name": "Open", "length": 0.6, "loop": False,
                             "pose": {"kind": "open", "params": {"angle": 110},
                                      "bones": {"lid": "Model/Hinge", "body": "Model/Body"}}},
                            {"name": "Opened", "length": 1, "loop": True,
                             "pose": {"kind": "open", "params": {"angle": 110}, "bones": {"lid": "Model/Hinge"}}}],
                  "states": [{"name": "Closed"}, {"name": "Open", "loop": False}, {"name": "Opened"}],
                  "transitions": [{"from": "Closed", "to": "Open", "conditions": [{"param": "Open", "op": "If"}],
                                   "duration": 0.05},
                                  {"from": "Open", "to": "Opened", "hasExitTime": True, "exitTime": 1, "duration": 0}],
                  "defaultState": "Closed"}
    return {"name": "Chest", "components": [{"type": "Chest", "_rewardContainer": "Reward",
                                             "_image": "Reward/Canvas/Icon", "_text": "Reward/Canvas/Title"}],
            "children": [
                {"name": "Model", "components": [{"type": "Animator", "controllerData": controller}], "children": [
                    {"name": "Body", "children": [
                        cube("Box", WOOD, (0, 0.4, 0), (1.4, 0.8, 0.9)),
                        cube("BandL", BAND, (-0.45, 0.4, 0), (0.12, 0.82, 0.92)),
                        cube("BandR", BAND, (0.45, 0.4, 0), (0.12, 0.82, 0.92)),
                        cube("Lock", BAND, (0, 0.62, 0.47), (0.2, 0.24, 0.06)),
                    ]},
                    # The lid turns about its back edge.
                    {"name": "Hinge", "transform": {"position": [0, 0.8, -0.45]}, "children": [
                        cube("Lid", WOOD, (0, 0.15, 0.45), (1.44, 0.3, 0.94)),
                        cube("LidBand", BAND, (0, 0.16, 0.45), (1.46, 0.1, 0.96)),
                    ]},
                ]},
                {"name": "Reward", "active": False, "transform": {"position": [0, 1.9, 0]}, "children": [
                    # Turned to face the camera the chest faces: a canvas is read from behind its +z.
                    {"name": "Canvas", "transform": {"rotation": [0, 180, 0], "scale": [0.01, 0.01, 0.01]}, "components": [
                        rect(size=(200, 200)), {"type": "Canvas", "renderMode": "WorldSpace", "sortingOrder": 10}],
                     "children": [
                         node("Icon", [rect(pos=(0, 20), size=(130, 130)), image("Sprites/Icons/Gem")]),
                         node("Title", [rect(pos=(0, -70), size=(260, 50)), text("", 34, outline=4)]),
                     ]},
                ]},
            ]}


def chest_button():
    return node("ChestButton", [rect(size=(340, 340)), {"type": "UI_ChestButton", "_videoImage": "Visual/Ad"}], [
        node("Visual", [stretch(), image("Sprites/UI/ChestClosed", raycast=True), {"type": "Button"}], [
            node("Ad", [rect((1, 1), (-50, -50), (110, 110)), image("Sprites/Icons/AdVideo")]),
        ]),
    ])


def chest_room():
    """The room's screen first (the manager's canvas), then its rewards."""
    screen = node("Screen", [{"type": "RectTransform"}, {"type": "Canvas", "sortingOrder": 20},
                             {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize",
                              "referenceResolution": [1248, 2688], "matchWidthOrHeight": 0.5}], [
        # Takes the touches meant for the home screen beneath.
        node("Blocker", [stretch(), {"type": "RaycastArea"}]),
        node("Top", [rect((0, 1), (0, 0), (0, 700), pivot=(0.5, 1), anchor_max=(1, 1)),
                     image(color=[0.04, 0.06, 0.18, 0.85])], [
            node("Title", [rect((0.5, 1), (0, -170), (1100, 150)), text("OPEN A CHEST!", 110, (1, 0.85, 0.25, 1), 8)]),
            node("Item", [rect((0.5, 1), (0, -460), (260, 260)), image("Sprites/Icons/Gem")]),
        ]),
        node("Buttons", [rect((0.5, 0), (0, 700), (1200, 340)),
                         {"type": "HorizontalLayoutGroup", "spacing": 60, "childAlignment": "MiddleCenter",
                          "childForceExpandWidth": False, "childForceExpandHeight": False}]),
        node("bNext", [rect((0.5, 0), (0, 330), (700, 200)),
                       image("Sprites/UI/Buttons/ButtonWide", color=[1, 1, 1, 0], raycast=True, imageType="Sliced"),
                       {"type": "Button"}], [
            # A transparent graphic takes no touch: the label does, for its button.
            node("Label", [rect(pos=(0, 8), size=(640, 140)), text("NO THANKS", 84, raycast=True)]),
        ]),
    ], active=False)
    rewards = node("Rewards", [], [
        node("Controller", [{"type": "RewardController", "_rewards": ["Rewards/Coins", "Rewards/Star"],
                             "_uniqueReward": "Rewards/Gem"}]),
        node("Coins", [{"type": "ExampleReward", "_icon": "Sprites/Icons/Coin", "_title": "100 COINS", "_coins": 100}]),
        node("Star", [{"type": "ExampleReward", "_icon": "Sprites/Icons/StarFilled", "_title": "A STAR", "_coins": 0}]),
        node("Gem", [{"type": "ExampleReward", "_icon": "Sprites/Icons/Gem", "_title": "SECRET GEM", "_coins": 0}]),
    ])
    return node("ChestRoom", [{"type": "ChestManager", "_levelInterval": 2, "_chestCount": 3, "_freeCount": 1,
                               "_height": -1, "_distance": 14, "_space": 2.5, "_chestTemplate": "Chests/Chest",
                               "_buttonTemplate": "UI/ChestButton", "_buttonsContainer": "Screen/Buttons",
                               "_nextButton": "Screen/bNext", "_nextText": "Screen/bNext/Label",
                               "_itemImage": "Screen/Top/Item"}], [screen, rewards])


def chests():
    write("Materials/Chest/Wood", {"type": "Material", "color": [0.62, 0.36, 0.16, 1]})
    write("Materials/Chest/Band", {"type": "Material", "color": [0.95, 0.75, 0.2, 1]})
    write("Chests/Chest", chest())
    write("UI/ChestButton", chest_button())
    write("Screens/ChestRoom", chest_room())


def main():
    bonuses()
    skins()
    chests()


if __name__ == "__main__":
    main()
