/*
 * Turns rig and pose JSON into bones and key tracks, and later a clip and a time into one matrix
 * per bone. Rig::fromJson reads the bones in file order, so that a parent precedes its children,
 * then settles limb sizes and the draw order. RigClip::fromJson gathers keys by bone index and
 * sorts them last, since sampling relies on sorted times. From there sample gives a pose as
 * changes from rest, blendPoses can mix two of those, and poseRig chains a pose down the
 * hierarchy. Bone indices tie these steps together, so the bones themselves are not reordered once
 * loaded.
 */
#include "engine/render/rig.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <numeric>

#include "engine/content/json_reader.h"

namespace eng {

namespace {

// Rigs and poses are read in the forgiving way: a bad bone, key or value is reported and left
// out, so one typo never stops a character from drawing.
struct RigReader : JsonReader {
    // Writes out only when both numbers were read, so a bad value leaves the caller's default in
    // place.
    bool vec2(const Json& v, const std::string& f, Vec2& out) {
        float x[2];
        if (!floatsValue(v, f, x, 2)) return false;
        out = {x[0], x[1]};
        return true;
    }
    // [r, g, b] or [r, g, b, a].
    bool colour(const Json& v, const std::string& f, Color& out) {
        float c[4] = {1, 1, 1, 1};
        // The count is checked before reading, because v.size() numbers go into c, which has room
        // for four.
        if (!v.is_array() || (v.size() != 3 && v.size() != 4))
            return fail(f, "expected a colour [r, g, b] or [r, g, b, a]");
        if (!floatsValue(v, f, c, v.size())) return false;
        out = {c[0], c[1], c[2], c[3]};
        return true;
    }
    // A constant or keys [time, values...] of n values. Colours (n = 4) may leave out alpha.
    bool track(const Json& v, const std::string& f, std::size_t n,
               std::vector<std::pair<float, std::vector<float>>>& keys) {
        keys.clear();
        // In a timed key slot 0 is the time and the values follow; a constant starts at slot 0.
        // The filling of 1 is what a left-out alpha ends up as.
        std::vector<float> val(n + 1, 1.0f);
        if (n == 1 && v.is_number()) {
            if (!numberValue(v, f, val[0])) return false;
            keys.push_back({0.0f, {val[0]}});
            return true;
        }
        // The first element tells the forms apart: a number means a constant, an array means a
        // list of keys. A constant becomes a single key at time 0, which sampleKeys holds at any
        // time.
        if (v.is_array() && !v.empty() && v[0].is_number()) {
            const bool noAlpha = n == 4 && v.size() == 3;
            if (!floatsValue(v, f, val.data(), noAlpha ? 3 : n)) return false;
            keys.push_back({0.0f, std::vector<float>(val.begin(), val.begin() + static_cast<std::ptrdiff_t>(n))});
            return true;
        }
        if (!v.is_array() || v.empty()) return fail(f, "expected a value or keys [time, values...]");
        for (std::size_t i = 0; i < v.size(); ++i) {
            const Json& key = v[i];
            const bool noAlpha = n == 4 && key.is_array() && key.size() == 4;
            // Refilled for each key, or one without alpha would take over the alpha of the key
            // before it. With n = 4, [0.5, 1, 0, 0] reads as time 0.5 and opaque red.
            std::fill(val.begin(), val.end(), 1.0f);
            if (!floatsValue(key, at(f, i), val.data(), noAlpha ? 4 : n + 1)) {
                // One bad key drops the whole track, so the earlier keys are not played without
                // the rest.
                keys.clear();
                return false;
            }
            keys.push_back({val[0], std::vector<float>(val.begin() + 1, val.end())});
        }
        return true;
    }
};

// Each name maps to itself, so a choice both checks the word and yields a literal that outlives
// the JSON.
constexpr EnumTable<const char*> kShapes = {{"none", "none"},         {"circle", "circle"},   {"box", "box"},
                                            {"roundBox", "roundBox"}, {"capsule", "capsule"}, {"polygon", "polygon"}};

// Eased between keys: characters read better with soft turns than with linear ones.
float ease(float t) { return t * t * (3 - 2 * t); }

float lerpv(float a, float b, float u) { return a + (b - a) * u; }
Vec2 lerpv(Vec2 a, Vec2 b, float u) { return a + (b - a) * u; }
Color lerpv(const Color& a, const Color& b, float u) {
    return {a.r + (b.r - a.r) * u, a.g + (b.g - a.g) * u, a.b + (b.b - a.b) * u, a.a + (b.a - a.a) * u};
}

// Value of a track at a time: fallback when there are no keys, the end keys held outside their
// range, eased between neighbours. The keys must be sorted by time, which RigClip::fromJson sees
// to.
template <class V>
V sampleKeys(const std::vector<std::pair<float, V>>& keys, float time, V fallback) {
    if (keys.empty()) return fallback;
    if (time <= keys.front().first) return keys.front().second;
    if (time >= keys.back().first) return keys.back().second;
    // Finds the first key later than time. The two returns above ensure that there is one and that
    // it is not the first, so it - 1 is valid. Where inner keys share a time, the last of them
    // becomes a, which makes a jump.
    auto it = std::upper_bound(keys.begin(), keys.end(), time,
                               [](float t, const std::pair<float, V>& k) { return t < k.first; });
    const auto& b = *it;
    const auto& a = *(it - 1);
    float span = b.first - a.first;
    // Keys at 0 and 2 sampled at 0.5 give t = 0.25 and u = 0.0625 * 2.5 = 0.156, a little behind
    // linear.
    float u = span > 1e-6f ? ease((time - a.first) / span) : 1.0f;
    return lerpv(a.second, b.second, u);
}

// Stable, so keys with the same time keep the order they were added in.
template <class V>
void sortKeys(std::vector<std::pair<float, V>>& keys) {
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

// What the whole rig gives every bone unless the bone says otherwise.
struct RigDefaults {
    Color outline{0, 0, 0, 0};
    float outlineWidth = 0;
    // Tells a given default from none: without one, a bone keeps the colour RigBone starts with.
    bool haveColour = false;
    Color colour{1, 1, 1, 1};
    std::vector<std::pair<std::string, Color>> colours;  // stick rigs name their colours apart from the bones
};

// The stick form's sizes, known only once every field of the bone is read.
struct StickForm {
    // -1 means not given. For length this differs from 0, which still makes a circle with a radius
    // a limb.
    float length = -1, radius = -1, width = -1;
    // True only when the field was present and readable; sizes and offsets derived from the length
    // do not replace such a value.
    bool hasShape = false, hasSize = false, hasOffset = false;
};

RigDefaults readDefaults(RigReader& r, const Json& j) {
    RigDefaults d;
    if (const Json* v = j.contains("outline") ? &j["outline"] : nullptr) r.colour(*v, "rig.outline", d.outline);
    r.number(j, "rig", "outlineWidth", d.outlineWidth, Need::Optional, 0);
    const Json* colours = nullptr;
    if (r.object(j, "rig", "colors", colours, Need::Optional) && colours) {
        for (auto it = colours->begin(); it != colours->end(); ++it) {
            Color c;
            if (!r.colour(it.value(), "rig.colors." + it.key(), c)) continue;
            // "default" applies to every bone; any other key is taken as a bone name and kept even
            // if no bone matches it.
            if (it.key() == "default") {
                d.colour = c;
                d.haveColour = true;
            } else {
                d.colours.emplace_back(it.key(), c);
            }
        }
    }
    return d;
}

// One bone; false (reported) when it has no name. Bad fields are reported and keep their default.
bool readBone(RigReader& r, const Json& b, const std::string& f, const Rig& rig, const RigDefaults& d, RigBone& bone,
              StickForm& stick) {
    if (!b.is_object()) return r.fail(f, "expected an object");
    if (!r.string(b, f, "name", bone.name, Need::Required)) return false;
    r.onlyKeys(b, f,
               {"name", "parent", "pos", "position", "rot", "angle", "shape", "size", "offset", "corner", "color",
                "outline", "outlineWidth", "order", "hidden", "length", "radius", "width", "points"});
    // Rig-wide values go in before the bone's own fields, so a field that is present overwrites
    // them. For colour the default comes first, then the entry under the bone's name, then the
    // bone's "color".
    bone.outline = d.outline;
    bone.outlineWidth = d.outlineWidth;
    if (d.haveColour) bone.color = d.colour;
    for (auto& [n, c] : d.colours)
        if (n == bone.name) bone.color = c;

    std::string parent;
    if (r.string(b, f, "parent", parent, Need::Optional, true) && !parent.empty()) {
        // rig holds only the bones accepted so far, so a parent found here has a smaller index
        // than this bone, as poseRig requires. Naming a later bone finds nothing and leaves this
        // one a root.
        bone.parent = rig.find(parent);
        if (bone.parent < 0)
            r.fail(JsonReader::at(f, "parent"), "'" + parent + "' is not an earlier bone; drawn from the root");
    }
    // "position" wins over "pos" when both are present, as "angle" does over "rot" below.
    const char* posKey = b.contains("position") ? "position" : "pos";
    if (b.contains(posKey)) r.vec2(b[posKey], JsonReader::at(f, posKey), bone.pos);
    r.number(b, f, b.contains("angle") ? "angle" : "rot", bone.rot, Need::Optional);
    const char* shape = nullptr;
    stick.hasShape = b.contains("shape") && r.choice(b, f, "shape", shape, kShapes, Need::Optional);
    if (stick.hasShape) bone.shape = shape;
    stick.hasSize = b.contains("size") && r.vec2(b["size"], JsonReader::at(f, "size"), bone.size);
    stick.hasOffset = b.contains("offset") && r.vec2(b["offset"], JsonReader::at(f, "offset"), bone.offset);
    r.number(b, f, "corner", bone.corner, Need::Optional);
    if (b.contains("color")) r.colour(b["color"], JsonReader::at(f, "color"), bone.color);
    if (b.contains("outline")) r.colour(b["outline"], JsonReader::at(f, "outline"), bone.outline);
    r.number(b, f, "outlineWidth", bone.outlineWidth, Need::Optional, 0);
    r.integer(b, f, "order", bone.order, Need::Optional);
    r.boolean(b, f, "hidden", bone.hidden, Need::Optional);
    r.number(b, f, "length", stick.length, Need::Optional);
    r.number(b, f, "radius", stick.radius, Need::Optional);
    r.number(b, f, "width", stick.width, Need::Optional);
    const Json* points = nullptr;
    if (r.list(b, f, "points", points, Need::Optional) && points) {
        for (std::size_t p = 0; p < points->size(); ++p) {
            Vec2 q;
            if (!r.vec2((*points)[p], JsonReader::at(JsonReader::at(f, "points"), p), q)) {
                // One bad point drops the whole list, rather than leaving a polygon with a corner
                // missing.
                bone.points.clear();
                break;
            }
            bone.points.push_back(q);
        }
    }
    return true;
}

// The stick form: a limb drawn along the bone's x axis from its joint.
void applyStickForm(RigBone& bone, const StickForm& s) {
    if (s.length >= 0) {
        if (!s.hasShape && s.length > 0) {
            bone.shape = "capsule";
            bone.limb = true;
            // Without a width, a third of the length is used, kept within 0.06 to 0.14. A length
            // of 0.3 gives w = 0.1, a size of 0.4 by 0.1 and a centre at 0.15, so the box reaches
            // 0.05 past both the joint and the tip.
            float w = s.width > 0 ? s.width : std::clamp(s.length / 3.0f, 0.06f, 0.14f);
            if (!s.hasSize) bone.size = {s.length + w, w};
            if (!s.hasOffset) bone.offset = {s.length * 0.5f, 0};
        } else if (bone.shape == "circle" && s.radius > 0) {
            // A circle with a length sits halfway along it, sized by the radius alone. As a limb
            // it also gets the order and outline rules of finishLimbs.
            bone.limb = true;
            if (!s.hasSize) bone.size = {s.radius * 2, s.radius * 2};
            if (!s.hasOffset) bone.offset = {s.length * 0.5f, 0};
        }
    } else if (bone.shape == "circle" && s.radius > 0 && !s.hasSize) {
        // Without a length the circle keeps its own offset and is not a limb, so finishLimbs
        // passes it by.
        bone.size = {s.radius * 2, s.radius * 2};
    }
}

// Stick rigs: a limb carrying two or more others is a torso and gets a fuller width; limbs named
// ...Back go behind the rest and ...Front in front, as a side view needs.
void finishLimbs(Rig& rig, const std::vector<bool>& widthGiven) {
    for (size_t i = 0; i < rig.bones.size(); ++i) {
        RigBone& b = rig.bones[i];
        if (!b.limb) continue;
        // Direct children of any kind count, not only limbs, so the whole rig must be read before
        // this runs.
        int children = 0;
        for (const RigBone& o : rig.bones)
            if (o.parent == static_cast<int>(i)) ++children;
        if (b.shape == "capsule" && children >= 2 && !widthGiven[i]) {
            // applyStickForm made the size length + w by w, so the difference is the length again.
            // A length of 0.4 gives a width of 0.28 and a size of 0.68 by 0.28; the centre stays
            // at half the length, so offset needs no change.
            float len = b.size.x - b.size.y;
            float w = std::clamp(len * 0.7f, 0.1f, 0.3f);
            b.size = {len + w, w};
        }
        auto endsWith = [&](const char* tail) {
            size_t n = std::char_traits<char>::length(tail);
            return b.name.size() >= n && b.name.compare(b.name.size() - n, n, tail) == 0;
        };
        // Only an order of 0 is changed: a non-zero order wins over the name, and an explicit 0
        // counts as not set.
        if (b.order == 0 && endsWith("Back")) b.order = -1;
        if (b.order == 0 && endsWith("Front")) b.order = 1;
        // A fully transparent outline counts as none given, and its width is replaced along with
        // its colour.
        if (b.outline.a <= 0) {
            b.outline = {0.19f, 0.13f, 0.11f, 1};
            b.outlineWidth = 0.022f;
        }
    }
}

}  // namespace

// The result indexes the bones that were kept, not the JSON list, which may hold entries that were
// left out; -1 when no bone has the name.
int Rig::find(const std::string& name) const {
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == name) return static_cast<int>(i);
    return -1;
}

// Null only when j is not an object or has no "bones" array. Lesser problems are reported and the
// rest of the rig is still built.
std::shared_ptr<const Rig> Rig::fromJson(const Json& j, const std::string& where, std::vector<std::string>& warnings) {
    if (!j.is_object() || !j.contains("bones") || !j["bones"].is_array()) return nullptr;
    std::string err;
    RigReader r{{where, err, &warnings}};
    auto rig = std::make_shared<Rig>();
    const RigDefaults defaults = readDefaults(r, j);
    const Json& bones = j["bones"];
    // Runs parallel to rig->bones: a bone left out must add to neither, or finishLimbs would read
    // another bone's entry.
    std::vector<bool> widthGiven;
    for (size_t i = 0; i < bones.size(); ++i) {
        const std::string f = JsonReader::at("rig.bones", i);
        RigBone bone;
        StickForm stick;
        if (!readBone(r, bones[i], f, *rig, defaults, bone, stick)) continue;
        applyStickForm(bone, stick);
        // The first bone of a name stays. find would never return the second, so no parent link or
        // pose could reach it.
        if (rig->find(bone.name) >= 0) {
            r.fail(f + ".name", "a second bone named '" + bone.name + "' is left out");
            continue;
        }
        rig->bones.push_back(std::move(bone));
        widthGiven.push_back(stick.width > 0 || stick.hasSize);
    }
    // Comes before the sort because it can change order.
    finishLimbs(*rig, widthGiven);
    // The draw order is a separate list of indices, since parent links and clip tracks hold
    // indices into bones. Equal orders keep file order: orders 0, -1, 0 give the list 1, 0, 2.
    rig->drawOrder.resize(rig->bones.size());
    std::iota(rig->drawOrder.begin(), rig->drawOrder.end(), 0);
    std::stable_sort(rig->drawOrder.begin(), rig->drawOrder.end(), [&](int a, int b) {
        return rig->bones[static_cast<size_t>(a)].order < rig->bones[static_cast<size_t>(b)].order;
    });
    return rig;
}

// One track per bone, made on first use, so the "keys" and "bones" sections of a pose add to the
// same one.
RigClip::Track& RigClip::trackFor(int bone) {
    for (auto& t : tracks_)
        if (t.bone == bone) return t;
    tracks_.push_back({});
    tracks_.back().bone = bone;
    return tracks_.back();
}

// The sections of a pose, each reporting what it leaves out.
struct RigClip::Reader {
    RigReader& r;
    // May be null: boneIndex then finds nothing and each named bone is reported.
    const Rig* rig;
    const std::string& field;  // the pose's place, e.g. "states[3].pose"
    RigClip& clip;
    // Scratch for RigReader::track, which clears it on each call, so its keys are copied out
    // before the next.
    std::vector<std::pair<float, std::vector<float>>> keys;

    int boneIndex(const std::string& name) const { return rig ? rig->find(name) : -1; }

    void boneList(const Json& pose, const char* key, std::vector<int>& out) {
        const Json* v = nullptr;
        if (!r.list(pose, field, key, v, Need::Optional) || !v) return;
        for (std::size_t i = 0; i < v->size(); ++i) {
            const Json& n = (*v)[i];
            int b = n.is_string() ? boneIndex(n.get<std::string>()) : -1;
            if (b < 0)
                r.fail(JsonReader::at(JsonReader::at(field, key), i), "no bone " + n.dump());
            else
                out.push_back(b);
        }
    }

    // scale / offset / tint of the whole drawing.
    void objectTrack(const std::string& k, const Json& v, const std::string& f) {
        // The value count passed to track is also what makes the fixed indices into kv.second
        // below valid.
        const size_t n = k == "tint" ? 4 : 2;
        if (!r.track(v, f, n, keys)) return;
        for (auto& kv : keys) {
            if (k == "scale")
                clip.objScale_.push_back({kv.first, Vec2{kv.second[0], kv.second[1]}});
            else if (k == "offset")
                clip.objOffset_.push_back({kv.first, Vec2{kv.second[0], kv.second[1]}});
            else
                clip.objTint_.push_back({kv.first, Color{kv.second[0], kv.second[1], kv.second[2], kv.second[3]}});
        }
    }

    // Stick-figure keys: { time, angles: { bone: degrees }, scale, offset, tint }.
    void stickKeys(const Json& list, const std::string& f) {
        if (!list.is_array()) {
            r.fail(f, "expected a list");
            return;
        }
        for (std::size_t i = 0; i < list.size(); ++i) {
            const Json& key = list[i];
            const std::string g = JsonReader::at(f, i);
            float t = 0;
            // Read ahead of the loop, as the other members need the time wherever it stands in the
            // object. A key without one is skipped whole.
            if (!r.number(key, g, "time", t, Need::Required)) continue;
            for (auto it = key.begin(); it != key.end(); ++it) {
                const std::string h = JsonReader::at(g, it.key());
                if (it.key() == "time" || it.key() == "comment") continue;
                if (it.key() == "angles") {
                    angles(it.value(), h, t);
                } else if (it.key() == "scale" || it.key() == "offset" || it.key() == "tint") {
                    // Rebuilt as a timed key so that objectTrack can read it: time 0.5 with scale
                    // [1, 2] becomes [[0.5, 1, 2]]. The outer list matters, as a flat list of
                    // numbers would be taken for a constant.
                    Json one = Json::array();
                    one.push_back(t);
                    if (it.value().is_array())
                        for (const Json& x : it.value()) one.push_back(x);
                    if (it.key() == "tint" && it.value().is_array() && it.value().size() == 3) one.push_back(1.0);
                    objectTrack(it.key(), Json::array({one}), h);
                } else {
                    r.fail(h, "unknown field");
                }
            }
        }
    }

    void angles(const Json& v, const std::string& f, float t) {
        if (!v.is_object()) {
            r.fail(f, "expected an object of bone names");
            return;
        }
        for (auto a = v.begin(); a != v.end(); ++a) {
            const std::string g = JsonReader::at(f, a.key());
            int b = boneIndex(a.key());
            if (b < 0) {
                r.fail(g, "no such bone");
                continue;
            }
            float deg = 0;
            if (!r.numberValue(a.value(), g, deg)) continue;
            Track& tr = clip.trackFor(b);
            // Angles are absolute here, but tracks hold the turn away from rest, which poseRig
            // adds back: with a rest of 30, an angle of 75 is stored as 45. A bone was found, so
            // rig is not null.
            const float rest = rig->bones[static_cast<size_t>(b)].rot;
            // A bone first keyed after time 0 starts from rest; without this key, sampleKeys would
            // hold its first angle from the beginning.
            if (tr.rot.empty() && t > 0) tr.rot.push_back({0.0f, 0.0f});
            tr.rot.push_back({t, deg - rest});
        }
    }

    // { bone: { rot, pos, scale } }, each a constant or keys.
    void boneTracks(const Json& bones, const std::string& f) {
        if (!bones.is_object()) {
            r.fail(f, "expected an object of bone names");
            return;
        }
        for (auto b = bones.begin(); b != bones.end(); ++b) {
            const std::string g = JsonReader::at(f, b.key());
            int bi = boneIndex(b.key());
            if (bi < 0) {
                r.fail(g, "no such bone");
                continue;
            }
            if (!b.value().is_object()) {
                r.fail(g, "expected an object");
                continue;
            }
            Track& tr = clip.trackFor(bi);
            for (auto fk = b.value().begin(); fk != b.value().end(); ++fk) {
                const std::string& k = fk.key();
                const std::string h = JsonReader::at(g, k);
                if (k != "rot" && k != "pos" && k != "scale") {
                    r.fail(h, "unknown field");
                    continue;
                }
                // rot takes one number, pos and scale two. Unlike the stick keys' angles, rot is
                // stored as given, so 10 means 10 degrees on top of rest.
                if (!r.track(fk.value(), h, k == "rot" ? 1 : 2, keys)) continue;
                for (auto& kv : keys) {
                    if (k == "rot")
                        tr.rot.push_back({kv.first, kv.second[0]});
                    else if (k == "pos")
                        tr.pos.push_back({kv.first, Vec2{kv.second[0], kv.second[1]}});
                    else
                        tr.scale.push_back({kv.first, Vec2{kv.second[0], kv.second[1]}});
                }
            }
        }
    }
};

RigClip RigClip::fromJson(const Rig* rig, const Json& pose, const std::string& where, const std::string& field,
                          std::vector<std::string>& warnings) {
    RigClip clip;
    // A null pose is not reported: the empty clip samples as the rig at rest.
    if (pose.is_null()) return clip;
    std::string err;
    RigReader r{{where, err, &warnings}};
    if (!pose.is_object()) {
        r.fail(field, "expected an object");
        return clip;
    }
    Reader in{r, rig, field, clip, {}};
    in.boneList(pose, "show", clip.show_);
    in.boneList(pose, "hide", clip.hide_);
    for (auto it = pose.begin(); it != pose.end(); ++it) {
        const std::string& k = it.key();
        const std::string f = JsonReader::at(field, k);
        if (k == "show" || k == "hide" || k == "comment") continue;
        if (k == "scale" || k == "offset" || k == "tint")
            in.objectTrack(k, it.value(), f);
        else if (k == "keys")
            in.stickKeys(it.value(), f);
        else if (k == "bones")
            in.boneTracks(it.value(), f);
        else
            r.fail(f, "unknown field");
    }
    // Sorted only after every section has added its keys, since several sections can feed one
    // track and none has to list its times in order.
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

// Overwrites out with one entry per bone. Time is not wrapped: past a track's last key that key
// holds, so a looping caller must wrap it beforehand.
void RigClip::sample(const Rig& rig, float time, std::vector<BonePose>& out) const {
    out.assign(rig.bones.size(), BonePose{});
    // Later steps win: the rig's own flag, then show, then hide, so a bone in both lists ends up
    // hidden. Indices are checked against this rig, in case the clip was read for a larger one.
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
        // Falls back to 1, not 0, because poseRig multiplies by it.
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

// Gives each bone's matrix from its own space to the rig's. A bone's size and offset are not part
// of it.
void poseRig(const Rig& rig, const std::vector<BonePose>& pose, std::vector<gfx::Affine>& out) {
    out.resize(rig.bones.size());
    for (size_t i = 0; i < rig.bones.size(); ++i) {
        const RigBone& b = rig.bones[i];
        // A pose shorter than the rig leaves the remaining bones on a default BonePose.
        const BonePose p = i < pose.size() ? pose[i] : BonePose{};
        // Applied right to left: scale about the joint, turn, then move. Children inherit the
        // parent's turn and scale: a parent at (1, 0) turned by 90 degrees puts a child with pos
        // (2, 0) at (1, 2).
        gfx::Affine local = gfx::Affine::translation(b.pos + p.pos) * gfx::Affine::rotation(b.rot + p.rot) *
                            gfx::Affine::scaling(p.scale);
        // Parents come first, so theirs is ready.
        out[i] =
            b.parent >= 0 && static_cast<size_t>(b.parent) < i ? out[static_cast<size_t>(b.parent)] * local : local;
    }
}

void blendPoses(const std::vector<BonePose>& a, const std::vector<BonePose>& b, float t, std::vector<BonePose>& out) {
    // Settles what is not blended: hidden switches to b at once, whatever t is. out must not be
    // the same vector as a, whose values are still needed below.
    out = b;
    // Poses of different lengths cannot be matched bone by bone, so b is used whole.
    if (a.size() != b.size()) return;
    t = std::clamp(t, 0.0f, 1.0f);
    for (size_t i = 0; i < b.size(); ++i) {
        // Interpolates the degrees as they are, not the shorter way round: from 350 to 10, t = 0.5
        // gives 180.
        out[i].rot = a[i].rot + (b[i].rot - a[i].rot) * t;
        out[i].pos = a[i].pos + (b[i].pos - a[i].pos) * t;
        out[i].scale = a[i].scale + (b[i].scale - a[i].scale) * t;
    }
}

}  // namespace eng
