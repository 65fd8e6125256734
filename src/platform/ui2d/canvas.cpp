/*
 * Drives one tree of nodes: turns raw input into component events, runs the frame's steps and
 * flattens the tree into a draw list. HandleInput picks a node with HitTest, climbs to a handler
 * with FindHandler and keeps press, drag and hover state per finger between calls. Update settles
 * routines, late updates, deferred destruction, layout and meshes in that order, and BuildDrawList
 * then reads the result. Component code may change the tree while it is called, so state kept
 * between calls holds handles, not pointers.
 */
#include "platform/ui2d/canvas.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <optional>

#include "platform/ui2d/graphic.h"
#include "platform/ui2d/text_label.h"

namespace velmo::platform::ui2d {

namespace {

// Calls fn on every enabled component of the node that handles the events; the list is copied as
// handles first, so handlers may add or destroy components.
template <typename Fn>
void Send(Node* node, std::uint32_t events, Fn&& fn) {
    if (!node) return;
    std::vector<Handle<Component>> targets;
    for (const auto& component : node->Components())
        if (component->IsActiveAndEnabled() && (component->HandledEvents() & events))
            targets.emplace_back(component.get());
    // Each target is checked again just before its call, since an earlier handler may have
    // destroyed or disabled it. A component added by a handler gets no part of this event.
    for (auto& target : targets)
        if (Component* c = target.Get(); c && c->IsActiveAndEnabled()) fn(*c);
}

// Visits parents before children; an inactive node cuts off its whole subtree. Children are
// reached by index and the count is read again each time round, so fn may append children. It must
// leave its own node alive, because the node is used after the call.
template <typename Fn>
void ForEachActive(Node& node, Fn&& fn) {
    if (!node.ActiveInHierarchy()) return;
    fn(node);
    for (int i = 0; i < node.ChildCount(); ++i) ForEachActive(node.Child(i), fn);
}

bool SameClip(const DrawCommand& a, bool clipped, const Rect& clip) {
    return a.Clipped == clipped && (!clipped || a.Clip == clip);
}

}  // namespace

Node* FindHandler(Node* from, std::uint32_t events) {
    // The climb lets a press on a button's label reach the button. Disabled components are passed
    // over, and one matching bit in events is enough.
    for (Node* n = from; n; n = n->Parent())
        for (const auto& component : n->Components())
            if (component->IsActiveAndEnabled() && (component->HandledEvents() & events)) return n;
    return nullptr;
}

Canvas::Canvas(FontLibrary& fonts, Vec2 referenceSize)
    : fonts(&fonts), reference(referenceSize), root(std::make_unique<Node>("Canvas")) {
    root->SetCanvasRoot(this);
}

Canvas::~Canvas() {
    // The tree must go first, while the other members still exist. Left to member order, the
    // atlas, the pointer states and the selection would be destroyed before the root, and
    // component teardown could still reach them.
    root.reset();
}

void Canvas::SetClock(const IClock* value) {
    // Setting the same clock again has to leave the scheduler alone, because replacing it drops
    // the routines in progress.
    if (value == clock) return;
    clock = value;
    // Routines waiting on the old clock's times would be meaningless on a new one.
    routines = clock ? std::make_unique<RoutineScheduler>(*clock) : nullptr;
}

void Canvas::SetScreenSize(int width, int height) {
    if (width == screenWidth && height == screenHeight) return;
    screenWidth = width;
    screenHeight = height;
    InvalidateLayout();
}

float Canvas::ScaleFactor() const {
    // Without a usable screen or reference height the scale falls back to 1. Otherwise only the
    // height counts: 1080 pixels over a reference of 540 give 2.
    if (screenHeight <= 0 || reference.y <= 0) return 1;
    return static_cast<float>(screenHeight) / reference.y;
}

Vec2 Canvas::Size() const {
    // The width follows the screen's aspect: 2400 x 1080 pixels on a 960 x 540 reference give a
    // canvas of 1200 x 540.
    if (screenWidth <= 0 || screenHeight <= 0) return reference;
    return {static_cast<float>(screenWidth) / ScaleFactor(), reference.y};
}

bool Canvas::QueueDestroy(Node& node) {
    if (!node.Parent()) return false;
    pendingDestroy.emplace_back(&node);
    return true;
}

void Canvas::FlushDestroyed() {
    while (!pendingDestroy.empty()) {
        // The batch is taken out first because destroy hooks may queue more nodes, which would
        // upset a loop over the member itself. The outer loop picks those up in the same flush.
        auto batch = std::move(pendingDestroy);
        pendingDestroy.clear();
        for (auto& handle : batch) {
            Node* node = handle.Get();
            // A node may be queued twice, or have gone already with a queued ancestor; its handle
            // is then empty.
            if (!node || !node->Parent()) continue;
            // Hooks run while the node is still in the tree, so its routines stop on this canvas.
            node->RunDestroyHooks();
            node->Detach().reset();
        }
    }
}

void Canvas::SetSelected(Node* node) {
    Node* old = selected.Get();
    if (old == node) return;
    // The new selection is stored before any handler runs, so OnDeselect already sees it through
    // Selected. If that handler selects something else, the check below no longer matches and
    // OnSelect is skipped.
    selected = Handle<Node>(node);
    Send(old, SelectEvents, [](Component& c) { c.OnDeselect(); });
    if (node && selected.Get() == node) Send(node, SelectEvents, [](Component& c) { c.OnSelect(); });
}

bool Canvas::AnyPointerDown() const {
    return std::any_of(pointers.begin(), pointers.end(), [](const auto& p) { return p.second.down; });
}

Node* Canvas::HitTest(Vec2 pixel) const {
    Node* hit = nullptr;
    // Visits nodes in the order BuildDrawList draws them and lets each later hit replace the
    // earlier one, so the one left is on top.
    std::function<void(Node&)> visit = [&](Node& node) {
        if (!node.ActiveInHierarchy()) return;
        // A group that does not block touches takes its whole subtree out of the test, so the
        // pixel falls through to what lies beneath.
        if (const auto* group = node.Group(); group && group->Enabled() && !group->BlocksTouches) return;
        for (const auto& component : node.Components()) {
            const Graphic* graphic = component->AsGraphic();
            if (!graphic || !graphic->IsActiveAndEnabled() || !graphic->RaycastTarget()) continue;
            if (graphic->HitRect().Contains(node.ScreenToLocal(pixel))) hit = &node;
        }
        // The clip cuts only the children. The node's own graphics were tested above without it,
        // just as BuildDrawList draws them under the inherited clip alone.
        if (const auto* clip = node.Clip(); clip && clip->Enabled()) {
            if (!node.ScreenRect().Contains(pixel)) return;
        }
        for (int i = 0; i < node.ChildCount(); ++i) visit(node.Child(i));
    };
    visit(*root);
    return hit;
}

// Moves a pointer's hover to hit and its ancestors, sending only the differences. Going from root
// > A > B to root > C sends exits to A and B, then an enter to C, and nothing to root. A null hit
// gives an empty chain, so every live entered node gets its exit.
void Canvas::Hover(PointerState& state, Node* hit, PointerEvent& event) {
    std::vector<Node*> chain;
    for (Node* n = hit; n; n = n->Parent()) chain.push_back(n);
    std::vector<Handle<Node>> still;
    for (auto& handle : state.entered) {
        Node* n = handle.Get();
        if (!n) continue;
        if (std::find(chain.begin(), chain.end(), n) == chain.end()) {
            Send(n, PointerExitEvents, [&](Component& c) { c.OnPointerExit(event); });
        } else {
            still.push_back(handle);
        }
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        Node* n = *it;
        const bool known =
            std::any_of(still.begin(), still.end(), [n](const auto& h) { return h.Get() == n; });
        if (!known) {
            still.emplace_back(n);
            Send(n, PointerEnterEvents, [&](Component& c) { c.OnPointerEnter(event); });
        }
    }
    state.entered = std::move(still);
}

// Ends a press: up, then click, then end drag, and only then are the flags cleared. A cancelled
// press gets no click.
void Canvas::Release(std::int64_t finger, PointerState& state, PointerEvent& event, bool cancelled) {
    event.PressPosition = state.pressPosition;
    event.Dragging = state.dragging;
    Node* press = state.press.Get();
    Send(press, PointerUpEvents, [&](Component& c) { c.OnPointerUp(event); });
    if (!cancelled && state.eligibleForClick) {
        // The release must lead to the same click handler as the press. Letting go outside a
        // button does nothing, while moving between two children of one button still clicks.
        Node* click = state.click.Get();
        if (click && FindHandler(event.Target, PointerClickEvents) == click)
            Send(click, PointerClickEvents, [&](Component& c) { c.OnPointerClick(event); });
    }
    if (state.dragging) Send(state.drag.Get(), DragEvents, [&](Component& c) { c.OnEndDrag(event); });
    state.down = state.dragging = state.eligibleForClick = false;
    state.press.Reset();
    state.click.Reset();
    state.drag.Reset();
    // A finger that leaves the glass leaves every node; the mouse stays where it is.
    if (finger != MouseFinger || cancelled) Hover(state, nullptr, event);
}

bool Canvas::HandleInput(const InputEvent& input) {
    bool keyUsed = false;
    const Vec2 position{input.X, input.Y};
    PointerEvent event;
    event.Finger = input.Finger;
    event.Button = input.Finger == MouseFinger ? input.Button : 0;
    event.Position = position;
    switch (input.Kind) {
        case InputKind::FingerDown: {
            auto& state = pointers[input.Finger];
            // A second down with no up between, such as another mouse button pressed while the
            // first is held, cancels the first press so that its nodes still get their up and end
            // drag.
            if (state.down) Release(input.Finger, state, event, true);
            Node* hit = HitTest(position);
            event.Target = hit;
            event.PressPosition = position;
            Hover(state, hit, event);
            state.down = true;
            state.dragging = false;
            state.eligibleForClick = true;
            state.button = event.Button;
            state.pressPosition = state.last = position;
            Node* selectTarget = FindHandler(hit, SelectEvents);
            // A press can only clear the selection here; selecting the node that was pressed takes
            // a SetSelected call.
            if (Selected() && selectTarget != Selected()) SetSelected(nullptr);
            Node* down = FindHandler(hit, PointerDownEvents);
            Node* click = FindHandler(hit, PointerClickEvents);
            // Without a down handler, the click handler is what was pressed (and gets the up).
            state.press = Handle<Node>(down ? down : click);
            state.click = Handle<Node>(click);
            state.drag = Handle<Node>(FindHandler(hit, DragEvents));
            Send(down, PointerDownEvents, [&](Component& c) { c.OnPointerDown(event); });
            break;
        }
        case InputKind::FingerMove:
        case InputKind::PointerHover: {
            auto& state = pointers[input.Finger];
            Node* hit = HitTest(position);
            event.Target = hit;
            event.Delta = position - state.last;
            event.PressPosition = state.pressPosition;
            state.last = position;
            Hover(state, hit, event);
            if (!state.down) break;
            event.Button = state.button;
            // The distance is measured from the press, so slow movement adds up. With the default
            // threshold of 10, a press at (100, 100) moved to (106, 108) is exactly 10 pixels away
            // and starts the drag.
            if (!state.dragging && state.drag.Get() &&
                glm::length(position - state.pressPosition) >= DragThreshold) {
                state.dragging = true;
                event.Dragging = true;
                Send(state.drag.Get(), DragEvents, [&](Component& c) { c.OnBeginDrag(event); });
                // When the drag belongs to another node, as with a button inside a scrolling list,
                // the pressed node gets its up now and loses its click. When one node handles
                // both, it keeps the press and may still be clicked.
                if (state.press.Get() != state.drag.Get()) {
                    Send(state.press.Get(), PointerUpEvents, [&](Component& c) { c.OnPointerUp(event); });
                    state.press.Reset();
                    state.eligibleForClick = false;
                }
            }
            if (state.dragging) {
                event.Dragging = true;
                Send(state.drag.Get(), DragEvents, [&](Component& c) { c.OnDrag(event); });
            }
            break;
        }
        case InputKind::FingerUp:
        case InputKind::FingerCancel: {
            auto found = pointers.find(input.Finger);
            if (found == pointers.end() || !found->second.down) break;
            event.Target = HitTest(position);
            event.Button = found->second.button;
            event.Delta = position - found->second.last;
            found->second.last = position;
            Release(input.Finger, found->second, event, input.Kind == InputKind::FingerCancel);
            // Touches are forgotten after the up. The mouse keeps its entry, whose entered nodes
            // and last position the next hover is compared against.
            if (input.Finger != MouseFinger) pointers.erase(input.Finger);
            break;
        }
        case InputKind::Wheel: {
            Node* hit = HitTest(position);
            event.Target = hit;
            event.Scroll = {input.WheelX, input.WheelY};
            Send(FindHandler(hit, ScrollEvents), ScrollEvents, [&](Component& c) { c.OnScroll(event); });
            break;
        }
        case InputKind::KeyDown:
        case InputKind::KeyUp:
        case InputKind::Text: {
            Node* focus = Selected();
            if (!focus) break;
            bool used = false;
            // OnKey stands on the left of the || so that it runs for every target, even after one
            // has used the key.
            Send(focus, SelectEvents, [&](Component& c) { used = c.OnKey(input) || used; });
            // Enter submits only when no component used it. Selected is read again because OnKey
            // may have changed the selection.
            if (!used && input.Kind == InputKind::KeyDown && input.KeyCode == Key::Enter && !input.Repeat)
                Send(Selected(), SubmitEvents, [](Component& c) { c.OnSubmit(); });
            keyUsed = used;
            break;
        }
        case InputKind::FocusLost:
        case InputKind::Pause: {
            for (auto& [finger, state] : pointers) {
                if (!state.down) continue;
                PointerEvent cancel;
                cancel.Finger = finger;
                cancel.Position = state.last;
                Release(finger, state, cancel, true);
            }
            pointers.clear();
            break;
        }
        default:
            break;
    }
    return keyUsed;
}

void Canvas::Update(float unscaledSeconds) {
    time += std::max(0.0f, unscaledSeconds);
    if (routines) routines->ResumeFramePass();
    struct Entry {
        int order;
        std::size_t sequence;
        Handle<Component> component;
    };
    // Components are gathered before any late update runs, so one enabled during the pass waits
    // for the next frame and one disabled or destroyed is skipped.
    std::vector<Entry> entries;
    ForEachActive(*root, [&](Node& node) {
        for (const auto& component : node.Components())
            if (component->IsActiveAndEnabled())
                entries.push_back(
                    {component->LateUpdateOrder(), entries.size(), Handle<Component>(component.get())});
    });
    // The sort must be stable to keep tree order among equals: orders 0, 5, 0 run as first, third,
    // second.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.order < b.order; });
    for (auto& entry : entries)
        if (Component* c = entry.component.Get(); c && c->IsActiveAndEnabled())
            c->OnLateUpdate(unscaledSeconds);
    FlushDestroyed();
    ForceLayout();
    if (routines) {
        routines->ResumeEndOfFramePass();
        // End-of-frame routines may queue nodes too, and this keeps them out of the draw list.
        // Layout is not run again, but BuildDrawList still rebuilds meshes that became dirty.
        FlushDestroyed();
        // Waits begun from here until the next update (input handlers included) fall due in it.
        routines->BeginFrame();
    }
}

// Reports size changes until a pass leaves the layout stamp alone. A hook may resize other nodes,
// which takes another pass to notice; the limit of four stops hooks that keep resizing each other.
// Whatever is left is picked up by the next call, because notifiedSize still differs.
void Canvas::LayoutPass() {
    for (int pass = 0; pass < 4; ++pass) {
        const auto stamp = layoutStamp;
        ForEachActive(*root, [](Node& node) {
            const Vec2 size = node.LocalRect().Size();
            if (std::abs(size.x - node.notifiedSize.x) < 1e-4f &&
                std::abs(size.y - node.notifiedSize.y) < 1e-4f)
                return;
            // Recorded before the hooks run, so that a size changed by a hook differs from it and
            // is seen in the next pass.
            node.notifiedSize = size;
            std::vector<Handle<Component>> live;
            for (const auto& component : node.Components())
                if (component->IsActiveAndEnabled()) live.emplace_back(component.get());
            for (auto& handle : live)
                if (Component* c = handle.Get()) c->OnRectSizeChanged();
        });
        if (layoutStamp == stamp) break;
    }
}

void Canvas::RebuildMeshes() {
    const float scale = ScaleFactor();
    // builtScale starts at -1, so the first call rebuilds every active graphic. Later a change of
    // scale does, since a mesh that used PixelSize fits one scale only.
    const bool rescaled = std::abs(scale - builtScale) > 1e-6f;
    builtScale = scale;
    // Building a label can itself move the atlas generation, which leaves labels built earlier out
    // of date. The generation is noted before building, so the check at the end sees this and a
    // second pass marks the labels dirty. A change during the second pass is caught by the next
    // call.
    for (int pass = 0; pass < 2; ++pass) {
        const bool atlasChanged = atlas.Generation() != atlasGeneration;
        atlasGeneration = atlas.Generation();
        ForEachActive(*root, [&](Node& node) {
            for (const auto& component : node.Components()) {
                auto* graphic = component->AsGraphic();
                if (!graphic || !graphic->IsActiveAndEnabled()) continue;
                if (rescaled || (atlasChanged && dynamic_cast<TextLabel*>(graphic)))
                    graphic->SetVerticesDirty();
                if (graphic->IsDirty()) {
                    graphic->GetMesh();
                    ++lastRebuilds;
                }
            }
        });
        if (atlas.Generation() == atlasGeneration) break;
    }
}

void Canvas::ForceLayout() {
    lastRebuilds = 0;
    LayoutPass();
    RebuildMeshes();
}

bool CoversScreenOpaquely(const DrawList& list) {
    const float w = static_cast<float>(list.ScreenWidth), h = static_cast<float>(list.ScreenHeight);
    if (w <= 0 || h <= 0) return false;
    // Opaque colour is not enough, because glyphs also have no texture of their own. Four corners
    // at (0, 0) span no area of the atlas, so no glyph shape can show in the fill.
    auto solid = [&](const Vertex& v) { return v.Colour.A == 255 && v.Uv.x == 0 && v.Uv.y == 0; };
    for (const auto& command : list.Commands) {
        if (command.Texture) continue;  // a picture may be transparent anywhere
        if (command.Clipped && (command.Clip.XMin() > 0 || command.Clip.YMin() > 0 || command.Clip.XMax() < w ||
                                command.Clip.YMax() < h))
            continue;
        // Adding 6 to i, rather than taking it from end, avoids unsigned wrap for short commands.
        // Stepping by one triangle finds a rectangle that follows an odd number of triangles.
        const std::uint32_t end = command.FirstIndex + command.IndexCount;
        // A rectangle is two triangles (a, b, c) and (c, d, a) with a and c at opposite corners.
        for (std::uint32_t i = command.FirstIndex; i + 6 <= end; i += 3) {
            const std::uint32_t* t = &list.Indices[i];
            if (t[3] != t[2] || t[5] != t[0]) continue;
            const Vertex& a = list.Vertices[t[0]];
            const Vertex& b = list.Vertices[t[1]];
            const Vertex& c = list.Vertices[t[2]];
            const Vertex& d = list.Vertices[t[4]];
            if (!solid(a) || !solid(b) || !solid(c) || !solid(d)) continue;
            const float x0 = std::min(a.Position.x, c.Position.x), x1 = std::max(a.Position.x, c.Position.x);
            const float y0 = std::min(a.Position.y, c.Position.y), y1 = std::max(a.Position.y, c.Position.y);
            // b and d are the two other corners, one each.
            auto otherCorner = [&](const Vertex& v) {
                return (v.Position.x == x0 || v.Position.x == x1) && (v.Position.y == y0 || v.Position.y == y1) &&
                       v.Position != a.Position && v.Position != c.Position;
            };
            // On a 1920 x 1080 screen, a (0, 0), b (0, 1080), c (1920, 1080) and d (1920, 0) pass.
            // If b and d were the same corner, both triangles would cover the same half.
            const bool rectangle = x0 < x1 && y0 < y1 && otherCorner(b) && otherCorner(d) && b.Position != d.Position;
            if (rectangle && x0 <= 0 && y0 <= 0 && x1 >= w && y1 >= h) return true;
        }
    }
    // False means only that no single rectangle was found; two halves side by side are not
    // recognised.
    return false;
}

const DrawList& Canvas::BuildDrawList() {
    // The list is reused: clearing keeps the vectors' capacity, and the next call overwrites what
    // the returned reference shows.
    drawList.Clear();
    drawList.ScreenWidth = screenWidth;
    drawList.ScreenHeight = screenHeight;
    std::function<void(Node&, float, std::optional<Rect>)> visit = [&](Node& node, float parentAlpha,
                                                                       std::optional<Rect> clip) {
        if (!node.ActiveInHierarchy()) return;
        float alpha = parentAlpha;
        // A parent alpha of 0.5 and a group alpha of 0.8 give 0.4, or 0.8 when the group ignores
        // its parents.
        if (const auto* group = node.Group(); group && group->Enabled())
            alpha = group->IgnoreParentGroups ? group->Alpha : alpha * group->Alpha;
        if (clip && (clip->Width <= 0 || clip->Height <= 0)) return;
        // A fully faded node draws nothing, but its children are still visited, because a group
        // below may ignore its parents and be visible.
        if (alpha > 0) {
            const Transform t = node.LocalToScreen();
            for (const auto& component : node.Components()) {
                auto* graphic = component->AsGraphic();
                if (!graphic || !graphic->IsActiveAndEnabled()) continue;
                const Mesh& mesh = graphic->GetMesh();
                if (mesh.Indices.empty()) continue;
                // Mesh indices count from 0 within their own mesh. Adding base points them at the
                // copied vertices: index 2 of a mesh placed after 4 vertices becomes 6.
                const auto base = static_cast<std::uint32_t>(drawList.Vertices.size());
                const std::size_t vertexCount = mesh.Vertices.size();
                drawList.Vertices.resize(base + vertexCount);
                Vertex* out = drawList.Vertices.data() + base;
                const Vertex* in = mesh.Vertices.data();
                const Vec2 scale = t.Scale, offset = t.Offset;
                if (alpha < 1) {
                    // Alpha in 1/256 steps: close enough to the exact product and free of rounding calls.
                    const auto fade =
                        static_cast<std::uint32_t>(std::clamp(alpha, 0.0f, 1.0f) * 256.0f + 0.5f);
                    // At alpha 0.5 fade is 128, and a vertex alpha of 255 becomes 32640 >> 8 =
                    // 127. The largest product, 255 * 256, shifts back to 255, so the byte cannot
                    // overflow.
                    for (std::size_t i = 0; i < vertexCount; ++i) {
                        out[i] = in[i];
                        out[i].Position = offset + scale * in[i].Position;
                        out[i].Colour.A = static_cast<std::uint8_t>((in[i].Colour.A * fade) >> 8);
                    }
                } else {
                    for (std::size_t i = 0; i < vertexCount; ++i) {
                        out[i] = in[i];
                        out[i].Position = offset + scale * in[i].Position;
                    }
                }
                const auto first = static_cast<std::uint32_t>(drawList.Indices.size());
                const std::size_t indexCount = mesh.Indices.size();
                drawList.Indices.resize(first + indexCount);
                std::uint32_t* indices = drawList.Indices.data() + first;
                for (std::size_t i = 0; i < indexCount; ++i) indices[i] = base + mesh.Indices[i];
                auto texture = graphic->Texture();
                const Rect clipRect = clip.value_or(Rect{});
                // Only the last command may be extended, which keeps the drawing order: textures
                // A, A, B, A under one clip give three commands. Indices are only appended, so the
                // merged range stays contiguous.
                if (!drawList.Commands.empty() && drawList.Commands.back().Texture == texture &&
                    SameClip(drawList.Commands.back(), clip.has_value(), clipRect)) {
                    drawList.Commands.back().IndexCount += static_cast<std::uint32_t>(mesh.Indices.size());
                } else {
                    drawList.Commands.push_back({std::move(texture), first,
                                                 static_cast<std::uint32_t>(mesh.Indices.size()),
                                                 clip.has_value(), clipRect});
                }
            }
        }
        std::optional<Rect> childClip = clip;
        // The node's own clip starts with its children and can only shrink the one inherited from
        // above.
        if (const auto* mask = node.Clip(); mask && mask->Enabled()) {
            const Rect own = node.ScreenRect();
            childClip = clip ? Intersect(*clip, own) : own;
        }
        for (int i = 0; i < node.ChildCount(); ++i) visit(node.Child(i), alpha, childClip);
    };
    visit(*root, 1, std::nullopt);
    return drawList;
}

}  // namespace velmo::platform::ui2d
