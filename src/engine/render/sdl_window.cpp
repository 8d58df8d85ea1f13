/*
 * Opens an SDL window, turns its events into window events and puts finished surfaces on screen
 * through a streaming texture. open has to succeed first; before it is called, sizes and the
 * refresh rate come out as 0 and present returns at once. pollEvents measures the window and
 * passes each SDL event to translateSdlEvent, which works from the sizes it is given and needs no
 * window. Impl owns the SDL objects and releases them when the SdlWindow goes.
 */
#include "engine/render/sdl_window.h"

#include <SDL.h>

#include <algorithm>

#include "engine/render/sdl_events.h"

namespace eng {

void translateSdlEvent(const SDL_Event& ev, Vec2 windowPoints, Vec2 drawable, std::vector<WindowEvent>& out) {
    using K = WindowEvent::Kind;
    // Pixels per point on each axis: 1600 pixels over 800 points gives 2. A window of size 0 falls
    // back to 1 to avoid dividing by zero.
    const float sx = windowPoints.x > 0 ? drawable.x / windowPoints.x : 1.0f;
    const float sy = windowPoints.y > 0 ? drawable.y / windowPoints.y : 1.0f;
    WindowEvent w;
    switch (ev.type) {
        case SDL_QUIT:
            w.kind = K::Quit;
            out.push_back(w);
            return;
        case SDL_APP_WILLENTERBACKGROUND:
            w.kind = K::Hidden;
            out.push_back(w);
            return;
        case SDL_APP_DIDENTERFOREGROUND:
            w.kind = K::Shown;
            out.push_back(w);
            return;
        case SDL_WINDOWEVENT:
            switch (ev.window.event) {
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    w.kind = K::Hidden;
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    w.kind = K::Shown;
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    w.kind = K::FocusLost;
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    w.kind = K::FocusGained;
                    break;
                // SDL can send both events for one resize, so Resized may come twice with the same
                // size.
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    w.kind = K::Resized;
                    // data1/data2 are points; the drawing area follows at the same ratio.
                    w.width = static_cast<int>(static_cast<float>(ev.window.data1) * sx + 0.5f);
                    // Adding 0.5 rounds to the nearest pixel: 601 points at a ratio of 1.5 make
                    // 901.5, which becomes 902.
                    w.height = static_cast<int>(static_cast<float>(ev.window.data2) * sy + 0.5f);
                    break;
                case SDL_WINDOWEVENT_CLOSE:
                    w.kind = K::Quit;
                    break;
                default:
                    return;
            }
            out.push_back(w);
            return;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) return;
            w.kind = ev.type == SDL_MOUSEBUTTONDOWN ? K::PointerDown : K::PointerUp;
            w.pos = {static_cast<float>(ev.button.x) * sx, static_cast<float>(ev.button.y) * sy};
            w.pointerId = -1;
            out.push_back(w);
            return;
        case SDL_MOUSEMOTION:
            if (ev.motion.which == SDL_TOUCH_MOUSEID) return;
            w.kind = K::PointerMove;
            w.pos = {static_cast<float>(ev.motion.x) * sx, static_cast<float>(ev.motion.y) * sy};
            w.pointerId = -1;
            out.push_back(w);
            return;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
            w.kind =
                ev.type == SDL_FINGERDOWN ? K::PointerDown : (ev.type == SDL_FINGERUP ? K::PointerUp : K::PointerMove);
            // Finger positions are fractions of the window, so they scale by the pixel size and
            // not by sx and sy: 0.25 across 1600 pixels is 400.
            w.pos = {ev.tfinger.x * drawable.x, ev.tfinger.y * drawable.y};
            // Finger ids are unique per touch device only; fold the device in.
            w.pointerId = static_cast<long long>(ev.tfinger.fingerId) * 31 + static_cast<long long>(ev.tfinger.touchId);
            // Keeps a finger from passing for the mouse, whose events carry the id -1.
            if (w.pointerId == -1) w.pointerId = -2;
            out.push_back(w);
            return;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Holding a key makes SDL repeat SDL_KEYDOWN; just the first press goes through.
            if (ev.key.repeat) return;
            w.kind = ev.type == SDL_KEYDOWN ? K::KeyDown : K::KeyUp;
            // The name follows the keyboard layout, as it comes from the key's symbol and not its
            // position. Keys without a name give an empty string and are dropped.
            w.key = SDL_GetKeyName(ev.key.keysym.sym);
            if (w.key.empty()) return;
            out.push_back(w);
            return;
        default:
            return;
    }
}

struct SdlWindow::Impl {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int texW = 0, texH = 0;
    bool videoInit = false;

    // Goes from the inside out: the texture belongs to the renderer and the renderer draws into
    // the window, so each must go before its owner. The null checks allow for an open that stopped
    // halfway, and videoInit balances the counted SDL_InitSubSystem just when that succeeded.
    ~Impl() {
        if (texture) SDL_DestroyTexture(texture);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        if (videoInit) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        // The last user of the library lets it tidy up what it started on the side (its bus link).
        if (videoInit && SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    }
};

SdlWindow::SdlWindow() : impl_(std::make_unique<Impl>()) {}
SdlWindow::~SdlWindow() = default;

// Each failure returns with SDL's reason in error and leaves what was already made in impl_ for
// the destructor to release.
bool SdlWindow::open(const std::string& title, int width, int height, std::string& error) {
    // Mouse clicks that focus the window count as clicks; touches are not doubled as mouse events.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot start video: ") + SDL_GetError();
        return false;
    }
    impl_->videoInit = true;
    // On a screen too small for the asked size the window shrinks, keeping its shape.
    SDL_Rect usable{};
    // The height is capped at 92 percent of the usable area and the width follows: 720 x 1280 on
    // 1080 usable rows becomes 558 x 993.
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 && height > usable.h * 92 / 100) {
        const int h = usable.h * 92 / 100;
        width = std::max(1, width * h / height);
        height = h;
    }
    impl_->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                     SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!impl_->window) {
        error = std::string("cannot open the window: ") + SDL_GetError();
        return false;
    }
    SDL_SetWindowMinimumSize(impl_->window, 180, 320);
    impl_->renderer = SDL_CreateRenderer(impl_->window, -1, SDL_RENDERER_ACCELERATED);
    // Without an accelerated driver, drawing falls back to software before giving up.
    if (!impl_->renderer) impl_->renderer = SDL_CreateRenderer(impl_->window, -1, SDL_RENDERER_SOFTWARE);
    if (!impl_->renderer) {
        error = std::string("cannot draw into the window: ") + SDL_GetError();
        return false;
    }
    return true;
}

bool SdlWindow::isOpen() const { return impl_->window != nullptr && impl_->renderer != nullptr; }

void SdlWindow::drawableSize(int& w, int& h) const {
    w = h = 0;
    if (impl_->renderer) SDL_GetRendererOutputSize(impl_->renderer, &w, &h);
}

int SdlWindow::refreshRate() const {
    if (!impl_->window) return 0;
    SDL_DisplayMode mode{};
    if (SDL_GetWindowDisplayMode(impl_->window, &mode) != 0) return 0;
    return mode.refresh_rate > 0 ? mode.refresh_rate : 0;
}

// Both sizes are read once and serve the whole batch. Only the first event may be waited for; the
// loop then drains the queue without blocking.
void SdlWindow::pollEvents(std::vector<WindowEvent>& out, int timeoutMs) {
    if (!impl_->window) return;
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(impl_->window, &ww, &wh);
    drawableSize(dw, dh);
    const Vec2 points{static_cast<float>(ww), static_cast<float>(wh)};
    const Vec2 drawable{static_cast<float>(dw), static_cast<float>(dh)};
    SDL_Event ev;
    bool got = timeoutMs > 0 ? SDL_WaitEventTimeout(&ev, timeoutMs) != 0 : SDL_PollEvent(&ev) != 0;
    while (got) {
        translateSdlEvent(ev, points, drawable, out);
        got = SDL_PollEvent(&ev) != 0;
    }
}

void SdlWindow::present(const gfx::Surface& s) {
    if (!isOpen() || s.width() <= 0 || s.height() <= 0) return;
    // The texture is kept between frames and remade when the surface's size changes. A failed
    // creation leaves it null, so the next call tries again.
    if (!impl_->texture || impl_->texW != s.width() || impl_->texH != s.height()) {
        if (impl_->texture) SDL_DestroyTexture(impl_->texture);
        impl_->texture = SDL_CreateTexture(impl_->renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING,
                                           s.width(), s.height());
        impl_->texW = s.width();
        impl_->texH = s.height();
        if (!impl_->texture) return;
    }
    // The last argument is the length of a row in bytes, at four bytes per pixel: a surface 100
    // wide has rows of 400.
    SDL_UpdateTexture(impl_->texture, nullptr, s.data(), s.width() * 4);
    SDL_RenderClear(impl_->renderer);
    SDL_RenderCopy(impl_->renderer, impl_->texture, nullptr, nullptr);
    SDL_RenderPresent(impl_->renderer);
}

}  // namespace eng
