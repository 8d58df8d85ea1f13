#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/reflect_fwd.h"
#include "engine/render/raster.h"

namespace eng {

// A skeletal rig: bones in a tree, each carrying one simple shape. Written under the "rig" key of
// an animation controller file (content/Anim/Walker.json), or of a file a RigRenderer names:
//
//   "rig": {
//     "outline": [0.19, 0.13, 0.11, 1],   default outline colour of every bone (optional)
//     "outlineWidth": 0.03,               local units; 0 or missing: no outline
//     "bones": [
//       { "name": "body", "parent": "", "pos": [0, 0.45], "rot": 0,
//         "shape": "capsule", "size": [0.34, 0.5], "offset": [0, 0.1], "corner": 0.05,
//         "color": [0.3, 0.5, 0.9, 1], "outline": [...], "order": 0, "hidden": false },
//       { "name": "head", "parent": "body", "pos": [0, 0.4], "shape": "circle", "size": [0.4, 0.4], "order": 2 },
//       ...
//     ] }
//
// pos / rot: the bone's joint in its parent's space (the object's space for a root) and its rest
// angle, degrees counter-clockwise. The shape sits in the bone's space, centred at offset:
// "circle" (size = diameters), "box", "roundBox" (corner radius), "capsule" (size.x thick, size.y
// long, along the bone's y axis), "polygon" ("points": [[x, y], ...]), "none". Bones draw in
// ascending order (ties: list order). A parent must come before its children.
//
// Each state of the controller may carry a pose:
//
//   "pose": { "bones": { "armL": { "rot": [[0, 0], [0.25, 40], [0.5, 0]],
//                                 "pos": [[0, 0, 0], [0.25, 0, 0.05]],
//                                 "scale": [1, 1] } },
//             "show": ["eyesClosed"], "hide": ["eyesOpen"] }
//
// rot: degrees added to the rest angle; pos: offset added to the joint; scale: multiplies the
// bone (and its children). Each is a constant or a list of keys [time, value...] in seconds of
// the state's clip, eased between keys and held before the first and after the last (repeat the
// first key at the end for a seamless loop). show / hide override bones' "hidden" in that state.
//
// A pose may also move the whole drawing of the animated object (every renderer on it and its
// children), e.g. a pin's held look: "scale": [sx, sy], "offset": [x, y], "tint": [r, g, b, a],
// each a constant or keys [time, values...].
//
// The stick-figure form is read too: a bone with "position", "angle" (its rest angle) and "length"
// and no "shape" is a limb, a capsule from its joint along its x axis, "width" thick (default a
// third of the length, 0.06 to 0.14); "shape": "circle" with "radius" is a disc centred halfway
// along the bone. "colors": { "<bone>": colour, "default": colour } colours bones by name. Its poses
// are "keys": [ { "time": t, "angles": { "<bone>": degrees }, "scale": [..], "offset": [..],
// "tint": [..] } ], angles replacing the rest angle; a bone first named at a later key starts
// from its rest angle at time 0.
struct RigBone {
    std::string name;
    int parent = -1;  ///< index into Rig::bones, or -1
    Vec2 pos;
    float rot = 0;
    std::string shape = "none";
    Vec2 size{0.2f, 0.2f};
    Vec2 offset;
    float corner = 0.05f;
    std::vector<Vec2> points;
    Color color{1, 1, 1, 1};
    Color outline{0, 0, 0, 0};
    float outlineWidth = 0;
    int order = 0;
    bool hidden = false;
    bool limb = false;  ///< stick form: drawn from the joint along x, with a face when it is the "head"
};

struct Rig {
    std::vector<RigBone> bones;
    std::vector<int> drawOrder;  ///< bone indices, back to front
    int find(const std::string& name) const;

    /// Parses a rig; problems with single bones are collected in `warnings` and those bones left out
    /// (or made roots), so a bad bone never stops the character from drawing. nullptr only when the
    /// value is not a rig at all. Warnings name the file (`where`) and the field, e.g.
    /// "Anim/Walker.json: rig.bones[2].size: ...".
    static std::shared_ptr<const Rig> fromJson(const Json& j, const std::string& where,
                                               std::vector<std::string>& warnings);
};

// Per-bone animated values of one moment.
struct BonePose {
    float rot = 0;
    Vec2 pos;
    Vec2 scale{1, 1};
    bool hidden = false;
};

// How a pose moves the whole drawing of its object.
struct ObjectPose {
    Vec2 scale{1, 1};
    Vec2 offset;
    Color tint{1, 1, 1, 1};
};

// A state's parsed "pose" block.
class RigClip {
public:
    /// Unknown bones and malformed keys are reported in warnings and skipped. rig may be null for
    /// controllers without one (object poses only). `field` is the pose's place in the file
    /// (e.g. "states[3].pose").
    static RigClip fromJson(const Rig* rig, const Json& pose, const std::string& where, const std::string& field,
                            std::vector<std::string>& warnings);
    /// The pose at `time` seconds into the clip (rest values for bones the clip leaves alone).
    void sample(const Rig& rig, float time, std::vector<BonePose>& out) const;
    ObjectPose sampleObject(float time) const;
    bool movesObject() const { return !objScale_.empty() || !objOffset_.empty() || !objTint_.empty(); }

private:
    struct Reader;
    struct Track {
        int bone = -1;
        std::vector<std::pair<float, float>> rot;
        std::vector<std::pair<float, Vec2>> pos;
        std::vector<std::pair<float, Vec2>> scale;
    };
    Track& trackFor(int bone);
    std::vector<Track> tracks_;
    std::vector<int> show_, hide_;
    std::vector<std::pair<float, Vec2>> objScale_, objOffset_;
    std::vector<std::pair<float, Color>> objTint_;
};

// Bone-to-object transforms of a posed rig (object space, before the object's own transform).
void poseRig(const Rig& rig, const std::vector<BonePose>& pose, std::vector<gfx::Affine>& out);
// Blends two poses (t = 0: a, 1: b); visibility follows b.
void blendPoses(const std::vector<BonePose>& a, const std::vector<BonePose>& b, float t, std::vector<BonePose>& out);

}  // namespace eng
