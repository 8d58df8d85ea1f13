"""Building blocks of the maps: walls, floors, pins, water, lava, gas, stones, goals, characters.

A Map collects object nodes in the format of the game's template files and the values of the
map root's MapController and LevelSolution. Every builder takes positions in a canonical layout
and applies the map's mirror, so that one idea yields its left-handed and right-handed maps.

Coordinates are world units of the play scene: the camera sees x from -4.5 to 4.5 and y from
-8 to 8; the HUD covers the top 2.7 and the bottom 1.7 units, so maps live in about
x -4.4..4.4, y -6.2..5.2.
"""

import json

PIN_LENGTH = 3.0  # the pin templates' length; maps scale them
PARTICLE_RADIUS = 0.06

# Looks for walls and floors: (wall tint, floor tint). White keeps the palette's own colours.
THEMES = {
    "sand": ([1, 1, 1, 1], [1, 1, 1, 1]),
    "slate": ([0.62, 0.68, 0.8, 1], [0.8, 0.85, 0.9, 1]),
    "ember": ([1.0, 0.72, 0.6, 1], [1.0, 0.8, 0.7, 1]),
    "moss": ([0.75, 0.9, 0.7, 1], [0.85, 1.0, 0.8, 1]),
    "dusk": ([0.8, 0.7, 0.9, 1], [0.9, 0.8, 0.95, 1]),
}

PIN_TEMPLATE = {
    "up": "Prefab/PinTop",
    "down": "Prefab/PinBottom",
    "left": "Prefab/PinLeft",
    "right": "Prefab/PinRight",
}
MIRROR_DIR = {"up": "up", "down": "down", "left": "right", "right": "left"}


def r2(v):
    return round(float(v), 3)


class Map:
    def __init__(self, level, idea, mirror=False, theme="sand"):
        self.level = level
        self.name = "Map1-lv%d" % level
        self.idea = idea
        self.m = -1 if mirror else 1
        self.theme = theme
        self.children = []
        self.ctrl = {"type": "MapController"}
        self.key_win = []
        self.key_win2 = []
        self.enemies = []
        self.solution = []
        self.losing = []
        self.extra_components = []
        self.comment = ""
        self.pins = {}
        self.counter = {}
        self.tags = set()  # mechanics the map shows, for the coverage table

    # ---------------------------------------------------------------- helpers
    def X(self, x):
        return r2(self.m * x)

    def ref(self, name):
        return self.name + "/" + name

    def unique(self, base):
        n = self.counter.get(base, 0) + 1
        self.counter[base] = n
        return "%s%d" % (base, n)

    def add(self, node):
        self.children.append(node)
        return node

    # ---------------------------------------------------------------- scenery
    def wall(self, x, y, w, h, name=None):
        """A block of wall: the hero and enemies stop at it, enemies turn at it."""
        wall_tint, _ = THEMES[self.theme]
        return self.add({
            "name": name or self.unique("Wall"),
            "layer": "WallBorder",
            "position": [self.X(x), r2(y)],
            "components": [
                {"type": "BoxCollider", "size": [r2(w), r2(h)], "friction": 0.5},
                {"type": "ShapeRenderer", "shape": "box", "size": [r2(w), r2(h)], "style": "wall",
                 "color": wall_tint, "sortingOrder": 2},
            ],
        })

    def floor(self, x, y, w, h=0.4, name=None, goal_ground=True):
        """Ground the hero walks on; things that land on it are landed for good (layer 10).
        Its top is at y + h/2."""
        _, floor_tint = THEMES[self.theme]
        comps = [
            {"type": "BoxCollider", "size": [r2(w), r2(h)], "friction": 0.6},
            {"type": "ShapeRenderer", "shape": "box", "size": [r2(w), r2(h)], "style": "ground",
             "color": floor_tint, "sortingOrder": 2},
        ]
        if goal_ground:
            comps.insert(1, {"type": "GroundMap"})
        return self.add({
            "name": name or self.unique("Ground"),
            "layer": "Ground",
            "position": [self.X(x), r2(y)],
            "components": comps,
        })

    def slope(self, x0, top0, x1, top1, t=0.3, name=None):
        """A sloped floor whose top runs from (x0, top0) to (x1, top1), t thick."""
        _, floor_tint = THEMES[self.theme]
        cx, cy = (x0 + x1) / 2.0, (top0 + top1) / 2.0
        pts = [[x0 - cx, top0 - t - cy], [x1 - cx, top1 - t - cy], [x1 - cx, top1 - cy], [x0 - cx, top0 - cy]]
        if x1 < x0:
            pts.reverse()
        if self.m < 0:
            pts = [[-p[0], p[1]] for p in reversed(pts)]
        pts = [[r2(a), r2(b)] for a, b in pts]
        return self.add({
            "name": name or self.unique("Slope"),
            "layer": "Ground",
            "position": [self.X(cx), r2(cy)],
            "components": [
                {"type": "PolygonCollider", "points": pts, "friction": 0.3},
                {"type": "GroundMap"},
                {"type": "ShapeRenderer", "shape": "polygon", "points": pts, "style": "ground",
                 "color": floor_tint, "sortingOrder": 2},
            ],
        })

    def frame(self, bottom=-6.3, top=5.3, t=0.3, ceiling=True, rock_top=-2.2):
        """The outer walls of the map (x -4.4..4.4), with a ceiling that keeps gas in, and the
        rock the rooms are cut into, drawn behind everything below `rock_top`."""
        wall_tint, _ = THEMES[self.theme]
        shade = [round(c * 0.8, 3) for c in wall_tint[:3]] + [1]
        self.add({
            "name": "Rock",
            "position": [0, r2((bottom + rock_top) / 2.0)],
            "components": [{"type": "ShapeRenderer", "shape": "box", "size": [8.2, r2(rock_top - bottom)],
                            "style": "wall", "color": shade, "sortingOrder": 0}],
        })
        self.wall(-4.25, (bottom + top) / 2.0, t, top - bottom, name="FrameL")
        self.wall(4.25, (bottom + top) / 2.0, t, top - bottom, name="FrameR")
        if ceiling:
            self.wall(0, top - t / 2.0, 8.2, t, name="Ceiling")
        self.floor(0, bottom + 0.2, 8.2, 0.4, name="Bottom")

    # ---------------------------------------------------------------- pins
    def pin(self, name, direction, x, y, length, win=False, win2=False):
        """A pin at its centre, pulled `direction` ("up", "down", "left", "right"); `length`
        world units long along its axis."""
        d = direction if self.m > 0 else MIRROR_DIR[direction]
        node = {
            "name": name,
            "template": PIN_TEMPLATE[d],
            "position": [self.X(x), r2(y)],
            "scale": [1, r2(length / PIN_LENGTH), 1],
        }
        return self._add_pin(name, node, win, win2)

    def _add_pin(self, name, node, win, win2):
        """Places a pin node and counts it in the winning sets it belongs to."""
        self.add(node)
        self.pins[name] = node
        if win:
            self.key_win.append(name)
        if win2:
            self.key_win2.append(name)
        return node

    def slider(self, name, axis, x, y, length, travel, toward, win=False, win2=False):
        """A sliding pin: `axis` "h" (lies horizontally, slides along x) or "v" (lies vertically,
        slides along y). It rests at (x, y) and slides `travel` units toward `toward` ("left",
        "right", "up", "down") when first pulled, then back when pulled again."""
        self.tags.add("slide")
        dx, dy = {"left": (-1, 0), "right": (1, 0), "up": (0, 1), "down": (0, -1)}[toward]
        ox, oy = x + dx * travel, y + dy * travel
        # The pin's first pull goes toward point2 for "KeyRight"/"KeyTop" pins, toward point1
        # for "KeyLeft"/"KeyBottom" pins: name the stops so the first pull leaves the rest stop.
        d = toward if self.m > 0 else MIRROR_DIR[toward]
        if d in ("right", "up"):
            p1, p2 = (x, y), (ox, oy)
        else:
            p1, p2 = (ox, oy), (x, y)
        s1, s2 = name + "Stop1", name + "Stop2"
        self.add({"name": s1, "position": [self.X(p1[0]), r2(p1[1])]})
        self.add({"name": s2, "position": [self.X(p2[0]), r2(p2[1])]})
        template = PIN_TEMPLATE[d]
        # A horizontal pin slides along x: the templates lie along the pull; a pin that lies
        # across its slide is turned by a quarter.
        lies_along_pull = (axis == "h") == (d in ("left", "right"))
        node = {
            "name": name,
            "template": template,
            "position": [self.X(x), r2(y)],
            "scale": [1, r2(length / PIN_LENGTH), 1],
            "components": [
                {"type": "KeyControl", "isKeyPov": True},
                {"type": "KeyMoveTarget", "point1": self.ref(s1), "point2": self.ref(s2), "keyobj": self.ref(name)},
            ],
        }
        if not lies_along_pull:
            raise ValueError("slider %s: a pin slides along its own axis" % name)
        return self._add_pin(name, node, win, win2)

    # ---------------------------------------------------------------- materials
    def water(self, x, y, w, h, count, name=None):
        self.tags.add("water")
        return self._fluid("Prefab/WaterParticle", x, y, w, h, count, name or self.unique("Water"))

    def lava(self, x, y, w, h, count, name=None):
        self.tags.add("lava")
        return self._fluid("Prefab/LavaParticle", x, y, w, h, count, name or self.unique("Lava"))

    def _fluid(self, template, x, y, w, h, count, name):
        node = self.add({
            "name": name,
            "position": [self.X(x), r2(y)],
            "components": [{"type": "FluidEmitter", "particleTemplate": template, "count": int(count),
                            "regionSize": [r2(w), r2(h)], "jitter": 0.15}],
        })
        if template.endswith("WaterParticle") and "water" not in self.ctrl:
            self.ctrl["water"] = self.ref(name)
        if template.endswith("LavaParticle") and "lava" not in self.ctrl:
            self.ctrl["lava"] = self.ref(name)
        return node

    def gas(self, x, y, sinking=True, time_fly=3, name=None):
        """One poison cloud; sinking clouds fall slowly and lift in bursts, weightless ones drift."""
        self.tags.add("gas_sink" if sinking else "gas_float")
        return self.add({
            "name": name or self.unique("Gas"),
            "template": "Prefab/Gas",
            "position": [self.X(x), r2(y)],
            "components": [{"type": "GasControl", "isGravity": not sinking, "timeFly": time_fly}],
        })

    def stone(self, x, y, name=None, size=None):
        """A boulder resting on a pin: deadly while it falls, harmless once it lands."""
        self.tags.add("stone")
        node = {"name": name or self.unique("Boulder"), "template": "Prefab/StoneBoulder",
                "position": [self.X(x), r2(y)]}
        if size:
            node["scale"] = [r2(size / 0.45), r2(size / 0.45), 1]
        return self.add(node)

    # ---------------------------------------------------------------- goals and characters
    def hero(self, x, y, facing="left"):
        """The hero's spawn point at his feet; he walks the way he faces until a goal turns him."""
        f = facing if self.m > 0 else MIRROR_DIR[facing]
        self.add({"name": "SpawnHero", "position": [self.X(x), r2(y)], "scale": [1 if f == "left" else -1, 1, 1]})
        self.ctrl["spawnHero"] = self.ref("SpawnHero")

    def princess(self, x, y, facing="right"):
        self.tags.add("princess")
        f = facing if self.m > 0 else MIRROR_DIR[facing]
        self.add({"name": "SpawnPrince", "position": [self.X(x), r2(y)], "scale": [1 if f == "left" else -1, 1, 1]})
        self.ctrl["spawnPrince"] = self.ref("SpawnPrince")

    def gold(self, x, y, name="gold"):
        self.tags.add("gold")
        self.add({"name": "gold", "template": "Prefab/Gold", "position": [self.X(x), r2(y)]})
        self.ctrl["gold"] = self.ref("gold")

    def chest(self, x, y, falls=False):
        """The chest; `falls` when it rests on a pin and turns deadly once that pin is pulled."""
        self.tags.add("chest")
        node = {"name": "chest", "template": "Prefab/Chest", "position": [self.X(x), r2(y)]}
        if falls:
            node["tag"] = "Untagged"
            node["components"] = [{"type": "StoneDrop"}]
        self.add(node)
        self.ctrl["chest"] = self.ref("chest")
        return node

    def enemy(self, x, y, facing="left", patrol=False, name=None):
        self.tags.add("enemy_patrol" if patrol else "enemy_stand")
        f = facing if self.m > 0 else MIRROR_DIR[facing]
        nm = name or self.unique("SpawnEnemy")
        self.add({
            "name": nm,
            "position": [self.X(x), r2(y)],
            "scale": [1 if f == "left" else -1, 1, 1],
            "components": [{"type": "SpawnEnemy", "typeEnemy": 0, "isMoveIdle": bool(patrol)}],
        })
        return nm

    # ---------------------------------------------------------------- output
    def node(self):
        ctrl = dict(self.ctrl)
        ctrl["lstKeyWin"] = [self.ref(n) for n in self.key_win]
        ctrl["lstKeyWin2"] = [self.ref(n) for n in self.key_win2]
        ctrl["caseVictory"] = self.level
        for n in self.solution + self.losing:
            if n not in self.pins:
                raise ValueError("%s: order names unknown pin %s" % (self.name, n))
        comps = [ctrl]
        comps += self.extra_components
        comps.append({"type": "LevelSolution", "idea": self.idea, "solution": list(self.solution),
                      "losing": list(self.losing)})
        children = list(self.children)
        # What the map lacks points at a switched-off placeholder: the game reads "no gold",
        # "no chest", "no princess" from inactive objects.
        for field, nm in (("gold", "gold"), ("chest", "chest"), ("spawnPrince", "SpawnPrince")):
            if field not in ctrl:
                children.append({"name": nm, "active": False})
                ctrl[field] = self.ref(nm)
        out = {"comment": self.comment, "name": self.name, "components": comps, "children": children}
        return out

    def json(self):
        return json.dumps(self.node(), indent=1)
