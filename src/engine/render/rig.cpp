#include "engine/render/rig.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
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

float lerpv(float a, float b, float u) { return a + (b - a) * u; }
Vec2 lerpv(Vec2 a, Vec2 b, float u) { return a + (b - a) * u; }
Color lerpv(const Color& a, const Color& b, float u) {
    return {a.r + (b.r - a.r) * u, a.g + (b.g - a.g) * u, a.b + (b.b - a.b) * u, a.a + (b.a - a.a) * u};
}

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
    return lerpv(a.second, b.second, u);
}

template <class V>
void sortKeys(std::vector<std::pair<float, V>>& keys) {
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

// A constant or keys [time, values...] of n values; false when neither.
bool readTrack(const Json& v, size_t n, std::vector<std::pair<float, std::vector<float>>>& keys) {
    keys.clear();
    if (n == 1 && v.is_number()) {
        keys.push_back({0.0f, {v.get<float>()}});
        return true;
    }
    if (v.is_array() && v.size() == n && !v.empty() && v[0].is_number()) {
        std::vector<float> val(n);
        if (!readFloats(v, val.data(), n)) return false;
        keys.push_back({0.0f, val});
        return true;
    }
    if (!v.is_array() || v.empty()) return false;
    for (const Json& key : v) {
        std::vector<float> val(n + 1);
        if (!readFloats(key, val.data(), n + 1)) {
            // Colours may leave out alpha: [time, r, g, b].
            if (n == 4 && readFloats(key, val.data(), 4)) val[4] = 1;
            else return false;
        }
        keys.push_back({val[0], std::vector<float>(val.begin() + 1, val.end())});
    }
    return true;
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
    // Stick rigs name their colours apart from the bones.
    std::vector<std::pair<std::string, Color>> colours;
    Color defColour{1, 1, 1, 1};
    bool haveDefColour = false;
    if (j.contains("colors")) {
        if (!j["colors"].is_object()) warnings.push_back("rig: colors: expected an object of bone names");
        else
            for (auto it = j["colors"].begin(); it != j["colors"].end(); ++it) {
                Color c;
                if (!readColor(it.value(), c)) {
                    warnings.push_back("rig: colors: " + it.key() + ": expected a colour");
                    continue;
                }
                if (it.key() == "default") {
                    defColour = c;
                    haveDefColour = true;
                } else {
                    colours.emplace_back(it.key(), c);
                }
            }
    }
    static const char* kShapes[] = {"none", "circle", "box", "roundBox", "capsule", "polygon"};
    const Json& bones = j["bones"];
    std::vector<bool> widthGiven;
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
        if (haveDefColour) bone.color = defColour;
        for (auto& [n, c] : colours)
            if (n == bone.name) bone.color = c;
        float length = -1, radius = -1, width = -1;
        bool hasShape = false, hasSize = false, hasOffset = false;
        for (auto it = b.begin(); it != b.end(); ++it) {
            const std::string& k = it.key();
            const Json& v = it.value();
            bool ok = true;
            if (k == "name" || k == "comment") {
            } else if (k == "parent") {
                if (!v.is_string()) ok = false;
                else if (!v.get<std::string>().empty()) {
                    bone.parent = rig->find(v.get<std::string>());
                    if (bone.parent < 0)
                        warnings.push_back(where + ": parent '" + v.get<std::string>() + "' is not an earlier bone; drawn from the root");
                }
            } else if (k == "pos" || k == "position") ok = readVec2(v, bone.pos);
            else if (k == "rot" || k == "angle") { ok = v.is_number(); if (ok) bone.rot = v.get<float>(); }
            else if (k == "shape") {
                ok = v.is_string() && std::any_of(std::begin(kShapes), std::end(kShapes),
                                                  [&](const char* s) { return v.get<std::string>() == s; });
                if (ok) {
                    bone.shape = v.get<std::string>();
                    hasShape = true;
                }
            } else if (k == "size") { ok = readVec2(v, bone.size); hasSize = ok; }
            else if (k == "offset") { ok = readVec2(v, bone.offset); hasOffset = ok; }
            else if (k == "corner") { ok = v.is_number(); if (ok) bone.corner = v.get<float>(); }
            else if (k == "color") ok = readColor(v, bone.color);
            else if (k == "outline") ok = readColor(v, bone.outline);
            else if (k == "outlineWidth") { ok = v.is_number(); if (ok) bone.outlineWidth = v.get<float>(); }
            else if (k == "order") { ok = v.is_number_integer(); if (ok) bone.order = v.get<int>(); }
            else if (k == "hidden") { ok = v.is_boolean(); if (ok) bone.hidden = v.get<bool>(); }
            else if (k == "length") { ok = v.is_number(); if (ok) length = v.get<float>(); }
            else if (k == "radius") { ok = v.is_number(); if (ok) radius = v.get<float>(); }
            else if (k == "width") { ok = v.is_number(); if (ok) width = v.get<float>(); }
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
        // The stick form: length along the bone's x axis.
        if (length >= 0) {
            if (!hasShape && length > 0) {
                bone.shape = "capsule";
                bone.limb = true;
                float w = width > 0 ? width : std::clamp(length / 3.0f, 0.06f, 0.14f);
                if (!hasSize) bone.size = {length + w, w};
                if (!hasOffset) bone.offset = {length * 0.5f, 0};
            } else if (bone.shape == "circle" && radius > 0) {
                bone.limb = true;
                if (!hasSize) bone.size = {radius * 2, radius * 2};
                if (!hasOffset) bone.offset = {length * 0.5f, 0};
            }
        } else if (bone.shape == "circle" && radius > 0 && !hasSize) {
            bone.size = {radius * 2, radius * 2};
        }
        if (rig->find(bone.name) >= 0) {
            warnings.push_back(where + ": a second bone named '" + bone.name + "' is left out");
            continue;
        }
        rig->bones.push_back(std::move(bone));
        widthGiven.push_back(width > 0 || hasSize);
    }
    // Stick rigs: a limb carrying two or more others is a torso and gets a fuller width; limbs named
    // ...Back go behind the rest and ...Front in front, as a side view needs.
    for (size_t i = 0; i < rig->bones.size(); ++i) {
        RigBone& b = rig->bones[i];
        if (!b.limb) continue;
        int children = 0;
        for (const RigBone& o : rig->bones)
            if (o.parent == static_cast<int>(i)) ++children;
        if (b.shape == "capsule" && children >= 2 && !widthGiven[i]) {
            float len = b.size.x - b.size.y;
            float w = std::clamp(len * 0.7f, 0.1f, 0.3f);
            b.size = {len + w, w};
        }
        auto endsWith = [&](const char* tail) {
            size_t n = std::char_traits<char>::length(tail);
            return b.name.size() >= n && b.name.compare(b.name.size() - n, n, tail) == 0;
        };
        if (b.order == 0 && endsWith("Back")) b.order = -1;
        if (b.order == 0 && endsWith("Front")) b.order = 1;
        if (b.outline.a <= 0) {
            b.outline = {0.19f, 0.13f, 0.11f, 1};
            b.outlineWidth = 0.022f;
        }
    }
    rig->drawOrder.resize(rig->bones.size());
    std::iota(rig->drawOrder.begin(), rig->drawOrder.end(), 0);
    std::stable_sort(rig->drawOrder.begin(), rig->drawOrder.end(), [&](int a, int b) {
        return rig->bones[static_cast<size_t>(a)].order < rig->bones[static_cast<size_t>(b)].order;
    });
    return rig;
}

RigClip::Track& RigClip::trackFor(int bone) {
    for (auto& t : tracks_)
        if (t.bone == bone) return t;
    tracks_.push_back({});
    tracks_.back().bone = bone;
    return tracks_.back();
}

RigClip RigClip::fromJson(const Rig* rig, const Json& pose, std::vector<std::string>& warnings) {
    RigClip clip;
    if (pose.is_null()) return clip;
    if (!pose.is_object()) {
        warnings.push_back("pose: expected an object");
        return clip;
    }
    auto boneIndex = [&](const std::string& name) { return rig ? rig->find(name) : -1; };
    auto boneList = [&](const char* key, std::vector<int>& out) {
        if (!pose.contains(key)) return;
        const Json& v = pose[key];
        if (!v.is_array()) {
            warnings.push_back(std::string("pose: ") + key + ": expected a list of bone names");
            return;
        }
        for (const Json& n : v) {
            int b = n.is_string() ? boneIndex(n.get<std::string>()) : -1;
            if (b < 0) warnings.push_back(std::string("pose: ") + key + ": no bone " + n.dump());
            else out.push_back(b);
        }
    };
    boneList("show", clip.show_);
    boneList("hide", clip.hide_);

    std::vector<std::pair<float, std::vector<float>>> keys;
    auto objectTrack = [&](const std::string& k, const Json& v) {
        const size_t n = k == "tint" ? 4 : 2;
        if (!readTrack(v, n, keys)) {
            // A colour constant may leave out alpha.
            Color c;
            if (n == 4 && readColor(v, c)) keys = {{0.0f, {c.r, c.g, c.b, c.a}}};
            else {
                warnings.push_back("pose: " + k + ": expected a value or keys [time, values...]");
                return;
            }
        }
        for (auto& kv : keys) {
            if (k == "scale") clip.objScale_.push_back({kv.first, Vec2{kv.second[0], kv.second[1]}});
            else if (k == "offset") clip.objOffset_.push_back({kv.first, Vec2{kv.second[0], kv.second[1]}});
            else clip.objTint_.push_back({kv.first, Color{kv.second[0], kv.second[1], kv.second[2], kv.second[3]}});
        }
    };

    for (auto it = pose.begin(); it != pose.end(); ++it) {
        const std::string& k = it.key();
        if (k == "show" || k == "hide" || k == "comment") continue;
        if (k == "scale" || k == "offset" || k == "tint") {
            objectTrack(k, it.value());
        } else if (k == "keys") {
            // Stick-figure keys: { time, angles: { bone: degrees }, scale, offset, tint }.
            if (!it.value().is_array()) {
                warnings.push_back("pose: keys: expected a list");
                continue;
            }
            for (const Json& key : it.value()) {
                if (!key.is_object() || !key.contains("time") || !key["time"].is_number()) {
                    warnings.push_back("pose: keys: each key needs a \"time\"");
                    continue;
                }
                const float t = key["time"].get<float>();
                for (auto f = key.begin(); f != key.end(); ++f) {
                    if (f.key() == "time") continue;
                    if (f.key() == "angles") {
                        if (!f.value().is_object()) {
                            warnings.push_back("pose: keys: angles: expected an object of bone names");
                            continue;
                        }
                        for (auto a = f.value().begin(); a != f.value().end(); ++a) {
                            int b = boneIndex(a.key());
                            if (b < 0 || !a.value().is_number()) {
                                warnings.push_back("pose: keys: angles: " + a.key() + (b < 0 ? ": no such bone" : ": expected degrees"));
                                continue;
                            }
                            Track& tr = clip.trackFor(b);
                            const float rest = rig->bones[static_cast<size_t>(b)].rot;
                            if (tr.rot.empty() && t > 0) tr.rot.push_back({0.0f, 0.0f});
                            tr.rot.push_back({t, a.value().get<float>() - rest});
                        }
                    } else if (f.key() == "scale" || f.key() == "offset" || f.key() == "tint") {
                        Json one = Json::array();
                        one.push_back(t);
                        if (f.value().is_array())
                            for (const Json& x : f.value()) one.push_back(x);
                        if (f.key() == "tint" && f.value().is_array() && f.value().size() == 3) one.push_back(1.0);
                        objectTrack(f.key(), Json::array({one}));
                    } else {
                        warnings.push_back("pose: keys: unknown field '" + f.key() + "'");
                    }
                }
            }
        } else if (k == "bones") {
            const Json& bones = it.value();
            if (!bones.is_object()) {
                warnings.push_back("pose: bones: expected an object of bone names");
                continue;
            }
            for (auto b = bones.begin(); b != bones.end(); ++b) {
                const std::string where = "pose: bones: " + b.key();
                int bi = boneIndex(b.key());
                if (bi < 0) {
                    warnings.push_back(where + ": no such bone");
                    continue;
                }
                if (!b.value().is_object()) {
                    warnings.push_back(where + ": expected an object");
                    continue;
                }
                Track& tr = clip.trackFor(bi);
                for (auto f = b.value().begin(); f != b.value().end(); ++f) {
                    const std::string& fk = f.key();
                    if (fk != "rot" && fk != "pos" && fk != "scale") {
                        warnings.push_back(where + ": unknown field '" + fk + "'");
                        continue;
                    }
                    const size_t n = fk == "rot" ? 1 : 2;
                    if (!readTrack(f.value(), n, keys)) {
                        warnings.push_back(where + ": " + fk + ": expected a value or keys [time, value" + (n == 2 ? ", value]" : "]"));
                        continue;
                    }
                    for (auto& kv : keys) {
                        if (fk == "rot") tr.rot.push_back({kv.first, kv.second[0]});
                        else if (fk == "pos") tr.pos.push_back({kv.first, Vec2{kv.second[0], kv.second[1]}});
                        else tr.scale.push_back({kv.first, Vec2{kv.second[0], kv.second[1]}});
                    }
                }
            }
        } else {
            warnings.push_back("pose: unknown field '" + k + "'");
        }
    }
    for (auto& tr : clip.tracks_) {
        sortKeys(tr.rot);
        sortKeys(tr.pos);
        sortKeys(tr.scale);
    }
    sortKeys(clip.objScale_);
    sortKeys(clip.objOffset_);
    sortKeys(clip.objTint_);
    return clip;
}

void RigClip::sample(const Rig& rig, float time, std::vector<BonePose>& out) const {
    out.assign(rig.bones.size(), BonePose{});
    for (size_t i = 0; i < rig.bones.size(); ++i) out[i].hidden = rig.bones[i].hidden;
    for (int b : show_)
        if (static_cast<size_t>(b) < out.size()) out[static_cast<size_t>(b)].hidden = false;
    for (int b : hide_)
        if (static_cast<size_t>(b) < out.size()) out[static_cast<size_t>(b)].hidden = true;
    for (const Track& tr : tracks_) {
        if (tr.bone < 0 || static_cast<size_t>(tr.bone) >= out.size()) continue;
        BonePose& p = out[static_cast<size_t>(tr.bone)];
        p.rot = sampleKeys(tr.rot, time, 0.0f);
        p.pos = sampleKeys(tr.pos, time, Vec2{});
        p.scale = sampleKeys(tr.scale, time, Vec2{1, 1});
    }
}

ObjectPose RigClip::sampleObject(float time) const {
    ObjectPose p;
    p.scale = sampleKeys(objScale_, time, Vec2{1, 1});
    p.offset = sampleKeys(objOffset_, time, Vec2{});
    p.tint = sampleKeys(objTint_, time, Color{1, 1, 1, 1});
    return p;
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
