"""The pieces every map is made of, and the layout they share.

A Map collects object nodes in the format of the game's template files and the values of the
map root's MapController and LevelSolution. Every builder takes positions in a canonical layout
(the hero on the right facing left, his goal to the left) and applies the map's mirror, so that
one idea yields its left-handed and right-handed maps.

Coordinates are world units of the play scene: the camera sees x from -4.5 to 4.5 and y from
-8 to 8; the HUD covers the top 2.7 and the bottom 1.7 units, so maps live in about
x -4.4..4.4, y -6.2..5.2.

Timing rules the ideas keep (so that no level needs a quick finger): the hero starts walking
1.5 s after his last blocking pin is gone; an enemy sees the hero or the princess 4 units
along its floor, through pins and walls, so standing guards are kept more than 4 units from
them until the player acts; losing orders lose by the state they leave (a hazard left in the
way, a goal dropped in lava), never by a race.
"""

import json
import math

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

# ---------------------------------------------------------------- the layout

WALL = 4.1          # the frame walls' inner faces stand at x = -WALL and x = WALL
FRAME_X = 4.25      # the frame walls' centres
Y0 = -2.0           # the top of the main corridor's floor, where the hero usually starts
HERO_X = 3.4        # the hero's usual start, near the right wall
VIEW_X = 4.46       # a pin's rod and ring stay inside |x| <= VIEW_X: the camera sees |x| <= 4.5
# How far a pin's grip ring reaches beyond the rod's leading end (a rod 0.16 thick: the ring is
# 1.45 rod widths, set off three quarters of that, plus its stroke and outline).
RING_REACH = 0.45


def fit_in_view(x, length, lead):
    """A horizontal pin centred at x, `length` long, its grip ring at the end toward `lead` (+1
    right, -1 left), shortened at whichever end leaves the view, so that the player sees the
    whole pin and can grab its ring. Returns the new centre and length."""
    x0, x1 = x - length / 2.0, x + length / 2.0
    reach0 = RING_REACH if lead < 0 else 0.0
    reach1 = RING_REACH if lead > 0 else 0.0
    x0 = max(x0, -VIEW_X + reach0)
    x1 = min(x1, VIEW_X - reach1)
    if (x0, x1) == (x - length / 2.0, x + length / 2.0):
        return x, length
    return (x0 + x1) / 2.0, x1 - x0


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
        self.hint = ""  # the card shown when the level starts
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
            "components": [{"type": "ShapeRenderer", "shape": "box", "size": [2 * WALL, r2(rock_top - bottom)],
                            "style": "wall", "color": shade, "sortingOrder": 0}],
        })
        self.wall(-FRAME_X, (bottom + top) / 2.0, t, top - bottom, name="FrameL")
        self.wall(FRAME_X, (bottom + top) / 2.0, t, top - bottom, name="FrameR")
        if ceiling:
            self.wall(0, top - t / 2.0, 2 * WALL, t, name="Ceiling")
        self.floor(0, bottom + 0.2, 2 * WALL, 0.4, name="Bottom")

    # ---------------------------------------------------------------- pins
    def pin(self, name, direction, x, y, length, win=False, win2=False):
        """A pin at its centre, pulled `direction` ("up", "down", "left", "right"); `length`
        world units long along its axis."""
        if direction in ("left", "right"):
            x, length = fit_in_view(x, length, 1 if direction == "right" else -1)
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
        if axis == "h":
            lead = 1 if toward == "right" else -1
            for cx in (x, ox):
                if fit_in_view(cx, length, lead) != (cx, length):
                    raise ValueError("slider %s: its rod or ring leaves the view at x %.2f" % (name, cx))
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
        solution = {"type": "LevelSolution", "idea": self.idea, "solution": list(self.solution),
                    "losing": list(self.losing)}
        if self.hint:
            solution["hint"] = self.hint
        comps.append(solution)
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


# ---------------------------------------------------------------- shared builders


def hfloor(m, x0, x1, top, h=0.4, goal=True, name=None):
    return m.floor((x0 + x1) / 2.0, top - h / 2.0, x1 - x0, h, goal_ground=goal, name=name)


def block(m, x0, x1, y0, y1, name=None):
    return m.wall((x0 + x1) / 2.0, (y0 + y1) / 2.0, x1 - x0, y1 - y0, name=name)


def gate(m, name, x, bottom, top, win=True, win2=False, cap=True):
    """A pin standing across a corridor, pulled up out of it; a short block of wall above holds it."""
    m.pin(name, "up", x, (bottom + top) / 2.0, top - bottom + 0.1, win=win, win2=win2)
    if cap:
        block(m, x - 0.3, x + 0.3, top - 0.15, top + 0.45)


def shelf_pin(m, name, x0, x1, y, direction="right", win=False, win2=False):
    """A pin lying across x0..x1 at height y (its centre line), pulled sideways."""
    m.pin(name, direction, (x0 + x1) / 2.0, y, (x1 - x0) + 0.3, win=win, win2=win2)


def tank(m, x0, x1, bottom, top, pin_name, direction="right", t=0.2, win=False):
    """An open-topped box whose floor is a pin: what it holds falls when the pin goes."""
    block(m, x0 - t, x0, bottom - 0.1, top)
    block(m, x1, x1 + t, bottom - 0.1, top)
    shelf_pin(m, pin_name, x0 - 0.05, x1 + 0.05, bottom, direction, win=win)


def pit(m, x0, x1, bottom, top, t=0.25):
    """A pit under a corridor from x0 to x1, floor at `bottom`, rim at `top`."""
    block(m, x0 - t, x0, bottom - 0.3, top)
    block(m, x1, x1 + t, bottom - 0.3, top)
    hfloor(m, x0 - t, x1 + t, bottom, 0.3)


def basin(m, x0, x1, top, depth=0.3, run=1.1):
    """A shallow dip in a corridor from x0 to x1 with gentle sides the hero walks down and up
    (he climbs no step, only a gentle slope). Returns the bottom's x range."""
    b0, b1 = x0 + run, x1 - run
    m.slope(x0, top, b0, top - depth)
    hfloor(m, b0, b1, top - depth)
    m.slope(b1, top - depth, x1, top)
    return b0, b1


def lava_gap(m, gap_x, y0, pit_depth, lava_depth, lava_h):
    """A floor at y0 across the frame with a 1.4-wide gap at gap_x over a lava pit `pit_depth`
    deep, its lava `lava_depth` below the floor; returns the gap's edges."""
    g0, g1 = gap_x - 0.7, gap_x + 0.7
    hfloor(m, -WALL, g0, y0)
    hfloor(m, g1, WALL, y0)
    pit(m, g0, g1, y0 - pit_depth, y0 - 0.45)
    m.lava(gap_x, y0 - lava_depth, 1.3, lava_h, count_for(1.3, lava_h))
    return g0, g1


def count_for(w, h, density=1.0):
    """Fluid particles that fill a w x h box (particles 0.12 across, loosely packed)."""
    return max(8, int(w / 0.125 * h / 0.125 * 0.9 * density))


def ramp_goal(m, pin_name, x0, top0, x1, top1, goal="gold"):
    """A ramp from (x0, top0) down to (x1, top1) with the gold (or chest) near its top end held
    by a stopper pin: pulled, the stopper lets it roll down and off the end."""
    block(m, x0 - 0.3, x0 + 0.02, top0 - 0.3, top0 + 0.6)
    m.slope(x0, top0, x1, top1, 0.25)
    k = (top0 - top1) / (x1 - x0)
    gx = x0 + 0.3
    place_goal(m, goal, gx, top0 - k * 0.3 + 0.03)
    px = x0 + 0.62
    m.pin(pin_name, "up", px, top0 - k * 0.62 + 0.55, 1.1)
    block(m, px - 0.3, px + 0.3, top0 - k * 0.62 + 1.1, top0 - k * 0.62 + 1.45)


def place_goal(m, goal, x, floor_top):
    if goal == "chest":
        m.chest(x, floor_top + 0.02)
    elif goal == "princess":
        m.princess(x, floor_top, "right")
    else:
        m.gold(x, floor_top + 0.25)


def sling(m, pin_name, x, pin_y, drop, direction="left", length=1.6):
    """A chest in a sling of rope ("Cord" segments) hanging from a pin: it stays deadly while it
    touches only the rope, and falls when the pin flies out, the rope with it. The pin is kept
    inside the frame walls and its ring in view; the rope hangs at x wherever the pin's middle is."""
    m.tags.add("rope")
    lead = 1 if direction == "right" else -1
    lo, hi = -WALL + 0.1 + (RING_REACH if lead < 0 else 0), WALL - 0.1 - (RING_REACH if lead > 0 else 0)
    px = min(max(x, lo + length / 2.0), hi - length / 2.0)
    m.pin(pin_name, direction, px, pin_y, length)
    pin = m.pins[pin_name]
    s = length / PIN_LENGTH  # the pin's scale along its axis, which its children share
    d = direction if m.m > 0 else {"left": "right", "right": "left"}[direction]
    rot = -90 if d == "left" else 90

    def local(dx, dy):
        # world offset (dx, dy) from the pin's centre into the pin's rotated, scaled frame: its
        # y axis lies along the world's x
        r = math.radians(-rot)
        lx, ly = dx * math.cos(r) - dy * math.sin(r), dx * math.sin(r) + dy * math.cos(r)
        return [round(lx, 3), round(ly / s, 3)]

    seg = []
    cord = [0.72, 0.58, 0.38, 1]
    bottom = -drop - 0.55
    off = x - px
    for i, (dx, dy, w, h, solid) in enumerate((
            (off - 0.42, -drop / 2 - 0.1, 0.06, drop + 0.3, False),
            (off + 0.42, -drop / 2 - 0.1, 0.06, drop + 0.3, False),
            (off, bottom, 0.9, 0.08, True))):
        wx, wy = m.m * dx, dy
        lw, lh = (h, round(w / s, 3))  # a quarter turn swaps the sides; the axis is scaled
        comps = [{"type": "ShapeRenderer", "shape": "box", "size": [lw, lh], "color": cord, "sortingOrder": 9}]
        if solid:
            comps.insert(0, {"type": "BoxCollider", "size": [lw, lh], "friction": 0.0})
        seg.append({"name": "%sCord%d" % (pin_name, i + 1), "tag": "Cord", "position": local(wx, wy),
                    "components": comps})
    pin["children"] = seg
    node = m.chest(x, pin_y + bottom + 0.05)
    node["tag"] = "StoneDrop"


def wakeful(node):
    """Keeps a body from sleeping: goals, crates and boulders rest on their pins for as long as
    the player thinks, and must fall the moment the pin goes."""
    comps = node.setdefault("components", [])
    for c in comps:
        if c.get("type") == "RigidBody":
            c["canSleep"] = False
            return node
    comps.insert(0, {"type": "RigidBody", "canSleep": False})
    return node


def crate(m, x, y, w=0.6, h=0.6):
    """A movable crate on the "AllBoxMove" layer: enemies stop in front of it. Frictionless, so
    a pin flying out from under it cannot drag it onto a rim; kept from sleeping (see wakeful)."""
    m.tags.add("box")
    return m.add({
        "name": m.unique("Crate"),
        "layer": "AllBoxMove",
        "position": [m.X(x), round(y, 3)],
        "components": [
            {"type": "RigidBody", "bodyType": "Dynamic", "mass": 2, "fixedRotation": True, "canSleep": False},
            {"type": "BoxCollider", "size": [w, h], "friction": 0.0},
            {"type": "ShapeRenderer", "shape": "roundBox", "size": [w, h], "cornerRadius": 0.06,
             "color": [0.62, 0.44, 0.25, 1], "outlineColor": [0.3, 0.2, 0.1, 1], "outlineWidth": 0.05,
             "sortingOrder": 12},
        ],
    })


def water_tank(m, x0, x1, bottom, top, pin, direction="right", fill=0.45, slide=False):
    """A tank of water whose floor is `pin`, filled to `fill` of its height. With `slide` the
    floor is a sliding pin that slides aside (toward `direction`) instead of flying out."""
    if slide:
        t = 0.2
        block(m, x0 - t, x0, bottom - 0.1, top)
        block(m, x1, x1 + t, bottom - 0.1, top)
        w = x1 - x0 + 0.1
        m.slider(pin, "h", (x0 + x1) / 2, bottom, w, w + 0.3, direction)
    else:
        tank(m, x0, x1, bottom, top, pin, direction)
    h = (top - bottom) * fill
    m.water((x0 + x1) / 2, bottom + 0.15 + h / 2, x1 - x0 - 0.2, h, count_for(x1 - x0 - 0.1, h))


def lava_tank(m, x0, x1, bottom, top, pin, direction="right", fill=0.4):
    tank(m, x0, x1, bottom, top, pin, direction)
    h = (top - bottom) * fill
    m.lava((x0 + x1) / 2, bottom + 0.15 + h / 2, x1 - x0 - 0.2, h, count_for(x1 - x0 - 0.1, h))


def boulder_shelf(m, pin, x, y, direction="right", half=0.45, arms=0.7, size=None, chute_to=None):
    """A boulder on a short pin between two short lengths of wall, its pin's centre line at y; with
    `chute_to`, two thin walls guide its fall straight down to that height."""
    block(m, x - half - arms, x - half + 0.05, y - 0.1, y + 0.15)
    block(m, x + half - 0.05, x + half + arms, y - 0.1, y + 0.15)
    shelf_pin(m, pin, x - half, x + half, y, direction)
    wakeful(m.stone(x, y + 0.35 + ((size or 0.45) - 0.45) / 2, size=size))
    if chute_to is not None:
        block(m, x - half - 0.1, x - half + 0.02, chute_to, y - 0.2)
        block(m, x + half - 0.02, x + half + 0.1, chute_to, y - 0.2)


def gas_room(m, x0, x1, y_floor, y_top, n=3, sinking=True, time_fly=3, pin=None, direction="right"):
    """A closed room of gas; its floor is `pin` if given (sinking gas falls out when it goes)."""
    block(m, x0 - 0.2, x0, y_floor - 0.1, y_top)
    block(m, x1, x1 + 0.2, y_floor - 0.1, y_top)
    block(m, x0 - 0.2, x1 + 0.2, y_top, y_top + 0.25)
    if pin:
        shelf_pin(m, pin, x0 - 0.05, x1 + 0.05, y_floor, direction)
    step = (x1 - x0) / (n + 1)
    for i in range(n):
        m.gas(x0 + step * (i + 1), (y_floor + y_top) / 2, sinking=sinking, time_fly=time_fly)


def lava_dip(m, x0, x1, top=Y0, depth=0.35, run=0.9, trap=None, direction="left", lava=0.14):
    """A dip in the floor from x0 to x1 with lava at its bottom; with `trap`, a trapdoor pin
    spans it at floor level. Returns the bottom's x range."""
    b0, b1 = basin(m, x0, x1, top, depth=depth, run=run)
    m.lava((b0 + b1) / 2, top - depth + lava / 2 + 0.02, b1 - b0 + 0.5, lava, count_for(b1 - b0 + 0.5, lava))
    if trap:
        shelf_pin(m, trap, x0 - 0.1, x1 + 0.1, top - 0.12, direction)
        m.tags.add("trapdoor")
    m.tags.add("lava")
    return b0, b1


def goal_at(m, goal, x, floor_top, pins_first):
    """The level's goal at x on the floor: "gold", "chest", or "rope" (the chest hanging in a
    sling of "Cord" segments high over the spot; its pin must go before the hero walks)."""
    if goal == "rope":
        sling(m, "PinChest", x, floor_top + 3.4, 0.9, "left")
        wakeful(m.children[-1])
        pins_first.append("PinChest")
    else:
        place_goal(m, goal, x, floor_top)
        wakeful(m.children[-1])


def right_floor(m, x_from, decoy, x0=2.4, y0=Y0):
    """The hero's floor from x_from to the right wall; over a gas cellar it ends at x0, where
    the cellar's lid takes over."""
    hfloor(m, x_from, x0 if decoy == "rise" else WALL, y0)


def add_decoy(m, kind, x0=2.4, x1=4.05, y0=Y0):
    """A pocket of danger over (or under) the hero's start behind a pin that must stay:
    "lava" or "gas" (sinking) over him, "rise" (weightless gas) in a cellar under his floor,
    "rock" a boulder over him."""
    if not kind:
        return
    if kind == "lava":
        lava_tank(m, x0 + 0.2, x1, y0 + 2.6, y0 + 3.8, "PinLid", "right")
    elif kind == "gas":
        gas_room(m, x0 + 0.2, x1 - 0.05, y0 + 1.95, y0 + 3.1, n=3, sinking=True, pin="PinLid")
    elif kind == "rock":
        boulder_shelf(m, "PinLid", HERO_X, y0 + 3.2, "right", half=0.4, arms=0.5)
    elif kind == "rise":
        # the hero stands on the cellar's lid (see right_floor); weightless gas waits below
        shelf_pin(m, "PinLid", x0, x1, y0 - 0.08, "right")
        block(m, x0 - 0.2, x0, y0 - 1.8, y0 - 0.2)
        block(m, x0 - 0.2, x1, y0 - 2.0, y0 - 1.8)
        for i in range(3):
            m.gas(x0 + 0.4 + 0.5 * i, y0 - 1.1, sinking=False, time_fly=4)
    m.tags.add("never")
    m.losing = ["PinLid"]


def gas_chamber(m, c0, c1, pin, direction="right"):
    """A low chamber of weightless gas across the way from c0 to c1, its roof a pin pulled
    `direction`, a chimney above it.

    The roof hangs so low that even the smallest cloud pressed up against it reaches down into
    the hero's head height: shut, the gas is in the way. The clouds' first drift lasts a minute,
    so they rise straight up the chimney whenever the roof goes, however long the player
    thought first; a tumbling cloud could wander back down into the way."""
    # the chimney runs up to the ceiling, its walls hanging a little below the roof so that the
    # clouds pressed under it stay over the way
    block(m, c0 - 0.2, c0, Y0 + 1.25, 5.2)
    block(m, c1, c1 + 0.2, Y0 + 1.25, 5.2)
    shelf_pin(m, pin, c0 - 0.05, c1 + 0.05, Y0 + 1.45, direction)
    n = 3 if c1 - c0 > 1.6 else 2
    step = (c1 - c0) / n
    for i in range(n):
        m.gas(c0 + step * (i + 0.5), Y0 + 0.95, sinking=False, time_fly=60)
    return []
