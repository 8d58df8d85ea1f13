"""The level table: which idea makes each level, mirrored or not, in which look, with which
parameters, and the hint card its level opens with (empty for none)."""

from ideas import IDEAS
from pieces import Map

LEVEL_COUNT = 125

M = True  # mirrored: the hero starts on the left

# level: (idea, mirrored, theme, parameters, hint)
LEVELS = {
    1: ('tutorial', False, 'sand', {}, 'Swipe a pin the way its ring points, and it flies out.'),
    2: ('lava_decoy', False, 'sand', {}, 'Lava burns. Some pins are best left where they are.'),
    3: ('lava_bridge', M, 'sand', {}, 'Water turns lava into stone you can walk on.'),
    4: ('gold_gate', False, 'sand', {}, 'Gold rolls. Let it come to the hero.'),
    5: ('stone_guard', M, 'sand', {}, 'A falling boulder crushes a guard.'),
    6: ('gold_over_lava', False, 'sand', {}, ''),
    7: ('slide_bridge', False, 'sand', {}, 'A sliding pin moves across, and back on the next swipe.'),
    8: ('gas_decoy', M, 'sand', {'sinking': False}, 'Poison gas kills. Keep it shut away.'),
    9: ('two_routes', False, 'sand', {}, 'Two ways out: open only the safe one.'),
    10: ('chest_lava', False, 'sand', {}, 'The chest is treasure too; lava swallows it.'),
    11: ('trapdoor_drop', False, 'slate', {}, 'A pin under a guard is a trapdoor.'),
    12: ('princess_lava', M, 'slate', {}, 'Bring the hero to the princess, and keep her safe.'),
    13: ('crate_step', False, 'slate', {}, 'A crate can fill a hole in the floor.'),
    14: ('elim_stones', M, 'slate', {}, 'No way to walk? Clear every guard and the hero wins where he stands.'),
    15: ('walk_in_alone', False, 'slate', {}, 'A pacing guard walks on wherever the way is open.'),
    16: ('gas_chimney', M, 'slate', {}, 'Weightless gas rises as soon as its roof opens.'),
    17: ('gas_decoy', False, 'slate', {'sinking': True}, 'Heavy gas sinks when the floor under it opens.'),
    18: ('drown_guard', M, 'slate', {}, ''),
    19: ('princess_guard', False, 'slate', {}, ''),
    20: ('finale', M, 'slate', {'goal': 'gold'}, ''),
    21: ('slide_trapdoor', False, 'ember', {}, ''),
    22: ('elim_gas_drop', M, 'ember', {}, ''),
    23: ('lava_gate', False, 'ember', {}, ''),
    24: ('slide_shield', M, 'ember', {}, ''),
    25: ('elim_flood', False, 'ember', {}, ''),
    26: ('lava_bridge', M, 'ember', {'goal': 'princess'}, ''),
    27: ('cover_and_crush', False, 'ember', {}, ''),
    28: ('alt_guard', M, 'ember', {}, ''),
    29: ('crate_and_crush', False, 'ember', {}, ''),
    30: ('finale', M, 'ember', {'goal': 'chest'}, ''),
    31: ('guard_pair_elim', False, 'moss', {}, ''),
    32: ('bridge_and_crush', M, 'moss', {}, ''),
    33: ('elim_gas_rise', False, 'moss', {}, ''),
    34: ('crate_and_cover', M, 'moss', {}, ''),
    35: ('double_dip', False, 'moss', {}, ''),
    36: ('chest_lava', M, 'moss', {'goal_pit_w': 1.8}, ''),
    37: ('alt_cool', False, 'moss', {}, ''),
    38: ('stone_guard', M, 'moss', {'goal': 'chest'}, ''),
    39: ('crate_and_chimney', False, 'moss', {'decoy': 'gas'}, ''),
    40: ('grand_chain', M, 'moss', {'goal': 'gold', 'decoy': None, 'second': False}, ''),
    41: ('princess_drop', False, 'dusk', {}, ''),
    42: ('bridge_and_crate', M, 'dusk', {}, ''),
    43: ('trap_then_crate', False, 'dusk', {}, ''),
    44: ('twin_traps', M, 'dusk', {}, ''),
    45: ('gold_over_lava', False, 'dusk', {'pool_x': -0.4}, ''),
    46: ('elim_walk_in', M, 'dusk', {'decoy': 'rock'}, ''),
    47: ('bridge_and_cover', False, 'dusk', {}, ''),
    48: ('chimney_and_crush', M, 'dusk', {'decoy': 'lava'}, ''),
    49: ('slide_push', False, 'dusk', {}, ''),
    50: ('finale', M, 'dusk', {'goal': 'gold'}, ''),
    51: ('slide_bridge', False, 'sand', {'goal': 'chest'}, ''),
    52: ('crate_shield', M, 'sand', {}, ''),
    53: ('trapdoor_guard', False, 'sand', {}, ''),
    54: ('bridge_and_chimney', False, 'sand', {}, ''),
    55: ('cover_crate_crush', False, 'sand', {'decoy': 'lava'}, ''),
    56: ('elim_three', M, 'sand', {}, ''),
    57: ('two_routes', False, 'sand', {'hazard': 'gas'}, ''),
    58: ('trapdoor_gold_over', M, 'sand', {}, ''),
    59: ('three_in_a_row', False, 'sand', {}, ''),
    60: ('grand_chain', M, 'sand', {'goal': 'chest', 'decoy': None}, ''),
    61: ('trap_crate_cover', False, 'slate', {'decoy': 'rock'}, ''),
    62: ('princess_drop', M, 'slate', {'decoy': 'lava'}, ''),
    63: ('cover_and_crush', False, 'slate', {'decoy': 'rock'}, ''),
    64: ('slide_shield', M, 'slate', {'patrol': True}, ''),
    65: ('elim_gas_drop', False, 'slate', {'patrol': True}, ''),
    66: ('crate_and_crush', M, 'slate', {'decoy': 'lava'}, ''),
    67: ('lava_gate', False, 'slate', {'pool': [-1.1, 1.2]}, ''),
    68: ('drown_guard', M, 'slate', {'goal': 'chest'}, ''),
    69: ('elim_flood', False, 'slate', {}, ''),
    70: ('gas_chimney', M, 'slate', {'goal': 'chest'}, ''),
    71: ('double_dip', False, 'ember', {}, ''),
    72: ('alt_guard', M, 'ember', {}, ''),
    73: ('walk_in_alone', False, 'ember', {'decoy': 'lava'}, ''),
    74: ('twin_traps', M, 'ember', {'goal': 'rope'}, ''),
    75: ('trapdoor_drop', False, 'ember', {}, ''),
    76: ('crate_step', M, 'ember', {'hole_x': -1.2}, ''),
    77: ('crate_bridge_crush', False, 'ember', {'decoy': 'lava'}, ''),
    78: ('crate_shield', M, 'ember', {'decoy': 'gas'}, ''),
    79: ('trapdoor_guard', False, 'ember', {'decoy': 'rock'}, ''),
    80: ('grand_chain', M, 'ember', {'goal': 'rope', 'decoy': None}, ''),
    81: ('princess_guard', False, 'moss', {'guard_x': -1.9}, ''),
    82: ('drown_and_crate', False, 'moss', {}, ''),
    83: ('slide_push', False, 'moss', {'decoy': 'gas'}, ''),
    84: ('drown_pair', False, 'moss', {}, ''),
    85: ('chest_lava', False, 'moss', {'goal_pit_w': 1.5}, ''),
    86: ('drown_and_bridge', False, 'moss', {}, ''),
    87: ('trapdoor_gold_over', False, 'moss', {'decoy': 'gas'}, ''),
    88: ('elim_walk_in', M, 'moss', {'decoy': 'lava'}, ''),
    89: ('crate_between_dips', False, 'moss', {'water': 0.45}, ''),
    90: ('princess_drop', M, 'moss', {'decoy': 'gas'}, ''),
    91: ('crate_and_chimney', False, 'dusk', {'decoy': 'rock'}, ''),
    92: ('alt_cool', M, 'dusk', {}, ''),
    93: ('trap_crate_bridge', False, 'dusk', {}, ''),
    94: ('guard_pair_elim', M, 'dusk', {}, ''),
    95: ('drown_and_crush', False, 'dusk', {}, ''),
    96: ('elim_gas_rise', M, 'dusk', {'patrol': True}, ''),
    97: ('trap_crate_cover', False, 'dusk', {}, ''),
    98: ('slide_trapdoor', M, 'dusk', {'goal': 'chest'}, ''),
    99: ('crate_pair', False, 'dusk', {'decoy': 'rock'}, ''),
    100: ('elim_three', M, 'dusk', {}, ''),
    101: ('stone_guard', False, 'sand', {'boulders': 2}, ''),
    102: ('bridge_and_chimney', False, 'sand', {'decoy': 'lava'}, ''),
    103: ('crate_shield', False, 'sand', {'decoy': 'lava', 'guard_x': -1.3}, ''),
    104: ('trapdoor_guard', M, 'sand', {'goal': 'rope', 'decoy': 'gas'}, ''),
    105: ('double_crush', M, 'sand', {'decoy': 'lava'}, ''),
    106: ('gold_gate', M, 'sand', {'top': 0.7}, ''),
    107: ('cover_and_crush', False, 'sand', {'decoy': 'gas'}, ''),
    108: ('gas_decoy', M, 'sand', {'sinking': True, 'goal': 'chest'}, ''),
    109: ('elim_stones', False, 'sand', {}, ''),
    110: ('drown_pair', False, 'sand', {'decoy': 'gas'}, ''),
    111: ('drown_and_crate', False, 'slate', {'decoy': 'gas'}, ''),
    112: ('trap_crate_bridge', False, 'slate', {'decoy': 'rock'}, ''),
    113: ('lava_decoy', False, 'slate', {'way_x': 0.3}, ''),
    114: ('drown_and_bridge', False, 'slate', {'decoy': 'lava'}, ''),
    115: ('trapdoor_gold_over', False, 'slate', {'decoy': 'lava'}, ''),
    116: ('double_crush', M, 'slate', {'decoy': 'gas'}, ''),
    117: ('alt_guard', False, 'moss', {}, ''),
    118: ('drown_and_crush', False, 'slate', {'decoy': 'rock', 'water': 0.5}, ''),
    119: ('crate_between_dips', M, 'slate', {'decoy': 'lava'}, ''),
    120: ('crate_bridge_crush', False, 'slate', {'decoy': 'gas'}, ''),
    121: ('crate_and_chimney', False, 'ember', {'decoy': 'lava'}, ''),
    122: ('princess_lava', M, 'ember', {'pit_x': -0.6}, ''),
    123: ('elim_gas_drop', False, 'ember', {}, ''),
    124: ('crate_pair', False, 'ember', {'decoy': 'gas'}, ''),
    125: ('bridge_and_chimney', False, 'ember', {'decoy': 'lava'}, ''),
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
