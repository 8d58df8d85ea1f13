#pragma once
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"

class KeyControl;
class KeyMoveTarget;
namespace eng {
class ShapeRenderer;
}

// Shows a sliding pin for what it is: at the start it lays a rail under the pin from one stop
// to the other, the stops marked at its ends, and puts a double-headed grip on the pin, so a
// player sees it slides both ways instead of coming out.
class SlideRail : public eng::Component {
public:
    // The rail and the grip of a slide, made and laid out but not attached yet, with what they
    // were laid out from. Their drawings are added on the main thread, which counts the
    // components added to the engine's objects.
    struct Parts {
        Parts();
        ~Parts();
        Parts(const Parts&) = delete;
        Parts& operator=(const Parts&) = delete;

        std::unique_ptr<eng::GameObject> rail, grip;
        eng::GameObject* railParent = nullptr;  // the pin's parent
        eng::GameObject* pin = nullptr;
        eng::Vec3 railPosition;
        float railRotation = 0;
        eng::Vec3 gripLocalPosition;
        eng::Vec2 railSize, gripSize;
        int railOrder = 0, gripOrder = 0;

        // Every transform the layout read, up to the top of its tree, and the pin's drawing.
        struct Seen {
            const eng::GameObject* object;
            eng::Vec3 position, scale;
            float rotation;
        };
        std::vector<Seen> seen;
        const eng::GameObject *point1 = nullptr, *point2 = nullptr;
        const KeyControl* keyobj = nullptr;
        const eng::ShapeRenderer* drawing = nullptr;
        eng::WeakLife drawingLife;
        eng::Vec2 drawingSize, drawingOffset;
        int drawingHandleEnd = 0;

        // Whether the slide, its pin, its stops and everything above them stand as they stood.
        bool stillFits(const KeyMoveTarget& slide) const;
    };

    // Makes the rail and the grip for the slide where it stands; nullptr when it lacks a stop,
    // a pin or the pin's drawing. It reads the slide's tree and changes nothing in it, so a map
    // built ahead of its level lays its rails out off the main thread (KeyMoveTarget::prepare).
    static std::unique_ptr<Parts> layOut(const KeyMoveTarget& slide);
    // Parts laid out ahead, used at the start if nothing they were laid out from has moved.
    void useLaidOut(std::unique_ptr<Parts> parts) { ahead_ = std::move(parts); }
    // Whether the start attached parts laid out ahead rather than making its own.
    bool usedLaidOut() const { return usedLaidOut_; }

    void onStart() override;

private:
    bool built_ = false;
    bool usedLaidOut_ = false;
    std::unique_ptr<Parts> ahead_;
};
