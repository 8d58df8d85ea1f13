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
    71: (L.plugged_gate, {}, False, "moss"),
    72: (L.twin_traps, {}, False, "moss"),
    73: (L.slide_push, {}, False, "moss"),
}
