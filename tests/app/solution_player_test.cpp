// The solution player: plays a map's pins by swipes in the real play scene and reports the
// level's result, as the level checker and the demo use it.
#include "app/solution_player.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "level/MapController.h"
#include "support/test_engine.h"

namespace {
namespace fs = std::filesystem;
using app::Outcome;

// The game's content with this folder's test maps laid over its Map folder.
class Content {
public:
    Content() {
        const fs::path game = testing_support::gameContent();
        for (const auto& e : fs::directory_iterator(game))
            if (e.path().filename() != "Map") fs::create_symlink(e.path(), dir_.path() / e.path().filename());
        fs::create_directory_symlink(testing_support::testData("app/data/Map"), dir_.path() / "Map");
    }
    app::PlayerConfig config() const {
        app::PlayerConfig c;
        c.contentDir = dir_.path().string();
        return c;
    }

private:
    testing_support::TempDir dir_;
};

app::PullPlan plan(std::vector<std::string> pins, float timeout = 20.0f) {
    app::PullPlan p;
    p.pins = std::move(pins);
    p.timeout = timeout;
    return p;
}

TEST(SolutionPlayer, ReadsTheMapsPinsAndStoredOrders) {
    Content c;
    std::string error;
    auto info = app::inspectLevel(c.config(), 2, error);
    ASSERT_TRUE(info) << error;
    EXPECT_EQ(info->pins, (std::vector<std::string>{"Gate", "Lava"}));
    EXPECT_TRUE(info->hasSolution);
    EXPECT_EQ(info->solution, (std::vector<std::string>{"Gate"}));
    EXPECT_EQ(info->losing, (std::vector<std::string>{"Lava"}));
    EXPECT_EQ(info->idea, "test gate");
    EXPECT_TRUE(info->sliding.empty());
    // The pins' touch areas are widened to a finger's width, whatever their drawing.
    EXPECT_GE(info->narrowestTouch, 63.5f);
    auto slide = app::inspectLevel(c.config(), 3, error);
    ASSERT_TRUE(slide) << error;
    EXPECT_EQ(slide->sliding, (std::vector<std::string>{"Slide"}));
}

struct OrderCase {
    const char* what;
    int level;
    std::vector<std::string> pins;
    Outcome outcome;
    int pulled;
    float timeout = 12.0f;  // game seconds after the last pull
    friend void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.what; }
};

class Orders : public ::testing::TestWithParam<OrderCase> {};

TEST_P(Orders, EndAsTheMapSays) {
    Content c;
    const OrderCase& oc = GetParam();
    app::PlayResult r = app::playLevel(c.config(), oc.level, plan(oc.pins, oc.timeout));
    EXPECT_EQ(app::outcomeName(r.outcome), std::string(app::outcomeName(oc.outcome))) << r.detail;
    EXPECT_EQ(r.pulled, oc.pulled) << r.detail;
}

INSTANTIATE_TEST_SUITE_P(
    Plays, Orders,
    ::testing::Values(
        OrderCase{"the gate lets the hero walk to the gold", 2, {"Gate"}, Outcome::Win, 1},
        OrderCase{"the lava falls on the waiting hero", 2, {"Lava"}, Outcome::Lose, 1},
        OrderCase{"nothing pulled, nothing happens", 2, {}, Outcome::Timeout, 0, 2.0f},
        OrderCase{"the lesson: the first pin unlocks the second", 1, {"First", "Second"}, Outcome::Win, 2},
        OrderCase{
            "the lesson's locked pin is never pressable first", 1, {"Second", "First"}, Outcome::Timeout, 0, 3.0f},
        OrderCase{"a pin the map does not have", 2, {"Nowhere"}, Outcome::Error, 0}),
    [](const auto& info) {
        std::string n;
        for (const char* p = info.param.what; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return n;
    });

TEST(SolutionPlayer, PullsASlidingPinBackOnlyAfterItHasArrived) {
    Content c;
    app::PlayerConfig cfg = c.config();
    std::optional<eng::Vec2> last;
    std::string lastTag;
    cfg.onFrame = [&](eng::Engine&) {
        if (!MapController::Instance) return;
        if (eng::GameObject* pin = MapController::Instance->gameObject().find("Slide")) {
            last = pin->transform().position().xy();
            lastTag = pin->tag;
        }
    };
    app::PlayResult r = app::playLevel(cfg, 3, plan({"Slide", "Slide"}, 3.0f));
    EXPECT_EQ(r.outcome, Outcome::Timeout) << r.detail;
    EXPECT_EQ(r.pulled, 2);
    // Out to the second stop and back to the first, where it is a right pin again.
    ASSERT_TRUE(last);
    EXPECT_NEAR(last->x, -1.0f, 1e-3f);
    EXPECT_EQ(lastTag, "KeyRight");
}

// A player comes from the menu and never presses on the frame a stored order assumes: the late
// frames delay the press by exactly that many frames, whatever the way in.
TEST(SolutionPlayer, ComesFromTheMenuAndPressesAsManyFramesLateAsAsked) {
    Content c;
    struct Seen {
        bool menu = false;
        long long moved = -1;  // the frame the gate first left its place
    };
    auto play = [&](bool fromMenu, std::vector<int> late, Seen& seen) {
        app::PlayerConfig cfg = c.config();
        cfg.fromMenu = fromMenu;
        std::optional<eng::Vec2> start;
        long long arrived = -1;
        cfg.onFrame = [&](eng::Engine& e) {
            if (e.activeSceneName() == "MainMenu") seen.menu = true;
            if (!MapController::Instance || seen.moved >= 0) return;
            if (arrived < 0) arrived = e.time().frameCount;
            eng::GameObject* gate = MapController::Instance->gameObject().find("Gate");
            if (!gate) return;
            const eng::Vec2 at = gate->transform().position().xy();
            if (!start) start = at;
            if ((at - *start).length() > 1e-4f) seen.moved = e.time().frameCount - arrived;
        };
        app::PullPlan p = plan({"Gate"});
        p.lateFrames = std::move(late);
        return app::playLevel(cfg, 2, p);
    };
    for (bool fromMenu : {false, true}) {
        Seen onTime, late;
        app::PlayResult a = play(fromMenu, {}, onTime);
        app::PlayResult b = play(fromMenu, {7}, late);
        EXPECT_EQ(a.outcome, Outcome::Win) << fromMenu << ": " << a.detail;
        EXPECT_EQ(b.outcome, Outcome::Win) << fromMenu << ": " << b.detail;
        EXPECT_EQ(onTime.menu, fromMenu);
        ASSERT_GE(onTime.moved, 0) << fromMenu;
        EXPECT_EQ(late.moved - onTime.moved, 7) << fromMenu;
    }
}

TEST(SolutionPlayer, RefusesALevelOutsideTheGame) {
    Content c;
    for (int level : {0, 126}) {
        app::PlayResult r = app::playLevel(c.config(), level, plan({"Gate"}));
        EXPECT_EQ(r.outcome, Outcome::Error) << level;
        EXPECT_NE(r.detail.find("outside"), std::string::npos) << r.detail;
    }
}

}  // namespace
