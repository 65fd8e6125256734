/*
 * Keeps a tree of nodes, each owned by its parent, together with their components, active state
 * and cached layout. A component is live while it is enabled and its node is active and not
 * destroyed, and changes of that state lead to OnEnable and OnDisable. The nodes of one tree share
 * a stamp: setters invalidate the layout, and EnsureLayout recomputes a node, parents first, when
 * its rectangle or transform is next read. Moving a node passes ownership through Detach and
 * AddChild, which also switch its stamp and refresh its active state.
 */
#include "platform/ui2d/node.h"

#include <algorithm>

#include "common/errors.h"
#include "platform/ui2d/canvas.h"
#include "platform/ui2d/graphic.h"

namespace velmo::platform::ui2d {

Canvas* Component::GetCanvas() const {
    return node ? node->GetCanvas() : nullptr;
}

void Component::SetEnabled(bool value) {
    if (enabled == value) return;
    enabled = value;
    UpdateLive();
}

// Brings live in line with the conditions it depends on, and runs a hook just when it flips, so
// repeated calls are harmless. live is set before the hook, so a call that comes back in from
// there finds nothing to do.
void Component::UpdateLive() {
    const bool shouldLive = enabled && node && node->activeInHierarchy && !node->destroyed;
    if (shouldLive == live) return;
    live = shouldLive;
    if (live) {
        OnEnable();
    } else {
        StopAllRoutines();
        OnDisable();
    }
}

// A missing canvas or clock throws, but a component that is not live just gets an empty handle and
// its routine never starts.
RoutineHandle Component::StartRoutine(Routine routine) {
    Canvas* canvas = GetCanvas();
    if (!canvas || !canvas->Routines())
        throw InvalidOperationError("routines need a node on a canvas with a clock");
    if (!live) return {};
    return canvas->Routines()->Start(this, std::move(routine));
}

bool Component::StopRoutine(RoutineHandle handle) {
    Canvas* canvas = GetCanvas();
    return canvas && canvas->Routines() && canvas->Routines()->Stop(handle);
}

void Component::StopAllRoutines() {
    if (Canvas* canvas = GetCanvas(); canvas && canvas->Routines()) canvas->Routines()->StopAll(this);
}

Node::Node(std::string nodeName) : name(std::move(nodeName)) {}

Node::~Node() {
    // Runs the hooks of the whole subtree while all its nodes still exist. The destructors of the
    // children come here again and return at once, because destroyed is set.
    RunDestroyHooks();
    // Children go before components, so that a child's hooks still find its parent whole.
    while (!children.empty()) children.pop_back();
    components.clear();
}

// Goes down the tree with OnDisable, for live components, and comes back up with OnDestroy: a
// child has finished both before its parent's components get OnDestroy.
void Node::RunDestroyHooks() {
    if (destroyed) return;
    destroyed = true;
    for (auto& component : components) {
        if (component->live) {
            component->live = false;
            component->StopAllRoutines();
            component->OnDisable();
        }
    }
    for (auto& child : children) child->RunDestroyHooks();
    for (auto& component : components) {
        component->StopAllRoutines();
        component->OnDestroy();
    }
}

Canvas* Node::GetCanvas() const {
    const Node* n = this;
    while (n->parent) n = n->parent;
    return n->rootOf;
}

Node& Node::CreateChild(std::string childName) {
    return AddChild(std::make_unique<Node>(std::move(childName)));
}

// An index that is negative or past the end appends. The active state is refreshed last, so that
// OnEnable finds the node in place, with its parent and canvas reachable.
Node& Node::AddChild(std::unique_ptr<Node> child, int index) {
    if (!child) throw ArgumentNullError("child");
    if (child.get() == this || IsDescendantOf(*child))
        throw ArgumentError("a node cannot hold its own ancestor", "child");
    Node& added = *child;
    added.parent = this;
    const auto count = static_cast<int>(children.size());
    const int at = (index < 0 || index > count) ? count : index;
    children.insert(children.begin() + at, std::move(child));
    added.AdoptStamp(treeStamp);
    InvalidateLayout();
    added.RefreshActive(activeInHierarchy);
    return added;
}

// The parent's list holds the owning pointer, so a node without a parent has nothing to hand over.
// The checks come before Detach, so a refused move leaves the tree as it was. The index counts
// without the node: moving A in A, B, C to index 2 under the same parent gives B, C, A.
void Node::SetParent(Node& newParent, int index) {
    if (!parent)
        throw InvalidOperationError("a node without a parent is owned elsewhere: add it with AddChild");
    if (&newParent == this || newParent.IsDescendantOf(*this))
        throw ArgumentError("a node cannot move under itself", "newParent");
    auto owned = Detach();
    newParent.AddChild(std::move(owned), index);
}

// Covers this node's own components as well as those of its descendants.
void Node::StopRoutinesBelow() {
    for (auto& component : components) component->StopAllRoutines();
    for (auto& child : children) child->StopRoutinesBelow();
}

// Hands ownership to the caller; dropping the result destroys the node. Between two active parents
// a moved node gets neither OnDisable nor OnEnable, yet its routines have been stopped.
std::unique_ptr<Node> Node::Detach() {
    if (!parent) return nullptr;
    // Routines run on the canvas being left; they cannot follow the node out of it.
    if (GetCanvas()) StopRoutinesBelow();
    auto& siblings = parent->children;
    auto it =
        std::find_if(siblings.begin(), siblings.end(), [this](const auto& c) { return c.get() == this; });
    std::unique_ptr<Node> owned = std::move(*it);
    siblings.erase(it);
    parent = nullptr;
    InvalidateLayout();  // the tree left behind
    AdoptStamp(&ownStamp);
    // Without a parent just the node's own flag counts, so a node taken from under an inactive
    // parent can become active here.
    RefreshActive(true);
    return owned;
}

void Node::SetCanvasRoot(Canvas* owner) {
    rootOf = owner;
    AdoptStamp(&owner->layoutStamp);
}

void Node::AdoptStamp(std::uint64_t* stamp) {
    treeStamp = stamp;
    // Stamps of two trees are unrelated: a cache made at 7 in the old tree would pass for fresh in
    // a new one that also stands at 7.
    cacheStamp = 0;
    for (auto& child : children) child->AdoptStamp(stamp);
}

int Node::SiblingIndex() const {
    if (!parent) return 0;
    const auto& siblings = parent->children;
    for (std::size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == this) return static_cast<int>(i);
    return 0;
}

// The index is the final place: in A, B, C, D, moving A to 2 gives B, C, A, D. The layout stays
// valid, since it does not depend on the order of siblings.
void Node::SetSiblingIndex(int index) {
    if (!parent) return;
    auto& siblings = parent->children;
    const int from = SiblingIndex();
    const auto last = static_cast<int>(siblings.size()) - 1;
    const int to = (index < 0 || index > last) ? last : index;
    if (from == to) return;
    auto owned = std::move(siblings[static_cast<std::size_t>(from)]);
    siblings.erase(siblings.begin() + from);
    siblings.insert(siblings.begin() + to, std::move(owned));
}

Node* Node::FindChild(std::string_view childName) const {
    for (const auto& child : children)
        if (child->name == childName) return child.get();
    return nullptr;
}

// An empty path gives the node itself, and a missing step ends the walk with null. Inactive nodes
// are found too.
Node* Node::Find(std::string_view path) const {
    const Node* current = this;
    while (!path.empty() && current) {
        const auto slash = path.find('/');
        const auto part = path.substr(0, slash);
        current = current->FindChild(part);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Node*>(current);
}

bool Node::IsDescendantOf(const Node& ancestor) const {
    for (const Node* n = parent; n; n = n->parent)
        if (n == &ancestor) return true;
    return false;
}

void Node::SetActive(bool value) {
    if (activeSelf == value) return;
    activeSelf = value;
    RefreshActive(parent ? parent->activeInHierarchy : true);
    InvalidateLayout();
}

void Node::RefreshActive(bool parentActive) {
    const bool now = parentActive && activeSelf && !destroyed;
    const bool changed = now != activeInHierarchy;
    activeInHierarchy = now;
    if (!changed) {
        // A node that was inactive under an inactive parent may still need its components checked.
        for (auto& component : components) component->UpdateLive();
        return;
    }
    if (now) {
        // Going active, a node's components come before its children; going inactive, the children
        // come first. The loops use indices and read the size again each time, because a hook may
        // add components or children.
        for (std::size_t i = 0; i < components.size(); ++i) components[i]->UpdateLive();
        for (std::size_t i = 0; i < children.size(); ++i) children[i]->RefreshActive(true);
    } else {
        for (std::size_t i = 0; i < children.size(); ++i) children[i]->RefreshActive(false);
        for (std::size_t i = 0; i < components.size(); ++i) components[i]->UpdateLive();
    }
}

void Node::Destroy() {
    if (destroyPending || destroyed) return;
    destroyPending = true;
    // When the canvas queues the node, destruction is left to it.
    if (Canvas* canvas = GetCanvas(); canvas && canvas->QueueDestroy(*this)) return;
    if (parent) {
        auto owned = Detach();
        // This deletes the node itself, so nothing after it may touch a member.
        owned.reset();
    } else {
        // A node without a parent is owned elsewhere: its hooks run now, but the object stays
        // until its owner lets go.
        RunDestroyHooks();
    }
}

void Node::Attach(std::unique_ptr<Component> component) {
    component->node = this;
    // Remembers the first group and the first clip; RemoveComponent looks for another when the
    // remembered one goes.
    if (!group) group = dynamic_cast<AlphaGroup*>(component.get());
    if (!clip) clip = dynamic_cast<RectClip*>(component.get());
    components.push_back(std::move(component));
    components.back()->UpdateLive();
}

bool Node::RemoveComponent(Component& component) {
    auto it = std::find_if(components.begin(), components.end(),
                           [&](const auto& c) { return c.get() == &component; });
    if (it == components.end()) return false;
    // Out of the list but still owned here, the component can run its last hooks and dies on
    // return; the caller's reference is then invalid.
    std::unique_ptr<Component> owned = std::move(*it);
    components.erase(it);
    if (owned.get() == group) group = GetComponent<AlphaGroup>();
    if (owned.get() == clip) clip = GetComponent<RectClip>();
    if (owned->live) {
        owned->live = false;
        owned->StopAllRoutines();
        owned->OnDisable();
    }
    owned->StopAllRoutines();
    owned->OnDestroy();
    return true;
}

void Node::SetAnchorMin(Vec2 value) {
    anchorMin = value;
    InvalidateLayout();
}
void Node::SetAnchorMax(Vec2 value) {
    anchorMax = value;
    InvalidateLayout();
}
void Node::SetAnchors(Vec2 min, Vec2 max) {
    anchorMin = min;
    anchorMax = max;
    InvalidateLayout();
}
void Node::SetPivot(Vec2 value) {
    pivot = value;
    InvalidateLayout();
}
void Node::SetAnchoredPosition(Vec2 value) {
    anchoredPosition = value;
    InvalidateLayout();
}
void Node::SetSizeDelta(Vec2 value) {
    sizeDelta = value;
    InvalidateLayout();
}
void Node::SetLocalScale(Vec2 value) {
    localScale = value;
    InvalidateLayout();
}

// Moves the lower left corner and leaves the upper right in place. With a pivot of 0.5, moving it
// by 10 takes 10 off the size and adds 5 to the position.
void Node::SetOffsetMin(Vec2 value) {
    const Vec2 offset = value - OffsetMin();
    sizeDelta -= offset;
    anchoredPosition += offset * (Vec2(1, 1) - pivot);
    InvalidateLayout();
}

void Node::SetOffsetMax(Vec2 value) {
    const Vec2 offset = value - OffsetMax();
    sizeDelta += offset;
    anchoredPosition += offset * pivot;
    InvalidateLayout();
}

// sizeDelta is what the size adds to the span of the anchors: stretched across a parent 400 wide,
// a width of 300 gives -100. A later change of the parent's size changes the node's too.
void Node::SetSize(Vec2 size) {
    Vec2 parentSize{0, 0};
    if (parent) parentSize = parent->LocalRect().Size();
    sizeDelta = size - parentSize * (anchorMax - anchorMin);
    InvalidateLayout();
}

void Node::EnsureLayout() const {
    if (cacheStamp == *treeStamp) return;
    if (!parent) {
        if (rootOf) {
            const Vec2 size = rootOf->Size();
            // The canvas root takes its rectangle from the canvas, centred on the origin, and
            // ignores its own anchors and size. At 800 wide, scale 2 and a 1600 pixel screen, the
            // left edge -400 lands on pixel 0.
            cacheRect = {-size.x / 2, -size.y / 2, size.x, size.y};
            const float scale = rootOf->ScaleFactor();
            cacheTransform = {{scale, scale},
                              {static_cast<float>(rootOf->ScreenWidth()) / 2,
                               static_cast<float>(rootOf->ScreenHeight()) / 2}};
        } else {
            cacheRect = {-pivot.x * sizeDelta.x, -pivot.y * sizeDelta.y, sizeDelta.x, sizeDelta.y};
            cacheTransform = {localScale, anchoredPosition};
        }
        cacheStamp = *treeStamp;
        return;
    }
    parent->EnsureLayout();
    const Rect& p = parent->cacheRect;
    // With a parent from -200 to 200, anchors at 0.25 and 0.75 fall on -100 and 100. A sizeDelta
    // of 20 makes the width 220, and a pivot of 0.5 with no offset puts the position at 0.
    const Vec2 aMin = p.Min() + anchorMin * p.Size();
    const Vec2 aMax = p.Min() + anchorMax * p.Size();
    const Vec2 size = (aMax - aMin) + sizeDelta;
    const Vec2 position = aMin + (aMax - aMin) * pivot + anchoredPosition;
    // The pivot is the origin of local space, so the local scale works around it.
    cacheRect = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
    cacheTransform = parent->cacheTransform.Then(Transform{localScale, position});
    cacheStamp = *treeStamp;
}

Rect Node::LocalRect() const {
    EnsureLayout();
    return cacheRect;
}

Transform Node::LocalToScreen() const {
    EnsureLayout();
    return cacheTransform;
}

Rect Node::ScreenRect() const {
    EnsureLayout();
    const Vec2 a = cacheTransform.Apply(cacheRect.Min());
    const Vec2 b = cacheTransform.Apply(cacheRect.Max());
    // A negative scale swaps the corners, hence the minimum and the absolute differences.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

}  // namespace velmo::platform::ui2d
