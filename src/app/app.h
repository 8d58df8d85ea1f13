#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "app/options.h"
#include "engine/audio/audio_backend.h"
#include "engine/core/engine.h"

namespace app {

// Builds an engine with every platform module the game needs, the game's types registered.
// `audio` plays the sound (the window's device); none: the null back end.
std::unique_ptr<eng::Engine> makeEngine(const Options& opt, std::unique_ptr<eng::AudioBackend> audio = nullptr);

// Called once per frame by the runners, after the frame (the demo driver, captures).
using FrameHook = std::function<void(eng::Engine&)>;

// Loads the --input script (refusing a bad one), loads the player record, builds the first scene
// and hands the script to the input module. False, with a message on stderr, when either fails.
bool startFirstScene(eng::Engine& engine, const Options& opt);

// The headless runner: fixed frame time, bounded by --frames/--seconds or a quit.
int runHeadless(const Options& opt, const std::vector<FrameHook>& hooks = {});

// Picks the window when a display is there, the headless run otherwise.
int runApp(const Options& opt);

std::string defaultContentDir();

}  // namespace app
