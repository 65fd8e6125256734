/*
 * Builds the meshes of rectangles and pictures in their node's local units and answers what alpha
 * groups mean for a node. Setters only mark a graphic dirty; GetMesh rebuilds on demand and
 * otherwise returns the cached mesh.
 */
#include "platform/ui2d/graphic.h"

#include <algorithm>
#include <cmath>

#include "platform/ui2d/node.h"

namespace velmo::platform::ui2d {

void Graphic::SetColor(const Color& value) {
    if (value == color) return;
    color = value;
    SetVerticesDirty();
}

// Insets run left, bottom, right, top, and negative ones enlarge the area. A 100 x 40 rectangle at
// (0, 0) with insets (10, 5, 10, 5) gives {10, 5, 80, 30}.
Rect Graphic::HitRect() const {
    const Rect r = GetNode().LocalRect();
    const float x0 = r.XMin() + hitInsets.x, y0 = r.YMin() + hitInsets.y;
    const float x1 = r.XMax() - hitInsets.z, y1 = r.YMax() - hitInsets.w;
    return {x0, y0, x1 - x0, y1 - y0};
}

const Mesh& Graphic::GetMesh() {
    if (dirty) {
        // Cleared before building, so that a change made during BuildMesh marks the mesh dirty
        // again.
        dirty = false;
        mesh.Clear();
        BuildMesh(mesh);
    }
    return mesh;
}

float Graphic::PixelSize() const {
    const Transform t = GetNode().LocalToScreen();
    // Local units per screen pixel: a scale of 2 gives 0.5. The floor limits the result to 100 at
    // a scale near zero.
    return 1.0f / std::max(0.01f, std::abs(t.Scale.x));
}

void Graphic::BuildMesh(Mesh& out) {
    const Rect r = GetNode().LocalRect();
    const Rgba8 c = ToRgba8(color);
    const auto a = out.Add({r.XMin(), r.YMin()}, c);
    const auto b = out.Add({r.XMin(), r.YMax()}, c);
    const auto d = out.Add({r.XMax(), r.YMax()}, c);
    const auto e = out.Add({r.XMax(), r.YMin()}, c);
    out.Quad(a, b, d, e);
}

void Image::BuildMesh(Mesh& out) {
    if (!bitmap) {
        Graphic::BuildMesh(out);
        return;
    }
    const Rect r = GetNode().LocalRect();
    const Rgba8 c = ToRgba8(GetColor());
    // Texture rows run from the top of the picture down.
    const auto a = out.Add({r.XMin(), r.YMin()}, c, {0, 1});
    const auto b = out.Add({r.XMin(), r.YMax()}, c, {0, 0});
    const auto d = out.Add({r.XMax(), r.YMax()}, c, {1, 0});
    const auto e = out.Add({r.XMax(), r.YMin()}, c, {1, 1});
    out.Quad(a, b, d, e);
}

// Climbs from the node and stops after a group that ignores its parents, matching the alpha
// BuildDrawList works out from the root down.
float EffectiveAlpha(const Node& node) {
    float alpha = 1;
    for (const Node* n = &node; n; n = n->Parent()) {
        const auto* group = n->Group();
        if (group && group->Enabled()) {
            alpha *= group->Alpha;
            if (group->IgnoreParentGroups) break;
        }
    }
    return alpha;
}

bool GroupsAllowInteraction(const Node& node) {
    for (const Node* n = &node; n; n = n->Parent()) {
        const auto* group = n->Group();
        if (group && group->Enabled()) {
            if (!group->Interactable) return false;
            if (group->IgnoreParentGroups) break;
        }
    }
    return true;
}

}  // namespace velmo::platform::ui2d
