"""The late levels' puzzle ideas: combinations, decoys and order.

Same canonical layout as ideas.py (the hero on the right facing left, his goal to the left; the
table mirrors maps for the other hand), the same builders, the same timing rules: standing
guards more than 4 units from the hero and the princess until the player acts, losing orders
that lose by the state they leave, never by a race.
"""

from ideas import HERO_X, basin, block, count_for, gate, hfloor, pit, place_goal, shelf_pin, sling, tank
from mapkit import Map

Y0 = -2.0


def water_tank(m, x0, x1, bottom, top, pin, direction="right", fill=0.45):
    """A tank of water whose floor is `pin`, filled to `fill` of its height."""
    tank(m, x0, x1, bottom, top, pin, direction)
    h = (top - bottom) * fill
    m.water((x0 + x1) / 2, bottom + 0.15 + h / 2, x1 - x0 - 0.2, h, count_for(x1 - x0 - 0.1, h))


def lava_tank(m, x0, x1, bottom, top, pin, direction="right", fill=0.4):
    tank(m, x0, x1, bottom, top, pin, direction)
    h = (top - bottom) * fill
    m.lava((x0 + x1) / 2, bottom + 0.15 + h / 2, x1 - x0 - 0.2, h, count_for(x1 - x0 - 0.1, h))


def boulder_shelf(m, pin, x, y, direction="right", half=0.45, arms=0.7, size=None, chute_to=None):
    """A boulder on a short pin between two stubs of wall, its pin's centre line at y; with
    `chute_to`, two thin walls guide its fall straight down to that height."""
    block(m, x - half - arms, x - half + 0.05, y - 0.1, y + 0.15)
    block(m, x + half - 0.05, x + half + arms, y - 0.1, y + 0.15)
    shelf_pin(m, pin, x - half, x + half, y, direction)
    m.stone(x, y + 0.35 + ((size or 0.45) - 0.45) / 2, size=size)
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


# ------------------------------------------------------------------ L1. drop the guard into the lava

def trapdoor_guard(m: Map, guard_x=-1.3, patrol=False, goal="gold", decoy=False):
    """A guard stands on a trapdoor over a lava pit that lies across the hero's way. Drop the
    guard into the lava first; only then cover the lava with water and open the way. Water
    first turns the pit to stone, and the guard lands safely and waits for the hero."""
    m.comment = "Trapdoor first: the lava is for the guard. Then water, then the way."
    m.frame()
    y0 = Y0
    p0, p1 = guard_x - 1.6, guard_x + 1.6
    hfloor(m, -4.1, p0, y0)
    hfloor(m, p1, 4.1, y0)
    lava_dip(m, p0, p1, y0, trap="PinTrap", direction="left")
    if patrol:
        block(m, p0 - 0.25, p0, y0, y0 + 1.3)
        block(m, p1, p1 + 0.25, y0 + 0.6, y0 + 1.3)
    m.enemy(guard_x, y0 + 0.0, "right", patrol=patrol)
    water_tank(m, p0 + 0.5, p1 - 0.5, y0 + 2.4, y0 + 3.9, "PinWater", "right", fill=0.5)
    m.hero(HERO_X, y0, "left")
    place_goal(m, goal, -3.6, y0)
    gate(m, "PinWay", p1 + 0.7, y0, y0 + 2.0)
    m.solution = ["PinTrap", "PinWater", "PinWay"]
    m.losing = ["PinWay"]
    if decoy:
        lava_tank(m, 2.5, 4.05, y0 + 2.6, y0 + 3.8, "PinLid", "right")
        m.tags.add("never")
    m.tags.add("water_lava")


# ------------------------------------------------------------------ L2. the crate that shields the princess

def crate_shield(m: Map, kill="stone", guard_x=-1.25):
    """A guard stands near the princess; only a crate between them holds it back. The crate
    stands on a trapdoor and drops into its hole as a step of floor: drop it only once the
    guard is dead, then open the way."""
    m.comment = "The crate holds the guard off her: kill the guard before the crate goes."
    m.frame()
    y0 = Y0
    c = guard_x - 1.15
    h0, h1 = c - 0.42, c + 0.42
    hfloor(m, -4.1, h0, y0)
    hfloor(m, h1, 4.1, y0) if kill == "stone" else None
    m.princess(-3.7, y0, "right")
    pit(m, h0, h1, y0 - 0.56, y0 - 0.15, t=0.15)
    shelf_pin(m, "PinCrate", h0 - 0.1, h1 + 0.1, y0 - 0.12, "left")
    m.box(c, y0 + 0.28, 0.56, 0.56)
    if kill == "stone":
        m.enemy(guard_x, y0, "left")
        boulder_shelf(m, "PinKill", guard_x, y0 + 3.0, "right", half=0.4, chute_to=y0 + 1.4)
        m.solution = ["PinKill", "PinCrate", "PinWay"]
    else:
        # the guard on a trapdoor over a lava dip that the hero must cross afterwards
        p0, p1 = h1 + 0.15, 1.2
        lava_dip(m, p0, p1, y0, trap="PinKill", direction="right", run=0.7)
        hfloor(m, h1, p0, y0)
        hfloor(m, p1, 4.1, y0)
        m.enemy(guard_x, y0, "left")
        water_tank(m, p0 + 0.4, p1 - 0.4, y0 + 2.3, y0 + 3.7, "PinWater", "left", fill=0.5)
        m.solution = ["PinKill", "PinWater", "PinCrate", "PinWay"]
        m.tags.add("water_lava")
    m.hero(HERO_X, y0, "left")
    gate(m, "PinWay", 1.9, y0, y0 + 1.8)
    m.losing = ["PinCrate"]


# ------------------------------------------------------------------ L3. bring the princess down

def princess_drop(m: Map, kill="stone", decoy=False):
    """The princess waits on a high ledge the hero cannot reach; its pin lets her down to the
    hall, where a guard stands. The guard sees her only once she is down: kill it first."""
    m.comment = "Kill the guard in the hall before you let the princess down to it."
    m.frame()
    y0 = Y0
    hfloor(m, -4.1, 4.1, y0)
    ly = y0 + 1.5
    block(m, -4.1, -3.4, ly - 0.25, ly)
    shelf_pin(m, "PinLedge", -3.45, -2.25, ly - 0.1, "right")
    block(m, -2.3, -2.1, ly - 0.25, ly + 1.2)
    m.princess(-2.9, ly, "right")
    gx = -1.3
    m.enemy(gx, y0, "left")
    if kill == "stone":
        boulder_shelf(m, "PinKill", gx, y0 + 3.0, "left", half=0.4, chute_to=y0 + 1.4)
    else:
        gas_room(m, gx - 0.9, gx + 0.9, y0 + 2.4, y0 + 3.6, n=3, sinking=True, pin="PinKill", direction="left")
    m.hero(HERO_X, y0, "left")
    gate(m, "PinWay", 1.6, y0, y0 + 1.8)
    m.key_win = ["PinWay", "PinLedge"]
    m.solution = ["PinKill", "PinLedge", "PinWay"]
    m.losing = ["PinLedge"]
    if decoy:
        lava_tank(m, 2.5, 4.05, y0 + 2.6, y0 + 3.8, "PinLid", "right")
        m.tags.add("never")


# ------------------------------------------------------------------ L4. lava builds the bridge

def lava_fill(m: Map, pool_x=-0.6, decoy=True, goal="gold"):
    """A pool of water lies in a dip across the way: the hero would sink in it. The lava held
    above it is the builder here: poured on the water it turns to a floor of stone. The other
    lava hangs over the hero."""
    m.comment = "Lava on the water makes the floor; the lava over the hero stays."
    m.frame()
    y0 = Y0
    x0, x1 = pool_x - 1.9, pool_x + 1.9
    hfloor(m, -4.1, x0, y0)
    hfloor(m, x1, 4.1, y0)
    b0, b1 = basin(m, x0, x1, y0, depth=0.35, run=0.9)
    m.water((b0 + b1) / 2, y0 - 0.22, b1 - b0 + 0.5, 0.16, count_for(b1 - b0 + 0.5, 0.16))
    lava_tank(m, b0 - 0.1, b1 + 0.1, y0 + 2.0, y0 + 3.4, "PinLava", "right", fill=0.4)
    m.hero(HERO_X, y0, "left")
    place_goal(m, goal, -3.6, y0)
    gate(m, "PinWay", x1 + 0.6, y0, y0 + 1.8)
    m.solution = ["PinLava", "PinWay"]
    m.losing = []
    if decoy:
        lava_tank(m, 2.6, 4.05, y0 + 2.4, y0 + 3.6, "PinLid", "left")
        m.losing = ["PinLid"]
        m.tags.add("never")
    m.tags.add("water_lava")


# ------------------------------------------------------------------ L5. the gate is the plug

def plugged_gate(m: Map, goal="gold", chute="left"):
    """The hero's gate reaches up through the roof of the corridor into a lava tank and plugs
    its outlet: pulled first, it lets the lava down on the hero. Drain the tank through its
    other pin into the cellar first."""
    m.comment = "The gate plugs the lava tank: drain the tank first."
    m.frame()
    y0 = Y0
    hfloor(m, -4.1, 4.1, y0)
    gx = 1.6
    roof = y0 + 1.8
    block(m, -0.6, gx - 0.12, roof, roof + 0.25)
    block(m, gx + 0.12, 4.1, roof, roof + 0.25)
    # the tank over the gate: its floor is the roof, the drain pin and the gate's top
    t0, t1 = -0.6, 3.2
    block(m, t0 - 0.2, t0, roof, roof + 1.6)
    block(m, t1, t1 + 0.2, roof, roof + 1.6)
    m.lava((t0 + gx) / 2 + 0.6, roof + 0.6, 2.4, 0.5, count_for(2.4, 0.45))
    m.pin("PinWay", "up", gx, (y0 + roof + 0.5) / 2, roof + 0.5 - y0, win=True)
    # the drain: a hole in the tank's floor at its left end, plugged by a pin, over a chute
    # down to a closed cellar under the floor
    d0, d1 = t0, t0 + 0.9
    shelf_pin(m, "PinDrain", d0 - 0.05, d1 + 0.05, roof + 0.12, "left")
    m.hero(HERO_X, y0, "left")
    place_goal(m, goal, -3.6, y0)
    m.solution = ["PinDrain", "PinWay"]
    m.losing = ["PinWay"]
    m.tags.add("lava")
