#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/widget.h"

namespace eng {

class Button;
class Slider;

// One widget to draw, in draw order, with its rect already fitted to the screen.
struct UiDrawItem {
    Widget* widget = nullptr;
    UiRect rect;      ///< screen pixels, y up
    Vec2 pixelScale;  ///< screen pixels per reference pixel of this widget (fit and transform scales)
    Color tint;       ///< multiplies the widget's colours: the animated poses of it and its parents
};

// The UI module: fits the reference area to the screen, lays widgets out, and turns pointer
// presses into button clicks in the input slot (after Input has sampled the frame).
class UiSystem : public EngineModule {
public:
    static constexpr float kRefWidth = 720;
    static constexpr float kRefHeight = 1280;

    explicit UiSystem(Engine& engine);
    /// The UiSystem of the running game, or nullptr.
    static UiSystem* current();

    /// Uniform fit of the reference area into the screen: min(w/720, h/1280), centred.
    float scale() const;
    Vec2 offset() const;  ///< screen pixels of the reference area's bottom-left corner
    Vec2 refToScreen(Vec2 ref) const;
    Vec2 screenToRef(Vec2 screen) const;

    /// The object's rect in reference pixels (see Widget for the rules).
    UiRect rectOf(const GameObject& obj) const;
    UiRect screenRectOf(const GameObject& obj) const;

    /// Every active widget, bottom first (canvas sortOrder, then hierarchy order: later draws on top).
    std::vector<UiDrawItem> drawList() const;
    /// The topmost active widget that blocks the pointer at a screen point, or nullptr.
    Widget* hitTest(Vec2 screen) const;
    /// The button a press at this point goes to: the hit widget's own or its nearest ancestor's.
    Button* buttonAt(Vec2 screen) const;
    /// Screen centre of the widget on the first active object of that name.
    std::optional<Vec2> widgetCenter(const std::string& objectName) const;

    void beginFrame(float dt) override;

private:
    Vec2 screenSize() const;

    Engine& engine_;
    Ref<Button> pressedButton_;
    Ref<Slider> draggedSlider_;
};

// Registers the widget types (Canvas, Image, Text, Slider, Button) and adds the UI module.
UiSystem& installUi(Engine& engine);

}  // namespace eng
