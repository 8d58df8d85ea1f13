#include "engine/render/draw_list.h"

#include <algorithm>
#include <climits>

#include "engine/render/font.h"

namespace eng::gfx {

void DrawList::clear() {
    cmds_.clear();
    fillUsed_ = 0;
    texts_.clear();
    liquids_.clear();
    clips_.clear();
    images_.clear();
}

void DrawList::setClip(const IRect& r) {
    clips_.push_back(r);
    cmds_.push_back({Kind::Clip, static_cast<int>(clips_.size()) - 1});
}

void DrawList::fill(Path path, const Paint& paint, float opacity) {
    if (path.empty() || opacity <= 0) return;
    if (fillUsed_ < fills_.size()) {
        FillCmd& f = fills_[fillUsed_];
        f.path = std::move(path);
        f.paint = paint;
        f.opacity = opacity;
    } else {
        fills_.push_back({std::move(path), paint, opacity});
    }
    cmds_.push_back({Kind::Fill, static_cast<int>(fillUsed_++)});
}

void DrawList::text(TextCmd cmd) {
    if (cmd.text.empty() || !cmd.font) return;
    texts_.push_back(std::move(cmd));
    cmds_.push_back({Kind::Text, static_cast<int>(texts_.size()) - 1});
}

void DrawList::liquid(LiquidLayer layer) {
    if (layer.particles.empty()) return;
    liquids_.push_back(std::move(layer));
    cmds_.push_back({Kind::Liquid, static_cast<int>(liquids_.size()) - 1});
}

void DrawList::image(const Surface* picture, int x, int y) {
    if (!picture || picture->width() <= 0 || picture->height() <= 0) return;
    images_.push_back({picture, x, y});
    cmds_.push_back({Kind::Image, static_cast<int>(images_.size()) - 1});
}

int DrawList::fillCount() const {
    return static_cast<int>(std::count_if(cmds_.begin(), cmds_.end(), [](const Cmd& c) { return c.kind == Kind::Fill; }));
}
int DrawList::textCount() const { return static_cast<int>(texts_.size()); }
int DrawList::liquidCount() const { return static_cast<int>(liquids_.size()); }

void DrawList::execute(Surface& s) {
    raster_.setTarget(&s);
    IRect clip = s.rect();
    for (const Cmd& c : cmds_) {
        const size_t i = static_cast<size_t>(c.index);
        switch (c.kind) {
            case Kind::Clip:
                clip = clips_[i].intersect(s.rect());
                raster_.setClip(clip);
                break;
            case Kind::Fill:
                raster_.fill(fills_[i].path, fills_[i].paint, fills_[i].opacity);
                break;
            case Kind::Text: {
                const TextCmd& t = texts_[i];
                t.font->draw(s, clip, t.text, t.pen.x, t.pen.y, t.px, t.color, t.outline, t.outlineColor);
                break;
            }
            case Kind::Liquid:
                liquidDrawer_.draw(s, clip, liquids_[i]);
                break;
            case Kind::Image: {
                const ImageCmd& im = images_[i];
                IRect r = IRect{im.x, im.y, im.picture->width(), im.picture->height()}.intersect(clip);
                for (int y = r.y; y < r.bottom(); ++y) {
                    const Pixel* src = im.picture->row(y - im.y) + (r.x - im.x);
                    std::copy(src, src + r.w, s.row(y) + r.x);
                }
                break;
            }
        }
    }
}

}  // namespace eng::gfx
