#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
    bool headless = false;
    bool headlessForced = false;      // --headless given (not only "no display")
    std::optional<long long> frames;  // stop after this many frames
    std::optional<double> seconds;    // stop after this much game time
    std::string scene = "MainMenu";
    std::string dataDir;
    std::string contentDir;
    std::uint64_t seed = 1;
    std::string inputFile;       // scripted input
    std::string ads = "always";  // none | always | random
    bool events = false;         // print analytics event names
    std::string capture;         // PNG of the last frame
    double captureEvery = 0;
    std::string captureDir;
    bool demo = false;  // play the first levels with their stored solutions
    int demoLevels = 5;
    bool help = false;
    int fps = 0;         // 0: the game's own request
    bool stats = false;  // print the frame-time distribution when the run ends
};

// The ranges of the numeric flags (a run longer than the largest is a typo).
constexpr long long kMaxFrames = 100'000'000;
constexpr double kMaxSeconds = 1'000'000;
constexpr double kMinCaptureEvery = 0.001;
constexpr int kMaxFps = 1000;

// Parses argv; on a bad flag returns nullopt with a message in error.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error);
std::string usage();

}  // namespace app
