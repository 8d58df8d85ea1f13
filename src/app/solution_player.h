#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace eng {
class Engine;
class GameObject;
}  // namespace eng

namespace app {

struct Options;

// Plays a level of the real play scene headless by swiping its pins in a given order through
// the input module, as a player would: press on the middle of the pin's drawn bar, travel
// toward its grip, release. Shared by the level checker and the app's --demo.

enum class Outcome { Win, Lose, Timeout, Error };
const char* outcomeName(Outcome o);

struct PullPlan {
    std::vector<std::string> pins;  // pin object names, in pull order
    float settle = 1.0f;            // game seconds from the map's arrival to the first press
    float pause = 1.0f;             // game seconds from one pull's release to the next press
    float timeout = 30.0f;          // game seconds after the last pull without a result = Timeout;
                                    // a pin that cannot be pressed for as long also ends in Timeout
    // Frames a player comes late: entry i delays pull i by that many frames after its settle or
    // pause (a missing entry: none). No player presses on the frame a stored order assumes.
    std::vector<int> lateFrames;
};

struct PlayResult {
    Outcome outcome = Outcome::Error;
    double seconds = 0;  // game seconds from the map's arrival to the result
    int pulled = 0;      // pulls made before the result
    std::string detail;  // what went wrong (Error), or what decided the level
};

// What a map holds for the player: its pins and the orders stored on it (LevelSolution).
struct MapInfo {
    std::vector<std::string> pins;     // every pin of the map, in hierarchy order
    std::vector<std::string> sliding;  // those of them that slide (they can be pulled back)
    std::vector<std::string> solution;
    std::vector<std::string> losing;
    std::string idea;
    bool hasSolution = false;  // the map carries a LevelSolution
    // The narrowest pin's touch area across, in pixels of the 720 x 1280 screen; 0 without pins.
    float narrowestTouch = 0;
};

struct PlayerConfig {
    std::string contentDir;          // empty: the game's content
    std::string dataDir;             // empty: a scratch folder per play, removed afterwards
    std::string scene = "PlayGame";  // the scene that loads the map of DataParam::currentlevel
    std::uint64_t seed = 1;
    float frameTime = 1.0f / 60.0f;  // the headless frame time
    // Called after every frame of a play (captures, a debug view).
    std::function<void(eng::Engine&)> onFrame;
    // Called before every frame (benchmarks time and profile the frame between the two).
    std::function<void(eng::Engine&)> beforeFrame;
    // Benchmarks: build the scene as the game's loading panel does (parsed in the background,
    // built in the hand-over at the end of a played frame) instead of before the first frame,
    // and go on playing this many game seconds after the result (the panels that follow it).
    bool sceneByHandOver = false;
    float playOn = 0;
    // Start as a player does: the main menu, its Play button, the loading panel; the map has
    // arrived when the play scene is active with its map. The player has done the lesson and has
    // hearts to spare. Without it the play scene is loaded directly.
    bool fromMenu = false;
};

// Loads the level's map in the play scene and reads its pins and stored orders.
// nullopt with a message when the scene or the map does not load.
std::optional<MapInfo> inspectLevel(const PlayerConfig& cfg, int level, std::string& error);

// Plays one order on a fresh engine and play scene; level is 1..125.
PlayResult playLevel(const PlayerConfig& cfg, int level, const PullPlan& plan);

// Where a player presses the pin: the middle of its drawn bar, in world units, when a press
// there picks this pin at the moment; nullopt when it does not (covered, off screen, under a
// button, given to another pin).
std::optional<eng::Vec2> pressPointOf(eng::Engine& engine, eng::GameObject& pin);
// Why the middle of the pin's bar cannot be pressed now, or "" (and the world point in `at`).
std::string pressProblem(eng::Engine& engine, eng::GameObject& pin, eng::Vec2* at = nullptr);
// The screen direction a player swipes the pin: toward its grip, the way its tag pulls it (a
// sliding pin back from its stop: the way its tag now says). nullopt, with the reason, when the
// grip is drawn against the pull or the pin has no drawing.
std::optional<eng::Vec2> swipeDirectionOf(eng::Engine& engine, eng::GameObject& pin, std::string* problem = nullptr);

// The headless demo: plays levels 1..levels with their stored solutions and prints each result.
// Returns 0 when every level was won.
int runDemo(const PlayerConfig& cfg, int levels);
// The same for the command line's --demo N (content and data folders, seed).
int runDemo(const Options& opt);

}  // namespace app
