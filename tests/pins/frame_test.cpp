// A pin flying out past a character carries him along, but never through the frame wall: a
// hero pushed out of the frame could neither reach a goal nor be lost, and the level would
// never end.
#include <algorithm>

#include "pins/PinShape.h"
#include "pins/pin_play.h"

namespace {
using namespace pin_play;
using eng::Vec2;

TEST(Frame, AFlyingPinDoesNotPushTheHeroThroughTheWall) {
    Play p({.level = 11});
    p.start();
    ASSERT_NE(p.hero(), nullptr);
    const float wallInside = -2.9f + 0.15f;
    const float heroHalf = 0.25f;
    auto pusher = PinShape::of(*p.obj("Pusher"));
    ASSERT_TRUE(pusher);
    p.swipe(pusher->centre, pusher->centre + Vec2{-1.5f, 0});
    ASSERT_TRUE(p.key("Pusher")->canMove);
    float leftmost = pos(&p.hero()->gameObject()).x;
    for (int i = 0; i < 120; ++i) {
        p.frames(1);
        leftmost = std::min(leftmost, pos(&p.hero()->gameObject()).x);
    }
    EXPECT_FALSE(p.obj("Pusher")->activeSelf()) << "the pin has flown out";
    EXPECT_GE(leftmost, wallInside + heroHalf - 0.02f);
}

}  // namespace
