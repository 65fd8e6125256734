#pragma once
// A drawable component: it builds its own mesh in local space when marked dirty, and is a hit
// target when RaycastTarget is set. The hit area is the rectangle moved inward by the insets (left,
// bottom, right, top; negative values enlarge it).

#include <cstdint>
#include <glm/vec4.hpp>
#include <memory>
#include <vector>

#include "platform/ui2d/component.h"
#include "platform/ui2d/ui_types.h"

namespace velmo::platform::ui2d {

// An RGBA8 picture held on the CPU. Change Version when the pixels change, so that the renderer
// uploads them again.
struct Bitmap {
    int Width = 0, Height = 0;
    std::vector<std::uint8_t> Rgba;
    std::uint64_t Version = 1;
};

class Graphic : public Component {
public:
    Graphic* AsGraphic() override { return this; }
    const Color& GetColor() const { return color; }
    virtual void SetColor(const Color& value);

    bool RaycastTarget() const { return raycastTarget; }
    void SetRaycastTarget(bool value) { raycastTarget = value; }
    // Hit-area insets: left, bottom, right, top.
    const glm::vec4& HitInsets() const { return hitInsets; }
    void SetHitInsets(const glm::vec4& value) { hitInsets = value; }
    // The hit area in local space.
    Rect HitRect() const;

    void SetVerticesDirty() { dirty = true; }
    bool IsDirty() const { return dirty; }
    // The mesh, rebuilt first when dirty.
    const Mesh& GetMesh();
    // The picture sampled by the mesh; null samples the glyph atlas (whose texel (0, 0) is opaque).
    virtual std::shared_ptr<const Bitmap> Texture() const { return nullptr; }
    // The local length of one screen pixel, at least 0.01 screen pixels' worth.
    float PixelSize() const;

protected:
    // Fills the mesh in local space; the default is the rectangle in the colour.
    virtual void BuildMesh(Mesh& mesh);
    void OnEnable() override { SetVerticesDirty(); }
    void OnRectSizeChanged() override { SetVerticesDirty(); }

private:
    Color color{1, 1, 1, 1};
    bool raycastTarget = true;
    glm::vec4 hitInsets{0, 0, 0, 0};
    bool dirty = true;
    Mesh mesh;
};

// A picture stretched over the rectangle, or a plain rectangle in the colour without one.
class Image : public Graphic {
public:
    void SetBitmap(std::shared_ptr<const Bitmap> value) {
        bitmap = std::move(value);
        SetVerticesDirty();
    }
    const std::shared_ptr<const Bitmap>& GetBitmap() const { return bitmap; }
    std::shared_ptr<const Bitmap> Texture() const override { return bitmap; }

protected:
    void BuildMesh(Mesh& mesh) override;

private:
    std::shared_ptr<const Bitmap> bitmap;
};

// Fades, and gates touches for, everything under its node.
class AlphaGroup : public Component {
public:
    float Alpha = 1;
    bool Interactable = true;
    bool BlocksTouches = true;
    bool IgnoreParentGroups = false;
};

// Clips everything under its node (not its own graphic) to its rectangle.
class RectClip : public Component {};

// The product of the enabled alpha groups at and above the node.
float EffectiveAlpha(const Node& node);
// False when an enabled group at or above the node is not interactable.
bool GroupsAllowInteraction(const Node& node);

}  // namespace velmo::platform::ui2d
