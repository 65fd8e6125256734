#pragma once
// A very large disc rising from the left or right edge of its parent (by the "panel on the left"
// switch), sized by the parent's height: collapsed a third of the height shows, expanded 25/36 of
// it. In mode geometry it follows the parent's size; geometry set directly stays where it is put.
// Layouts ask where the circle's edge lies at a height to keep their rows inside it.

#include <glm/vec2.hpp>

#include "platform/core/routine.h"
#include "platform/ui2d/component.h"
#include "platform/ui2d/graphic.h"
#include "platform/ui2d/handle.h"

namespace velmo {

class Disc;

class SunPanel final : public platform::ui2d::Component {
public:
    static SunPanel& Create(platform::ui2d::Node& parent);

    void SetMode(bool expanded, bool animate);
    void SetGeometry(glm::vec2 center, float radius, bool animate);
    // +infinity above or below the circle.
    float LeftEdgeAt(float y) const;
    // -infinity above or below the circle.
    float RightEdgeAt(float y) const;

    glm::vec2 Center() const { return center; }
    float Radius() const { return radius; }
    platform::ui2d::Node& Rect() const { return GetNode(); }
    bool UsesMode() const { return usesMode; }
    float Alpha() const;

    void OnLateUpdate(float unscaledSeconds) override;

protected:
    void OnDisable() override;

private:
    void Apply(glm::vec2 c, float r);
    glm::vec2 ParentSize() const;

    glm::vec2 center{0, 0};
    float radius = 0;
    platform::ui2d::Handle<Disc> disc;
    platform::ui2d::Handle<platform::ui2d::AlphaGroup> group;
    platform::RoutineHandle transition;
    bool expanded = false;
    bool usesMode = false;
    glm::vec2 parentSize{0, 0};
};

}  // namespace velmo
