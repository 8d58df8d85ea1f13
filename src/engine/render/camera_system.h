#pragma once
#include <vector>

#include "engine/core/engine.h"

namespace eng {

class Camera;
class Renderer;

// Keeps the active cameras and runs the view test (left-every-camera's-view notices) in the
// view-test slot of the frame.
class CameraSystem : public EngineModule {
public:
    explicit CameraSystem(Engine& engine);

    /// Active, enabled cameras in the order they became active.
    const std::vector<Camera*>& cameras() const { return cameras_; }
    Camera* mainCamera() const;
    /// Every shown renderer (see Renderer::isShown), in hierarchy order.
    std::vector<Renderer*> shownRenderers() const;

    /// With no active camera the test is skipped: nothing has left a view that does not exist.
    void viewTest() override;

    /// Used by Camera.
    void cameraEnabled(Camera& c);
    void cameraDisabled(Camera& c);
    /// Used by Renderer: the enabled renderers on active objects.
    void rendererEnabled(Renderer& r);
    void rendererDisabled(Renderer& r);
    size_t enabledRendererCount() const { return renderers_.size(); }
    ~CameraSystem() override;

private:
    Engine& engine_;
    std::vector<Camera*> cameras_;
    std::vector<Renderer*> renderers_;
    long long tests_ = 0;
    /// Scratch of the view test, kept between frames.
    struct Seen {
        GameObject* object;
        Renderer* renderer;
        bool inView;
    };
    std::vector<Seen> seen_;
};

// Registers Camera and Renderer and adds the CameraSystem module; "world" script events
// convert through the main camera from then on.
CameraSystem& installRender(Engine& engine);

}  // namespace eng
