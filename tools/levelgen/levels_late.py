"""The late levels' table, 64..125: which late idea, with which parameters, mirror and look."""

import ideas_late as L

# level: (idea function, parameters, mirrored, theme)
TABLE = {
    64: (L.trapdoor_guard, {}, False, "slate"),
    65: (L.crate_shield, {}, False, "moss"),
    66: (L.princess_drop, {}, False, "dusk"),
    67: (L.crate_shield, {"decoy": "gas"}, True, "ember"),
    68: (L.trapdoor_guard, {"goal": "rope", "decoy": "rise"}, True, "sand"),
    69: (L.elim_walk_in, {}, False, "slate"),
    70: (L.grand_chain, {}, False, "dusk"),
    71: (L.trapdoor_guard, {"goal": "over"}, False, "moss"),
    74: (L.trapdoor_guard, {"slide": True, "decoy": "rock"}, True, "dusk"),
    72: (L.twin_traps, {}, False, "moss"),
    73: (L.slide_push, {}, False, "moss"),
    76: (L.grand_chain, {"goal": "gold", "decoy": "gas"}, True, "ember"),
    77: (L.grand_chain, {"goal": "chest", "decoy": "rise"}, False, "ember"),
}
