/*
 * Feeds raw bytes to six engine readers and reports for each whether the input was accepted and
 * with what message. The readers share one signature, so a table can hold them and a caller can
 * pick one by name. A refusal is an ordinary outcome, while a crash or an uncaught exception ends
 * the process. The map and input readers go beyond parsing: they run what they read in a single
 * headless game that lives on between calls, so each has to deal with the state the previous input
 * left.
 */
#include "fuzz/readers.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string_view>

#include "app/app.h"
#include "engine/anim/animator_controller.h"
#include "engine/audio/audio_clip.h"
#include "engine/content/json_reader.h"
#include "engine/content/resources.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/input/input_script.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/rig.h"

namespace fuzz {
namespace {
namespace fs = std::filesystem;

// A view, not a copy: it is valid only as long as the caller's buffer, and because the length
// travels with it, zero bytes inside the input are kept.
std::string_view text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Keeps the log quiet (thousands of inputs a second) but remembers its first error.
class FirstError {
public:
    // The sink captures this, which is why copying is deleted and the destructor removes the sink.
    // The log level stays Off after the object is gone.
    FirstError() {
        eng::log::setLevel(eng::LogLevel::Off);
        id_ = eng::log::addSink([this](eng::LogLevel l, const std::string& m) {
            // Warnings count as errors here, and once a message is stored the later ones are
            // ignored.
            if (l >= eng::LogLevel::Warning && first_.empty()) first_ = m;
        });
    }
    ~FirstError() { eng::log::removeSink(id_); }
    FirstError(const FirstError&) = delete;
    FirstError& operator=(const FirstError&) = delete;
    const std::string& first() const { return first_; }

private:
    int id_ = 0;
    std::string first_;
};

// One scratch folder per process, for the readers that take a file.
const fs::path& scratch() {
    // The process id in the name keeps fuzzers that run side by side out of each other's files.
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("pinfold-fuzz-" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

// One headless game per process, with the real content, in the play scene: building maps and
// playing input there is what the game does with them.
eng::Engine& game() {
    // Built on first use, so readers that only parse never pay for it. The initialiser calls
    // scratch(), so that static is complete first and is destroyed after the engine.
    static std::unique_ptr<eng::Engine> engine = [] {
        eng::log::setLevel(eng::LogLevel::Off);
        app::Options opt;
        opt.headless = true;
        opt.dataDir = (scratch() / "data").string();
        auto e = app::makeEngine(opt);
        e->loadSceneNow("PlayGame");
        e->runFrames(2);
        return e;
    }();
    return *engine;
}

Outcome prefStore(const std::uint8_t* data, std::size_t size) {
    FirstError log;
    const fs::path file = scratch() / "prefs.json";
    std::error_code ec;
    // A backup beside the file from an earlier input must not influence this one. The error_code
    // overload keeps a missing file from throwing.
    fs::remove(file.string() + ".bak", ec);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the store opens it.
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    eng::PrefStore store(file);
    store.load();
    // Whatever was kept must read back and save.
    (void)store.getInt("level");
    (void)store.getString("username");
    return {log.first().empty(), log.first()};
}

Outcome inputScript(const std::uint8_t* data, std::size_t size) {
    FirstError log;
    std::istringstream in{std::string(text(data, size))};
    std::string err;
    auto script = eng::InputScript::read(in, "fuzz.input", err);
    if (!script) return {false, err};
    // Played through the real input path in a fresh play scene, for a second and a half.
    eng::Engine& e = game();
    // Each script starts from a newly loaded scene, not from whatever the previous one left
    // behind.
    if (!e.loadSceneNow("PlayGame")) return {false, "no play scene"};
    if (auto* input = e.module<eng::Input>()) input->setScript(std::move(*script));
    e.runFrames(90);
    // Warnings raised during play do not turn the input into a refusal; the first one only travels
    // along as the message.
    return {true, log.first()};
}

Outcome mapTree(const std::uint8_t* data, std::size_t size) {
    FirstError log;
    std::string err;
    auto j = eng::parseContentJson(text(data, size), "fuzz.json", err);
    if (!j) return {false, err};
    eng::Engine& e = game();
    std::vector<std::unique_ptr<eng::GameObject>> trees;
    // A lone object is treated as a list of one: {"name": "A"} becomes [{"name": "A"}].
    const eng::Json list = j->is_array() ? *j : eng::Json::array({*j});
    if (!eng::Resources::buildTrees(e, list, "fuzz.json", trees)) return {false, log.first()};
    std::vector<eng::GameObject*> live;
    // Ownership moves to the engine here, so the raw pointers are kept to destroy the objects
    // afterwards.
    for (auto& t : trees) live.push_back(e.attach(std::move(t), nullptr));
    // A few frames: physics, ticks, drawing and the view test all see the new objects.
    e.runFrames(3);
    for (eng::GameObject* o : live) e.destroy(o);
    // The extra frame lets the engine act on the destroy calls before the next input uses the same
    // game.
    e.runFrames(1);
    return {true, log.first()};
}

Outcome animController(const std::uint8_t* data, std::size_t size) {
    std::string err;
    auto j = eng::parseContentJson(text(data, size), "fuzz.json", err);
    if (!j) return {false, err};
    auto c = eng::AnimatorController::fromJson(*j, "Anim/Fuzz", "fuzz.json", err);
    if (!c) return {false, err};
    // Asks one past both ends on purpose: with two states, s runs through -1, 0, 1 and 2. at()
    // throws on a transition index outside the list, and a negative one becomes huge in the cast
    // and throws too.
    for (int s = -1; s <= static_cast<int>(c->states().size()); ++s)
        for (int t : c->transitionsFrom(s)) (void)c->transitions().at(static_cast<std::size_t>(t));
    return {true, {}};
}

Outcome rig(const std::uint8_t* data, std::size_t size) {
    std::string err;
    auto j = eng::parseContentJson(text(data, size), "fuzz.json", err);
    if (!j) return {false, err};
    // A controller file: its rig and the poses of its states.
    std::vector<std::string> warnings;
    const eng::Json none;
    const eng::Json& rigJson = j->is_object() && j->contains("rig") ? (*j)["rig"] : none;
    auto r = eng::Rig::fromJson(rigJson, "fuzz.json", warnings);
    if (j->is_object() && j->contains("states") && (*j)["states"].is_array()) {
        const eng::Json& states = (*j)["states"];
        for (std::size_t i = 0; i < states.size(); ++i) {
            const eng::Json& st = states[i];
            if (!st.is_object() || !st.contains("pose")) continue;
            // Built even when no rig came out, so poses are also read against a null rig; only the
            // bone sampling below needs a real one.
            eng::RigClip clip = eng::RigClip::fromJson(r.get(), st["pose"], "fuzz.json",
                                                       "states[" + std::to_string(i) + "].pose", warnings);
            (void)clip.sampleObject(0.3f);
            if (!r) continue;
            std::vector<eng::BonePose> pose;
            std::vector<eng::gfx::Affine> bones;
            for (float t : {0.0f, 0.25f, 1.0f}) {
                clip.sample(*r, t, pose);
                eng::poseRig(*r, pose, bones);
            }
        }
    }
    // The rig alone decides acceptance. Trouble in a pose shows up only as the first warning.
    return {r != nullptr, warnings.empty() ? std::string() : warnings.front()};
}

Outcome soundRecipe(const std::uint8_t* data, std::size_t size) {
    std::string err;
    auto j = eng::parseContentJson(text(data, size), "fuzz.json", err);
    if (!j) return {false, err};
    auto clip = eng::synthesizeClip(*j, "audio/fuzz", "fuzz.json", err);
    return {clip != nullptr, err};
}

}  // namespace

const std::vector<Target>& targets() {
    static const std::vector<Target> all = {
        {"prefs", prefStore},     {"input", inputScript}, {"map", mapTree},
        {"anim", animController}, {"rig", rig},           {"sound", soundRecipe},
    };
    return all;
}

// The result points into the static table and stays valid until the process exits. An unknown name
// gives null, which the caller has to check.
const Target* findTarget(const std::string& name) {
    for (const Target& t : targets())
        if (name == t.name) return &t;
    return nullptr;
}

}  // namespace fuzz
