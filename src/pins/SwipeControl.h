#pragma once
#include "engine/core/object.h"
#include "engine/physics/physics_world.h"

class KeyControl;

// Reads the primary pointer for the pins: picks the pin under a press by a ray cast, keeps it
// in its held look while the pointer is down and, at the release, lets it go when the travel
// along its axis has the sign of its tag. Input is ignored while the settings panel is open.
class SwipeControl : public eng::Component {
public:
    eng::Vec2 startPos;                     // screen pixels of the last press
    eng::Vec2 endPos;                       // screen pixels of the last release
    eng::GameObject* trailSwipe = nullptr;  // the finger trail that follows the pointer

    // Press, hold and release, in that order, for this frame.
    void SwipeMove();

    void onUpdate() override { SwipeMove(); }

    // The pin object picked by the last press, or nullptr (for tests and the debug view).
    eng::GameObject* target() const;

    // What a press at this world point picks: the first hit of a cast outward from the world
    // origin through it, except that among pins whose touch areas hold the point the one drawn
    // nearest it wins, so a press on a pin's drawn bar always picks that pin.
    static eng::RaycastHit pickAt(eng::Engine& engine, eng::Vec2 world);

    // True for "KeyTop", "KeyBottom", "KeyLeft" and "KeyRight".
    static bool isPinTag(const std::string& tag);
    // Whether a travel (release minus press, screen pixels) releases a pin of that tag; the
    // axis component decides, zero counts as the right way.
    static bool acceptsTravel(const std::string& tag, eng::Vec2 travel);

private:
    bool settingsOpen() const;
    void press(eng::Vec2 screen);
    void hold(eng::Vec2 screen);
    void release(eng::Vec2 screen);
    KeyControl* targetKey() const;

    eng::Vec3 point;
    // The press's hit; the collider goes through a Ref so that a destroyed target reads empty.
    eng::RaycastHit hit;
    eng::Ref<eng::Collider> hitCollider;
    float forceMove = 0;
};
