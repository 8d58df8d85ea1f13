"""Water on lava: stone floors, covered goals, lava held between gates."""

from ideas.registry import idea
from pieces import Map, WALL, Y0, HERO_X, hfloor, block, gate, tank, pit, basin, count_for, ramp_goal, place_goal, sling


@idea("Pour the water on the lava dip first, then open the way.")
def lava_bridge(m: Map, pit_x=-0.6, pit_w=3.6, extra_water=1.0, goal="gold"):
    """A lava pool lies across the path: pour the water in first, then open the way."""
    m.comment = "Water turns the lava in the dip to stone; then the hero can cross."
    m.frame()
    y0 = Y0
    x0, x1 = pit_x - pit_w / 2, pit_x + pit_w / 2
    hfloor(m, -WALL, x0, y0)
    hfloor(m, x1, WALL, y0)
    b0, b1 = basin(m, x0, x1, y0)
    m.lava((b0 + b1) / 2, y0 - 0.24, b1 - b0 + 0.4, 0.12, count_for(b1 - b0 + 0.4, 0.12))
    m.hero(HERO_X, y0, "left")
    place_goal(m, goal, -3.4, y0)
    tank(m, b0 - 0.1, b1 + 0.1, y0 + 2.0, y0 + 3.6, "PinWater", "right")
    m.water((b0 + b1) / 2, y0 + 2.7, b1 - b0, 1.0, int(count_for(b1 - b0 + 0.8, 0.3) * extra_water))
    gate(m, "PinWay", x1 + 0.8, y0, y0 + 2.2)
    m.solution = ["PinWater", "PinWay"]
    m.losing = ["PinWay"]


@idea("Turn the lava under the gold's ramp to stone before the gold rolls.")
def gold_over_lava(m: Map, pool_x=-0.6, goal="gold"):
    """The gold rests on a ledge over a lava pool; its stopper lets it roll in. Pour the water
    first, or the gold is lost in the lava."""
    m.comment = "Water first: the gold must land on stone, not in lava."
    m.frame()
    y0 = Y0
    x0, x1 = pool_x - 1.9, pool_x + 1.9
    hfloor(m, -WALL, x0, y0)
    hfloor(m, x1, WALL, y0)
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


@idea("Cool the lava penned between two gates before either gate goes.")
def lava_gate(m: Map, pool=(-0.9, 1.4), water=0.8):
    """Lava stands between two pins in the corridor; the right one is the hero's gate. Turn it
    to stone from the water tank above before the gates go, or it runs at the hero."""
    m.comment = "Water on the lava between the gates, then both gates."
    m.frame()
    y0 = Y0
    p0, p1 = pool
    hfloor(m, -WALL, WALL, y0)
    m.hero(HERO_X, y0, "left")
    m.gold(-3.6, y0 + 0.25)
    gate(m, "PinLeft", p0, y0, y0 + 1.6)
    gate(m, "PinRight", p1, y0, y0 + 1.6)
    m.lava((p0 + p1) / 2, y0 + 0.3, p1 - p0 - 0.3, 0.4, count_for(p1 - p0 - 0.2, 0.2))
    tank(m, p0 + 0.3, p1 - 0.3, y0 + 2.2, y0 + 3.6, "PinWater", "right")
    # The first stones crust over the pool; water to spare seeps round them to the lava below.
    m.water((p0 + p1) / 2, y0 + 2.9, p1 - p0 - 0.7, 1.0, count_for(p1 - p0, water))
    m.key_win = ["PinLeft", "PinRight"]
    m.solution = ["PinWater", "PinLeft", "PinRight"]
    m.losing = ["PinLeft", "PinRight"]


@idea("Two lava dips, a tank over each: cover both before the gate.")
def double_dip(m: Map):
    """Two lava dips lie one after the other, a water tank over each: both must be covered
    before the gate opens."""
    m.comment = "Both tanks, then the gate."
    m.frame()
    y0 = Y0
    hfloor(m, -WALL, -3.4, y0)
    d = []
    for x0, x1, name in ((-3.4, -0.6, "PinWater1"), (-0.6, 2.2, "PinWater2")):
        b0, b1 = basin(m, x0, x1, y0, depth=0.22, run=1.0)
        m.lava((b0 + b1) / 2, y0 - 0.17, b1 - b0 + 0.3, 0.1, count_for(b1 - b0 + 0.3, 0.1))
        tank(m, b0 - 0.1, b1 + 0.1, y0 + 1.9 + 0.6 * len(d), y0 + 3.2 + 0.6 * len(d), name,
             "left" if d else "right")
        m.water((b0 + b1) / 2, y0 + 2.5 + 0.6 * len(d), b1 - b0, 0.9, count_for(b1 - b0 + 0.8, 0.38))
        d.append(name)
    hfloor(m, 2.2, WALL, y0)
    m.hero(HERO_X, y0, "left")
    m.gold(-3.8, y0 + 0.25)
    gate(m, "PinWay", 2.7, y0, y0 + 1.8)
    m.solution = ["PinWater2", "PinWater1", "PinWay"]
    m.losing = ["PinWater2", "PinWay"]


@idea("Empty the tank onto the lava before the rope lets the chest down.")
def chest_lava(m: Map, goal_pit_w=1.6):
    """The chest hangs in a rope's sling over a water tank, the tank over a lava pit at the end
    of the way. Empty
    the tank on the lava first and the chest lands on stone; drop both together and the chest
    sinks in the lava."""
    m.comment = "Water, then the chest, then the way."
    m.frame()
    y0 = Y0
    px0, px1 = -WALL, -WALL + goal_pit_w
    hfloor(m, px1 + 0.2, WALL, y0)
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
