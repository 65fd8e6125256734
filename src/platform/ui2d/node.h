#pragma once
// A node of the 2D layer: a named rectangle in a tree. Children are owned by their parent and kept in
// sibling order (later siblings draw on top); a node carries components. The rectangle follows the
// usual anchored layout: anchors (0..1 of the parent's rectangle), a pivot, a position of the pivot
// relative to the anchors, a size added to the anchors' span, and a scale; all in canvas units with
// y upward.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/ui2d/component.h"
#include "platform/ui2d/handle.h"
#include "platform/ui2d/ui_types.h"

namespace velmo::platform::ui2d {

class AlphaGroup;
class RectClip;

class Node : public Tracked {
public:
    explicit Node(std::string name);
    ~Node();

    const std::string& Name() const { return name; }
    void SetName(std::string value) { name = std::move(value); }
    Node* Parent() const { return parent; }
    Canvas* GetCanvas() const;

    // Tree.
    Node& CreateChild(std::string childName);
    Node& AddChild(std::unique_ptr<Node> child, int index = -1);
    // Moves this node under another parent; the layout values stay as they are.
    void SetParent(Node& newParent, int index = -1);
    std::unique_ptr<Node> Detach();
    int ChildCount() const { return static_cast<int>(children.size()); }
    Node& Child(int index) const { return *children.at(static_cast<std::size_t>(index)); }
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling() { SetSiblingIndex(-1); }
    Node* FindChild(std::string_view childName) const;
    // A path of child names joined by '/'.
    Node* Find(std::string_view path) const;
    bool IsDescendantOf(const Node& ancestor) const;

    // Activity.
    bool ActiveSelf() const { return activeSelf; }
    bool ActiveInHierarchy() const { return activeInHierarchy; }
    void SetActive(bool value);

    // Destruction: deferred to the end of the canvas's current update (at once outside a canvas), so
    // that a handler may destroy the node it runs on. Handles read as null from then on.
    void Destroy();
    bool IsDestroyPending() const { return destroyPending; }

    // Components.
    template <typename T, typename... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& component = *owned;
        Attach(std::move(owned));
        return component;
    }
    template <typename T>
    T* GetComponent() const {
        for (const auto& component : components)
            if (auto* typed = dynamic_cast<T*>(component.get())) return typed;
        return nullptr;
    }
    // On this node or the nearest ancestor.
    template <typename T>
    T* GetComponentInParent() const {
        for (const Node* n = this; n; n = n->parent)
            if (auto* typed = n->GetComponent<T>()) return typed;
        return nullptr;
    }
    template <typename T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy) return;
        for (const auto& component : components)
            if (auto* typed = dynamic_cast<T*>(component.get())) out.push_back(typed);
        for (const auto& child : children) child->GetComponentsInChildren(out, includeInactive);
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components; }
    bool RemoveComponent(Component& component);
    // The node's alpha group and clip, if it has them (kept at hand for the per-frame passes).
    AlphaGroup* Group() const { return group; }
    RectClip* Clip() const { return clip; }

    // Layout values.
    Vec2 AnchorMin() const { return anchorMin; }
    Vec2 AnchorMax() const { return anchorMax; }
    Vec2 Pivot() const { return pivot; }
    Vec2 AnchoredPosition() const { return anchoredPosition; }
    Vec2 SizeDelta() const { return sizeDelta; }
    Vec2 LocalScale() const { return localScale; }
    void SetAnchorMin(Vec2 value);
    void SetAnchorMax(Vec2 value);
    void SetAnchors(Vec2 min, Vec2 max);
    void SetPivot(Vec2 value);
    void SetAnchoredPosition(Vec2 value);
    void SetSizeDelta(Vec2 value);
    void SetLocalScale(Vec2 value);
    // The lower-left and upper-right corners relative to the anchors.
    Vec2 OffsetMin() const { return anchoredPosition - sizeDelta * pivot; }
    Vec2 OffsetMax() const { return anchoredPosition + sizeDelta * (Vec2(1, 1) - pivot); }
    void SetOffsetMin(Vec2 value);
    void SetOffsetMax(Vec2 value);
    // Sets the size with the current anchors.
    void SetSize(Vec2 size);

    // The rectangle in the node's own space (origin at the pivot).
    Rect LocalRect() const;
    // Own space to screen pixels.
    Transform LocalToScreen() const;
    Rect ScreenRect() const;
    Vec2 ScreenToLocal(Vec2 pixel) const { return LocalToScreen().Inverse(pixel); }
    // Screen pixels per local unit.
    float PixelsPerUnit() const { return LocalToScreen().Scale.x; }

    // Any layout change anywhere in the node's tree moves the tree's stamp (the canvas's, on a
    // canvas); cached rectangles compare against it.
    std::uint64_t LayoutStamp() const { return *treeStamp; }
    void InvalidateLayout() { ++*treeStamp; }

private:
    friend class Canvas;
    friend class Component;
    void Attach(std::unique_ptr<Component> component);
    void RefreshActive(bool parentActive);
    void EnsureLayout() const;
    void RunDestroyHooks();
    void StopRoutinesBelow();
    void SetCanvasRoot(Canvas* owner);
    // Points the subtree at another tree's stamp and forgets its cached rectangles.
    void AdoptStamp(std::uint64_t* stamp);

    std::string name;
    Node* parent = nullptr;
    Canvas* rootOf = nullptr;  // set on a canvas's root node
    std::vector<std::unique_ptr<Node>> children;
    std::vector<std::unique_ptr<Component>> components;
    AlphaGroup* group = nullptr;
    RectClip* clip = nullptr;
    bool activeSelf = true;
    bool activeInHierarchy = true;
    bool destroyPending = false;
    bool destroyed = false;

    Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f}, pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0}, sizeDelta{100, 100}, localScale{1, 1};
    Vec2 notifiedSize{-1, -1};

    // A tree outside any canvas counts its layout changes in its root's own stamp.
    std::uint64_t ownStamp = 1;
    std::uint64_t* treeStamp = &ownStamp;
    // 0: never laid out (stamps start at 1).
    mutable std::uint64_t cacheStamp = 0;
    mutable Rect cacheRect;
    mutable Transform cacheTransform;
};

}  // namespace velmo::platform::ui2d
