/*
 * Keeps a tree of nodes in which parents own their children, and turns local position, rotation
 * and scale into world transforms on demand. Changing a local value or the parent marks the whole
 * subtree dirty, and the next LocalToWorld call rebuilds the matrices it needs from the top down.
 * World-space setters convert into the parent's frame and go through the local setters, so they
 * share the same invalidation.
 */
#include "platform/gfx/node.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "common/errors.h"

namespace velmo::platform::gfx {

Node::Node(Scene& scene, Node* parent, std::string name)
    : scene(&scene), parent(parent), name(std::move(name)) {}

Node::~Node() = default;

Node& Node::CreateChild(std::string childName) {
    children.push_back(std::unique_ptr<Node>(new Node(*scene, this, std::move(childName))));
    return *children.back();
}

void Node::SetParent(Node& newParent) {
    if (&newParent.GetScene() != scene)
        throw ArgumentError("The parent belongs to another scene.", "newParent");
    // The walk starts at the new parent itself, so it catches both self-parenting and a move below
    // one's own descendant, either of which would make a cycle of owners.
    for (const Node* n = &newParent; n; n = n->parent)
        if (n == this) throw ArgumentError("A node cannot be its own ancestor.", "newParent");
    // The root stays where it is without an error, and a node already under this parent keeps its
    // place among its siblings.
    if (!parent || parent == &newParent) return;
    auto& siblings = parent->children;
    auto it = std::find_if(siblings.begin(), siblings.end(), [&](const auto& c) { return c.get() == this; });
    // Ownership is taken out before the erase; erasing the slot while it still held the pointer
    // would delete this node in mid-move.
    std::unique_ptr<Node> self = std::move(*it);
    siblings.erase(it);
    parent = &newParent;
    newParent.children.push_back(std::move(self));
    // The local values stay, so the world matrices below here change with the new parent.
    MarkDirty();
}

void Node::Destroy() {
    if (!parent) throw InvalidOperationError("The scene's root cannot be destroyed.");
    auto& siblings = parent->children;
    auto it = std::find_if(siblings.begin(), siblings.end(), [&](const auto& c) { return c.get() == this; });
    if (it == siblings.end()) return;
    std::unique_ptr<Node> self = std::move(*it);
    siblings.erase(it);
    // `self` goes out of scope here and takes the subtree with it.
}

Node* Node::FindChild(const std::string& childName) const {
    for (const auto& c : children)
        if (c->name == childName) return c.get();
    return nullptr;
}

Node* Node::FindDescendant(const std::string& childName) const {
    for (const auto& c : children) {
        if (c->name == childName) return c.get();
        if (auto* found = c->FindDescendant(childName)) return found;
    }
    return nullptr;
}

void Node::SetLocalPosition(Vec3 value) {
    position = value;
    MarkDirty();
}

void Node::SetLocalRotation(Quat value) {
    // The matrix conversion expects a unit quaternion; another length would distort the rotation.
    rotation = glm::normalize(value);
    MarkDirty();
}

void Node::SetLocalScale(Vec3 value) {
    scale = value;
    MarkDirty();
}

void Node::MarkDirty() {
    worldDirty = true;
    // Descendants cache matrices built from this one, so they must be marked as well: LocalToWorld
    // looks only at a node's own flag.
    for (auto& c : children) c->MarkDirty();
}

const Mat4& Node::LocalToWorld() const {
    if (worldDirty) {
        // Points are scaled first, then rotated, then moved: with scale 2 and position (1,0,0),
        // the local point (1,0,0) lands at (3,0,0).
        Mat4 local =
            glm::translate(Mat4{1}, position) * glm::mat4_cast(rotation) * glm::scale(Mat4{1}, scale);
        world = parent ? parent->LocalToWorld() * local : local;
        worldDirty = false;
    }
    return world;
}

Mat4 Node::WorldToLocal() const {
    return glm::inverse(LocalToWorld());
}

Vec3 Node::TransformPoint(Vec3 local) const {
    return Vec3(LocalToWorld() * Vec4(local, 1));
}

Vec3 Node::InverseTransformPoint(Vec3 worldPoint) const {
    return Vec3(WorldToLocal() * Vec4(worldPoint, 1));
}

Vec3 Node::Position() const {
    return Vec3(LocalToWorld()[3]);
}

Quat Node::Rotation() const {
    // Multiplies quaternions up the chain instead of reading the matrix, so scale stays out of the
    // result.
    return parent ? parent->Rotation() * rotation : rotation;
}

void Node::SetPosition(Vec3 worldPosition) {
    // With an unrotated, unscaled parent at (5,0,0), the world position (7,0,0) becomes the local
    // position (2,0,0).
    SetLocalPosition(parent ? parent->InverseTransformPoint(worldPosition) : worldPosition);
}

void Node::SetRotation(Quat worldRotation) {
    SetLocalRotation(parent ? glm::inverse(parent->Rotation()) * worldRotation : worldRotation);
}

bool Node::ActiveInHierarchy() const {
    for (const Node* n = this; n; n = n->parent)
        if (!n->active) return false;
    return true;
}

void Node::Attach(std::unique_ptr<NodeComponent> component) {
    // The back pointer is set only here, after construction, so a component's constructor must not
    // call GetNode.
    component->node = this;
    components.push_back(std::move(component));
}

}  // namespace velmo::platform::gfx
