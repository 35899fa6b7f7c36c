#!/usr/bin/env python3
"""Generates the squad and crowd content: unit, protester, crowd, pickup and
effect templates, their animator controllers and materials, all built from
primitives. Run from the repository root; the output is committed."""
import copy
import json
import os
import random

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")


def write(rel, data):
    path = os.path.join(ROOT, rel + ".json")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


MATERIALS = {}


def mat(name, rgba, **extra):
    MATERIALS[name] = dict({"color": rgba}, **extra)
    return "Materials/Squad/" + name


def prim(name, kind, material, pos=(0, 0, 0), scale=(1, 1, 1), rot=None, children=None, active=True):
    node = {"name": name, "transform": {"position": list(pos), "scale": list(scale)},
            "components": [{"type": "MeshFilter", "primitive": kind},
                           {"type": "MeshRenderer", "materials": [material]}]}
    if rot:
        node["transform"]["rotation"] = list(rot)
    if children:
        node["children"] = children
    if not active:
        node["active"] = False
    return node


def pivot(name, pos, children, active=True):
    node = {"name": name, "transform": {"position": list(pos)}, "children": children}
    if not active:
        node["active"] = False
    return node


# ---------------------------------------------------------------- animators

def controller(params, clips, states, transitions, default):
    return {"type": "AnimatorController", "parameters": params, "clips": clips, "states": states,
            "transitions": transitions, "defaultState": default}


def unit_controller(attack_len, impact, lunge, walk_len, swing):
    bones = {"body": "Body", "head": "Body/Head", "armL": "Body/ArmL", "armR": "Body/ArmR",
             "legL": "LegL", "legR": "LegR"}
    clips = [
        {"name": "Idle", "length": 1.2, "loop": True, "pose": {"kind": "idle", "bones": bones}},
        {"name": "Walk", "length": walk_len, "loop": True,
         "pose": {"kind": "walk", "bones": bones, "params": {"swing": swing}}},
        {"name": "Attack", "length": attack_len, "loop": True,
         "events": [{"time": round(attack_len * impact, 3), "function": "GiveDamage"}],
         "pose": {"kind": "attack", "bones": bones, "params": {"lunge": lunge}}},
        {"name": "Hit", "length": 0.3, "loop": False, "pose": {"kind": "hit", "bones": bones}},
    ]
    states = [{"name": c["name"], "clip": c["name"], "loop": c["loop"]} for c in clips]
    tr = [
        {"from": "Any", "to": "Hit", "conditions": [{"param": "GetHit", "op": "If"}], "duration": 0.05},
        {"from": "Hit", "to": "Idle", "hasExitTime": True, "exitTime": 1, "duration": 0.1},
        {"from": "Idle", "to": "Attack", "conditions": [{"param": "Attacking", "op": "If"}], "duration": 0.1},
        {"from": "Walk", "to": "Attack", "conditions": [{"param": "Attacking", "op": "If"}], "duration": 0.1},
        {"from": "Idle", "to": "Walk", "conditions": [{"param": "Moving", "op": "If"}], "duration": 0.15},
        {"from": "Attack", "to": "Idle", "conditions": [{"param": "Attacking", "op": "IfNot"}], "duration": 0.1},
        {"from": "Walk", "to": "Idle", "conditions": [{"param": "Moving", "op": "IfNot"}], "duration": 0.15},
    ]
    params = [{"name": "Moving", "type": "Bool"}, {"name": "Attacking", "type": "Bool"},
              {"name": "GetHit", "type": "Trigger"}]
    return controller(params, clips, states, tr, "Idle")


def protester_controller():
    bones = {"body": "Body", "head": "Body/Head", "armL": "Body/ArmL", "armR": "Body/ArmR",
             "legL": "LegL", "legR": "LegR"}
    clips = []
    # Five idle variants: standing, chanting, waving the sign, jumping, swaying.
    for i, (kind, length, amp) in enumerate([("idle", 1.4, 1), ("idle", 0.7, 3), ("attack", 1.1, 0.5),
                                               ("walk", 0.5, 0.4), ("idle", 2.0, 5)]):
        clips.append({"name": "Idle%d" % i, "length": length, "loop": True,
                      "pose": {"kind": kind, "amplitude": amp, "bones": bones}})
    clips.append({"name": "Attack", "length": 0.9, "loop": False,
                  "events": [{"time": 0.4, "function": "GiveDamageToCop"}],
                  "pose": {"kind": "attack", "amplitude": 1.2, "bones": bones, "params": {"lunge": 0.3}}})
    clips.append({"name": "Hit", "length": 0.35, "loop": False, "pose": {"kind": "hit", "amplitude": 1.3, "bones": bones}})
    states = [{"name": c["name"], "clip": c["name"], "loop": c["loop"]} for c in clips]
    tr = [{"from": "Any", "to": "Hit", "conditions": [{"param": "Hit", "op": "If"}], "duration": 0.05},
          {"from": "Any", "to": "Attack", "conditions": [{"param": "Attack", "op": "If"}], "duration": 0.05},
          {"from": "Hit", "to": "Idle0", "hasExitTime": True, "exitTime": 1, "duration": 0.1},
          {"from": "Attack", "to": "Idle0", "hasExitTime": True, "exitTime": 1, "duration": 0.1}]
    for i in range(1, 5):
        tr.append({"from": "Idle0", "to": "Idle%d" % i,
                   "conditions": [{"param": "Idle", "op": "Equals", "value": i}], "duration": 0.2})
    params = [{"name": "Idle", "type": "Float"}, {"name": "Attack", "type": "Trigger"},
              {"name": "Hit", "type": "Trigger"}]
    return controller(params, clips, states, tr, "Idle0")


# ---------------------------------------------------------------- units

def humanoid(body_mat, skin_mat, size, extras, head_extras=(), legs_mat=None):
    """A body pivot at the hips with head and arm pivots, and two leg pivots."""
    legs_mat = legs_mat or body_mat
    arm = lambda side, x: pivot(side, (x, 0.55, 0), [prim("Mesh", "Capsule", body_mat, (0, -0.3, 0), (0.16, 0.3, 0.16))])
    head = pivot("Head", (0, 0.85, 0), [prim("Mesh", "Sphere", skin_mat, (0, 0.18, 0), (0.38, 0.38, 0.38))] + list(head_extras))
    body = pivot("Body", (0, 0.85, 0),
                 [prim("Torso", "Capsule", body_mat, (0, 0.3, 0), (0.5, 0.42, 0.34)), head,
                  arm("ArmL", -0.33), arm("ArmR", 0.33)] + list(extras))
    leg = lambda side, x: pivot(side, (x, 0.85, 0), [prim("Mesh", "Capsule", legs_mat, (0, -0.42, 0), (0.2, 0.42, 0.2))])
    return [body, leg("LegL", -0.13), leg("LegR", 0.13)], size


def quadruped(body_mat, head_mat, length, height, ears_mat=None, tail=True):
    ears_mat = ears_mat or head_mat
    leg = lambda name, x, z: pivot(name, (x, height, z), [prim("Mesh", "Capsule", body_mat, (0, -height / 2, 0), (0.16, height / 2, 0.16))])
    head = pivot("Head", (0, 0.15, length * 0.55),
                 [prim("Mesh", "Sphere", head_mat, (0, 0.12, 0.1), (0.42, 0.38, 0.5)),
                  prim("Snout", "Box", head_mat, (0, 0.05, 0.35), (0.2, 0.16, 0.25)),
                  prim("EarL", "Box", ears_mat, (-0.13, 0.35, 0.02), (0.08, 0.18, 0.06)),
                  prim("EarR", "Box", ears_mat, (0.13, 0.35, 0.02), (0.08, 0.18, 0.06))])
    body_children = [prim("Torso", "Capsule", body_mat, (0, 0, 0), (0.45, length / 2, 0.45), rot=(90, 0, 0)), head,
                     leg("ArmL", -0.16, length * 0.3), leg("ArmR", 0.16, length * 0.3)]
    if tail:
        body_children.append(prim("Tail", "Capsule", body_mat, (0, 0.15, -length * 0.55), (0.08, 0.22, 0.08), rot=(-50, 0, 0)))
    body = pivot("Body", (0, height + 0.15, 0), body_children)
    # Back legs take the leg roles, front legs the arm roles (they swing opposite).
    return [body, leg("LegL", -0.16, -length * 0.3), leg("LegR", 0.16, -length * 0.3)]


# Where each body carries its chest badge and its shoulder pads (on the torso
# pivot): x of a pad, y, z of the badge, y, z of the pads, pad scale.
UPGRADE_FIT = {
    "Dog": (0.13, -0.06, 0.5, 0.27, 0.2, (0.18, 0.12, 0.22)),
    "Bear": (0.14, -0.08, 0.7, 0.28, 0.35, (0.2, 0.12, 0.24)),
    "Goose": (0.26, 0.12, 0.35, 0.27, 0, (0.14, 0.08, 0.16)),
}
HUMAN_FIT = (0.3, 0.42, 0.18, 0.55, 0, (0.18, 0.12, 0.18))


def upgrade_parts(kind):
    """Visuals per upgrade level: base badge, a level-1 piece, a level-2 piece."""
    gold = mat("Gold", [1.0, 0.8, 0.15, 1])
    silver = mat("Silver", [0.8, 0.82, 0.88, 1])
    red = mat("UpgradeRed", [0.85, 0.1, 0.1, 1])
    px, by, bz, py, pz, ps = UPGRADE_FIT.get(kind, HUMAN_FIT)
    base = prim("Base", "Box", silver, (0, by, bz), (0.12, 0.12, 0.03))
    up1 = prim("Upgrade1", "Box", gold, (0, by, bz), (0.16, 0.16, 0.04), active=False)
    up2 = pivot("Upgrade2", (0, 0, 0), [prim("ShoulderL", "Sphere", red, (-px, py, pz), ps),
                                        prim("ShoulderR", "Sphere", red, (px, py, pz), ps)], active=False)
    return [base, up1, up2]


def unit(name, type_index, look, scale, speed, stop, lerp, health, damage, attack, extra_stats, radius=0.4):
    parts = upgrade_parts(name)
    # Upgrade parts hang on the torso so they follow the poses.
    look[0]["children"].extend(parts)
    anim = "Animators/Units/" + name
    write(anim, unit_controller(*attack))
    cop = {"type": "Cop", "unitType": type_index, "price": 0, "copAnimator": "Model", "health": health,
           "hitPosition": "HitPos", "speed": speed, "stopDistance": stop, "aiSteer": "Steer", "lerpValue": lerp,
           "damage": damage, "unitName": name, "baseAbility": "Model/Body/Base",
           "upgrade_1": "Model/Body/Upgrade1", "upgrade_2": "Model/Body/Upgrade2", "additionalStat": extra_stats}
    return {"name": name,
            "components": [{"type": "Rigidbody", "isKinematic": True, "useGravity": False},
                           {"type": "CapsuleCollider", "radius": radius * scale, "height": 1.8 * scale,
                            "center": [0, 0.9 * scale, 0]},
                           cop],
            "children": [
                {"name": "Steer", "transform": {"position": [0, 1, 0]}},
                {"name": "HitPos", "transform": {"position": [0, 1.2 * scale, 0.3]}},
                {"name": "Model", "transform": {"scale": [scale, scale, scale]},
                 "components": [{"type": "Animator", "controller": anim},
                                {"type": "AnimTrigger", "cop": ""}],
                 "children": look}]}


def gen_units():
    blue = mat("PoliceBlue", [0.1, 0.22, 0.62, 1])
    navy = mat("Navy", [0.06, 0.1, 0.3, 1])
    skin = mat("Skin", [0.96, 0.78, 0.62, 1])
    black = mat("Black", [0.08, 0.08, 0.1, 1])
    brown = mat("DogBrown", [0.55, 0.33, 0.15, 1])
    dark_brown = mat("DarkBrown", [0.35, 0.2, 0.08, 1])
    bear = mat("BearBrown", [0.4, 0.26, 0.14, 1])
    white = mat("GooseWhite", [0.97, 0.97, 0.95, 1])
    orange = mat("Beak", [1.0, 0.55, 0.05, 1])
    glass = mat("Riot", [0.6, 0.75, 0.9, 0.6], transparent=True)
    giant = mat("GiantBlue", [0.16, 0.3, 0.72, 1])

    cap = [prim("Cap", "Cylinder", navy, (0, 0.37, 0), (0.42, 0.06, 0.42)),
           prim("Visor", "Box", black, (0, 0.33, 0.18), (0.3, 0.03, 0.16))]
    cop_look, _ = humanoid(blue, skin, 1, [], cap, navy)
    shield_look, _ = humanoid(blue, skin, 1, [pivot("Shield", (0, 0.3, 0.35), [prim("Plate", "Box", glass, (0, 0, 0), (0.7, 1.0, 0.06))])],
                              [prim("Helmet", "Sphere", navy, (0, 0.25, 0), (0.44, 0.34, 0.44))], navy)
    giant_look, _ = humanoid(giant, skin, 1, [prim("Belt", "Box", black, (0, 0.05, 0), (0.55, 0.08, 0.38))], cap, navy)
    dog_look = quadruped(brown, dark_brown, 1.0, 0.45)
    bear_look = quadruped(bear, bear, 1.4, 0.6, tail=False)
    goose_look = [pivot("Body", (0, 0.55, 0),
                        [prim("Torso", "Sphere", white, (0, 0.1, 0), (0.5, 0.42, 0.7)),
                         pivot("Head", (0, 0.25, 0.25), [prim("Neck", "Capsule", white, (0, 0.25, 0.05), (0.12, 0.25, 0.12)),
                                                         prim("Mesh", "Sphere", white, (0, 0.5, 0.1), (0.22, 0.22, 0.26)),
                                                         prim("Beak", "Box", orange, (0, 0.48, 0.28), (0.08, 0.06, 0.18))]),
                         pivot("ArmL", (-0.27, 0.15, 0), [prim("Wing", "Box", white, (0, 0, -0.05), (0.06, 0.25, 0.45))]),
                         pivot("ArmR", (0.27, 0.15, 0), [prim("Wing", "Box", white, (0, 0, -0.05), (0.06, 0.25, 0.45))])]),
                  pivot("LegL", (-0.1, 0.4, 0), [prim("Mesh", "Capsule", orange, (0, -0.2, 0), (0.06, 0.2, 0.06))]),
                  pivot("LegR", (0.1, 0.4, 0), [prim("Mesh", "Capsule", orange, (0, -0.2, 0), (0.06, 0.2, 0.06))])]
    # name, type, look, scale, speed/step, stop, lerp, health, damage, (attack len, impact, lunge, walk len, swing)
    units = [
        ("Cop", 0, cop_look, 1.0, 0.09, 1.3, 8, 3, 1, (0.8, 0.45, 0.15, 0.6, 35), [[0, 0, 0]]),
        ("Dog", 1, dog_look, 1.0, 0.14, 1.1, 12, 2, 1, (0.5, 0.4, 0.35, 0.35, 45), [[1, 0, 0]]),
        ("Giant", 2, giant_look, 1.9, 0.07, 2.2, 5, 8, 2, (1.3, 0.55, 0.25, 0.9, 25), [[0, 1, 0]]),
        ("Bear", 3, bear_look, 1.2, 0.1, 1.6, 6, 6, 2, (1.0, 0.5, 0.3, 0.7, 30), [[0, 0, 1]]),
        ("Shield", 4, shield_look, 1.05, 0.075, 1.3, 7, 6, 1, (0.9, 0.5, 0.2, 0.65, 25), [[1, 1, 0]]),
        ("Goose", 5, goose_look, 1.0, 0.12, 1.0, 14, 2, 1, (0.45, 0.45, 0.3, 0.3, 50), [[0, 1, 1]]),
    ]
    for (name, t, look, scale, speed, stop, lerp, health, damage, attack, stats) in units:
        write("Units/" + name, unit(name, t, look, scale, speed, stop, lerp, health, damage, attack, stats,
                                    radius=0.55 if name in ("Bear", "Giant") else 0.4))
        # The upgrade screen's showcase shows the same model, upgrade parts included.
        UNIT_LOOKS[name] = copy.deepcopy(look)


UNIT_LOOKS = {}


# ---------------------------------------------------------------- protesters

SHIRTS = [[0.85, 0.2, 0.2, 1], [0.95, 0.6, 0.1, 1], [0.2, 0.65, 0.3, 1], [0.55, 0.25, 0.7, 1],
          [0.9, 0.85, 0.2, 1], [0.3, 0.3, 0.3, 1], [0.1, 0.6, 0.7, 1], [0.9, 0.4, 0.6, 1]]
SKINS = [[0.96, 0.78, 0.62, 1], [0.78, 0.55, 0.38, 1], [0.5, 0.33, 0.22, 1], [0.98, 0.86, 0.74, 1]]
SIGNS = [[1, 1, 1, 1], [1, 0.95, 0.5, 1], [0.6, 0.9, 1, 1]]
PROTESTER_LOOKS = 8


def gen_protesters():
    write("Animators/Protester", protester_controller())
    jeans = mat("Jeans", [0.2, 0.28, 0.5, 1])
    stick = mat("Stick", [0.5, 0.35, 0.2, 1])
    for i in range(PROTESTER_LOOKS):
        shirt = mat("Shirt%d" % i, SHIRTS[i % len(SHIRTS)])
        skin = mat("ProtesterSkin%d" % (i % len(SKINS)), SKINS[i % len(SKINS)])
        extras = []
        head_extras = []
        if i % 2 == 0:   # a sign on a stick held up in the right hand
            sign = mat("Sign%d" % (i % len(SIGNS)), SIGNS[i % len(SIGNS)])
            extras.append(pivot("Sign", (0.42, 0.55, 0.05), [prim("Stick", "Cylinder", stick, (0, 0.45, 0), (0.05, 0.45, 0.05)),
                                                              prim("Board", "Box", sign, (0, 1.0, 0), (0.7, 0.45, 0.04))]))
        if i % 3 == 1:   # a beanie
            head_extras.append(prim("Beanie", "Sphere", shirt, (0, 0.3, 0), (0.4, 0.22, 0.4)))
        if i % 4 == 3:   # a bandana
            head_extras.append(prim("Bandana", "Box", mat("Bandana", [0.1, 0.1, 0.1, 1]), (0, 0.12, 0.17), (0.36, 0.12, 0.06)))
        look, _ = humanoid(shirt, skin, 1, extras, head_extras, jeans)
        write("Protesters/Protester%d" % i, {
            "name": "Protester%d" % i,
            "layer": 10,   # what the weapon buttons aim at
            "components": [{"type": "CapsuleCollider", "radius": 0.4, "height": 1.8, "center": [0, 0.9, 0]},
                           {"type": "Protester", "hitPosition": "HitPos", "protesterAnimater": "Model",
                            "selfRender": "Model/Body/Torso", "health": 4, "hitRate": 3, "damage": 1, "range": 3}],
            "children": [{"name": "HitPos", "transform": {"position": [0, 1.3, 0.2]}},
                         {"name": "Model", "components": [{"type": "Animator", "controller": "Animators/Protester"},
                                                          {"type": "AnimTrigger", "protester": ""}],
                          "children": look}]})


# ---------------------------------------------------------------- crowds

# The level templates place Crowds/Crowd1..Crowd6 and Pickups/Pickup1..Pickup4
# (see Maps/README.md): their file and root names and child layout are kept.
CROWDS = [(1, 7, 4), (2, 8, 6), (3, 9, 8), (4, 10, 10), (5, 11, 12), (6, 12, 15)]   # index, radius, protesters


def crowd_layout(n, radius, rng):
    """n spots on a loose disc well inside the zone, none closer than 1.3."""
    import math
    spots = []
    tries = 0
    while len(spots) < n and tries < 5000:
        tries += 1
        r = radius * 0.6 * (rng.random() ** 0.5)
        a = rng.random() * 2 * math.pi
        p = (round(r * math.cos(a), 2), round(r * math.sin(a), 2))
        if all((p[0] - q[0]) ** 2 + (p[1] - q[1]) ** 2 > 1.7 for q in spots):
            spots.append(p)
    return spots


def gen_crowds():
    ring = mat("ZoneRing", [0.95, 0.15, 0.1, 0.35], transparent=True)
    marker = mat("ZoneMarker", [1.0, 0.2, 0.1, 1], emission=[0.5, 0.05, 0.02])
    for (c, radius, count) in CROWDS:
        rng = random.Random(100 + c)
        aggressive = 0 if c == 1 else min(count // 2, c - 1)
        spots = crowd_layout(count, radius, rng)
        protesters = []
        for i, (x, z) in enumerate(spots):
            node = {"template": "Protesters/Protester%d" % rng.randrange(PROTESTER_LOOKS), "name": "Protester%d" % i,
                    "transform": {"position": [x, 0, z], "rotation": [0, rng.randrange(360), 0]}}
            fields = {}
            if i < aggressive:
                fields.update({"agressive": True, "range": 3.5, "hitRate": round(3.2 - 0.15 * c, 2)})
            if c >= 4:
                fields["health"] = 5
            if fields:
                node["overrides"] = {"Protester": fields}
            protesters.append(node)
        write("Crowds/Crowd%d" % c, {
            "name": "Crowd%d" % c,
            "components": [{"type": "SphereCollider", "isTrigger": True, "radius": radius, "center": [0, 1, 0]},
                           {"type": "Crowd", "indicator": "Indicator", "groundIndicator": "Ground", "range": radius}],
            "children": [pivot("Ground", (0, 0.03, 0), [prim("Ring", "Cylinder", ring, (0, 0, 0), (2, 0.02, 2))]),
                         {"name": "Indicator", "transform": {"position": [0, 6, 0]},
                          "components": [{"type": "OffScreenTarget", "targetColor": [1, 0.25, 0.2, 1],
                                          "sprite": "Sprites/Icons/CrowdMarker", "isCrowd": True}],
                          "children": [prim("Arrow", "Cylinder", marker, (0, 0.6, 0), (0.25, 0.6, 0.25)),
                                       prim("Tip", "Sphere", marker, (0, -0.3, 0), (0.7, 0.7, 0.7))]},
                         {"name": "Protesters", "children": protesters}]})


# ---------------------------------------------------------------- pickups

PICKUPS = [(1, 3), (2, 4), (3, 5), (4, 6)]


def gen_pickups():
    blue = "Materials/Squad/PoliceBlue"
    glow = mat("PickupGlow", [0.3, 0.7, 1.0, 0.45], transparent=True, emission=[0.1, 0.3, 0.5])
    star = mat("Gold", [1.0, 0.8, 0.15, 1])
    for (i, count) in PICKUPS:
        figures = []
        shown = min(count, 4)
        for k in range(shown):
            x = (k - (shown - 1) / 2) * 0.6
            figures.append(prim("Figure%d" % k, "Capsule", blue, (x, 0.5, 0), (0.35, 0.5, 0.35),
                                children=[prim("Head", "Sphere", "Materials/Squad/Skin", (0, 1.0, 0), (0.8, 0.55, 0.8))]))
        write("Pickups/Pickup%d" % i, {
            "name": "Pickup%d" % i,
            "components": [{"type": "SphereCollider", "isTrigger": True, "radius": 3.0, "center": [0, 1, 0]},
                           {"type": "OffScreenTarget", "targetColor": [0.2, 0.9, 0.4, 1], "sprite": "Sprites/Icons/PickupMarker",
                            "cop": "Model", "needArrowIndicator": False},
                           {"type": "BonusCop", "unitType": 0, "additionalCop": count, "model": "Model",
                            "rotationSpeed": 90, "rotateModel": True, "textPos": "TextPos", "cop": "Model"}],
            "children": [pivot("Model", (0, 0.3, 0), figures + [prim("Star", "Sphere", star, (0, 2.1, 0), (0.4, 0.4, 0.4))]),
                         pivot("Ground", (0, 0.04, 0), [prim("Ring", "Cylinder", glow, (0, 0, 0), (4.5, 0.01, 4.5))]),
                         {"name": "TextPos", "transform": {"position": [0, 3.2, 0]}}]})


# ---------------------------------------------------------------- effects

def burst(name, color, count, speed, size, lifetime, gravity=0.0, shape="Sphere", end=None, extra=None):
    end = end or color[:3] + [0]
    ps = {"type": "ParticleSystem",
          "main": {"duration": 0.5, "loop": False, "startLifetime": lifetime, "startSpeed": speed,
                   "startSize": size, "startColor": color, "gravityModifier": gravity,
                   "simulationSpace": "World", "playOnAwake": True, "maxParticles": 200},
          "emission": {"enabled": True, "rateOverTime": 0, "bursts": [{"time": 0, "count": count}]},
          "shape": {"enabled": True, "shapeType": shape, "radius": 0.2, "angle": 30},
          "colorOverLifetime": {"enabled": True, "start": color, "end": end},
          "sizeOverLifetime": {"enabled": True, "start": 1, "end": 0.3}}
    node = {"name": name, "components": [ps], "children": []}
    if extra:
        node["children"].append(extra)
    return node


def effect(name, systems, lifetime):
    root = systems[0]
    root["name"] = name
    root["components"].append({"type": "VfxLifetime", "lifetime": lifetime})
    root["children"].extend(systems[1:])
    write("Effects/" + name, root)


def gen_effects():
    effect("CollectFx", [burst("Sparks", [1, 0.85, 0.2, 1], 40, [3, 7], [0.15, 0.35], [0.4, 0.8], 0.5, "Cone"),
                         burst("Ring", [0.3, 0.7, 1, 0.9], 24, [4, 5], [0.3, 0.5], [0.3, 0.5], 0, "Sphere")], 1.5)
    effect("TextFx", [burst("Plus", [0.3, 1, 0.35, 1], 12, [1.5, 2.5], [0.35, 0.55], [0.6, 0.9], -0.4, "Cone")], 1.5)
    effect("SplashCop", [burst("Stars", [0.4, 0.7, 1, 1], 14, [2, 4], [0.12, 0.25], [0.25, 0.45], 0.3),
                         burst("Flash", [1, 1, 1, 0.9], 4, [0.2, 0.5], [0.5, 0.7], [0.1, 0.15], 0)], 1.0)
    effect("Splash", [burst("Drops", [0.9, 0.15, 0.1, 1], 18, [2, 5], [0.12, 0.28], [0.3, 0.6], 1.0),
                      burst("Dust", [0.85, 0.8, 0.7, 0.7], 8, [0.5, 1.2], [0.4, 0.7], [0.3, 0.5], -0.1)], 1.0)


# ---------------------------------------------------------------- upgrade showcase

SHOWCASE_LAYER = 11   # drawn only by the showcase camera
SHOWCASE_SPACING = 5.0   # between two units along x: one unit fills the view
# UnitId order: name, unlock key, model scale, (speed, health, power), level-1 and level-2 additions
SHOWCASE_UNITS = [
    ("Cop", "", 1.0, (0.45, 0.40, 0.40), (0.10, 0.10, 0.10), (0.25, 0.20, 0.25)),
    ("Dog", "UNLOCKDOG", 1.3, (0.80, 0.25, 0.35), (0.10, 0.10, 0.15), (0.15, 0.25, 0.30)),
    ("Shield", "UNLOCKSHIELD", 1.0, (0.30, 0.75, 0.30), (0.05, 0.10, 0.15), (0.10, 0.20, 0.30)),
    ("Bear", "UNLOCKBEAR", 1.15, (0.50, 0.60, 0.70), (0.10, 0.15, 0.10), (0.20, 0.25, 0.20)),
    ("Goose", "UNLOCKGOOSE", 1.25, (0.70, 0.20, 0.30), (0.10, 0.10, 0.10), (0.20, 0.25, 0.25)),
    ("Giant", "UNLOCKGIANT", 1.1, (0.20, 0.85, 0.80), (0.05, 0.05, 0.10), (0.15, 0.10, 0.20)),
]


def on_layer(node, layer):
    node["layer"] = layer
    for child in node.get("children", []):
        on_layer(child, layer)
    return node


def gen_showcase():
    """Showcase/UpgradeScene: the upgrade screen's 3D showcase, a root of the game
    scene kept inactive far below every level, seen by its own camera."""
    stage = mat("ShowcaseStage", [0.2, 0.3, 0.55, 1])
    plinth = mat("ShowcasePlinth", [0.9, 0.92, 0.97, 1])
    rim = mat("ShowcaseRim", [1.0, 0.78, 0.2, 1], emission=[0.25, 0.18, 0.02])
    capsules = []
    for i, (name, key, scale, base, up1, up2) in enumerate(SHOWCASE_UNITS):
        cname = "Capsule%d" % i
        x = i * SHOWCASE_SPACING
        model = {"name": "Model", "transform": {"position": [0, 0.3, 0], "rotation": [0, 200, 0],
                                                "scale": [scale, scale, scale]},
                 "components": [{"type": "Animator", "controller": "Animators/Units/" + name}],
                 "children": copy.deepcopy(UNIT_LOOKS[name])}
        capsule = {"type": "Capsule", "unlocked": i == 0, "offset": x, "unlockName": key, "upgradeName": name,
                   "speed": base[0], "health": base[1], "power": base[2],
                   "baseAbility": cname + "/Model/Body/Base", "upgrade_1": cname + "/Model/Body/Upgrade1",
                   "upgrade_2": cname + "/Model/Body/Upgrade2",
                   "upgrade_1Sprite": "Sprites/Upgrades/%s1" % name, "upgrade_2Sprite": "Sprites/Upgrades/%s2" % name,
                   "upgradeStats_1": list(up1), "upgradeStats_2": list(up2)}
        capsules.append(on_layer({"name": cname, "transform": {"position": [x, 0, 0]}, "components": [capsule],
                                  "children": [prim("Plinth", "Cylinder", plinth, (0, 0.15, 0), (1.8, 0.15, 1.8)),
                                               prim("Rim", "Cylinder", rim, (0, 0.02, 0), (2.0, 0.02, 2.0)),
                                               model]}, SHOWCASE_LAYER))
    width = SHOWCASE_SPACING * (len(SHOWCASE_UNITS) + 1)
    root = {"name": "UpgradeScene", "active": False, "transform": {"position": [0, -1000, 0]},
            "children": [
                {"name": "KeyLight", "transform": {"rotation": [38, 25, 0]},
                 "components": [{"type": "Light", "lightType": "Directional", "color": [1, 0.97, 0.92, 1], "intensity": 1.1}]},
                prim("Stage", "Box", stage, (width / 2 - SHOWCASE_SPACING, -0.1, 0), (width + 10, 0.2, 30)),
                {"name": "UnlockCam", "transform": {"position": [0, 1.56, -9], "rotation": [8, 0, 0]},
                 "components": [{"type": "Camera", "fieldOfView": 36, "nearClipPlane": 0.3, "farClipPlane": 60,
                                 "depth": 1, "clearFlags": "Skybox", "backgroundColor": [0.3, 0.5, 0.85, 1],
                                 "cullingMask": 1 << SHOWCASE_LAYER}]},
            ] + capsules}
    write("Showcase/UpgradeScene", on_layer(root, SHOWCASE_LAYER))


def main():
    gen_units()
    gen_showcase()
    gen_protesters()
    gen_crowds()
    gen_pickups()
    gen_effects()
    for name, m in MATERIALS.items():
        write("Materials/Squad/" + name, m)


if __name__ == "__main__":
    main()
