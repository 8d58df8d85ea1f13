/*
 * Checks the palette loader against the game's own palette.json. One test loads the real file and
 * compares a few colours with the raw JSON; the other loads it first as a baseline, then feeds the
 * loader spoiled copies from a temporary folder. Each copy must be refused with an error naming
 * the file and the key, while the palette already in use keeps its colour. The palette is reached
 * through looks::palette(), which is shared by all loads, so a refused load could otherwise leave
 * traces there.
 */
#include "looks/palette.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "support/test_engine.h"

namespace {

using testing_support::TempDir;

nlohmann::json gamePalette() {
    std::ifstream in(testing_support::gameContent() / "Looks" / "palette.json");
    return nlohmann::json::parse(in);
}

}  // namespace

TEST(Palette, TheGamesPaletteLoadsAndGivesItsColours) {
    std::string error;
    ASSERT_TRUE(looks::loadPalette(testing_support::gameContent() / "Looks" / "palette.json", error)) << error;
    const nlohmann::json j = gamePalette();
    // Colour channels are whole numbers up to 255 in the file and fractions in the palette, so 51
    // becomes 0.2.
    const auto& sky = j.at("skyTop");
    EXPECT_FLOAT_EQ(looks::palette().skyTop.r, sky[0].get<int>() / 255.0f);
    EXPECT_FLOAT_EQ(looks::palette().skyTop.b, sky[2].get<int>() / 255.0f);
    // Alpha is stored as a fraction already, so it is compared without dividing by 255.
    EXPECT_FLOAT_EQ(looks::palette().backdropBrick.a, static_cast<float>(j.at("backdropBrick")[3].get<double>()));
}

TEST(Palette, ABadFileIsRefusedNamingTheKeyAndChangesNothing) {
    std::string error;
    ASSERT_TRUE(looks::loadPalette(testing_support::gameContent() / "Looks" / "palette.json", error)) << error;
    // A copy rather than a reference, so a load that overwrote the palette would differ from it.
    const eng::Color before = looks::palette().wall;
    struct Case {
        const char* what;
        std::function<void(nlohmann::json&)> spoil;
        const char* named;
    };
    const Case cases[] = {
        {"a colour missing", [](nlohmann::json& j) { j.erase("wall"); }, "wall"},
        {"two channels",
         [](nlohmann::json& j) {
             j["wall"] = {1, 2};
         },
         "wall"},
        {"a channel over 255",
         [](nlohmann::json& j) {
             j["wall"] = {300, 2, 3};
         },
         "wall"},
        {"a fractional channel",
         [](nlohmann::json& j) {
             j["wall"] = {1.5, 2, 3};
         },
         "wall"},
        {"alpha over 1",
         [](nlohmann::json& j) {
             // The fourth value is alpha, whose top is 1 and not 255, so 2 is out of range.
             j["wall"] = {1, 2, 3, 2};
         },
         "wall"},
        {"a text value", [](nlohmann::json& j) { j["wall"] = "brown"; }, "wall"},
        {"an unknown key",
         [](nlohmann::json& j) {
             // The real "wall" stays valid here, so the extra key alone has to cause the refusal.
             j["wal"] = {1, 2, 3};
         },
         "wal"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        // Parsed afresh for each case, so one case's damage does not carry over into the next.
        nlohmann::json j = gamePalette();
        c.spoil(j);
        const auto file = dir.write("palette.json", j.dump());
        // Emptied so that the text searched below can only come from this load.
        error.clear();
        EXPECT_FALSE(looks::loadPalette(file, error)) << c.what;
        EXPECT_NE(error.find("palette.json"), std::string::npos) << c.what << ": " << error;
        EXPECT_NE(error.find(c.named), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(looks::palette().wall.r, before.r) << c.what;
    }
    error.clear();
    // The text stops after the colon, so this fails as JSON before there is a colour to check.
    EXPECT_FALSE(looks::loadPalette(dir.write("broken.json", "{ \"wall\": "), error));
    EXPECT_NE(error.find("broken.json"), std::string::npos) << error;
    EXPECT_FALSE(looks::loadPalette(dir.path() / "absent.json", error));
}
