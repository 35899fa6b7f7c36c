#!/usr/bin/env python3
"""Writes the game's world templates into resources/ (standard library only).

    python3 tools/gen_levels.py

Output (every file is rewritten; the output is the same on every run). The levels place
Crowds/Crowd1..6 and Pickups/Pickup1..4 by name; tools/gen_squad_content.py writes those.
  Materials/City/*, Materials/Car/*, Materials/Heli/*, Materials/Cop/*
  Player/PlayerRig         the player with the car, the helicopter, the on-foot cop and the squad spawner
  Cam/CameraRig            the camera rig (real camera and brain); Cam/VCam* the five virtual cameras
  UI/Joystick, UI/OffScreenIndicator
  Maps/Map0..Map11         the levels: city blocks seen from above
  Maps/README.md           what each level holds

Axes: +x right, +y up, +z forward (up the screen). Lengths in metres.
"""
import json
import math
import os
import random

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")

LEVEL_COUNT = 12
SHOWCASE_LAYER = 11   # the upgrade showcase (tools/gen_squad_content.py) has its own camera
HELI_LEVELS = (4, 9)
HELI_HEIGHT = 22.0
STREET_WIDTH = 14.0
WALK_WIDTH = 3.0
BLOCK_X = 48.0          # distance between the vertical streets' axes
BLOCK_Z = 56.0          # distance between the horizontal streets' axes
VERTICAL_STREETS = (-BLOCK_X, 0.0, BLOCK_X)


# ------------------------------------------------------------------ output

def r3(v):
    return [round(float(x), 3) for x in v]


def write_json(rel, obj):
    path = os.path.join(ROOT, rel + ".json")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(dumps(obj))
        f.write("\n")


def dumps(obj, indent=0):
    """JSON with one line per leaf object node; nodes with children open a block."""
    pad = "  " * indent
    kids_key = "roots" if isinstance(obj, dict) and obj.get("roots") else "children"
    if isinstance(obj, dict) and obj.get(kids_key):
        head = {k: v for k, v in obj.items() if k != kids_key}
        text = json.dumps(head, separators=(",", ":"))[:-1]
        inner = ",\n".join(pad + "  " + dumps(c, indent + 1) for c in obj[kids_key])
        return text + ("," if head else "") + json.dumps(kids_key) + ":[\n" + inner + "\n" + pad + "]}"
    return json.dumps(obj, separators=(",", ":"))


# ------------------------------------------------------------------ materials

MATERIALS = {}


def material(rel, color, **extra):
    MATERIALS[rel] = dict({"type": "Material", "color": [round(c, 3) for c in color]}, **extra)
    return "Materials/" + rel


CITY = {
    "Asphalt": material("City/Asphalt", (0.2, 0.21, 0.24, 1)),
    "Lane": material("City/LaneWhite", (0.93, 0.93, 0.88, 1)),
    "Centre": material("City/LaneYellow", (0.96, 0.78, 0.2, 1)),
    "Zebra": material("City/Zebra", (0.96, 0.96, 0.94, 1)),
    "Walk": material("City/Pavement", (0.7, 0.69, 0.66, 1)),
    "Kerb": material("City/Kerb", (0.84, 0.83, 0.8, 1)),
    "Grass": material("City/Grass", (0.42, 0.6, 0.33, 1)),
    "Tree": material("City/Tree", (0.27, 0.52, 0.27, 1)),
    "Trunk": material("City/Trunk", (0.42, 0.3, 0.2, 1)),
    "Window": material("City/Window", (0.25, 0.33, 0.45, 1)),
    "Roof": material("City/RoofUnit", (0.55, 0.56, 0.58, 1)),
    "Ground": material("City/Ground", (0.55, 0.55, 0.53, 1)),
}
FACADES = [
    (0.93, 0.8, 0.62), (0.76, 0.83, 0.9), (0.94, 0.64, 0.5), (0.68, 0.78, 0.64), (0.96, 0.92, 0.82),
    (0.62, 0.66, 0.8), (0.86, 0.7, 0.76), (0.8, 0.62, 0.46), (0.9, 0.86, 0.6), (0.58, 0.72, 0.74),
]
WALLS = [material("City/Building%d" % i, c + (1,)) for i, c in enumerate(FACADES)]
ROOFS = [material("City/Roof%d" % i, (c[0] * 0.72, c[1] * 0.72, c[2] * 0.74, 1)) for i, c in enumerate(FACADES)]

CAR = {
    "White": material("Car/White", (0.95, 0.95, 0.96, 1)),
    "Blue": material("Car/Blue", (0.1, 0.28, 0.72, 1)),
    "Navy": material("Car/Navy", (0.08, 0.12, 0.3, 1)),
    "Black": material("Car/Black", (0.07, 0.07, 0.09, 1)),
    "Silver": material("Car/Silver", (0.72, 0.74, 0.78, 1)),
    "Yellow": material("Car/Yellow", (0.98, 0.82, 0.12, 1)),
    "Graphite": material("Car/Graphite", (0.24, 0.25, 0.28, 1)),
    "Glass": material("Car/Glass", (0.05, 0.06, 0.08, 1)),
    "Tyre": material("Car/Tyre", (0.06, 0.06, 0.06, 1)),
    "Rim": material("Car/Rim", (0.66, 0.67, 0.7, 1)),
    "Bumper": material("Car/Bumper", (0.16, 0.16, 0.18, 1)),
    "Head": material("Car/HeadLight", (1.0, 0.96, 0.78, 1), emission=[0.6, 0.58, 0.45]),
    "Tail": material("Car/TailLight", (0.85, 0.08, 0.08, 1), emission=[0.4, 0.02, 0.02]),
    "LampRed": material("Car/LampRed", (0.95, 0.12, 0.1, 1)),
    "LampBlue": material("Car/LampBlue", (0.12, 0.3, 1.0, 1)),
    "Saw": material("Car/Saw", (0.8, 0.8, 0.84, 1)),
}
HELI = {
    "Body": material("Heli/Body", (0.1, 0.22, 0.6, 1)),
    "White": material("Heli/White", (0.94, 0.94, 0.95, 1)),
    "Glass": material("Heli/Glass", (0.12, 0.18, 0.26, 1)),
    "Rotor": material("Heli/Rotor", (0.14, 0.14, 0.16, 1)),
    "Skid": material("Heli/Skid", (0.3, 0.3, 0.33, 1)),
}
COP = {
    "Uniform": material("Cop/Uniform", (0.1, 0.2, 0.5, 1)),
    "Skin": material("Cop/Skin", (0.93, 0.76, 0.6, 1)),
    "Cap": material("Cop/Cap", (0.06, 0.1, 0.26, 1)),
}
# ------------------------------------------------------------------ nodes

def node(name, pos=None, rot=None, scale=None, components=None, children=None, tag=None, layer=None, active=None):
    n = {"name": name}
    if tag:
        n["tag"] = tag
    if layer is not None:
        n["layer"] = layer
    if active is not None:
        n["active"] = active
    t = {}
    if pos is not None and any(abs(v) > 1e-9 for v in pos):
        t["position"] = r3(pos)
    if rot is not None and any(abs(v) > 1e-9 for v in rot):
        t["rotation"] = r3(rot)
    if scale is not None:
        t["scale"] = r3(scale) if isinstance(scale, (list, tuple)) else round(scale, 3)
    if t:
        n["transform"] = t
    if components:
        n["components"] = components
    if children:
        n["children"] = children
    return n


def shape(name, prim, mat, pos, scale, rot=None, collider=None, **kw):
    comps = [{"type": "MeshFilter", "primitive": prim}, {"type": "MeshRenderer", "materials": [mat]}]
    if collider == "box":
        comps.append({"type": "BoxCollider"})
    kw_children = kw.pop("children", None)
    extra = kw.pop("extra", None)
    if extra:
        comps += extra
    return node(name, pos, rot, scale, comps, kw_children, **kw)


def box(name, mat, pos, scale, **kw):
    return shape(name, "Box", mat, pos, scale, **kw)


def cyl(name, mat, pos, scale, **kw):
    return shape(name, "Cylinder", mat, pos, scale, **kw)


# ------------------------------------------------------------------ the car

SKINS = [
    # name, body, hood and trunk, roof, door stripe
    ("Classic", "White", "Blue", "White", "Blue"),
    ("Night", "Black", "Black", "White", "White"),
    ("Navy", "Navy", "White", "White", "White"),
    ("Highway", "Silver", "Yellow", "White", "Blue"),
    ("Interceptor", "Graphite", "Graphite", "Graphite", "Blue"),
]


def car_skin(i, skin):
    name, body, hood, roof, stripe = skin
    c = CAR
    parts = [
        box("Body", c[body], (0, 0.62, 0), (2.1, 0.56, 4.6)),
        box("Hood", c[hood], (0, 0.91, 1.45), (1.96, 0.04, 1.5)),
        box("Trunk", c[hood], (0, 0.91, -1.72), (1.96, 0.04, 1.0)),
        box("StripeL", c[stripe], (-1.06, 0.66, -0.1), (0.03, 0.2, 2.6)),
        box("StripeR", c[stripe], (1.06, 0.66, -0.1), (0.03, 0.2, 2.6)),
        box("Cabin", c["Glass"], (0, 1.16, -0.2), (1.82, 0.52, 2.3)),
        box("Roof", c[roof], (0, 1.44, -0.25), (1.7, 0.06, 1.7)),
        box("BumperFront", c["Bumper"], (0, 0.5, 2.33), (2.14, 0.24, 0.12)),
        box("BumperBack", c["Bumper"], (0, 0.5, -2.33), (2.14, 0.24, 0.12)),
        box("HeadLightL", c["Head"], (-0.72, 0.74, 2.31), (0.42, 0.14, 0.06)),
        box("HeadLightR", c["Head"], (0.72, 0.74, 2.31), (0.42, 0.14, 0.06)),
        box("TailLightL", c["Tail"], (-0.74, 0.76, -2.31), (0.38, 0.14, 0.06)),
        box("TailLightR", c["Tail"], (0.74, 0.76, -2.31), (0.38, 0.14, 0.06)),
    ]
    return node("Skin%d" % i, children=parts, active=(i == 0))


def wheel(name, x, z):
    return node(name, (x, 0.38, z), children=[
        cyl("Tyre", CAR["Tyre"], (0, 0, 0), (0.76, 0.13, 0.76), rot=(0, 0, 90)),
        cyl("Rim", CAR["Rim"], (0.02 if x > 0 else -0.02, 0, 0), (0.42, 0.12, 0.42), rot=(0, 0, 90)),
    ])


def point_light(name, pos, color):
    return node(name, pos, components=[{"type": "Light", "color": list(color), "intensity": 4, "range": 12}])


def car_node():
    lights = node("LightBar", (0, 1.47, -0.1), components=[
        {"type": "AudioSource", "clip": "Sounds/Vehicle/Siren", "loop": True, "playOnAwake": False, "volume": 0.6},
        {"type": "PoliceLight", "redLights": ["Car/LightBar/RedLight"], "blueLights": ["Car/LightBar/BlueLight"],
         "redLamps": ["Car/LightBar/Red"], "blueLamps": ["Car/LightBar/Blue"], "siren": "Car/LightBar",
         "sirenClip": "Sounds/Vehicle/Siren", "flashPeriod": 0.6, "intensity": 4},
    ], children=[
        box("Base", CAR["Bumper"], (0, 0.03, 0), (1.34, 0.08, 0.36)),
        box("Red", CAR["LampRed"], (-0.36, 0.13, 0), (0.58, 0.16, 0.32)),
        box("Blue", CAR["LampBlue"], (0.36, 0.13, 0), (0.58, 0.16, 0.32)),
        point_light("RedLight", (-1.2, 0.8, 0), (1, 0.15, 0.1)),
        point_light("BlueLight", (1.2, 0.8, 0), (0.15, 0.35, 1)),
    ])
    saws = node("Saws", children=[
        cyl("SawL", CAR["Saw"], (-1.45, 0.45, 1.6), (0.9, 0.03, 0.9), rot=(0, 0, 90),
            extra=[{"type": "Spin", "axis": [0, 1, 0], "degreesPerSecond": 1080}]),
        cyl("SawR", CAR["Saw"], (1.45, 0.45, 1.6), (0.9, 0.03, 0.9), rot=(0, 0, 90),
            extra=[{"type": "Spin", "axis": [0, 1, 0], "degreesPerSecond": -1080}]),
    ])
    children = [
        node("Skins", children=[car_skin(i, s) for i, s in enumerate(SKINS)]),
        wheel("WheelFL", -0.95, 1.45), wheel("WheelFR", 0.95, 1.45),
        wheel("WheelBL", -0.95, -1.45), wheel("WheelBR", 0.95, -1.45),
        lights,
        saws,
        node("SpawnPoint", (-2.6, 0, -0.5)),
        node("FinalTarget", tag="FinalTarget", components=[
            {"type": "BoxCollider", "isTrigger": True, "center": [0, 1, 0], "size": [3.2, 2, 5.6]},
            {"type": "Protester"},
        ]),
    ]
    return node("Car", tag="Player", components=[
        {"type": "Rigidbody", "mass": 1200, "drag": 0.05, "angularDrag": 2, "constraints": 80},
        {"type": "BoxCollider", "center": [0, 0.72, 0], "size": [2.1, 1.44, 4.6]},
        # The wheel-collider controller stays off until its driving lands: the mover drives the car.
        {"type": "VehicleControl", "enabled": False, "activeControl": True, "joystickControlled": True},
        {"type": "MvtController", "Grenade": "Weapons/Grenade", "Saws": "Car/Saws", "Engine": "Car", "maxSpeed": 50, "accelationFactor": 0.25},
        {"type": "AudioSource", "clip": "Sounds/Vehicle/CarEngine", "loop": True, "playOnAwake": True, "volume": 0},
    ], children=children)


def heli_node():
    h = HELI
    rotor = node("Rotor", (0, 1.45, 0), components=[{"type": "Spin", "axis": [0, 1, 0], "degreesPerSecond": 900}], children=[
        box("BladeA", h["Rotor"], (0, 0, 0), (9.0, 0.05, 0.36)),
        box("BladeB", h["Rotor"], (0, 0, 0), (0.36, 0.05, 9.0)),
        cyl("Hub", h["Rotor"], (0, 0, 0), (0.5, 0.12, 0.5)),
    ])
    tail_rotor = node("TailRotor", (0.3, 0.55, -5.0), components=[{"type": "Spin", "axis": [1, 0, 0], "degreesPerSecond": 1400}], children=[
        box("Blade", h["Rotor"], (0, 0, 0), (0.05, 1.8, 0.2)),
    ])
    lights = node("Lights", (0, 1.05, 1.0), components=[
        {"type": "AudioSource", "clip": "Sounds/Vehicle/Siren", "loop": True, "playOnAwake": False, "volume": 0.6},
        {"type": "PoliceLight", "redLights": ["Helicopter/Body/Lights/RedLight"], "blueLights": ["Helicopter/Body/Lights/BlueLight"],
         "redLamps": ["Helicopter/Body/Lights/Red"], "blueLamps": ["Helicopter/Body/Lights/Blue"], "siren": "Helicopter/Body/Lights",
         "sirenClip": "Sounds/Vehicle/Siren", "flashPeriod": 0.6, "intensity": 5},
    ], children=[
        box("Red", CAR["LampRed"], (-0.5, 0, 0), (0.4, 0.16, 0.3)),
        box("Blue", CAR["LampBlue"], (0.5, 0, 0), (0.4, 0.16, 0.3)),
        point_light("RedLight", (-1.4, -1.5, 0), (1, 0.15, 0.1)),
        point_light("BlueLight", (1.4, -1.5, 0), (0.15, 0.35, 1)),
    ])
    body = node("Body", children=[
        shape("Fuselage", "Sphere", h["Body"], (0, 0.2, 0.3), (2.4, 2.0, 4.4)),
        shape("Nose", "Sphere", h["Glass"], (0, 0.35, 1.6), (1.8, 1.3, 1.9)),
        box("Stripe", h["White"], (0, 0.2, 0.2), (2.44, 0.3, 2.6)),
        box("Boom", h["Body"], (0, 0.5, -3.0), (0.5, 0.5, 3.6)),
        box("Fin", h["White"], (0, 1.0, -4.7), (0.12, 1.2, 0.7)),
        box("Stabiliser", h["Body"], (0, 0.55, -4.3), (1.8, 0.08, 0.5)),
        box("SkidL", h["Skid"], (-1.0, -1.0, 0.3), (0.12, 0.12, 3.6)),
        box("SkidR", h["Skid"], (1.0, -1.0, 0.3), (0.12, 0.12, 3.6)),
        box("StrutFL", h["Skid"], (-0.8, -0.7, 1.1), (0.08, 0.6, 0.08)),
        box("StrutFR", h["Skid"], (0.8, -0.7, 1.1), (0.08, 0.6, 0.08)),
        box("StrutBL", h["Skid"], (-0.8, -0.7, -0.5), (0.08, 0.6, 0.08)),
        box("StrutBR", h["Skid"], (0.8, -0.7, -0.5), (0.08, 0.6, 0.08)),
        rotor, tail_rotor, lights,
        node("Launcher", (0, -0.6, 2.0)),
    ])
    ground = -HELI_HEIGHT
    children = [
        body,   # first child: the model the tilt turns
        node("SpawnPoint", (-3.0, ground, 0)),
        node("FinalTarget", (0, ground, 0), tag="FinalTarget", components=[
            {"type": "BoxCollider", "isTrigger": True, "center": [0, 1.5, 0], "size": [4, 3, 4]},
            {"type": "Protester"},
        ]),
        # Reaches down to the street so crowd zones notice the helicopter.
        node("ZoneProbe", (0, ground / 2, 0), tag="Player", components=[
            {"type": "BoxCollider", "isTrigger": True, "size": [3, HELI_HEIGHT, 3]},
        ]),
    ]
    return node("Helicopter", (0, HELI_HEIGHT, 0), active=False, components=[
        {"type": "Rigidbody", "isKinematic": True, "useGravity": False},
        {"type": "HeliController", "Missile": "Weapons/Missile", "MissileLauncher": "Helicopter/Body/Launcher", "Engine": "Helicopter", "maxSpeed": 25},
        {"type": "AudioSource", "clip": "Sounds/Vehicle/HeliRotor", "loop": True, "playOnAwake": True, "volume": 0},
    ], children=children)


def cop_node():
    # The on-foot cop (model, attack clip, body) is its own template.
    return {"template": "Player/CopPlayer", "name": "Cop", "active": False}


def player_rig():
    skins = ["Car/Skins/Skin%d" % i for i in range(len(SKINS))]
    root = node("Player", components=[{
        "type": "Player",
        "carController": "Car", "finalDestination": "Car/FinalTarget", "copSpawner": "CopSpawner", "totalCopNumber": 0,
        "mvtController": "Car", "policeLight": "Car/LightBar", "heliController": "Helicopter", "carSkins": skins,
        "breakOnJoystickUp": False, "currentVehicule": "Car", "car": "Car", "helicopter": "Helicopter", "cop": "Cop",
        "carPoliceLight": "Car/LightBar", "heliPoliceLights": "Helicopter/Body/Lights",
    }], children=[
        car_node(),
        heli_node(),
        cop_node(),
        node("CopSpawner", components=[{
            "type": "CopSpawner",
            # The six unit templates (tools/gen_squad_content.py).
            "CopTemplate": "Units/Cop", "DogTemplate": "Units/Dog", "GiantTemplate": "Units/Giant",
            "BearTemplate": "Units/Bear", "ShieldTemplate": "Units/Shield", "GooseTemplate": "Units/Goose",
            "spwanPoint": "Car/SpawnPoint", "carSpawnPoint": "Car/SpawnPoint",
            "helicopterSpawnPoint": "Helicopter/SpawnPoint", "killCollider": "Car/FinalTarget",
            "finalTargetCar": "Car/FinalTarget", "finalTargetHeli": "Helicopter/FinalTarget",
        }]),
    ])
    write_json("Player/PlayerRig", root)


# ------------------------------------------------------------------ cameras

VCAMS = [
    # template, priority, offset, pitch, fov, follow (scene path)
    ("VCamCar", 20, (0, 54, -27), 63.4, 60, "Player/Car"),
    ("VCamHelicopter", 10, (0, 44, -23), 62.4, 60, "Player/Helicopter"),
    ("VCamCarZoom", 15, (0, 40, -19), 64.6, 60, "Player/Car"),
    ("VCamHeliZoom", 15, (0, 34, -17), 63.4, 60, "Player/Helicopter"),
    ("VCamPlayer", 10, (0, 26, -12), 65.2, 60, "Player/Cop"),
]


def camera_rig():
    write_json("Cam/CameraRig", node("Cam", components=[{"type": "Cam", "qxCamera": "Camera"}], children=[
        # The pose at scene load is the chest room's: raised by 10 it frames the row of chests.
        node("Camera", (0, 6, -30), (6, 0, 0), tag="MainCamera", components=[
            {"type": "Camera", "fieldOfView": 60, "nearClipPlane": 0.5, "farClipPlane": 400, "backgroundColor": [0.55, 0.72, 0.9, 1],
             "cullingMask": ~(1 << SHOWCASE_LAYER)},
            {"type": "CameraBrain", "defaultBlend": {"style": "EaseInOut", "time": 1.0}},
            {"type": "AudioListener"},
        ]),
    ]))
    for name, prio, off, pitch, fov, _ in VCAMS:
        zoomed = "Zoom" in name
        write_json("Cam/" + name, node(name, off, (pitch, 0, 0), active=not zoomed, components=[{
            "type": "VirtualCamera", "priority": prio,
            "lens": {"fieldOfView": fov, "nearClipPlane": 0.5, "farClipPlane": 400},
            "body": {"followOffset": list(off), "xDamping": 1, "yDamping": 1, "zDamping": 1, "bindingMode": "WorldSpace"},
        }]))


def ui_templates():
    write_json("UI/Joystick", node("Joystick", components=[
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 0.62], "sizeDelta": [0, 0]},
        {"type": "RaycastArea"},
        {"type": "VirtualJoystick", "background": "Background", "handle": "Background/Handle", "joystickType": "Floating",
         "deadZone": 0.05, "handleRange": 1},
    ], children=[
        node("Background", components=[
            {"type": "RectTransform", "anchoredPosition": [0, -200], "sizeDelta": [400, 400]},
            {"type": "Image", "sprite": "Sprites/UI/JoystickBase", "raycastTarget": False},
        ], children=[node("Handle", components=[
            {"type": "RectTransform", "sizeDelta": [180, 180]},
            {"type": "Image", "sprite": "Sprites/UI/JoystickKnob", "raycastTarget": False},
        ])]),
    ]))
    write_json("UI/OffScreenIndicator", node("OffScreenIndicator", components=[
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
        {"type": "OffScreenIndicator", "boxSprite": "Sprites/UI/IndicatorBox", "arrowSprite": "Sprites/UI/IndicatorArrow",
         "screenBoundOffset": 0.86, "boxSize": [120, 120], "arrowSize": [110, 110], "iconSize": 70, "fontSize": 34},
    ]))


# ------------------------------------------------------------------ levels

LEVELS = [
    # rows of blocks, crowd classes along the route, pickup classes, fov, skin (None: random)
    dict(rows=3, crowds=[1], pickups=[1, 1], fov=60, skin=0),
    dict(rows=3, crowds=[1, 2], pickups=[1, 2], fov=62, skin=1),
    dict(rows=3, crowds=[2, 2], pickups=[2, 2, 1], fov=58, skin=2),
    dict(rows=4, crowds=[2, 3, 2], pickups=[2, 2, 3], fov=64, skin=3),
    dict(rows=4, crowds=[2, 3, 3], pickups=[2, 3, 3], fov=60, skin=0),
    dict(rows=4, crowds=[3, 3, 4], pickups=[3, 3, 2, 3], fov=66, skin=4),
    dict(rows=5, crowds=[3, 4, 3, 4], pickups=[3, 3, 3, 3], fov=58, skin=2),
    dict(rows=5, crowds=[3, 4, 4, 5], pickups=[3, 3, 4, 3, 4], fov=62, skin=None),
    dict(rows=5, crowds=[4, 4, 5, 5], pickups=[3, 4, 4, 4, 4], fov=68, skin=1),
    dict(rows=6, crowds=[4, 5, 5, 5], pickups=[4, 4, 4, 4, 3], fov=60, skin=3),
    dict(rows=6, crowds=[4, 5, 5, 6, 6], pickups=[4, 4, 4, 4, 4, 4], fov=64, skin=4),
    dict(rows=6, crowds=[5, 5, 6, 6, 6], pickups=[4, 4, 4, 4, 4, 4], fov=70, skin=None),
]


class Level:
    def __init__(self, index, plan):
        self.i = index
        self.plan = plan
        self.rnd = random.Random(7919 * (index + 1))
        self.heli = index in HELI_LEVELS
        self.rows = plan["rows"]
        self.z_streets = [BLOCK_Z * k for k in range(self.rows + 1)]   # horizontal streets at z = 0, 56, ...
        self.z_min = -BLOCK_Z * 1.5
        self.z_max = self.z_streets[-1] + BLOCK_Z * 0.6
        self.x_min = -BLOCK_X * 1.9
        self.x_max = BLOCK_X * 1.9
        self.nodes = []

    # -- streets
    def streets(self):
        half = STREET_WIDTH / 2
        out = []
        length = self.z_max - self.z_min
        zc = (self.z_min + self.z_max) / 2
        for x in VERTICAL_STREETS:
            name = "Avenue%d" % VERTICAL_STREETS.index(x)
            marks = []
            # Yellow centre line, broken at the crossings.
            edges = [self.z_min] + sum(([z - half - 3.5, z + half + 3.5] for z in self.z_streets), []) + [self.z_max]
            for a, b in zip(edges[0::2], edges[1::2]):
                if b - a > 1:
                    for off in (-0.22, 0.22):
                        marks.append(box("Centre", CITY["Centre"], (off, 0.06, (a + b) / 2 - zc), (0.2, 0.02, b - a)))
                    for edge in (-half + 0.6, half - 0.6):
                        marks.append(box("Edge", CITY["Lane"], (edge, 0.06, (a + b) / 2 - zc), (0.2, 0.02, b - a)))
                    dash = a + 3
                    while dash + 3 < b:
                        for lane in (-half / 2, half / 2):
                            marks.append(box("Lane", CITY["Lane"], (lane, 0.06, dash + 1.5 - zc), (0.18, 0.02, 3)))
                        dash += 9
            for z in self.z_streets:
                for side in (-1, 1):
                    zz = z + side * (half + 2.0) - zc
                    for s in range(6):
                        marks.append(box("Zebra", CITY["Zebra"], (-half + 1.5 + s * 2.2, 0.065, zz), (1.1, 0.02, 2.6)))
            # The avenue's collider is its surface; the asphalt is a flat child so the marks keep unit scale.
            out.append(node(name, (x, -0.05, zc), tag="street", components=[
                {"type": "BoxCollider", "size": [STREET_WIDTH, 0.1, length]}], children=[
                box("Surface", CITY["Asphalt"], (0, 0, 0), (STREET_WIDTH, 0.1, length))] + marks))
        for k, z in enumerate(self.z_streets):
            xs = [self.x_min] + sum(([x - half, x + half] for x in VERTICAL_STREETS), []) + [self.x_max]
            for j, (a, b) in enumerate(zip(xs[0::2], xs[1::2])):
                cx = (a + b) / 2
                w = b - a
                marks = [box("Centre", CITY["Centre"], (0, 0.06, off), (max(w - 9, 1), 0.02, 0.2)) for off in (-0.22, 0.22)]
                marks += [box("Edge", CITY["Lane"], (0, 0.06, e), (max(w - 9, 1), 0.02, 0.2)) for e in (-half + 0.6, half - 0.6)]
                for side in (-1, 1):
                    xx = (a if side < 0 else b) - cx + (-side) * (2.0 + 0)
                    if (side < 0 and j == 0) or (side > 0 and j == len(xs) // 2 - 1):
                        continue
                    for s in range(6):
                        marks.append(box("Zebra", CITY["Zebra"], (xx, 0.065, -half + 1.5 + s * 2.2), (2.6, 0.02, 1.1)))
                out.append(node("Street%d_%d" % (k, j), (cx, -0.05, z), tag="street", components=[
                    {"type": "BoxCollider", "size": [w, 0.1, STREET_WIDTH]}], children=[
                    box("Surface", CITY["Asphalt"], (0, 0, 0), (w, 0.1, STREET_WIDTH))] + marks))
        return out

    # -- blocks between the streets
    def blocks(self):
        half = STREET_WIDTH / 2
        xs = [self.x_min] + sum(([x - half, x + half] for x in VERTICAL_STREETS), []) + [self.x_max]
        zs = [self.z_min] + sum(([z - half, z + half] for z in self.z_streets), []) + [self.z_max]
        x_spans = list(zip(xs[0::2], xs[1::2]))
        z_spans = list(zip(zs[0::2], zs[1::2]))
        out = []
        n = 0
        for zi, (z0, z1) in enumerate(z_spans):
            for xi, (x0, x1) in enumerate(x_spans):
                out.append(self.block("Block%d" % n, x0, x1, z0, z1))
                n += 1
        return out

    def block(self, name, x0, x1, z0, z1):
        cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
        w, d = x1 - x0, z1 - z0
        children = [
            box("Pavement", CITY["Walk"], (0, 0.06, 0), (w, 0.12, d)),
        ]
        # Kerbs along the four edges.
        children += [
            box("KerbS", CITY["Kerb"], (0, 0.07, -d / 2 + 0.15), (w, 0.14, 0.3)),
            box("KerbN", CITY["Kerb"], (0, 0.07, d / 2 - 0.15), (w, 0.14, 0.3)),
            box("KerbW", CITY["Kerb"], (-w / 2 + 0.15, 0.07, 0), (0.3, 0.14, d)),
            box("KerbE", CITY["Kerb"], (w / 2 - 0.15, 0.07, 0), (0.3, 0.14, d)),
        ]
        inner_w, inner_d = w - 2 * WALK_WIDTH, d - 2 * WALK_WIDTH
        if inner_w < 6 or inner_d < 6:
            return node(name, (cx, 0, cz), children=children)
        rnd = self.rnd
        if rnd.random() < 0.12 and not self.heli:
            # A small park: grass and trees.
            children.append(box("Lawn", CITY["Grass"], (0, 0.13, 0), (inner_w, 0.04, inner_d)))
            for t in range(int(inner_w * inner_d / 90) + 2):
                tx = rnd.uniform(-inner_w / 2 + 2, inner_w / 2 - 2)
                tz = rnd.uniform(-inner_d / 2 + 2, inner_d / 2 - 2)
                children.append(node("Tree%d" % t, (tx, 0.12, tz), children=[
                    cyl("Trunk", CITY["Trunk"], (0, 1.0, 0), (0.4, 1.0, 0.4)),
                    shape("Crown", "Sphere", CITY["Tree"], (0, 3.0, 0), (3.2, 2.8, 3.2)),
                ]))
            return node(name, (cx, 0, cz), children=children)
        # Split the lot into 1 to 3 columns and 1 to 3 rows of buildings.
        cols = max(1, min(3, int(round(inner_w / rnd.uniform(11, 17)))))
        rows = max(1, min(3, int(round(inner_d / rnd.uniform(13, 20)))))
        gap = 1.2
        bw = (inner_w - gap * (cols - 1)) / cols
        bd = (inner_d - gap * (rows - 1)) / rows
        k = 0
        for r in range(rows):
            for c in range(cols):
                bx = -inner_w / 2 + bw / 2 + c * (bw + gap)
                bz = -inner_d / 2 + bd / 2 + r * (bd + gap)
                # The row facing the street to the north stays lower, so the
                # camera behind the car sees over most of it.
                children.append(self.building("Building%d" % k, bx, bz, bw, bd, north=(r == rows - 1)))
                k += 1
        return node(name, (cx, 0, cz), children=children)

    def building(self, name, x, z, w, d, north=False):
        rnd = self.rnd
        top = 14 if self.heli else (17 if north else 26)
        h = round(rnd.choice([rnd.uniform(6, 11), rnd.uniform(9, min(18, top)), rnd.uniform(12, top)]), 1)
        ci = rnd.randrange(len(WALLS))
        kids = [
            box("Roof", ROOFS[ci], (0, 0.5 + 0.25 / h, 0), (0.92, 0.5 / h, 0.92)),
        ]
        # Window bands on the four faces, one per storey of 3.2 m.
        storeys = max(1, int((h - 1.5) / 3.2))
        for s in range(storeys):
            y = (1.8 + s * 3.2) / h - 0.5
            # A dark band a hair wider than the walls shows as a row of windows on every face.
            kids.append(box("Windows%d" % s, CITY["Window"], (0, y, 0), (1 + 0.12 / w, 1.1 / h, 1 + 0.12 / d)))
        if rnd.random() < 0.6:
            ux, uz = rnd.uniform(-0.25, 0.25), rnd.uniform(-0.25, 0.25)
            kids.append(box("RoofUnit", CITY["Roof"], (ux, 0.5 + 1.0 / h, uz), (2.2 / w, 1.4 / h, 1.8 / d)))
        return node(name, (x, 0.12 + h / 2, z), scale=(w, h, d), tag="Building", components=[
            {"type": "MeshFilter", "primitive": "Box"}, {"type": "MeshRenderer", "materials": [WALLS[ci]]},
            {"type": "BoxCollider"},
        ], children=kids)

    # -- the route: start, pickups and crowds along the streets
    def route(self):
        """Points along the streets, in driving order from the start."""
        pts = []
        zs = self.z_streets
        x = 0.0
        for k in range(len(zs)):
            z = zs[k]
            pts.append(("cross", x, z))
            if k + 1 < len(zs):
                pts.append(("mid", x, z + BLOCK_Z / 2))
            # Every other crossing the route turns onto a side avenue.
            if k % 2 == 1 and k + 1 < len(zs):
                side = BLOCK_X if (self.i + k) % 4 == 1 else -BLOCK_X
                pts.append(("side", x + side / 2, z))
                x = x + side if abs(x + side) <= BLOCK_X else x
        return pts

    def placements(self):
        pts = self.route()
        crowds = self.plan["crowds"]
        pickups = self.plan["pickups"]
        # Crowds on crossings and side streets past the first crossing; pickups before them.
        crowd_spots = [p for p in pts[1:] if p[0] in ("cross", "side")]
        step = max(1, len(crowd_spots) // len(crowds))
        chosen = [crowd_spots[min(len(crowd_spots) - 1, k * step + (step - 1) // 2)] for k in range(len(crowds))]
        seen = set()
        uniq = []
        for c in chosen:
            key = (round(c[1]), round(c[2]))
            if key in seen:
                for alt in crowd_spots:
                    if (round(alt[1]), round(alt[2])) not in seen:
                        c = alt
                        break
            seen.add((round(c[1]), round(c[2])))
            uniq.append(c)
        crowd_nodes = []
        for k, (cls, spot) in enumerate(zip(crowds, uniq)):
            crowd_nodes.append({"template": "Crowds/Crowd%d" % cls, "name": "Crowd%d" % k,
                                "transform": {"position": r3((spot[1], 0, spot[2]))}})
        pickup_spots = [p for p in pts if p[0] == "mid" and (round(p[1]), round(p[2])) not in seen]
        pickup_nodes = []
        first = ("start", 0.0, -12.0)
        spots = [first] + pickup_spots
        for k, cls in enumerate(pickups):
            s = spots[k % len(spots)]
            lane = (STREET_WIDTH / 4) * (1 if k % 2 == 0 else -1)
            dz = 14.0 if s[0] == "start" else 0.0
            dz += 10.0 * (k // len(spots))
            pickup_nodes.append({"template": "Pickups/Pickup%d" % cls, "name": "Pickup%d" % k,
                                 "transform": {"position": r3((s[1] + lane, 0, s[2] + dz))}})
        return crowd_nodes, pickup_nodes

    def build(self):
        plan = self.plan
        ground = box("Ground", CITY["Ground"], (0, -0.3, (self.z_min + self.z_max) / 2),
                     (self.x_max - self.x_min + 200, 0.4, self.z_max - self.z_min + 200), collider="box")
        crowds, pickups = self.placements()
        skin = plan["skin"]
        start = (0.0, 0.0, -26.0)
        m = {"type": "Map", "playerStartPos": "PlayerStart", "initCops": 0, "carSkinIndex": skin if skin is not None else 0,
             "randomSkin": skin is None, "fov": plan["fov"], "isHelicopterMap": self.heli}
        root = node("Map%d" % self.i, components=[m] + exclude_bonus(self.heli), children=[
            node("Sun", rot=(52, -32, 0), components=[
                {"type": "Light", "lightType": "Directional", "color": [1, 0.97, 0.9, 1], "intensity": 1.0}]),
            ground,
            node("PlayerStart", start),
            node("Streets", children=self.streets()),
            node("Blocks", children=self.blocks()),
            node("Crowds", children=crowds),
            node("Pickups", children=pickups),
        ])
        self.summary = dict(level=self.i, heli=self.heli, fov=plan["fov"], skin=("random" if skin is None else skin),
                            crowds=[(c["template"].split("/")[1], c["transform"]["position"]) for c in crowds],
                            pickups=[(p["template"].split("/")[1], p["transform"]["position"]) for p in pickups],
                            rows=self.rows, start=start)
        write_json("Maps/Map%d" % self.i, root)
        return self.summary


# The saws ride on the car: a helicopter level neither offers nor applies them
# (the key of "Bonuses/Saw", tools/gen_progression.py).
SAW_BONUS_KEY = "SAWS"


def exclude_bonus(heli):
    return [{"type": "ExcludeBonus", "bonuses": [SAW_BONUS_KEY]}] if heli else []


def readme(summaries):
    lines = [
        "# Level templates",
        "",
        "Generated by `tools/gen_levels.py` (run `python3 tools/gen_levels.py`); do not edit by hand.",
        "",
        "Each level `Maps/MapN` is a grid of city blocks seen from above: three avenues along z (x = -48, 0, 48) crossed",
        "by streets every 56 m (z = 0, 56, ...), asphalt tagged \"street\" with lane marks, a broken yellow centre line and",
        "zebra crossings at every crossing; blocks with raised pavements and kerbs, buildings tagged \"Building\" (box",
        "colliders, 6 to 26 m high, 17 m at most in the row facing a street to the north, 14 m on helicopter levels)",
        "and a few parks. The vehicle starts at",
        "`PlayerStart` (0, 0, -26) facing +z. The sun is a directional light in each level.",
        "",
        "Crowds and pickups are nested template instances; `tools/gen_squad_content.py` writes them:",
        "",
        "- `Crowds/Crowd1` .. `Crowds/Crowd6`: root `CrowdK` with its `SphereCollider` zone, a `Crowd`, and children",
        "  `Ground` (the zone marker), `Indicator` (an `OffScreenTarget` with `isCrowd`) and `Protesters`; larger and",
        "  fuller from 1 to 6.",
        "- `Pickups/Pickup1` .. `Pickups/Pickup4`: root `PickupK` with a `SphereCollider` trigger, an `OffScreenTarget`",
        "  and a `BonusCop` giving more units from 1 to 4.",
        "",
        "In a level they are named `Crowd0`, `Crowd1`, ... under `Crowds` and `Pickup0`, ... under `Pickups`.",
        "",
        "| level | vehicle | blocks deep | fov | car skin | crowds (template at x, z) | pickups (template at x, z) |",
        "|---|---|---|---|---|---|---|",
    ]
    for s in summaries:
        crowds = ", ".join("%s (%g, %g)" % (t, p[0], p[2]) for t, p in s["crowds"])
        pickups = ", ".join("%s (%g, %g)" % (t, p[0], p[2]) for t, p in s["pickups"])
        lines.append("| Map%d | %s | %d | %d | %s | %s | %s |" % (
            s["level"], "helicopter" if s["heli"] else "car", s["rows"], s["fov"], s["skin"], crowds, pickups))
    lines += [
        "",
        "Helicopter levels carry an `ExcludeBonus` with the saw bonus's key \"%s\" next to their `Map`: they neither" % SAW_BONUS_KEY,
        "offer nor apply the car's saws.",
        "",
        "The game scene sets `numberMaps` 12 and `ignoreFirstMapRandom` 4 on `ResourcesManager`: past level 12 a",
        "template from Map4 to Map11 is drawn, so the four first levels are never drawn again.",
        "",
        "The player rig (`Player/PlayerRig`), the camera rig (`Cam/CameraRig` and `Cam/VCam*`) and the interface",
        "pieces (`UI/Joystick`, `UI/OffScreenIndicator`) come from the same script.",
        "",
    ]
    with open(os.path.join(ROOT, "Maps", "README.md"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines))


def main():
    player_rig()
    camera_rig()
    ui_templates()
    summaries = [Level(i, plan).build() for i, plan in enumerate(LEVELS)]
    for rel, m in sorted(MATERIALS.items()):
        write_json("Materials/" + rel, m)
    readme(summaries)


if __name__ == "__main__":
    main()
