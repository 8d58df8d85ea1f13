"""The late levels' table, 64..125: which late idea, with which parameters, mirror and look."""

import ideas_late as L

# level: (idea function, parameters, mirrored, theme)
TABLE = {
    64: (L.trapdoor_guard, {}, False, "slate"),
    65: (L.crate_shield, {}, False, "moss"),
    66: (L.princess_drop, {}, False, "dusk"),
    67: (L.crate_shield, {"kill": "trap"}, True, "ember"),
    68: (L.trapdoor_guard, {"patrol": True, "goal": "chest", "decoy": True}, True, "sand"),
    69: (L.lava_fill, {}, False, "slate"),
    71: (L.plugged_gate, {}, False, "moss"),
}
