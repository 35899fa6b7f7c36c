#!/usr/bin/env python3
"""Writes the progression templates of Squad Patrol into resources/.

    python3 tools/gen_progression.py

- "Bonuses/Explosive", "Bonuses/Saw", "Bonuses/FastUnit", "Bonuses/FastVehicle": one bonus behaviour each;
  the key is the name the offer shows (and the suffix of its preference key "BONUS" + key), the sprite its icon.

The output is deterministic: two runs give identical files.
"""
import json
import os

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


def main():
    bonuses()


if __name__ == "__main__":
    main()
