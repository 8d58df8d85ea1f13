"""Two sets of pins, two ways: each with its own trap."""

from ideas.registry import idea
from pieces import Map, WALL, Y0, HERO_X, hfloor, block, gate, shelf_pin, tank, pit, basin, count_for, water_tank, boulder_shelf, lava_dip, goal_at


@idea("Two ways: the floor drops the hero to the gold, the door walks him into the pit.")
def two_routes(m: Map, hazard="lava"):
    """The hero waits on a ledge. Either set of pins lets him go: the door leads along the
    ledge to a pit of lava (or gas), the floor under him drops him safely to the gold."""
    m.comment = "Two ways: the floor drops him to the gold, the door walks him into the pit."
    m.frame()
    y0, y1 = Y0, 0.8
    hfloor(m, -WALL, WALL, y0)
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


@idea("Two ways: crush the guard below the door; the floor drops the hero in lava.")
def alt_guard(m: Map):
    """Two ways from the ledge: the floor pin drops the hero into a lava pit; the door takes him
    along the ledge and down beside a guard, who must be crushed first."""
    m.comment = "Crush the guard, then the door; the floor drops him in lava."
    m.frame()
    y0, y1 = Y0, 0.8
    hfloor(m, -WALL, 1.4, y0)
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


@idea("Two ways: cool the ledge's lava and take the door; the floor drops him into gas.")
def alt_cool(m: Map):
    """Two ways from the ledge: the door leads along the ledge and over a lava dip that the
    water must cover first; the floor pin drops the hero into a gas cellar."""
    m.comment = "Water, then the door; never the floor."
    m.frame()
    y0, y1 = Y0, 0.6
    hfloor(m, -WALL, 1.3, y0)
    m.gold(-3.7, y0 + 0.25)
    # the ledge with its dip
    hfloor(m, -2.6, -2.2, y1)
    b0, b1 = basin(m, -2.2, 1.2, y1, depth=0.3, run=1.1)
    m.lava((b0 + b1) / 2, y1 - 0.24, b1 - b0 + 0.4, 0.12, count_for(b1 - b0 + 0.4, 0.12))
    tank(m, b0 - 0.1, b1 + 0.1, y1 + 1.9, y1 + 3.2, "PinWater", "right")
    m.water((b0 + b1) / 2, y1 + 2.5, b1 - b0, 0.9, count_for(b1 - b0 + 0.8, 0.5))
    hfloor(m, 1.2, 2.3, y1)
    shelf_pin(m, "PinFloor", 2.3, 4.05, y1 - 0.08, "right", win2=True)
    m.hero(HERO_X, y1, "left")
    gate(m, "PinDoor", 1.8, y1, y1 + 1.5)
    m.key_win = ["PinDoor"]
    # the gas cellar under the hero
    block(m, 1.3, 1.5, y0 - 0.2, y1 - 0.3)
    hfloor(m, 1.5, WALL, y0)
    for i in range(3):
        m.gas(2.2 + 0.6 * i, y0 + 0.7, sinking=False, time_fly=4)
    m.solution = ["PinWater", "PinDoor"]
    m.losing = ["PinFloor"]
    m.tags.update(["alt", "never"])


@idea("Two ways, each with its own trap: water for the ledge, the boulder for the hall.")
def twin_traps(m: Map, goal="gold"):
    """The hero waits on a ledge. Both ways reach the goal, and each needs its own step first:
    the door leads along the ledge over a lava dip that the water must cover; the floor under
    him drops him into the hall, where a guard waits in a hollow under a boulder."""
    m.comment = "Either way works once its own trap is cleared: water for the ledge, the boulder for the hall."
    m.frame()
    y0, y1 = -2.6, 0.6
    gx = -1.2
    hfloor(m, -WALL, gx - 1.2, y0)
    basin(m, gx - 1.2, gx + 1.2, y0, depth=0.3, run=0.8)
    hfloor(m, gx + 1.2, WALL, y0)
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
