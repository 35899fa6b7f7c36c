#!/usr/bin/env python3
"""Writes the prompt, tutorial-hand and widget templates of Squad Patrol.

    python3 tools/gen_prompts.py

Laid out like the screens (tools/gen_screens.py, whose building blocks it
uses) for the portrait reference size 1248 x 2688:

- "Screens/RatePopup": the rating prompt, hidden, placed last under the game
  scene's canvas so it draws over every screen.
- "UI/GdprPopup": the consent popup's canvas, carried by the kit's hub.
- "UI/Finger": the tutorial hand, over every screen, taking no pointer hits.
- "UI/UiGear", "UI/UiJoystick", "UI/UIShinyEffect": widget templates that no
  screen uses yet.

The output is deterministic: two runs give identical files.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_screens as gs  # noqa: E402
from gen_screens import button, image, label, node, rect, stretch  # noqa: E402

ROOT = gs.ROOT
RES = os.path.join(ROOT, "resources")

PANEL_TINT = [1, 1, 1, 0.98]
DIM = [0.02, 0.03, 0.1, 0.7]


def wide_button(name, caption, anchor, pos, sprite="Sprites/UI/Buttons/ButtonWide", size=(620, 210), outline=(0.45, 0.2, 0.02, 1)):
    return node(name, [rect(anchor, pos, size), image(sprite, raycast=True), button()], [
        label("Label", caption, 84, rect(pos=(0, 8), size=(size[0] - 60, size[1] - 40)), outline=7,
              outline_color=list(outline)),
    ])


# ---------------------------------------------------------------------------
# Rating prompt
# ---------------------------------------------------------------------------

STARS = 5
STAR = 190


def rate_popup():
    root = ""
    stars = [{"image": root + "StarsWindow/Stars/Star%d" % i, "button": root + "StarsWindow/Stars/Star%d" % i}
             for i in range(STARS)]
    star_nodes = [node("Star%d" % i, [rect(pos=((i - (STARS - 1) / 2) * (STAR + 20), 0), size=(STAR, STAR)),
                                      image("Sprites/Icons/StarRateOff", raycast=True), button()])
                  for i in range(STARS)]
    return node("RatePopup", [
        stretch(),
        # Takes every touch: the screen beneath stays drawn but cannot be pressed.
        image(color=DIM, raycast=True),
        {"type": "QXRatePopup", "_starsWindow": root + "StarsWindow", "_bStars": stars,
         "_bStarClose": root + "StarsWindow/bClose", "_improvementWindow": root + "ImprovementWindow",
         "_bImprovementSubmit": root + "ImprovementWindow/bSend",
         "_iEmptyStar": "Sprites/Icons/StarRateOff", "_iStar": "Sprites/Icons/StarRateOn",
         "initialValue": 4, "minValueForRedirect": 4, "showOnce": False},
    ], [
        node("StarsWindow", [rect(size=(1120, 900)), image("Sprites/UI/Panel", color=PANEL_TINT, imageType="Sliced")], [
            label("Title", "ENJOYING", 96, rect((0.5, 1), (0, -130), (1000, 120)), outline=7),
            label("Title2", "SQUAD PATROL?", 96, rect((0.5, 1), (0, -250), (1000, 120)), outline=7),
            label("Hint", "Tap a star to rate the game", 52, rect((0.5, 1), (0, -370), (1000, 80)), outline=5),
            node("Stars", [rect((0.5, 0.5), (0, -60), (1100, STAR))], star_nodes),
            node("bClose", [rect((1, 1), (-20, -20), (150, 150), pivot=(1, 1)),
                            image("Sprites/UI/Buttons/ButtonClose", raycast=True), button()]),
        ]),
        node("ImprovementWindow", [rect(size=(1120, 900)), image("Sprites/UI/Panel", color=PANEL_TINT, imageType="Sliced")], [
            label("Title", "THANK YOU!", 100, rect((0.5, 1), (0, -140), (1000, 130)), outline=7),
            label("Hint", "How could we make", 58, rect((0.5, 1), (0, -290), (1000, 80)), outline=5),
            label("Hint2", "the game better for you?", 58, rect((0.5, 1), (0, -375), (1000, 80)), outline=5),
            wide_button("bSend", "SEND", (0.5, 0), (0, 190)),
        ], active=False),
    ], active=False)


# ---------------------------------------------------------------------------
# Consent popup (a canvas of its own on the kit's hub)
# ---------------------------------------------------------------------------

GDPR_GREEN = (0.08, 0.33, 0.1, 1)


def body(name, value, pos, size=(1000, 90), font=50):
    return label(name, value, font, rect((0.5, 1), pos, size), outline=5)


def consent_switch(name, caption, y):
    return node(name, [rect((0.5, 1), (0, y), (1000, 130))], [
        label("Caption", caption, 60, rect((0, 0.5), (300, 0), (600, 100)), align="MiddleLeft", outline=5),
        node("Toggle", [rect((1, 0.5), (-130, 0), (200, 104)), image("Sprites/UI/ToggleOff", raycast=True),
                        {"type": "Toggle", "isOn": True, "graphic": "Step3/" + name + "/Toggle/On"}], [
            node("On", [rect(size=(200, 104)), image("Sprites/UI/ToggleOn")]),
        ]),
    ])


def gdpr_panel(name, children):
    return node(name, [rect(size=(1160, 1700)), image("Sprites/UI/Panel", color=PANEL_TINT, imageType="Sliced")],
                children, active=False)


def gdpr_popup():
    return node("GdprPopup", [
        stretch(),
        {"type": "Canvas", "sortingOrder": 50},
        {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1248, 2688],
         "matchWidthOrHeight": 0.5},
    ], [
        node("Shade", [stretch(), image(color=DIM, raycast=True)]),
        gdpr_panel("Step1", [
            label("Title", "YOUR PRIVACY", 100, rect((0.5, 1), (0, -140), (1000, 130)), outline=7),
            body("Body", "[GAME] uses your data", (0, -330)),
            body("Body2", "to measure how the game is played", (0, -420)),
            body("Body3", "and to show you relevant ads.", (0, -510)),
            body("Body4", "You can change this at any time.", (0, -650)),
            wide_button("bAccept", "ACCEPT", (0.5, 0), (0, 420), sprite="Sprites/UI/Buttons/ButtonGreen",
                        outline=GDPR_GREEN),
            wide_button("bNo", "NO THANKS", (0.5, 0), (0, 170), sprite="Sprites/UI/Buttons/ButtonGrey",
                        outline=(0.2, 0.22, 0.3, 1)),
        ]),
        gdpr_panel("Step2", [
            label("Title", "OUR PARTNERS", 100, rect((0.5, 1), (0, -130), (1000, 130)), outline=7),
            body("Body", "These partners measure and serve ads.", (0, -280)),
            body("Body2", "Tap one to read its privacy policy.", (0, -360)),
            node("Privacies", [rect((0.5, 1), (0, -430), (1080, 640), pivot=(0.5, 1)),
                               {"type": "GridLayoutGroup", "cellSize": [250, 130], "spacing": 20,
                                "childAlignment": "UpperCenter", "constraintCount": 4}]),
            wide_button("bAccept", "ACCEPT", (0.5, 0), (0, 420), sprite="Sprites/UI/Buttons/ButtonGreen",
                        outline=GDPR_GREEN),
            wide_button("bNext", "NEXT", (0.5, 0), (0, 170), sprite="Sprites/UI/Buttons/ButtonGrey",
                        outline=(0.2, 0.22, 0.3, 1)),
        ]),
        gdpr_panel("Step3", [
            label("Title", "YOUR CHOICE", 100, rect((0.5, 1), (0, -140), (1000, 130)), outline=7),
            body("Body", "Choose what your data is used for.", (0, -320)),
            consent_switch("Analytics", "Analytics", -520),
            consent_switch("Ads", "Personalised ads", -700),
            wide_button("bAccept", "ACCEPT", (0.5, 0), (0, 420), sprite="Sprites/UI/Buttons/ButtonGreen",
                        outline=GDPR_GREEN),
            wide_button("bBack", "BACK", (0.5, 0), (0, 170), sprite="Sprites/UI/Buttons/ButtonGrey",
                        outline=(0.2, 0.22, 0.3, 1)),
        ]),
    ], active=False)


def privacy_button():
    return node("PrivacyButton", [rect(size=(250, 130)), image("Sprites/UI/Buttons/ButtonBlue", raycast=True), button()], [
        label("Label", "Partner", 40, rect(size=(230, 110)), outline=4),
    ], active=False)


# ---------------------------------------------------------------------------
# Tutorial hand (over every screen; no image takes pointer hits)
# ---------------------------------------------------------------------------

HAND = 300
# The fingertip lies at (95, 36) of the 240-pixel sprite, from its top left:
# the hand's pivot sits there, so the hand's position is the fingertip's.
TIP = (95 / 240, 1 - 36 / 240)

CLICK_CONTROLLER = {
    "type": "AnimatorController",
    "parameters": [{"name": "Click", "type": "Trigger"}],
    "clips": [
        {"name": "Idle", "length": 1, "loop": True},
        # The ring behind the fingertip swells once (a negative tap dips outwards).
        {"name": "Click", "length": 0.3, "loop": False,
         "pose": {"kind": "tap", "amplitude": -2, "bones": {"body": "Ring"}}},
    ],
    "states": [{"name": "Idle", "clip": "Idle"}, {"name": "Click", "clip": "Click", "loop": False}],
    "transitions": [
        {"from": "Any", "to": "Click", "conditions": [{"param": "Click", "op": "If"}], "duration": 0,
         "canTransitionToSelf": True},
        {"from": "Click", "to": "Idle", "hasExitTime": True, "exitTime": 1, "duration": 0},
    ],
    "defaultState": "Idle",
}


def finger():
    # The hand itself carries the component: the pulse scales it about its
    # pivot, the fingertip, so the tip stays exactly on the pointer.
    return node("Finger", [
        rect((0.5, 0.5), (0, 0), (HAND, HAND), pivot=TIP),
        {"type": "Finger", "animateFinger": True, "animateClick": True, "alwaysShow": False,
         "firstLvlOnly": True, "finger": ".", "offset": [0, 0, 0], "clickAnimator": "."},
        {"type": "Animator", "controllerData": CLICK_CONTROLLER},
    ], [
        node("Ring", [rect(TIP, (0, 0), (170, 170)), image("Sprites/UI/TapRing", color=[1, 1, 1, 0.8])]),
        node("Picture", [stretch(), image("Sprites/Icons/TutorialHand")]),
    ])


# ---------------------------------------------------------------------------
# Widgets (templates only: no screen uses them yet)
# ---------------------------------------------------------------------------

# H-gate: three columns, a top and a bottom row, neutral in the middle.
GEAR_COLUMN = 200
GEAR_ROW = 220
GEAR_SLOTS = [("0", 0, 0), ("1", -1, 1), ("2", -1, -1), ("3", 0, 1), ("4", 0, -1), ("5", 1, 1), ("6", 1, -1)]


def ui_gear():
    slots = [node(n, [rect(pos=(c * GEAR_COLUMN, r * GEAR_ROW), size=(150, 150)),
                      image("Sprites/UI/Buttons/CircleGrey" if n != "0" else "Sprites/UI/Buttons/CircleWhite",
                            raycast=True), button()],
                  [label("Label", "N" if n == "0" else n, 64, rect(size=(140, 140)), outline=5)])
             for n, c, r in GEAR_SLOTS]
    return node("UiGear", [rect(size=(640, 720)), image("Sprites/UI/PanelDark", imageType="Sliced"),
                           {"type": "UiGear"}], [
        node("Gate", [rect(size=(2 * GEAR_COLUMN + 40, 40)), image(color=[0, 0, 0, 0.5])]),
        node("GPositions", [stretch()], slots),
        node("ILever", [rect(size=(110, 110)), image("Sprites/UI/JoystickKnob")]),
        node("IKmh", [rect((0.5, 1), (0, 80), (400, 208)), image("Sprites/UI/CounterPill")], [
            label("TKmh", "0", 110, rect(size=(360, 180)), outline=7),
        ]),
    ])


def ui_joystick():
    return node("UiJoystick", [stretch(), {"type": "UiJoystick", "isStatic": False, "iBg": "IBg", "iPoint": "IBg/IPoint"}], [
        node("IBg", [rect(size=(400, 400)), image("Sprites/UI/JoystickBase", color=[1, 1, 1, 0.85])], [
            node("IPoint", [rect(size=(180, 180)), image("Sprites/UI/JoystickKnob")]),
        ]),
    ])


def ui_shiny_effect():
    return node("UIShinyEffect", [rect(size=(760, 260)), image("Sprites/UI/Buttons/ButtonWide"), {"type": "RectMask"}], [
        node("Shine", [rect((0, 0.5), (-300, 0), (120, 400)), image(color=[1, 1, 1, 0.35]),
                       {"type": "UIShinyEffect"}]),
    ])


def main():
    outputs = {
        os.path.join("Screens", "RatePopup.json"): rate_popup,
        os.path.join("UI", "GdprPopup.json"): gdpr_popup,
        os.path.join("UI", "Finger.json"): finger,
        os.path.join("UI", "UiGear.json"): ui_gear,
        os.path.join("UI", "UiJoystick.json"): ui_joystick,
        os.path.join("UI", "UIShinyEffect.json"): ui_shiny_effect,
        os.path.join("UI", "PrivacyButton.json"): privacy_button,
    }
    for rel, build in sorted(outputs.items()):
        path = os.path.join(RES, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(gs.dump(build()) + "\n")
        print("wrote", os.path.relpath(path, ROOT))


if __name__ == "__main__":
    main()
