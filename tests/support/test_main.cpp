/*
 * Runs the linked GoogleTest tests with the engine's log level at Warning.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    eng::log::setLevel(eng::LogLevel::Warning);
    return RUN_ALL_TESTS();
}
