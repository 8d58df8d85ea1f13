#pragma once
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

    /// Reads and parses into the cache, on the calling thread, the given resources, the content
    /// files a parsed document names by resource path (its templates, controllers, tables), and
    /// the files those name; what is cached already is not read again. A file that cannot be
    /// read is left for load() to report when it is needed.
    void readAhead(const std::vector<std::string>& resourcePaths, const Json* namedIn = nullptr);

    /// Builds a template's object tree under parent and runs its hooks; nullptr on any error.
    GameObject* instantiate(const Asset& asset, GameObject* parent = nullptr);
    GameObject* instantiate(const std::string& resourcePath, GameObject* parent = nullptr);

    /// Builds detached trees for every node of a list (a scene's "objects"); all or nothing.
    /// `where` names the file in error messages.
    /// `numbersChecked`: the nodes come from an asset whose numbers all fit a float.
    static bool buildTrees(Engine& engine, const Json& nodes, const std::string& where,
                           std::vector<std::unique_ptr<GameObject>>& out, bool numbersChecked = false);
    /// A parsed file as an asset, its numbers checked (safe on any thread; not cached).
    static std::shared_ptr<const Asset> makeAsset(const std::string& resourcePath, std::filesystem::path file,
                                                  Json json);

private:
    static bool isContentPath(const std::string& resourcePath);
    std::shared_ptr<const Asset> store(const std::string& resourcePath, std::filesystem::path file, Json json);
    bool cached(const std::string& resourcePath);
    /// Reads one file into the cache; false when it is not there or does not parse.
    bool readIntoCache(const std::string& resourcePath);

    std::filesystem::path contentDir_;
    std::mutex mutex_;
    std::unordered_map<std::string, std::shared_ptr<const Asset>> cache_;
};

}  // namespace eng
