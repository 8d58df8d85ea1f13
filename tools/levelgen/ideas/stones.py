"""Boulders on pins: deadly while they fall, harmless once landed."""

from ideas.registry import idea
from pieces import Map, WALL, Y0, HERO_X, hfloor, block, gate, shelf_pin, tank, pit, count_for, place_goal, crate, gas_room


@idea("Drop the boulder on the guard before the way opens.")
def stone_guard(m: Map, guard_x=-1.3, boulders=1, goal="gold"):
    """A guard stands between the hero and the gold, a boulder on a pin above it: drop the
    boulder first, then open the way."""
    m.comment = "The boulder is for the guard: drop it before the hero goes."
    m.frame()
    y0 = Y0
    hfloor(m, -WALL, WALL, y0)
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


@idea("The hero stays put: crush every guard in its cell; a cell door lets one out.")
def elim_stones(m: Map):
    """The hero stays put; guards stand in their cells with boulders over them. Crush them all;
    the door of the nearest cell would let its guard out at the hero."""
    m.comment = "Drop every boulder; keep the cell door shut."
    m.frame()
    y0 = Y0
    hfloor(m, -WALL, WALL, y0)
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


@idea("The hero stays put between two guards: lava for one, a boulder for the other.")
def guard_pair_elim(m: Map):
    """The hero stays put between two guards: one in a lava-flooded pit on the left, one under a
    boulder on the right. Kill both; the hero wins where he stands."""
    m.comment = "Lava for one guard, the boulder for the other."
    m.frame()
    y0 = Y0
    m.ctrl["isHeroMove"] = True
    hfloor(m, -1.0, 1.6, y0)
    m.hero(0.3, y0, "right")
    # left: a sunken room
    hfloor(m, -WALL, -1.0, y0 - 1.0)
    block(m, -1.2, -1.0, y0 - 1.0, y0 + 1.0)
    m.enemy(-2.6, y0 - 1.0, "right")
    tank(m, -3.9, -1.4, y0 + 1.2, y0 + 2.4, "PinLava", "left")
    m.lava(-2.65, y0 + 1.6, 2.3, 0.5, count_for(2.3, 0.3))
    # right: a low room
    hfloor(m, 1.6, WALL, y0 - 0.6)
    block(m, 1.6, 1.8, y0 - 0.6, y0 + 1.2)
    m.enemy(2.9, y0 - 0.6, "left")
    block(m, 1.9, 2.45, 0.9, 1.15)
    block(m, 3.35, WALL, 0.9, 1.15)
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


@idea("Drop the crate into the hole in the floor first: it becomes the floor the hero crosses.")
def crate_step(m: Map, hole_x=-0.8):
    """The first crate: a hole in the way opens on lava; a crate rests on a pin above it. Drop it
    and it fills the hole flush with the floor; open the way only then."""
    m.comment = "The crate fills the hole; then the way."
    m.frame()
    y0 = Y0
    h0, h1 = hole_x - 0.45, hole_x + 0.45
    hfloor(m, -WALL, h0, y0)
    hfloor(m, h1, WALL, y0)
    # as deep as the crate is tall, a little lava at the bottom for the hero who walks in
    pit(m, h0, h1, y0 - 0.88, y0 - 0.05, t=0.15)
    m.lava(hole_x, y0 - 0.8, h1 - h0 - 0.1, 0.06, 6)
    # the crate sits just wider than its fall, so it stops flush instead of sinking
    block(m, h0 - 0.6, h0 - 0.05, 0.6, 0.85)
    block(m, h1 + 0.05, h1 + 0.6, 0.6, 0.85)
    shelf_pin(m, "PinCrate", h0 - 0.1, h1 + 0.1, 0.7, "left")
    crate(m, hole_x, 1.2, 0.8, 0.8)
    m.hero(HERO_X, y0, "left")
    m.gold(-3.6, y0 + 0.25)
    gate(m, "PinWay", 1.4, y0, y0 + 2.0)
    m.solution = ["PinCrate", "PinWay"]
    m.losing = ["PinWay"]


@idea("The hero stays put on a high ledge: a boulder, lava and gas, one for each guard's cell.")
def elim_three(m: Map, decoy=True):
    """Three cells of guards under the hero's ledge, each with its own death over it: a boulder,
    a tank of lava, a room of sinking gas. Pull all three; the pin over the hero stays."""
    m.comment = "Boulder, lava, gas: one each. Never the hero's roof."
    m.frame()
    y0 = Y0
    m.ctrl["isHeroMove"] = True
    hfloor(m, -WALL, WALL, y0)
    for x in (-1.45, 1.15):
        block(m, x, x + 0.2, y0, y0 + 1.7)
    # cell A: the boulder
    m.enemy(-2.8, y0, "right")
    block(m, -4.1, -3.25, 0.3, 0.55)
    block(m, -2.35, -1.45, 0.3, 0.55)
    shelf_pin(m, "PinStone", -3.25, -2.35, 0.4, "left")
    m.stone(-2.8, 0.75)
    # cell B: the lava
    m.enemy(-0.15, y0, "left")
    tank(m, -1.05, 0.75, 0.2, 1.3, "PinLava", "left")
    m.lava(-0.15, 0.6, 1.6, 0.4, count_for(1.6, 0.35))
    # cell C: the gas, and the hero's ledge over it
    m.enemy(2.6, y0, "left")
    gas_room(m, 1.55, 3.7, y0 + 2.0, y0 + 3.0, n=3, sinking=True, time_fly=7, pin="PinGas", direction="left")
    hfloor(m, 1.35, WALL, 2.0, 0.3)
    m.hero(3.0, 2.0, "left")
    pins = ["PinStone", "PinLava", "PinGas"]
    m.key_win = []
    m.solution = pins
    if decoy:
        block(m, 2.0, 2.2, 3.6, 4.8)
        block(m, 3.95, WALL, 3.6, 4.8)
        shelf_pin(m, "PinLid", 2.2, 3.95, 3.6, "right")
        m.lava(3.07, 4.1, 1.6, 0.5, count_for(1.6, 0.4))
        m.losing = ["PinLid"]
        m.tags.add("never")
    m.tags.update(["elimination", "hero_stays"])
