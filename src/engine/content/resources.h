#pragma once
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/reflect_fwd.h"

namespace eng {

class Engine;

// A parsed content file; engine/content/asset.h, for the files that read its JSON.
struct Asset;

// Object trees built ahead of their use (off the main thread while a loading panel shows), with
// what their build had to say: said when they are used, as a build on the spot would say it.
struct BuiltTrees {
    BuiltTrees();
    ~BuiltTrees();
    BuiltTrees(BuiltTrees&&) noexcept;
    BuiltTrees& operator=(BuiltTrees&&) noexcept;

    std::vector<std::unique_ptr<GameObject>> trees;
    std::vector<std::string> notes;   ///< objects left out; the rest stands
    std::vector<std::string> errors;  ///< the build failed and `trees` is empty
    std::string where;                ///< the file built
    bool ok() const { return errors.empty(); }
    /// Logs the notes, then the errors (the first ones of each: a broken file repeats itself).
    void report() const;
    /// Lets every component of the trees fill the caches it will read once it runs (its prepare
    /// hook), on the thread that built them.
    void prepare() const;
};

// Resource loading by path from the content directory, cached, and building object trees
// from template and scene files.
//
// Object node format:
//   { "name": "Pin", "tag": "KeyLeft", "layer": 11 | "Player", "active": true,
//     "position": [x, y, depth], "rotation": degrees, "scale": [x, y, z],
//     "survives": false,
//     "components": [ { "type": "KeyControl", "field": value, ... } ],
//     "children": [ node, ... ],
//     "template": "Prefab/Pin" }   // build that template here; this node's keys override it
// References to objects and components are paths of names starting at a top-level object
// of the same file ("Canvas/PanelWin/TxtScore"); "path#1" picks the second component of the
// field's type on that object.
class Resources {
public:
    explicit Resources(std::filesystem::path contentDir);

    const std::filesystem::path& contentDir() const { return contentDir_; }
    std::filesystem::path fileFor(const std::string& resourcePath) const;

    /// Cached; nullptr (and an error in the log naming the file) when missing or unparsable.
    std::shared_ptr<const Asset> load(const std::string& resourcePath);
    /// Reads and parses without touching the cache (safe on any thread). Refuses files over
    /// kMaxFileBytes and nesting deeper than kMaxContentDepth.
    static std::optional<Json> readJsonFile(const std::filesystem::path& file, std::string& error);
    static constexpr std::uintmax_t kMaxFileBytes = 64u << 20;
    /// The most objects one template, map or scene may expand to, its templates included, and
    /// the deepest an object tree may go.
    static constexpr int kMaxObjects = 20000;
    static constexpr int kMaxTreeDepth = 64;
    void clearCache();
    /// Changes only when the cache is cleared. Cached entries are never replaced otherwise, so
    /// while it stays the same, load() of a path keeps returning the asset it returned before.
    unsigned cacheGeneration() const { return generation_.load(std::memory_order_relaxed); }

    /// Reads and parses into the cache, on the calling thread, the given resources, the content
    /// files a parsed document names by resource path (its templates, controllers, tables), and
    /// the files those name; what is cached already is not read again. A file that cannot be
    /// read is left for load() to report when it is needed.
    void readAhead(const std::vector<std::string>& resourcePaths, const Json* namedIn = nullptr);
    /// The same, a file at a time: for work spread over frames where there are no threads.
    class ReadingAhead {
    public:
        /// `namedIn` is scanned here and need not outlive this.
        ReadingAhead(Resources& resources, const std::vector<std::string>& resourcePaths, const Json* namedIn);
        ~ReadingAhead();
        /// Reads the next file; false when there is none left.
        bool next();

    private:
        struct State;
        std::unique_ptr<State> s_;
    };

    /// Builds a template's object tree under parent and runs its hooks; nullptr on any error.
    GameObject* instantiate(const Asset& asset, GameObject* parent = nullptr);
    /// The same; an instance built ahead of the template (keepBuilt) is used if there is one.
    GameObject* instantiate(const std::string& resourcePath, GameObject* parent = nullptr);

    /// Builds a detached instance of a template without saying anything (safe on any thread
    /// once content is registered); `from` is the asset it was built from.
    BuiltTrees buildAhead(const std::string& resourcePath, std::shared_ptr<const Asset>& from);
    /// Keeps one instance built ahead for the next instantiate of that template, if it was
    /// built from the asset cached for it. Main thread only, as are instantiate and dropBuilt.
    void keepBuilt(const std::string& resourcePath, std::shared_ptr<const Asset> from, BuiltTrees built);
    /// Frees the kept instances nothing used (a scene change: its needs are not the next one's).
    void dropBuilt();

    /// Builds detached trees for every node of a list (a scene's "objects"); all or nothing.
    /// `where` names the file in error messages.
    /// `numbersChecked`: the nodes come from an asset whose numbers all fit a float.
    static bool buildTrees(Engine& engine, const Json& nodes, const std::string& where,
                           std::vector<std::unique_ptr<GameObject>>& out, bool numbersChecked = false);
    /// The same without saying anything: what it has to say is in the result.
    static BuiltTrees buildTreesQuietly(Engine& engine, const Json& nodes, const std::string& where,
                                        bool numbersChecked = false);
    /// buildTreesQuietly, a top-level node at a time: for work spread over frames where there are
    /// no threads. `nodes` must outlive this.
    class BuildingTrees {
    public:
        BuildingTrees(Engine& engine, const Json& nodes, const std::string& where, bool numbersChecked = false);
        ~BuildingTrees();
        /// Builds the next node; false when there is none left.
        bool next();
        /// What buildTreesQuietly returns, the nodes not built yet built first.
        BuiltTrees finish();

    private:
        struct State;
        std::unique_ptr<State> s_;
    };
    /// A parsed file as an asset, its numbers checked (safe on any thread; not cached).
    static std::shared_ptr<const Asset> makeAsset(const std::string& resourcePath, std::filesystem::path file,
                                                  Json json);

private:
    static bool isContentPath(const std::string& resourcePath);
    std::shared_ptr<const Asset> store(const std::string& resourcePath, std::filesystem::path file, Json json);
    bool cached(const std::string& resourcePath);
    std::shared_ptr<const Asset> cachedAsset(const std::string& resourcePath);
    /// Reads one file into the cache; false when it is not there or does not parse.
    bool readIntoCache(const std::string& resourcePath);

    std::filesystem::path contentDir_;
    std::mutex mutex_;
    std::unordered_map<std::string, std::shared_ptr<const Asset>> cache_;
    std::atomic<unsigned> generation_{0};
    struct Kept {
        std::shared_ptr<const Asset> from;
        BuiltTrees built;
    };
    std::unordered_map<std::string, Kept> built_;
};

}  // namespace eng
