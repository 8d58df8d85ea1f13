// A swipe the wrong way is refused so that a player sees and hears it: the pin shakes by about
// ten pixels either way at the 720 x 1280 reference and a short buzz plays.
#include <algorithm>
#include <cmath>

#include "app/solution_player.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio_system.h"
#include "engine/render/rig.h"
#include "engine/render/rig_poser.h"
#include "pins/pin_play.h"

namespace {
using namespace pin_play;
using eng::Vec2;

int refusals() {
    int n = 0;
    for (auto& s : eng::AudioSystem::current()->nullBackend()->ofKind(eng::AudioNotice::Kind::OneShot))
        n += s.clip == "audio/refuseKey";
    return n;
}

// Pixels the pin's drawing is moved by its animator's pose now, on a 1280 pixel tall view.
float shakePixels(eng::GameObject& pin) {
    const eng::AnimView v = eng::animViewOf(pin);
    const eng::RigLibrary::Entry* lib = eng::RigLibrary::shared().of(v.controller);
    if (!lib || v.state < 0 || static_cast<size_t>(v.state) >= lib->clips.size()) return 0;
    const eng::ObjectPose op = lib->clips[static_cast<size_t>(v.state)].sampleObject(v.clipTime);
    const eng::Transform& t = v.animator->transform();
    const Vec2 world = t.transformPoint(op.offset) - t.transformPoint({0, 0});
    const float ppu = 1280.0f / (eng::Camera::main()->orthographicSize * 2);
    return world.length() * ppu;
}

struct RefusalCase {
    const char* pin;
    Vec2 wrongWay;
};
const RefusalCase kRefusals[] = {
    {"Pin1", {1, 0}},   // pulled to the left
    {"Key2", {0, -1}},  // pulled up
};

}  // namespace

TEST(Refusal, AWrongSwipeShakesThePinVisiblyAndBuzzes) {
    for (const RefusalCase& c : kRefusals) {
        SCOPED_TRACE(c.pin);
        Play p(Options{.level = 1, .tutorial = 2, .storedTutorial = 2, .layers = {}});
        p.start("PlayGame");  // the game's own scene and first map
        eng::GameObject* pin = p.obj(c.pin);
        ASSERT_NE(pin, nullptr);
        std::optional<Vec2> at;
        for (int i = 0; i < 300 && !(at = app::pressPointOf(p.e(), *pin)); ++i) p.frames(1);
        ASSERT_TRUE(at);
        const int before = refusals();
        p.swipe(*at, *at + c.wrongWay * 1.2f);
        ASSERT_EQ(stateOf(pin), "keymovefalse");
        EXPECT_EQ(refusals(), before + 1);
        float peak = 0;
        for (int f = 0; f < 30; ++f) {
            peak = std::max(peak, shakePixels(*pin));
            p.frames(1);
        }
        EXPECT_GE(peak, 11.0f) << "a shake of a few pixels goes unseen";
        EXPECT_LE(peak, 14.0f) << "a shake, not a jump";
        p.seconds(0.5f);
        EXPECT_NEAR(shakePixels(*pin), 0, 0.01f) << "back at rest after the shake";
    }
}
