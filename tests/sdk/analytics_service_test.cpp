/*
 * Checks that analytics events reach both the service's memory and its events.jsonl file, one JSON
 * object per line. The file is written by a worker thread, so the tests call flush, or let the
 * service be destroyed, before they read it back with readLines. Each analytics test works in its
 * own temporary folder, so no lines carry over between tests. The attribution service, which
 * records connects with a key and a time, is covered here too, including the same kind of limit on
 * what memory holds.
 */
#include "sdk/analytics/analytics_service.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "engine/core/log.h"
#include "engine/core/worker_wakes.h"
#include "sdk/attribution/attribution_service.h"
#include "support/test_engine.h"

using sdk::analytics::AnalyticsService;
using sdk::analytics::DependencyStatus;

namespace {
// A file that does not exist gives an empty list, since the stream fails to open and the loop
// never runs. A broken line makes parse throw, so a half-written event fails the test.
std::vector<nlohmann::json> readLines(const std::filesystem::path& f) {
    std::vector<nlohmann::json> out;
    std::ifstream in(f);
    std::string line;
    while (std::getline(in, line)) out.push_back(nlohmann::json::parse(line));
    return out;
}
}  // namespace

TEST(AnalyticsService, EachEventIsOneJsonLineAndKeptInMemory) {
    testing_support::TempDir dir;
    AnalyticsService service(dir.path());
    // Sets the service's clock to 1.5, which is the time stamped on the events that follow.
    service.beginFrame(1.5f);
    service.logEvent("play_level_1");
    service.logEvent("level_time", "12.5", "3");
    // The quote and the line break must be escaped in the file; a raw line break would split this
    // event over two lines and the parse would fail.
    service.logEvent("quote\"and\nnewline");
    service.flush();

    auto lines = readLines(dir.path() / "events.jsonl");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["name"], "play_level_1");
    EXPECT_DOUBLE_EQ(lines[0]["time"].get<double>(), 1.5);
    EXPECT_FALSE(lines[0].contains("params"));
    // The second argument becomes the key inside params and the third its value, kept as text. An
    // event without them has no params entry at all.
    EXPECT_EQ(lines[1]["params"]["12.5"], "3");
    EXPECT_EQ(lines[2]["name"], "quote\"and\nnewline");
    EXPECT_EQ(service.eventNames(), (std::vector<std::string>{"play_level_1", "level_time", "quote\"and\nnewline"}));
}

TEST(AnalyticsService, AppendsToAnEarlierRunsFile) {
    testing_support::TempDir dir;
    {
        // There is no flush in this block: the destructor has to write what is pending before the
        // second service opens the same file.
        AnalyticsService first(dir.path());
        first.logEvent("PlayGame");
    }
    AnalyticsService second(dir.path());
    second.logEvent("ClickSetting");
    second.flush();
    auto lines = readLines(dir.path() / "events.jsonl");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1]["name"], "ClickSetting");
    EXPECT_EQ(second.events().size(), 1u) << "memory holds this run only";
}

TEST(AnalyticsService, PrintsNamesOnlyWhenAsked) {
    testing_support::TempDir dir;
    AnalyticsService service(dir.path());
    testing::internal::CaptureStdout();
    service.logEvent("silent");
    service.setPrintNames(true);
    service.logEvent("win_level_125");
    // No flush precedes this, so the test relies on the name being printed by logEvent itself and
    // not later by the worker.
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "win_level_125\n");
}

TEST(AnalyticsService, DependencyCheckCompletesOnAnotherThread) {
    testing_support::TempDir dir;
    AnalyticsService service(dir.path());
    for (DependencyStatus s : {DependencyStatus::Available, DependencyStatus::UnavailableMissing}) {
        service.setDependencyStatus(s);
        std::thread::id where;
        // Starts at a status the loop never sets, so a callback that did not run fails the last
        // check. The thread id alone would not show it, as a default id differs from that of a
        // running thread.
        DependencyStatus got = DependencyStatus::UnavailableOther;
        service.checkAndFixDependenciesAsync([&](DependencyStatus st) {
            where = std::this_thread::get_id();
            got = st;
        });
        // The callback writes to locals through references, so the wait must end before they are
        // read or go out of scope.
        service.waitForDependencyCheck();
        EXPECT_NE(where, std::this_thread::get_id());
        EXPECT_EQ(got, s);
    }
}

TEST(AttributionService, RecordsEachConnectWithItsKey) {
    sdk::attribution::AttributionService service;
    auto& a = service.client("KEYA");
    EXPECT_EQ(&a, &service.client("KEYA")) << "one client per key";
    // This connect comes before the first beginFrame; the next one, after a step of 2.0, shows
    // that the time is taken at the connect and not when the client is made.
    a.connect();
    service.beginFrame(2.0f);
    service.client("KEYB").connect();
    ASSERT_EQ(service.connects().size(), 2u);
    EXPECT_EQ(service.connects()[0].apiKey, "KEYA");
    EXPECT_EQ(service.connects()[1].apiKey, "KEYB");
    EXPECT_DOUBLE_EQ(service.connects()[1].time, 2.0);
}

// A long session keeps only the latest events and connects in memory; the file keeps them all.
TEST(AnalyticsService, MemoryKeepsTheLatestEventsAndConnectsOnly) {
    testing_support::TempDir dir;
    AnalyticsService service(dir.path());
    // The extra 7 keeps the total off a multiple of the limit, so trimming in whole blocks would
    // show. Were the limit 100, 307 events would be sent, e0 to e306, and memory would hold e207
    // to e306.
    const size_t sent = AnalyticsService::kKeptEvents * 3 + 7;
    for (size_t i = 0; i < sent; ++i) service.logEvent("e" + std::to_string(i));
    ASSERT_EQ(service.events().size(), AnalyticsService::kKeptEvents);
    EXPECT_EQ(service.events().back().name, "e" + std::to_string(sent - 1));
    EXPECT_EQ(service.events().front().name, "e" + std::to_string(sent - AnalyticsService::kKeptEvents));
    service.flush();
    EXPECT_EQ(readLines(dir.path() / "events.jsonl").size(), sent);

    sdk::attribution::AttributionService attribution;
    auto& client = attribution.client("KEY");
    // Each round adds 1.0 to the clock, so after twice the limit the last connect carries a time
    // of twice the limit.
    for (size_t i = 0; i < sdk::attribution::AttributionService::kKeptConnects * 2; ++i) {
        attribution.beginFrame(1.0f);
        client.connect();
    }
    ASSERT_EQ(attribution.connects().size(), sdk::attribution::AttributionService::kKeptConnects);
    EXPECT_DOUBLE_EQ(attribution.connects().back().time, 2.0 * sdk::attribution::AttributionService::kKeptConnects);
}

// Past a file-size limit or on a full disk the lines are lost and the failure is said once.
TEST(AnalyticsService, AFileThatCannotBeWrittenIsSaidOnce) {
    testing_support::TempDir dir;
    // A folder where the file should be: every append fails.
    std::filesystem::create_directories(dir.path() / "events.jsonl" / "in-the-way");
    AnalyticsService service(dir.path());
    eng::LogCapture log;
    for (int i = 0; i < 5; ++i) service.logEvent("e" + std::to_string(i));
    service.flush();
    EXPECT_EQ(log.count("analytics"), 1);
    EXPECT_EQ(service.events().size(), 5u) << "still kept in memory";
    // Once the way is clear the file is opened again for the next line.
    std::filesystem::remove_all(dir.path() / "events.jsonl");
    service.logEvent("after");
    service.flush();
    auto lines = readLines(dir.path() / "events.jsonl");
    // Only the new event is there: the five that could not be written are not tried again, though
    // memory still has them.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["name"], "after");
}

// The file is written on the service's worker, after the frame that sent the events: a flush in
// the frame still gets them written, in order, and the dependency check keeps its place among them.
TEST(AnalyticsService, EventsSentInAFrameAreWrittenAfterItInOrder) {
    testing_support::TempDir dir;
    AnalyticsService service(dir.path());
    std::vector<std::string> seenByCheck;
    {
        // While this object lives the worker is not woken, which stands for the time inside a
        // frame.
        eng::WorkerWakes::Hold frame;
        service.logEvent("play_level_3");
        // This runs on the worker, in its place in the queue: after the first event is written and
        // before the second. What it reads from the file records that order.
        service.checkAndFixDependenciesAsync([&](DependencyStatus) {
            for (auto& l : readLines(dir.path() / "events.jsonl")) seenByCheck.push_back(l["name"]);
        });
        service.logEvent("win_level_3");
        // Gives a worker that was wrongly woken time to write, so the check below would catch it.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "events.jsonl")) << "nothing written in the frame";
        // A flush gets through in spite of the hold. It also waits for the check, which is queued
        // before the second event, so seenByCheck is complete from here on.
        service.flush();
        EXPECT_EQ(readLines(dir.path() / "events.jsonl").size(), 2u);
    }
    service.logEvent("lose_level_4");
    service.flush();
    std::vector<std::string> names;
    for (auto& l : readLines(dir.path() / "events.jsonl")) names.push_back(l["name"]);
    EXPECT_EQ(names, (std::vector<std::string>{"play_level_3", "win_level_3", "lose_level_4"}));
    EXPECT_EQ(seenByCheck, std::vector<std::string>{"play_level_3"}) << "the check runs between the two";
}
