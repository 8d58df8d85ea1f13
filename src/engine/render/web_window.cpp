#include "engine/render/web_window.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace eng {

namespace {

using K = WindowEvent::Kind;

// The canvas's pixels are replaced in one call, only those in the box that changed since the last
// present (the canvas keeps the rest). The image object is kept while the pixels stay at the same
// place in memory and the same size; a new one, a resized canvas or a restored context (a phone
// may drop a hidden page's canvas) gets every pixel.
EM_JS(void, web_window_present, (const char* selector, const void* pixels, int w, int h, int cx, int cy, int cw, int ch), {
    const c = document.querySelector(UTF8ToString(selector));
    if (!c) return;
    let whole = false;
    if (c.width !== w || c.height !== h) {
        c.width = w;
        c.height = h;
        whole = true;
    }
    let s = c.pinfoldPresent;
    if (!s || s.ptr !== pixels || s.w !== w || s.h !== h || s.buffer !== HEAPU8.buffer) {
        const view = new Uint8ClampedArray(HEAPU8.buffer, pixels, w * h * 4);
        s = c.pinfoldPresent = { ptr: pixels, w: w, h: h, buffer: HEAPU8.buffer,
                                 ctx: c.getContext("2d"), image: new ImageData(view, w, h) };
        whole = true;
    }
    if (!c.pinfoldWatched) {
        c.pinfoldWatched = true;
        c.addEventListener("contextrestored", () => { c.pinfoldLost = true; });
    }
    if (c.pinfoldLost) {
        c.pinfoldLost = false;
        whole = true;
    }
    if (whole)
        s.ctx.putImageData(s.image, 0, 0);
    else if (cw > 0 && ch > 0)
        s.ctx.putImageData(s.image, 0, 0, cx, cy, cw, ch);
    if (!Module.pinfoldFirstPresent) Module.pinfoldFirstPresent = performance.now();
});

WebWindow* self(void* user) { return static_cast<WebWindow*>(user); }

EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void* user) {
    WebWindow* w = self(user);
    K kind = type == EMSCRIPTEN_EVENT_TOUCHSTART ? K::PointerDown
             : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? K::PointerMove
                                                  : K::PointerUp;
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        WindowEvent ev;
        ev.kind = kind;
        ev.pos = w->toDrawable(static_cast<double>(t.clientX), static_cast<double>(t.clientY));
        // Finger ids start at 0 in the page; -1 is the mouse's.
        ev.pointerId = static_cast<long long>(t.identifier) + 1;
        w->queue(ev);
    }
    // Handled: no scrolling, zooming or mouse events made up from the touch.
    return EM_TRUE;
}

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void* user) {
    WebWindow* w = self(user);
    if (e->button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE) return EM_FALSE;
    WindowEvent ev;
    ev.kind = type == EMSCRIPTEN_EVENT_MOUSEDOWN ? K::PointerDown
              : type == EMSCRIPTEN_EVENT_MOUSEUP ? K::PointerUp
                                                 : K::PointerMove;
    ev.pos = w->toDrawable(static_cast<double>(e->clientX), static_cast<double>(e->clientY));
    ev.pointerId = -1;
    w->queue(ev);
    return type == EMSCRIPTEN_EVENT_MOUSEMOVE ? EM_FALSE : EM_TRUE;
}

// The names the desktop's keys go by ("Escape", "Space", "Return", "A").
std::string keyName(const EmscriptenKeyboardEvent* e) {
    std::string k = e->key;
    if (k == " ") return "Space";
    if (k == "Enter") return "Return";
    if (k == "Esc") return "Escape";
    if (k.size() == 1 && k[0] >= 'a' && k[0] <= 'z') return std::string(1, static_cast<char>(k[0] - 'a' + 'A'));
    return k;
}

EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* e, void* user) {
    if (e->repeat) return EM_FALSE;
    WindowEvent ev;
    ev.kind = type == EMSCRIPTEN_EVENT_KEYDOWN ? K::KeyDown : K::KeyUp;
    ev.key = keyName(e);
    self(user)->queue(ev);
    return EM_FALSE;
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
    WebWindow* w = self(user);
    if (e->hidden) {
        w->leaving();
    } else {
        WindowEvent shown;
        shown.kind = K::Shown;
        w->queue(shown);
        WindowEvent focus;
        focus.kind = K::FocusGained;
        w->queue(focus);
    }
    return EM_FALSE;
}

EM_BOOL onFocus(int type, const EmscriptenFocusEvent*, void* user) {
    WindowEvent ev;
    ev.kind = type == EMSCRIPTEN_EVENT_BLUR ? K::FocusLost : K::FocusGained;
    self(user)->queue(ev);
    return EM_FALSE;
}

const char* onUnload(int, const void*, void* user) {
    self(user)->leaving();
    return nullptr;  // no "leave this page?" question
}

}  // namespace

WebWindow::~WebWindow() {
    if (!open_) return;
    emscripten_html5_remove_all_event_listeners();
}

bool WebWindow::open(const std::string& canvasSelector, std::string& error) {
    selector_ = canvasSelector;
    double w = 0, h = 0;
    if (emscripten_get_element_css_size(selector_.c_str(), &w, &h) != EMSCRIPTEN_RESULT_SUCCESS) {
        error = "the page has no canvas '" + selector_ + "'";
        return false;
    }
    const char* c = selector_.c_str();
    emscripten_set_touchstart_callback(c, this, EM_FALSE, onTouch);
    emscripten_set_touchmove_callback(c, this, EM_FALSE, onTouch);
    emscripten_set_touchend_callback(c, this, EM_FALSE, onTouch);
    emscripten_set_touchcancel_callback(c, this, EM_FALSE, onTouch);
    emscripten_set_mousedown_callback(c, this, EM_FALSE, onMouse);
    // Moves and the release are followed outside the canvas, so a drag off its edge still ends.
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, onMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, onMouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, onKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, onKey);
    emscripten_set_visibilitychange_callback(this, EM_FALSE, onVisibility);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, onFocus);
    emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, onFocus);
    emscripten_set_beforeunload_callback(this, onUnload);
    open_ = true;
    measure();
    return true;
}

void WebWindow::measure() {
    double w = 0, h = 0;
    emscripten_get_element_css_size(selector_.c_str(), &w, &h);
    cssW_ = std::max(1.0, w);
    cssH_ = std::max(1.0, h);
    double ratio = emscripten_get_device_pixel_ratio();
    if (!(ratio > 0)) ratio = 1;
    const double cap = std::sqrt(static_cast<double>(maxPixels_) / (cssW_ * cssH_));
    ratio = std::min(ratio, std::max(cap, 0.25));
    width_ = std::max(1, static_cast<int>(std::lround(cssW_ * ratio)));
    height_ = std::max(1, static_cast<int>(std::lround(cssH_ * ratio)));
}

void WebWindow::drawableSize(int& width, int& height) const {
    width = width_;
    height = height_;
}

Vec2 WebWindow::toDrawable(double cssX, double cssY) const {
    return {static_cast<float>(cssX * width_ / cssW_), static_cast<float>(cssY * height_ / cssH_)};
}

void WebWindow::leaving() {
    // Hiding a tab is the page's loss of focus: the game pauses and saves, as it does on a phone
    // when another app comes to the front.
    if (!hiddenSent_) {
        hiddenSent_ = true;
        WindowEvent focus;
        focus.kind = K::FocusLost;
        queue(focus);
        WindowEvent hidden;
        hidden.kind = K::Hidden;
        queue(hidden);
    }
    if (onLeaving_) onLeaving_();
}

void WebWindow::pollEvents(std::vector<WindowEvent>& out) {
    for (auto& e : pending_) {
        if (e.kind == K::Shown) hiddenSent_ = false;
        out.push_back(std::move(e));
    }
    pending_.clear();
    // The page has no reliable resize event on every phone (the address bar comes and goes), so
    // the canvas is measured each frame; it is cheap.
    const int w = width_, h = height_;
    measure();
    if (w != width_ || h != height_) {
        WindowEvent r;
        r.kind = K::Resized;
        r.width = width_;
        r.height = height_;
        out.push_back(r);
    }
}

void WebWindow::present(const gfx::Surface& s) {
    if (s.width() <= 0 || s.height() <= 0) return;
    const gfx::IRect changed = s.takeChanged();
    web_window_present(selector_.c_str(), s.data(), s.width(), s.height(), changed.x, changed.y, changed.w, changed.h);
}

}  // namespace eng
