"""The level table: which idea, with which parameters, mirror and look, makes each level."""

import ideas
from mapkit import Map

LEVEL_COUNT = 125

# level: (idea function, parameters, mirrored, theme)
TABLE = {
    1: (ideas.tutorial, {}, False, "sand"),
    2: (ideas.lava_decoy, {}, False, "sand"),
    3: (ideas.lava_bridge, {}, True, "sand"),
    4: (ideas.gold_gate, {}, False, "sand"),
    5: (ideas.stone_guard, {}, False, "sand"),
    6: (ideas.gold_over_lava, {}, False, "sand"),
    7: (ideas.drown_guard, {}, False, "sand"),
    8: (ideas.chest_lava, {}, False, "sand"),
    9: (ideas.slide_trapdoor, {}, False, "sand"),
    10: (ideas.princess_guard, {}, False, "sand"),
    11: (ideas.princess_lava, {}, False, "sand"),
    12: (ideas.slide_bridge, {}, False, "sand"),
    13: (ideas.slide_shield, {}, False, "sand"),
    14: (ideas.elim_stones, {}, False, "sand"),
    15: (ideas.elim_flood, {}, False, "sand"),
    16: (ideas.elim_gas_drop, {}, False, "sand"),
    17: (ideas.elim_gas_rise, {}, False, "sand"),
    18: (ideas.two_routes, {}, False, "sand"),
    19: (ideas.double_dip, {}, False, "sand"),
    20: (ideas.gas_decoy, {}, False, "sand"),
    21: (ideas.elim_gas_rise, {"patrol": True}, True, "sand"),
    22: (ideas.lava_gate, {}, False, "sand"),
    23: (ideas.guard_pair_elim, {}, False, "sand"),
    24: (ideas.alt_guard, {}, False, "sand"),
    25: (ideas.finale, {}, False, "sand"),
    26: (ideas.gas_decoy, {"sinking": False}, False, "sand"),
    27: (ideas.alt_cool, {}, False, "sand"),
    28: (ideas.two_routes, {"hazard": "gas"}, False, "sand"),
    29: (ideas.two_routes, {"hazard": "guard"}, False, "sand"),
    30: (ideas.elim_flood, {}, True, "sand"),
    31: (ideas.slide_trapdoor, {"goal": "chest"}, True, "sand"),
    32: (ideas.elim_gas_drop, {"patrol": True}, False, "sand"),
    33: (ideas.slide_shield, {"patrol": True}, False, "sand"),
    34: (ideas.lava_bridge, {"goal": "princess"}, False, "sand"),
    35: (ideas.slide_bridge, {"goal": "princess"}, False, "sand"),
}


def build(level):
    fn, params, mirror, theme = TABLE[level]
    m = Map(level, fn.__name__, mirror=mirror, theme=theme)
    fn(m, **params)
    return m


def print_table(maps):
    for lv in sorted(maps):
        m = maps[lv]
        print("%3d  %-22s %s" % (lv, m.idea, " ".join(sorted(m.tags))))
