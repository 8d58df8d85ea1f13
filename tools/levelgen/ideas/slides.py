"""Sliding pins: bridges, roofs, trapdoors and pushers that go out and come back."""

from ideas.registry import idea
from pieces import Map, WALL, Y0, HERO_X, hfloor, block, gate, shelf_pin, tank, pit, lava_gap, count_for, place_goal, wakeful, right_floor, add_decoy


@idea("Slide a pin across the gap as a bridge before the hero walks.")
def slide_bridge(m: Map, gap_x=-0.4, goal="gold"):
    """A gap in the floor opens on lava below; a sliding pin parked in the floor beside
    it slides across to bridge it. Slide it, then open the way."""
    m.comment = "Slide the bridge across the gap before the hero goes."
    m.frame()
    y0 = Y0
    g0, g1 = lava_gap(m, gap_x, y0, pit_depth=1.6, lava_depth=1.45, lava_h=0.3)
    m.slider("Bridge", "h", g1 + 0.8, y0 - 0.08, 1.6, 1.5, "left")
    m.hero(HERO_X, y0, "left")
    place_goal(m, goal, -3.6, y0)
    gate(m, "PinWay", 2.3, y0, y0 + 2.0)
    m.solution = ["Bridge", "PinWay"]
    m.losing = ["PinWay"]


@idea("Slide the roof over the hero, then pour the lava on both cells.")
def slide_shield(m: Map, guard_x=-2.2, patrol=False):
    """The hero stays put in an open cell beside the guard's; one tank of lava hangs over both.
    Slide the roof over the hero first, then let the lava fall: the guard dies, the hero wins."""
    m.comment = "Roof first, then the lava: only the guard is under it."
    m.frame()
    y0 = Y0
    hfloor(m, -WALL, WALL, y0)
    m.ctrl["isHeroMove"] = True
    m.hero(1.0, y0, "left")
    block(m, -0.1, 0.15, y0, y0 + 1.6)       # between the cells
    block(m, 1.85, 2.1, y0, y0 + 1.6)        # the hero's far wall
    m.enemy(guard_x, y0, "right", patrol=patrol)
    # parked beside the hero's cell, wholly in view, until it slides over him
    m.slider("Roof", "h", 2.95, y0 + 1.72, 1.9, 1.95, "left")
    tank(m, -3.9, 1.95, 1.4, 2.4, "PinLava", "left")
    m.lava(-1.0, 1.8, 5.6, 0.4, count_for(5.6, 0.24))
    m.key_win = []
    m.solution = ["Roof", "PinLava"]
    m.losing = ["PinLava"]
    m.tags.update(["elimination", "hero_stays"])


@idea("Slide the trapdoor open under the guard, then shut again for the hero.")
def slide_trapdoor(m: Map, gap_x=-1.8, goal="gold"):
    """A guard stands on a trapdoor over lava: slide the trapdoor open so it falls in, slide it
    shut again so the hero can cross, then open the way."""
    m.comment = "Open the trapdoor under the guard, close it, then the way."
    m.frame()
    y0 = Y0
    g0, g1 = lava_gap(m, gap_x, y0, pit_depth=1.8, lava_depth=1.6, lava_h=0.35)
    door = m.slider("Trapdoor", "h", gap_x, y0 - 0.08, 1.5, 1.45, "left")
    # frictionless, so that the guard is not carried off with it
    door["components"].insert(0, {"type": "BoxCollider", "friction": 0.0})
    m.enemy(gap_x + 0.35, y0, "right")
    m.hero(HERO_X, y0, "left")
    place_goal(m, goal, -3.6, y0)
    gate(m, "PinWay", 1.6, y0, y0 + 2.0)
    m.solution = ["Trapdoor", "Trapdoor", "PinWay"]
    m.tags.add("trapdoor")
    m.losing = ["PinWay"]


@idea("Slide the pusher to shove the gold off its shelf; the shelf's own pin drops it in lava.")
def slide_push(m: Map, decoy=None):
    """The gold sits on a high shelf over a lava pit at the far end. A sliding pin lies on the
    shelf behind it: slide it and it shoves the gold off the shelf's end onto the floor. The
    shelf's own pin drops the gold in the lava; and the hero, let go too early, walks into the
    pit under the shelf."""
    m.comment = "Slide the pusher, let the gold land, then open the way."
    m.frame()
    y0 = Y0
    px = -2.3  # the pit's right rim
    hfloor(m, -WALL, px, y0 - 1.2, 0.3)
    m.lava((-WALL + px) / 2, y0 - 1.0, -px - 4.3 + WALL + 0.1, 0.3, count_for(WALL + px, 0.3))
    block(m, px, px + 0.2, y0 - 1.5, y0)
    right_floor(m, px, decoy)
    sy = y0 + 2.2
    block(m, -WALL, -3.3, sy - 0.25, sy)
    shelf_pin(m, "PinShelf", -3.35, -2.0, sy - 0.1, "left")
    m.gold(-2.55, sy + 0.25)
    wakeful(m.children[-1])
    m.slider("Pusher", "h", -3.0 - 0.75 + 0.3, sy + 0.2, 1.5, 1.3, "right")
    block(m, -WALL, -2.0, sy + 0.55, sy + 0.75)
    m.hero(HERO_X, y0, "left")
    gate(m, "PinWay", 1.2, y0, y0 + 1.8)
    m.solution = ["Pusher", "PinWay"]
    add_decoy(m, decoy)
    m.losing = ["PinShelf"]
    m.tags.update(["gold_lava", "never"])
