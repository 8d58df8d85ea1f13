#include "engine/content/resources.h"

#include <fstream>
#include <sstream>
#include <unordered_set>

#include "engine/content/asset.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"

namespace eng {
namespace {
// Builds one file's object trees, recording references until every object exists.
}  // namespace

class TreeBuilder final : public FieldContext {
public:
    TreeBuilder(Engine& engine, std::string where) : engine_(engine), where_(std::move(where)) {}

    void deferObject(const std::string& path, std::function<bool(GameObject*)> assign) override {
        pending_.push_back({path, std::move(assign), context_});
    }

    std::unique_ptr<GameObject> build(const Json& node, const std::string& objPath, int depth) {
        if (!node.is_object()) { fail(objPath, "an object node must be a JSON object"); return nullptr; }
        std::unique_ptr<GameObject> obj;
        if (auto t = node.find("template"); t != node.end()) {
            if (!t->is_string()) { fail(objPath, "template: expected a resource path"); return nullptr; }
            if (depth > 16) { fail(objPath, "template: nested too deeply (a template that includes itself?)"); return nullptr; }
            obj = buildTemplate(t->get<std::string>(), objPath, depth);
            if (!obj) return nullptr;
        } else {
            obj = std::make_unique<GameObject>("GameObject");
        }
        for (auto it = node.begin(); it != node.end(); ++it) {
            const std::string& key = it.key();
            const Json& v = it.value();
            std::string err;
            if (key == "name") {
                if (!v.is_string()) err = "expected a string";
                else obj->name = v.get<std::string>();
            } else if (key == "tag") {
                if (!v.is_string()) err = "expected a string";
                else obj->tag = v.get<std::string>();
            } else if (key == "layer") {
                if (v.is_number_integer()) {
                    int l = v.get<int>();
                    if (l < 0 || l > 31) err = "layer must be 0..31";
                    else obj->layer = l;
                } else if (v.is_string()) {
                    int l = engine_.layers().byName(v.get<std::string>());
                    if (l < 0) err = "unknown layer name '" + v.get<std::string>() + "'";
                    else obj->layer = l;
                } else {
                    err = "expected a layer number or name";
                }
            } else if (key == "active") {
                if (!v.is_boolean()) err = "expected true or false";
                else obj->activeSelf_ = v.get<bool>();
            } else if (key == "survives") {
                if (!v.is_boolean()) err = "expected true or false";
                else obj->survives_ = v.get<bool>();
            } else if (key == "position") {
                Vec3 p;
                if (decodeValue(v, p, *this, err)) obj->transform().setLocalPosition(p);
            } else if (key == "rotation") {
                float r = 0;
                if (decodeValue(v, r, *this, err)) obj->transform().setLocalRotation(r);
            } else if (key == "scale") {
                Vec3 s{1, 1, 1};
                if (v.is_array() && v.size() == 2) {
                    Vec2 s2;
                    if (decodeValue(v, s2, *this, err)) s = {s2.x, s2.y, 1};
                } else if (decodeValue(v, s, *this, err)) {
                }
                if (err.empty()) obj->transform().setLocalScale(s);
            } else if (key == "components" || key == "children" || key == "template" || key == "comment") {
                continue;
            } else {
                err = "unknown key";
            }
            if (!err.empty()) fail(objPath, key + ": " + err);
        }
        std::string myPath = objPath;
        if (auto c = node.find("components"); c != node.end()) {
            if (!c->is_array()) fail(myPath, "components: expected a list");
            else
                for (size_t i = 0; i < c->size(); ++i) addComponent(*obj, (*c)[i], myPath);
        }
        if (auto ch = node.find("children"); ch != node.end()) {
            if (!ch->is_array()) {
                fail(myPath, "children: expected a list");
            } else {
                for (size_t i = 0; i < ch->size(); ++i) {
                    const Json& cn = (*ch)[i];
                    std::string childName = cn.is_object() && cn.contains("name") && cn["name"].is_string()
                                                ? cn["name"].get<std::string>()
                                                : "[" + std::to_string(i) + "]";
                    auto child = build(cn, myPath + "/" + childName, depth);
                    if (!child) continue;
                    child->parent_ = obj.get();
                    obj->children_.push_back(std::move(child));
                }
            }
        }
        return obj;
    }

    void setTops(const std::vector<GameObject*>& tops) { tops_ = tops; }

    bool resolve() {
        for (auto& p : pending_) {
            GameObject* target = lookup(p.path);
            if (!target) {
                errors_.push_back(where_ + ": " + p.context + ": reference '" + p.path + "' names no object");
                continue;
            }
            if (!p.assign(target))
                errors_.push_back(where_ + ": " + p.context + ": reference '" + p.path +
                                  "' has no component of the field's type");
        }
        pending_.clear();
        return errors_.empty();
    }

    const std::vector<std::string>& errors() const { return errors_; }
    bool ok() const { return errors_.empty(); }

private:
    struct Pending {
        std::string path;
        std::function<bool(GameObject*)> assign;
        std::string context;
    };

    void fail(const std::string& objPath, const std::string& msg) { errors_.push_back(where_ + ": " + objPath + ": " + msg); }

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

    std::unique_ptr<GameObject> buildTemplate(const std::string& resPath, const std::string& objPath, int depth) {
        auto asset = engine_.resources().load(resPath);
        if (!asset) { fail(objPath, "template: cannot load '" + resPath + "'"); return nullptr; }
        TreeBuilder inner(engine_, asset->file.string());
        auto root = inner.build(asset->json, asset->json.value("name", std::string("root")), depth + 1);
        if (root) {
            inner.setTops({root.get()});
            inner.resolve();
        }
        for (auto& e : inner.errors()) errors_.push_back(e);
        if (!inner.ok()) return nullptr;
        return root;
    }

    void addComponent(GameObject& obj, const Json& cj, const std::string& objPath) {
        if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
            fail(objPath, "components: each entry needs a \"type\" string");
            return;
        }
        std::string type = cj["type"].get<std::string>();
        const TypeInfo* info = registry().find(type);
        if (!info || !info->make) { fail(objPath, "unknown component type '" + type + "'"); return; }
        // A template instance already carrying this type gets its fields overridden instead.
        Component* comp = obj.getComponent(type);
        if (!comp || cj.value("add", false)) {
            auto made = info->make();
            comp = made.get();
            made->object_ = &obj;
            obj.components_.push_back(std::move(made));
        }
        void* self = info->self ? info->self(comp) : comp;
        for (auto it = cj.begin(); it != cj.end(); ++it) {
            if (it.key() == "type" || it.key() == "add" || it.key() == "comment") continue;
            if (it.key() == "enabled") {
                if (it.value().is_boolean()) comp->enabled_ = it.value().get<bool>();
                else fail(objPath, type + ".enabled: expected true or false");
                continue;
            }
            const FieldInfo* f = info->field(it.key());
            if (!f) { fail(objPath, type + ": unknown field '" + it.key() + "'"); continue; }
            context_ = objPath + ": " + type + "." + it.key();
            std::string err;
            if (!f->set(self, it.value(), *this, err)) fail(objPath, type + "." + it.key() + ": " + err);
        }
    }

    Engine& engine_;
    std::string where_;
    std::string context_;
    std::vector<Pending> pending_;
    std::vector<GameObject*> tops_;
    std::vector<std::string> errors_;
};


Resources::Resources(std::filesystem::path contentDir) : contentDir_(std::move(contentDir)) {}

std::filesystem::path Resources::fileFor(const std::string& resourcePath) const {
    return contentDir_ / (resourcePath + ".json");
}

std::optional<Json> Resources::readJsonFile(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + ": cannot open file";
        return std::nullopt;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    Json j = Json::parse(ss.str(), nullptr, false, true);
    if (j.is_discarded()) {
        error = file.string() + ": not valid JSON";
        return std::nullopt;
    }
    return j;
}

std::shared_ptr<const Asset> Resources::load(const std::string& resourcePath) {
    {
        std::lock_guard lock(mutex_);
        if (auto it = cache_.find(resourcePath); it != cache_.end()) return it->second;
    }
    // Resource paths come from content and the store: keep them inside the content directory.
    if (resourcePath.empty() || resourcePath.find("..") != std::string::npos || resourcePath.front() == '/') {
        log::error("resource '" + resourcePath + "': not a path inside the content directory");
        return nullptr;
    }
    std::string err;
    auto file = fileFor(resourcePath);
    auto j = readJsonFile(file, err);
    if (!j) {
        log::error("resource '" + resourcePath + "': " + err);
        return nullptr;
    }
    auto asset = std::make_shared<Asset>();
    asset->path = resourcePath;
    asset->file = file;
    asset->json = std::move(*j);
    std::lock_guard lock(mutex_);
    cache_[resourcePath] = asset;
    return asset;
}

void Resources::clearCache() {
    std::lock_guard lock(mutex_);
    cache_.clear();
}

bool Resources::buildTrees(Engine& engine, const Json& nodes, const std::string& where,
                           std::vector<std::unique_ptr<GameObject>>& out) {
    out.clear();
    TreeBuilder b(engine, where);
    if (!nodes.is_array()) {
        log::error(where + ": \"objects\" must be a list");
        return false;
    }
    std::vector<GameObject*> tops;
    for (size_t i = 0; i < nodes.size(); ++i) {
        const Json& n = nodes[i];
        std::string nm = n.is_object() && n.contains("name") && n["name"].is_string() ? n["name"].get<std::string>()
                                                                                      : "[" + std::to_string(i) + "]";
        auto o = b.build(n, nm, 0);
        if (o) {
            tops.push_back(o.get());
            out.push_back(std::move(o));
        }
    }
    b.setTops(tops);
    b.resolve();
    if (!b.ok()) {
        for (auto& e : b.errors()) log::error(e);
        out.clear();
        return false;
    }
    return true;
}

GameObject* Resources::instantiate(const Asset& asset, GameObject* parent) {
    Engine* eng = Engine::current();
    if (!eng) return nullptr;
    std::vector<std::unique_ptr<GameObject>> trees;
    Json list = Json::array({asset.json});
    if (!buildTrees(*eng, list, asset.file.string(), trees) || trees.size() != 1) return nullptr;
    return eng->attach(std::move(trees.front()), parent);
}

GameObject* Resources::instantiate(const std::string& resourcePath, GameObject* parent) {
    auto a = load(resourcePath);
    if (!a) return nullptr;
    return instantiate(*a, parent);
}

}  // namespace eng
