"""The level table: which idea makes each level, mirrored or not, in which look, with which
parameters, and the hint card its level opens with (empty for none)."""

from ideas import IDEAS
from pieces import Map

LEVEL_COUNT = 125

M = True  # mirrored: the hero starts on the left

# level: (idea, mirrored, theme, parameters, hint)
LEVELS = {
    1: ('tutorial', False, 'sand', {}, ""),
    2: ('lava_decoy', False, 'sand', {}, ""),
    3: ('lava_bridge', M, 'sand', {}, ""),
    4: ('gold_gate', False, 'sand', {}, ""),
    5: ('stone_guard', M, 'sand', {}, ""),
    6: ('gold_over_lava', False, 'sand', {}, ""),
    7: ('slide_bridge', False, 'sand', {}, ""),
    8: ('gas_decoy', M, 'sand', {'sinking': False}, ""),
    9: ('two_routes', False, 'sand', {'hazard': 'lava'}, ""),
    10: ('chest_lava', False, 'sand', {}, ""),
    11: ('drown_guard', False, 'slate', {}, ""),
    12: ('princess_lava', M, 'slate', {}, ""),
    13: ('elim_stones', False, 'slate', {}, ""),
    14: ('slide_trapdoor', M, 'slate', {}, ""),
    15: ('princess_guard', False, 'slate', {}, ""),
    16: ('elim_flood', M, 'slate', {}, ""),
    17: ('gas_decoy', False, 'slate', {'sinking': True}, ""),
    18: ('lava_gate', False, 'slate', {}, ""),
    19: ('elim_gas_drop', False, 'slate', {}, ""),
    20: ('finale', M, 'slate', {'goal': 'gold'}, ""),
    21: ('slide_shield', False, 'ember', {}, ""),
    22: ('two_routes', M, 'ember', {'hazard': 'gas'}, ""),
    23: ('stone_guard', False, 'ember', {'goal': 'chest'}, ""),
    24: ('elim_gas_rise', M, 'ember', {}, ""),
    25: ('lava_bridge', False, 'ember', {'goal': 'princess'}, ""),
    26: ('double_dip', M, 'ember', {}, ""),
    27: ('gold_gate', False, 'ember', {'top': 1.2}, ""),
    28: ('alt_guard', M, 'ember', {}, ""),
    29: ('chest_lava', False, 'ember', {'goal_pit_w': 1.8}, ""),
    30: ('finale', M, 'ember', {'goal': 'chest'}, ""),
    31: ('guard_pair_elim', False, 'moss', {}, ""),
    32: ('slide_bridge', M, 'moss', {'goal': 'chest'}, ""),
    33: ('elim_gas_drop', False, 'moss', {'patrol': True}, ""),
    34: ('two_routes', M, 'moss', {'hazard': 'guard'}, ""),
    35: ('gold_over_lava', False, 'moss', {'pool_x': -0.4}, ""),
    36: ('slide_shield', M, 'moss', {'patrol': True}, ""),
    37: ('alt_cool', False, 'moss', {}, ""),
    38: ('drown_guard', M, 'moss', {'goal': 'chest'}, ""),
    39: ('elim_stones', False, 'moss', {}, ""),
    40: ('finale', M, 'moss', {'goal': 'gold'}, ""),
    41: ('princess_guard', False, 'dusk', {'guard_x': -1.9}, ""),
    42: ('elim_flood', M, 'dusk', {}, ""),
    43: ('lava_gate', False, 'dusk', {'pool': (-1.1, 1.2)}, ""),
    44: ('gas_decoy', M, 'dusk', {'sinking': False, 'goal': 'chest'}, ""),
    45: ('slide_trapdoor', False, 'dusk', {'goal': 'chest'}, ""),
    46: ('elim_gas_rise', M, 'dusk', {'patrol': True}, ""),
    47: ('two_routes', False, 'dusk', {'hazard': 'lava'}, ""),
    48: ('gold_gate', M, 'dusk', {'top': 0.7}, ""),
    49: ('stone_guard', False, 'dusk', {'boulders': 2}, ""),
    50: ('finale', M, 'dusk', {'goal': 'chest'}, ""),
    51: ('princess_lava', False, 'sand', {'pit_x': -0.6}, ""),
    52: ('double_dip', M, 'sand', {}, ""),
    53: ('slide_shield', False, 'sand', {}, ""),
    54: ('chest_lava', M, 'sand', {'goal_pit_w': 1.5}, ""),
    55: ('alt_guard', False, 'sand', {}, ""),
    56: ('elim_gas_drop', M, 'sand', {}, ""),
    57: ('lava_decoy', False, 'sand', {'way_x': 0.3}, ""),
    58: ('drown_guard', M, 'sand', {'room_x': -1.5}, ""),
    59: ('slide_bridge', False, 'sand', {'goal': 'princess'}, ""),
    60: ('finale', M, 'sand', {'goal': 'gold'}, ""),
    61: ('guard_pair_elim', False, 'slate', {}, ""),
    62: ('gold_over_lava', M, 'slate', {}, ""),
    63: ('elim_stones', False, 'slate', {}, ""),
    64: ('trapdoor_guard', False, 'moss', {}, ""),
    65: ('crate_shield', M, 'moss', {}, ""),
    66: ('princess_drop', False, 'moss', {}, ""),
    67: ('elim_walk_in', M, 'moss', {'second': False}, ""),
    68: ('slide_push', False, 'moss', {}, ""),
    69: ('twin_traps', M, 'moss', {}, ""),
    70: ('grand_chain', False, 'dusk', {'goal': 'rope', 'decoy': None, 'second': False}, ""),
    71: ('trapdoor_guard', M, 'dusk', {'goal': 'over'}, ""),
    72: ('crate_shield', False, 'dusk', {'decoy': 'gas'}, ""),
    73: ('trapdoor_guard', M, 'dusk', {'goal': 'rope'}, ""),
    74: ('elim_walk_in', False, 'dusk', {'decoy': 'gas'}, ""),
    75: ('princess_drop', M, 'dusk', {'decoy': 'lava'}, ""),
    76: ('slide_push', False, 'dusk', {'decoy': 'gas'}, ""),
    77: ('twin_traps', M, 'dusk', {'goal': 'rope'}, ""),
    78: ('trapdoor_guard', False, 'dusk', {'slide': True, 'decoy': 'rock'}, ""),
    79: ('crate_shield', M, 'dusk', {'decoy': 'rise'}, ""),
    80: ('grand_chain', False, 'ember', {'goal': 'chest', 'decoy': 'gas'}, ""),
    81: ('princess_drop', M, 'ember', {'decoy': 'gas'}, ""),
    82: ('trapdoor_guard', False, 'ember', {'goal': 'chest', 'decoy': 'rise'}, ""),
    83: ('elim_walk_in', M, 'ember', {'decoy': 'lava'}, ""),
    84: ('slide_push', False, 'ember', {'decoy': 'rock'}, ""),
    85: ('twin_traps', M, 'ember', {'goal': 'chest'}, ""),
    86: ('crate_shield', False, 'ember', {'decoy': 'lava', 'guard_x': -1.3}, ""),
    87: ('trapdoor_guard', M, 'ember', {'goal': 'rope', 'decoy': 'gas'}, ""),
    88: ('princess_drop', False, 'ember', {'decoy': 'rise'}, ""),
    89: ('elim_walk_in', M, 'ember', {'decoy': 'gas'}, ""),
    90: ('grand_chain', False, 'sand', {'goal': 'gold', 'decoy': 'lava'}, ""),
    91: ('trapdoor_guard', M, 'sand', {'goal': 'over', 'decoy': 'gas'}, ""),
    92: ('slide_push', False, 'sand', {'decoy': 'lava'}, ""),
    93: ('crate_shield', M, 'sand', {'decoy': 'rock'}, ""),
    94: ('twin_traps', False, 'sand', {'goal': 'rope'}, ""),
    95: ('princess_drop', M, 'sand', {'decoy': 'rock'}, ""),
    96: ('elim_walk_in', False, 'sand', {'decoy': 'rise'}, ""),
    97: ('trapdoor_guard', M, 'sand', {'goal': 'rope', 'decoy': 'lava', 'slide': True}, ""),
    98: ('slide_push', False, 'sand', {'decoy': 'rise'}, ""),
    99: ('crate_shield', M, 'sand', {'decoy': 'gas', 'guard_x': -1.2}, ""),
    100: ('grand_chain', False, 'slate', {'goal': 'rope', 'decoy': 'rise'}, ""),
    101: ('princess_drop', M, 'slate', {'decoy': 'gas'}, ""),
    102: ('trapdoor_guard', False, 'slate', {'goal': 'over', 'decoy': 'rise'}, ""),
    103: ('elim_walk_in', M, 'slate', {'decoy': 'rock'}, ""),
    104: ('twin_traps', False, 'slate', {'goal': 'gold'}, ""),
    105: ('slide_push', M, 'slate', {'decoy': 'gas'}, ""),
    106: ('crate_shield', False, 'slate', {'decoy': 'rise'}, ""),
    107: ('trapdoor_guard', M, 'slate', {'goal': 'chest', 'decoy': 'rock', 'slide': True}, ""),
    108: ('princess_drop', False, 'slate', {'decoy': 'lava'}, ""),
    109: ('elim_walk_in', M, 'slate', {'decoy': 'gas'}, ""),
    110: ('grand_chain', False, 'moss', {'goal': 'chest', 'decoy': 'rise'}, ""),
    111: ('trapdoor_guard', M, 'moss', {'goal': 'rope', 'decoy': 'rise'}, ""),
    112: ('crate_shield', False, 'moss', {'decoy': 'lava'}, ""),
    113: ('twin_traps', M, 'moss', {'goal': 'rope'}, ""),
    114: ('slide_push', False, 'moss', {'decoy': 'rock'}, ""),
    115: ('princess_drop', M, 'moss', {'decoy': 'rise'}, ""),
    116: ('elim_walk_in', False, 'moss', {'decoy': 'lava'}, ""),
    117: ('trapdoor_guard', M, 'moss', {'goal': 'over', 'decoy': 'lava'}, ""),
    118: ('crate_shield', False, 'moss', {'decoy': 'gas'}, ""),
    119: ('twin_traps', M, 'moss', {'goal': 'chest'}, ""),
    120: ('grand_chain', False, 'dusk', {'goal': 'rope', 'decoy': 'gas'}, ""),
    121: ('princess_drop', M, 'dusk', {'decoy': 'gas'}, ""),
    122: ('trapdoor_guard', False, 'dusk', {'goal': 'rope', 'decoy': 'gas'}, ""),
    123: ('elim_walk_in', M, 'dusk', {'decoy': 'rise'}, ""),
    124: ('slide_push', False, 'dusk', {'decoy': 'lava'}, ""),
    125: ('grand_chain', M, 'dusk', {'goal': 'gold', 'decoy': 'rise'}, ""),
}


def build(level):
    name, mirrored, theme, params, hint = LEVELS[level]
    m = Map(level, name, mirror=mirrored, theme=theme)
    m.hint = hint
    IDEAS[name].build(m, **params)
    return m


def print_table(maps):
    counts = {}
    ideas_used = {}
    for lv in sorted(maps):
        m = maps[lv]
        print("%3d  %-18s %-7s %s" % (lv, m.idea, "mirror" if m.m < 0 else "", " ".join(sorted(m.tags))))
        for t in m.tags:
            counts[t] = counts.get(t, 0) + 1
        ideas_used.setdefault(m.idea, []).append(lv)
    print()
    for t in sorted(counts):
        print("%-14s %3d levels" % (t, counts[t]))
    print("%d ideas" % len(ideas_used))
    for name in sorted(ideas_used):
        print("  %-18s %-24s %s" % (name, " ".join(str(l) for l in ideas_used[name]), IDEAS[name].trick))
