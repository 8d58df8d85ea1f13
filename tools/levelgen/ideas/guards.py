"""Guards killed by lava: drowned from above, dropped through a trapdoor, walked into it."""

from ideas.registry import idea
from pieces import Map, WALL, Y0, HERO_X, hfloor, block, gate, shelf_pin, tank, pit, basin, count_for, place_goal, wakeful, crate, water_tank, lava_dip, goal_at, right_floor, add_decoy


@idea("Lava for the guard in the dip, water on the lava, then the way.")
def drown_guard(m: Map, room_x=-1.3, goal="gold"):
    """A guard waits in a dip across the way; lava above it kills it, water above the lava then
    covers what is left so the hero can cross."""
    m.comment = "Lava for the guard, water for the lava, then the way."
    m.frame()
    y0 = Y0
    x0, x1 = room_x - 1.9, room_x + 1.9
    hfloor(m, -WALL, x0, y0)
    hfloor(m, x1, WALL, y0)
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


@idea("The hero stays put: flood the patrol's room with lava, keep his roof shut.")
def elim_flood(m: Map, room=(-3.9, 0.6)):
    """The hero stays put. A guard patrols a walled room under a lava tank: flood it. The pin
    beside the hero opens his side to the lava too."""
    m.comment = "Flood the guard's room; keep the hero's side shut."
    m.frame()
    y0 = Y0
    hfloor(m, -WALL, WALL, y0)
    m.ctrl["isHeroMove"] = True
    m.hero(HERO_X, y0, "left")
    r0, r1 = room
    block(m, r1, r1 + 0.25, y0, y0 + 1.9)
    m.enemy((r0 + r1) / 2, y0, "left", patrol=True)
    tank(m, r0 + 0.1, r1 - 0.1, y0 + 2.2, y0 + 3.4, "PinLava", "right")
    m.lava((r0 + r1) / 2, y0 + 2.6, r1 - r0 - 0.4, 0.5, count_for(r1 - r0, 0.3))
    # the hero's roof holds a second pool that the other pin lets down on him
    block(m, 1.9, 2.1, y0 + 2.2, y0 + 3.4)
    block(m, 4.05, WALL, y0 + 2.2, y0 + 3.4)
    shelf_pin(m, "PinRoof", 2.1, 4.05, y0 + 2.2, "left")
    m.lava(3.1, y0 + 2.6, 1.8, 0.5, count_for(1.8, 0.3))
    m.key_win = []
    m.solution = ["PinLava"]
    m.losing = ["PinRoof"]
    m.tags.update(["elimination", "never", "hero_stays"])


@idea("Drop the guard through the trapdoor into the lava before the water turns it to stone.")
def trapdoor_guard(m: Map, guard_x=-1.3, goal="gold", decoy=None, slide=False, fill=0.5):
    """A guard stands on a trapdoor over a lava dip that lies across the hero's way. Drop the
    guard into the lava first; only then cover the lava with water and open the way. Water
    first turns the dip to stone, and the guard lands safely and waits for the hero."""
    m.comment = "Trapdoor first: the lava is for the guard. Then water, then the way."
    m.frame()
    y0 = Y0
    p0, p1 = guard_x - 1.6, guard_x + 1.6
    hfloor(m, -WALL, p0, y0)
    right_floor(m, p1, decoy)
    lava_dip(m, p0, p1, y0, trap="PinTrap", direction="left")
    m.enemy(guard_x, y0, "right")
    water_tank(m, p0 + 0.5, p1 - 0.5, y0 + 2.4, y0 + 3.9, "PinWater", "right", fill=fill, slide=slide)
    m.hero(HERO_X, y0, "left")
    first = []
    then = []
    if goal == "over":
        # the gold on a ledge over the dip's far side: it must land on stone, not lava
        block(m, -WALL, p0 + 0.3, y0 + 2.6, y0 + 2.85)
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


@idea("The hero stays put: open the door and the patrol walks into the lava; keep the water back.")
def elim_walk_in(m: Map, second=True, decoy=None):
    """The hero stays put. A guard paces behind a door; beyond the door lies a lava dip, and a
    second guard stands on a trapdoor over it. Open the door: the pacing guard walks into the
    lava by itself; drop the other. The water over the dip would save them both."""
    m.comment = "Open the door and let the guard walk into the lava; keep the water back."
    m.frame()
    y0 = Y0
    m.ctrl["isHeroMove"] = True
    d = -2.5
    hfloor(m, -WALL, d + 0.1, y0)
    p0, p1 = d + 0.1, 0.9
    lava_dip(m, p0, p1, y0, run=0.8)
    right_floor(m, p1, decoy)
    m.enemy(-3.3, y0, "right", patrol=True)
    gate(m, "PinDoor", d, y0, y0 + 1.6, win=False)
    pins = ["PinDoor"]
    if second:
        shelf_pin(m, "PinTrap", p0 + 0.1, -0.6, y0 - 0.12, "left")
        m.tags.add("trapdoor")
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


@idea("The crate holds the guard off the princess: kill the guard before the crate drops.")
def crate_shield(m: Map, guard_x=-1.1, decoy=None, fill=0.45, lava=0.14):
    """A guard stands on a trapdoor near the princess; only a crate between them holds it
    back. The crate stands on a trapdoor of its own and drops into its hole as a step of floor:
    drop it only once the guard is dead (and its lava covered), then open the way."""
    m.comment = "The crate holds the guard off her: kill the guard before the crate goes."
    m.frame()
    y0 = Y0
    c = guard_x - 1.2
    h0, h1 = c - 0.43, c + 0.43
    hfloor(m, -WALL, h0, y0)
    m.princess(-3.7, y0, "right")
    pit(m, h0, h1, y0 - 0.7, y0 - 0.15, t=0.15)
    shelf_pin(m, "PinCrate", h0 - 0.1, h1 + 0.1, y0 - 0.12, "left")
    crate(m, c, y0 + 0.35, 0.7, 0.7)
    p0, p1 = h1 + 0.4, 1.3
    hfloor(m, h1, p0, y0)
    lava_dip(m, p0, p1, y0, trap="PinKill", direction="right", run=0.7, lava=lava)
    right_floor(m, p1, decoy)
    m.enemy(guard_x, y0, "left")
    # water to spare for the lava splashed up to the dip's lips when the guard falls in
    water_tank(m, p0 + 0.45, p1 - 0.45, y0 + 2.3, y0 + 3.7, "PinWater", "left", fill=fill)
    m.hero(HERO_X, y0, "left")
    gate(m, "PinWay", 1.9, y0, y0 + 1.8)
    m.solution = ["PinKill", "PinWater", "PinCrate", "PinWay"]
    m.losing = ["PinCrate"]
    add_decoy(m, decoy)
    m.losing = ["PinCrate"]
    m.tags.add("water_lava")


@idea("The hero stays put: pull the trapdoor and the pacing guard drops into the lava below it.")
def trapdoor_drop(m: Map):
    """The first trapdoor: the hero waits behind a door; a guard paces a room whose whole floor
    is a pin over lava. Pull it, and the guard falls in; the hero wins where he stands. The
    door would let the guard walk to him."""
    m.comment = "Drop the guard into the lava; keep the door shut."
    m.frame()
    y0 = Y0
    m.ctrl["isHeroMove"] = True
    p0, p1 = -WALL, 1.7
    hfloor(m, p1, WALL, y0)
    block(m, p0, p1, y0 - 1.6, y0 - 1.4)
    block(m, p1 - 0.2, p1, y0 - 1.4, y0 - 0.2)
    m.lava((p0 + p1) / 2, y0 - 1.2, p1 - p0 - 0.4, 0.3, count_for(p1 - p0 - 0.4, 0.3))
    shelf_pin(m, "PinTrap", p0 + 0.1, p1 - 0.05, y0 - 0.08, "left")
    m.enemy(-2.0, y0, "right", patrol=True)
    gate(m, "PinDoor", 1.9, y0, y0 + 1.8, win=False)
    m.hero(HERO_X, y0, "left")
    m.key_win = []
    m.solution = ["PinTrap"]
    m.losing = ["PinDoor"]
    m.tags.update(["elimination", "hero_stays", "trapdoor", "never"])


@idea("Guard through the trapdoor, water on the lava, and only then the gold, onto the stone.")
def trapdoor_gold_over(m: Map, **kw):
    """The trapdoor guard with the gold on a ledge over the dip: the gold must wait for the
    stone, the water must wait for the guard."""
    trapdoor_guard(m, goal="over", fill=0.65, **kw)


@idea("The hero stays put: open the door and wait; the pacing guard walks into the lava.")
def walk_in_alone(m: Map, **kw):
    """The pacing guard alone behind its door, the lava dip beyond it; the water over the dip
    would save it."""
    elim_walk_in(m, second=False, **kw)
