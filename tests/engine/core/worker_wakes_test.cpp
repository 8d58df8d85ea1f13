/*
 * Tests when held wakes run. With no Hold alive a wake runs at once; inside one it waits, and
 * nested holds act as one until the outermost ends. Owners are told apart by address, here that of
 * a local int.
 */
#include "engine/core/worker_wakes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using eng::WorkerWakes;

namespace {

// What each owner's wake did, in order.
struct Woken {
    std::vector<std::string> order;
    std::function<void()> as(const std::string& who) {
        return [this, who] { order.push_back(who); };
    }
};

TEST(WorkerWakes, HeldInAFrameUntilItsOutermostHoldEnds) {
    int a = 0, b = 0;
    Woken w;
    WorkerWakes::wake(&a, w.as("outside"));
    EXPECT_EQ(w.order, std::vector<std::string>{"outside"}) << "no frame: at once";
    w.order.clear();
    {
        WorkerWakes::Hold frame;
        WorkerWakes::wake(&a, w.as("a"));
        {
            WorkerWakes::Hold inner;
            WorkerWakes::wake(&b, w.as("b"));
            // The list expected below has "a" and not "a again": the first wake held for an owner
            // is the one that runs.
            WorkerWakes::wake(&a, w.as("a again"));
        }
        EXPECT_TRUE(w.order.empty()) << "an inner hold ending is not the frame's end";
    }
    EXPECT_EQ(w.order, (std::vector<std::string>{"a", "b"})) << "in order, one per owner";
    w.order.clear();
    {
        WorkerWakes::Hold frame;
        WorkerWakes::wake(&a, w.as("a"));
        WorkerWakes::wake(&b, w.as("b"));
        // Before waiting for a worker (or when it goes away) its wake goes out at once.
        WorkerWakes::release(&b);
        EXPECT_EQ(w.order, std::vector<std::string>{"b"});
        WorkerWakes::release(&b);
        EXPECT_EQ(w.order.size(), 1u) << "nothing held for it any more";
    }
    // a was queued first, but release(&b) ran b's wake inside the hold, while a's waited for its
    // end.
    EXPECT_EQ(w.order, (std::vector<std::string>{"b", "a"}));
}

}  // namespace
