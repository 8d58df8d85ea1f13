"""The first lessons: one pin to leave alone, a goal to let roll."""

from ideas.registry import idea
from pieces import Map, WALL, Y0, HERO_X, hfloor, block, gate, shelf_pin, tank, pit, count_for, ramp_goal


@idea("Pull the pin under the gold, then the gate; any order wins.")
def tutorial(m: Map, gold_x=-2.6):
    """Two pins: one holds the gold up on a shelf, one bars the hero's way. Any order wins."""
    m.comment = "The lesson: pull the pin under the gold, then the one in the hero's way."
    m.frame()
    hfloor(m, -WALL, WALL, Y0)
    m.hero(HERO_X, Y0, "left")
    block(m, -WALL, gold_x - 0.45, 0.4, 0.7)
    m.pin("Pin1", "left", gold_x + 0.25, 0.4, 1.6)
    m.gold(gold_x, 0.8)
    gate(m, "Key2", 0.8, Y0, 0.6)
    m.extra_components.append({"type": "TutorialManager", "key2": m.ref("Key2"), "maskKey2": m.ref("Mask"),
                               "handTuto1": m.ref("Hand1"), "handTuto2": m.ref("Hand2")})
    m.add({"name": "Mask", "position": [m.X(0.8), -0.7],
           "components": [{"type": "BoxCollider", "size": [1.1, 2.8], "isTrigger": True}]})
    for name, x, y, active in (("Hand1", gold_x + 0.25, -0.1, True), ("Hand2", 0.8, -1.4, False)):
        m.add({"name": name, "active": active, "position": [m.X(x), y],
               "components": [{"type": "ShapeRenderer", "shape": "circle", "size": [0.5, 0.5],
                               "color": [1, 1, 1, 0.85], "outlineColor": [0.2, 0.2, 0.3, 1],
                               "outlineWidth": 0.05, "sortingOrder": 30}]})
    m.solution = ["Pin1", "Key2"]
    m.losing = []


@idea("Only the gate must go: the other pin holds lava over the hero.")
def lava_decoy(m: Map, way_x=0.6):
    """The way is barred by one pin; another pin holds lava over the hero: never pull it."""
    m.comment = "Only the gate has to go; the lava's pin must stay."
    m.frame()
    y0 = -2.4
    hfloor(m, -WALL, WALL, y0)
    m.hero(HERO_X, y0, "left")
    m.gold(-3.3, y0 + 0.25)
    gate(m, "PinWay", way_x, y0, y0 + 2.0)
    cx = HERO_X - 0.3
    tank(m, cx - 0.9, cx + 0.9, y0 + 2.6, y0 + 4.2, "PinLava", "right")
    m.lava(cx, y0 + 3.3, 1.7, 0.9, count_for(1.7, 0.9))
    m.solution = ["PinWay"]
    m.losing = ["PinLava"]
    m.tags.add("never")


@idea("Let the gold roll down to the hero; the pin at the ramp's foot drops it in lava.")
def gold_gate(m: Map, top=0.9):
    """The hero stays put. The gold waits at the top of a ramp: the stopper lets it roll down
    and over the pin that bridges the pit at the ramp's foot; that pin, pulled, leaves the
    gold a fall into the lava."""
    m.comment = "Let the gold roll to the hero; never pull the bridge at the ramp's foot."
    m.frame()
    y0 = Y0
    hfloor(m, 0.3, WALL, y0)
    m.hero(HERO_X, y0, "left")
    m.ctrl["isHeroMove"] = True
    ramp_goal(m, "PinGold", -3.6, top, -1.2, y0 + 0.25)
    shelf_pin(m, "PinDrop", -1.3, 0.4, y0 - 0.08, "right")
    pit(m, -1.2, 0.3, y0 - 1.3, y0 - 0.35)
    m.lava(-0.45, y0 - 1.15, 1.4, 0.3, count_for(1.4, 0.3))
    m.key_win = []
    m.solution = ["PinGold"]
    m.losing = ["PinDrop", "PinGold"]
    m.tags.update(["never", "gold_lava", "hero_stays"])
