"""The catalogue of puzzle ideas: each a builder of one map, named, with the trick it asks the
player to see in one line."""

IDEAS = {}


class Idea:
    def __init__(self, name, build, trick):
        self.name = name
        self.build = build
        self.trick = trick


def idea(trick):
    """Registers the builder under its own name with its trick."""

    def register(fn):
        if fn.__name__ in IDEAS:
            raise ValueError("idea %s is defined twice" % fn.__name__)
        IDEAS[fn.__name__] = Idea(fn.__name__, fn, trick)
        return fn

    return register
