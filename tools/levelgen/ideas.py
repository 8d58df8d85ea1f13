"""The puzzle ideas. Each builds one map from a few parameters on a mapkit.Map."""

from mapkit import Map


def tutorial(m: Map, gold_x=-2.6):
    """Two pins: one bars the hero's way, one holds the gold up on a shelf."""
    m.comment = "The lesson: pull the pin under the gold, then the one in the hero's way."
    m.frame()
    m.floor(0, -2.2, 8.4, 0.4)                       # top at -2.0
    m.hero(2.8, -2.0, facing="left")
    m.pin("Pin1", "left", gold_x + 0.3, 0.3, 2.2)    # the gold's shelf
    m.wall(gold_x - 1.2, 0.9, 1.4, 0.2)
    m.gold(gold_x, 0.7)
    m.pin("Key2", "up", 0.8, -0.6, 2.8, win=True)    # bars the corridor
    m.wall(0.8, 1.25, 0.6, 0.9)
    m.extra_components.append({"type": "TutorialManager", "key2": m.ref("Key2"), "maskKey2": m.ref("Mask"),
                               "handTuto1": m.ref("Hand1"), "handTuto2": m.ref("Hand2")})
    m.add({"name": "Mask", "position": [m.X(0.8), -0.6],
           "components": [{"type": "BoxCollider", "size": [1.0, 3.0], "isTrigger": True}]})
    m.add({"name": "Hand1", "position": [m.X(gold_x + 0.3), -0.3],
           "components": [{"type": "ShapeRenderer", "shape": "circle", "size": [0.5, 0.5],
                           "color": [1, 1, 1, 0.85], "sortingOrder": 30}]})
    m.add({"name": "Hand2", "active": False, "position": [m.X(0.8), -1.3],
           "components": [{"type": "ShapeRenderer", "shape": "circle", "size": [0.5, 0.5],
                           "color": [1, 1, 1, 0.85], "sortingOrder": 30}]})
    m.solution = ["Pin1", "Key2"]
    m.losing = []


def stone_first(m: Map, stone_x=-0.4):
    """A boulder rests on a pin above the corridor: drop it first, let it land, then open the way."""
    m.comment = "Drop the boulder before the hero walks under it."
    m.frame()
    m.floor(0, -2.2, 8.4, 0.4)
    m.hero(3.0, -2.0, facing="left")
    m.gold(-3.2, -1.75)
    m.wall(stone_x - 1.0, 1.6, 1.0, 0.3)
    m.wall(stone_x + 1.0, 1.6, 1.0, 0.3)
    m.pin("PinStone", "right", stone_x, 1.6, 1.4)
    m.stone(stone_x, 1.98)
    m.pin("PinWay", "up", 1.8, -0.6, 2.8, win=True)
    m.wall(1.8, 1.3, 0.6, 1.0)
    m.solution = ["PinStone", "PinWay"]
    m.losing = ["PinWay", "PinStone"]
