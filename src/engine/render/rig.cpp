#include "engine/render/rig.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace eng {

namespace {

bool readFloats(const Json& j, float* out, size_t n) {
    if (!j.is_array() || j.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (!j[i].is_number()) return false;
        out[i] = j[i].get<float>();
    }
    return true;
}

bool readVec2(const Json& j, Vec2& out) {
    float v[2];
    if (!readFloats(j, v, 2)) return false;
    out = {v[0], v[1]};
    return true;
}

bool readColor(const Json& j, Color& out) {
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) return false;
    float v[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) return false;
        v[i] = j[i].get<float>();
    }
    out = {v[0], v[1], v[2], v[3]};
    return true;
}

// Eased between keys: characters read better with soft turns than with linear ones.
float ease(float t) { return t * t * (3 - 2 * t); }

template <class V>
V sampleKeys(const std::vector<std::pair<float, V>>& keys, float time, V fallback) {
    if (keys.empty()) return fallback;
    if (time <= keys.front().first) return keys.front().second;
    if (time >= keys.back().first) return keys.back().second;
    auto it = std::upper_bound(keys.begin(), keys.end(), time,
                               [](float t, const std::pair<float, V>& k) { return t < k.first; });
    const auto& b = *it;
    const auto& a = *(it - 1);
    float span = b.first - a.first;
    float u = span > 1e-6f ? ease((time - a.first) / span) : 1.0f;
    return a.second + (b.second - a.second) * u;
}

}  // namespace

int Rig::find(const std::string& name) const {
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == name) return static_cast<int>(i);
    return -1;
}

std::shared_ptr<const Rig> Rig::fromJson(const Json& j, std::vector<std::string>& warnings) {
    if (!j.is_object() || !j.contains("bones") || !j["bones"].is_array()) return nullptr;
    auto rig = std::make_shared<Rig>();
    Color defOutline{0, 0, 0, 0};
    float defWidth = 0;
    if (j.contains("outline") && !readColor(j["outline"], defOutline)) warnings.push_back("rig: outline: expected a colour");
    if (j.contains("outlineWidth")) {
        if (j["outlineWidth"].is_number()) defWidth = j["outlineWidth"].get<float>();
        else warnings.push_back("rig: outlineWidth: expected a number");
    }
    static const char* kShapes[] = {"none", "circle", "box", "roundBox", "capsule", "polygon"};
    const Json& bones = j["bones"];
    for (size_t i = 0; i < bones.size(); ++i) {
        const Json& b = bones[i];
        const std::string where = "rig: bones[" + std::to_string(i) + "]";
        if (!b.is_object() || !b.contains("name") || !b["name"].is_string()) {
            warnings.push_back(where + ": a bone needs a name");
            continue;
        }
        RigBone bone;
        bone.name = b["name"].get<std::string>();
        bone.outline = defOutline;
        bone.outlineWidth = defWidth;
        for (auto it = b.begin(); it != b.end(); ++it) {
            const std::string& k = it.key();
            const Json& v = it.value();
            bool ok = true;
            if (k == "name" || k == "comment") {
            } else if (k == "parent") {
                if (!v.is_string()) ok = false;
                else if (!v.get<std::string>().empty()) {
                    bone.parent = rig->find(v.get<std::string>());
                    if (bone.parent < 0) warnings.push_back(where + ": parent '" + v.get<std::string>() +
                                                            "' is not an earlier bone; drawn from the root");
                }
            } else if (k == "pos") ok = readVec2(v, bone.pos);
            else if (k == "rot") { ok = v.is_number(); if (ok) bone.rot = v.get<float>(); }
            else if (k == "shape") {
                ok = v.is_string() && std::any_of(std::begin(kShapes), std::end(kShapes),
                                                  [&](const char* s) { return v.get<std::string>() == s; });
                if (ok) bone.shape = v.get<std::string>();
            } else if (k == "size") ok = readVec2(v, bone.size);
            else if (k == "offset") ok = readVec2(v, bone.offset);
            else if (k == "corner") { ok = v.is_number(); if (ok) bone.corner = v.get<float>(); }
            else if (k == "color") ok = readColor(v, bone.color);
            else if (k == "outline") ok = readColor(v, bone.outline);
            else if (k == "outlineWidth") { ok = v.is_number(); if (ok) bone.outlineWidth = v.get<float>(); }
            else if (k == "order") { ok = v.is_number_integer(); if (ok) bone.order = v.get<int>(); }
            else if (k == "hidden") { ok = v.is_boolean(); if (ok) bone.hidden = v.get<bool>(); }
            else if (k == "points") {
                ok = v.is_array();
                for (size_t p = 0; ok && p < v.size(); ++p) {
                    Vec2 q;
                    ok = readVec2(v[p], q);
                    if (ok) bone.points.push_back(q);
                }
            } else {
                warnings.push_back(where + " '" + bone.name + "': unknown field '" + k + "'");
                continue;
            }
            if (!ok) warnings.push_back(where + " '" + bone.name + "': " + k + ": bad value");
        }
        if (rig->find(bone.name) >= 0) {
            warnings.push_back(where + ": a second bone named '" + bone.name + "' is left out");
            continue;
        }
        rig->bones.push_back(std::move(bone));
    }
    rig->drawOrder.resize(rig->bones.size());
    std::iota(rig->drawOrder.begin(), rig->drawOrder.end(), 0);
    std::stable_sort(rig->drawOrder.begin(), rig->drawOrder.end(), [&](int a, int b) {
        return rig->bones[static_cast<size_t>(a)].order < rig->bones[static_cast<size_t>(b)].order;
    });
    return rig;
}

RigClip RigClip::fromJson(const Rig& rig, const Json& pose, std::vector<std::string>& warnings) {
    RigClip clip;
    if (pose.is_null()) return clip;
    if (!pose.is_object()) {
        warnings.push_back("pose: expected an object");
        return clip;
    }
    auto boneList = [&](const char* key, std::vector<int>& out) {
        if (!pose.contains(key)) return;
        const Json& v = pose[key];
        if (!v.is_array()) {
            warnings.push_back(std::string("pose: ") + key + ": expected a list of bone names");
            return;
        }
        for (const Json& n : v) {
            int b = n.is_string() ? rig.find(n.get<std::string>()) : -1;
            if (b < 0) warnings.push_back(std::string("pose: ") + key + ": no bone " + n.dump());
            else out.push_back(b);
        }
    };
    boneList("show", clip.show_);
    boneList("hide", clip.hide_);
    if (!pose.contains("bones")) return clip;
    const Json& bones = pose["bones"];
    if (!bones.is_object()) {
        warnings.push_back("pose: bones: expected an object of bone names");
        return clip;
    }
    for (auto it = bones.begin(); it != bones.end(); ++it) {
        Track tr;
        tr.bone = rig.find(it.key());
        const std::string where = "pose: bones: " + it.key();
        if (tr.bone < 0) {
            warnings.push_back(where + ": no such bone");
            continue;
        }
        if (!it.value().is_object()) {
            warnings.push_back(where + ": expected an object");
            continue;
        }
        for (auto f = it.value().begin(); f != it.value().end(); ++f) {
            const std::string& k = f.key();
            const Json& v = f.value();
            const size_t n = k == "rot" ? 1 : 2;
            if (k != "rot" && k != "pos" && k != "scale") {
                warnings.push_back(where + ": unknown field '" + k + "'");
                continue;
            }
            // A constant, or keys [time, value...].
            std::vector<std::pair<float, std::vector<float>>> keys;
            bool ok = true;
            if ((n == 1 && v.is_number()) || (n == 2 && v.is_array() && v.size() == 2 && v[0].is_number())) {
                std::vector<float> val(n);
                if (n == 1) val[0] = v.get<float>();
                else ok = readFloats(v, val.data(), 2);
                keys.push_back({0.0f, val});
            } else if (v.is_array()) {
                for (const Json& key : v) {
                    std::vector<float> val(n + 1);
                    if (!readFloats(key, val.data(), n + 1)) {
                        ok = false;
                        break;
                    }
                    keys.push_back({val[0], std::vector<float>(val.begin() + 1, val.end())});
                }
            } else {
                ok = false;
            }
            if (!ok || keys.empty()) {
                warnings.push_back(where + ": " + k + ": expected a value or keys [time, value" + (n == 2 ? ", value]" : "]"));
                continue;
            }
            std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            for (auto& kv : keys) {
                if (k == "rot") tr.rot.push_back({kv.first, kv.second[0]});
                else if (k == "pos") tr.pos.push_back({kv.first, Vec2{kv.second[0], kv.second[1]}});
                else tr.scale.push_back({kv.first, Vec2{kv.second[0], kv.second[1]}});
            }
        }
        clip.tracks_.push_back(std::move(tr));
    }
    return clip;
}

void RigClip::sample(const Rig& rig, float time, std::vector<BonePose>& out) const {
    out.assign(rig.bones.size(), BonePose{});
    for (size_t i = 0; i < rig.bones.size(); ++i) out[i].hidden = rig.bones[i].hidden;
    for (int b : show_) out[static_cast<size_t>(b)].hidden = false;
    for (int b : hide_) out[static_cast<size_t>(b)].hidden = true;
    for (const Track& tr : tracks_) {
        BonePose& p = out[static_cast<size_t>(tr.bone)];
        p.rot = sampleKeys(tr.rot, time, 0.0f);
        p.pos = sampleKeys(tr.pos, time, Vec2{});
        p.scale = sampleKeys(tr.scale, time, Vec2{1, 1});
    }
}

void poseRig(const Rig& rig, const std::vector<BonePose>& pose, std::vector<gfx::Affine>& out) {
    out.resize(rig.bones.size());
    for (size_t i = 0; i < rig.bones.size(); ++i) {
        const RigBone& b = rig.bones[i];
        const BonePose p = i < pose.size() ? pose[i] : BonePose{};
        gfx::Affine local = gfx::Affine::translation(b.pos + p.pos) * gfx::Affine::rotation(b.rot + p.rot) *
                            gfx::Affine::scaling(p.scale);
        // Parents come first, so theirs is ready.
        out[i] = b.parent >= 0 && static_cast<size_t>(b.parent) < i ? out[static_cast<size_t>(b.parent)] * local : local;
    }
}

void blendPoses(const std::vector<BonePose>& a, const std::vector<BonePose>& b, float t, std::vector<BonePose>& out) {
    out = b;
    if (a.size() != b.size()) return;
    t = std::clamp(t, 0.0f, 1.0f);
    for (size_t i = 0; i < b.size(); ++i) {
        out[i].rot = a[i].rot + (b[i].rot - a[i].rot) * t;
        out[i].pos = a[i].pos + (b[i].pos - a[i].pos) * t;
        out[i].scale = a[i].scale + (b[i].scale - a[i].scale) * t;
    }
}

}  // namespace eng
