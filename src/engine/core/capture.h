#pragma once
#include <filesystem>
#include <functional>

namespace eng {

// Screen captures to PNG files. The render module installs the writer; without one (a run
// with nothing drawn) a capture request fails with a log line.
namespace capture {
// Writes the current screen at `scale` times its resolution; true when the file was written.
using Writer = std::function<bool(const std::filesystem::path& file, int scale)>;
void setWriter(Writer writer);
bool hasWriter();
bool saveScreen(const std::filesystem::path& file, int scale = 1);
}  // namespace capture

}  // namespace eng
