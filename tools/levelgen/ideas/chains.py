"""The showpieces: long chains of causes."""

from ideas.registry import idea
from pieces import Map, WALL, Y0, HERO_X, hfloor, block, gate, shelf_pin, tank, basin, count_for, sling, wakeful, water_tank, lava_dip, right_floor, add_decoy


@idea("Water, boulder, goal, gate; the lava over the hero stays.")
def finale(m: Map, goal="chest"):
    """Everything at once: a lava dip to cover, a guard to crush, the goal to drop, and lava
    over the hero that must stay."""
    m.comment = "Water, boulder, goal, gate; the lava over the hero stays."
    m.frame()
    y0 = Y0
    hfloor(m, -WALL, -2.3, y0)
    b0, b1 = basin(m, -2.3, 0.7, y0, depth=0.3, run=1.0)
    hfloor(m, 0.7, WALL, y0)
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


@idea("Both guards into the lava, then water, goal, way; the pin over the hero stays.")
def grand_chain(m: Map, goal="rope", decoy="lava", second=True, fill=0.55, lava=0.14):
    """A long hall: a guard on a trapdoor over a lava dip, a second guard pacing behind a door at
    the far end, the goal high over the far end, danger over the hero. Door and trapdoor send
    both guards into the lava, the water covers it, the goal comes down, then the way; the
    pin over the hero stays."""
    m.comment = "Both guards into the lava, then the water, the goal, the way; the pin over the hero stays."
    m.frame()
    y0 = Y0
    b0, b1 = -2.2, 0.7
    hfloor(m, -WALL, b0, y0)
    lava_dip(m, b0, b1, y0, run=0.8, lava=lava)
    shelf_pin(m, "PinTrap", b0 + 0.05, -0.4, y0 - 0.12, "left")
    m.tags.add("trapdoor")
    right_floor(m, b1, decoy)
    m.enemy(-1.2, y0, "right")
    pins = ["PinTrap"]
    if second:
        gate(m, "PinDoor", b0 - 0.12, y0, y0 + 1.6, win=False, cap=False)
        m.enemy(-3.8, y0, "right", patrol=True)
        pins = ["PinDoor", "PinTrap"]
    # water to spare for the lava the guards' bodies fall on
    water_tank(m, b0 + 0.7, b1 - 0.7, y0 + 2.5, y0 + 3.9, "PinWater", "right", fill=fill)
    gx = -3.1
    if goal == "rope":
        sling(m, "PinChest", gx, y0 + 4.6, 0.6, "left")
        wakeful(m.children[-1])
    else:
        block(m, -WALL, gx - 0.5, y0 + 3.1, y0 + 3.35)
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
