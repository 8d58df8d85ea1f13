"""The level table: which idea, with which parameters, mirror and look, makes each level."""

import ideas
from mapkit import Map

LEVEL_COUNT = 125

I = ideas
THEMES = ["sand", "slate", "ember", "moss", "dusk"]

# The first ten levels bring in one thing each; the lesson's is the only map where every
# order wins.
OPENERS = [
    (I.tutorial, {}),
    (I.lava_decoy, {}),
    (I.lava_bridge, {}),
    (I.gold_gate, {}),
    (I.stone_guard, {}),
    (I.gold_over_lava, {}),
    (I.slide_bridge, {}),
    (I.gas_decoy, {"sinking": False}),
    (I.two_routes, {"hazard": "lava"}),
    (I.chest_lava, {}),
]

# Levels 11 to 40: the middle ideas, each new thing first alone, then with another.
MIDDLE = [
    (I.drown_guard, {}),
    (I.princess_lava, {}),
    (I.elim_stones, {}),
    (I.slide_trapdoor, {}),
    (I.princess_guard, {}),
    (I.elim_flood, {}),
    (I.gas_decoy, {"sinking": True}),
    (I.lava_gate, {}),
    (I.elim_gas_drop, {}),
    (I.finale, {"goal": "gold"}),
    (I.slide_shield, {}),
    (I.two_routes, {"hazard": "gas"}),
    (I.stone_guard, {"goal": "chest"}),
    (I.elim_gas_rise, {}),
    (I.lava_bridge, {"goal": "princess"}),
    (I.double_dip, {}),
    (I.gold_gate, {"top": 1.2}),
    (I.alt_guard, {}),
    (I.chest_lava, {"goal_pit_w": 1.8}),
    (I.finale, {"goal": "chest"}),
    (I.guard_pair_elim, {}),
    (I.slide_bridge, {"goal": "chest"}),
    (I.elim_gas_drop, {"patrol": True}),
    (I.two_routes, {"hazard": "guard"}),
    (I.gold_over_lava, {"pool_x": -0.4}),
    (I.slide_shield, {"patrol": True}),
    (I.alt_cool, {}),
    (I.drown_guard, {"goal": "chest"}),
    (I.elim_stones, {}),
    (I.finale, {"goal": "gold"}),
]

# Levels 41 to 125: every idea again, mirrored and re-themed, with its variants; every tenth
# level is the finale's chain.
LATE = [
    (I.princess_guard, {"guard_x": -1.9}),
    (I.elim_flood, {}),
    (I.lava_gate, {"pool": (-1.1, 1.2)}),
    (I.gas_decoy, {"sinking": False, "goal": "chest"}),
    (I.slide_trapdoor, {"goal": "chest"}),
    (I.elim_gas_rise, {"patrol": True}),
    (I.two_routes, {"hazard": "lava"}),
    (I.gold_gate, {"top": 0.7}),
    (I.stone_guard, {"boulders": 2}),
    (I.princess_lava, {"pit_x": -0.6}),
    (I.double_dip, {}),
    (I.slide_shield, {}),
    (I.chest_lava, {"goal_pit_w": 1.5}),
    (I.alt_guard, {}),
    (I.elim_gas_drop, {}),
    (I.lava_decoy, {"way_x": 0.3}),
    (I.drown_guard, {"room_x": -1.5}),
    (I.slide_bridge, {"goal": "princess"}),
    (I.guard_pair_elim, {}),
    (I.gold_over_lava, {}),
    (I.elim_stones, {}),
    (I.two_routes, {"hazard": "gas"}),
    (I.alt_cool, {}),
    (I.lava_bridge, {"goal": "chest"}),
    (I.slide_trapdoor, {}),
]


def _table():
    table = {}
    lv = 1
    for fn, params in OPENERS:
        table[lv] = (fn, params, lv in (3, 5, 8), "sand")
        lv += 1
    for i, (fn, params) in enumerate(MIDDLE):
        table[lv] = (fn, params, i % 2 == 1, THEMES[(lv - 1) // 10 % len(THEMES)])
        lv += 1
    i = 0
    while lv <= LEVEL_COUNT:
        if lv % 10 == 0:
            fn, params = (I.finale, {"goal": "chest" if lv % 20 else "gold"})
        else:
            fn, params = LATE[i % len(LATE)]
            i += 1
        mirrored = (lv + i // len(LATE)) % 2 == 0
        table[lv] = (fn, params, mirrored, THEMES[(lv - 1) // 10 % len(THEMES)])
        lv += 1
    return table


# Ideas whose mirror image does not play the same (the water's fall from its tank matters).
NO_MIRROR = {"lava_gate"}

TABLE = {lv: (fn, p, mir and fn.__name__ not in NO_MIRROR, th) for lv, (fn, p, mir, th) in _table().items()}


def build(level):
    fn, params, mirror, theme = TABLE[level]
    m = Map(level, fn.__name__, mirror=mirror, theme=theme)
    fn(m, **params)
    return m


def print_table(maps):
    counts = {}
    ideas_used = {}
    for lv in sorted(maps):
        m = maps[lv]
        print("%3d  %-16s %-7s %s" % (lv, m.idea, "mirror" if m.m < 0 else "", " ".join(sorted(m.tags))))
        for t in m.tags:
            counts[t] = counts.get(t, 0) + 1
        ideas_used.setdefault(m.idea, []).append(lv)
    print()
    for t in sorted(counts):
        print("%-14s %3d levels" % (t, counts[t]))
    print("%d ideas" % len(ideas_used))
    for idea in sorted(ideas_used):
        print("  %-16s %s" % (idea, " ".join(str(l) for l in ideas_used[idea])))


# Levels 64..125 come from the late-level table (levels_late.py), built by a second designer.
import levels_late  # noqa: E402

TABLE.update(levels_late.TABLE)
