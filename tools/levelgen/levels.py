"""The level table: which idea, with which parameters, mirror and look, makes each level."""

import ideas
from mapkit import Map

LEVEL_COUNT = 125

# level: (idea function, parameters, mirrored, theme)
TABLE = {
    1: (ideas.tutorial, {}, False, "sand"),
    2: (ideas.stone_first, {}, False, "sand"),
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
