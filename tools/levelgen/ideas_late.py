"""The late levels' puzzle ideas: combinations, decoys and order.

Same canonical layout as ideas.py (the hero on the right facing left, his goal to the left; the
table mirrors maps for the other hand), the same builders, the same timing rules: standing
guards more than 4 units from the hero and the princess until the player acts, losing orders
that lose by the state they leave, never by a race.
"""

from ideas import HERO_X, basin, block, count_for, gate, hfloor, pit, place_goal, shelf_pin, sling, tank
from mapkit import Map

Y0 = -2.0


def wakeful(node):
    """Keeps a body from sleeping: goals, crates and boulders rest on their pins for as long as
    the player thinks, and must fall the moment the pin goes."""
    comps = node.setdefault("components", [])
    for c in comps:
        if c.get("type") == "RigidBody":
            c["canSleep"] = False
            return node
    comps.insert(0, {"type": "RigidBody", "canSleep": False})
    return node


def crate(m, x, y, w=0.6, h=0.6):
    """A movable crate on the "AllBoxMove" layer: enemies stop in front of it. Frictionless, so
    a pin flying out from under it cannot drag it onto a rim; kept from sleeping (see wakeful)."""
    m.tags.add("box")
    return m.add({
        "name": m.unique("Crate"),
        "layer": "AllBoxMove",
        "position": [m.X(x), round(y, 3)],
        "components": [
            {"type": "RigidBody", "bodyType": "Dynamic", "mass": 2, "fixedRotation": True, "canSleep": False},
            {"type": "BoxCollider", "size": [w, h], "friction": 0.0},
            {"type": "ShapeRenderer", "shape": "roundBox", "size": [w, h], "cornerRadius": 0.06,
             "color": [0.62, 0.44, 0.25, 1], "outlineColor": [0.3, 0.2, 0.1, 1], "outlineWidth": 0.05,
             "sortingOrder": 12},
        ],
    })


def water_tank(m, x0, x1, bottom, top, pin, direction="right", fill=0.45, slide=False):
    """A tank of water whose floor is `pin`, filled to `fill` of its height. With `slide` the
    floor is a sliding pin that slides aside (toward `direction`) instead of flying out."""
    if slide:
        t = 0.2
        block(m, x0 - t, x0, bottom - 0.1, top)
        block(m, x1, x1 + t, bottom - 0.1, top)
        w = x1 - x0 + 0.1
        m.slider(pin, "h", (x0 + x1) / 2, bottom, w, w + 0.3, direction)
    else:
        tank(m, x0, x1, bottom, top, pin, direction)
    h = (top - bottom) * fill
    m.water((x0 + x1) / 2, bottom + 0.15 + h / 2, x1 - x0 - 0.2, h, count_for(x1 - x0 - 0.1, h))


def lava_tank(m, x0, x1, bottom, top, pin, direction="right", fill=0.4):
    tank(m, x0, x1, bottom, top, pin, direction)
    h = (top - bottom) * fill
    m.lava((x0 + x1) / 2, bottom + 0.15 + h / 2, x1 - x0 - 0.2, h, count_for(x1 - x0 - 0.1, h))


def boulder_shelf(m, pin, x, y, direction="right", half=0.45, arms=0.7, size=None, chute_to=None):
    """A boulder on a short pin between two short lengths of wall, its pin's centre line at y; with
    `chute_to`, two thin walls guide its fall straight down to that height."""
    block(m, x - half - arms, x - half + 0.05, y - 0.1, y + 0.15)
    block(m, x + half - 0.05, x + half + arms, y - 0.1, y + 0.15)
    shelf_pin(m, pin, x - half, x + half, y, direction)
    wakeful(m.stone(x, y + 0.35 + ((size or 0.45) - 0.45) / 2, size=size))
    if chute_to is not None:
        block(m, x - half - 0.1, x - half + 0.02, chute_to, y - 0.2)
        block(m, x + half - 0.02, x + half + 0.1, chute_to, y - 0.2)


def gas_room(m, x0, x1, y_floor, y_top, n=3, sinking=True, time_fly=3, pin=None, direction="right"):
    """A closed room of gas; its floor is `pin` if given (sinking gas falls out when it goes)."""
    block(m, x0 - 0.2, x0, y_floor - 0.1, y_top)
    block(m, x1, x1 + 0.2, y_floor - 0.1, y_top)
    block(m, x0 - 0.2, x1 + 0.2, y_top, y_top + 0.25)
    if pin:
        shelf_pin(m, pin, x0 - 0.05, x1 + 0.05, y_floor, direction)
    step = (x1 - x0) / (n + 1)
    for i in range(n):
        m.gas(x0 + step * (i + 1), (y_floor + y_top) / 2, sinking=sinking, time_fly=time_fly)


def lava_dip(m, x0, x1, top=Y0, depth=0.35, run=0.9, trap=None, direction="left", lava=0.14):
    """A dip in the floor from x0 to x1 with lava at its bottom; with `trap`, a trapdoor pin
    spans it at floor level. Returns the bottom's x range."""
    b0, b1 = basin(m, x0, x1, top, depth=depth, run=run)
    m.lava((b0 + b1) / 2, top - depth + lava / 2 + 0.02, b1 - b0 + 0.5, lava, count_for(b1 - b0 + 0.5, lava))
    if trap:
        shelf_pin(m, trap, x0 - 0.1, x1 + 0.1, top - 0.12, direction)
    m.tags.add("lava")
    return b0, b1


def goal_at(m, goal, x, floor_top, pins_first):
    """The level's goal at x on the floor: "gold", "chest", or "rope" (the chest hanging in a
    sling of "Cord" segments high over the spot; its pin must go before the hero walks)."""
    if goal == "rope":
        sling(m, "PinChest", x, floor_top + 3.4, 0.9, "left")
        wakeful(m.children[-1])
        pins_first.append("PinChest")
    else:
        place_goal(m, goal, x, floor_top)
        wakeful(m.children[-1])


# ------------------------------------------------------------------ L1. drop the guard into the lava

def trapdoor_guard(m: Map, guard_x=-1.3, goal="gold", decoy=None, slide=False):
    """A guard stands on a trapdoor over a lava dip that lies across the hero's way. Drop the
    guard into the lava first; only then cover the lava with water and open the way. Water
    first turns the dip to stone, and the guard lands safely and waits for the hero."""
    m.comment = "Trapdoor first: the lava is for the guard. Then water, then the way."
    m.frame()
    y0 = Y0
    p0, p1 = guard_x - 1.6, guard_x + 1.6
    hfloor(m, -4.1, p0, y0)
    right_floor(m, p1, decoy)
    lava_dip(m, p0, p1, y0, trap="PinTrap", direction="left")
    m.enemy(guard_x, y0, "right")
    water_tank(m, p0 + 0.5, p1 - 0.5, y0 + 2.4, y0 + 3.9, "PinWater", "right", fill=0.5, slide=slide)
    m.hero(HERO_X, y0, "left")
    first = []
    then = []
    if goal == "over":
        # the gold on a ledge over the dip's far side: it must land on stone, not lava
        block(m, -4.1, p0 + 0.3, y0 + 2.6, y0 + 2.85)
        shelf_pin(m, "PinGold", p0 + 0.25, p0 + 1.1, y0 + 2.7, "right")
        m.gold(p0 + 0.75, y0 + 3.05)
        wakeful(m.children[-1])
        then = ["PinGold"]
        m.tags.add("gold_lava")
    else:
        goal_at(m, goal, -3.6, y0, first)
    gate(m, "PinWay", p1 + 0.7, y0, y0 + 2.0)
    m.solution = first + ["PinTrap", "PinWater", "PinWay"] + then
    m.losing = ["PinWay"]
    add_decoy(m, decoy)
    m.tags.add("water_lava")


def right_floor(m, x_from, decoy, x0=2.4, y0=Y0):
    """The hero's floor from x_from to the right wall; over a gas cellar it ends at x0, where
    the cellar's lid takes over."""
    hfloor(m, x_from, x0 if decoy == "rise" else 4.1, y0)


def add_decoy(m, kind, x0=2.4, x1=4.05, y0=Y0):
    """A pocket of danger over (or under) the hero's start behind a pin that must stay:
    "lava" or "gas" (sinking) over him, "rise" (weightless gas) in a cellar under his floor,
    "rock" a boulder over him."""
    if not kind:
        return
    if kind == "lava":
        lava_tank(m, x0 + 0.2, x1, y0 + 2.6, y0 + 3.8, "PinLid", "right")
    elif kind == "gas":
        gas_room(m, x0 + 0.2, x1 - 0.05, y0 + 1.95, y0 + 3.1, n=3, sinking=True, pin="PinLid")
    elif kind == "rock":
        boulder_shelf(m, "PinLid", HERO_X, y0 + 3.2, "right", half=0.4, arms=0.5)
    elif kind == "rise":
        # the hero stands on the cellar's lid (see right_floor); weightless gas waits below
        shelf_pin(m, "PinLid", x0, x1, y0 - 0.08, "right")
        block(m, x0 - 0.2, x0, y0 - 1.8, y0 - 0.2)
        block(m, x0 - 0.2, x1, y0 - 2.0, y0 - 1.8)
        for i in range(3):
            m.gas(x0 + 0.4 + 0.5 * i, y0 - 1.1, sinking=False, time_fly=4)
    m.tags.add("never")
    m.losing = ["PinLid"]


# ------------------------------------------------------------------ L2. the crate that shields the princess

def crate_shield(m: Map, guard_x=-1.1, decoy=None):
    """A guard stands on a trapdoor near the princess; only a crate between them holds it
    back. The crate stands on a trapdoor of its own and drops into its hole as a step of floor:
    drop it only once the guard is dead (and its lava covered), then open the way."""
    m.comment = "The crate holds the guard off her: kill the guard before the crate goes."
    m.frame()
    y0 = Y0
    c = guard_x - 1.2
    h0, h1 = c - 0.43, c + 0.43
    hfloor(m, -4.1, h0, y0)
    m.princess(-3.7, y0, "right")
    pit(m, h0, h1, y0 - 0.7, y0 - 0.15, t=0.15)
    shelf_pin(m, "PinCrate", h0 - 0.1, h1 + 0.1, y0 - 0.12, "left")
    crate(m, c, y0 + 0.35, 0.7, 0.7)
    p0, p1 = h1 + 0.4, 1.3
    hfloor(m, h1, p0, y0)
    lava_dip(m, p0, p1, y0, trap="PinKill", direction="right", run=0.7)
    right_floor(m, p1, decoy)
    m.enemy(guard_x, y0, "left")
    water_tank(m, p0 + 0.45, p1 - 0.45, y0 + 2.3, y0 + 3.7, "PinWater", "left", fill=0.4)
    m.hero(HERO_X, y0, "left")
    gate(m, "PinWay", 1.9, y0, y0 + 1.8)
    m.solution = ["PinKill", "PinWater", "PinCrate", "PinWay"]
    m.losing = ["PinCrate"]
    add_decoy(m, decoy)
    m.losing = ["PinCrate"]
    m.tags.add("water_lava")


# ------------------------------------------------------------------ L3. bring the princess down

def princess_drop(m: Map, decoy=None, ledge_y=1.6):
    """The princess waits on a high ledge the hero cannot reach; its pin lets her down to the
    hall, where a guard stands on a trapdoor over lava. The guard sees her only once she is
    down: drop it in the lava, cover the lava, then let her down and open the way."""
    m.comment = "Clear the hall before you let the princess down to it."
    m.frame()
    y0 = Y0
    ly = y0 + ledge_y
    gx = -1.2
    p0, p1 = gx - 1.3, gx + 1.3
    hfloor(m, -4.1, p0, y0)
    lava_dip(m, p0, p1, y0, trap="PinTrap", direction="right", run=0.8)
    right_floor(m, p1, decoy)
    block(m, -4.1, -3.45, ly - 0.25, ly)
    shelf_pin(m, "PinLedge", -3.5, -2.75, ly - 0.1, "right")
    block(m, -2.8, -2.6, ly - 0.25, ly + 1.3)
    m.princess(-3.2, ly, "right")
    m.enemy(gx, y0, "left")
    water_tank(m, p0 + 0.5, p1 - 0.5, y0 + 2.6, y0 + 4.0, "PinWater", "left", fill=0.4)
    m.hero(HERO_X, y0, "left")
    gate(m, "PinWay", p1 + 0.6, y0, y0 + 1.8)
    m.key_win = ["PinWay", "PinLedge"]
    m.solution = ["PinTrap", "PinWater", "PinLedge", "PinWay"]
    add_decoy(m, decoy)
    m.losing = ["PinLedge"]
    m.tags.add("water_lava")


# ------------------------------------------------------------------ L4. let the patrol walk into the lava

def elim_walk_in(m: Map, second=True, decoy=None):
    """The hero stays put. A guard paces behind a door; beyond the door lies a lava dip, and a
    second guard stands on a trapdoor over it. Open the door: the pacing guard walks into the
    lava by itself; drop the other. The water over the dip would save them both."""
    m.comment = "Open the door and let the guard walk into the lava; keep the water back."
    m.frame()
    y0 = Y0
    m.ctrl["isHeroMove"] = True
    d = -2.5
    hfloor(m, -4.1, d + 0.1, y0)
    p0, p1 = d + 0.1, 0.9
    lava_dip(m, p0, p1, y0, run=0.8)
    right_floor(m, p1, decoy)
    m.enemy(-3.3, y0, "right", patrol=True)
    gate(m, "PinDoor", d, y0, y0 + 1.6, win=False)
    pins = ["PinDoor"]
    if second:
        shelf_pin(m, "PinTrap", p0 + 0.1, -0.6, y0 - 0.12, "left")
        m.enemy(-1.35, y0, "left")
        pins.append("PinTrap")
    water_tank(m, p0 + 0.6, p1 - 0.6, y0 + 2.4, y0 + 3.8, "PinWater", "right", fill=0.4)
    m.hero(HERO_X, y0, "left")
    m.key_win = []
    m.solution = pins
    add_decoy(m, decoy)
    if not decoy:
        m.losing = ["PinWater"] + pins
    m.tags.update(["elimination", "hero_stays", "water_lava"])


# ------------------------------------------------------------------ L5. two ways, each with its own trap

def twin_traps(m: Map, goal="gold"):
    """The hero waits on a ledge. Both ways reach the goal, and each needs its own step first:
    the door leads along the ledge over a lava dip that the water must cover; the floor under
    him drops him into the hall, where a guard waits in a hollow under a boulder."""
    m.comment = "Either way works once its own trap is cleared: water for the ledge, the boulder for the hall."
    m.frame()
    y0, y1 = -2.6, 0.6
    gx = -1.2
    hfloor(m, -4.1, gx - 1.2, y0)
    basin(m, gx - 1.2, gx + 1.2, y0, depth=0.3, run=0.8)
    hfloor(m, gx + 1.2, 4.1, y0)
    first = []
    goal_at(m, goal, -3.6, y0, first)
    hfloor(m, -3.0, -0.3, y1)
    lava_dip(m, -0.3, 1.9, y1, run=0.7)
    hfloor(m, 1.9, 2.3, y1)
    shelf_pin(m, "PinFloor", 2.3, 4.05, y1 - 0.12, "right", win2=True)
    m.hero(HERO_X, y1, "left")
    gate(m, "PinDoor", 2.1, y1, y1 + 1.7)
    water_tank(m, 0.3, 1.3, y1 + 2.0, y1 + 3.4, "PinWater", "right", fill=0.4)
    m.key_win = ["PinDoor"]
    m.enemy(gx, y0 - 0.3, "right")
    boulder_shelf(m, "PinRock", gx, y1 - 1.1, "left", half=0.4, arms=0.45, chute_to=y0 + 1.3)
    m.solution = first + ["PinRock", "PinFloor"]
    m.losing = ["PinFloor"]
    m.tags.update(["alt", "water_lava"])


# ------------------------------------------------------------------ L6. push the gold off its shelf

def slide_push(m: Map, decoy=None):
    """The gold sits on a high shelf over a lava pit at the far end. A sliding pin lies on the
    shelf behind it: slide it and it shoves the gold off the shelf's end onto the floor. The
    shelf's own pin drops the gold in the lava; and the hero, let go too early, walks into the
    pit under the shelf."""
    m.comment = "Slide the pusher, let the gold land, then open the way."
    m.frame()
    y0 = Y0
    px = -2.3  # the pit's right rim
    hfloor(m, -4.1, px, y0 - 1.2, 0.3)
    m.lava((-4.1 + px) / 2, y0 - 1.0, -px - 4.3 + 4.1 + 0.1, 0.3, count_for(4.1 + px, 0.3))
    block(m, px, px + 0.2, y0 - 1.5, y0)
    right_floor(m, px, decoy)
    sy = y0 + 2.2
    block(m, -4.1, -3.3, sy - 0.25, sy)
    shelf_pin(m, "PinShelf", -3.35, -2.0, sy - 0.1, "left")
    m.gold(-2.55, sy + 0.25)
    wakeful(m.children[-1])
    m.slider("Pusher", "h", -3.0 - 0.75 + 0.3, sy + 0.2, 1.5, 1.3, "right")
    block(m, -4.1, -2.0, sy + 0.55, sy + 0.75)
    m.hero(HERO_X, y0, "left")
    gate(m, "PinWay", 1.2, y0, y0 + 1.8)
    m.solution = ["Pusher", "PinWay"]
    add_decoy(m, decoy)
    m.losing = ["PinShelf"]
    m.tags.update(["gold_lava", "never"])


# ------------------------------------------------------------------ L7. the long chain (showpieces)

def grand_chain(m: Map, goal="rope", decoy="lava", second=True):
    """A long hall: a guard on a trapdoor over a lava dip, a second guard pacing behind a door at
    the far end, the goal high over the far end, danger over the hero. Door and trapdoor send
    both guards into the lava, the water covers it, the goal comes down, then the way; the
    pin over the hero stays."""
    m.comment = "Both guards into the lava, then the water, the goal, the way; the pin over the hero stays."
    m.frame()
    y0 = Y0
    b0, b1 = -2.2, 0.7
    hfloor(m, -4.1, b0, y0)
    lava_dip(m, b0, b1, y0, run=0.8)
    shelf_pin(m, "PinTrap", b0 + 0.05, -0.4, y0 - 0.12, "left")
    right_floor(m, b1, decoy)
    m.enemy(-1.2, y0, "right")
    pins = ["PinTrap"]
    if second:
        gate(m, "PinDoor", b0 - 0.12, y0, y0 + 1.6, win=False, cap=False)
        m.enemy(-3.8, y0, "right", patrol=True)
        pins = ["PinDoor", "PinTrap"]
    water_tank(m, b0 + 0.7, b1 - 0.7, y0 + 2.5, y0 + 3.9, "PinWater", "right", fill=0.45)
    gx = -3.1
    if goal == "rope":
        sling(m, "PinChest", gx, y0 + 4.6, 0.6, "left")
        wakeful(m.children[-1])
    else:
        block(m, -4.1, gx - 0.5, y0 + 3.1, y0 + 3.35)
        shelf_pin(m, "PinChest", gx - 0.55, gx + 0.55, y0 + 3.2, "left")
        if goal == "chest":
            wakeful(m.chest(gx, y0 + 3.3, falls=True))
        else:
            m.gold(gx, y0 + 3.55)
            wakeful(m.children[-1])
    m.hero(HERO_X, y0, "left")
    gate(m, "PinWay", b1 + 0.6, y0, y0 + 2.0)
    m.solution = pins + ["PinChest", "PinWater", "PinWay"]
    add_decoy(m, decoy)
    m.losing = pins + ["PinChest", "PinWay"]
    m.tags.add("water_lava")
