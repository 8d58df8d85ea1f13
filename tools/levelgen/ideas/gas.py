"""Poison gas, sinking and weightless."""

from ideas.registry import idea
from pieces import Map, WALL, Y0, HERO_X, hfloor, block, gas_chamber, gate, shelf_pin, place_goal


@idea("Open the gate and leave the gas pocket by the hero shut.")
def gas_decoy(m: Map, sinking=True, goal="gold"):
    """The gate is the only pin to pull; a pocket of gas waits over the hero (sinking gas) or
    under his floor (weightless gas) behind another pin."""
    m.comment = "Open the gate; leave the gas where it is."
    m.frame()
    y0 = Y0
    hfloor(m, -WALL, 1.6, y0)
    m.hero(HERO_X, y0, "left")
    place_goal(m, goal, -3.6, y0)
    gate(m, "PinWay", 0.9, y0, y0 + 2.0)
    if sinking:
        hfloor(m, 1.6, WALL, y0)
        block(m, 1.6, 1.8, y0 + 1.12, y0 + 2.2)
        shelf_pin(m, "PinGas", 1.8, 4.05, y0 + 1.12, "right")
        block(m, 1.6, WALL, y0 + 2.2, y0 + 2.45)
        for i in range(3):
            m.gas(2.3 + 0.7 * i, y0 + 1.5, sinking=True, time_fly=7)
    else:
        shelf_pin(m, "PinGas", 1.6, 4.05, y0 - 0.08, "right")
        block(m, 1.45, 1.65, y0 - 1.6, y0)
        block(m, 1.45, WALL, y0 - 1.8, y0 - 1.6)
        for i in range(3):
            m.gas(2.3 + 0.7 * i, y0 - 1.0, sinking=False, time_fly=4)
    m.solution = ["PinWay"]
    m.losing = ["PinGas"]
    m.tags.add("never")


@idea("The hero stays put: let sinking gas down onto the guard, never open his floor.")
def elim_gas_drop(m: Map, patrol=False):
    """The hero stays put. The guard's room is sealed; sinking gas waits just over its head
    behind a pin. Let the gas down. The pin under the hero opens on a gas cellar."""
    elim_gas(m, True, patrol)


@idea("The hero stays put: let weightless gas up into the guard's room, never open his floor.")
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
    y0 = Y0
    m.ctrl["isHeroMove"] = True
    r0, r1 = -3.9, -0.9
    if sinking:
        hfloor(m, -WALL, 1.8, y0)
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
    block(m, 1.6, WALL, y0 - 2.0, y0 - 1.8)
    for i in range(3):
        m.gas(2.4 + 0.6 * i, y0 - 1.2, sinking=False, time_fly=4)
    m.key_win = []
    m.solution = ["PinGas"]
    m.losing = ["PinVent"]
    m.tags.update(["elimination", "never", "hero_stays"])


@idea("Open the chimney first: the weightless gas in the way rises out, then the gate.")
def gas_chimney(m: Map, goal="gold"):
    """Weightless gas fills a low chamber across the way, held down by a pin in its roof. Pull
    the roof pin and the gas rises up the chimney, out of the hero's way; then open the gate.
    The gate first walks him into the gas."""
    m.comment = "Let the gas up the chimney before the hero walks."
    m.frame()
    y0 = Y0
    c0, c1 = -1.6, 0.8
    hfloor(m, -WALL, WALL, y0)
    gas_chamber(m, c0, c1, "PinVent", "left")
    m.hero(HERO_X, y0, "left")
    place_goal(m, goal, -3.6, y0)
    gate(m, "PinWay", 1.8, y0, y0 + 2.0)
    m.solution = ["PinVent", "PinWay"]
    m.losing = ["PinWay"]
