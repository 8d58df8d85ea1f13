/*
 * Runs a table of command lines through app::parseOptions and checks that each is accepted, or
 * refused with the expected words in the error string. The refused rows cover values that are not
 * finite, out of range, malformed or left out.
 */
#include "app/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Options, EveryNumericFlagIsFiniteAndInItsRangeOrNamedInTheError) {
    struct Case {
        std::vector<std::string> args;
        const char* says;  // nullptr: accepted
    };
    // The ranges include their ends: 1000000 seconds, 0.001 for --capture-every and the seed
    // 18446744073709551615, which is 2^64 - 1, are all accepted.
    const Case cases[] = {
        {{"--seconds", "nan"}, "--seconds: expected seconds from 0 to 1000000, got 'nan'"},
        {{"--seconds", "inf"}, "'inf'"},
        {{"--seconds", "1e999"}, "'1e999'"},
        {{"--seconds", "-1"}, "'-1'"},
        {{"--seconds", "2e6"}, "'2e6'"},
        {{"--seconds", " 5"}, "' 5'"},
        {{"--seconds", "5s"}, "'5s'"},
        {{"--seconds", "1000000"}, nullptr},
        {{"--seconds", "0.5"}, nullptr},
        {{"--capture-every", "1e-300", "dir"}, "--capture-every: expected seconds from 0.001 to 1000000"},
        {{"--capture-every", "0", "dir"}, "'0'"},
        {{"--capture-every", "nan", "dir"}, "'nan'"},
        {{"--capture-every", "0.001", "dir"}, nullptr},
        {{"--frames", "-3"}, "--frames: expected a frame count from 0 to 100000000"},
        {{"--frames", "99999999999999999999"}, "--frames"},
        {{"--frames", "1.5"}, "--frames"},
        {{"--frames", "0"}, nullptr},
        {{"--fps", "0"}, "--fps: expected frames per second from 1 to 1000"},
        {{"--fps", "100000"}, "--fps"},
        {{"--fps", "60"}, nullptr},
        {{"--seed", "-1"}, "--seed: expected a whole number"},
        {{"--seed", "18446744073709551615"}, nullptr},
        {{"--demo", "126"}, "--demo: expected a level count from 1 to 125, got '126'"},
        {{"--demo", "3"}, nullptr},
        {{"--seconds"}, "--seconds needs a value"},
    };
    for (const Case& c : cases) {
        std::string error;
        auto o = app::parseOptions(c.args, error);
        // The size check is for the last row, a bare --seconds with no second element to read.
        std::string shown = c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : "");
        if (!c.says) {
            EXPECT_TRUE(o.has_value()) << shown << ": " << error;
            continue;
        }
        EXPECT_FALSE(o.has_value()) << shown;
        // A substring match, so a row may give a whole message or just the quoted value.
        EXPECT_NE(error.find(c.says), std::string::npos) << shown << " -> " << error;
    }
}

}  // namespace
