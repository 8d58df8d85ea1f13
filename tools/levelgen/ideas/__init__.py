"""The puzzle ideas, grouped by the mechanic they are about. Importing the package fills the
catalogue (registry.IDEAS)."""

from ideas import chains, combos, gas, guards, lessons, princess, routes, slides, stones, water_lava  # noqa: F401
from ideas.registry import IDEAS  # noqa: F401
