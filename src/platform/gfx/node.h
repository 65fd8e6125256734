#pragma once
// The scene graph: named nodes with a local position, rotation and scale (TRS) under one parent, an
// active flag, and components attached to them (renderers, colliders, cameras, lights, game tags). A
// node owns its children and components; destroying a node destroys its subtree. An inactive node hides
// its subtree from drawing and from ray casts.

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/gfx/gfx_math.h"

namespace velmo::platform::gfx {

class Node;
class Scene;

// Base of everything attached to a node.
class NodeComponent {
public:
    virtual ~NodeComponent() = default;
    NodeComponent(const NodeComponent&) = delete;
    NodeComponent& operator=(const NodeComponent&) = delete;
    Node& GetNode() const { return *node; }
    // A disabled component is ignored (not drawn, not hit) while its node stays active.
    bool Enabled = true;

protected:
    NodeComponent() = default;

private:
    friend class Node;
    Node* node = nullptr;
};

class Node {
public:
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    ~Node();

    const std::string& Name() const { return name; }
    void SetName(std::string value) { name = std::move(value); }
    Scene& GetScene() const { return *scene; }
    // Null for the scene's root.
    Node* Parent() const { return parent; }

    // Makes a child at the origin with no rotation and unit scale.
    Node& CreateChild(std::string childName);
    // Moves this node under `newParent` keeping its local values. Throws ArgumentError("newParent")
    // for a node of another scene, this node itself or one of its descendants.
    void SetParent(Node& newParent);
    // Destroys this node (not the root) and its subtree; the reference is invalid afterwards.
    void Destroy();
    const std::vector<std::unique_ptr<Node>>& Children() const { return children; }
    // The first child of that name, or null; FindDescendant searches the whole subtree, depth first.
    Node* FindChild(const std::string& childName) const;
    Node* FindDescendant(const std::string& childName) const;

    Vec3 LocalPosition() const { return position; }
    Quat LocalRotation() const { return rotation; }
    Vec3 LocalScale() const { return scale; }
    void SetLocalPosition(Vec3 value);
    void SetLocalRotation(Quat value);
    // Sets the rotation from Euler angles in degrees, applied about z, then x, then y.
    void SetLocalEulerAngles(Vec3 degrees) { SetLocalRotation(EulerDegrees(degrees)); }
    void SetLocalScale(Vec3 value);
    void SetLocalScale(float uniform) { SetLocalScale(Vec3{uniform}); }

    // World-space values through the parents.
    Vec3 Position() const;
    Quat Rotation() const;
    void SetPosition(Vec3 world);
    void SetRotation(Quat world);
    Vec3 Forward() const { return Rotation() * Vec3{0, 0, 1}; }
    Vec3 Up() const { return Rotation() * Vec3{0, 1, 0}; }
    Vec3 Right() const { return Rotation() * Vec3{1, 0, 0}; }
    const Mat4& LocalToWorld() const;
    Mat4 WorldToLocal() const;
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;

    bool ActiveSelf() const { return active; }
    // Whether this node and every parent are active.
    bool ActiveInHierarchy() const;
    void SetActive(bool value) { active = value; }

    // Attaches a component made from `args` and answers it.
    template <typename T, typename... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<NodeComponent, T>, "AddComponent needs a NodeComponent");
        auto made = std::make_unique<T>(std::forward<Args>(args)...);
        T& result = *made;
        Attach(std::move(made));
        return result;
    }
    // The first component of type T, or null.
    template <typename T>
    T* GetComponent() const {
        for (const auto& c : components)
            if (auto* found = dynamic_cast<T*>(c.get())) return found;
        return nullptr;
    }
    const std::vector<std::unique_ptr<NodeComponent>>& Components() const { return components; }

private:
    friend class Scene;
    Node(Scene& scene, Node* parent, std::string name);
    void Attach(std::unique_ptr<NodeComponent> component);
    void MarkDirty();

    Scene* scene;
    Node* parent;
    std::string name;
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1};
    bool active = true;
    mutable bool worldDirty = true;
    mutable Mat4 world{1};
    std::vector<std::unique_ptr<Node>> children;
    std::vector<std::unique_ptr<NodeComponent>> components;
};

}  // namespace velmo::platform::gfx
