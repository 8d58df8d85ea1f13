// The checker's view test: every pin's rod and grip ring must be drawn wholly on screen, where a
// player sees it and can grab it. Played on a copy of the game's second map with one pin moved.
#include "levelcheck/pin_view.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/solution_player.h"
#include "support/test_engine.h"

namespace {
namespace fs = std::filesystem;

struct MovedPin {
    const char* what;
    const char* pin;                 // the pin of the game's level 2 to move; empty: none
    float x = 0, y = 0;              // where its middle goes
    std::vector<std::string> named;  // the pins the check must report
    friend void PrintTo(const MovedPin& c, std::ostream* os) { *os << c.what; }
};

// The game's content with its level 2 map edited as the case says.
class Content {
public:
    explicit Content(const MovedPin& c) {
        const fs::path game = testing_support::gameContent();
        for (const auto& e : fs::directory_iterator(game))
            if (e.path().filename() != "Map") fs::create_symlink(e.path(), dir_.path() / e.path().filename());
        fs::create_directory(dir_.path() / "Map");
        std::ifstream in(game / "Map" / "Map1-lv2.json");
        nlohmann::json map = nlohmann::json::parse(in);
        for (auto& child : map["children"])
            if (*c.pin && child["name"] == c.pin) child["position"] = {c.x, c.y};
        std::ofstream(dir_.path() / "Map" / "Map1-lv2.json") << map.dump(1);
    }
    app::PlayerConfig config() const {
        app::PlayerConfig cfg;
        cfg.contentDir = dir_.path().string();
        return cfg;
    }

private:
    testing_support::TempDir dir_;
};

class PinView : public ::testing::TestWithParam<MovedPin> {};

TEST_P(PinView, ReportsEveryPinDrawnPastTheScreensEdge) {
    const MovedPin& c = GetParam();
    Content content(c);
    app::PlayerConfig cfg = content.config();
    std::vector<std::string> out;
    bool looked = false;
    cfg.onFrame = [&](eng::Engine& e) {
        out = levelcheck::pinsOutOfView(e);
        looked = true;
    };
    std::string error;
    ASSERT_TRUE(app::inspectLevel(cfg, 2, error)) << error;
    ASSERT_TRUE(looked);
    ASSERT_EQ(out.size(), c.named.size()) << (out.empty() ? "" : out.front());
    for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i].rfind(c.named[i] + " (", 0), 0u) << out[i];
}

// The camera sees x -4.5..4.5 and y -8..8. PinLava lies across, pulled right (its ring at its
// right end), 2 units long; PinWay stands upright, pulled up (its ring at its top), 2.1 long.
INSTANTIATE_TEST_SUITE_P(
    Cases, PinView,
    ::testing::Values(MovedPin{"the map as it is", "", 0, 0, {}},
                      MovedPin{"a ring past the right edge", "PinLava", 3.3f, 0.2f, {"PinLava"}},
                      MovedPin{"a rod's plain end past the left edge", "PinLava", -3.8f, 0.2f, {"PinLava"}},
                      MovedPin{"a ring past the top", "PinWay", 0.6f, 6.9f, {"PinWay"}},
                      MovedPin{"a ring just inside the right edge", "PinLava", 2.6f, 0.2f, {}},
                      MovedPin{"an upright pin's ring past the side", "PinWay", 4.45f, -1.4f, {"PinWay"}}),
    [](const auto& info) {
        std::string n = info.param.what;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

}  // namespace
