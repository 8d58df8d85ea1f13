#pragma once

// When the level in play is over, and the release order of its pins: the one place every
// character, hazard, pin and the level checker asks.
namespace rules {

// Won or lost for good: the level state is Win or Lose.
bool decided();
// The outcome is known even if the state has not caught up: decided, or the hero has touched a
// goal, or the gold is lost and the delayed loss is counting. From here on no pin answers a
// swipe and none moves.
bool outcomeKnown();

// Loses the level unless it has been decided already; true when this call lost it.
bool loseLevel();
// Wins the level unless it has been decided already; true when this call won it. A level won
// once is paid once: a second goal touched changes nothing.
bool winLevel();

// Every pin of the map's blocking list is gone (no map, or an empty list: nothing blocks).
bool winningPinsGone();
// The map has an alternative blocking list and every pin of it is gone.
bool alternativePinsGone();

}  // namespace rules
