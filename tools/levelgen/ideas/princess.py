"""The princess: kept from guards and lava until the hero reaches her."""

from ideas.registry import idea
from ideas.water_lava import lava_bridge
from pieces import Map, WALL, Y0, HERO_X, hfloor, block, gate, shelf_pin, tank, count_for, water_tank, lava_dip, right_floor, add_decoy


@idea("Crush the guard on its ledge; its ledge's pin would drop it beside the princess.")
def princess_guard(m: Map, guard_x=-1.6):
    """A guard stands on a ledge above the princess's hall. Crush it where it stands and open
    the way; the ledge's own pin would drop it beside her."""
    m.comment = "Crush the guard on its ledge; never drop it to the princess."
    m.frame()
    y0 = Y0
    hfloor(m, -WALL, WALL, y0)
    m.hero(HERO_X, y0, "left")
    m.princess(-3.5, y0, "right")
    y1 = 1.2
    block(m, -WALL, guard_x - 1.0, y1 - 0.3, y1)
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


@idea("Cover the dip with water; the lava over the princess must stay.")
def princess_lava(m: Map, pit_x=-0.4):
    """The princess waits beyond a lava dip with more lava held over her head: cover the dip
    with the water and open the way; the lava over her must stay."""
    lava_bridge(m, pit_x=pit_x, pit_w=3.4, extra_water=1.3, goal="princess")
    m.comment = "Water on the dip, then the way; the lava over the princess stays."
    tank(m, -4.05, -2.6, 0.9, 2.2, "PinLava", "right")
    m.lava(-3.3, 1.4, 1.3, 0.6, count_for(1.3, 0.5))
    m.losing = ["PinLava"]
    m.tags.add("never")


@idea("Clear the hall below before letting the princess down to it.")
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
    hfloor(m, -WALL, p0, y0)
    lava_dip(m, p0, p1, y0, trap="PinTrap", direction="right", run=0.8)
    right_floor(m, p1, decoy)
    block(m, -WALL, -3.45, ly - 0.25, ly)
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
