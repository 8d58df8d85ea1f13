#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/render/surface.h"
#include "engine/render/window_events.h"

namespace eng {

// The browser's window: a canvas that fills the page. Presents the drawing module's surface and
// hands out the page's events already translated: the touches and the mouse on the canvas (the
// page never scrolls or zooms under them), keys, the tab hidden or shown, focus, size changes.
// Nothing of the browser shows outside this pair of files.
class WebWindow {
public:
    WebWindow() = default;
    ~WebWindow();
    WebWindow(const WebWindow&) = delete;
    WebWindow& operator=(const WebWindow&) = delete;

    /// Takes over the canvas of that CSS selector ("#canvas"); false with a message when the page
    /// has none.
    bool open(const std::string& canvasSelector, std::string& error);
    /// Pixels of the drawing area: the canvas's size on the page times the screen's pixel ratio,
    /// held to at most maxPixels in all (a phone's dense screen would cost more to draw than it shows).
    void drawableSize(int& width, int& height) const;

    /// Appends every event that arrived since the last call (a size change comes as Resized).
    void pollEvents(std::vector<WindowEvent>& out);
    /// Called from inside the page's event when the tab is being hidden or left, after the events
    /// are queued: the page may be gone before the next frame, so whatever must be kept is kept now.
    void setOnLeaving(std::function<void()> f) { onLeaving_ = std::move(f); }
    /// Shows the surface on the canvas (it is normally made at drawableSize()): the pixels in the
    /// box it marked changed since the last present, or all of them when the canvas needs it.
    void present(const gfx::Surface& s);

    /// Used by the page's event callbacks.
    void queue(WindowEvent e) { pending_.push_back(std::move(e)); }
    void leaving();
    Vec2 toDrawable(double cssX, double cssY) const;

private:
    void measure();

    std::string selector_;
    std::vector<WindowEvent> pending_;
    std::function<void()> onLeaving_;
    int maxPixels_ = 720 * 1280;
    int width_ = 0, height_ = 0;  ///< drawing pixels
    double cssW_ = 0, cssH_ = 0;  ///< the canvas on the page, CSS pixels
    bool hiddenSent_ = false;
    bool open_ = false;
};

}  // namespace eng
