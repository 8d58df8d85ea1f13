#!/usr/bin/env python3
"""Writes the game's maps, content/Map/Map1-lv1.json .. Map1-lv125.json.

Each map is built by one puzzle idea (ideas.py) from a few parameters; the level table
(levels.py) picks the idea, its parameters, the mirror and the look of every level. Fixing an
idea fixes all its maps: edit the idea, run this script, run the level checker.

    tools/levelgen/levelgen.py [--out content/Map] [--levels 1-125] [--table]
"""

import argparse
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import levels  # noqa: E402


def parse_levels(text):
    out = set()
    for part in text.split(","):
        if "-" in part:
            a, b = part.split("-")
            out.update(range(int(a), int(b) + 1))
        else:
            out.add(int(part))
    return sorted(out)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--out", default=os.path.join(HERE, "..", "..", "content", "Map"))
    ap.add_argument("--levels", default="1-%d" % levels.LEVEL_COUNT)
    ap.add_argument("--table", action="store_true", help="print which idea and mechanics each level uses")
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    wanted = parse_levels(args.levels)
    maps = {}
    for lv in wanted:
        m = levels.build(lv)
        maps[lv] = m
        path = os.path.join(args.out, "Map1-lv%d.json" % lv)
        text = m.json() + "\n"
        old = None
        if os.path.exists(path):
            with open(path) as f:
                old = f.read()
        if old != text:
            with open(path, "w") as f:
                f.write(text)
    if args.table:
        levels.print_table(maps)
    return 0


if __name__ == "__main__":
    sys.exit(main())
