"""The late levels' table, 64..125: which late idea, with which parameters, mirror and look.

Each idea first comes plain, then with a decoy over the hero (lava, sinking gas, a boulder,
or weightless gas in a cellar under him), another goal (gold, a falling chest, a chest in a
rope sling, gold over the lava) and the other hand. Every tenth level is the long chain.
"""

import ideas_late as L

THEMES = ["slate", "moss", "dusk", "ember", "sand"]

ROWS = [
    # 64..69
    (L.trapdoor_guard, {}),
    (L.crate_shield, {}),
    (L.princess_drop, {}),
    (L.elim_walk_in, {"second": False}),
    (L.slide_push, {}),
    (L.twin_traps, {}),
    # 70 showpiece
    (L.grand_chain, {"goal": "rope", "decoy": None, "second": False}),
    # 71..79
    (L.trapdoor_guard, {"goal": "over"}),
    (L.crate_shield, {"decoy": "gas"}),
    (L.trapdoor_guard, {"goal": "rope"}),
    (L.elim_walk_in, {}),
    (L.princess_drop, {"decoy": "lava"}),
    (L.slide_push, {"decoy": "gas"}),
    (L.twin_traps, {"goal": "rope"}),
    (L.trapdoor_guard, {"slide": True, "decoy": "rock"}),
    (L.crate_shield, {"decoy": "rise"}),
    # 80
    (L.grand_chain, {"goal": "chest", "decoy": "gas"}),
    # 81..89
    (L.princess_drop, {"decoy": "gas"}),
    (L.trapdoor_guard, {"goal": "chest", "decoy": "rise"}),
    (L.elim_walk_in, {"decoy": "lava"}),
    (L.slide_push, {"decoy": "rock"}),
    (L.twin_traps, {"goal": "chest"}),
    (L.crate_shield, {"decoy": "lava", "guard_x": -1.3}),
    (L.trapdoor_guard, {"goal": "rope", "decoy": "gas"}),
    (L.princess_drop, {"decoy": "rise"}),
    (L.elim_walk_in, {"decoy": "gas"}),
    # 90
    (L.grand_chain, {"goal": "gold", "decoy": "lava"}),
    # 91..99
    (L.trapdoor_guard, {"goal": "over", "decoy": "gas"}),
    (L.slide_push, {"decoy": "lava"}),
    (L.crate_shield, {"decoy": "rock"}),
    (L.twin_traps, {"goal": "rope"}),
    (L.princess_drop, {"decoy": "rock"}),
    (L.elim_walk_in, {"decoy": "rise"}),
    (L.trapdoor_guard, {"goal": "rope", "decoy": "lava", "slide": True}),
    (L.slide_push, {"decoy": "rise"}),
    (L.crate_shield, {"decoy": "gas", "guard_x": -1.2}),
    # 100
    (L.grand_chain, {"goal": "rope", "decoy": "rise"}),
    # 101..109
    (L.princess_drop, {"decoy": "gas"}),
    (L.trapdoor_guard, {"goal": "over", "decoy": "rise"}),
    (L.elim_walk_in, {"decoy": "rock"}),
    (L.twin_traps, {"goal": "gold"}),
    (L.slide_push, {"decoy": "gas"}),
    (L.crate_shield, {"decoy": "rise"}),
    (L.trapdoor_guard, {"goal": "chest", "decoy": "rock", "slide": True}),
    (L.princess_drop, {"decoy": "lava"}),
    (L.elim_walk_in, {"decoy": "gas"}),
    # 110
    (L.grand_chain, {"goal": "chest", "decoy": "rise"}),
    # 111..119
    (L.trapdoor_guard, {"goal": "rope", "decoy": "rise"}),
    (L.crate_shield, {"decoy": "lava"}),
    (L.twin_traps, {"goal": "rope"}),
    (L.slide_push, {"decoy": "rock"}),
    (L.princess_drop, {"decoy": "rise"}),
    (L.elim_walk_in, {"decoy": "lava"}),
    (L.trapdoor_guard, {"goal": "over", "decoy": "lava"}),
    (L.crate_shield, {"decoy": "gas"}),
    (L.twin_traps, {"goal": "chest"}),
    # 120
    (L.grand_chain, {"goal": "rope", "decoy": "gas"}),
    # 121..125
    (L.princess_drop, {"decoy": "gas"}),
    (L.trapdoor_guard, {"goal": "rope", "decoy": "gas", "slide": True}),
    (L.elim_walk_in, {"decoy": "rise"}),
    (L.slide_push, {"decoy": "lava"}),
    (L.grand_chain, {"goal": "gold", "decoy": "rise"}),
]

# level: (idea function, parameters, mirrored, theme)
TABLE = {}
for i, (fn, params) in enumerate(ROWS):
    lv = 64 + i
    TABLE[lv] = (fn, params, lv % 2 == 1, THEMES[(lv // 10) % len(THEMES)])
