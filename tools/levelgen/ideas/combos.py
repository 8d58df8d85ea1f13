"""Mechanics in combination: a corridor from the goal (far left) to the hero's gate (right) with
two or three obstacles along it, each of a different kind and each asking for its own pull
before the gate. The obstacles are the pieces the single-mechanic maps taught, placed in slots
along the corridor; the order they need, and how their steps depend on each other, is the trick.
"""

from ideas.registry import idea
from pieces import (HERO_X, WALL, Y0, Map, add_decoy, basin, block, count_for, crate, gas_chamber, gate, hfloor, pit,
                    place_goal, right_floor, shelf_pin, tank, wakeful)

GATE_X = 2.6


# ------------------------------------------------------------------ the obstacles
# Each takes the x range it may use and returns the floor cuts it needs (x0, x1), so that the
# corridor is laid between them; each names its own pin.


def dip(m, x0, x1, pin, tank_y=0.3, run=0.7, water=0.32):
    """A lava dip with a tank of water high over it: the water turns the lava to stone."""
    b0, b1 = basin(m, x0, x1, Y0, run=run)
    m.lava((b0 + b1) / 2, Y0 - 0.24, b1 - b0 + 0.4, 0.12, count_for(b1 - b0 + 0.4, 0.12))
    tank(m, b0 - 0.1, b1 + 0.1, tank_y, tank_y + 1.5, pin, "right")
    m.water((b0 + b1) / 2, tank_y + 0.7, b1 - b0, 1.0, count_for(b1 - b0 + 0.8, water))
    return [(x0, x1)]


def crushed_guard(m, x, pin, y=1.4, direction="left"):
    """A guard standing at x with a boulder on a short pin high over it. The boulder sits in a
    cup whose sides stand higher than its top: the pin flying out drags it sideways, and over
    a low rim it would tip onto the wall beside the slot instead of falling."""
    m.enemy(x, Y0, "right")
    block(m, x - 0.95, x - 0.45, y - 0.1, y + 0.8)
    block(m, x + 0.45, x + 0.95, y - 0.1, y + 0.8)
    shelf_pin(m, pin, x - 0.45, x + 0.45, y, direction)
    wakeful(m.stone(x, y + 0.35))
    return []


def crate_hole(m, x, pin):
    """A hole in the floor over a little lava, as deep as the crate held high over it is tall:
    dropped, the crate fills it flush."""
    h0, h1 = x - 0.45, x + 0.45
    pit(m, h0, h1, Y0 - 0.88, Y0 - 0.05, t=0.15)
    m.lava(x, Y0 - 0.8, h1 - h0 - 0.1, 0.06, 6)
    block(m, h0 - 0.55, h0 - 0.05, 0.6, 0.85)
    block(m, h1 + 0.05, h1 + 0.55, 0.6, 0.85)
    shelf_pin(m, pin, h0 - 0.1, h1 + 0.1, 0.7, "left")
    crate(m, x, 1.2, 0.8, 0.8)
    return [(h0, h1)]


def trap_guard(m, x, pin, direction="left"):
    """A guard on a trapdoor over a pit of lava in the floor: dropped, the guard burns and the
    pit stays open."""
    p0, p1 = x - 0.5, x + 0.5
    pit(m, p0, p1, Y0 - 1.3, Y0 - 0.3, t=0.15)
    m.lava(x, Y0 - 1.1, p1 - p0 - 0.1, 0.3, count_for(p1 - p0, 0.3))
    shelf_pin(m, pin, p0 - 0.1, p1 + 0.1, Y0 - 0.08, direction)
    m.enemy(x, Y0, "right")
    m.tags.add("trapdoor")
    return [(p0, p1)]


def bridge_gap(m, x, pin, lava_h=0.3):
    """A gap over lava with a sliding bridge parked in the floor to its right. Where water may
    spill into the gap, its lava is deeper (`lava_h`): a thin crust of stone over a shallow pool
    would catch a hero who falls in alive at the bottom of the pit, walking against its wall."""
    g0, g1 = x - 0.7, x + 0.7
    # the pit's walls rise flush with the floor's top: a wall's top edge anywhere below it on the
    # gap's face is a ledge that holds a hero who falls as the bridge slides away under him,
    # walking against the floor's end for ever
    pit(m, g0, g1, Y0 - 1.6, Y0)
    m.lava(x, Y0 - 1.6 + lava_h / 2, 1.3, lava_h, count_for(1.3, lava_h))
    m.slider(pin, "h", g1 + 0.8, Y0 - 0.08, 1.6, 1.5, "left")
    return [(g0, g1)]


def corridor(m, cuts, decoy=None):
    """The floor from wall to wall with the obstacles' cuts left open."""
    x = -WALL
    for c0, c1 in sorted(cuts):
        if c0 > x:
            hfloor(m, x, c0, Y0)
        x = max(x, c1)
    if decoy == "rise":
        hfloor(m, x, 2.4, Y0)
        right_floor(m, 2.4, decoy)
    else:
        hfloor(m, x, WALL, Y0)


def finish(m, cuts, pins, losing, goal="gold", decoy=None):
    corridor(m, cuts, decoy)
    place_goal(m, goal, -3.75, Y0)
    if goal == "gold":
        wakeful(m.children[-1])
    m.hero(HERO_X, Y0, "left")
    gate(m, "PinWay", GATE_X, Y0, Y0 + 2.0)
    m.solution = pins + ["PinWay"]
    add_decoy(m, decoy)
    if not decoy:
        m.losing = losing


# ------------------------------------------------------------------ the combinations


@idea("Pour the water on the dip by the hero and crush the guard beyond it: both before the gate.")
def cover_and_crush(m: Map, goal="gold", decoy=None):
    m.comment = "Water for the dip, the boulder for the guard, then the gate."
    m.frame()
    cuts = dip(m, -0.6, 2.1, "PinWater") + crushed_guard(m, -2.3, "PinStone")
    finish(m, cuts, ["PinStone", "PinWater"], ["PinStone", "PinWay"], goal, decoy)


@idea("Slide the bridge over the lava gap and crush the guard beyond it, then the gate.")
def bridge_and_crush(m: Map, goal="gold", decoy=None):
    m.comment = "Bridge, boulder, gate."
    m.frame()
    cuts = crushed_guard(m, -2.4, "PinStone") + bridge_gap(m, 0.1, "Bridge")
    finish(m, cuts, ["Bridge", "PinStone"], ["PinStone", "PinWay"], goal, decoy)


@idea("Drop the crate into the hole and let the gas up its chimney, then the gate.")
def crate_and_chimney(m: Map, goal="gold", decoy=None):
    m.comment = "Gas up the chimney, crate into the hole, then the gate."
    m.frame()
    cuts = crate_hole(m, -2.6, "PinCrate") + gas_chamber(m, -1.2, 1.0, "PinVent")
    finish(m, cuts, ["PinVent", "PinCrate"], ["PinCrate", "PinWay"], goal, decoy)


@idea("Fill the hole with the crate and crush the guard who stands beyond it.")
def crate_and_crush(m: Map, goal="gold", decoy=None):
    m.comment = "Boulder on the guard, crate into the hole, then the gate."
    m.frame()
    cuts = crushed_guard(m, -2.5, "PinStone") + crate_hole(m, 0.3, "PinCrate")
    finish(m, cuts, ["PinStone", "PinCrate"], ["PinCrate", "PinWay"], goal, decoy)


@idea("Cover the lava dip and drop the crate into the hole beyond it, in either order.")
def crate_and_cover(m: Map, goal="gold", decoy=None, water=0.34):
    m.comment = "Crate into the hole, water on the dip, then the gate."
    m.frame()
    # Water to spare, or a drop of lava splashed up to the dip's lip stays hot; not much more,
    # or the spill runs on into the crate's hole and cools it, and the hole no longer kills.
    cuts = crate_hole(m, -2.6, "PinCrate") + dip(m, -1.4, 1.6, "PinWater", water=water)
    finish(m, cuts, ["PinCrate", "PinWater"], ["PinWater", "PinWay"], goal, decoy)


@idea("Drop the guard through its trapdoor, and fill the pit it leaves with the crate.")
def trap_then_crate(m: Map, goal="gold", decoy=None):
    """The guard stands on a trapdoor over a pit of lava in the way, the crate high over the same
    pit: the guard must burn, and the open pit must be filled, before the gate."""
    m.comment = "Trapdoor for the guard, then the crate into its pit, then the gate."
    m.frame()
    x = -2.0
    cuts = trap_guard(m, x, "PinTrap")
    block(m, x - 1.0, x - 0.5, 0.6, 0.85)
    block(m, x + 0.5, x + 1.0, 0.6, 0.85)
    shelf_pin(m, "PinCrate", x - 0.55, x + 0.55, 0.7, "right")
    # as tall as the pit is deep, so that it fills it flush
    crate(m, x, 1.4, 0.9, 1.1)
    finish(m, cuts, ["PinTrap", "PinCrate"], ["PinTrap", "PinWay"], goal, decoy)


@idea("Let the gas up the chimney and crush the guard beyond it before the gate.")
def chimney_and_crush(m: Map, goal="gold", decoy=None):
    m.comment = "Boulder, chimney, gate."
    m.frame()
    cuts = crushed_guard(m, -2.9, "PinStone") + gas_chamber(m, -1.6, 0.8, "PinVent")
    finish(m, cuts, ["PinVent", "PinStone"], ["PinStone", "PinWay"], goal, decoy)


@idea("Three in a row: crate into the hole, gas up the chimney, boulder on the guard.")
def three_in_a_row(m: Map, goal="gold", decoy=None):
    m.comment = "Boulder, chimney, crate, then the gate."
    m.frame()
    cuts = crushed_guard(m, -3.0, "PinStone") + crate_hole(m, -1.6, "PinCrate") + gas_chamber(m, -0.6, 1.6, "PinVent")
    place_x = -3.85
    corridor(m, cuts, decoy)
    place_goal(m, goal, place_x, Y0)
    m.hero(HERO_X, Y0, "left")
    gate(m, "PinWay", GATE_X, Y0, Y0 + 2.0)
    m.solution = ["PinVent", "PinStone", "PinCrate", "PinWay"]
    add_decoy(m, decoy)
    if not decoy:
        m.losing = ["PinStone", "PinCrate", "PinWay"]


@idea("Cover the dip, fill the hole, crush the guard: three kinds of step, any order, then the gate.")
def cover_crate_crush(m: Map, goal="gold", decoy=None):
    m.comment = "Water, crate, boulder, then the gate."
    m.frame()
    cuts = crushed_guard(m, -3.1, "PinStone") + crate_hole(m, -1.9, "PinCrate") + dip(m, -0.9, 1.9, "PinWater")
    finish(m, cuts, ["PinStone", "PinCrate", "PinWater"], ["PinStone", "PinCrate", "PinWay"], goal, decoy)


@idea("Slide the bridge over the gap and let the gas up its chimney beyond it, then the gate.")
def bridge_and_chimney(m: Map, goal="gold", decoy=None):
    m.comment = "Chimney, bridge, gate."
    m.frame()
    cuts = gas_chamber(m, -2.6, -0.8, "PinVent") + bridge_gap(m, 0.1, "Bridge")
    finish(m, cuts, ["PinVent", "Bridge"], ["Bridge", "PinWay"], goal, decoy)


@idea("Two holes, two answers: slide the bridge over one, drop the crate into the other.")
def bridge_and_crate(m: Map, goal="gold", decoy=None):
    m.comment = "Crate, bridge, gate."
    m.frame()
    cuts = crate_hole(m, -2.5, "PinCrate") + bridge_gap(m, 0.1, "Bridge")
    finish(m, cuts, ["PinCrate", "Bridge"], ["Bridge", "PinWay"], goal, decoy)


@idea("Water for the dip, the bridge for the gap: lava both ways, each closed its own way.")
def bridge_and_cover(m: Map, goal="gold", decoy=None):
    m.comment = "Water, bridge, gate."
    m.frame()
    cuts = dip(m, -3.5, -1.1, "PinWater") + bridge_gap(m, 0.1, "Bridge")
    finish(m, cuts, ["PinWater", "Bridge"], ["Bridge", "PinWay"], goal, decoy)


@idea("The guard through his trapdoor, the crate into his pit, the water on the dip: in that order.")
def trap_crate_cover(m: Map, goal="gold", decoy=None):
    m.comment = "Trapdoor, crate, water, then the gate."
    m.frame()
    x = -2.7
    cuts = trap_guard(m, x, "PinTrap")
    block(m, x - 1.0, x - 0.5, 0.6, 0.85)
    block(m, x + 0.5, x + 1.0, 0.6, 0.85)
    shelf_pin(m, "PinCrate", x - 0.55, x + 0.55, 0.7, "right")
    crate(m, x, 1.4, 0.9, 1.1)
    cuts += dip(m, -1.3, 1.7, "PinWater", tank_y=1.6)
    finish(m, cuts, ["PinTrap", "PinCrate", "PinWater"], ["PinTrap", "PinWater", "PinWay"], goal, decoy)


def drowned_guard(m, x0, x1, lava_pin, water_pin, run=0.7, water=0.5, lava=0.12, water_y=1.9):
    """A guard in a dip of the floor under a tank of lava, a tank of water higher still (its
    floor at water_y): the lava for the guard first, then the water over what is left of it."""
    b0, b1 = basin(m, x0, x1, Y0, run=run)
    m.enemy((b0 + b1) / 2, Y0 - 0.3, "right")
    tank(m, b0 - 0.1, b1 + 0.1, 0.4, 1.3, lava_pin, "left")
    # Lava enough for the guard and little more: a drop that ends under his body or up on the
    # dip's lip is out of the water's reach, and how many do depends on when each pin is pulled.
    m.lava((b0 + b1) / 2, 0.75, b1 - b0 + 0.1, 0.3, count_for(b1 - b0 + 0.4, lava))
    tank(m, b0 - 0.1, b1 + 0.1, water_y, water_y + 1.7, water_pin, "right")
    m.water((b0 + b1) / 2, water_y + 0.8, b1 - b0 + 0.1, 1.2, count_for(b1 - b0 + 1.2, water))
    return [(x0, x1)]


@idea("Lava for the guard in the dip, water over it, and the crate into the hole beyond.")
def drown_and_crate(m: Map, goal="gold", decoy=None, water=0.5, water_y=1.6):
    m.comment = "Lava, water, crate, then the gate."
    m.frame()
    # The water falls from low over the dip: from higher, its splash reaches the crate's hole,
    # and one drop on the hole's lava makes stones the crate then sits on, a step too high.
    cuts = crate_hole(m, -2.9, "PinCrate") + drowned_guard(
        m, -1.8, 1.9, "PinLava", "PinWater", water=water, water_y=water_y
    )
    finish(m, cuts, ["PinLava", "PinWater", "PinCrate"], ["PinWater", "PinLava", "PinCrate", "PinWay"], goal, decoy)


@idea("Lava for the guard in the dip, water over it, and the bridge across the gap beyond.")
def drown_and_bridge(m: Map, goal="gold", decoy=None, water=0.5):
    m.comment = "Lava, water, bridge, then the gate."
    m.frame()
    cuts = bridge_gap(m, -2.6, "Bridge", lava_h=0.7) + drowned_guard(
        m, -0.15, 2.3, "PinLava", "PinWater", run=0.6, water=water
    )
    # a drain between the parked bridge and the dip: water spilled toward the gap falls into a
    # cellar instead of crusting the gap's lava; the hero strides over it. Its right wall stays
    # under the dip's slope, which would otherwise have a step in it.
    block(m, -0.55, -0.3, Y0 - 1.3, Y0)
    block(m, -0.15, 0.1, Y0 - 1.3, Y0 - 0.3)
    hfloor(m, -0.55, 0.1, Y0 - 1.0, 0.3)
    cuts.append((-0.3, -0.15))
    finish(m, cuts, ["Bridge", "PinLava", "PinWater"], ["PinLava", "Bridge", "PinWay"], goal, decoy)


@idea("Two guards, two deaths: lava and water for the one in the dip, the boulder for the other.")
def drown_and_crush(m: Map, goal="gold", decoy=None, water=0.7):
    m.comment = "Boulder, lava, water, then the gate."
    m.frame()
    cuts = crushed_guard(m, -2.7, "PinStone") + drowned_guard(m, -1.4, 2.2, "PinLava", "PinWater", water=water)
    finish(m, cuts, ["PinStone", "PinLava", "PinWater"], ["PinStone", "PinWater", "PinLava", "PinWay"], goal, decoy)


@idea("Trapdoor for the guard, the crate into his pit, the bridge over the gap: three holes' worth.")
def trap_crate_bridge(m: Map, goal="gold", decoy=None):
    m.comment = "Trapdoor, crate, bridge, then the gate."
    m.frame()
    x = -2.7
    cuts = trap_guard(m, x, "PinTrap")
    block(m, x - 1.0, x - 0.5, 0.6, 0.85)
    block(m, x + 0.5, x + 1.0, 0.6, 0.85)
    shelf_pin(m, "PinCrate", x - 0.55, x + 0.55, 0.7, "right")
    crate(m, x, 1.4, 0.9, 1.1)
    cuts += bridge_gap(m, 0.1, "Bridge")
    finish(m, cuts, ["PinTrap", "PinCrate", "Bridge"], ["PinTrap", "Bridge", "PinWay"], goal, decoy)


@idea("Two guards along the way, a boulder over each: both must fall before the gate.")
def double_crush(m: Map, goal="gold", decoy=None):
    m.comment = "Both boulders, then the gate."
    m.frame()
    cuts = crushed_guard(m, -3.0, "PinStone1", direction="right") + crushed_guard(m, -1.5, "PinStone2", y=2.0)
    finish(m, cuts, ["PinStone2", "PinStone1"], ["PinStone1", "PinWay"], goal, decoy)


@idea("Crate into the hole, bridge over the gap, boulder on the guard: three kinds of help, then the gate.")
def crate_bridge_crush(m: Map, goal="gold", decoy=None):
    m.comment = "Boulder, crate, bridge, then the gate."
    m.frame()
    cuts = crushed_guard(m, -3.1, "PinStone") + crate_hole(m, -1.8, "PinCrate") + bridge_gap(m, 0.1, "Bridge")
    finish(m, cuts, ["PinStone", "PinCrate", "Bridge"], ["PinStone", "Bridge", "PinWay"], goal, decoy)


@idea("Two holes and two crates high over them: each crate fills the hole under it, then the gate.")
def crate_pair(m: Map, goal="gold", decoy=None):
    m.comment = "Both crates, then the gate."
    m.frame()
    cuts = crate_hole(m, -2.6, "PinCrate1") + crate_hole(m, 0.2, "PinCrate2")
    finish(m, cuts, ["PinCrate1", "PinCrate2"], ["PinCrate2", "PinWay"], goal, decoy)


@idea("Two guards in two dips: lava then water over each, four pulls in two pairs.")
def drown_pair(m: Map, goal="gold", decoy=None, water=0.65):
    m.comment = "Lava, water; lava, water; then the gate."
    m.frame()
    cuts = drowned_guard(m, -3.5, -1.0, "PinLava1", "PinWater1", run=0.6, water=water)
    cuts += drowned_guard(m, -0.7, 2.2, "PinLava2", "PinWater2", run=0.6, water=water)
    finish(m, cuts, ["PinLava1", "PinWater1", "PinLava2", "PinWater2"],
           ["PinLava1", "PinWater1", "PinLava2", "PinWay"], goal, decoy)


@idea("A hole between two lava dips: water on each dip, the crate into the hole.")
def crate_between_dips(m: Map, goal="gold", decoy=None, water=0.32):
    m.comment = "Water, crate, water, then the gate."
    m.frame()
    cuts = dip(m, -3.6, -1.6, "PinWater1", run=0.6, water=water) + crate_hole(m, -1.0, "PinCrate")
    cuts += dip(m, -0.3, 2.2, "PinWater2", run=0.6, water=water)
    finish(m, cuts, ["PinWater1", "PinCrate", "PinWater2"], ["PinWater1", "PinCrate", "PinWay"], goal, decoy)
