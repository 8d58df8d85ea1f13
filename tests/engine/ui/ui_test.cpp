/*
 * Drives the UI system through a test engine and checks layout, pointer routing, button bindings,
 * sliders and typed component lookup. The fixture builds a canvas and a counter object, and its
 * buttons point at that counter. A press goes from the input module through an engine frame to the
 * widget under the pointer, then to its button and on to the named operation, and what the counter
 * recorded tells which button was reached. The fixture's tests give points in the 720x1280
 * reference area and convert them with refToScreen. A frame has to run after a pointer change
 * before its effect is checked.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "support/test_engine.h"

using testing_support::testData;
using testing_support::TestEngine;

namespace {

// The target of the test buttons: counts what the bindings call.
class Counter : public eng::Component {
public:
    // Hit adds 1 and HitBy its argument, so tests give competing buttons different amounts and
    // read from the total which of them was pressed.
    int hits = 0;
    // Calls in order, with the argument, which also tells HitBy(1) from Hit although both add 1 to
    // hits.
    std::vector<std::string> calls;
    void Hit() {
        ++hits;
        calls.push_back("Hit");
    }
    void HitBy(int n) {
        hits += n;
        calls.push_back("HitBy:" + std::to_string(n));
    }
    // Makes both methods callable by the names that bindings use: "Counter.Hit" reaches Hit and
    // "Counter.HitBy:3" reaches HitBy(3). SetUp runs this before each fixture test, so the same
    // type is registered repeatedly in one process.
    static void registerType() {
        eng::registry().component<Counter>("Counter").op("Hit", &Counter::Hit).op("HitBy", &Counter::HitBy);
    }
};

// Compares the lower-left corner and the size to within 0.001, as scaled layouts go through float
// arithmetic. The text in what names the table case when a check fails inside a loop.
void expectRect(const eng::UiRect& r, eng::Vec2 min, eng::Vec2 size, const std::string& what) {
    EXPECT_NEAR(r.min.x, min.x, 1e-3) << what;
    EXPECT_NEAR(r.min.y, min.y, 1e-3) << what;
    EXPECT_NEAR(r.size.x, size.x, 1e-3) << what;
    EXPECT_NEAR(r.size.y, size.y, 1e-3) << what;
}

// GoogleTest makes a new fixture object for each test, so engine, canvas and counter start fresh.
// The raw pointers refer to things that live in the engine held by t, and are good only as long as
// it is.
class UiTest : public ::testing::Test {
protected:
    // Registers the counter type before an object receives one. A missing module ends the set-up
    // through ASSERT, and GoogleTest then skips the test body, which would otherwise use a null
    // pointer.
    void SetUp() override {
        Counter::registerType();
        input = t->module<eng::Input>();
        ui = t->module<eng::UiSystem>();
        ASSERT_NE(input, nullptr);
        ASSERT_NE(ui, nullptr);
        logic = t->createObject("Logic")->addComponent<Counter>();
        canvas = t->createObject("Canvas");
        canvas->addComponent<eng::Canvas>();
    }

    // A button in the middle of the reference area bound to the counter.
    eng::Button* makeButton(const std::string& name, const std::string& binding, eng::GameObject* parent = nullptr,
                            eng::Vec2 pos = {}) {
        // Without a parent the button goes on the fixture's canvas. With pos left at zero its
        // 200x100 image covers x 260 to 460 and y 590 to 690, around the point that center()
        // converts.
        eng::GameObject* o = t->createObject(name, parent ? parent : canvas);
        auto* img = o->addComponent<eng::Image>();
        img->size = {200, 100};
        img->pos = pos;
        auto* b = o->addComponent<eng::Button>();
        // The binding text names only a component and an operation; the object they are looked up
        // on comes from target, so a button needs both.
        b->target.reset(&logic->gameObject());
        b->onClick = binding;
        return b;
    }

    // Presses on one frame and releases on the next, at screen points.
    void click(eng::Vec2 at, eng::Vec2 release) {
        // Each pointer change gets its own frame, so that press and release reach the UI system as
        // two steps and a release elsewhere counts as a drag.
        input->pointerDown(at.x, at.y);
        t->frame(1.0f / 60);
        input->pointerUp(release.x, release.y);
        t->frame(1.0f / 60);
    }
    void click(eng::Vec2 at) { click(at, at); }
    eng::Vec2 center() const { return ui->refToScreen({360, 640}); }

    TestEngine t{testData("engine/ui/data")};
    eng::Input* input = nullptr;
    eng::UiSystem* ui = nullptr;
    Counter* logic = nullptr;
    eng::GameObject* canvas = nullptr;
};

TEST_F(UiTest, LayoutFitsTheReferenceAreaIntoAnyScreen) {
    // A caption hung from the top edge, an icon in its lower-left corner, a bar filling it.
    auto* cap = t->createObject("Caption", canvas)->addComponent<eng::Text>();
    // The pivot is placed at the anchor, a fraction of the parent's rect, plus pos. Here the
    // anchor is (360, 1280), pos moves it down to (360, 1200), and the default centre pivot puts
    // the corner of the 400x80 rect at (160, 1160).
    cap->anchor = {0.5f, 1};
    cap->pos = {0, -80};
    cap->size = {400, 80};
    auto* icon = t->createObject("Icon", &cap->gameObject())->addComponent<eng::Image>();
    icon->anchor = {0, 0};
    // With anchor and pivot both in the lower-left corner, pos is simply the gap between the two
    // corners: (160, 1160) + (10, 5) = (170, 1165).
    icon->pivot = {0, 0};
    icon->pos = {10, 5};
    icon->size = {20, 20};
    auto* bar = t->createObject("Bar", &cap->gameObject())->addComponent<eng::Image>();
    // For a stretched widget, size is added to the parent's size instead of replacing it: 400 - 20
    // by 80 - 40 gives 380x40, centred in the caption with its corner at (170, 1180).
    bar->stretch = true;
    bar->size = {-20, -40};

    // Reference rects do not depend on the screen.
    expectRect(cap->rect(), {160, 1160}, {400, 80}, "caption");
    expectRect(icon->rect(), {170, 1165}, {20, 20}, "icon");
    expectRect(bar->rect(), {170, 1180}, {380, 40}, "bar");

    struct Case {
        float w, h;
        float scale;
        eng::Vec2 offset;
    };
    // The scale is the smaller of width / 720 and height / 1280, and the space left over is split
    // evenly between two sides. For 1440x1440 that is min(2, 1.125) = 1.125; the area becomes 810
    // wide, which leaves (1440 - 810) / 2 = 315 on the left.
    const Case cases[] = {
        {720, 1280, 1, {0, 0}},     // the reference screen
        {360, 640, 0.5f, {0, 0}},   // same shape, smaller
        {1080, 1280, 1, {180, 0}},  // wider: bars left and right
        {720, 1920, 1, {0, 320}},   // taller: bars top and bottom
        {1440, 1440, 1.125f, {315, 0}},
    };
    for (const Case& c : cases) {
        const std::string what = std::to_string(int(c.w)) + "x" + std::to_string(int(c.h));
        // No frame runs between this and the checks, so scale, offset and screen rects have to
        // follow a new screen size at once.
        input->setScreenSize(c.w, c.h);
        EXPECT_NEAR(ui->scale(), c.scale, 1e-5) << what;
        EXPECT_NEAR(ui->offset().x, c.offset.x, 1e-3) << what;
        EXPECT_NEAR(ui->offset().y, c.offset.y, 1e-3) << what;
        expectRect(cap->screenRect(), {c.offset.x + 160 * c.scale, c.offset.y + 1160 * c.scale},
                   {400 * c.scale, 80 * c.scale}, what);
        // A point with fractions: the round trip has to bring them back, so neither conversion may
        // round to whole pixels.
        eng::Vec2 p{123.5f, 987.25f};
        eng::Vec2 back = ui->screenToRef(ui->refToScreen(p));
        EXPECT_NEAR(back.x, p.x, 1e-3) << what;
        EXPECT_NEAR(back.y, p.y, 1e-3) << what;
        // The draw list carries the same rect and the scale for font sizes.
        bool found = false;
        // The list also holds the caption's icon and bar, so the caption is picked out by its
        // widget. If it were missing, the loop alone would check nothing; found turns that into a
        // failure.
        for (const auto& item : ui->drawList())
            if (item.widget == cap) {
                found = true;
                expectRect(item.rect, cap->screenRect().min, cap->screenRect().size, what + " draw list");
                EXPECT_NEAR(item.pixelScale.y, c.scale, 1e-5) << what;
            }
        EXPECT_TRUE(found) << what;
    }
}

TEST_F(UiTest, TransformScaleAndPositionMoveTheRectAndItsChildren) {
    auto* panel = t->createObject("Panel", canvas)->addComponent<eng::Image>();
    panel->size = {200, 100};
    auto* child = t->createObject("Child", &panel->gameObject())->addComponent<eng::Image>();
    // The child's top-right corner is pinned to the panel's, which ends up at (590, 655). Its
    // 50x20 is scaled to 100x10, so its lower-left corner is (490, 645).
    child->anchor = {1, 1};
    child->pivot = {1, 1};
    child->size = {50, 20};
    // The transform acts on top of the widget's own size and pos: 200x100 becomes 400x50 about
    // (390, 630), which puts the corner at (190, 605).
    panel->transform().setLocalScale({2, 0.5f, 1});
    panel->transform().setLocalPosition({30, -10, 0});
    // Pivot at the centre (360, 640) moved by (30, -10); size scaled about it.
    expectRect(panel->rect(), {190, 605}, {400, 50}, "panel");
    // The child keeps the top-right corner and is scaled with its parent.
    expectRect(child->rect(), {490, 645}, {100, 10}, "child");
}

// A binding reads "Component.Operation" with an optional ":int". Blanks around the parts are
// dropped, so " A.B : -2 " gives A, B and -2. Both names have to be present with a single dot
// between them, and a colon must be followed by a whole number that fits an int, so 1.5 and
// 99999999999 are refused rather than cut short.
TEST(ButtonBindingParse, AcceptsOperationWithOptionalIntAndRejectsTheRest) {
    struct Case {
        const char* text;
        bool ok;
        const char* comp;
        const char* op;
        std::optional<int> arg;
    };
    const Case cases[] = {
        {"GameController.BtnHome", true, "GameController", "BtnHome", std::nullopt},
        {"RateGame.BtnSlectStar:4", true, "RateGame", "BtnSlectStar", 4},
        {" A.B : -2 ", true, "A", "B", -2},
        {"", false, "", "", std::nullopt},
        {"BtnHome", false, "", "", std::nullopt},
        {".BtnHome", false, "", "", std::nullopt},
        {"A.", false, "", "", std::nullopt},
        {"A.B.C", false, "", "", std::nullopt},
        {"A.B:", false, "", "", std::nullopt},
        {"A.B:x", false, "", "", std::nullopt},
        {"A.B:1.5", false, "", "", std::nullopt},
        {"A.B:99999999999", false, "", "", std::nullopt},
    };
    for (const Case& c : cases) {
        std::string err;
        auto b = eng::ButtonBinding::parse(c.text, err);
        // ASSERT rather than EXPECT, because the checks at the end of the loop read through b and
        // need it to hold a value.
        ASSERT_EQ(b.has_value(), c.ok) << "'" << c.text << "'";
        if (!c.ok) {
            EXPECT_FALSE(err.empty()) << c.text;
            continue;
        }
        EXPECT_EQ(b->component, c.comp);
        EXPECT_EQ(b->operation, c.op);
        EXPECT_EQ(b->arg, c.arg) << c.text;
    }
}

TEST_F(UiTest, ClickCallsTheBoundOperationWithOrWithoutItsInt) {
    auto* plain = makeButton("BtnPlain", "Counter.Hit");
    click(center());
    EXPECT_EQ(logic->calls, std::vector<std::string>{"Hit"});
    // Both buttons lie at the same place, so the first is switched off to leave the second alone
    // under the pointer. The counter keeps its earlier entry.
    plain->gameObject().setActive(false);
    makeButton("BtnStar", "Counter.HitBy:3");
    click(center());
    EXPECT_EQ(logic->calls, (std::vector<std::string>{"Hit", "HitBy:3"}));
}

TEST_F(UiTest, BadBindingsLogAnErrorNamingTheButtonAndCallNothing) {
    // In order: an operation that does not exist, one without the int it needs, one given an int
    // it does not take, a component the target lacks, and two texts that do not parse.
    const char* bad[] = {"Counter.Nope", "Counter.HitBy", "Counter.Hit:2", "Missing.Hit", "Counter", "Counter.Hit:x"};
    for (const char* binding : bad) {
        auto* b = makeButton("BtnBad", binding);
        // Capturing starts after the button is made, so the message has to come from the click
        // itself. It must carry the object's path, by which the button can be found in a scene.
        eng::LogCapture log;
        click(center());
        EXPECT_TRUE(log.contains("Canvas/BtnBad")) << binding;
        EXPECT_EQ(logic->hits, 0) << binding;
        b->gameObject().setActive(false);
    }
    // A target destroyed after the scene was built.
    auto* b = makeButton("BtnOrphan", "Counter.Hit");
    eng::GameObject* other = t->createObject("Other");
    other->addComponent<Counter>();
    b->target.reset(other);
    // A frame runs between destroying the target and clicking. By then the target has to read as
    // missing, so that click() returns false and logs it.
    t->destroy(other);
    t->frame(1.0f / 60);
    eng::LogCapture log;
    EXPECT_FALSE(b->click());
    EXPECT_TRUE(log.contains("no target"));
}

TEST_F(UiTest, PressAndReleaseMustBothLandOnTheButton) {
    makeButton("Btn", "Counter.Hit");
    // The button ends at y = 690, so a point at y = 900 is well clear of it.
    eng::Vec2 off = ui->refToScreen({360, 900});
    click(center(), off);  // dragged off before the release
    click(off, center());  // pressed elsewhere
    EXPECT_EQ(logic->hits, 0);

    // While held over it the button shows its pressed look; moved off, it does not.
    auto* b = canvas->find("Btn")->getComponent<eng::Button>();
    // One press is followed through leaving and returning. It stays with the button while the
    // pointer is away, so coming back shows the pressed look again, and the release there counts
    // as exactly one click.
    input->pointerDown(center().x, center().y);
    t->frame(1.0f / 60);
    EXPECT_TRUE(b->pressed());
    input->pointerMove(off.x, off.y);
    t->frame(1.0f / 60);
    EXPECT_FALSE(b->pressed());
    input->pointerMove(center().x, center().y);
    t->frame(1.0f / 60);
    EXPECT_TRUE(b->pressed());
    input->pointerUp(center().x, center().y);
    t->frame(1.0f / 60);
    EXPECT_FALSE(b->pressed());
    EXPECT_EQ(logic->hits, 1);
}

TEST_F(UiTest, TheTopmostActiveWidgetTakesThePress) {
    // Both at the centre: the later one draws on top.
    auto* under = makeButton("Under", "Counter.HitBy:1");
    auto* over = makeButton("Over", "Counter.HitBy:10");
    EXPECT_EQ(ui->buttonAt(center()), over);
    click(center());
    EXPECT_EQ(logic->hits, 10);

    over->gameObject().setActive(false);
    EXPECT_EQ(ui->buttonAt(center()), under);
    click(center());
    EXPECT_EQ(logic->hits, 11);

    // A panel over the button shields it; a caption or a see-through image does not.
    eng::GameObject* cover = t->createObject("Cover", canvas);
    auto* shield = cover->addComponent<eng::Image>();
    shield->stretch = true;
    // Stretched with no size difference, the cover takes up the whole canvas rect and so lies over
    // the button.
    shield->size = {0, 0};
    click(center());
    EXPECT_EQ(logic->hits, 11);
    // With catchesPointer cleared the image lets presses through, and the text added next does so
    // without any setting, so the button below counts again.
    shield->catchesPointer = false;
    cover->addComponent<eng::Text>();
    click(center());
    EXPECT_EQ(logic->hits, 12);
    cover->setActive(false);

    // An icon inside the button passes the press to it.
    auto* icon = t->createObject("Icon", &under->gameObject())->addComponent<eng::Image>();
    icon->size = {40, 40};
    // hitTest returns the widget that was hit, while buttonAt goes on from it to the button it
    // belongs to, so the two differ over an icon.
    EXPECT_EQ(ui->hitTest(center()), icon);
    EXPECT_EQ(ui->buttonAt(center()), under);

    // A button that is not interactable takes the press and does nothing.
    under->interactable = false;
    click(center());
    EXPECT_EQ(logic->hits, 12);
}

TEST_F(UiTest, AHigherCanvasSortOrderIsOnTopWhateverTheSceneOrder) {
    eng::GameObject* popup = t->createObject("PopupCanvas");
    popup->addComponent<eng::Canvas>()->sortOrder = 5;
    auto* top = makeButton("Top", "Counter.HitBy:7", popup);
    // Created after the popup canvas, so later in scene order, but on the lower canvas.
    eng::GameObject* lowCanvas = t->createObject("LowCanvas");
    lowCanvas->addComponent<eng::Canvas>();
    makeButton("Low", "Counter.HitBy:1", lowCanvas);
    EXPECT_EQ(ui->buttonAt(center()), top);
    click(center());
    EXPECT_EQ(logic->hits, 7);
}

// A press goes to the blocking widget drawn on top at its point, wherever it lands: canvases of
// equal and different orders, panels nested and scaled, a disabled image, a hidden panel and a
// see-through caption over everything.
TEST_F(UiTest, EveryPressGoesToTheBlockingWidgetDrawnOnTop) {
    auto image = [&](const std::string& name, eng::GameObject* parent, eng::Vec2 pos, eng::Vec2 size) {
        auto* img = t->createObject(name, parent)->addComponent<eng::Image>();
        img->pos = pos;
        img->size = size;
        return img;
    };
    image("Back", canvas, {0, 0}, {600, 900});
    eng::GameObject* popup = t->createObject("Popup");
    popup->addComponent<eng::Canvas>()->sortOrder = 5;
    eng::GameObject* panel = &image("Panel", popup, {-100, 100}, {300, 300})->gameObject();
    panel->transform().setLocalScale({1.5f, 0.5f, 1});
    // At 400 high in a parent 300 high, it sticks out above and below the panel. Points there have
    // to find the child although they miss its parent.
    image("InPanel", panel, {40, 0}, {100, 400});
    eng::GameObject* tie = t->createObject("SameOrder");
    tie->addComponent<eng::Canvas>()->sortOrder = 5;
    image("Tie", tie, {50, 50}, {200, 200});
    // This image and the hidden one after it would cover nearly the whole area if they counted.
    // One has its component disabled, the other its object inactive, and neither may take a press.
    image("Off", tie, {0, 0}, {700, 1200})->setEnabled(false);
    eng::GameObject* hidden = &image("Hidden", popup, {0, 0}, {700, 1200})->gameObject();
    hidden->setActive(false);
    auto* caption = t->createObject("Caption", tie)->addComponent<eng::Text>();
    caption->stretch = true;
    image("Low", canvas, {120, -200}, {200, 200});

    int hits = 0;
    // Walks a grid of 49 by 86 points over the reference area and compares hitTest at each with an
    // answer worked out from the draw list alone.
    for (float x = 0; x <= 720; x += 15)
        for (float y = 0; y <= 1280; y += 15) {
            const eng::Vec2 at = ui->refToScreen({x, y});
            eng::Widget* drawnOnTop = nullptr;
            // The list runs from back to front, so the last blocking item that contains the point
            // is the one seen on top. Rects and point are both in screen units.
            for (const eng::UiDrawItem& item : ui->drawList())
                if (item.widget->blocksPointer() && item.rect.contains(at)) drawnOnTop = item.widget;
            ASSERT_EQ(ui->hitTest(at), drawnOnTop) << x << ", " << y;
            hits += drawnOnTop != nullptr;
        }
    // Guards against an empty pass: with nothing drawn, null would equal null at every point.
    EXPECT_GT(hits, 100) << "the fixture covers the screen with widgets";
}

TEST_F(UiTest, HidingAHeldButtonDropsThePress) {
    auto* b = makeButton("Btn", "Counter.Hit");
    input->pointerDown(center().x, center().y);
    t->frame(1.0f / 60);
    b->gameObject().setActive(false);
    t->frame(1.0f / 60);
    // The button is shown again before the release, so the pointer goes up over a visible button.
    // The press was already given up in the frame when it was hidden, and no click may follow.
    b->gameObject().setActive(true);
    input->pointerUp(center().x, center().y);
    t->frame(1.0f / 60);
    EXPECT_EQ(logic->hits, 0);
    EXPECT_FALSE(b->pressed());
}

TEST_F(UiTest, InteractableSliderFollowsThePointerAndAProgressBarDoesNot) {
    auto* s = t->createObject("Bar", canvas)->addComponent<eng::Slider>();
    s->size = {400, 40};
    s->minValue = 0;
    s->maxValue = 3;
    s->value = 1;
    // The bar spans x 160 to 560, so 460 is 300 / 400 = 0.75 along it, and with a range of 0 to 3
    // the value becomes 2.25.
    eng::Vec2 at = ui->refToScreen({160 + 300, 640});  // three quarters along
    click(at);
    // A slider is not interactable unless told so, which is what makes it a progress bar: the
    // click leaves its value alone.
    EXPECT_FLOAT_EQ(s->value, 1);
    s->interactable = true;
    click(at);
    EXPECT_NEAR(s->value, 2.25f, 1e-4);
    // setValue clamps to the range, here 7 to 3. Writing the field directly does not, so
    // normalizedValue has to clamp for itself.
    s->setValue(7);
    EXPECT_FLOAT_EQ(s->value, 3);
    EXPECT_FLOAT_EQ(s->normalizedValue(), 1);
    s->value = -4;  // set directly, still drawn within the bar
    EXPECT_FLOAT_EQ(s->normalizedValue(), 0);
}

TEST(UiScene, WidgetsComeFromSceneFilesWithTheirFieldsAndBindings) {
    // Registered before the load, because the scene's Logic object carries a Counter and the
    // loader can only make component types it knows by name.
    Counter::registerType();
    TestEngine t{testData("engine/ui/data")};
    ASSERT_TRUE(t->loadSceneNow("Menu"));
    auto* ui = t->module<eng::UiSystem>();
    eng::GameObject* cv = t->find("Canvas");
    ASSERT_NE(cv, nullptr);
    auto* txt = cv->find("TxtLevel")->getComponent<eng::Text>();
    ASSERT_NE(txt, nullptr);
    EXPECT_EQ(txt->text, "Level 1");
    EXPECT_FLOAT_EQ(txt->fontSize, 48);
    EXPECT_EQ(txt->alignment(), eng::TextAlign::Center);
    expectRect(txt->rect(), {160, 1160}, {400, 80}, "caption");
    auto* hearts = cv->find("Hearts")->getComponent<eng::Slider>();
    ASSERT_NE(hearts, nullptr);
    EXPECT_FLOAT_EQ(hearts->normalizedValue(), 2.0f / 3);
    EXPECT_FALSE(hearts->interactable);
    auto* img = cv->find("BtnPlay")->getComponent<eng::Image>();
    EXPECT_EQ(img->sprite, "button_green");
    EXPECT_FLOAT_EQ(img->cornerRadius, 12);

    // The button shares the image's rect: a press on its icon reaches the counter.
    eng::Vec2 iconAt = ui->screenRectOf(*cv->find("BtnPlay/Icon")).center();
    auto* in = t->module<eng::Input>();
    in->pointerDown(iconAt.x, iconAt.y);
    t->frame(1.0f / 60);
    in->pointerUp(iconAt.x, iconAt.y);
    t->frame(1.0f / 60);
    // One press gives 5 where Hit would give 1, so the binding's int came from the scene file too.
    EXPECT_EQ(t->find("Logic")->getComponent<Counter>()->hits, 5);
}

// Component kinds for the type answers: plain ones, widgets, and a kind whose Component part does
// not sit at the start of the object (another base first), so a wrong cast gives a wrong address.
template <int N>
class PlainPart : public eng::Component {};
struct OtherBase {
    virtual ~OtherBase() = default;
    double pad[3] = {};
};
template <int N>
class OffsetPart : public OtherBase, public eng::Component {};

// Checks componentAs and getComponent against dynamic_cast, the language's own answer, for each
// component of the object. Pointers are compared, not just yes or no, so a correct match with an
// unadjusted address fails as well.
template <class T, class Obj>
void expectSameAnswers(const Obj& o, const char* kind) {
    for (auto& c : o.components()) {
        eng::Component* comp = c.get();
        // Twice: the first learns the component's type, the second answers from what was learnt.
        for (int pass = 0; pass < 2; ++pass)
            EXPECT_EQ(eng::componentAs<T>(comp), dynamic_cast<T*>(comp)) << kind << " pass " << pass;
    }
    // The first match in component order, or null if the object has none of that type;
    // getComponent has to agree in both cases.
    T* first = nullptr;
    for (auto& c : o.components())
        if (!first) first = dynamic_cast<T*>(c.get());
    EXPECT_EQ(o.template getComponent<T>(), first) << kind;
}

TEST(ComponentAs, AnswersAsACastWouldForEveryTypeAndAddress) {
    // Many types, among them parts whose Component is not the object's first base.
    TestEngine t;
    // The objects below carry 29 component types between them, so whatever is learnt about one
    // type has to stay apart from what is learnt about many others.
    std::vector<eng::GameObject*> objects;
    auto add = [&](auto addParts) {
        eng::GameObject* o = t->createObject("O" + std::to_string(objects.size()));
        addParts(*o);
        objects.push_back(o);
    };
    add([](eng::GameObject& o) {
        o.addComponent<PlainPart<0>>();
        o.addComponent<eng::Canvas>();
    });
    add([](eng::GameObject& o) {
        o.addComponent<OffsetPart<0>>();
        o.addComponent<eng::Button>();
    });
    add([](eng::GameObject& o) {
        o.addComponent<eng::Text>();
        o.addComponent<eng::Slider>();
        o.addComponent<eng::Image>();
    });
    add([](eng::GameObject& o) {
        o.addComponent<PlainPart<1>>();
        o.addComponent<PlainPart<2>>();
        o.addComponent<PlainPart<3>>();
        o.addComponent<PlainPart<4>>();
        o.addComponent<PlainPart<5>>();
        o.addComponent<PlainPart<6>>();
        o.addComponent<PlainPart<7>>();
        o.addComponent<PlainPart<8>>();
        o.addComponent<OffsetPart<1>>();
    });
    add([](eng::GameObject& o) {
        o.addComponent<PlainPart<9>>();
        o.addComponent<PlainPart<10>>();
        o.addComponent<PlainPart<11>>();
        o.addComponent<PlainPart<12>>();
        o.addComponent<PlainPart<13>>();
        o.addComponent<PlainPart<14>>();
        o.addComponent<PlainPart<15>>();
        o.addComponent<PlainPart<16>>();
        o.addComponent<PlainPart<17>>();
        o.addComponent<PlainPart<18>>();
        o.addComponent<PlainPart<19>>();
        o.addComponent<PlainPart<20>>();
        o.addComponent<OffsetPart<2>>();
        o.addComponent<eng::Canvas>();
    });
    // The second round asks again after all the types have been seen, which would expose an answer
    // that a later type had overwritten.
    for (int round = 0; round < 2; ++round)
        for (eng::GameObject* o : objects) {
            expectSameAnswers<eng::Widget>(*o, "widget");
            expectSameAnswers<eng::Image>(*o, "image");
            expectSameAnswers<eng::Button>(*o, "button");
            expectSameAnswers<eng::Canvas>(*o, "canvas");
            expectSameAnswers<PlainPart<7>>(*o, "plain 7");
            expectSameAnswers<OffsetPart<1>>(*o, "offset 1");
        }
}

}  // namespace
