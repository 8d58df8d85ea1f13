#pragma once
#include <cstddef>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace levelcheck {

// One played order of an exhaustive run.
struct Run {
    std::vector<std::string> order;  // the pins in pull order (a sliding pin may come twice)
    std::string outcome;             // "win", "lose", "timeout" or "error"
    std::string detail;              // why, when the player says so
};

// What the exhaustive checker measured on one map, and the difficulty made of it.
struct MapFigures {
    int level = 0;
    std::string idea;
    int pins = 0;
    int sliders = 0;
    std::size_t orders = 0;       // every order played, the unpressable ones included
    std::size_t unpressable = 0;  // orders that name a pin no press can reach (a covered lesson pin)
    std::size_t wins = 0, losses = 0, undecided = 0, errors = 0;  // over the pressable orders
    std::size_t full = 0;                                         // pressable orders in which every pin is pulled
    std::size_t fullWins = 0, fullLosses = 0, fullUndecided = 0;
    std::size_t traps = 0;  // full orders lost only by their last pull
    int shortestWin = 0;    // pulls of the shortest winning order; 0: none wins
    double winShare = 0;    // fullWins / full
    double score = 0;       // difficultyScore()
};

// Counts a map's runs. A trap is a losing full order whose order without its last pull was
// played and did not lose: every pull looked right until the last.
MapFigures figuresOf(int level, const std::string& idea, const std::vector<std::string>& pins,
                     const std::vector<std::string>& sliding, const std::vector<Run>& runs);

// The difficulty of a map, 0 (every order wins at once) to 10:
//   10 x ( 0.50 (1 - w) + 0.20 min(p - 1, 5) / 5 + 0.15 min(s - 1, 5) / 5 + 0.15 min(4 t / f, 1) )
// w the winning share of full orders, p the pins, s the shortest winning order's pulls, t the
// traps among the f full orders.
double difficultyScore(const MapFigures& f);

// A chapter's medians.
struct ChapterFigures {
    int first = 0, last = 0;
    double medianWinShare = 0, medianScore = 0;
    std::size_t orders = 0, wins = 0, losses = 0, undecided = 0, errors = 0;
};
std::vector<ChapterFigures> chaptersOf(const std::vector<MapFigures>& maps, int size);
double median(std::vector<double> v);

// Writes levels.csv, levels.md and score.png (score against level, chapter medians) into dir.
bool writeReport(const std::filesystem::path& dir, const std::vector<MapFigures>& maps, std::string& error);

// Lays the pictures out small on one sheet, each numbered with its level, and writes it as PNG.
bool writeSheet(const std::filesystem::path& file, const std::vector<std::pair<int, std::filesystem::path>>& pictures,
                std::string& error);

}  // namespace levelcheck
