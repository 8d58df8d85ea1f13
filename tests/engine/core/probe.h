/*
 * Gives engine tests a component whose hooks leave a trace they can check. Probes append to one
 * static vector, so a line's index tells when its hook ran relative to the others. The vector
 * lives as long as the process, so lines from an earlier test stay until lines() is cleared.
 */
#pragma once
#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/reflect.h"

// Records every hook it sees into one shared journal, as "<object>:<hook>".
struct Journal {
    static std::vector<std::string>& lines() {
        static std::vector<std::string> l;
        return l;
    }
    // Gives the first match, or -1 when there is none. Since -1 is below any real index, a check
    // such as indexOf(a) < indexOf(b) also holds when a is missing.
    static int indexOf(const std::string& s) {
        auto& l = lines();
        for (size_t i = 0; i < l.size(); ++i)
            if (l[i] == s) return static_cast<int>(i);
        return -1;
    }
    static int count(const std::string& s) {
        int n = 0;
        for (auto& x : lines()) n += x == s;
        return n;
    }
};

class HookProbe : public eng::Component {
public:
    int pings = 0;
    std::string label;
    eng::GameObject* buddy = nullptr;
    // Set where prepare() ran (it may run off the main thread, so it writes no journal line).
    std::thread::id preparedOn{};
    // The name is read at the call, so renaming the object changes only later lines.
    void note(const std::string& h) { Journal::lines().push_back(gameObject().name + ":" + h); }
    void prepare() override { preparedOn = std::this_thread::get_id(); }
    void onCreate() override { note("create"); }
    void onEnable() override { note("enable"); }
    void onStart() override { note("start"); }
    void onUpdate() override { note("update"); }
    void onDisable() override { note("disable"); }
    void onDestroy() override { note("destroy"); }
    void onAppPause(bool p) override { note(p ? "pause" : "resume"); }
    void onAppQuit() override { note("quit"); }
    void Ping() {
        ++pings;
        note("ping");
    }
    void PingBy(int n) { pings += n; }
    static void registerType() {
        eng::registry()
            .component<HookProbe>("HookProbe")
            .field("pings", &HookProbe::pings)
            .field("label", &HookProbe::label)
            .field("buddy", &HookProbe::buddy)
            .op("Ping", &HookProbe::Ping)
            .op("PingBy", &HookProbe::PingBy);
    }
};
