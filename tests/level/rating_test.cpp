/*
 * Covers the rating prompt, from tapping a star to opening the store page, and the check that web
 * addresses pass before they are opened. The fixture replaces the URL opener with one that records
 * addresses, so no browser is started and a test can count what would have been opened. The opener
 * is shared by the whole process: whoever sets one must put the default back when done.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/url.h"
#include "level/RatingManager.h"
#include "level_scene.h"

using level_scene::LevelScene;

namespace {

class Rating : public LevelScene {
protected:
    // The opener captures this fixture, so TearDown has to remove it before the fixture is gone.
    // The frame after activating the panel lets its components run before a test uses them.
    void SetUp() override {
        eng::url::setOpener([this](const std::string& u) {
            opened.push_back(u);
            return true;
        });
        start();
        gc->ratingPanel->setActive(true);
        frames(1);
        rating = gc->ratingPanel->getComponent<RatingManager>();
        ASSERT_NE(rating, nullptr);
    }
    void TearDown() override { eng::url::setOpener({}); }

    // Draws the row as text, one character per star, so "***.." means the first three are lit.
    std::string lit() {
        std::string s;
        for (auto* star : rating->lstStar) s += star->activeSelf() ? '*' : '.';
        return s;
    }

    RatingManager* rating = nullptr;
    std::vector<std::string> opened;
};

// Star numbers count from 0, so tapping 2 lights three. Going from 4 to 0 shows that a lower
// choice also puts out the stars above it.
TEST_F(Rating, TappedStarLightsItselfAndThoseBefore) {
    EXPECT_EQ(lit(), "***..") << "as the content has them until a tap";
    rating->BtnSlectStar(2);
    EXPECT_EQ(lit(), "***..");
    rating->BtnSlectStar(4);
    EXPECT_EQ(lit(), "*****");
    rating->BtnSlectStar(0);
    EXPECT_EQ(lit(), "*....");
    rating->BtnSlectStar(3);
    EXPECT_EQ(lit(), "****.");
    EXPECT_EQ(rating->selectedStar(), 3);
}

TEST_F(Rating, OnlyFiveStarsOpenTheStorePage) {
    struct Case {
        int star;  // -1: confirm without tapping
        bool opens;
    };
    // Index 4 is the fifth star; 3, which is four stars, only closes the panel, as does confirming
    // without a tap.
    for (auto c : {Case{-1, false}, Case{0, false}, Case{3, false}, Case{4, true}}) {
        SCOPED_TRACE(c.star);
        opened.clear();
        // Confirming hides the panel in each case, so it has to be shown again for the next one.
        gc->ratingPanel->setActive(true);
        if (c.star >= 0) rating->BtnSlectStar(c.star);
        rating->BtnConfirmRate();
        EXPECT_FALSE(gc->ratingPanel->activeSelf());
        if (c.opens) {
            ASSERT_EQ(opened.size(), 1u);
            EXPECT_EQ(opened[0], "https://store.example.com/apps/pinfold");
        } else {
            EXPECT_TRUE(opened.empty());
        }
        rating->BtnSlectStar(0);  // the next case starts from one star, as a fresh prompt would
    }
}

// Buttons in the scene data name their operation as text, so renaming either method would break
// the prompt without a compile error; this call by name catches that.
TEST_F(Rating, PromptWiredToItsButtonsByName) {
    rating->BtnSlectStar(1);
    ASSERT_TRUE(eng::callOperation(*rating, "BtnSlectStar", 4));
    EXPECT_EQ(lit(), "*****");
    ASSERT_TRUE(eng::callOperation(*rating, "BtnConfirmRate"));
    EXPECT_EQ(opened.size(), 1u);
}

// The scheme may be in any letter case, but it needs "//" and a host after it. Spaces, line breaks
// and a leading dash are refused, as are other schemes. For a refused address open returns false
// and the opener is not called at all.
TEST(StorePageUrl, OnlyWebAddressesReachTheOpener) {
    std::vector<std::string> opened;
    eng::url::setOpener([&](const std::string& u) {
        opened.push_back(u);
        return true;
    });
    struct Case {
        const char* url;
        bool ok;
    };
    const Case cases[] = {
        {"https://store.example.com/apps/pinfold", true},
        {"http://example.com", true},
        {"HTTPS://Example.com/x?y=1&z=2", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com", false},
        {"https://", false},
        {"https:///path", false},
        {"https://exa mple.com", false},
        {"https://example.com/\n--new-window", false},
        {"-https://example.com", false},
        {"", false},
        {"https:example.com", false},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.url);
        opened.clear();
        EXPECT_EQ(eng::url::isWebUrl(c.url), c.ok);
        EXPECT_EQ(eng::url::open(c.url), c.ok);
        EXPECT_EQ(opened.size(), c.ok ? 1u : 0u);
    }
    // The opener refers to a local list, so it must be replaced before this function returns.
    eng::url::setOpener({});
}

// An empty function selects the default opener, which reports success and leaves the address in
// the log.
TEST(StorePageUrl, DefaultOpenerOnlyLogs) {
    eng::url::setOpener({});
    eng::LogCapture log;
    EXPECT_TRUE(eng::url::open("https://example.com/page"));
    EXPECT_TRUE(log.contains("https://example.com/page"));
}

}  // namespace
