#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/render/surface.h"
#include "engine/render/window_events.h"

namespace eng {

// The desktop window: presents the drawing module's surface (uploaded as a texture each frame)
// and hands out the window's events already translated. Nothing of the windowing library shows
// outside this pair of files and sdl_events.h.
class SdlWindow {
public:
    SdlWindow();
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    /// A resizable window of width x height (screen points); false with a message when there is
    /// no display to open it on.
    bool open(const std::string& title, int width, int height, std::string& error);
    bool isOpen() const;
    /// Pixels of the drawing area (larger than the window's points on high-density screens).
    void drawableSize(int& width, int& height) const;
    /// The display's refresh rate in Hz; 0 when it does not say.
    int refreshRate() const;

    /// Appends every pending event; waits up to timeoutMs for the first when there is none yet
    /// (0: does not wait).
    void pollEvents(std::vector<WindowEvent>& out, int timeoutMs = 0);
    /// Shows the surface, stretched to the drawing area (it is normally made at that size).
    void present(const gfx::Surface& s);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
