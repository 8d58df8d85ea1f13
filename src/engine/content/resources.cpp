/*
 * Turns JSON content files into trees of game objects. Text is read and parsed into assets, cached
 * by path behind a mutex, and their nodes are then built by TreeBuilder, which calls itself for
 * children and starts an inner builder for each template. References between objects are queued
 * while building and resolved once the top-level objects are known, so the order is build,
 * setTops, resolve. Errors void a whole result, while notes only record objects left out. Reading
 * and building can also be done ahead or in small steps, and an instance kept that way is used up
 * by the next instantiate.
 */
#include "engine/content/resources.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string_view>
#include <unordered_set>

#include "engine/content/asset.h"
#include "engine/content/json_reader.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"

namespace eng {
// Keys are compared by length first, without measuring the literal every time.
using namespace std::string_view_literals;

namespace {
// Whether v holds a number a float cannot hold; `place` then tells where ("[0]", ".size[1]").
// Content depth is limited when it is read, so the recursion is shallow.
bool findNonFinite(const Json& v, std::string& place, int depth = 0) {
    // Only floating-point values are tested; integers, strings and the rest fall through and count
    // as fine.
    if (v.is_number_float()) {
        if (isFiniteFloat(v)) return false;
        place = ": " + v.dump();
        return true;
    }
    if (depth > kMaxContentDepth) return false;
    if (v.is_array()) {
        for (size_t i = 0; i < v.size(); ++i)
            if (findNonFinite(v[i], place, depth + 1)) {
                // The place is put together from the inside out as the calls return: for [1, [2,
                // 1e39]] it grows from ": 1e+39" to "[1]: 1e+39" and then "[1][1]: 1e+39".
                place = "[" + std::to_string(i) + "]" + place;
                return true;
            }
    } else if (v.is_object()) {
        for (auto it = v.begin(); it != v.end(); ++it)
            if (findNonFinite(it.value(), place, depth + 1)) {
                place = "." + it.key() + place;
                return true;
            }
    }
    return false;
}

// The field of an object node holding a number a float cannot hold, e.g. "position[0]: 1e+39"
// or "BoxCollider.size[1]: -1e+300"; empty when there is none. Children are checked on their own.
std::string nonFiniteField(const Json& node) {
    std::string place;
    for (auto it = node.begin(); it != node.end(); ++it) {
        // build() runs this check again for each child, so a bad number in a child costs that
        // child and not its parent.
        if (it.key() == "children"sv) continue;
        if (it.key() == "components"sv && it.value().is_array()) {
            for (const Json& c : it.value()) {
                // An entry that is no object is passed over here because addComponent() reports it
                // as an error.
                if (!c.is_object()) continue;
                const std::string type =
                    c.contains("type") && c["type"].is_string() ? c["type"].get<std::string>() : "?";
                for (auto f = c.begin(); f != c.end(); ++f)
                    if (findNonFinite(f.value(), place)) return type + "." + f.key() + place;
            }
            continue;
        }
        if (findNonFinite(it.value(), place)) return it.key() + place;
    }
    return {};
}

// Shared by a file's builder and those of the templates it includes: one expansion budget.
struct Budget {
    // Counts nodes started, not objects finished. A node with a template counts once for itself
    // and once for the template's root, so using a template of three objects adds four.
    int made = 0;
    // Once set, every build() that shares this budget returns at once, which ends the whole
    // expansion with a single message instead of one per branch.
    bool exceeded = false;
};
}  // namespace

// Builds one file's object trees, recording references until every object exists.
class TreeBuilder final : public FieldContext {
public:
    // Without a budget from outside, budget_ points into this very object. A copied or moved
    // builder would go on counting in the old one, so a builder has to stay where it was
    // constructed.
    TreeBuilder(Engine& engine, std::string where, Budget* budget = nullptr)
        : engine_(engine), where_(std::move(where)), budget_(budget ? budget : &ownBudget_) {}

    void deferObject(const std::string& path, std::function<bool(GameObject*)> assign) override {
        // The context text is made now, because field_ points at strings that live only while
        // addComponent() runs, and resolve() comes much later.
        pending_.push_back({path, std::move(assign), context()});
    }

    /// The objects of assets checked whole when read need no check of their numbers here.
    void setChecked(bool checked) { checked_ = checked; }

    // depth counts templates within templates, level the objects above this one.
    std::unique_ptr<GameObject> build(const Json& node, const std::string& objPath, int depth, int level = 0) {
        if (budget_->exceeded) return nullptr;
        if (!node.is_object()) {
            fail(objPath, "an object node must be a JSON object");
            return nullptr;
        }
        // level starts at 0 for a top-level object, so levels 0 to 63 are built and level 64 is
        // refused.
        if (level >= Resources::kMaxTreeDepth) {
            fail(objPath, "objects nested deeper than " + std::to_string(Resources::kMaxTreeDepth) + " levels");
            return nullptr;
        }
        // A number that would be infinity as a float leaves the object out; the rest is built.
        if (std::string bad = checked_ ? std::string() : nonFiniteField(node); !bad.empty()) {
            reject(objPath, bad + " is not a finite number; the object is left out");
            return nullptr;
        }
        // Counted before the object is made, so the limit also stops a runaway expansion early.
        // Object 20000 is still built and the next one fails.
        if (++budget_->made > Resources::kMaxObjects) {
            budget_->exceeded = true;
            fail(objPath, "expands to more than " + std::to_string(Resources::kMaxObjects) +
                              " objects (a template that includes itself?)");
            return nullptr;
        }
        std::unique_ptr<GameObject> obj;
        if (auto t = node.find("template"); t != node.end()) {
            if (!t->is_string()) {
                fail(objPath, "template: expected a resource path");
                return nullptr;
            }
            // depth is 0 in the file first built and grows by one per template, so a chain of 17
            // templates is accepted and the 18th is refused.
            if (depth > 16) {
                // Most likely a cycle: every other branch would end the same way, so stop here.
                budget_->exceeded = true;
                fail(objPath, "template: nested too deeply (a template that includes itself?)");
                return nullptr;
            }
            // The template is built completely first and this node's keys are applied to the
            // result, which is what makes them overrides. A null result has already been recorded
            // as an error or as an object left out.
            obj = buildTemplate(t->get<std::string>(), objPath, depth, level);
            if (!obj) return nullptr;
        } else {
            obj = std::make_unique<GameObject>("GameObject");
        }
        // Each key sets one property on its own, so their order in the file does not matter. A bad
        // value is recorded and the loop goes on, so one build reports all the bad keys of a node.
        for (auto it = node.begin(); it != node.end(); ++it) {
            const std::string& key = it.key();
            const Json& v = it.value();
            std::string err;
            if (key == "name"sv) {
                if (!v.is_string())
                    err = "expected a string";
                else
                    obj->name = v.get<std::string>();
            } else if (key == "tag"sv) {
                if (!v.is_string())
                    err = "expected a string";
                else
                    obj->tag = v.get<std::string>();
            } else if (key == "layer"sv) {
                if (v.is_number_integer()) {
                    int l = v.get<int>();
                    if (l < 0 || l > 31)
                        err = "layer must be 0..31";
                    else
                        obj->layer = l;
                } else if (v.is_string()) {
                    // A negative index from byName() stands for an unknown name, so it must not
                    // reach obj->layer.
                    int l = engine_.layers().byName(v.get<std::string>());
                    if (l < 0)
                        err = "unknown layer name '" + v.get<std::string>() + "'";
                    else
                        obj->layer = l;
                } else {
                    err = "expected a layer number or name";
                }
            } else if (key == "active"sv) {
                if (!v.is_boolean())
                    err = "expected true or false";
                else
                    obj->activeSelf_ = v.get<bool>();
            } else if (key == "survives"sv) {
                if (!v.is_boolean())
                    err = "expected true or false";
                else
                    obj->survives_ = v.get<bool>();
            } else if (key == "position"sv) {
                Vec3 p;
                if (decodeValue(v, p, *this, err)) obj->transform().setLocalPosition(p);
            } else if (key == "rotation"sv) {
                float r = 0;
                if (decodeValue(v, r, *this, err)) obj->transform().setLocalRotation(r);
            } else if (key == "scale"sv) {
                Vec3 s{1, 1, 1};
                // Two numbers scale x and y, and z becomes 1: [2, 3] gives {2, 3, 1}. This also
                // replaces a z that came from the template.
                if (v.is_array() && v.size() == 2) {
                    Vec2 s2;
                    // The empty body is intended: decodeValue() is called for what it writes to s
                    // and err, and the scale is set below only when err stayed empty.
                    if (decodeValue(v, s2, *this, err)) s = {s2.x, s2.y, 1};
                } else if (decodeValue(v, s, *this, err)) {
                }
                if (err.empty()) obj->transform().setLocalScale(s);
            } else if (key == "components"sv || key == "children"sv || key == "template"sv || key == "comment"sv) {
                // The template was handled before this loop, components and children follow after
                // it, and "comment" is free text. Any other key is an error, so a misspelt key
                // fails the build instead of being ignored.
                continue;
            } else {
                err = "unknown key";
            }
            if (!err.empty()) fail(objPath, key + ": " + err);
        }
        std::string myPath = objPath;
        if (auto c = node.find("components"); c != node.end()) {
            if (!c->is_array())
                fail(myPath, "components: expected a list");
            else
                for (size_t i = 0; i < c->size(); ++i) {
                    addComponent(*obj, (*c)[i], myPath);
                    // field_ points at the type string local to addComponent(), which is gone now.
                    // Clearing it keeps context() from reading dead strings.
                    field_ = {};
                }
        }
        if (auto ch = node.find("children"); ch != node.end()) {
            if (!ch->is_array()) {
                fail(myPath, "children: expected a list");
            } else {
                for (size_t i = 0; i < ch->size(); ++i) {
                    const Json& cn = (*ch)[i];
                    // The same name that lookup() compares goes into the path, so a rejected
                    // child's path matches the references written to it. A child without a name
                    // gets its index, such as "[2]" for the third.
                    std::string childName = cn.is_object() && cn.contains("name") && cn["name"].is_string()
                                                ? cn["name"].get<std::string>()
                                                : "[" + std::to_string(i) + "]";
                    // Children stay in the same file, so depth is passed on unchanged and only
                    // level grows. When a child gives null, its siblings are still built, so their
                    // errors are found too.
                    auto child = build(cn, myPath + "/" + childName, depth, level + 1);
                    if (!child) continue;
                    // The parent link is a plain pointer, while children_ owns the child. Moving
                    // the unique_ptr does not move the object, so pointers to it stay valid.
                    child->parent_ = obj.get();
                    obj->children_.push_back(std::move(child));
                }
            }
        }
        return obj;
    }

    // Must be called after the last build() and before resolve(), since lookup() searches these
    // objects only.
    void setTops(const std::vector<GameObject*>& tops) { tops_ = tops; }

    // Hands each queued reference its target and empties the queue. The result covers everything
    // recorded so far, so it is also false when an earlier build() failed, even if all references
    // were found.
    bool resolve() {
        for (auto& p : pending_) {
            GameObject* target = lookup(p.path);
            // A reference to an object left out stays empty; the leaving out was reported.
            if (!target && isRejected(p.path)) continue;
            if (!target) {
                errors_.push_back(where_ + ": " + p.context + ": reference '" + p.path + "' names no object");
                continue;
            }
            // assign returns false when the object exists but does not offer what the field needs,
            // which is reported separately from a path that names nothing.
            if (!p.assign(target))
                errors_.push_back(where_ + ": " + p.context + ": reference '" + p.path +
                                  "' has no component of the field's type");
        }
        pending_.clear();
        return errors_.empty();
    }

    const std::vector<std::string>& errors() const { return errors_; }
    // Objects left out: reported, but the rest of the file stands.
    const std::vector<std::string>& notes() const { return notes_; }
    bool ok() const { return errors_.empty(); }

private:
    struct Pending {
        std::string path;
        std::function<bool(GameObject*)> assign;
        std::string context;
    };

    // Anything recorded here makes ok() false, and the callers then throw away the whole tree, not
    // just this object.
    void fail(const std::string& objPath, const std::string& msg) {
        errors_.push_back(where_ + ": " + objPath + ": " + msg);
    }
    // Leaves ok() true, so the rest of the file survives. The path is remembered so that resolve()
    // can forgive references to the object.
    void reject(const std::string& objPath, const std::string& msg) {
        notes_.push_back(where_ + ": " + objPath + ": " + msg);
        rejected_.push_back(objPath);
    }
    // True for the rejected object and everything below it. The check for '/' keeps names apart
    // that merely begin alike: rejecting "Canvas/Panel" covers "Canvas/Panel/Txt" but not
    // "Canvas/PanelWin".
    bool isRejected(const std::string& path) const {
        for (const std::string& r : rejected_)
            if (path == r || (path.size() > r.size() && path.compare(0, r.size(), r) == 0 && path[r.size()] == '/'))
                return true;
        return false;
    }

    // Splits off the first name to choose a top-level object and lets find() walk the rest:
    // "Canvas/PanelWin/TxtScore" becomes "Canvas" and "PanelWin/TxtScore". When several top-level
    // objects share the name, the next is tried if the path is not found in one.
    GameObject* lookup(const std::string& path) const {
        auto slash = path.find('/');
        std::string head = path.substr(0, slash);
        std::string rest = slash == std::string::npos ? "" : path.substr(slash + 1);
        for (GameObject* t : tops_)
            if (t->name == head) {
                if (GameObject* f = t->find(rest)) return f;
            }
        return nullptr;
    }

    std::unique_ptr<GameObject> buildTemplate(const std::string& resPath, const std::string& objPath, int depth,
                                              int level) {
        // Holding the shared pointer keeps the document alive while it is built, even if the cache
        // is cleared meanwhile.
        auto asset = engine_.resources().load(resPath);
        if (!asset) {
            fail(objPath, "template: cannot load '" + resPath + "'");
            return nullptr;
        }
        // The inner builder shares the budget but has its own queue, top-level objects and
        // messages, so references in a template resolve within that template and messages name its
        // file.
        TreeBuilder inner(engine_, asset->file.string(), budget_);
        inner.setChecked(asset->finite);
        const Json& tj = asset->json;
        std::string rootName = tj.is_object() && tj.contains("name") && tj["name"].is_string()
                                   ? tj["name"].get<std::string>()
                                   : std::string("root");
        auto root = inner.build(tj, rootName, depth + 1, level);
        if (root) {
            // Resolved before the including node's keys are applied, so the template's references
            // start at the root name written in its own file, even when the node renames the
            // object.
            inner.setTops({root.get()});
            inner.resolve();
        }
        for (auto& e : inner.errors()) errors_.push_back(e);
        for (auto& n : inner.notes()) notes_.push_back(n);
        // Covers failures in building and in resolving; the half-finished root is freed here.
        if (!inner.ok()) return nullptr;
        // The template's own root was left out: so is this object.
        if (!root) rejected_.push_back(objPath);
        return root;
    }

    // Finds or creates the component for one entry and sets its fields through the registry's type
    // information. It returns early on a malformed entry or unknown type, but a bad field does not
    // stop the fields after it.
    void addComponent(GameObject& obj, const Json& cj, const std::string& objPath) {
        if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
            fail(objPath, "components: each entry needs a \"type\" string");
            return;
        }
        std::string type = cj["type"].get<std::string>();
        const TypeInfo* info = registry().find(type);
        if (!info || !info->make) {
            fail(objPath, "unknown component type '" + type + "'");
            return;
        }
        // A template instance already carrying this type gets its fields overridden instead.
        Component* comp = obj.getComponent(type);
        // With a BoxCollider already on the object, a second BoxCollider entry changes that one;
        // "add": true makes another. This holds within one list too, not just for templates.
        if (!comp || cj.value("add", false)) {
            auto made = info->make();
            // The plain pointer is taken before ownership moves to the object and stays valid,
            // because the component itself does not move.
            comp = made.get();
            made->object_ = &obj;
            obj.components_.push_back(std::move(made));
            // Only a live object's list is learnt from; a detached one may be built off the main thread.
            if (obj.attached_ && obj.engine()) obj.engine()->componentAdded();
        }
        // The field setters take an untyped pointer. A type that supplies info->self decides which
        // address that is; otherwise the component's own address is used.
        void* self = info->self ? info->self(comp) : comp;
        for (auto it = cj.begin(); it != cj.end(); ++it) {
            if (it.key() == "type"sv || it.key() == "add"sv || it.key() == "comment"sv) continue;
            // Handled here for every component type, so "enabled" is never looked up among a
            // type's own fields.
            if (it.key() == "enabled"sv) {
                if (it.value().is_boolean())
                    comp->enabled_ = it.value().get<bool>();
                else
                    fail(objPath, type + ".enabled: expected true or false");
                continue;
            }
            const FieldInfo* f = info->field(it.key());
            if (!f) {
                fail(objPath, type + ": unknown field '" + it.key() + "'");
                continue;
            }
            // Spelled out only when a reference needs it, not for every field.
            field_ = {&objPath, &type, &it.key()};
            std::string err;
            if (!f->set(self, it.value(), *this, err)) fail(objPath, type + "." + it.key() + ": " + err);
        }
    }

    // Gives text such as "Canvas/Pin: KeyControl.target", or nothing when no component field is
    // being set.
    std::string context() const {
        if (!field_.object) return {};
        return *field_.object + ": " + *field_.type + "." + *field_.key;
    }

    Engine& engine_;
    std::string where_;
    Budget ownBudget_;
    Budget* budget_;
    bool checked_ = false;
    // The field being set: where a reference it defers was written.
    struct {
        // Borrowed pointers, valid only during one addComponent() call; nothing here owns or
        // copies the strings.
        const std::string* object = nullptr;
        const std::string* type = nullptr;
        const std::string* key = nullptr;
    } field_;
    std::vector<Pending> pending_;
    std::vector<GameObject*> tops_;
    std::vector<std::string> errors_;
    std::vector<std::string> notes_;
    std::vector<std::string> rejected_;
};

Resources::Resources(std::filesystem::path contentDir) : contentDir_(std::move(contentDir)) {}

// "Prefab/Pin" becomes Prefab/Pin.json below the content directory. Joining an absolute path would
// discard contentDir_, so callers pass paths that went through isContentPath().
std::filesystem::path Resources::fileFor(const std::string& resourcePath) const {
    return contentDir_ / (resourcePath + ".json");
}

std::optional<Json> Resources::readJsonFile(const std::filesystem::path& file, std::string& error) {
    std::error_code ec;
    // Tested first because on some platforms a directory can be opened as a stream, and the
    // failure would then show up later as a confusing parse error.
    if (std::filesystem::is_directory(file, ec)) {
        error = file.string() + ": is a directory, not a content file";
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + ": cannot open file";
        return std::nullopt;
    }
    // When the size cannot be told, ec is set, the limit is not applied and the text is read
    // through the stream below.
    auto size = std::filesystem::file_size(file, ec);
    if (!ec && size > kMaxFileBytes) {
        error = file.string() + ": larger than " + std::to_string(kMaxFileBytes >> 20) + " MB";
        return std::nullopt;
    }
    std::string text;
    if (!ec) {
        // In one read: through a string stream, a character at a time, a scene's file takes the
        // browser build milliseconds.
        text.resize(static_cast<size_t>(size));
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        // Cut to what was really read, in case the file shrank after its size was taken; otherwise
        // zero bytes would trail the text.
        text.resize(static_cast<size_t>(std::max<std::streamsize>(0, in.gcount())));
    } else {
        std::stringstream ss;
        ss << in.rdbuf();
        // str(), not view(): the browser build's standard library has no view() yet.
        text = ss.str();
    }
    return parseContentJson(text, file.string(), error);
}

// Any ".." is refused, even inside a name such as "a..b", which is stricter than needed but
// simple.
bool Resources::isContentPath(const std::string& resourcePath) {
    return !resourcePath.empty() && resourcePath.find("..") == std::string::npos && resourcePath.front() != '/';
}

std::shared_ptr<const Asset> Resources::makeAsset(const std::string& resourcePath, std::filesystem::path file,
                                                  Json json) {
    auto asset = std::make_shared<Asset>();
    asset->path = resourcePath;
    asset->file = std::move(file);
    asset->json = std::move(json);
    std::string place;
    // Walks the document once per read. When it is finite, builders skip the check for every node;
    // when not, they check node by node to find which objects to leave out.
    asset->finite = !findNonFinite(asset->json, place);
    return asset;
}

std::shared_ptr<const Asset> Resources::store(const std::string& resourcePath, std::filesystem::path file, Json json) {
    // Made before the lock is taken, so that walking a large document does not hold up other
    // threads using the cache.
    auto asset = makeAsset(resourcePath, std::move(file), std::move(json));
    std::lock_guard lock(mutex_);
    // Read twice at once (ahead and when needed): the first stays, so every user sees one asset.
    return cache_.emplace(resourcePath, std::move(asset)).first->second;
}

bool Resources::cached(const std::string& resourcePath) {
    std::lock_guard lock(mutex_);
    return cache_.count(resourcePath) != 0;
}

std::shared_ptr<const Asset> Resources::load(const std::string& resourcePath) {
    {
        // Released before the file is read: store() locks the same mutex, which one thread must
        // not lock twice, and other threads can use the cache during the slow part.
        std::lock_guard lock(mutex_);
        if (auto it = cache_.find(resourcePath); it != cache_.end()) return it->second;
    }
    // Resource paths come from content and the store: keep them inside the content directory.
    if (!isContentPath(resourcePath)) {
        log::error("resource '" + resourcePath + "': not a path inside the content directory");
        return nullptr;
    }
    std::string err;
    auto file = fileFor(resourcePath);
    auto j = readJsonFile(file, err);
    // A failure is not remembered, so each later load() of the path tries the file again and logs
    // again.
    if (!j) {
        log::error("resource '" + resourcePath + "': " + err);
        return nullptr;
    }
    return store(resourcePath, std::move(file), std::move(*j));
}

void Resources::clearCache() {
    {
        std::lock_guard lock(mutex_);
        cache_.clear();
        // Relaxed order is enough because the number carries no other data with it; the entries
        // themselves are guarded by mutex_.
        generation_.fetch_add(1, std::memory_order_relaxed);
    }
    // Done outside the lock, as built_ is not guarded by mutex_. Assets already handed out live on
    // through their shared pointers.
    dropBuilt();
}

std::shared_ptr<const Asset> Resources::cachedAsset(const std::string& resourcePath) {
    std::lock_guard lock(mutex_);
    auto it = cache_.find(resourcePath);
    return it == cache_.end() ? nullptr : it->second;
}

bool Resources::readIntoCache(const std::string& resourcePath) {
    std::error_code ec;
    auto file = fileFor(resourcePath);
    // Checked without logging, since many strings tried here only look like paths.
    if (!std::filesystem::is_regular_file(file, ec)) return false;
    std::string err;
    auto j = readJsonFile(file, err);
    if (!j) return false;
    store(resourcePath, std::move(file), std::move(*j));
    return true;
}

// A work list of paths: add() appends, next() takes from the front, and scanning each file read
// may append more. Since seen keeps every path once, files that name each other do not loop.
struct Resources::ReadingAhead::State {
    // Any string that is a path to a content file is taken for a reference to it: object
    // references ("Canvas/PanelWin") name no file and are passed over.
    static constexpr size_t kMostFiles = 512;
    Resources& res;
    std::vector<std::string> queue;
    std::unordered_set<std::string> seen;
    std::vector<const Json*> stack;
    size_t at = 0;

    explicit State(Resources& r) : res(r) {}
    void add(const std::string& s) {
        // The limit counts accepted paths, not files found, so an object reference such as
        // "Canvas/PanelWin" uses up one of the 512 places as well.
        if (isContentPath(s) && seen.size() < kMostFiles && seen.insert(s).second) queue.push_back(s);
    }
    void scan(const Json& root) {
        // An explicit stack replaces recursion. Its pointers lead into root, so they are good only
        // during this call, which empties the stack again.
        stack.assign(1, &root);
        while (!stack.empty()) {
            const Json* v = stack.back();
            stack.pop_back();
            if (v->is_string()) {
                const std::string& s = v->get_ref<const std::string&>();
                // A string without a slash is not taken for a path here, though the constructor
                // accepts such names from its list because it calls add() directly.
                if (s.find('/') != std::string::npos) add(s);
            } else if (v->is_structured()) {
                // For an object this visits the values and not the keys.
                for (const Json& child : *v) stack.push_back(&child);
            }
        }
    }
};

Resources::ReadingAhead::ReadingAhead(Resources& resources, const std::vector<std::string>& resourcePaths,
                                      const Json* namedIn)
    : s_(std::make_unique<State>(resources)) {
    // Added before the scan, so the paths asked for are read first and take their places within
    // the limit first.
    for (const std::string& p : resourcePaths) s_->add(p);
    if (namedIn) s_->scan(*namedIn);
}
// Defined here because destroying the unique_ptr needs the complete State.
Resources::ReadingAhead::~ReadingAhead() = default;

// True means that one path was dealt with, not that a file was read; a path without a file also
// counts as a step.
bool Resources::ReadingAhead::next() {
    if (s_->at >= s_->queue.size()) return false;
    // A copy, because scan() may grow the queue and so move its strings.
    const std::string path = s_->queue[s_->at++];
    // load() is reached only for files that are in the cache, so a missing one logs nothing. Files
    // cached earlier are scanned too, so that what they name gets read.
    if (s_->res.cached(path) || s_->res.readIntoCache(path))
        if (auto asset = s_->res.load(path)) s_->scan(asset->json);
    return true;
}

void Resources::readAhead(const std::vector<std::string>& resourcePaths, const Json* namedIn) {
    ReadingAhead reading(*this, resourcePaths, namedIn);
    while (reading.next()) {
    }
}

BuiltTrees::BuiltTrees() = default;
BuiltTrees::~BuiltTrees() = default;
BuiltTrees::BuiltTrees(BuiltTrees&&) noexcept = default;
BuiltTrees& BuiltTrees::operator=(BuiltTrees&&) noexcept = default;

void BuiltTrees::report() const {
    // A badly broken file could say the same thing thousands of times; the first ones tell.
    auto say = [this](const std::vector<std::string>& lines) {
        constexpr size_t kShown = 20;
        // Each list has its own limit: 25 errors print 20 lines and then "5 more like these".
        for (size_t i = 0; i < lines.size() && i < kShown; ++i) log::error(lines[i]);
        if (lines.size() > kShown)
            log::error(where + ": " + std::to_string(lines.size() - kShown) + " more like these");
    };
    say(notes);
    say(errors);
}

void BuiltTrees::prepare() const {
    for (const auto& t : trees)
        t->forEachInSubtree([](GameObject& o) {
            for (const auto& c : o.components()) c->prepare();
        });
}

namespace {
// Builds detached trees for nodes, in one builder; all or nothing. `checked`: the nodes come
// from an asset whose numbers were all checked when it was read.
// Builds nodes one at a time with one builder, so that references between them resolve.
struct NodesBuild {
    // Only pointers to the nodes are held, so their document must stay alive and unchanged until
    // finish() returns. One builder also means one object budget for the whole list.
    NodesBuild(Engine& engine, std::vector<const Json*> list, const std::string& where, bool checked)
        : nodes(std::move(list)), b(engine, where) {
        out.where = where;
        b.setChecked(checked);
    }
    bool next() {
        if (i >= nodes.size()) return false;
        const Json& n = *nodes[i];
        std::string nm = n.is_object() && n.contains("name") && n["name"].is_string() ? n["name"].get<std::string>()
                                                                                      : "[" + std::to_string(i) + "]";
        auto o = b.build(n, nm, 0);
        if (o) {
            // The plain pointer stays valid when the unique_ptr moves into the list and when the
            // list grows.
            tops.push_back(o.get());
            out.trees.push_back(std::move(o));
        }
        ++i;
        return true;
    }
    // References are resolved only after the remaining nodes are built, since a node may refer to
    // a later one. Notes are passed on even on failure, and a single error clears all trees.
    BuiltTrees finish() {
        while (next()) {
        }
        b.setTops(tops);
        b.resolve();
        out.notes = b.notes();
        if (!b.ok()) {
            out.errors = b.errors();
            out.trees.clear();
        }
        // out is a member, so it is not moved without saying so, and BuiltTrees cannot be copied.
        // It is emptied by this, so finish() is for one call.
        return std::move(out);
    }

    std::vector<const Json*> nodes;
    size_t i = 0;
    TreeBuilder b;
    std::vector<GameObject*> tops;
    BuiltTrees out;
};

BuiltTrees buildNodes(Engine& engine, const std::vector<const Json*>& nodes, const std::string& where, bool checked) {
    return NodesBuild(engine, nodes, where, checked).finish();
}

BuiltTrees notAList(const std::string& where) {
    BuiltTrees failed;
    failed.where = where;
    failed.errors.push_back(where + ": \"objects\" must be a list");
    return failed;
}

// The pointers lead into nodes, which must outlive the list.
std::vector<const Json*> nodeList(const Json& nodes) {
    std::vector<const Json*> list;
    list.reserve(nodes.size());
    for (const Json& n : nodes) list.push_back(&n);
    return list;
}
}  // namespace

bool Resources::buildTrees(Engine& engine, const Json& nodes, const std::string& where,
                           std::vector<std::unique_ptr<GameObject>>& out, bool numbersChecked) {
    // Emptied first, so a failed build leaves no old trees behind. On success there may still be
    // fewer trees than nodes, when some were left out.
    out.clear();
    BuiltTrees built = buildTreesQuietly(engine, nodes, where, numbersChecked);
    built.report();
    out = std::move(built.trees);
    return built.ok();
}

BuiltTrees Resources::buildTreesQuietly(Engine& engine, const Json& nodes, const std::string& where,
                                        bool numbersChecked) {
    if (!nodes.is_array()) return notAList(where);
    return buildNodes(engine, nodeList(nodes), where, numbersChecked);
}

struct Resources::BuildingTrees::State {
    std::optional<NodesBuild> build;  ///< none when the nodes are not a list
    std::string where;
};

Resources::BuildingTrees::BuildingTrees(Engine& engine, const Json& nodes, const std::string& where,
                                        bool numbersChecked)
    : s_(std::make_unique<State>()) {
    s_->where = where;
    // Constructed in place, since the builder inside may hold a pointer to its own budget. For
    // anything but a list it stays empty: next() is false at once and finish() returns the error.
    if (nodes.is_array()) s_->build.emplace(engine, nodeList(nodes), where, numbersChecked);
}
Resources::BuildingTrees::~BuildingTrees() = default;
bool Resources::BuildingTrees::next() { return s_->build && s_->build->next(); }
BuiltTrees Resources::BuildingTrees::finish() { return s_->build ? s_->build->finish() : notAList(s_->where); }

GameObject* Resources::instantiate(const Asset& asset, GameObject* parent) {
    Engine* eng = Engine::current();
    if (!eng) return nullptr;
    // Built from the cached document itself, not from a copy of it per instance.
    BuiltTrees built = buildNodes(*eng, {&asset.json}, asset.file.string(), asset.finite);
    built.report();
    // ok() alone is not enough: a root left out for a bad number is only a note, which gives a
    // successful build with no tree.
    if (!built.ok() || built.trees.size() != 1) return nullptr;
    return eng->attach(std::move(built.trees.front()), parent);
}

GameObject* Resources::instantiate(const std::string& resourcePath, GameObject* parent) {
    // Loaded even when an instance is kept, because the asset now in the cache is what the kept
    // one is compared with.
    auto a = load(resourcePath);
    if (!a) return nullptr;
    if (auto it = built_.find(resourcePath); it != built_.end()) {
        // Taken out of the map before attach(), whose hooks may instantiate again and change
        // built_. A kept instance is used once, or dropped here if it does not fit.
        Kept kept = std::move(it->second);
        built_.erase(it);
        Engine* eng = Engine::current();
        // Compares the asset's identity, not its content. If the cache was cleared after the
        // build, load() returned a new asset and the tree is built afresh below.
        if (kept.from == a && eng) {
            kept.built.report();
            return eng->attach(std::move(kept.built.trees.front()), parent);
        }
    }
    return instantiate(*a, parent);
}

BuiltTrees Resources::buildAhead(const std::string& resourcePath, std::shared_ptr<const Asset>& from) {
    BuiltTrees built;
    Engine* eng = Engine::current();
    // Looks only in the cache and does not read the file. Holding the asset in from keeps the
    // document alive during the build and later tells keepBuilt() and instantiate() its origin.
    from = cachedAsset(resourcePath);
    if (!from || !eng) {
        // Not there or not readable: instantiate says so when the template is needed.
        built.errors.push_back(resourcePath + ": not read");
        return built;
    }
    return buildNodes(*eng, {&from->json}, from->file.string(), from->finite);
}

void Resources::keepBuilt(const std::string& resourcePath, std::shared_ptr<const Asset> from, BuiltTrees built) {
    // A failed build is done again when needed, so that it is reported then.
    if (!from || !built.ok() || built.trees.size() != 1) return;
    // One instance is kept per path; a newer one replaces and frees the older.
    built_[resourcePath] = Kept{std::move(from), std::move(built)};
}

void Resources::dropBuilt() { built_.clear(); }

}  // namespace eng
