#pragma once
#include <string>
#include <vector>

#include "engine/core/object.h"

// On the root of a map: the order of pins that wins it and, where the map has one, an order
// that loses, both by pin object name. The level checker and the headless demo play them; the
// game itself reads only the hint. A sliding pin may appear twice (pulled open, pulled back).
class LevelSolution : public eng::Component {
public:
    std::vector<std::string> solution;  // pins in pull order; playing them wins the level
    std::vector<std::string> losing;    // an order that loses; empty when every order wins
    std::string idea;                   // the puzzle the map is built on, for the checker's report
    std::string hint;                   // one-line card shown at the level's start; empty for none
};

// Registers LevelSolution with the reflection registry ("solution", "losing", "idea", "hint").
void registerLevelSolution();
