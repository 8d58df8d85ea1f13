#pragma once
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace eng {

// One line of an input script.
struct ScriptEvent {
    enum class Verb { Down, Move, Up, Key, Tap, Pause, Resume, Blur, Focus, Quit };
    double time = 0;  ///< seconds from the script's start
    Verb verb = Verb::Down;
    bool world = false;  ///< pos is a world point, converted with the main camera when due
    Vec2 pos;            ///< down/move/up: screen pixels (y up) or world units
    std::string name;    ///< key: the key name; tap: the name of the object carrying the widget
    int line = 0;        ///< for messages
};

// Scripted input for headless runs, one event per line:
//   <seconds> down|move|up <x> <y>          screen pixels, y growing upward
//   <seconds> down|move|up world <x> <y>    world units
//   <seconds> key <name>                    press, and release on the next frame
//   <seconds> tap <object name>             press at the widget's centre, release on the next frame
//   <seconds> pause|resume|blur|focus|quit  application notices
// Blank lines and lines starting with # are skipped.
class InputScript {
public:
    /// The whole script or nothing: a bad line gives an error "file:line: what is wrong".
    static std::optional<InputScript> parse(const std::string& text, const std::string& fileName, std::string& error);
    // Streams the file line by line; refuses anything but a regular file of at most kMaxBytes.
    static std::optional<InputScript> load(const std::filesystem::path& file, std::string& error);
    static std::optional<InputScript> read(std::istream& in, const std::string& fileName, std::string& error);
    static constexpr std::uintmax_t kMaxBytes = 16u << 20;

    const std::vector<ScriptEvent>& events() const { return events_; }  ///< sorted by time
    const std::string& fileName() const { return file_; }

private:
    std::vector<ScriptEvent> events_;
    std::string file_;
};

}  // namespace eng
