"""The puzzle ideas. Each builds one map from a few parameters on a mapkit.Map.

Canonical layout: the hero stands on the right facing left, his goal lies to the left; the
level table mirrors maps to make the other hand. Every idea names its pins, stores the
winning order and, where one exists, an order that loses.

Timing rules the ideas keep (so that no level needs a quick finger): the hero starts walking
1.5 s after his last blocking pin is gone; an enemy sees the hero or the princess 4 units
along its floor, through pins and walls, so standing guards are kept more than 4 units from
them until the player acts; losing orders lose by the state they leave (a hazard left in the
way, a goal dropped in lava), never by a race.
"""

from mapkit import Map

# ------------------------------------------------------------------ shared pieces

HERO_X = 3.4


def hfloor(m, x0, x1, top, h=0.4, goal=True, name=None):
    return m.floor((x0 + x1) / 2.0, top - h / 2.0, x1 - x0, h, goal_ground=goal, name=name)


def block(m, x0, x1, y0, y1, name=None):
    return m.wall((x0 + x1) / 2.0, (y0 + y1) / 2.0, x1 - x0, y1 - y0, name=name)


def gate(m, name, x, bottom, top, win=True, win2=False, cap=True):
    """A pin standing across a corridor, pulled up out of it; a short block of wall above holds it."""
    m.pin(name, "up", x, (bottom + top) / 2.0, top - bottom + 0.1, win=win, win2=win2)
    if cap:
        block(m, x - 0.3, x + 0.3, top - 0.15, top + 0.45)


def shelf_pin(m, name, x0, x1, y, direction="right", win=False, win2=False):
    """A pin lying across x0..x1 at height y (its centre line), pulled sideways."""
    m.pin(name, direction, (x0 + x1) / 2.0, y, (x1 - x0) + 0.3, win=win, win2=win2)


def tank(m, x0, x1, bottom, top, pin_name, direction="right", t=0.2, win=False):
    """An open-topped box whose floor is a pin: what it holds falls when the pin goes."""
    block(m, x0 - t, x0, bottom - 0.1, top)
    block(m, x1, x1 + t, bottom - 0.1, top)
    shelf_pin(m, pin_name, x0 - 0.05, x1 + 0.05, bottom, direction, win=win)


def pit(m, x0, x1, bottom, top, t=0.25):
    """A pit under a corridor from x0 to x1, floor at `bottom`, rim at `top`."""
    block(m, x0 - t, x0, bottom - 0.3, top)
    block(m, x1, x1 + t, bottom - 0.3, top)
    hfloor(m, x0 - t, x1 + t, bottom, 0.3)


def basin(m, x0, x1, top, depth=0.3, run=1.1):
    """A shallow dip in a corridor from x0 to x1 with gentle sides the hero walks down and up
    (he climbs no step, only a gentle slope). Returns the bottom's x range."""
    b0, b1 = x0 + run, x1 - run
    m.slope(x0, top, b0, top - depth)
    hfloor(m, b0, b1, top - depth)
    m.slope(b1, top - depth, x1, top)
    return b0, b1


def lava_gap(m, gap_x, y0, pit_depth, lava_depth, lava_h):
    """A floor at y0 across the frame with a 1.4-wide gap at gap_x over a lava pit `pit_depth`
    deep, its lava `lava_depth` below the floor; returns the gap's edges."""
    g0, g1 = gap_x - 0.7, gap_x + 0.7
    hfloor(m, -4.1, g0, y0)
    hfloor(m, g1, 4.1, y0)
    pit(m, g0, g1, y0 - pit_depth, y0 - 0.45)
    m.lava(gap_x, y0 - lava_depth, 1.3, lava_h, count_for(1.3, lava_h))
    return g0, g1


def count_for(w, h, density=1.0):
    """Fluid particles that fill a w x h box (particles 0.12 across, loosely packed)."""
    return max(8, int(w / 0.125 * h / 0.125 * 0.9 * density))


# ------------------------------------------------------------------ 1. the lesson

def tutorial(m: Map, gold_x=-2.6):
    """Two pins: one holds the gold up on a shelf, one bars the hero's way. Any order wins."""
    m.comment = "The lesson: pull the pin under the gold, then the one in the hero's way."
    m.frame()
    hfloor(m, -4.1, 4.1, -2.0)
    m.hero(HERO_X, -2.0, "left")
    block(m, -4.1, gold_x - 0.45, 0.4, 0.7)
    m.pin("Pin1", "left", gold_x + 0.25, 0.4, 1.6)
    m.gold(gold_x, 0.8)
    gate(m, "Key2", 0.8, -2.0, 0.6)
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


# ------------------------------------------------------------------ 2. never pull the lava

def lava_decoy(m: Map, way_x=0.6):
    """The way is barred by one pin; another pin holds lava over the hero: never pull it."""
    m.comment = "Only the gate has to go; the lava's pin must stay."
    m.frame()
    y0 = -2.4
    hfloor(m, -4.1, 4.1, y0)
    m.hero(HERO_X, y0, "left")
    m.gold(-3.3, y0 + 0.25)
    gate(m, "PinWay", way_x, y0, y0 + 2.0)
    cx = HERO_X - 0.3
    tank(m, cx - 0.9, cx + 0.9, y0 + 2.6, y0 + 4.2, "PinLava", "right")
    m.lava(cx, y0 + 3.3, 1.7, 0.9, count_for(1.7, 0.9))
    m.solution = ["PinWay"]
    m.losing = ["PinLava"]
    m.tags.add("never")


# ------------------------------------------------------------------ 3. water on a lava pit

def lava_bridge(m: Map, pit_x=-0.6, pit_w=3.6, extra_water=1.0, goal="gold"):
    """A lava pool lies across the path: pour the water in first, then open the way."""
    m.comment = "Water turns the lava in the dip to stone; then the hero can cross."
    m.frame()
    y0 = -2.0
    x0, x1 = pit_x - pit_w / 2, pit_x + pit_w / 2
    hfloor(m, -4.1, x0, y0)
    hfloor(m, x1, 4.1, y0)
    b0, b1 = basin(m, x0, x1, y0)
    m.lava((b0 + b1) / 2, y0 - 0.24, b1 - b0 + 0.4, 0.12, count_for(b1 - b0 + 0.4, 0.12))
    m.hero(HERO_X, y0, "left")
    place_goal(m, goal, -3.4, y0)
    tank(m, b0 - 0.1, b1 + 0.1, y0 + 2.0, y0 + 3.6, "PinWater", "right")
    m.water((b0 + b1) / 2, y0 + 2.7, b1 - b0, 1.0, int(count_for(b1 - b0 + 0.8, 0.3) * extra_water))
    gate(m, "PinWay", x1 + 0.8, y0, y0 + 2.2)
    m.solution = ["PinWater", "PinWay"]
    m.losing = ["PinWay"]


def ramp_goal(m, pin_name, x0, top0, x1, top1, goal="gold"):
    """A ramp from (x0, top0) down to (x1, top1) with the gold (or chest) near its top end held
    by a stopper pin: pulled, the stopper lets it roll down and off the end."""
    block(m, x0 - 0.3, x0 + 0.02, top0 - 0.3, top0 + 0.6)
    m.slope(x0, top0, x1, top1, 0.25)
    k = (top0 - top1) / (x1 - x0)
    gx = x0 + 0.3
    place_goal(m, goal, gx, top0 - k * 0.3 + 0.03)
    px = x0 + 0.62
    m.pin(pin_name, "up", px, top0 - k * 0.62 + 0.55, 1.1)
    block(m, px - 0.3, px + 0.3, top0 - k * 0.62 + 1.1, top0 - k * 0.62 + 1.45)


def place_goal(m, goal, x, floor_top):
    if goal == "chest":
        m.chest(x, floor_top + 0.02)
    elif goal == "princess":
        m.princess(x, floor_top, "right")
    else:
        m.gold(x, floor_top + 0.25)


# ------------------------------------------------------------------ 4. the gold's two pins

def gold_gate(m: Map, top=0.9):
    """The hero stays put. The gold waits at the top of a ramp: the stopper lets it roll down
    and over the pin that bridges the pit at the ramp's foot; that pin, pulled, leaves the
    gold a fall into the lava."""
    m.comment = "Let the gold roll to the hero; never pull the bridge at the ramp's foot."
    m.frame()
    y0 = -2.0
    hfloor(m, 0.3, 4.1, y0)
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


# ------------------------------------------------------------------ 5. crush the guard

def stone_guard(m: Map, guard_x=-1.3, boulders=1, goal="gold"):
    """A guard stands between the hero and the gold, a boulder on a pin above it: drop the
    boulder first, then open the way."""
    m.comment = "The boulder is for the guard: drop it before the hero goes."
    m.frame()
    y0 = -2.0
    hfloor(m, -4.1, 4.1, y0)
    m.hero(HERO_X, y0, "left")
    place_goal(m, goal, -3.6, y0)
    m.enemy(guard_x, y0, "right")
    block(m, guard_x - 1.4, guard_x - 0.4, 1.0, 1.25)
    block(m, guard_x + 0.4, guard_x + 1.4, 1.0, 1.25)
    shelf_pin(m, "PinStone", guard_x - 0.45, guard_x + 0.45, 1.1, "right")
    for i in range(boulders):
        m.stone(guard_x - 0.12 * (boulders - 1) + 0.24 * i, 1.45 + 0.5 * i)
    gate(m, "PinWay", HERO_X - 1.0, y0, y0 + 2.0)
    m.solution = ["PinStone", "PinWay"]
    m.losing = ["PinWay"]


# ------------------------------------------------------------------ 6. cover the lava, then drop the gold

def gold_over_lava(m: Map, pool_x=-0.6, goal="gold"):
    """The gold rests on a ledge over a lava pool; its stopper lets it roll in. Pour the water
    first, or the gold is lost in the lava."""
    m.comment = "Water first: the gold must land on stone, not in lava."
    m.frame()
    y0 = -2.0
    x0, x1 = pool_x - 1.9, pool_x + 1.9
    hfloor(m, -4.1, x0, y0)
    hfloor(m, x1, 4.1, y0)
    b0, b1 = basin(m, x0, x1, y0)
    m.lava((b0 + b1) / 2, y0 - 0.24, b1 - b0 + 0.4, 0.12, count_for(b1 - b0 + 0.4, 0.12))
    m.hero(HERO_X, y0, "left")
    # the goal rolls down a ramp that ends over the pool's left half
    ramp_goal(m, "PinGold", -3.3, 0.6, b0 + 0.2, 0.0, goal)
    tank(m, b0 + 0.5, b1 + 0.2, 1.0, 2.6, "PinWater", "right")
    m.water((b0 + b1) / 2 + 0.35, 1.7, b1 - b0 - 0.4, 1.0, count_for(b1 - b0 + 1.4, 0.4))
    gate(m, "PinWay", x1 + 0.7, y0, y0 + 2.0)
    m.solution = ["PinWater", "PinGold", "PinWay"]
    m.losing = ["PinGold"]
    m.tags.add("gold_lava" if goal == "gold" else "chest_lava")


# ------------------------------------------------------------------ 7. drown the guard, then cover the lava

def drown_guard(m: Map, room_x=-1.3, goal="gold"):
    """A guard waits in a dip across the way; lava above it kills it, water above the lava then
    covers what is left so the hero can cross."""
    m.comment = "Lava for the guard, water for the lava, then the way."
    m.frame()
    y0 = -2.0
    x0, x1 = room_x - 1.9, room_x + 1.9
    hfloor(m, -4.1, x0, y0)
    hfloor(m, x1, 4.1, y0)
    b0, b1 = basin(m, x0, x1, y0)
    m.enemy((b0 + b1) / 2, y0 - 0.3, "right")
    m.hero(HERO_X, y0, "left")
    place_goal(m, goal, -3.6, y0)
    tank(m, b0 - 0.2, b1 + 0.2, 0.6, 1.7, "PinLava", "left")
    m.lava((b0 + b1) / 2, 0.95, b1 - b0 + 0.3, 0.35, count_for(b1 - b0 + 0.6, 0.2))
    tank(m, b0 - 0.2, b1 + 0.2, 2.3, 4.4, "PinWater", "right")
    m.water((b0 + b1) / 2, 3.2, b1 - b0 + 0.3, 1.4, count_for(b1 - b0 + 1.6, 0.6))
    gate(m, "PinWay", x1 + 0.7, y0, y0 + 2.0)
    m.solution = ["PinLava", "PinWater", "PinWay"]
    m.losing = ["PinWay"]


# ------------------------------------------------------------------ 8. the chest as a hammer

def chest_guard(m: Map, guard_x=-1.4):
    """The chest hangs on a pin over a guard: dropped, it kills the guard and lands; then the
    hero walks to it."""
    m.comment = "Drop the chest on the guard, then fetch it."
    m.frame()
    y0 = -2.0
    hfloor(m, -4.1, 4.1, y0)
    m.hero(HERO_X, y0, "left")
    m.enemy(guard_x, y0, "right")
    block(m, guard_x - 1.5, guard_x - 0.5, 1.0, 1.25)
    block(m, guard_x + 0.5, guard_x + 1.5, 1.0, 1.25)
    shelf_pin(m, "PinChest", guard_x - 0.55, guard_x + 0.55, 1.1, "left")
    m.chest(guard_x, 1.2, falls=True)
    gate(m, "PinWay", HERO_X - 1.0, y0, y0 + 2.0)
    m.solution = ["PinChest", "PinWay"]
    m.losing = ["PinWay"]


# ------------------------------------------------------------------ 9. chest over lava

def chest_lava(m: Map, goal_pit_w=1.6):
    """The chest hangs in a rope's sling over a water tank, the tank over a lava pit at the end
    of the way. Empty
    the tank on the lava first and the chest lands on stone; drop both together and the chest
    sinks in the lava."""
    m.comment = "Water, then the chest, then the way."
    m.frame()
    y0 = -2.0
    px0, px1 = -4.1, -4.1 + goal_pit_w
    hfloor(m, px1 + 0.2, 4.1, y0)
    block(m, px1, px1 + 0.2, y0 - 1.0, y0)
    hfloor(m, px0, px1 + 0.2, y0 - 0.8, 0.3)
    m.lava((px0 + px1) / 2, y0 - 0.7, goal_pit_w - 0.1, 0.2, count_for(goal_pit_w, 0.24))
    m.hero(HERO_X, y0, "left")
    cx = (px0 + px1) / 2
    sling(m, "PinChest", cx, 2.6, 0.9, "right")
    tank(m, px0 + 0.05, px1 - 0.05, -0.9, 0.5, "PinWater", "right")
    m.water(cx, -0.4, goal_pit_w - 0.3, 0.8, count_for(goal_pit_w, 0.6))
    gate(m, "PinWay", 0.9, y0, y0 + 1.4)
    m.solution = ["PinWater", "PinChest", "PinWay"]
    # Dropping the chest first loses it in the lava only when the water comes after it, a
    # race of a split second: no order is stored as the losing one.
    m.losing = []
    m.tags.add("chest_lava")


def sling(m, pin_name, x, pin_y, drop, direction="left"):
    """A chest in a sling of rope ("Cord" segments) hanging from a pin: it stays deadly while it
    touches only the rope, and falls when the pin flies out, the rope with it."""
    m.tags.add("rope")
    m.pin(pin_name, direction, x, pin_y, 3.0)
    pin = m.pins[pin_name]
    d = direction if m.m > 0 else {"left": "right", "right": "left"}[direction]
    rot = -90 if d == "left" else 90
    # rope pieces in the pin's own frame: its y axis lies along the world's x
    def local(dx, dy):
        # world offset (dx, dy) from the pin's centre into the pin's rotated frame
        import math
        r = math.radians(-rot)
        return [round(dx * math.cos(r) - dy * math.sin(r), 3), round(dx * math.sin(r) + dy * math.cos(r), 3)]
    seg = []
    cord = [0.72, 0.58, 0.38, 1]
    bottom = -drop - 0.55
    for i, (dx, dy, w, h, solid) in enumerate((
            (-0.42, -drop / 2 - 0.1, 0.06, drop + 0.3, False),
            (0.42, -drop / 2 - 0.1, 0.06, drop + 0.3, False),
            (0.0, bottom, 0.9, 0.08, True))):
        wx, wy = m.m * dx, dy
        lw, lh = (h, w)  # a quarter turn swaps the sides
        comps = [{"type": "ShapeRenderer", "shape": "box", "size": [lw, lh], "color": cord, "sortingOrder": 9}]
        if solid:
            comps.insert(0, {"type": "BoxCollider", "size": [lw, lh], "friction": 0.0})
        seg.append({"name": "%sCord%d" % (pin_name, i + 1), "tag": "Cord", "position": local(wx, wy),
                    "components": comps})
    pin["children"] = seg
    node = m.chest(x, pin_y + bottom + 0.05)
    node["tag"] = "StoneDrop"


# ------------------------------------------------------------------ 10. the guard above the princess

def princess_guard(m: Map, guard_x=-1.6):
    """A guard stands on a ledge above the princess's hall. Crush it where it stands and open
    the way; the ledge's own pin would drop it beside her."""
    m.comment = "Crush the guard on its ledge; never drop it to the princess."
    m.frame()
    y0 = -2.0
    hfloor(m, -4.1, 4.1, y0)
    m.hero(HERO_X, y0, "left")
    m.princess(-3.5, y0, "right")
    y1 = 1.2
    block(m, -4.1, guard_x - 1.0, y1 - 0.3, y1)
    shelf_pin(m, "PinLedge", guard_x - 1.0, guard_x + 1.0, y1 - 0.1, "right")
    block(m, guard_x + 1.0, guard_x + 1.6, y1 - 0.3, y1)
    m.enemy(guard_x, y1 + 0.02, "left")
    block(m, guard_x - 1.2, guard_x - 0.4, y1 + 2.0, y1 + 2.25)
    block(m, guard_x + 0.4, guard_x + 1.2, y1 + 2.0, y1 + 2.25)
    shelf_pin(m, "PinStone", guard_x - 0.45, guard_x + 0.45, y1 + 2.1, "left")
    m.stone(guard_x, y1 + 2.45)
    gate(m, "PinWay", 1.9, y0, y0 + 2.0)
    m.solution = ["PinStone", "PinWay"]
    m.losing = ["PinLedge"]
    m.tags.add("never")


# ------------------------------------------------------------------ 11. the princess across the lava

def princess_lava(m: Map, pit_x=-0.4):
    """The princess waits beyond a lava dip with more lava held over her head: cover the dip
    with the water and open the way; the lava over her must stay."""
    lava_bridge(m, pit_x=pit_x, pit_w=3.4, goal="princess")
    m.comment = "Water on the dip, then the way; the lava over the princess stays."
    tank(m, -4.05, -2.6, 0.9, 2.2, "PinLava", "right")
    m.lava(-3.3, 1.4, 1.3, 0.6, count_for(1.3, 0.5))
    m.losing = ["PinLava"]
    m.tags.add("never")


# ------------------------------------------------------------------ 12. slide a bridge over the pit

def slide_bridge(m: Map, gap_x=-0.4, goal="gold"):
    """A gap in the floor opens on lava below; a sliding pin parked in the floor beside
    it slides across to bridge it. Slide it, then open the way."""
    m.comment = "Slide the bridge across the gap before the hero goes."
    m.frame()
    y0 = -2.0
    g0, g1 = lava_gap(m, gap_x, y0, pit_depth=1.6, lava_depth=1.45, lava_h=0.3)
    m.slider("Bridge", "h", g1 + 0.8, y0 - 0.08, 1.6, 1.5, "left")
    m.hero(HERO_X, y0, "left")
    place_goal(m, goal, -3.6, y0)
    gate(m, "PinWay", 2.3, y0, y0 + 2.0)
    m.solution = ["Bridge", "PinWay"]
    m.losing = ["PinWay"]


# ------------------------------------------------------------------ 13. slide the roof over the hero

def slide_shield(m: Map, guard_x=-2.2, patrol=False):
    """The hero stays put in an open cell beside the guard's; one tank of lava hangs over both.
    Slide the roof over the hero first, then let the lava fall: the guard dies, the hero wins."""
    m.comment = "Roof first, then the lava: only the guard is under it."
    m.frame()
    y0 = -2.0
    hfloor(m, -4.1, 4.1, y0)
    m.ctrl["isHeroMove"] = True
    m.hero(1.6, y0, "left")
    block(m, -0.1, 0.15, y0, y0 + 1.6)       # between the cells
    block(m, 2.8, 3.05, y0, y0 + 1.6)        # the hero's far wall
    m.enemy(guard_x, y0, "right", patrol=patrol)
    m.slider("Roof", "h", 4.3, y0 + 1.72, 2.8, 2.7, "left")
    tank(m, -3.9, 2.9, 1.4, 2.4, "PinLava", "left")
    m.lava(-0.5, 1.8, 6.6, 0.4, count_for(6.6, 0.24))
    m.key_win = []
    m.solution = ["Roof", "PinLava"]
    m.losing = ["PinLava"]
    m.tags.update(["elimination", "hero_stays"])


# ------------------------------------------------------------------ 14. two guards, two boulders

def elim_stones(m: Map):
    """The hero stays put; guards stand in their cells with boulders over them. Crush them all;
    the door of the nearest cell would let its guard out at the hero."""
    m.comment = "Drop every boulder; keep the cell door shut."
    m.frame()
    y0 = -2.0
    hfloor(m, -4.1, 4.1, y0)
    m.ctrl["isHeroMove"] = True
    m.hero(3.75, y0, "left")
    xs = [-3.2, -1.25]
    for i, gx in enumerate(xs):
        m.enemy(gx, y0, "right")
        block(m, gx - 1.1, gx - 0.4, 0.4, 0.65)
        block(m, gx + 0.4, gx + 1.1, 0.4, 0.65)
        # pulled outward, so that the two grips do not meet between the cells
        shelf_pin(m, "PinStone%d" % (i + 1), gx - 0.45, gx + 0.45, 0.5, "right" if i % 2 else "left")
        m.stone(gx, 0.85)
        block(m, gx + 0.95, gx + 1.15, y0, y0 + 1.1)
    # the decoy: a boulder straight over the hero
    block(m, 2.9, 3.3, 1.4, 1.65)
    shelf_pin(m, "PinTop", 3.3, 4.05, 1.5, "right")
    m.stone(3.7, 1.85)
    m.key_win = []
    m.solution = ["PinStone%d" % (i + 1) for i in range(len(xs))]
    m.losing = ["PinTop"]
    m.tags.update(["elimination", "never", "hero_stays"])


# ------------------------------------------------------------------ 15. flood the patrol

def elim_flood(m: Map, room=(-3.9, 0.6)):
    """The hero stays put. A guard patrols a walled room under a lava tank: flood it. The pin
    beside the hero opens his side to the lava too."""
    m.comment = "Flood the guard's room; keep the hero's side shut."
    m.frame()
    y0 = -2.0
    hfloor(m, -4.1, 4.1, y0)
    m.ctrl["isHeroMove"] = True
    m.hero(HERO_X, y0, "left")
    r0, r1 = room
    block(m, r1, r1 + 0.25, y0, y0 + 1.9)
    m.enemy((r0 + r1) / 2, y0, "left", patrol=True)
    tank(m, r0 + 0.1, r1 - 0.1, y0 + 2.2, y0 + 3.4, "PinLava", "right")
    m.lava((r0 + r1) / 2, y0 + 2.6, r1 - r0 - 0.4, 0.5, count_for(r1 - r0, 0.3))
    # the hero's roof holds a second pool that the other pin lets down on him
    block(m, 1.9, 2.1, y0 + 2.2, y0 + 3.4)
    block(m, 4.05, 4.1, y0 + 2.2, y0 + 3.4)
    shelf_pin(m, "PinRoof", 2.1, 4.05, y0 + 2.2, "left")
    m.lava(3.1, y0 + 2.6, 1.8, 0.5, count_for(1.8, 0.3))
    m.key_win = []
    m.solution = ["PinLava"]
    m.losing = ["PinRoof"]
    m.tags.update(["elimination", "never", "hero_stays"])


# ------------------------------------------------------------------ 16./17. gas for the guard

def elim_gas_drop(m: Map, patrol=False):
    """The hero stays put. The guard's room is sealed; sinking gas waits just over its head
    behind a pin. Let the gas down. The pin under the hero opens on a gas cellar."""
    elim_gas(m, True, patrol)


def elim_gas_rise(m: Map, patrol=False):
    """The hero stays put. The guard's room is sealed; weightless gas waits in the cellar under
    its floor pin. Let the gas up. The pin under the hero opens on a gas cellar too."""
    elim_gas(m, False, patrol)


def elim_gas(m: Map, sinking=True, patrol=False):
    """The hero stays put. The guard's room is sealed; poison gas waits just over its head
    (sinking gas) or under its floor (weightless gas) behind a pin. Let the gas in. The pin
    under the hero opens on gas too."""
    m.comment = "Gas the guard's room; never the hero's floor."
    m.frame()
    y0 = -2.0
    m.ctrl["isHeroMove"] = True
    r0, r1 = -3.9, -0.9
    if sinking:
        hfloor(m, -4.1, 1.8, y0)
        block(m, r1, r1 + 0.25, y0, y0 + 2.2)
        shelf_pin(m, "PinGas", r0 - 0.1, r1 + 0.05, y0 + 1.12, "left")
        block(m, r0 - 0.2, r1 + 0.25, y0 + 2.2, y0 + 2.45)
        for i in range(3):
            m.gas(r0 + 0.6 + 0.9 * i, y0 + 1.5, sinking=True, time_fly=7)
    else:
        hfloor(m, r1, 1.8, y0)
        block(m, r1, r1 + 0.25, y0 - 1.8, y0 + 1.6)
        shelf_pin(m, "PinGas", r0 - 0.1, r1 + 0.05, y0 - 0.08, "left")
        block(m, r0 - 0.2, r1 + 0.25, y0 + 1.6, y0 + 1.85)
        block(m, r0 - 0.2, r1 + 0.25, y0 - 2.0, y0 - 1.8)
        for i in range(3):
            m.gas(r0 + 0.6 + 0.9 * i, y0 - 1.2, sinking=False, time_fly=4)
    m.enemy((r0 + r1) / 2, y0, "left", patrol=patrol)
    m.hero(3.0, y0, "left")
    # the hero's floor is a pin over a basement of weightless gas
    shelf_pin(m, "PinVent", 1.8, 4.05, y0 - 0.08, "right")
    block(m, 1.6, 1.8, y0 - 1.8, y0)
    block(m, 1.6, 4.1, y0 - 2.0, y0 - 1.8)
    for i in range(3):
        m.gas(2.4 + 0.6 * i, y0 - 1.2, sinking=False, time_fly=4)
    m.key_win = []
    m.solution = ["PinGas"]
    m.losing = ["PinVent"]
    m.tags.update(["elimination", "never", "hero_stays"])


# ------------------------------------------------------------------ 18. two ways down

def two_routes(m: Map, hazard="lava"):
    """The hero waits on a ledge. Either set of pins lets him go: the door leads along the
    ledge to a pit of lava (or gas), the floor under him drops him safely to the gold."""
    m.comment = "Two ways: the floor drops him to the gold, the door walks him into the pit."
    m.frame()
    y0, y1 = -2.0, 0.8
    hfloor(m, -4.1, 4.1, y0)
    m.gold(-3.6, y0 + 0.25)
    hfloor(m, -0.3, 2.3, y1)
    shelf_pin(m, "PinFloor", 2.3, 4.05, y1 - 0.08, "right", win2=True)
    m.hero(HERO_X, y1, "left")
    gate(m, "PinDoor", 1.9, y1, y1 + 1.8)
    m.key_win = ["PinDoor"]
    # the pocket left of the ledge
    block(m, -2.2, -0.3, y1 - 1.3, y1 - 1.05)
    block(m, -2.4, -2.2, y1 - 1.3, y1 + 0.6)
    if hazard == "lava":
        m.lava(-1.25, y1 - 0.9, 1.8, 0.25, count_for(1.8, 0.25))
    elif hazard == "gas":
        block(m, -2.4, -0.3, y1 + 1.9, y1 + 2.1)
        for i in range(3):
            m.gas(-1.9 + 0.6 * i, y1 - 0.6, sinking=True, time_fly=5)
    else:
        m.enemy(-1.25, y1 - 1.05, "right")
    m.solution = ["PinFloor"]
    m.losing = ["PinDoor"]
    m.tags.update(["alt", "never"])


# ------------------------------------------------------------------ 20. gas over the hero

def gas_decoy(m: Map, sinking=True, goal="gold"):
    """The gate is the only pin to pull; a pocket of gas waits over the hero (sinking gas) or
    under his floor (weightless gas) behind another pin."""
    m.comment = "Open the gate; leave the gas where it is."
    m.frame()
    y0 = -2.0
    hfloor(m, -4.1, 1.6, y0)
    m.hero(HERO_X, y0, "left")
    place_goal(m, goal, -3.6, y0)
    gate(m, "PinWay", 0.9, y0, y0 + 2.0)
    if sinking:
        hfloor(m, 1.6, 4.1, y0)
        block(m, 1.6, 1.8, y0 + 1.12, y0 + 2.2)
        shelf_pin(m, "PinGas", 1.8, 4.05, y0 + 1.12, "right")
        block(m, 1.6, 4.1, y0 + 2.2, y0 + 2.45)
        for i in range(3):
            m.gas(2.3 + 0.7 * i, y0 + 1.5, sinking=True, time_fly=7)
    else:
        shelf_pin(m, "PinGas", 1.6, 4.05, y0 - 0.08, "right")
        block(m, 1.45, 1.65, y0 - 1.6, y0)
        block(m, 1.45, 4.1, y0 - 1.8, y0 - 1.6)
        for i in range(3):
            m.gas(2.3 + 0.7 * i, y0 - 1.0, sinking=False, time_fly=4)
    m.solution = ["PinWay"]
    m.losing = ["PinGas"]
    m.tags.add("never")


# ------------------------------------------------------------------ 22. lava held by the gate

def lava_gate(m: Map, pool=(-0.9, 1.4)):
    """Lava stands between two pins in the corridor; the right one is the hero's gate. Turn it
    to stone from the water tank above before the gates go, or it runs at the hero."""
    m.comment = "Water on the lava between the gates, then both gates."
    m.frame()
    y0 = -2.0
    p0, p1 = pool
    hfloor(m, -4.1, 4.1, y0)
    m.hero(HERO_X, y0, "left")
    m.gold(-3.6, y0 + 0.25)
    gate(m, "PinLeft", p0, y0, y0 + 1.6)
    gate(m, "PinRight", p1, y0, y0 + 1.6)
    m.lava((p0 + p1) / 2, y0 + 0.3, p1 - p0 - 0.3, 0.4, count_for(p1 - p0 - 0.2, 0.2))
    tank(m, p0 + 0.3, p1 - 0.3, y0 + 2.2, y0 + 3.6, "PinWater", "right")
    m.water((p0 + p1) / 2, y0 + 2.9, p1 - p0 - 0.7, 1.0, count_for(p1 - p0, 0.45))
    m.key_win = ["PinLeft", "PinRight"]
    m.solution = ["PinWater", "PinLeft", "PinRight"]
    m.losing = ["PinLeft", "PinRight"]


# ------------------------------------------------------------------ 23. a guard each way

def guard_pair_elim(m: Map):
    """The hero stays put between two guards: one in a lava-flooded pit on the left, one under a
    boulder on the right. Kill both; the hero wins where he stands."""
    m.comment = "Lava for one guard, the boulder for the other."
    m.frame()
    y0 = -2.0
    m.ctrl["isHeroMove"] = True
    hfloor(m, -1.0, 1.6, y0)
    m.hero(0.3, y0, "right")
    # left: a sunken room
    hfloor(m, -4.1, -1.0, y0 - 1.0)
    block(m, -1.2, -1.0, y0 - 1.0, y0 + 1.0)
    m.enemy(-2.6, y0 - 1.0, "right")
    tank(m, -3.9, -1.4, y0 + 1.2, y0 + 2.4, "PinLava", "left")
    m.lava(-2.65, y0 + 1.6, 2.3, 0.5, count_for(2.3, 0.3))
    # right: a low room
    hfloor(m, 1.6, 4.1, y0 - 0.6)
    block(m, 1.6, 1.8, y0 - 0.6, y0 + 1.2)
    m.enemy(2.9, y0 - 0.6, "left")
    block(m, 1.9, 2.45, 0.9, 1.15)
    block(m, 3.35, 4.1, 0.9, 1.15)
    shelf_pin(m, "PinStone", 2.45, 3.35, 1.0, "right")
    m.stone(2.9, 1.35)
    # the decoy: a boulder straight over the hero
    block(m, -0.6, -0.15, 2.4, 2.65)
    block(m, 0.75, 1.2, 2.4, 2.65)
    shelf_pin(m, "PinTop", -0.15, 0.75, 2.5, "left")
    m.stone(0.3, 2.85)
    m.key_win = []
    m.solution = ["PinLava", "PinStone"]
    m.losing = ["PinTop"]
    m.tags.update(["elimination", "never", "hero_stays"])


# ------------------------------------------------------------------ 24. the guarded shortcut

def alt_guard(m: Map):
    """Two ways from the ledge: the floor pin drops the hero into a lava pit; the door takes him
    along the ledge and down beside a guard, who must be crushed first."""
    m.comment = "Crush the guard, then the door; the floor drops him in lava."
    m.frame()
    y0, y1 = -2.0, 0.8
    hfloor(m, -4.1, 1.4, y0)
    m.gold(-3.7, y0 + 0.25)
    m.enemy(-1.4, y0, "right")
    block(m, -2.5, -1.85, -0.2, 0.05)
    block(m, -0.95, -0.6, -0.2, 0.05)
    shelf_pin(m, "PinStone", -1.85, -0.95, -0.1, "right")
    m.stone(-1.4, 0.25)
    # the ledge, and the lava pit under the hero's floor pin
    hfloor(m, 0.0, 2.3, y1)
    shelf_pin(m, "PinFloor", 2.3, 4.05, y1 - 0.08, "right", win2=True)
    m.hero(HERO_X, y1, "left")
    gate(m, "PinDoor", 1.8, y1, y1 + 1.6)
    pit(m, 1.6, 4.05, y0 - 0.1, y0 + 0.6, t=0.2)
    m.lava(2.85, y0 + 0.1, 2.3, 0.25, count_for(2.3, 0.25))
    m.key_win = ["PinDoor"]
    m.solution = ["PinStone", "PinDoor"]
    m.losing = ["PinFloor"]
    m.tags.add("alt")


# ------------------------------------------------------------------ 25. the finale

def finale(m: Map, goal="chest"):
    """Everything at once: a lava dip to cover, a guard to crush, the goal to drop, and lava
    over the hero that must stay."""
    m.comment = "Water, boulder, goal, gate; the lava over the hero stays."
    m.frame()
    y0 = -2.0
    hfloor(m, -4.1, -2.3, y0)
    b0, b1 = basin(m, -2.3, 0.7, y0, depth=0.3, run=1.0)
    hfloor(m, 0.7, 4.1, y0)
    m.lava((b0 + b1) / 2, y0 - 0.24, b1 - b0 + 0.4, 0.12, count_for(b1 - b0 + 0.4, 0.12))
    tank(m, b0 - 0.1, b1 + 0.1, y0 + 1.8, y0 + 3.0, "PinWater", "right")
    m.water((b0 + b1) / 2, y0 + 2.4, b1 - b0, 0.8, count_for(b1 - b0 + 0.8, 0.4))
    # the guard at the far end, the boulder high over it
    m.enemy(-3.75, y0, "right")
    block(m, -3.3, -2.9, 1.8, 2.05)
    shelf_pin(m, "PinStone", -4.05, -3.3, 1.9, "right")
    m.stone(-3.7, 2.25)
    # the goal on a low shelf beside it
    block(m, -2.35, -2.0, 0.2, 0.45)
    shelf_pin(m, "PinGoal", -3.2, -2.35, 0.3, "left")
    if goal == "chest":
        m.chest(-2.8, 0.42, falls=True)
    else:
        m.gold(-2.8, 0.65)
    m.hero(HERO_X, y0, "left")
    gate(m, "PinWay", 1.6, y0, y0 + 1.8)
    tank(m, 2.85, 4.05, y0 + 2.6, y0 + 3.9, "PinLava", "left")
    m.lava(3.45, y0 + 3.1, 1.1, 0.6, count_for(1.1, 0.5))
    m.solution = ["PinWater", "PinStone", "PinGoal", "PinWay"]
    m.losing = ["PinLava"]
    m.tags.add("never")


# ------------------------------------------------------------------ 26. the trapdoor

def slide_trapdoor(m: Map, gap_x=-1.8, goal="gold"):
    """A guard stands on a trapdoor over lava: slide the trapdoor open so it falls in, slide it
    shut again so the hero can cross, then open the way."""
    m.comment = "Open the trapdoor under the guard, close it, then the way."
    m.frame()
    y0 = -2.0
    g0, g1 = lava_gap(m, gap_x, y0, pit_depth=1.8, lava_depth=1.6, lava_h=0.35)
    door = m.slider("Trapdoor", "h", gap_x, y0 - 0.08, 1.5, 1.5, "left")
    # frictionless, so that the guard is not carried off with it
    door["components"].insert(0, {"type": "BoxCollider", "friction": 0.0})
    m.enemy(gap_x + 0.35, y0, "right")
    m.hero(HERO_X, y0, "left")
    place_goal(m, goal, -3.6, y0)
    gate(m, "PinWay", 1.6, y0, y0 + 2.0)
    m.solution = ["Trapdoor", "Trapdoor", "PinWay"]
    m.losing = ["PinWay"]


# ------------------------------------------------------------------ 27. two dips

def double_dip(m: Map):
    """Two lava dips lie one after the other, a water tank over each: both must be covered
    before the gate opens."""
    m.comment = "Both tanks, then the gate."
    m.frame()
    y0 = -2.0
    hfloor(m, -4.1, -3.4, y0)
    d = []
    for x0, x1, name in ((-3.4, -0.6, "PinWater1"), (-0.6, 2.2, "PinWater2")):
        b0, b1 = basin(m, x0, x1, y0, depth=0.22, run=1.0)
        m.lava((b0 + b1) / 2, y0 - 0.17, b1 - b0 + 0.3, 0.1, count_for(b1 - b0 + 0.3, 0.1))
        tank(m, b0 - 0.1, b1 + 0.1, y0 + 1.9 + 0.6 * len(d), y0 + 3.2 + 0.6 * len(d), name,
             "left" if d else "right")
        m.water((b0 + b1) / 2, y0 + 2.5 + 0.6 * len(d), b1 - b0, 0.9, count_for(b1 - b0 + 0.8, 0.38))
        d.append(name)
    hfloor(m, 2.2, 4.1, y0)
    m.hero(HERO_X, y0, "left")
    m.gold(-3.8, y0 + 0.25)
    gate(m, "PinWay", 2.7, y0, y0 + 1.8)
    m.solution = ["PinWater2", "PinWater1", "PinWay"]
    m.losing = ["PinWater2", "PinWay"]


# ------------------------------------------------------------------ 29. water the long way, or gas below

def alt_cool(m: Map):
    """Two ways from the ledge: the door leads along the ledge and over a lava dip that the
    water must cover first; the floor pin drops the hero into a gas cellar."""
    m.comment = "Water, then the door; never the floor."
    m.frame()
    y0, y1 = -2.0, 0.6
    hfloor(m, -4.1, 1.3, y0)
    m.gold(-3.7, y0 + 0.25)
    # the ledge with its dip
    hfloor(m, -2.6, -2.2, y1)
    b0, b1 = basin(m, -2.2, 1.2, y1, depth=0.3, run=1.1)
    m.lava((b0 + b1) / 2, y1 - 0.24, b1 - b0 + 0.4, 0.12, count_for(b1 - b0 + 0.4, 0.12))
    tank(m, b0 - 0.1, b1 + 0.1, y1 + 1.9, y1 + 3.2, "PinWater", "right")
    m.water((b0 + b1) / 2, y1 + 2.5, b1 - b0, 0.9, count_for(b1 - b0 + 0.8, 0.38))
    hfloor(m, 1.2, 2.3, y1)
    shelf_pin(m, "PinFloor", 2.3, 4.05, y1 - 0.08, "right", win2=True)
    m.hero(HERO_X, y1, "left")
    gate(m, "PinDoor", 1.8, y1, y1 + 1.5)
    m.key_win = ["PinDoor"]
    # the gas cellar under the hero
    block(m, 1.3, 1.5, y0 - 0.2, y1 - 0.3)
    hfloor(m, 1.5, 4.1, y0)
    for i in range(3):
        m.gas(2.2 + 0.6 * i, y0 + 0.7, sinking=False, time_fly=4)
    m.solution = ["PinWater", "PinDoor"]
    m.losing = ["PinFloor"]
    m.tags.update(["alt", "never"])
