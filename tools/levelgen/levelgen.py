#!/usr/bin/env python3
"""Writes the game's maps, content/Map/Map1-lv1.json .. Map1-lv125.json.

Each map is built by one puzzle idea (the ideas package, grouped by mechanic) from the pieces
in pieces.py; the level table (levels.py) picks the idea, its parameters, the mirror, the look
and the hint card of every level. Fixing an idea fixes all its maps: edit the idea, run this
script, run the level checker.

    tools/levelgen/levelgen.py [--out content/Map] [--levels 1-125] [--table]
    tools/levelgen/levelgen.py --check [--against content/Map]

--check writes every map into a temporary folder and compares it with the maps in the game's
content: a map edited by hand, or an idea changed without regenerating, is reported by name.
"""

import argparse
import filecmp
import os
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # the generator leaves no caches in the source tree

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
    ap.add_argument("--check", action="store_true", help="regenerate into a temporary folder and compare")
    ap.add_argument("--against", default=os.path.join(HERE, "..", "..", "content", "Map"))
    args = ap.parse_args()
    wanted = parse_levels(args.levels)
    if args.check:
        with tempfile.TemporaryDirectory(prefix="levelgen-") as tmp:
            write_maps(tmp, wanted)
            return compare(tmp, args.against, wanted)
    maps = write_maps(args.out, wanted)
    if args.table:
        levels.print_table(maps)
    return 0


def compare(fresh, stored, wanted):
    """Reports every map that differs between the two folders; 0 when none does."""
    bad = []
    for lv in wanted:
        name = "Map1-lv%d.json" % lv
        a, b = os.path.join(fresh, name), os.path.join(stored, name)
        if not os.path.exists(b):
            bad.append("%s: missing from %s" % (name, stored))
        elif not filecmp.cmp(a, b, shallow=False):
            bad.append("%s: differs from what the generator makes" % name)
    for line in bad:
        print("levelgen: " + line)
    if bad:
        print("levelgen: %d of %d maps differ; run tools/levelgen/levelgen.py" % (len(bad), len(wanted)))
        return 1
    print("levelgen: %d maps match the generator" % len(wanted))
    return 0


def write_maps(out_dir, wanted):
    os.makedirs(out_dir, exist_ok=True)
    maps = {}
    for lv in wanted:
        m = levels.build(lv)
        maps[lv] = m
        path = os.path.join(out_dir, "Map1-lv%d.json" % lv)
        text = m.json() + "\n"
        old = None
        if os.path.exists(path):
            with open(path) as f:
                old = f.read()
        if old != text:
            with open(path, "w") as f:
                f.write(text)
    return maps


if __name__ == "__main__":
    sys.exit(main())
