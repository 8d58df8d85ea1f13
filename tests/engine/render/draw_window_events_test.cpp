/*
 * Feeds hand-made SDL events through the translation and routing that a real window would use, and
 * checks what comes out at the far end. An event is first translated with the window's size in
 * points and in drawable pixels, then the resulting window events are applied to the engine and
 * the draw system. Application notices and resizes are checked straight after sending, while
 * pointer and key state is read from Input after a frame has run. Each case or gesture builds its
 * own Window, so no focus, pause or pointer state carries over.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/render/draw_system.h"
#include "engine/render/sdl_events.h"
#include "engine/render/window_events.h"
#include "support/test_engine.h"

using testing_support::testData;
using testing_support::TestEngine;

namespace {

// Records the application notices it hears, in order.
class NoticeProbe : public eng::Component {
public:
    std::vector<std::string> heard;
    void onAppPause(bool p) override { heard.push_back(p ? "pause" : "resume"); }
    void onAppFocus(bool f) override { heard.push_back(f ? "focus" : "blur"); }
    void onAppQuit() override { heard.push_back("quit"); }
};

// The size fields data1 and data2 are left for the caller to fill in, as the resize test does.
SDL_Event windowEvent(Uint8 kind) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = kind;
    return e;
}
// Positions are window points with y down. The which argument names the mouse, and
// SDL_TOUCH_MOUSEID there marks an event that SDL made from a touch.
SDL_Event mouseButton(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    e.button.which = which;
    return e;
}
SDL_Event mouseMove(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.which = which;
    return e;
}
// SDL gives finger positions as fractions of the window from 0 to 1, not in points. The touch
// device is the same for all, so only the finger id tells two fingers apart.
SDL_Event finger(Uint32 type, float x, float y, SDL_FingerID id = 1) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.x = x;
    e.tfinger.y = y;
    e.tfinger.fingerId = id;
    e.tfinger.touchId = 7;
    return e;
}

// A 540 x 960 window whose drawing area is twice as dense, as on a high-density screen.
struct Window {
    // Members are built in the order they are declared: draw and router both need the engine, and
    // router needs draw, so this order must stay.
    TestEngine t{testData("engine/render/data")};
    eng::DrawSystem* draw = eng::DrawSystem::of(*t);
    eng::WindowEventRouter router{*t, *draw};
    NoticeProbe* probe = nullptr;
    eng::Vec2 points{540, 960}, drawable{1080, 1920};
    Window() {
        draw->setSurfaceSize(1080, 1920);
        probe = t->createObject("Probe")->addComponent<NoticeProbe>();
    }
    // One SDL event may become several window events or none. The two sizes are read at the moment
    // of sending, so a test that resizes must change them first.
    void send(const SDL_Event& e) {
        std::vector<eng::WindowEvent> out;
        eng::translateSdlEvent(e, points, drawable, out);
        for (auto& w : out) router.apply(w);
    }
};

}  // namespace

TEST(WindowEvents, WindowChangesReachEveryComponentAsApplicationNotices) {
    struct Case {
        const char* name;
        std::vector<SDL_Event> events;
        std::vector<std::string> heard;
        bool quits;
    };
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    const Case cases[] = {
        {"minimise and restore",
         {windowEvent(SDL_WINDOWEVENT_MINIMIZED), windowEvent(SDL_WINDOWEVENT_RESTORED)},
         {"pause", "resume"},
         false},
        {"hidden, then minimised too: one pause",
         {windowEvent(SDL_WINDOWEVENT_HIDDEN), windowEvent(SDL_WINDOWEVENT_MINIMIZED),
          windowEvent(SDL_WINDOWEVENT_SHOWN)},
         {"pause", "resume"},
         false},
        {"focus lost and back",
         {windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)},
         {"blur", "focus"},
         false},
        {"focus gained while focused says nothing", {windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)}, {}, false},
        {"close button", {windowEvent(SDL_WINDOWEVENT_CLOSE)}, {"quit"}, true},
        {"quit from the system, told once", {quit, windowEvent(SDL_WINDOWEVENT_CLOSE)}, {"quit"}, true},
        {"moving the window is nothing", {windowEvent(SDL_WINDOWEVENT_MOVED)}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window starts out focused and not paused, which the case about gaining focus while
        // focused depends on.
        Window w;
        for (const auto& e : c.events) w.send(e);
        // No frame is run after sending, so the notices have to be delivered while the events are
        // being applied.
        EXPECT_EQ(w.probe->heard, c.heard);
        EXPECT_EQ(w.t->quitRequested(), c.quits);
    }
}

TEST(WindowEvents, AResizeRefitsTheSurfaceAndTheView) {
    Window w;
    SDL_Event e = windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED);
    e.window.data1 = 800;
    e.window.data2 = 600;
    // The event carries the size in points, while the surface must follow the drawable size, here
    // twice as large each way.
    w.points = {800, 600};
    w.drawable = {1600, 1200};
    w.send(e);
    EXPECT_EQ(w.draw->surface().width(), 1600);
    EXPECT_EQ(w.draw->surface().height(), 1200);
    EXPECT_EQ(w.draw->view().h, 1200);
    // The view keeps 9:16 inside the wide surface: 1200 * 9 / 16 = 675, with the full height used.
    EXPECT_EQ(w.draw->view().w, 675);
}

TEST(WindowEvents, MouseAndTouchMakeTheSamePointerEvents) {
    // The same gesture by mouse and by finger: press at a quarter of the window, drag, release.
    auto run = [](bool touch) {
        Window w;
        auto* in = w.t->module<eng::Input>();
        std::vector<eng::PointerState> seen;
        auto frame = [&] {
            // Input is sampled after the frame, and the state is stored by value, so later frames
            // do not change what was seen.
            w.t->runFrames(1);
            seen.push_back(in->pointer());
        };
        // Both branches name the same place: 135 / 540 and 240 / 960 are each 0.25. The drag
        // likewise matches, with 270 / 540 = 0.5 and 720 / 960 = 0.75.
        if (touch)
            w.send(finger(SDL_FINGERDOWN, 0.25f, 0.25f));
        else
            w.send(mouseButton(SDL_MOUSEBUTTONDOWN, 135, 240));
        frame();
        if (touch)
            w.send(finger(SDL_FINGERMOTION, 0.5f, 0.75f));
        else
            w.send(mouseMove(270, 720));
        frame();
        if (touch)
            w.send(finger(SDL_FINGERUP, 0.5f, 0.75f));
        else
            w.send(mouseButton(SDL_MOUSEBUTTONUP, 270, 720));
        frame();
        // One more frame with no event also compares the state that follows the release.
        frame();
        return seen;
    };
    const auto mouse = run(false), touch = run(true);
    ASSERT_EQ(mouse.size(), touch.size());
    for (size_t i = 0; i < mouse.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        EXPECT_EQ(mouse[i].wentDown, touch[i].wentDown);
        EXPECT_EQ(mouse[i].held, touch[i].held);
        EXPECT_EQ(mouse[i].wentUp, touch[i].wentUp);
        EXPECT_NEAR(mouse[i].position.x, touch[i].position.x, 0.5f);
        EXPECT_NEAR(mouse[i].position.y, touch[i].position.y, 0.5f);
    }
    // Drawing pixels, y up from the view's bottom: a quarter in and three quarters up.
    EXPECT_TRUE(mouse[0].wentDown);
    // A quarter of 1080 is 270. Down the window a quarter of 1920 is 480, which counted up from
    // the bottom is 1920 - 480 = 1440.
    EXPECT_NEAR(mouse[0].position.x, 270, 0.5f);
    EXPECT_NEAR(mouse[0].position.y, 1440, 0.5f);
    // The drag ends three quarters down, at 1440 from the top, which is 480 from the bottom.
    EXPECT_NEAR(mouse[1].position.y, 480, 0.5f);
    EXPECT_TRUE(mouse[2].wentUp);
}

TEST(WindowEvents, OnlyTheFirstFingerPointsAndTouchesAreNotCountedTwiceAsMouse) {
    Window w;
    auto* in = w.t->module<eng::Input>();
    w.send(finger(SDL_FINGERDOWN, 0.25f, 0.25f, 1));
    w.send(finger(SDL_FINGERDOWN, 0.75f, 0.75f, 2));                        // a second finger is ignored
    w.send(mouseButton(SDL_MOUSEBUTTONDOWN, 400, 800, SDL_TOUCH_MOUSEID));  // SDL's copy of the touch
    w.send(mouseMove(400, 800, SDL_TOUCH_MOUSEID));
    w.t->runFrames(1);
    EXPECT_TRUE(in->pointer().wentDown);
    // 270 is the first finger's place. The second finger would have given 810, and the mouse copy
    // 400 * 2 = 800.
    EXPECT_NEAR(in->pointer().position.x, 270, 0.5f);
    w.send(finger(SDL_FINGERMOTION, 0.9f, 0.9f, 2));
    w.send(finger(SDL_FINGERUP, 0.9f, 0.9f, 2));
    w.t->runFrames(1);
    // Lifting the second finger must not release the pointer, nor may its drag move it; only the
    // first finger ends the press.
    EXPECT_TRUE(in->pointer().held);
    EXPECT_NEAR(in->pointer().position.x, 270, 0.5f);
    w.send(finger(SDL_FINGERUP, 0.3f, 0.3f, 1));
    w.t->runFrames(1);
    EXPECT_TRUE(in->pointer().wentUp);
}

TEST(WindowEvents, TheSpaceKeyArrivesByName) {
    Window w;
    SDL_Event down{};
    down.type = SDL_KEYDOWN;
    down.key.keysym.sym = SDLK_SPACE;
    SDL_Event repeat = down;
    repeat.key.repeat = 1;
    // No key-up is ever sent, so the key stays down through both frames.
    w.send(down);
    w.send(repeat);
    w.t->runFrames(1);
    auto* in = w.t->module<eng::Input>();
    EXPECT_TRUE(in->keyPressed("space"));
    // This frame brings no new event: a press is reported for one frame, while held lasts.
    w.t->runFrames(1);
    EXPECT_FALSE(in->keyPressed("space"));  // the held key's repeats are no new presses
    EXPECT_TRUE(in->keyHeld("space"));
}
