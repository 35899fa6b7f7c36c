#!/usr/bin/env python3
"""Writes the screen templates of Squad Patrol into resources/Screens.

    python3 tools/gen_screens.py

Every screen is laid out for the portrait reference size 1248 x 2688 (canvas
units, y up, origin bottom left) and is one template: "Screens/MenuHome",
"Screens/MenuGame", "Screens/MenuWin", "Screens/MenuLose". The game scene
refers to each with a one-line template node under its canvas. Sprites come
from resources/Sprites (tools/gen_sprites.py); labels use the shipped DejaVu
Sans. The output is deterministic: two runs give identical files.
"""
import json
import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
DEST = os.path.join(ROOT, "resources", "Screens")

WHITE = [1, 1, 1, 1]
INK = [0.07, 0.09, 0.2, 1]          # outline of labels: the sprites' dark navy
SHADOW = [0, 0, 0, 0.45]
# The ad banner takes the bottom of the screen (50 / 320 of its width):
# nothing the player must reach lies below this line.
BANNER = 200


# ---------------------------------------------------------------------------
# Building blocks
# ---------------------------------------------------------------------------

def rect(anchor=(0.5, 0.5), pos=(0, 0), size=(100, 100), pivot=None, anchor_max=None):
    """A RectTransform. `anchor` is anchorMin (and anchorMax unless given)."""
    amin = list(anchor)
    amax = list(anchor_max if anchor_max is not None else anchor)
    return {"type": "RectTransform", "anchorMin": amin, "anchorMax": amax,
            "pivot": list(pivot if pivot is not None else (0.5, 0.5)),
            "anchoredPosition": list(pos), "sizeDelta": list(size)}


def stretch(left=0, bottom=0, right=0, top=0):
    """A RectTransform filling its parent, inset by the given margins."""
    return {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
            "anchoredPosition": [(left - right) / 2, (bottom - top) / 2],
            "sizeDelta": [-(left + right), -(bottom + top)]}


def image(sprite=None, color=None, raycast=False, **extra):
    c = {"type": "Image"}
    if sprite:
        c["sprite"] = sprite
    if color is not None:
        c["color"] = color
    c["raycastTarget"] = raycast
    c.update(extra)
    return c


def text(value, size, color=None, bold=True, align="MiddleCenter", outline=6, shadow=True, outline_color=None):
    c = {"type": "Text", "text": value, "fontSize": size, "bold": bold,
         "color": color if color is not None else WHITE, "alignment": align,
         "horizontalOverflow": "Overflow", "raycastTarget": False}
    if outline:
        c["outlineColor"] = outline_color if outline_color is not None else INK
        c["outlineWidth"] = outline
    if shadow:
        c["shadowColor"] = SHADOW
        c["shadowOffset"] = [0, -max(3, size // 14)]
    return c


def button(**extra):
    c = {"type": "Button"}
    c.update(extra)
    return c


def node(name, components, children=None, active=True):
    n = {"name": name}
    if not active:
        n["active"] = False
    n["components"] = components
    if children:
        n["children"] = children
    return n


def label(name, value, size, rt, tr=False, **kw):
    """A text; `tr` makes it a translated label whose authored text is the key."""
    comps = [rt, text(value, size, **kw)]
    if tr:
        comps.append({"type": "I18nElement"})
    return node(name, comps)


# ---------------------------------------------------------------------------
# Home
# ---------------------------------------------------------------------------

def round_button(name, sprite, icon, caption, anchor, pos, size=230):
    """A round coloured button with an icon and a caption below it."""
    return node(name, [rect(anchor, pos, (size, size)), image(sprite, raycast=True), button()], [
        node("Icon", [rect(size=(size * 0.62, size * 0.62)), image(icon)]),
        label("Caption", caption, 54, rect((0.5, 0), (0, -48), (420, 80)), tr=True),
    ])


def menu_home():
    root = node("MenuHome", [
        stretch(),
        {"type": "MenuHome", "bPlay": "PlayArea/bPlay", "bSetting": "bSetting", "bUpgrades": "bUpgrades",
         "bTeam": "bTeam", "bonusMenu": "BonusMenu", "menuTeam": "MenuTeam"},
    ], [
        node("Title", [rect((0.5, 1), (0, -250), (1100, 587), pivot=(0.5, 1)), image("Sprites/UI/TitleLogo")]),
        node("bSetting", [rect((1, 1), (-40, -40), (190, 190), pivot=(1, 1)),
                          image("Sprites/UI/Buttons/ButtonSettings", raycast=True), button()]),
        coin_counter(),
        round_button("bUpgrades", "Sprites/UI/Buttons/CircleGreen", "Sprites/Icons/Upgrade", "UPGRADES",
                     (0.5, 0), (-300, 860)),
        round_button("bTeam", "Sprites/UI/Buttons/CircleBlue", "Sprites/Icons/Team", "TEAM", (0.5, 0), (300, 860)),
        node("PlayArea", [rect((0.5, 0), (0, 430), (900, 320))], [
            node("bPlay", [rect(size=(840, 288)), image("Sprites/UI/Buttons/ButtonPlay", raycast=True), button()], [
                node("Glyph", [rect((0, 0.5), (130, 8), (150, 150)), image("Sprites/Icons/Glyphs/GlyphPlay")]),
                label("Label", "PLAY", 140, rect(pos=(60, 10), size=(560, 200)), tr=True, outline=8,
                      outline_color=[0.08, 0.33, 0.1, 1]),
            ]),
        ]),
        label("Hint", "Clear every crowd with your squad!", 50, rect((0.5, 0), (0, 250), (1100, 90)), tr=True, outline=5),
        # Driven by their own screens; they open over the home screen.
        bonus_offer(),
        menu_team(),
    ], active=True)
    return root


# ---------------------------------------------------------------------------
# Wallet and bonus offer (home screen)
# ---------------------------------------------------------------------------

def coin_counter():
    """The wallet at the top left: coin icon and the total, which pops on a change."""
    return node("CoinCounter", [rect((0, 1), (40, -50), (420, 170), pivot=(0, 1)),
                                image("Sprites/UI/CounterPill", imageType="Sliced"),
                                {"type": "CoinAnimated", "_scaler": "CoinCounter/Amount",
                                 "_tCoin": "CoinCounter/Amount/tCoin"}], [
        node("Icon", [rect((0, 0.5), (85, 0), (130, 130)), image("Sprites/Icons/Coin")]),
        node("Amount", [rect((0, 0.5), (280, 4), (260, 150))], [
            label("tCoin", "0", 96, rect(size=(260, 150)), outline=6),
        ]),
    ])


def bonus_offer():
    """Two offers side by side in a panel; No thanks takes the Play button's place."""
    return node("BonusMenu", [stretch(), {"type": "BMReward", "bNoThanks": "BonusMenu/bNoThanks",
                                          "_content": "BonusMenu/Panel/Content",
                                          "_pfBonusButton": "UI/BonusButton", "persistence": 2}], [
        node("Panel", [rect((0.5, 0), (0, 1440), (1160, 800)),
                       image("Sprites/UI/Panel", color=[1, 1, 1, 0.97], imageType="Sliced")], [
            label("Title", "FREE BONUS", 92, rect((0.5, 1), (0, -90), (1000, 120)), tr=True, color=[1, 0.85, 0.25, 1],
                  outline=7),
            label("Subtitle", "for your next 2 levels", 52, rect((0.5, 1), (0, -180), (1000, 80)), tr=True, outline=5),
            node("Content", [rect((0.5, 0), (0, 300), (1080, 520)),
                             {"type": "HorizontalLayoutGroup", "spacing": 60, "childAlignment": "MiddleCenter",
                              "childForceExpandWidth": False, "childForceExpandHeight": False}]),
        ]),
        node("bNoThanks", [rect((0.5, 0), (0, 430), (680, 200)),
                           image("Sprites/UI/Buttons/ButtonGrey", raycast=True, imageType="Sliced"), button()], [
            label("Label", "NO THANKS", 80, rect(pos=(0, 8), size=(620, 140)), tr=True, outline=6),
        ]),
    ], active=False)


def bonus_button():
    """One offer (template "UI/BonusButton"): icon, name and the rewarded-ad badge; the card is the button."""
    return node("BonusButton", [rect(size=(480, 500)),
                                image("Sprites/UI/Buttons/ButtonWhite", color=[0.72, 0.86, 1, 1], raycast=True,
                                      imageType="Sliced"),
                                button(disabledColor=[1, 1, 1, 1]),
                                {"type": "BonusButton", "bActivate": "", "tName": "Name", "iIcon": "Icon"}], [
        node("Icon", [rect((0.5, 1), (0, -40), (240, 240), pivot=(0.5, 1)), image("Sprites/Icons/Grenade")]),
        label("Name", "BONUS", 54, rect((0.5, 0), (0, 190), (460, 80)), outline=5),
        node("Badge", [rect((0.5, 0), (0, 80), (300, 110)), image("Sprites/UI/Buttons/ButtonGreen", imageType="Sliced")], [
            node("Ad", [rect((0, 0.5), (70, 4), (90, 90)), image("Sprites/Icons/AdVideo")]),
            label("Label", "GET", 60, rect(pos=(40, 6), size=(160, 90)), tr=True, outline=5),
        ]),
    ])


# Team composition (opens over the home screen)
# ---------------------------------------------------------------------------

# Cards in the screen's order (AllButton): team id, sprite, caption, unlock key,
# saved level that unlocks it (None: only a rewarded ad does). The keys share
# the store with the units' level and unlock keys, so they are names of their own.
# The screen is part of the home screen's template: its paths start there.
TEAM = "MenuTeam/"
TEAM_CARDS = [
    (0, "Cop", "COP", "COPUNLOCK", None),
    (1, "Dog", "DOG", "TEAMDOG", 2),
    (2, "Shield", "SHIELD", "TEAMSHIELD", 5),
    (3, "Bear", "BEAR", "TEAMBEAR", 7),
    (4, "Goose", "GOOSE", "TEAMGOOSE", None),
    (5, "Giant", "GIANT", "TEAMGIANT", None),
]
TEAM_CARD = (340, 470)
TEAM_SLOT = (380, 510)        # a rim of the slot's frame shows round a card in it
TEAM_SLOT_STEP = 400          # more than the 250 a dragged card lights a slot from
SLOT_UNLIT = [0, 0, 0, 0.36]  # the tint a slot goes back to when a card leaves it


def team_card(unit_id, kind, caption, key, level):
    path = TEAM + "characterBox/Card" + kind
    return node("Card" + kind, [
        rect(size=TEAM_CARD),
        image("Sprites/UI/UnitCard", raycast=True, imageType="Sliced"),
        {"type": "MenuTeamUnit", "ID": unit_id, "name": key, "Ads": path + "/AdVideo",
         "BannerLevel": path + "/LevelBanner", "Lock": path + "/Lock"},
    ], [
        label("Name", caption, 50, rect((0.5, 1), (0, -50), (320, 80)), tr=True, outline=5),
        node("Icon", [rect(pos=(0, -10), size=(250, 250)), image("Sprites/Units/" + kind)]),
        node("Lock", [rect(pos=(0, -10), size=(140, 140)), image("Sprites/Icons/Lock")]),
        node("LevelBanner", [rect((0.5, 0), (0, 58), (300, 96)), image("Sprites/UI/LevelBanner")], [
            label("Label", "LEVEL %d" % level if level else "", 44, rect(pos=(0, 6), size=(280, 76)), outline=4),
        ], active=level is not None),
        node("AdVideo", [rect((1, 1), (-62, -160), (110, 110)), image("Sprites/Icons/AdVideo")]),
    ])


def team_slot(i):
    """The slot's frame is the image that lights up; the dashed tile marks it empty."""
    x = (i - 1) * TEAM_SLOT_STEP
    return node("TeamSlot%d" % i, [rect(pos=(x, 0), size=TEAM_SLOT),
                                  image("Sprites/UI/SkinFrame", color=SLOT_UNLIT, imageType="Sliced",
                                        pixelsPerUnitMultiplier=0.6)], [
        node("Plus", [rect(size=(220, 220)), image("Sprites/UI/TeamSlot")]),
    ])


def menu_team():
    slots = [TEAM + "Slots/TeamSlot%d" % i for i in range(3)]
    cards = [TEAM + "characterBox/Card" + kind for _, kind, _, _, _ in TEAM_CARDS]
    return node("MenuTeam", [
        stretch(),
        # Takes every touch: the home screen stays drawn beneath but cannot be pressed.
        image(color=[0.02, 0.03, 0.1, 0.8], raycast=True),
        {"type": "MenuTeam", "characterBox": TEAM + "characterBox", "bBack": TEAM + "bBack", "slot": slots,
         "slotAvailable": [None, None, None], "slotImage": slots, "slotActive": [False, False, False],
         "AllButton": cards},
    ], [
        label("Title", "TEAM", 130, rect((0.5, 1), (0, -130), (1000, 180), pivot=(0.5, 1)), tr=True, outline=8),
        node("Slots", [rect((0.5, 1), (0, -340), (1236, 580), pivot=(0.5, 1)),
                       image("Sprites/UI/Panel", imageType="Sliced")],
             [team_slot(i) for i in range(3)]),
        label("Hint", "Drag a unit into a slot", 56, rect((0.5, 1), (0, -975), (1150, 90)), tr=True, outline=5),
        node("characterBox", [rect((0.5, 1), (0, -1040), (1180, 980), pivot=(0.5, 1)),
                              {"type": "GridLayoutGroup", "cellSize": list(TEAM_CARD), "spacing": 40,
                               "childAlignment": "UpperCenter", "constraintCount": 3}],
             [team_card(*c) for c in TEAM_CARDS]),
        # Shown once a slot holds a card.
        node("bBack", [rect((0, 1), (40, -50), (190, 190), pivot=(0, 1)),
                       image("Sprites/UI/Buttons/ButtonBack", raycast=True), button()], active=False),
    ], active=False)


# ---------------------------------------------------------------------------
# In game
# ---------------------------------------------------------------------------

# Spawn bar order: cop, dog, giant, bear, shield, goose.
UNITS = [("Cop", "COP"), ("Dog", "DOG"), ("Giant", "GIANT"), ("Bear", "BEAR"), ("Shield", "SHIELD"), ("Goose", "GOOSE")]
TILE = 250


def spawn_holder(kind, caption):
    """Holder -> Frame -> bAdd<kind>: the holder is the button's grandparent."""
    return node("Holder" + kind, [rect(size=(TILE + 20, 340))], [
        node("Frame", [rect((0.5, 1), (0, -10), (TILE, TILE), pivot=(0.5, 1))], [
            node("bAdd" + kind, [rect(size=(TILE, TILE)), image("Sprites/UI/Buttons/SpawnButton", raycast=True),
                                 button(disabledColor=[0.62, 0.66, 0.78, 0.75])], [
                node("Icon", [rect(pos=(0, 6), size=(200, 200)), image("Sprites/Units/" + kind)]),
                node("Stroke", [rect(size=(TILE, TILE)), image("Sprites/UI/Buttons/SpawnButtonStroke",
                                                                color=[1, 0, 0, 0.35])]),
                # Per-kind count; only a scene binding fills it, so it starts hidden.
                node("Badge", [rect((1, 1), (-10, -10), (96, 96)), image("Sprites/UI/CounterBadge")], [
                    label("Text" + kind, "0", 52, rect(size=(96, 96)), outline=4),
                ], active=False),
            ]),
        ]),
        label("Caption", caption, 46, rect((0.5, 0), (0, 36), (TILE + 20, 64)), tr=True, outline=5),
    ])


def weapon_button(name, icon, pos):
    """Round button; its target graphic is the radially filled disc that shows the cooldown.
    References inside a template are paths from the template's root."""
    return node(name, [rect((1, 0), pos, (250, 250)), image("Sprites/UI/Buttons/CircleGrey", raycast=True),
                       button(targetGraphic=name + "/Fill", disabledColor=[1, 1, 1, 0.85])], [
        node("Fill", [rect(size=(250, 250)), image("Sprites/UI/Buttons/CircleOrange", imageType="Filled",
                                                   fillMethod="Radial360", fillOrigin=2, fillClockwise=True)]),
        node("Icon", [rect(size=(170, 170)), image(icon)]),
    ])


def counter_pill(name, text_name, active):
    return node(name, [rect((0.5, 1), (0, -50), (400, 208), pivot=(0.5, 1)), image("Sprites/UI/CounterPill")], [
        node("Icon", [rect((0, 0.5), (95, 0), (150, 150)), image("Sprites/Units/Cop")]),
        label(text_name, "0", 120, rect(pos=(60, 4), size=(240, 180)), outline=7),
    ], active=active)


def menu_game():
    units = {k: k for k, _ in UNITS}
    comp = {"type": "MenuGame",
            "bBack": "TopBar/bBack", "bSkip": "TopBar/bSkip", "joystick": "Joystick",
            "viewPortContent": "SpawnBar/Viewport/Content",
            "tCopNumber": "TopBar/CopCounter/tCopNumber", "tGlobalCounter": "TopBar/GlobalCounter/tGlobalCounter",
            "isGlobalCounter": True, "bOut": "bOut",
            "bWeapon": "bWeapon", "bSaw": "bSaw", "icon": "bWeapon/Icon",
            "grenade": "Sprites/Icons/Grenade", "missile": "Sprites/Icons/Missile",
            "HLG": "SpawnBar/Viewport/Content"}
    for k in units:
        base = "SpawnBar/Viewport/Content/Holder%s/Frame/bAdd%s" % (k, k)
        comp["bAdd" + k] = base
        comp["stroke" + k] = base + "/Stroke"
        comp["Text" + k] = base + "/Badge/Text" + k
    return node("MenuGame", [stretch(), comp], [
        # The stick takes touches anywhere between the top bar and the spawn bar;
        # drawn first so every button lies over it.
        node("Joystick", [stretch(bottom=BANNER + 440, top=330), {"type": "RaycastArea"},
                          {"type": "VirtualJoystick", "background": "Joystick/Background",
                           "handle": "Joystick/Background/Handle",
                           "joystickType": "Floating", "handleRange": 1, "deadZone": 0.05}], [
            node("Background", [rect(size=(400, 400)), image("Sprites/UI/JoystickBase", color=[1, 1, 1, 0.85])], [
                node("Handle", [rect(size=(180, 180)), image("Sprites/UI/JoystickKnob")]),
            ]),
        ]),
        # Marks crowds and pickups at the screen edge, under the buttons.
        {"template": "UI/OffScreenIndicator"},
        node("TopBar", [rect((0, 1), (0, 0), (0, 320), pivot=(0.5, 1), anchor_max=(1, 1))], [
            node("bBack", [rect((0, 1), (40, -50), (190, 190), pivot=(0, 1)),
                           image("Sprites/UI/Buttons/ButtonBack", raycast=True), button()]),
            counter_pill("GlobalCounter", "tGlobalCounter", True),
            counter_pill("CopCounter", "tCopNumber", False),
            node("bSkip", [rect((1, 1), (-40, -60), (320, 160), pivot=(1, 1)),
                           image("Sprites/UI/Buttons/ButtonSkip", raycast=True), button()], [
                label("Label", "SKIP", 44, rect((0.5, 0), (-20, -30), (300, 70)), tr=True, outline=5),
            ], active=False),
        ]),
        weapon_button("bSaw", "Sprites/Icons/Saw", (-160, BANNER + 1020)),
        weapon_button("bWeapon", "Sprites/Icons/Grenade", (-160, BANNER + 720)),
        node("bOut", [rect((0, 0), (170, BANNER + 720), (250, 250)), image("Sprites/UI/Buttons/CircleYellow", raycast=True),
                      button()], [
            node("Icon", [rect(size=(180, 180)), image("Sprites/Icons/GetOut")]),
        ], active=False),
        node("SpawnBar", [rect((0, 0), (0, BANNER), (0, 420), pivot=(0.5, 0), anchor_max=(1, 0)),
                          image("Sprites/UI/PanelDark", color=[1, 1, 1, 0.92], raycast=True, imageType="Sliced")], [
            node("Viewport", [stretch(left=10, right=10, top=20, bottom=20), {"type": "RectMask"},
                              {"type": "SpawnBarScroll", "content": "SpawnBar/Viewport/Content"}], [
                node("Content", [stretch(), {"type": "HorizontalLayoutGroup", "spacing": 0,
                                             "childAlignment": "MiddleCenter", "childForceExpandWidth": True,
                                             "childForceExpandHeight": False}],
                     [spawn_holder(k, c) for k, c in UNITS]),
            ]),
        ]),
    ], active=False)


# ---------------------------------------------------------------------------
# Win and lose
# ---------------------------------------------------------------------------

def shade():
    # Dims the level behind the screen and takes the touches meant for it.
    return node("Shade", [stretch(), image(color=[0.02, 0.03, 0.1, 0.62], raycast=True)])


def menu_win():
    return node("MenuWin", [
        stretch(),
        {"type": "MenuWin", "bNext": "bNext", "iFillBack": "SkillUnlocking/Picture/iFillBack",
         "iFill": "SkillUnlocking/Picture/iFill", "tFill": "SkillUnlocking/tFill", "skillUnlocking": "SkillUnlocking"},
    ], [
        shade(),
        node("Rays", [rect((0.5, 0.5), (0, 640), (1400, 1400)), image("Sprites/UI/WinRays", color=[1, 0.95, 0.6, 0.55])]),
        node("Banner", [rect((0.5, 0.5), (0, 760), (1150, 368)), image("Sprites/UI/BannerWin")], [
            label("Title", "VICTORY!", 120, rect(pos=(0, 30), size=(800, 160)), tr=True, outline=8,
                  outline_color=[0.45, 0.22, 0.02, 1]),
        ]),
        label("Subtitle", "Level complete", 64, rect((0.5, 0.5), (0, 470), (1100, 100)), tr=True, outline=6),
        node("SkillUnlocking", [rect((0.5, 0.5), (0, -80), (900, 880))], [
            node("Card", [stretch(), image("Sprites/UI/Panel", color=[1, 1, 1, 0.96], imageType="Sliced")]),
            label("Caption", "NEW UNIT", 76, rect((0.5, 1), (0, -110), (800, 110)), tr=True, color=[1, 0.85, 0.25, 1],
                  outline=7),
            node("Picture", [rect((0.5, 0.5), (0, -10), (460, 460))], [
                node("iFillBack", [stretch(), image("Sprites/Units/Cop", color=[0.1, 0.12, 0.22, 0.8])]),
                node("iFill", [stretch(), image("Sprites/Units/Cop", imageType="Filled", fillMethod="Vertical",
                                                fillOrigin=0, fillAmount=0)]),
            ]),
            label("tFill", "0%", 120, rect((0.5, 0), (0, 110), (600, 150)), color=[1, 0.87, 0.2, 1], outline=8),
        ]),
        node("bNext", [rect((0.5, 0), (0, 330), (760, 261)), image("Sprites/UI/Buttons/ButtonPlay", raycast=True),
                       button()], [
            label("Label", "NEXT", 120, rect(pos=(-40, 10), size=(500, 180)), tr=True, outline=8,
                  outline_color=[0.08, 0.33, 0.1, 1]),
            node("Glyph", [rect((1, 0.5), (-150, 8), (130, 130)), image("Sprites/Icons/Glyphs/GlyphNext")]),
        ]),
    ], active=False)


def menu_lose():
    return node("MenuLose", [stretch(), {"type": "MenuLose", "bRetry": "bRetry"}], [
        shade(),
        node("Banner", [rect((0.5, 0.5), (0, 700), (1150, 368)), image("Sprites/UI/BannerLose")], [
            label("Title", "DEFEAT", 120, rect(pos=(0, 30), size=(800, 160)), tr=True, outline=8,
                  outline_color=[0.35, 0.04, 0.06, 1]),
        ]),
        node("Picture", [rect((0.5, 0.5), (0, 130), (520, 520)), image("Sprites/Units/Cop",
                                                                        color=[0.55, 0.58, 0.7, 1])], [
            node("Cross", [rect((1, 0), (-70, 70), (220, 220)), image("Sprites/Icons/Close")]),
        ]),
        label("Subtitle", "Your squad was overwhelmed", 64, rect((0.5, 0.5), (0, -260), (1150, 100)), tr=True, outline=6),
        node("bRetry", [rect((0.5, 0), (0, 420), (780, 270)), image("Sprites/UI/Buttons/ButtonWide", raycast=True),
                        button()], [
            label("Label", "RETRY", 120, rect(pos=(0, 12), size=(600, 180)), tr=True, outline=8,
                  outline_color=[0.45, 0.2, 0.02, 1]),
        ]),
    ], active=False)


# ---------------------------------------------------------------------------
# Unit upgrades
# ---------------------------------------------------------------------------

# The showcase camera draws the unit in the upper half; the screen lays its
# arrows beside it and its stats and buttons below it.
UPGRADE_UNIT_Y = 1640
UPGRADE_STATS = [("Speed", "SPEED"), ("Health", "HEALTH"), ("Power", "POWER")]


def ad_badge(name):
    """The rewarded-ad badge on a button's top right corner; it pulses from its rest scale."""
    return node(name, [rect((1, 1), (-30, -24), (130, 130)), image("Sprites/Icons/AdVideo")])


def stat_row(kind, caption, y):
    """Icon, caption and bar; the preview of the next level lies under the fill."""
    bar = "StatsPanel/%s/Bar" % kind
    filled = dict(imageType="Filled", fillMethod="Horizontal", fillOrigin=0, fillAmount=0)
    return node(kind, [rect((0, 0.5), (40, y), (720, 130), pivot=(0, 0.5))], [
        node("Icon", [rect((0, 0.5), (64, 0), (120, 120)), image("Sprites/Icons/Stat" + kind)]),
        label("Caption", caption, 40, rect((0, 1), (150, -4), (400, 50), pivot=(0, 1)), align="MiddleLeft", outline=4),
        node("Bar", [rect((0, 0), (150, 14), (560, 56), pivot=(0, 0)), image("Sprites/UI/StatBarBg")], [
            node("added" + kind, [stretch(), image("Sprites/UI/StatBarPreview", **filled)]),
            node("barFiller" + kind, [stretch(), image("Sprites/UI/StatBarFill", **filled)]),
        ]),
    ]), bar


def menu_upgrade():
    comp = {"type": "MenuUpgrade", "bBack": "bBack", "bNext": "bNext", "bPrevious": "bPrevious",
            "bUnlock": "bUnlock", "tUnlock": "bUnlock/tUnlock", "unlockIcon": "bUnlock/AdBadge",
            "bUpgrade": "bUpgrade", "buttonUpgradeAdsIcon": "bUpgrade/AdBadge",
            "characterScroll": "CharacterScroll", "upgradeIcon": "StatsPanel/Next/upgradeIcon",
            "CheckIcon": "bUnlock/CheckIcon", "IDSlot": [], "slot": [], "slotImageUnit": [], "ButtonTeam": []}
    rows = []
    for n, (kind, caption) in enumerate(UPGRADE_STATS):
        row, bar = stat_row(kind, caption, 150 - n * 150)
        rows.append(row)
        comp["barFiller" + kind] = bar + "/barFiller" + kind
        comp["added" + kind] = bar + "/added" + kind
    arrow = "Sprites/UI/Buttons/ButtonNext"
    return node("MenuUpgrade", [stretch(), comp], [
        # Takes the touches meant for what lies behind; the showcase shows through.
        node("Blocker", [stretch(), {"type": "RaycastArea"}]),
        node("bBack", [rect((0, 1), (40, -50), (190, 190), pivot=(0, 1)),
                       image("Sprites/UI/Buttons/ButtonBack", raycast=True), button()]),
        label("Title", "UPGRADES", 110, rect((0.5, 1), (0, -145), (800, 160)), outline=8),
        # Both arrows draw the same sprite; the previous one rests turned half a turn.
        dict(node("bPrevious", [rect((0, 0), (140, UPGRADE_UNIT_Y), (200, 200)), image(arrow, raycast=True), button()]),
             transform={"rotation": [0, 0, 180]}),
        node("bNext", [rect((1, 0), (-140, UPGRADE_UNIT_Y), (200, 200)), image(arrow, raycast=True), button()]),
        node("StatsPanel", [rect((0.5, 0), (0, 960), (1140, 560)), image("Sprites/UI/Panel", color=[1, 1, 1, 0.96],
                                                                         imageType="Sliced")], rows + [
            node("Next", [rect((1, 0.5), (-190, 0), (300, 460))], [
                label("Caption", "NEXT", 48, rect((0.5, 1), (0, -40), (300, 70)), color=[1, 0.85, 0.25, 1], outline=5),
                node("Frame", [rect((0.5, 0.5), (0, -30), (260, 260)), image("Sprites/UI/UnitCard")]),
                node("upgradeIcon", [rect((0.5, 0.5), (0, -30), (220, 220)), image("Sprites/Upgrades/Cop1")]),
            ]),
        ]),
        # Left for a strip of unit pictures; the screen hides it.
        node("CharacterScroll", [rect((0.5, 0), (0, 720), (1100, 160))]),
        node("bUnlock", [rect((0.5, 0), (-290, 440), (520, 210)),
                         image("Sprites/UI/Buttons/ButtonOrange", raycast=True, imageType="Sliced"),
                         button(disabledColor=[0.62, 0.66, 0.78, 0.9])], [
            label("tUnlock", "UNLOCK", 76, rect(pos=(0, 12), size=(480, 140)), outline=7,
                  outline_color=[0.45, 0.2, 0.02, 1]),
            ad_badge("AdBadge"),
            node("CheckIcon", [rect((1, 1), (-30, -24), (120, 120)), image("Sprites/Icons/Check")], active=False),
        ]),
        node("bUpgrade", [rect((0.5, 0), (290, 440), (520, 210)),
                          image("Sprites/UI/Buttons/ButtonGreen", raycast=True, imageType="Sliced"), button()], [
            node("Glyph", [rect((0, 0.5), (90, 10), (120, 120)), image("Sprites/Icons/Upgrade")]),
            label("Label", "LEVEL UP", 58, rect(pos=(40, 12), size=(340, 140)), outline=7,
                  outline_color=[0.08, 0.33, 0.1, 1]),
            ad_badge("AdBadge"),
        ], active=False),
    ], active=False)


def dump(n, depth=0):
    """One line per component, children indented: readable and diff-friendly."""
    pad = "  " * depth
    lines = [pad + "{"]
    head = {k: v for k, v in n.items() if k not in ("components", "children")}
    items = [json.dumps(k) + ": " + json.dumps(v) for k, v in head.items()]
    if "components" in n:
        comps = (",\n" + pad + "    ").join(json.dumps(c) for c in n["components"])
        items.append('"components": [\n' + pad + "    " + comps + "\n" + pad + "  ]")
    if "children" in n:
        kids = ",\n".join(dump(c, depth + 2) for c in n["children"])
        items.append('"children": [\n' + kids + "\n" + pad + "  ]")
    lines.append(pad + "  " + (",\n" + pad + "  ").join(items))
    lines.append(pad + "}")
    return "\n".join(lines)


def main():
    os.makedirs(DEST, exist_ok=True)
    for name, build in (("MenuHome", menu_home), ("MenuGame", menu_game), ("MenuWin", menu_win),
                        ("MenuLose", menu_lose), ("MenuUpgrade", menu_upgrade)):
        path = os.path.join(DEST, name + ".json")
        with open(path, "w") as f:
            f.write(dump(build()) + "\n")
        print("wrote", os.path.relpath(path, ROOT))
    write_ui_templates()


def write_ui_templates():
    """Pieces the screens instantiate at run time, under resources/UI."""
    dest = os.path.join(ROOT, "resources", "UI")
    for name, build in (("BonusButton", bonus_button),):
        path = os.path.join(dest, name + ".json")
        with open(path, "w") as f:
            f.write(dump(build()) + "\n")
        print("wrote", os.path.relpath(path, ROOT))


if __name__ == "__main__":
    main()
